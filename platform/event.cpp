/*
 * Runs one pass of input and drawing. event_process updates the timer, then event_poll drains
 * SDL's queue into the input modules, or sends an idle event when no input came. event_send offers
 * an event to the windows from the front backwards and falls back on the default handler. Drawing
 * then goes the other way, oldest window first, and ends in the flip. Handlers may close windows
 * in mid-walk, so both walks check window references after each call.
 */
#include "platform/event.h"

#include <SDL.h>

#include "graphics/ogl_screen.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/config.h"

static event_handler default_handler = nullptr;
static fix64 last_event = 0;
static void (*flip_func)() = gr_flip;
static int initialised = 0;

void (*event_leave_loops)() = nullptr;

const char *event_type_name(int type)
{
	// Indexed by event_type, so the order must match the enum; a value past the last name gives
	// EVENT_UNKNOWN.
	static const char *const names[] = {
		"EVENT_IDLE", "EVENT_QUIT", "EVENT_JOYSTICK_BUTTON_DOWN", "EVENT_JOYSTICK_BUTTON_UP",
		"EVENT_JOYSTICK_MOVED", "EVENT_MOUSE_BUTTON_DOWN", "EVENT_MOUSE_BUTTON_UP", "EVENT_MOUSE_DOUBLE_CLICKED",
		"EVENT_MOUSE_MOVED", "EVENT_KEY_COMMAND", "EVENT_KEY_RELEASE", "EVENT_WINDOW_ACTIVATED",
		"EVENT_WINDOW_DEACTIVATED", "EVENT_WINDOW_DRAW", "EVENT_WINDOW_CLOSE", "EVENT_WINDOW_CLOSED",
		"EVENT_NEWMENU_DRAW", "EVENT_NEWMENU_CHANGED", "EVENT_NEWMENU_SELECTED",
	};
	if (type < 0 || type >= static_cast<int>(sizeof names / sizeof names[0]))
		return "EVENT_UNKNOWN";
	return names[type];
}

void event_set_flip(void (*flip)())
{
	// Null restores gr_flip, so event_process can call flip_func unchecked.
	flip_func = flip ? flip : gr_flip;
}

void set_default_handler(event_handler handler)
{
	default_handler = handler;
}

int call_default_handler(const event_record &event)
{
	return default_handler ? default_handler(&event) : 0;
}

void event_send(const event_record &event)
{
	window *wind = window_get_front();
	int consumed = 0;
	while (wind) {
		if (!window_is_visible(wind)) {
			wind = window_get_prev(wind);
			continue;
		}
		const window_ref ref = window_get_ref(wind);
		consumed = window_send_event(wind, event);
		// A modal window ends the walk even when it leaves the event unconsumed; the default
		// handler then still gets it. A hidden modal window blocks nothing, as it was skipped
		// above.
		if (consumed || !window_exists(ref) || window_is_modal(wind))
			break;
		// Taken after the call: the handler may have closed the older window.
		wind = window_get_prev(wind);
	}
	if (!consumed)
		call_default_handler(event);
}

void event_poll()
{
	window *noted = window_get_front();
	int input = 0;
	bool key_seen = false;
	SDL_Event ev;
	// Stops once a handler changes the front window; the events left in the queue wait for the
	// next poll and so reach the new window.
	while (window_get_front() == noted && SDL_PollEvent(&ev)) {
		switch (ev.type) {
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			// Cleared once per poll, before its first key event, so that several keys in one poll
			// do not wipe each other.
			if (!key_seen) {
				key_clear_frame_buffer();
				key_seen = true;
			}
			key_handler(&ev.key);
			input = 1;
			break;
		case SDL_MOUSEMOTION:
			mouse_motion_handler(&ev.motion);
			input = 1;
			break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			mouse_button_handler(&ev.button);
			input = 1;
			break;
		case SDL_JOYAXISMOTION:
			if (joy_axis_handler(&ev.jaxis))
				input = 1;
			break;
		case SDL_JOYHATMOTION:
			joy_hat_handler(&ev.jhat);
			input = 1;
			break;
		case SDL_JOYBUTTONDOWN:
		case SDL_JOYBUTTONUP:
			joy_button_handler(&ev.jbutton);
			input = 1;
			break;
		case SDL_QUIT: {
			// Goes straight to the default handler, so no window, modal or not, can consume it.
			event_record quit{};
			quit.type = EVENT_QUIT;
			call_default_handler(quit);
			input = 1;
			break;
		}
		default:
			break;
		}
	}
	if (!input) {
		event_record idle{};
		idle.type = EVENT_IDLE;
		event_send(idle);
	} else {
		event_reset_idle_seconds();
	}
	mouse_cursor_autohide();
}

void event_process()
{
	window *noted = window_get_front();
	timer_update();
	event_poll();
	// The window stack changed during input: this pass neither draws nor flips.
	if (window_get_front() != noted)
		return;

	event_record draw{};
	draw.type = EVENT_WINDOW_DRAW;
	window *wind = window_get_first();
	while (wind) {
		window *older = window_get_prev(wind);
		const window_ref ref = window_get_ref(wind);
		const window_ref older_ref = window_get_ref(older);
		if (window_is_visible(wind))
			window_send_event(wind, draw);
		if (window_exists(ref)) {
			wind = window_get_next(wind);
		} else {
			// The window closed itself: go on with its older neighbour's newer one.
			if (!older || !window_exists(older_ref))
				break;
			wind = window_get_next(older);
		}
	}
	flip_func();
}

void event_flush()
{
	// The events bypass the input modules, so a key release dropped here never reaches
	// key_handler.
	SDL_Event ev;
	while (SDL_PollEvent(&ev))
		;
}

void event_toggle_focus(int activate)
{
	if (activate && GameCfg.GrabInput)
		SDL_WM_GrabInput(SDL_GRAB_ON);
	else
		SDL_WM_GrabInput(SDL_GRAB_OFF);
	mouse_toggle_cursor(!activate);
}

void event_reset_idle_seconds()
{
	last_event = timer_query();
}

fix event_get_idle_seconds()
{
	// The shift leaves whole seconds, not a fix fraction: 5.5 seconds is 360448, which gives 5.
	return static_cast<fix>((timer_query() - last_event) >> 16);
}

int event_init()
{
	initialised = 1;
	return 0;
}
