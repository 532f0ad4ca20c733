// A modal menu in an OpenGL window, for driving with real X input. It reads the palette
// "default.256", the game fonts and the box background from its working directory, opens a menu
// of an entry, a check box, a slider, an input and two more entries, and writes to "menu.log"
// line by line:
//   "ready", then "item N X Y W H" for each item on the screen, once the menu is drawn;
//   "current N" whenever another item has become current;
//   on SIGUSR1, "screenshot" once the next frame is in "menu.tga" (read back before the flip);
//   at the end, "result R check C slider S name TEXT".
// SIGTERM arrives as SDL's quit request and closes the menu (result -1).
#include <SDL.h>
#include <physfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <limits.h>

#include "data/gamefont.h"
#include "data/text.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "main/program.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/window.h"
#include "ui/newmenu.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

static volatile std::sig_atomic_t screenshot_requested = 0;
static char no_text[] = "";
static char empty_slot[] = "<empty>";

static int menu_callback(newmenu *menu, const event_record *event, void *)
{
	static bool announced = false;
	static int last_current = -1;
	// Every event after a key shows what that key did, also when one pass takes several keys.
	if (menu->citem != last_current) {
		last_current = menu->citem;
		std::printf("current %d\n", last_current);
	}
	if (event->type != EVENT_NEWMENU_DRAW)
		return 0;
	if (!announced) {
		announced = true;
		std::printf("ready\n");
		for (int i = 0; i < menu->nitems; ++i) {
			const newmenu_item &it = menu->items[i];
			std::printf("item %d %d %d %d %d\n", i, menu->x + it.x, menu->y + it.y, it.w, it.h);
		}
	}
	if (screenshot_requested) {
		screenshot_requested = 0;
		write_bmp("menu.tga", SWIDTH, SHEIGHT);
		std::printf("screenshot\n");
	}
	return 0;
}

// The quit request closes the front window, as the game's own handler does while quitting.
static int default_handler(const event_record *event)
{
	if (event->type == EVENT_QUIT)
		if (window *w = window_get_front())
			window_close(w);
	return 0;
}

int main(int argc, char **argv)
{
	// The layers' hook tables filled, as the program starts.
	install_layer_hooks();
	if (!std::freopen("menu.log", "w", stdout))
		return 2;
	std::setvbuf(stdout, nullptr, _IOLBF, 0);
	char cwd[PATH_MAX];
	if (!getcwd(cwd, sizeof cwd) || !PHYSFS_init(argv[0]) || !PHYSFS_setWriteDir(cwd) || !PHYSFS_mount(cwd, nullptr, 1)) {
		std::printf("no file system\n");
		return 1;
	}
	InitArgs(argc, argv);
	GameCfg.WindowMode = 1;
	Game_screen_mode = SM(640, 480);
	for (char *&t : Text_string)
		t = no_text;
	Text_string[67] = empty_slot;

	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
		std::printf("SDL_Init: %s\n", SDL_GetError());
		return 1;
	}
	key_init();
	mouse_init();
	if (gr_init(0) != 0) {
		std::printf("no graphics\n");
		return 1;
	}
	gr_set_mode(Game_screen_mode);
	SDL_WM_SetCaption("menu test", "menu test");
	gr_use_palette_table("default.256");
	gr_palette_load(gr_palette);
	gamefont_init();
	set_default_handler(default_handler);
	std::signal(SIGUSR1, [](int) { screenshot_requested = 1; });

	char name[9] = "Pilot";
	newmenu_item items[6] = {};
	const char *texts[6] = {"Start game", "Options", "Sound", "Volume", nullptr, "Quit"};
	const int types[6] = {NM_TYPE_MENU, NM_TYPE_MENU, NM_TYPE_CHECK, NM_TYPE_SLIDER, NM_TYPE_INPUT, NM_TYPE_MENU};
	for (int i = 0; i < 6; ++i) {
		items[i].type = types[i];
		items[i].text = const_cast<char *>(texts[i]);
	}
	items[2].value = 1;
	items[3].value = 4;
	items[3].max = 8;
	items[4].text = name;
	items[4].text_len = 8;

	const int result = newmenu_do1("Main menu", "Pick one", 6, items, menu_callback, nullptr, 0);
	std::printf("result %d check %d slider %d name %s\n", result, items[2].value, items[3].value, name);
	gamefont_close();
	gr_close();
	SDL_Quit();
	return 0;
}
