// The default event handler: quitting window by window, and the keys it takes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <physfs.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "data/text.h"
#include "game/game.h"
#include "graphics/ogl_video.h"
#include "main/program.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "ui/newmenu.h"
#include "util/args.h"
#include "util/config.h"

namespace {

// Shared between plain_handler and the tests, and reset by SetUp. closes counts the close events
// delivered, refused ones included; refuse is what the handler answers to them.
int closes = 0;
int refuse = 0;
char no_text[] = "";
char yes_text[] = "Yes", no_button_text[] = "No", question_text[] = "Quit 100%?";

// A non-zero answer to a close event keeps the window open, so refuse = 1 makes a window that will
// not go.
int plain_handler(window *, const event_record *ev, void *)
{
	if (ev->type == EVENT_WINDOW_CLOSE) {
		++closes;
		return refuse;
	}
	return 0;
}

window_handler plain_handler_ptr()
{
	return plain_handler;
}

// The quit question's answers, one key per pass while a message box is in front; and what the
// boxes showed.
std::deque<int> answers;
// Lets a box's texts be recorded once although the flip runs on each pass. It compares addresses,
// and a later box may get the address of a freed one, so a test that asks twice must clear it in
// between.
window *box_seen = nullptr;
std::vector<std::string> questions;

// Installed as the flip callback, so it runs inside the event loop while a box waits. A front
// window that is neither the game nor a plain one is taken for a message box, which is why its
// data can be cast to newmenu.
void answering_flip()
{
	window *front = window_get_front();
	if (!front || front == Game_wind || front->w_callback == plain_handler_ptr())
		return;
	if (front != box_seen) {
		box_seen = front;
		auto *m = static_cast<newmenu *>(front->data);
		questions.push_back(std::string(m->subtitle) + "|" + m->items[0].text + "|" + m->items[1].text);
	}
	if (answers.empty())
		return;
	// The release follows the press at once, so that no key is left held for the next answer.
	for (bool down : {true, false}) {
		SDL_Event ev{};
		ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		ev.key.keysym.sym = static_cast<SDLKey>(answers.front());
		SDL_PushEvent(&ev);
	}
	answers.pop_front();
}

class Quit : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Must come before SDL_Init, which reads it to choose the driver; the dummy one needs no
		// display.
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
		// The quit question takes its texts from the table; empty ones do.
		for (char *&t : Text_string)
			t = no_text;
		Text_string[32] = yes_text;
		Text_string[33] = no_button_text;
		// The percent sign would be mangled if the question were ever used as a format string.
		Text_string[103] = question_text;
		set_default_handler(standard_handler);
		event_set_flip(answering_flip);
		answers.clear();
		questions.clear();
		box_seen = nullptr;
		ASSERT_TRUE(PHYSFS_init(nullptr));
		// A memory screen for the question's box; without fonts its texts measure nothing.
		pixels.assign(320 * 200, 0);
		gr_init_canvas(&scr.sc_canvas, pixels.data(), BM_LINEAR, 320, 200);
		scr.sc_w = 320;
		scr.sc_h = 200;
		grd_curscreen = &scr;
		gr_set_current_canvas(nullptr);
		closes = 0;
		refuse = 0;
		Quitting = 0;
	}
	void TearDown() override
	{
		// Has to precede the loop: a window that still refused to close would stay in front and
		// the loop would never end.
		refuse = 0;
		Game_wind = nullptr;
		while (window *w = window_get_front())
			window_close(w);
		set_default_handler(nullptr);
		event_set_flip(nullptr);
		newmenu_free_background();
		grd_curcanv = nullptr;
		grd_curscreen = nullptr;
		PHYSFS_deinit();
		SDL_Quit();
	}
	// The screen and its pixels belong to the fixture, so they outlive the global pointers to
	// them, which TearDown clears.
	grs_screen scr{};
	std::vector<uint8_t> pixels;
	static int count()
	{
		int n = 0;
		for (window *w = window_get_first(); w; w = window_get_next(w))
			++n;
		return n;
	}
};

TEST_F(Quit, TermSignalClosesTheWindowsOnePerPass)
{
	for (int i = 0; i < 3; ++i)
		window_create(nullptr, 0, 0, 10, 10, plain_handler, nullptr);
	std::raise(SIGTERM);  // SDL turns it into its quit event
	std::vector<int> left;
	// The limit of ten passes turns a window that never closes into a failed comparison instead of
	// a hang.
	while (window_get_front() && left.size() < 10) {
		event_process();
		left.push_back(count());
	}
	// The quit request's own pass, then one window per pass.
	EXPECT_EQ(left, (std::vector<int>{3, 2, 1, 0}));
	EXPECT_EQ(closes, 3);
}

TEST_F(Quit, RefusedCloseEndsTheQuitting)
{
	window_create(nullptr, 0, 0, 10, 10, plain_handler, nullptr);
	refuse = 1;
	event_record quit{};
	quit.type = EVENT_QUIT;
	EXPECT_EQ(call_default_handler(quit), 1);
	EXPECT_EQ(Quitting, 1);
	// This pass tries to close the window, gets the refusal and drops the whole quit request, so
	// later passes leave the window alone.
	event_process();
	EXPECT_EQ(Quitting, 0);
	EXPECT_EQ(count(), 1);
}

TEST_F(Quit, WithNothingOpenThereIsNothingToClose)
{
	// Idle is normally taken with 1; while quitting with no window left the answer is 0.
	Quitting = 1;
	event_record idle{};
	idle.type = EVENT_IDLE;
	EXPECT_EQ(standard_handler(&idle), 0);
}

TEST_F(Quit, InFrontOfTheGameTheSecondButtonKeepsPlayingAndTheFirstQuits)
{
	window *menu = window_create(nullptr, 0, 0, 10, 10, plain_handler, nullptr);
	// Created last, so the game's window is in front, which is what brings up the question; the
	// plain windows above quit without one.
	Game_wind = window_create(nullptr, 0, 0, 10, 10, plain_handler, nullptr);
	// Set to 1 to tell the two answers apart: staying in the game leaves it, quitting clears it.
	GameArg.SysAutoDemo = 1;
	event_record quit{};
	quit.type = EVENT_QUIT;

	// Return alone takes the first button, so Down is needed to reach the second.
	answers = {SDLK_DOWN, SDLK_RETURN};
	call_default_handler(quit);
	event_process();
	EXPECT_EQ(questions, std::vector<std::string>{"Quit 100%?|Yes|No"}) << "the question is shown as it is";
	EXPECT_EQ(Quitting, 0);
	EXPECT_EQ(count(), 2);
	EXPECT_EQ(window_get_front(), Game_wind);
	EXPECT_EQ(GameArg.SysAutoDemo, 1);

	// The next quit request asks again; the first button closes the windows, one per pass.
	box_seen = nullptr;
	answers = {SDLK_RETURN};
	call_default_handler(quit);
	std::vector<int> left;
	while (window_get_front() && left.size() < 10) {
		event_process();
		left.push_back(count());
	}
	EXPECT_EQ(questions.size(), 2u);
	// Unlike the signal's {3, 2, 1, 0}, no pass goes to receiving the request, since it was handed
	// straight to the handler; the first pass already closes a window.
	EXPECT_EQ(left, (std::vector<int>{1, 0}));
	EXPECT_EQ(closes, 2);
	EXPECT_FALSE(window_exists(menu));
	EXPECT_EQ(GameArg.SysAutoDemo, 0);
}

struct key_case {
	int keycode;
	int consumed;
	bool toggles_full_screen;
};

class DefaultKeys : public Quit, public ::testing::WithParamInterface<key_case> {};

TEST_P(DefaultKeys, TakesOnlyItsOwnKeys)
{
	event_record key{};
	key.type = EVENT_KEY_COMMAND;
	key.keycode = GetParam().keycode;
	// Starts in a window, with the flags and WindowMode in agreement. The two run opposite ways:
	// full screen on means WindowMode 0.
	sdl_video_flags = SDL_OPENGL;
	GameCfg.WindowMode = 1;
	EXPECT_EQ(standard_handler(&key), GetParam().consumed);
	EXPECT_EQ(gr_check_fullscreen(), GetParam().toggles_full_screen ? 1 : 0);
	EXPECT_EQ(GameCfg.WindowMode, GetParam().toggles_full_screen ? 0 : 1);
	if (GetParam().toggles_full_screen) {
		standard_handler(&key);
		EXPECT_EQ(gr_check_fullscreen(), 0) << "the same key goes back to a window";
	}
}

// 540 is 28 + 0x200 and 668 is 156 + 0x200. The bare 28, and 156 with 0x100 in its place, must
// pass through, so the handler has to compare the whole code and not just its low byte.
INSTANTIATE_TEST_SUITE_P(Keys, DefaultKeys,
                         ::testing::Values(key_case{183, 1, false}, key_case{257, 1, false}, key_case{540, 1, true},
                                           key_case{668, 1, true}, key_case{1, 0, false}, key_case{28, 0, false},
                                           key_case{156 + 0x100, 0, false}));

TEST_F(Quit, IdleAndDrawAreTakenOtherEventsAreNot)
{
	for (int type : {EVENT_IDLE, EVENT_WINDOW_DRAW}) {
		event_record ev{};
		ev.type = static_cast<event_type>(type);
		EXPECT_EQ(standard_handler(&ev), 1);
	}
	event_record ev{};
	ev.type = EVENT_MOUSE_BUTTON_DOWN;
	EXPECT_EQ(standard_handler(&ev), 0);
}

} // namespace
