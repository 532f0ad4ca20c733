#include "graphics/ogl_screen.h"

#include "graphics/palette.h"

uint8_t gr_current_pal[256 * 3];

// The flip and screenshots need the OpenGL window; until it exists they have nothing to show.
void gr_flip() {}
void save_screen_shot(int) {}

// The screen tint that the palette load recomputes lands with the OpenGL window.
void gr_palette_load(const uint8_t *pal)
{
	for (int i = 0; i < 256 * 3; ++i)
		gr_current_pal[i] = pal[i] > 63 ? 63 : pal[i];
	init_computed_colors();
}
