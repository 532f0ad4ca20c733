#pragma once
// The end of a frame: the flip, the screen tint, and screenshots.
#include <cstdint>

// The installed screen palette, 256 x red, green, blue, 0 to 63.
extern uint8_t gr_current_pal[256 * 3];

void gr_flip();
void save_screen_shot(int automap_flag);
// Installs a palette as the screen palette (components above 63 become 63) and invalidates
// the colour-search cache.
void gr_palette_load(const uint8_t *pal);
