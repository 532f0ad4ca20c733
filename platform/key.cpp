#include "platform/key.h"

// Key events reach windows once the keyboard is built; for now they are dropped.
void key_init() {}
void key_close() {}
void key_flush() {}
void key_toggle_repeat(int) {}
void key_clear_frame_buffer() {}
void key_handler(const SDL_KeyboardEvent *) {}
