/*
 * Stops a single-player game behind a boxed message, or toggles the network players' sheet in
 * multiplayer. The text is formatted once, when the pause begins, and handed to the window, whose
 * handler redraws it until a key closes the window. Closing resumes the music and frees the text.
 */
#include "game/pause.h"

#include <cstdio>
#include <cstdlib>

#include "audio/songs.h"
#include "data/text.h"
#include "game/game.h"
#include "game/screen.h"
#include "graphics/gr.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/help.h"
#include "view/game_frame.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/player.h"

void format_time(char *buf, std::size_t size, int seconds)
{
	// 3725 seconds gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "1:02:05".
	std::snprintf(buf, size, "%1d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// The difficulty comes from saved games and pilot files too: an index outside the five names is
// not trusted.
static const char *difficulty_name(int level)
{
	const int n = 332 + level;
	// The range test must come first, as it guards the table lookup; level 4 reads entry 336.
	if (level < 0 || level > 4 || !Text_string[n])
		return "?";
	return Text_string[n];
}

void pause_text(char *buf, std::size_t size)
{
	const player &plr = Players[Player_num];
	if (Newdemo_state == ND_STATE_PLAYBACK) {
		std::snprintf(buf, size, "PAUSE\n\nSkill level:  %s\nHostages on board:  %d\n",
		              difficulty_name(Difficulty_level), plr.hostages_on_board);
		return;
	}
	char level_time[20], total_time[20];
	// Whole hours are kept apart from the fixed-point seconds: 1 hour and 125.5 seconds make 3725.
	format_time(level_time, sizeof level_time, plr.level_hours * 3600 + f2i(plr.level_time));
	format_time(total_time, sizeof total_time, plr.total_hours * 3600 + f2i(plr.total_time));
	std::snprintf(buf, size,
	              "PAUSE\n\nSkill level:  %s\nHostages on board:  %d\nTime on level: %s\nTotal time in game: "
	              "%s\nTotal deaths: %d",
	              difficulty_name(Difficulty_level), plr.hostages_on_board, level_time, total_time, plr.deaths);
}

int pause_handler(window *wind, const event_record *event, void *data)
{
	auto *text = static_cast<char *>(data);
	switch (event->type) {
	case EVENT_WINDOW_ACTIVATED:
		game_flush_inputs();
		return 0;
	case EVENT_KEY_COMMAND:
		switch (event->keycode) {
		case KEY_PAUSE:
		case KEY_ESC:
			window_close(wind);
			return 1;
		case KEY_F1:
			show_help();
			return 1;
		default:
			return 0;
		}
	case EVENT_IDLE:
		timer_delay2(50);
		return 0;
	case EVENT_WINDOW_DRAW:
		show_boxed_message(text, 1);
		return 1;
	case EVENT_WINDOW_CLOSE:
		songs_resume();
		// The handler owns the text from a successful window_create on, so nothing may use it
		// after this event.
		std::free(text);
		return 0;
	default:
		return 0;
	}
}

void do_game_pause()
{
	if (multiplayer()) {
		netplayerinfo_on = !netplayerinfo_on;
		return;
	}
	auto *text = static_cast<char *>(std::malloc(PAUSE_TEXT_SIZE));
	if (!text)
		return;
	songs_pause();
	pause_text(text, PAUSE_TEXT_SIZE);
	set_screen_mode(SCREEN_MENU);
	// Taken after the mode change, so that the window gets the size of the screen now in effect.
	grs_canvas *screen = grd_curscreen ? &grd_curscreen->sc_canvas : nullptr;
	const int w = grd_curscreen ? SWIDTH : 0, h = grd_curscreen ? SHEIGHT : 0;
	if (!window_create(screen, 0, 0, w, h, pause_handler, text)) {
		// No window, so no close: the music would stay paused.
		songs_resume();
		std::free(text);
	}
}
