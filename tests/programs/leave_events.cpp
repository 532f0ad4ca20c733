// A game-like window, whose close leaves every nested event loop by LeaveEvents, closed where a
// user can close it: "shutdown" from the shut-down's close loop, "modal" from inside a modal menu
// that the window opened (the menu lives on and answers later). The program then ends as the
// game's does; its log "gamelog.txt" ends with "ended".
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "graphics/gr.h"
#include "main/program.h"
#include "platform/event.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "ui/messagebox.h"
#include "ui/newmenu.h"
#include "util/console.h"
#include "util/physfsx.h"

static bool menu_opened = false;
static int menu_result = 0;
static char yes[] = "Yes";

static int stand_in_game_handler(window *, const event_record *event, void *)
{
	if (event->type == EVENT_WINDOW_CLOSED) {
		con_printf(CON_NORMAL, "game window closed\n");
		Game_wind = nullptr;
		LeaveEvents();
	}
	if (event->type == EVENT_WINDOW_DRAW && !menu_opened) {
		menu_opened = true;
		// Returns only if LeaveEvents did not abandon it.
		menu_result = nm_messagebox1(nullptr, [](newmenu *, const event_record *ev, void *) {
			static int idles = 0;
			if (ev->type != EVENT_IDLE)
				return 0;
			if (++idles == 1 && Game_wind) {
				window_close(Game_wind);
				return 0;
			}
			con_printf(CON_NORMAL, "menu answers\n");
			return -2;
		}, nullptr, 1, yes, "%s", "Quit?");
		con_printf(CON_NORMAL, "menu wait ended with %d\n", menu_result);
	}
	return 0;
}

int main(int argc, char **argv)
{
	// The layers' hook tables filled, as the program starts.
	install_layer_hooks();
	PHYSFSX_init(argc, argv);
	con_init();
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0)
		return 2;
	// A memory screen is enough for a menu without fonts.
	static std::vector<unsigned char> pixels(320 * 200);
	static grs_screen screen{};
	gr_init_canvas(&screen.sc_canvas, pixels.data(), BM_LINEAR, 320, 200);
	screen.sc_w = 320;
	screen.sc_h = 200;
	grd_curscreen = &screen;
	gr_set_current_canvas(nullptr);
	event_set_flip([] {});

	const bool modal = argc > 1 && !std::strcmp(argv[1], "modal");
	window *menu_below = window_create(nullptr, 0, 0, 10, 10, [](window *w, const event_record *ev, void *) {
		// The main menu's place: it closes once the game is gone.
		if (ev->type == EVENT_IDLE && !Game_wind && window_get_front() == w) {
			window_close(w);
			return 1;
		}
		return 0;
	}, nullptr);
	Game_wind = window_create(nullptr, 0, 0, 10, 10, stand_in_game_handler, nullptr);
	if (modal)
		main_loop();
	close_windows_at_shut_down();
	con_printf(CON_NORMAL, "windows left: %d\n", window_get_first() != nullptr);
	(void)menu_below;
	newmenu_free_background();
	SDL_Quit();
	con_printf(CON_NORMAL, "ended\n");
	return 0;
}
