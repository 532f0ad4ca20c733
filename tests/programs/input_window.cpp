// A plain SDL window with one recording window on the stack, for driving the keyboard and mouse
// with real X input. Everything goes, line by line, to "input.log" in the working directory: the
// debug log and one line per input event that reached the recording window.
//   SIGUSR1: flush the keyboard and the mouse buttons, then print the state.
//   SIGUSR2: take the input focus as the game does (grab and cursor off).
//   SIGTERM: arrives as SDL's quit request; the state is printed and the program ends.
// Options: the program's own ("-debug", "-nomouse", "-nostickykeys"), "-norepeat", and
// "-joystick", which opens the joysticks and prints the names of their flat axes and buttons.
#include <SDL.h>
#include <physfs.h>

#include <csignal>
#include <cstdio>

#include "platform/event.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

static volatile std::sig_atomic_t flush_requested = 0;
static volatile std::sig_atomic_t focus_requested = 0;
static bool quit = false;

static int recorder(window *, const event_record *event, void *)
{
	switch (event->type) {
	case EVENT_KEY_COMMAND: {
		int c = key_ascii();
		std::printf("event %s key=%d char=%d t=%u\n", event_type_name(event->type), event_key_get(event), c,
		            SDL_GetTicks());
		break;
	}
	case EVENT_KEY_RELEASE:
		std::printf("event %s key=%d t=%u\n", event_type_name(event->type), event_key_get(event), SDL_GetTicks());
		break;
	case EVENT_MOUSE_BUTTON_DOWN:
	case EVENT_MOUSE_BUTTON_UP:
	case EVENT_MOUSE_DOUBLE_CLICKED:
		std::printf("event %s button=%d\n", event_type_name(event->type), event_mouse_get_button(event));
		break;
	case EVENT_JOYSTICK_MOVED: {
		int axis, value;
		event_joystick_get_axis(event, &axis, &value);
		std::printf("event %s axis=%d value=%d\n", event_type_name(event->type), axis, value);
		break;
	}
	case EVENT_JOYSTICK_BUTTON_DOWN:
	case EVENT_JOYSTICK_BUTTON_UP:
		std::printf("event %s button=%d\n", event_type_name(event->type), event_joystick_get_button(event));
		break;
	case EVENT_MOUSE_MOVED: {
		int dx, dy, dz;
		event_mouse_get_delta(event, &dx, &dy, &dz);
		std::printf("event %s d=%d,%d,%d\n", event_type_name(event->type), dx, dy, dz);
		break;
	}
	default:
		break;
	}
	return 0;
}

static int default_handler(const event_record *event)
{
	if (event->type == EVENT_QUIT)
		quit = true;
	return 0;
}

static void print_state()
{
	std::printf("state pressed=");
	const char *sep = "";
	for (int k = 0; k < KEY_COUNT; ++k)
		if (keyd_pressed[k]) {
			std::printf("%s%d", sep, k);
			sep = ",";
		}
	int x, y, z, dx, dy, dz;
	mouse_get_pos(&x, &y, &z);
	mouse_get_delta(&dx, &dy, &dz);
	std::printf(" last=%d repeat=%d buttons=%d pos=%d,%d,%d delta=%d,%d,%d\n", keyd_last_pressed, keyd_repeat,
	            mouse_get_btns(), x, y, z, dx, dy, dz);
}

static void no_flip() {}

int main(int argc, char **argv)
{
	if (!std::freopen("input.log", "w", stdout))
		return 2;
	std::setvbuf(stdout, nullptr, _IOLBF, 0);
	// The options, without an argument file: nothing is mounted.
	PHYSFS_init(argv[0]);
	InitArgs(argc, argv);
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
		std::printf("SDL_Init: %s\n", SDL_GetError());
		return 1;
	}
	if (!SDL_SetVideoMode(320, 240, 0, SDL_SWSURFACE)) {
		std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
		return 1;
	}
	SDL_WM_SetCaption("input test", "input test");
	event_set_flip(no_flip);
	set_default_handler(default_handler);
	GameCfg.GrabInput = 1;

	key_init();
	mouse_init();
	mouse_flush();
	if (FindArg("-norepeat"))
		key_toggle_repeat(0);
	const bool joysticks = FindArg("-joystick");
	if (joysticks) {
		joy_init();
		for (int a = 0; a < Joystick.n_axes; ++a)
			std::printf("axis %d %s\n", a, joyaxis_text[a]);
		for (int b = 0; b < Joystick.n_buttons; ++b)
			std::printf("button %d %s\n", b, joybutton_text[b]);
	}
	if (!window_create(nullptr, 0, 0, 320, 240, recorder, nullptr))
		return 1;

	std::signal(SIGUSR1, [](int) { flush_requested = 1; });
	std::signal(SIGUSR2, [](int) { focus_requested = 1; });
	std::printf("ready\n");

	while (!quit) {
		event_process();
		if (flush_requested) {
			flush_requested = 0;
			key_flush();
			mouse_flush();
			print_state();
		}
		if (focus_requested) {
			focus_requested = 0;
			event_toggle_focus(1);
			std::printf("focus grab=%d\n", SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON);
		}
		SDL_Delay(2);
	}
	print_state();
	if (joysticks)
		joy_close();
	SDL_Quit();
	return 0;
}
