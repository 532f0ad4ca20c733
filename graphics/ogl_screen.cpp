#include "graphics/ogl_screen.h"

// The flip and screenshots need the OpenGL window; until it exists they have nothing to show.
void gr_flip() {}
void save_screen_shot(int) {}
