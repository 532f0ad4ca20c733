#pragma once
// Joysticks: every SDL joystick opened at start-up, its axes, buttons and hats numbered into one
// flat range of axes and one of buttons (a hat is four buttons: up, right, down, left), each
// with a name for the controls menus.
// Sends its events through the event module, whose pass polls it.
#include <SDL.h>

struct event_record;

constexpr int MAX_JOYSTICKS = 8;
constexpr int MAX_AXES_PER_JOYSTICK = 128;
constexpr int MAX_BUTTONS_PER_JOYSTICK = 128;
constexpr int MAX_HATS_PER_JOYSTICK = 4;
constexpr int JOY_MAX_AXES = MAX_AXES_PER_JOYSTICK * MAX_JOYSTICKS;
constexpr int JOY_MAX_BUTTONS = MAX_BUTTONS_PER_JOYSTICK * MAX_JOYSTICKS;

// The flat axes and buttons of all open joysticks.
struct joystick_state {
	int n_axes;
	int n_buttons;
	int axis_value[JOY_MAX_AXES];      // -128..127
	uint8_t button_state[JOY_MAX_BUTTONS];
	uint8_t button_last_state[JOY_MAX_BUTTONS];  // hats only
};
extern joystick_state Joystick;
// The flat axis count after start-up.
extern int joy_num_axes;
// Names of the flat axes and buttons ("J1 A1", "J1 B1", "J1 H1" and an arrow glyph).
extern char *joyaxis_text[JOY_MAX_AXES];
extern char *joybutton_text[JOY_MAX_BUTTONS];

void joy_init();
void joy_close();
void joy_flush();
// Returns 1 when the axis moved by a whole 8-bit step and an event was sent.
int joy_axis_handler(const SDL_JoyAxisEvent *event);
void joy_hat_handler(const SDL_JoyHatEvent *event);
void joy_button_handler(const SDL_JoyButtonEvent *event);
void event_joystick_get_axis(const event_record *event, int *axis, int *value);
int event_joystick_get_button(const event_record *event);
