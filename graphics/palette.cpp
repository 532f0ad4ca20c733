/*
 * Holds the game palette, its fade table and the gamma level, and finds the palette index nearest
 * to a colour by squared distance. Searches of the game palette go through a small cache that is
 * right for one palette only, so loading or copying a palette empties it; code that writes
 * gr_palette directly must set Num_computed_colors to 0 too. build_colormap_good puts a foreign
 * palette through that search, and gr_remap_bitmap_good uses the table to rewrite pixels in place.
 */
#include "graphics/palette.h"

#include <cstring>
#include <utility>

#include "graphics/ogl_screen.h"
#include "math/fix.h"
#include "util/error.h"
#include "util/physfsx.h"

uint8_t gr_palette[PALETTE_BYTES];
uint8_t gr_fade_table[FADE_TABLE_BYTES];
int gr_palette_gamma_param = 0;
uint8_t gr_palette_gamma = 0;
color_record Computed_colors[MAX_COMPUTED_COLORS];
int Num_computed_colors = 0;

// Reads up to size bytes into dst; what the file does not hold stays as it was.
static void read_block(PHYSFS_File *f, uint8_t *dst, std::size_t size)
{
	// Sized for the larger of the two blocks, so size must not exceed FADE_TABLE_BYTES.
	uint8_t buf[FADE_TABLE_BYTES];
	PHYSFS_sint64 got = PHYSFS_readBytes(f, buf, size);
	if (got > 0)
		std::memcpy(dst, buf, static_cast<std::size_t>(got));
}

int gr_use_palette_table(const char *filename)
{
	PHYSFS_File *f = PHYSFSX_openReadBuffered(filename);
	if (!f)
		f = PHYSFSX_openReadBuffered("groupa.256");
	if (!f)
		Error("Can open neither palette file <%s> nor default palette file <groupa.256>.\n", filename);
	// The file holds the palette first and the fade table right after it, so the order of these
	// reads matters.
	read_block(f, gr_palette, PALETTE_BYTES);
	read_block(f, gr_fade_table, FADE_TABLE_BYTES);
	PHYSFS_close(f);
	// The transparent index stays transparent at every level, whatever the file says.
	for (int level = 0; level < GR_FADE_LEVELS; ++level)
		gr_fade_table[level * 256 + 255] = 255;
	Num_computed_colors = 0;
	return 0;
}

void gr_palette_set_gamma(int gamma)
{
	if (gamma < 0)
		gamma = 0;
	if (gamma > 16)
		gamma = 16;
	// An unchanged level skips the palette reload.
	if (gamma == gr_palette_gamma_param)
		return;
	gr_palette_gamma_param = gamma;
	gr_palette_gamma = static_cast<uint8_t>(gamma);
	gr_palette_load(gr_palette);
}

int gr_palette_get_gamma()
{
	return gr_palette_gamma_param;
}

void gr_copy_palette(uint8_t *dst, const uint8_t *src, int length)
{
	std::memcpy(dst, src, static_cast<std::size_t>(length));
	Num_computed_colors = 0;
}

void init_computed_colors()
{
	// Palette values end at 63, so a red of 255 cannot be a real 6-bit colour.
	for (color_record &c : Computed_colors)
		c.r = 255;
}

// Entries 254 and 255 are never chosen; the first of equally near entries wins.
static int closest_in(const uint8_t *pal, int r, int g, int b)
{
	auto distance = [&](int i) {
		int dr = r - pal[i * 3], dg = g - pal[i * 3 + 1], db = b - pal[i * 3 + 2];
		return dr * dr + dg * dg + db * db;
	};
	int best = 0;
	int best_distance = distance(0);
	// An exact match ends the search early, as nothing can be nearer.
	for (int i = 1; i < 254 && best_distance != 0; ++i) {
		int d = distance(i);
		if (d < best_distance) {
			best = i;
			best_distance = d;
		}
	}
	return best;
}

int gr_find_closest_color(int r, int g, int b)
{
	if (Num_computed_colors == 0) {
		init_computed_colors();
	} else {
		for (int i = 0; i < Num_computed_colors; ++i) {
			color_record &c = Computed_colors[i];
			if (c.r == 255 || c.r != r || c.g != g || c.b != b)
				continue;
			// Read before the swap, because c refers to the slot and would then show its
			// neighbour. A hit in slot 7 moves to 6; hits in slots 0 to 4 stay where they are.
			int found = c.color_num;
			// Colours asked for often move towards the front.
			if (i >= 5)
				std::swap(Computed_colors[i], Computed_colors[i - 1]);
			return found;
		}
	}
	int best = closest_in(gr_palette, r, g, b);
	// A full cache overwrites a random slot: a d_rand of 16384 gives 16384 * 32 >> 15 = 16.
	int slot = Num_computed_colors < MAX_COMPUTED_COLORS ? Num_computed_colors++ : (d_rand() * MAX_COMPUTED_COLORS) >> 15;
	Computed_colors[slot] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
	                         static_cast<uint8_t>(best)};
	return best;
}

int gr_find_closest_color_15bpp(int rgb)
{
	// Each 5-bit part is doubled to the 6-bit scale, so 0x7FFF searches for 62, 62, 62.
	return gr_find_closest_color((rgb >> 9) & 0x3E, (rgb >> 4) & 0x3E, (rgb & 0x1F) << 1);
}

int gr_find_closest_color_current(int r, int g, int b)
{
	return closest_in(gr_current_pal, r, g, b);
}

void build_colormap_good(const uint8_t *palette, uint8_t *colormap, int *freq)
{
	for (int i = 0; i < 256; ++i) {
		colormap[i] = static_cast<uint8_t>(gr_find_closest_color(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
		freq[i] = 0;
	}
}

void gr_remap_bitmap_good(grs_bitmap *bm, const uint8_t *palette, int transparent_color, int super_transparent_color)
{
	uint8_t colormap[256];
	int freq[256];
	build_colormap_good(palette, colormap, freq);
	const bool has_super = super_transparent_color >= 0 && super_transparent_color <= 255;
	const bool has_trans = transparent_color >= 0 && transparent_color <= 255;
	// These override the nearest-colour entries. If both name the same index, the transparent one
	// is written last and wins.
	if (has_super)
		colormap[super_transparent_color] = 254;
	if (has_trans)
		colormap[transparent_color] = 255;
	auto remap = [&](uint8_t *p, long n) {
		for (long i = 0; i < n; ++i) {
			// Counted under the foreign index, before the pixel is replaced; the flags below
			// depend on that.
			++freq[p[i]];
			p[i] = colormap[p[i]];
		}
	};
	if (bm->bm_rowsize == bm->bm_w) {
		remap(bm->bm_data, static_cast<long>(bm->bm_w) * bm->bm_h);
	} else {
		// Padding beyond the width is neither counted nor changed.
		for (int y = 0; y < bm->bm_h; ++y)
			remap(bm->bm_data + static_cast<long>(y) * bm->bm_rowsize, bm->bm_w);
	}
	// A flag is added only when its index occurred; flags already set are never removed.
	if (has_trans && freq[transparent_color])
		bm->bm_flags |= BM_FLAG_TRANSPARENT;
	if (has_super && freq[super_transparent_color])
		bm->bm_flags |= BM_FLAG_SUPER_TRANSPARENT;
}
