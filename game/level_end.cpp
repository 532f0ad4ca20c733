#include "game/level_end.h"

#include <cstdio>
#include <cstring>

#include "combat/score.h"
#include "data/gamefont.h"
#include "data/text.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/newmenu.h"
#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "view/game_frame.h"
#include "world/cheat_flags.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/gamesave.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/reactor.h"

int Next_level_num = 0;
int Entered_from_level = 0;
score_screen Last_score_screen{};

namespace {

// A missing game text reads as empty.
const char *txt(int n)
{
	return n >= 0 && n < N_TEXT_STRINGS && Text_string[n] ? Text_string[n] : "";
}

bool last_level()
{
	return Current_mission && Current_level_num == Current_mission->last_level;
}

bool builtin_campaign()
{
	return Current_mission && Current_mission->builtin_hogsize != 0;
}

// The game window hides and shows again only while it is open.
void show_game_window(int visible)
{
	if (Game_wind)
		window_set_visible(Game_wind, visible);
}

void close_game_window()
{
	if (Game_wind)
		window_close(Game_wind);
}

// Entry points of the parts that are not built yet: the ending, its movie, the credits and the
// high scores.
void scores_maybe_add_player(int abort_flag)
{
	con_printf(CON_DEBUG, "scores_maybe_add_player %d\n", abort_flag);
}

const char *stars_background()
{
	if (SWIDTH > 639 && SHEIGHT > 479 && GameArg.GfxHiresGraphics && PHYSFSX_exists("starsb.pcx", 1))
		return "starsb.pcx";
	return PHYSFSX_exists("stars.pcx", 1) ? "stars.pcx" : "starsb.pcx";
}

// Lowered to a multiple of m, the remainder of a division toward zero taken off.
int lowered(int v, int m)
{
	return v - v % m;
}

} // namespace

void start_endlevel_sequence()
{
	// Until the exit sequence is built the exit ends the level at once.
	con_printf(CON_DEBUG, "start_endlevel_sequence\n");
	PlayerFinishedLevel(0);
}

void EnterSecretLevel()
{
	con_printf(CON_DEBUG, "EnterSecretLevel\n");
}

void ExitSecretLevel()
{
	con_printf(CON_DEBUG, "ExitSecretLevel\n");
}

int p_secret_level_destroyed()
{
	con_printf(CON_DEBUG, "p_secret_level_destroyed\n");
	return 0;
}

level_bonus compute_level_bonus()
{
	level_bonus b{};
	const player &plr = Players[Player_num];
	int factor = plr.level;
	if (Current_level_num < 0 && Current_mission && Current_mission->n_secret_levels)
		factor = -Current_level_num * (Current_mission->last_level / Current_mission->n_secret_levels);
	b.full_rescue_line = plr.hostages_on_board == plr.level_hostages;
	b.endgame_line = !(Game_mode & GAME_MODE_MULTI_MASK) && plr.lives && last_level();
	if (cheats.enabled)
		return b;
	if (Difficulty_level >= 2)
		b.skill = lowered((plr.score - plr.last_score) * Difficulty_level / 4, 100);
	b.shield = lowered(f2i(plr.shields) * 5 * factor, 50);
	b.energy = lowered(f2i(plr.energy) * 2 * factor, 50);
	b.hostage = 500 * (Difficulty_level + 1) * plr.hostages_on_board;
	if (b.full_rescue_line)
		b.full_rescue = 1000 * (Difficulty_level + 1) * plr.hostages_on_board;
	if (b.endgame_line)
		b.endgame = 10000 * plr.lives;
	return b;
}

void DoEndLevelScoreGlitz(int network)
{
	const level_bonus b = compute_level_bonus();
	add_bonus_points_to_score(b.total());

	// Texts and names are data of any length: each goes into its slot cut to size.
	score_screen &s = Last_score_screen;
	s = {};
	auto line = [&s](const char *fmt, const char *text, int points) {
		std::snprintf(s.lines[s.nlines++], SCORE_SCREEN_LINE_LEN + 1, fmt, text, points);
	};
	line("%s%i", txt(447), b.shield);
	line("%s%i", txt(448), b.energy);
	line("%s%i", txt(449), b.hostage);
	line("%s%i", txt(450), b.skill);
	if (b.full_rescue_line)
		line("%s%i\n", txt(446), b.full_rescue);
	else
		s.lines[s.nlines++][0] = 0;
	if (b.endgame_line)
		line("%s%i\n", txt(516), b.endgame);
	line("%s%i\n", txt(451), b.total());
	line("%s%i", txt(452), Players[Player_num].score);

	const char *lead = b.endgame_line ? "\n\n\n" : "\n";
	if (Current_level_num < 0)
		std::snprintf(s.title, sizeof s.title, "%s%s %d %s\n %s %s", lead, txt(453), -Current_level_num, txt(454),
		              Current_level_name, txt(455));
	else
		std::snprintf(s.title, sizeof s.title, "%s%s %d %s\n%s %s", lead, txt(397), Current_level_num, txt(454),
		              Current_level_name, txt(455));

	// The log keeps the screen for runs without one.
	con_printf(CON_DEBUG, "score screen: %s\n", s.title);
	for (int i = 0; i < s.nlines; ++i)
		con_printf(CON_DEBUG, "score line: %s\n", s.lines[i]);

	newmenu_item items[8]{};
	for (int i = 0; i < s.nlines; ++i) {
		items[i].type = NM_TYPE_TEXT;
		items[i].text = s.lines[i];
	}
	if (network && (Game_mode & GAME_MODE_NETWORK))
		con_printf(CON_DEBUG, "multi_endlevel_poll1\n");
	// Without a screen there is no menu and no picture to look for.
	if (grd_curscreen)
		newmenu_do2(nullptr, s.title, s.nlines, items, nullptr, nullptr, -1, stars_background());
}

void PlayerFinishedLevel(int secret_flag)
{
	show_game_window(0);
	player &plr = Players[Player_num];
	plr.hostages_rescued = static_cast<uint16_t>(plr.hostages_rescued + plr.hostages_on_board);
	if (Game_mode & GAME_MODE_NETWORK)
		plr.connection_state = 2;
	last_drawn_cockpit = -1;
	AdvanceLevel(secret_flag);
	show_game_window(1);
	reset_time();
}

void AdvanceLevel(int secret_flag)
{
	con_printf(CON_DEBUG, "AdvanceLevel %d\n", secret_flag);
	const bool was_last = last_level();
	if (!was_last) {
		if (Game_mode & GAME_MODE_MULTI_MASK)
			con_printf(CON_DEBUG, "multi_endlevel_score\n");
		else
			DoEndLevelScoreGlitz(0);
	}
	Control_center_destroyed = 0;
	if (Game_mode & GAME_MODE_MULTI_MASK) {
		// The multiplayer level's end comes with the network game; until then the game ends.
		con_printf(CON_DEBUG, "multi_endlevel %d\n", secret_flag);
		close_game_window();
		return;
	}
	// Without a mission there is no level to go on to.
	if (was_last || !Current_mission) {
		DoEndGame();
		return;
	}
	// From any secret level the game goes on after its base level (a level after -1 is no level).
	Next_level_num = Current_level_num < 0 ? Entered_from_level + 1 : Current_level_num + 1;
	con_printf(CON_DEBUG, "next level %d\n", Next_level_num);
	StartNewLevel(Next_level_num, 0);
}

void DoEndGame()
{
	con_printf(CON_DEBUG, "DoEndGame\n");
	if (Newdemo_state == ND_STATE_RECORDING || Newdemo_state == ND_STATE_PAUSED)
		newdemo_stop_recording();
	set_screen_mode(0);
	if (grd_curscreen)
		gr_set_current_canvas(nullptr);
	key_flush();
	if (!(Game_mode & GAME_MODE_MULTI_MASK)) {
		// The ending's movie, its text and the credits come with their own parts: logged here.
		if (builtin_campaign())
			con_printf(CON_DEBUG, "ending movie end\n");
		else if (Current_mission)
			con_printf(CON_DEBUG, "ending text, credits %.*s.ctb\n", 64, Current_mission->filename ? Current_mission->filename : "");
	}
	key_flush();
	if (Game_mode & GAME_MODE_MULTI_MASK)
		con_printf(CON_DEBUG, "multi_endlevel_score\n");
	else
		DoEndLevelScoreGlitz(0);
	if (builtin_campaign() && (!(Game_mode & GAME_MODE_MULTI_MASK) || (Game_mode & GAME_MODE_COOP))) {
		if (grd_curscreen) {
			gr_set_current_canvas(nullptr);
			gr_clear_canvas(gr_find_closest_color(0, 0, 0));
			load_palette("default.256", 0, 1);
		}
		scores_maybe_add_player(0);
	}
	close_game_window();
}

void DoGameOver()
{
	con_printf(CON_DEBUG, "DoGameOver\n");
	if (builtin_campaign())
		scores_maybe_add_player(0);
	close_game_window();
}
