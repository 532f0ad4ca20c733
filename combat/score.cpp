/*
 * Adds points to the local player's score and turns each multiple of EXTRA_LIFE_POINTS crossed
 * into lives. Both public entry points keep the old score, let add_to_score store the new one, and
 * hand the old one to give_lives for comparison. Only points scored in play also feed the pop-up's
 * time and sum.
 */
#include "combat/score.h"

#include <algorithm>
#include <limits>

#include "audio/digi.h"
#include "combat/powerup.h"
#include "data/powerup_info.h"
#include "data/text.h"
#include "world/cheat_flags.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/multi_hooks.h"
#include "world/object_sounds.h"
#include "world/player.h"

fix score_time = 0;
int score_display = 0;

namespace {
constexpr int TXT_EXTRA_LIFE = 10;

void play_extra_life_sound()
{
	if (Powerup_info[0].hit_sound > -1)
		digi_play_sample(Powerup_info[0].hit_sound, F1_0);
}

// Adds the points to the local score; the lives the crossing gives, 0 for none.
int add_to_score(int points)
{
	player &plr = Players[Player_num];
	const int32_t prev = plr.score;
	plr.score = saturated_score(prev, points);
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_player_score(points);
	// Whole division counts the multiples crossed: from 49000 to 51000 is 1 - 0 = 1, from 51000 to
	// 99000 is 0.
	return plr.score / EXTRA_LIFE_POINTS - prev / EXTRA_LIFE_POINTS;
}

void give_lives(int32_t prev_score)
{
	player &plr = Players[Player_num];
	plr.lives = lives_after(plr.lives, prev_score, plr.score);
}
} // namespace

int32_t saturated_score(int32_t score, int points)
{
	// Summed in 64 bits, since a 32-bit sum could overflow before the clamp sees it.
	const int64_t sum = static_cast<int64_t>(score) + points;
	return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
	                                                std::numeric_limits<int32_t>::max()));
}

uint8_t lives_after(uint8_t lives, int32_t old_score, int32_t new_score)
{
	const int gained = new_score / EXTRA_LIFE_POINTS - old_score / EXTRA_LIFE_POINTS;
	if (gained <= 0)
		return lives;
	// Held at 255 because the narrowing cast would wrap 256 to 0 lives.
	return static_cast<uint8_t>(std::min(255, lives + gained));
}

void add_points_to_score(int points)
{
	score_time += F1_0 * 2;
	if (score_time > F1_0 * 4)
		score_time = F1_0 * 4;
	score_display = saturated_score(score_display, points);
	// The pop-up has already grown here, so it shows points that cheats or a competitive game keep
	// out of the score.
	if (points == 0 || cheats.enabled)
		return;
	if ((Game_mode & GAME_MODE_MULTI_MASK) && !(Game_mode & GAME_MODE_COOP))
		return;
	const int32_t prev = Players[Player_num].score;
	const int crossed = add_to_score(points);
	if (Game_mode & GAME_MODE_COOP)
		multi_send_score();
	if ((Game_mode & GAME_MODE_MULTI_MASK) || crossed <= 0)
		return;
	give_lives(prev);
	// The announcement's own 0 points add another 2 s to the pop-up.
	powerup_basic(20, 20, 20, 0, "%s", Text_string[TXT_EXTRA_LIFE] ? Text_string[TXT_EXTRA_LIFE] : "Extra life!");
	play_extra_life_sound();
}

void add_bonus_points_to_score(int points)
{
	if (points == 0 || cheats.enabled)
		return;
	// Read before add_to_score overwrites it; give_lives needs both values.
	const int32_t prev = Players[Player_num].score;
	const int crossed = add_to_score(points);
	if ((Game_mode & GAME_MODE_MULTI_MASK) || crossed <= 0)
		return;
	give_lives(prev);
	play_extra_life_sound();
}
