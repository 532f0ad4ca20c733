// The pause window and the help screens on a memory screen: what they show, the keys that close
// them, and the network game's sheet in place of a pause.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/pause.h"
#include "menu_fixture.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/help.h"
#include "ui/newmenu.h"
#include "view/game_frame.h"
#include "world/game_mode.h"
#include "world/player.h"

namespace {

using namespace menu_test;

// The fixture gives the three game strings the help screens read known, distinct texts, so a line
// that shows the wrong string fails. The Text_string entries point into this object's arrays and
// are good only while the test runs.
class PauseAndHelp : public screen {
protected:
	void SetUp() override
	{
		screen::SetUp();
		Text_string[101] = title;
		Text_string[90] = line_90;
		Text_string[91] = line_91;
	}
	void TearDown() override
	{
		// The network test changes both globals. Clearing them here, not in the test, also covers
		// a test that stops early, so the next one starts outside a network game with the sheet
		// off.
		Game_mode = 0;
		netplayerinfo_on = 0;
		screen::TearDown();
	}
	// Hands a key press straight to the given window and returns its handler's answer: 1 when the
	// key was used, 0 when it was passed on.
	static int key(window *w, int keycode)
	{
		event_record ev{};
		ev.type = EVENT_KEY_COMMAND;
		ev.keycode = keycode;
		return window_send_event(w, ev);
	}
	char title[16] = "HELP TITLE";
	char line_90[16] = "game text 90";
	char line_91[16] = "game text 91";
};

TEST_F(PauseAndHelp, EachHelpScreenShowsItsTitleAndFixedLines)
{
	struct row {
		const char *name;
		newmenu *(*show)();
		const char *title;
		int lines;
		// Spot checks as pairs of a zero-based item index and its exact text.
		std::vector<std::pair<int, std::string>> some;
	};
	const row rows[] = {
	    {"game", show_help, "HELP TITLE", 24,
	     {{0, "page up\t increase scroll rate"}, {6, "backspace\t instant skarnation"}, {7, "game text 90"},
	      {10, "game text 91"}, {23, "Alt-Shift-F11/F12\t  Previous/Next Song"}}},
	    {"network", show_netgame_help, "HELP TITLE", 15,
	     {{0, "F1\t  THIS SCREEN"}, {8, ""}, {14, "/KillReactor\t  BLOW UP THE MINE (Host-only)"}}},
	    {"demo", show_newdemo_help, "DEMO PLAYBACK CONTROLS", 13,
	     {{2, "game text 91"}, {3, "F3\t  SWITCH COCKPIT MODES"}, {12, "CTRL-LEFT\t  JUMP TO START"}}},
	};
	for (const row &r : rows) {
		newmenu *m = r.show();
		ASSERT_NE(m, nullptr) << r.name;
		EXPECT_EQ(window_get_front(), m->wind) << r.name;
		EXPECT_STREQ(m->title, r.title) << r.name;
		// An assertion that stops the test, because the loops below index the items: the highest
		// index checked is 23 of 24 lines.
		ASSERT_EQ(m->nitems, r.lines) << r.name;
		for (int i = 0; i < m->nitems; ++i)
			EXPECT_EQ(m->items[i].type, NM_TYPE_TEXT) << r.name << " " << i;
		for (const auto &[i, text] : r.some)
			EXPECT_EQ(std::string(m->items[i].text), text) << r.name << " " << i;
		// Esc closes it, and its lines go with it.
		key(m->wind, KEY_ESC);
		EXPECT_EQ(window_get_front(), nullptr) << r.name;
	}
}

TEST_F(PauseAndHelp, PauseOpensAWindowThatPauseOrEscCloses)
{
	// The second pass also shows that a pause can be opened again after one was closed.
	for (int closing : {KEY_PAUSE, KEY_ESC}) {
		do_game_pause();
		window *w = window_get_front();
		ASSERT_NE(w, nullptr);
		// Other keys go on to the default handler.
		EXPECT_EQ(key(w, KEY_A), 0);
		EXPECT_EQ(window_get_front(), w);
		EXPECT_EQ(key(w, closing), 1);
		EXPECT_EQ(window_get_front(), nullptr) << closing;
	}
}

TEST_F(PauseAndHelp, F1InThePauseWindowOpensTheHelpAboveIt)
{
	do_game_pause();
	window *pause = window_get_front();
	ASSERT_NE(pause, nullptr);
	EXPECT_EQ(key(pause, KEY_F1), 1);
	window *help = window_get_front();
	ASSERT_NE(help, pause);
	// Esc goes to the help window alone, so the pause window under it must survive and come to the
	// front.
	key(help, KEY_ESC);
	EXPECT_EQ(window_get_front(), pause);
}

TEST_F(PauseAndHelp, InANetworkGamePauseOnlyTogglesThePlayersSheet)
{
	Game_mode = GAME_MODE_NETWORK;
	do_game_pause();
	EXPECT_EQ(window_get_front(), nullptr);
	EXPECT_EQ(netplayerinfo_on, 1);
	// The second call takes the sheet from 1 back to 0, which proves a toggle and not a plain
	// switch-on.
	do_game_pause();
	EXPECT_EQ(netplayerinfo_on, 0);
}

} // namespace
