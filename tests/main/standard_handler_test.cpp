// The default event handler: quitting window by window, and the keys it takes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "main/game.h"
#include "main/program.h"
#include "main/text.h"
#include "platform/window.h"

namespace {

int closes = 0;
int refuse = 0;
char no_text[] = "";

int plain_handler(window *, const event_record *ev, void *)
{
	if (ev->type == EVENT_WINDOW_CLOSE) {
		++closes;
		return refuse;
	}
	return 0;
}

class Quit : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
		// The quit question takes its texts from the table; empty ones do.
		for (char *&t : Text_string)
			t = no_text;
		set_default_handler(standard_handler);
		event_set_flip([] {});
		closes = 0;
		refuse = 0;
		Quitting = 0;
	}
	void TearDown() override
	{
		refuse = 0;
		Game_wind = nullptr;
		while (window *w = window_get_front())
			window_close(w);
		set_default_handler(nullptr);
		SDL_Quit();
	}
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
	event_process();
	EXPECT_EQ(Quitting, 0);
	EXPECT_EQ(count(), 1);
}

TEST_F(Quit, WithNothingOpenThereIsNothingToClose)
{
	Quitting = 1;
	event_record idle{};
	idle.type = EVENT_IDLE;
	EXPECT_EQ(standard_handler(&idle), 0);
}

TEST_F(Quit, InFrontOfTheGameAnUnansweredQuestionKeepsPlaying)
{
	window *menu = window_create(nullptr, 0, 0, 10, 10, plain_handler, nullptr);
	Game_wind = window_create(nullptr, 0, 0, 10, 10, plain_handler, nullptr);
	event_record quit{};
	quit.type = EVENT_QUIT;
	call_default_handler(quit);
	event_process();
	EXPECT_EQ(Quitting, 0);
	EXPECT_EQ(count(), 2);
	EXPECT_TRUE(window_exists(menu));
}

struct key_case {
	int keycode;
	int consumed;
};

class DefaultKeys : public Quit, public ::testing::WithParamInterface<key_case> {};

TEST_P(DefaultKeys, TakesOnlyItsOwnKeys)
{
	event_record key{};
	key.type = EVENT_KEY_COMMAND;
	key.keycode = GetParam().keycode;
	EXPECT_EQ(standard_handler(&key), GetParam().consumed);
}

INSTANTIATE_TEST_SUITE_P(Keys, DefaultKeys,
                         ::testing::Values(key_case{183, 1}, key_case{257, 1}, key_case{540, 1}, key_case{668, 1},
                                           key_case{1, 0}, key_case{28, 0}, key_case{156 + 0x100, 0}));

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
