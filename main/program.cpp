#include "main/program.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/digi.h"
#include "audio/mixmusic.h"
#include "audio/rbaudio.h"
#include "audio/songs.h"
#include "combat/damage.h"
#include "combat/hooks.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "data/texmerge.h"
#include "data/text.h"
#include "front/menu.h"
#include "front/newdemo.h"
#include "front/playsave.h"
#include "front/state.h"
#include "front/titles.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/hooks.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "movie/movie.h"
#include "net/multi.h"
#include "platform/game_screen_hooks.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "ui/console_window.h"
#include "ui/menu_background.h"
#include "ui/messagebox.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"
#include "util/mem.h"
#include "util/physfsx.h"
#include "util/strutil.h"
#include "view/gauges.h"
#include "view/hud.h"
#include "world/mission.h"
#include "world/object_sounds.h"
#include "world/paging.h"

void LeaveEvents()
{
	throw leave_events{};
}

// Key codes the default handler takes.
constexpr int KEY_SHIFT_ESC = KEY_SHIFTED | KEY_ESC;
constexpr int KEY_ALT_ENTER = KEY_ALTED | KEY_ENTER;
constexpr int KEY_ALT_PAD_ENTER = KEY_ALTED | KEY_PADENTER;

int standard_handler(const event_record *event)
{
	if (Quitting) {
		window *wind = window_get_front();
		if (!wind)
			return 0;
		if (wind == Game_wind) {
			Quitting = 0;
			// The question is data: it is shown, never used as a format.
			int choice = nm_messagebox(nullptr, 2, Text_string[32], Text_string[33], "%s", Text_string[103]);
			if (choice != 0)
				return 0;
			GameArg.SysAutoDemo = 0;
			Quitting = 1;
		}
		// The front window may have changed while the question was open.
		wind = window_get_front();
		if (wind && !window_close(wind))
			Quitting = 0;
		return 1;
	}

	switch (event->type) {
	case EVENT_IDLE:
	case EVENT_WINDOW_DRAW:
		RBACheckFinishedHook();
		mix_music_check_finished();
		return 1;
	case EVENT_QUIT:
		Quitting = 1;
		return 1;
	case EVENT_KEY_COMMAND:
		switch (event->keycode) {
		case KEY_PRINT_SCREEN:
			gr_set_current_canvas(nullptr);
			save_screen_shot(0);
			return 1;
		case KEY_SHIFT_ESC:
			con_showup();
			return 1;
		case KEY_ALT_ENTER:
		case KEY_ALT_PAD_ENTER:
			gr_toggle_fullscreen();
			return 1;
		default:
			return 0;
		}
	default:
		return 0;
	}
}

// Runs a start-up or shut-down step, whose nested event loops LeaveEvents may abandon.
template <class Step> static void outside_main_loop(Step step)
{
	try {
		step();
	} catch (const leave_events &) {
		con_printf(CON_DEBUG, "Event loops left outside the main loop\n");
	}
}

void close_windows_at_shut_down()
{
	outside_main_loop(show_menus);
	while (window *w = window_get_front()) {
		const window_ref ref = window_get_ref(w);
		int closed = 0;
		// The game window's close leaves through LeaveEvents once the window is gone.
		outside_main_loop([&] { closed = window_close(w); });
		if (!closed && window_exists(ref))
			break;
	}
}

void main_loop()
{
	for (;;) {
		try {
			while (window_get_front())
				event_process();
			return;
		} catch (const leave_events &) {
			// The game window closed: back to the main loop, whatever loops were running.
		}
	}
}

void arch_init_sound()
{
	digi_select_system(GameArg.SoundNoMixer ? SDLAUDIO_SYSTEM : SDLMIXER_SYSTEM);
	if (!GameArg.SoundDisabled)
		digi_init();
}

static void arch_close_at_exit()
{
	arch_close();
}

void arch_init()
{
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0)
		Error("SDL library initialisation failed: %s.", SDL_GetError());

	key_init();

	arch_init_sound();

	mouse_init();
	if (!GameArg.CtrlNoJoystick)
		joy_init();

	if (int t = gr_init(0)) {
		// The text table's entry is a format only when it asks for exactly the one number given.
		const char *fmt = Text_string[9];
		if (fmt && format_conversions_are(fmt, "i"))
			Error(fmt, t);
		Error("Cannot initialize graphics (error %d)", t);
	}

	std::atexit(arch_close_at_exit);
}

void arch_close()
{
	songs_uninit();
	gr_close();
	if (!GameArg.CtrlNoJoystick)
		joy_close();
	mouse_close();
	if (!GameArg.SoundDisabled)
		digi_close();
	key_close();
	SDL_Quit();
	// A text-mode video driver showed the screen over the terminal, and the fatal text with it:
	// now that the terminal is back, the text is written where it stays.
	if (error_in_progress() && exit_message[0])
		std::fprintf(stderr, "%s\n", exit_message);
}

// A mode from the configuration that no display can set would stop every later start: the
// default one is tried once before giving up, and the configuration then records it.
static void set_configured_mode()
{
	constexpr uint32_t default_mode = SM(640, 480);
	if (Game_screen_mode == default_mode) {
		gr_set_mode(default_mode);
		return;
	}
	if (gr_try_set_mode(Game_screen_mode) == 0)
		return;
	con_printf(CON_URGENT, "Cannot set the %ix%i of quelvor.cfg (%s): trying 640x480\n",
	           static_cast<int>(SM_W(Game_screen_mode)), static_cast<int>(SM_H(Game_screen_mode)), SDL_GetError());
	Game_screen_mode = default_mode;
	gr_set_mode(default_mode);
}

static const char *game_text(int index)
{
	return index >= 0 && index < N_TEXT_STRINGS ? Text_string[index] : nullptr;
}

// Screenshots tell the player the file's name, or why there is none.
static void screen_hud_message(int msg_class, const char *text)
{
	HUD_init_message(msg_class, "%s", text);
}

static const char *current_callsign()
{
	return Players[Player_num].callsign;
}

// "-pilot": at most 12 characters of the name, cut at its first space, with ".plr". A name
// longer than a callsign names no pilot: cut to one, it would load and record another pilot.
static bool read_pilot_named_in_args()
{
	Players[Player_num].callsign[0] = 0;
	if (!GameArg.SysPilotName)
		return false;
	char filename[32] = "";
	std::size_t prefix = 0;
	if (GameArg.SysPlayersDir) {
		std::strcpy(filename, "Players/");
		prefix = std::strlen(filename);
	}
	std::strncat(filename, GameArg.SysPilotName, 12);
	if (char *space = std::strchr(filename + prefix, ' '))
		*space = 0;
	if (!std::strstr(filename + prefix, ".plr"))
		std::strcat(filename, ".plr");
	if (!PHYSFS_exists(filename))
		return false;
	if (char *ext = std::strstr(filename + prefix, ".plr"))
		*ext = 0;
	if (std::strlen(filename + prefix) > CALLSIGN_LEN)
		return false;
	std::snprintf(Players[Player_num].callsign, sizeof Players[Player_num].callsign, "%s", filename + prefix);
	const bool read = read_player_file() == 0;
	WriteConfigFile();
	return read;
}

void select_pilot_from_args()
{
	// Until a pilot is chosen, the settings are a new pilot's rather than all zero.
	if (!read_pilot_named_in_args())
		new_player_config();
}

// What the menus and the gauges made in the old palette goes.
static void palette_changed()
{
	newmenu_free_background();
	Color_0_31_0 = -1;
}

void install_layer_hooks()
{
	multi_install_hooks();
	newdemo_install_hooks();
	HUD_install();
	combat_install_hooks();
	collide_install_hooks();
	game_install_hooks();
	gauges_install_hooks();
	playsave_install_hooks();
	state_install_hooks();
	menu_install_hooks();
	object_sounds_install_hooks();
	event_leave_loops = LeaveEvents;
	game_screen_hooks.set_screen_mode = set_screen_mode;
	game_screen_hooks.forget_screen_mode = [] { Screen_mode = -1; };
	game_screen_hooks.flush_inputs = game_flush_inputs;
	palette_change_hooks.game_window_open = [] { return Game_wind != nullptr; };
	palette_change_hooks.palette_changed = palette_changed;
	piggy_touch_level_data = paging_touch_all;
}

int SDL_main(int argc, char **argv)
{
	install_layer_hooks();
	mem_init();
	error_init(msgbox_error, nullptr);
	set_warn_func(msgbox_warning);

	PHYSFSX_init(argc, argv);
	con_init();

	// Standard output and standard error stay where they are; output is unbuffered.
	std::setvbuf(stdout, nullptr, _IONBF, 0);

	if (GameArg.SysShowHelp) {
		print_commandline_help();
		set_exit_message("%s", "");
		return 0;
	}

	std::printf("\nType %s -help' for a list of command-line options.\n\n", argc > 0 ? argv[0] : "quelvor");

	PHYSFSX_listSearchPathContent();
	if (!PHYSFSX_checkSupportedArchiveTypes())
		return 0;

	if (!PHYSFSX_addRelToSearchPath("quelvor2.hog", 1) && !PHYSFSX_addRelToSearchPath("q2demo.hog", 1))
		Error("Could not find a valid hog file (quelvor2.hog or q2demo.hog)\nPossible locations are:\n"
		      "\tDirectory containing Q2K\n\tIn a subdirectory called 'Data'\n"
		      "Or use the -hogdir option to specify an alternate location.");

	load_text();

	con_printf(CON_NORMAL, "%s", GAME_TITLE);
	con_printf(CON_NORMAL, "  %s %s\n", __DATE__, __TIME__);
	con_printf(CON_NORMAL, "%s\n%s\n", Text_string[11], Text_string[532]);
	if (GameArg.DbgVerbosity > 0) {
		con_printf(CON_VERBOSE, "%s%s", Text_string[602], "\n");
	}

	config_hooks.set_gamma = gr_palette_set_gamma;
	config_hooks.get_gamma = gr_palette_get_gamma;
	config_hooks.current_callsign = current_callsign;
	screen_hooks.game_text = game_text;
	screen_hooks.hud_message = screen_hud_message;
	screen_hooks.stop_time = stop_time;
	screen_hooks.start_time = start_time;
	ReadConfigFile();
	PHYSFSX_addArchiveContent();

	arch_init();

	select_tmap(GameArg.DbgTexMapper);

	con_printf(CON_VERBOSE, "Going into graphics mode...\n");
	set_configured_mode();

	con_printf(CON_DEBUG, "Initializing palette system...\n");
	gr_use_palette_table("default.256");

	con_printf(CON_DEBUG, "Initializing font system...\n");
	gamefont_init();

	set_default_handler(standard_handler);

	con_printf(CON_DEBUG, "Initializing movie libraries...\n");
	init_movies();

	outside_main_loop(show_titles);
	outside_main_loop([] { set_screen_mode(0); });

	con_printf(CON_DEBUG, "\nDoing gamedata_init...");
	gamedata_init();

	if (GameArg.DbgNoRun)
		return 0;

	con_printf(CON_DEBUG, "\nInitializing texture caching system...");
	texmerge_init(10);
	piggy_init_pigfile("groupa.pig");

	con_printf(CON_DEBUG, "\nRunning game...\n");
	init_game();

	outside_main_loop(select_pilot_from_args);

	Game_mode = GAME_MODE_OVER;
	outside_main_loop(DoMenu);

	main_loop();

	close_windows_at_shut_down();

	WriteConfigFile();
	outside_main_loop(show_order_form);

	con_printf(CON_DEBUG, "\nCleanup...\n");
	close_game();
	texmerge_close();
	gamedata_close();
	gamefont_close();
	free_text();
	args_exit();
	newmenu_free_background();
	free_mission();
	PHYSFSX_removeArchiveContent();
	return 0;
}
