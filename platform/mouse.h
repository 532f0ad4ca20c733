#pragma once
// The mouse: buttons, double clicks, wheel and motion.
#include <SDL.h>

void mouse_init();
void mouse_close();
void mouse_flush();
void mouse_toggle_cursor(int activate);
void mouse_cursor_autohide();
void mouse_button_handler(const SDL_MouseButtonEvent *event);
void mouse_motion_handler(const SDL_MouseMotionEvent *event);
