#pragma once
// The keyboard: SDL key events become key events with the system's own key numbers.
#include <SDL.h>

void key_init();
void key_close();
void key_flush();
void key_toggle_repeat(int on);
// Clears the characters typed during the previous poll.
void key_clear_frame_buffer();
void key_handler(const SDL_KeyboardEvent *event);
