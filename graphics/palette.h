#pragma once
// The game palette and its fade table, the gamma level, and the search for the palette index
// nearest to a colour. Index 255 is the transparent colour and 254 the super-transparent one:
// searches never return them and the fade table keeps 255 at 255.
// Loading a palette resets the screen tint and the textures made from the old one (OpenGL
// modules), which read the palette.
#include <cstdint>

#include "graphics/gr.h"

constexpr int PALETTE_BYTES = 256 * 3;
constexpr int FADE_TABLE_BYTES = GR_FADE_LEVELS * 256;

// The game palette: 256 x red, green, blue, 0 to 63.
extern uint8_t gr_palette[PALETTE_BYTES];
// 34 levels of 256 indices, level 0 the darkest; entry 255 of every level is 255.
extern uint8_t gr_fade_table[FADE_TABLE_BYTES];
// The gamma level, 0 to 16, and the same as a byte for the screen tint.
extern int gr_palette_gamma_param;
extern uint8_t gr_palette_gamma;

// One remembered colour search; a red of 255 marks an empty entry.
struct color_record {
	uint8_t r, g, b, color_num;
};
constexpr int MAX_COMPUTED_COLORS = 32;
// Recent searches, most asked towards the front, and how many entries are in use.
extern color_record Computed_colors[MAX_COMPUTED_COLORS];
extern int Num_computed_colors;

// Loads a ".256" file (palette and fade table), falling back to "groupa.256"; fatal when
// neither opens.
int gr_use_palette_table(const char *filename);
void gr_palette_set_gamma(int gamma);
int gr_palette_get_gamma();
void gr_copy_palette(uint8_t *dst, const uint8_t *src, int length);
int gr_find_closest_color(int r, int g, int b);
int gr_find_closest_color_15bpp(int rgb);
// The same search over the screen palette, without the cache.
int gr_find_closest_color_current(int r, int g, int b);
void init_computed_colors();
// colormap[i] = the game-palette index nearest to entry i of a foreign 6-bit palette.
void build_colormap_good(const uint8_t *palette, uint8_t *colormap, int *freq);
// Rewrites a plain bitmap from a foreign palette to the game palette. transparent_color and
// super_transparent_color are foreign indices, or -1 (any value above 255) for none.
void gr_remap_bitmap_good(grs_bitmap *bm, const uint8_t *palette, int transparent_color,
                          int super_transparent_color);
