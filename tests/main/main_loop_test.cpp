// LeaveEvents: the game window's close abandons every nested loop and resumes the main loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/program.h"
#include "platform/window.h"

namespace {

std::vector<std::string> trace;
window *game = nullptr;
// Keeps its value after the window closes, so the draw handler starts the nested loop just once.
window *box = nullptr;
window *menu = nullptr;

int box_handler(window *wind, const event_record *ev, void *)
{
	if (ev->type == EVENT_IDLE && game && window_exists(game)) {
		trace.push_back("box closes the game");
		// Sends the game its closed event, whose handler leaves through LeaveEvents. The box
		// survives and closes at a later idle event.
		window_close(game);
	} else if (ev->type == EVENT_IDLE) {
		trace.push_back("box closes");
		window_close(wind);
		return 1;
	}
	return 0;
}

int stand_in_game_handler(window *, const event_record *ev, void *)
{
	if (ev->type == EVENT_WINDOW_CLOSED) {
		// Must come before LeaveEvents, which does not return here; with game still set, the menu
		// would never close.
		game = nullptr;
		LeaveEvents();
	}
	if (ev->type == EVENT_WINDOW_DRAW && !box) {
		// A blocking screen: a window plus its own loop of event passes.
		box = window_create(nullptr, 0, 0, 10, 10, box_handler, nullptr);
		trace.push_back("nested loop");
		while (window_exists(box))
			event_process();
		// Reached only if the loop were left in the ordinary way; the expected trace lacks this
		// entry.
		trace.push_back("nested loop ended normally");
	}
	return 0;
}

int menu_handler(window *wind, const event_record *ev, void *)
{
	// Waits until both other windows are gone, as closing the last window lets main_loop return.
	if (ev->type == EVENT_IDLE && !game && !window_exists(box)) {
		trace.push_back("menu closes");
		window_close(wind);
		return 1;
	}
	return 0;
}

TEST(MainLoop, GameWindowClosedInANestedLoopReturnsToTheMainLoop)
{
	// SDL reads the driver name during SDL_Init, so it is set first.
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
	event_set_flip([] {});
	menu = window_create(nullptr, 0, 0, 10, 10, menu_handler, nullptr);
	game = window_create(nullptr, 0, 0, 10, 10, stand_in_game_handler, nullptr);
	main_loop();
	EXPECT_EQ(trace, (std::vector<std::string>{"nested loop", "box closes the game", "box closes", "menu closes"}));
	EXPECT_EQ(window_get_first(), nullptr);
	SDL_Quit();
}

} // namespace
