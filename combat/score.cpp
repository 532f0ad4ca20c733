#include "combat/score.h"

#include "audio/digi.h"
#include "combat/powerup.h"
#include "data/powerup_info.h"
#include "data/text.h"
#include "util/call_trace.h"
#include "util/hudmsg.h"
#include "world/cheat_flags.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/player.h"

fix score_time = 0;
int score_display = 0;

namespace {
constexpr int EXTRA_LIFE_POINTS = 50000;
constexpr int TXT_EXTRA_LIFE = 10;
}

void add_points_to_score(int points)
{
	score_time += F1_0 * 2;
	if (score_time > F1_0 * 4)
		score_time = F1_0 * 4;
	score_display += points;
	if (points == 0 || cheats.enabled)
		return;
	if ((Game_mode & GAME_MODE_MULTI_MASK) && !(Game_mode & GAME_MODE_COOP))
		return;
	player &plr = Players[Player_num];
	const int prev_score = plr.score;
	plr.score += points;
	if (Newdemo_state == ND_STATE_RECORDING)
		call_trace("newdemo_record_player_score %d\n", points);
	if (Game_mode & GAME_MODE_COOP)
		call_trace("multi_send_score\n");
	if (Game_mode & GAME_MODE_MULTI_MASK)
		return;
	const int lives = plr.score / EXTRA_LIFE_POINTS - prev_score / EXTRA_LIFE_POINTS;
	if (lives == 0)
		return;
	plr.lives = static_cast<uint8_t>(plr.lives + lives);
	// The extra life's announcement: a white flash, its message and another 0 points.
	PALETTE_FLASH_ADD(20, 20, 20);
	HUD_init_message(HUD_MSG_GENERAL, "%s", Text_string[TXT_EXTRA_LIFE] ? Text_string[TXT_EXTRA_LIFE] : "Extra life!");
	add_points_to_score(0);
	if (Powerup_info[0].hit_sound > -1)
		digi_play_sample(Powerup_info[0].hit_sound, F1_0);
}

void add_bonus_points_to_score(int points)
{
	if (points == 0 || cheats.enabled)
		return;
	Players[Player_num].score += points;
}
