#pragma once
// Events and the one event pass. Input devices build events and hand them to event_send; the
// main loop and every blocking screen repeat event_process.
// The input modules and the window stack send their events through event_send; the event pass
// polls each of them in turn, so they and this module call each other.
#include <cstdint>

#include "math/fix.h"

enum event_type {
	EVENT_IDLE = 0,
	EVENT_QUIT,
	EVENT_JOYSTICK_BUTTON_DOWN,
	EVENT_JOYSTICK_BUTTON_UP,
	EVENT_JOYSTICK_MOVED,
	EVENT_MOUSE_BUTTON_DOWN,
	EVENT_MOUSE_BUTTON_UP,
	EVENT_MOUSE_DOUBLE_CLICKED,
	EVENT_MOUSE_MOVED,
	EVENT_KEY_COMMAND,
	EVENT_KEY_RELEASE,
	EVENT_WINDOW_ACTIVATED,
	EVENT_WINDOW_DEACTIVATED,
	EVENT_WINDOW_DRAW,
	EVENT_WINDOW_CLOSE,
	EVENT_WINDOW_CLOSED,
	// The menu toolkit's own events.
	EVENT_NEWMENU_DRAW,
	EVENT_NEWMENU_CHANGED,
	EVENT_NEWMENU_SELECTED,
};

// Built on the stack by its sender, valid only during the call.
struct event_record {
	event_type type;
	union {
		int keycode;  // EVENT_KEY_COMMAND, EVENT_KEY_RELEASE
		int button;   // mouse and joystick buttons
		struct {
			int axis;
			int value;  // -128..127
		} joy;
		struct {
			int16_t dx, dy, dz;
		} mouse;
		int citem;    // the menu item of EVENT_NEWMENU_CHANGED and EVENT_NEWMENU_SELECTED
	};
};

// The name of an event type, as the debug log shows it.
const char *event_type_name(int type);

using event_handler = int (*)(const event_record *event);

void event_send(const event_record &event);
void event_poll();
void event_process();
void set_default_handler(event_handler handler);
int call_default_handler(const event_record &event);
void event_flush();
void event_toggle_focus(int activate);
void event_reset_idle_seconds();
fix event_get_idle_seconds();
int event_init();

// Abandons every nested loop of event passes and resumes the main loop: the game window's way
// back once it has closed. The program's entry sets it at start-up (install_layer_hooks); unset,
// it returns.
extern void (*event_leave_loops)();

// The screen flip at the end of a drawing pass; the graphics layer's, unless a test installs its own.
void event_set_flip(void (*flip)());
