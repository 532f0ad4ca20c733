#include "platform/mouse.h"

// Mouse events reach windows once the mouse is built; for now they are dropped.
void mouse_init() {}
void mouse_close() {}
void mouse_flush() {}
void mouse_toggle_cursor(int) {}
void mouse_cursor_autohide() {}
void mouse_button_handler(const SDL_MouseButtonEvent *) {}
void mouse_motion_handler(const SDL_MouseMotionEvent *) {}
