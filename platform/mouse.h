#pragma once
// The mouse: buttons, double clicks, wheel and motion, the accumulated position and relative
// motion for the flight controls, and the cursor that hides itself when the mouse is idle.
// Sends its events through the event module, whose pass polls it.
#include <SDL.h>

struct event_record;
struct window;

enum mouse_button : int {
	MBTN_LEFT = 0,
	MBTN_RIGHT = 1,
	MBTN_MIDDLE = 2,
	MBTN_Z_UP = 3,    // wheel up
	MBTN_Z_DOWN = 4,  // wheel down; SDL's buttons 6..16 follow as 5..15
};
constexpr int MOUSE_MAX_BUTTONS = 16;
// Wheel movement of one step, in dz.
constexpr int MOUSE_WHEEL_STEP = 100;

void mouse_init();
void mouse_close();
void mouse_flush();
void mouse_get_pos(int *x, int *y, int *z);
int mouse_in_window(window *wind);
void mouse_get_delta(int *dx, int *dy, int *dz);
int mouse_get_btns();
int event_mouse_get_button(const event_record *event);
void event_mouse_get_delta(const event_record *event, int *dx, int *dy, int *dz);
void mouse_toggle_cursor(int activate);
void mouse_cursor_autohide();
void mouse_button_handler(const SDL_MouseButtonEvent *event);
void mouse_motion_handler(const SDL_MouseMotionEvent *event);
