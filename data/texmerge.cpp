/*
 * Combines a base texture and a turned overlay into one bitmap and keeps the results in Cache for
 * reuse. A lookup turns both texture numbers into GameBitmaps pointers and scans the entries for
 * that pair and orientation. On a miss it pages both bitmaps in and merges them into the entry
 * with the lowest time stamp. texmerge_init has to run first, since until then no entry is
 * available.
 */
#include "data/texmerge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "graphics/rle.h"
#include "platform/timer.h"
#include "util/error.h"

TEXTURE_CACHE Cache[MAX_NUM_CACHE_BITMAPS];
int num_cache_entries = 0;
int cache_hits = 0, cache_misses = 0;

int texmerge_init(int num_cached_textures)
{
	// A request for 500 gives 200 entries; one for -3 gives none, and lookups then return null.
	num_cache_entries = std::clamp(num_cached_textures, 0, MAX_NUM_CACHE_BITMAPS);
	for (TEXTURE_CACHE &c : Cache) {
		gr_free_bitmap(c.bitmap);
		c = {nullptr, nullptr, nullptr, -1, -1};
	}
	return 1;
}

void texmerge_flush()
{
	// The stamp alone retires an entry: a hit needs 0 or more, and -1 sorts before those, so
	// retired entries are refilled first.
	for (int i = 0; i < num_cache_entries; ++i)
		Cache[i].last_time_used = -1;
}

void texmerge_close()
{
	for (TEXTURE_CACHE &c : Cache) {
		gr_free_bitmap(c.bitmap);
		c.bitmap = nullptr;
		c.last_time_used = -1;
	}
}

// A texture number's bitmap index; numbers outside the texture table and indices past the
// bitmap table stand for the placeholder.
static int texture_bitmap(int tmap)
{
	if (tmap < 0 || tmap >= MAX_TEXTURES)
		return 0;
	const int index = Textures[tmap].index;
	return index < MAX_BITMAP_FILES ? index : 0;
}

// The w x w pixels of a square bitmap, row by row; coded ones expanded. What a bitmap without
// pixels, or a corrupt block, leaves out reads as 0.
static std::vector<uint8_t> square_pixels(const grs_bitmap *bm)
{
	const int w = bm->bm_w;
	std::vector<uint8_t> out(static_cast<std::size_t>(w) * w, 0);
	if (!bm->bm_data || out.empty())
		return out;
	if (bm->bm_flags & BM_FLAG_RLE) {
		gr_rle_expand(bm, out.data(), w);
		return out;
	}
	// Source rows lie bm_rowsize bytes apart while the result is packed, so each row is copied on
	// its own.
	for (int y = 0; y < w; ++y)
		std::memcpy(out.data() + static_cast<std::size_t>(y) * w, bm->bm_data + static_cast<std::ptrdiff_t>(y) * bm->bm_rowsize,
		            static_cast<std::size_t>(w));
	return out;
}

// The top pixel that lands on row y, column x of the result.
static inline uint8_t top_pixel(const uint8_t *top, int w, int orient, int y, int x)
{
	// With w = 64, the result's top left pixel comes from index 0, 63, 4095 or 4032 for
	// orientations 0 to 3: the overlay's top left, top right, bottom right and bottom left
	// corners.
	switch (orient & 3) {
	case 0:
		return top[y * w + x];
	case 1:
		return top[x * w + (w - 1 - y)];
	case 2:
		return top[(w - 1 - y) * w + (w - 1 - x)];
	default:
		return top[(w - 1 - x) * w + y];
	}
}

template <bool super> static void merge(int orient, const grs_bitmap *bottom, const grs_bitmap *top, uint8_t *dest)
{
	const int w = bottom->bm_w;
	const std::vector<uint8_t> b = square_pixels(bottom);
	const std::vector<uint8_t> t = square_pixels(top);
	for (int y = 0; y < w; ++y)
		for (int x = 0; x < w; ++x) {
			const uint8_t c = top_pixel(t.data(), w, orient, y, x);
			uint8_t out = c;
			// A top pixel of 254 becomes 255 without consulting the bottom, which leaves a hole
			// through both layers.
			if (c == 255)
				out = b[static_cast<std::size_t>(y) * w + x];
			else if (super && c == 254)
				out = 255;
			dest[static_cast<std::size_t>(y) * w + x] = out;
		}
}

void merge_textures_new(int orient, const grs_bitmap *bottom, const grs_bitmap *top, uint8_t *dest_data)
{
	merge<false>(orient, bottom, top, dest_data);
}

void merge_textures_super_xparent(int orient, const grs_bitmap *bottom, const grs_bitmap *top, uint8_t *dest_data)
{
	merge<true>(orient, bottom, top, dest_data);
}

grs_bitmap *texmerge_get_cached_bitmap(int tmap_bottom, int tmap_top)
{
	// A tmap_top of 0x4005 means texture 5 at orientation 1.
	const int top_index = texture_bitmap(tmap_top & 0x3fff);
	const int bottom_index = texture_bitmap(tmap_bottom);
	grs_bitmap *top = &GameBitmaps[top_index];
	grs_bitmap *bottom = &GameBitmaps[bottom_index];
	const int orient = (tmap_top >> 14) & 3;

	int lowest = -1;
	fix64 lowest_time = 0;
	for (int i = 0; i < num_cache_entries; ++i) {
		TEXTURE_CACHE &c = Cache[i];
		// The match is on bitmap addresses, not pixels, so new pixels in the same GameBitmaps slot
		// go unnoticed until a flush.
		if (c.last_time_used >= 0 && c.top_bmp == top && c.bottom_bmp == bottom && c.orient == orient) {
			++cache_hits;
			c.last_time_used = timer_query();
			return c.bitmap;
		}
		if (lowest < 0 || c.last_time_used < lowest_time) {
			lowest = i;
			lowest_time = c.last_time_used;
		}
	}
	if (lowest < 0)
		return nullptr;

	++cache_misses;
	// Paging one in may empty the bitmap cache and drop the other: then both go in again.
	piggy_page_flushed = 0;
	piggy_bitmap_page_in({static_cast<uint16_t>(top_index)});
	piggy_bitmap_page_in({static_cast<uint16_t>(bottom_index)});
	if (piggy_page_flushed) {
		piggy_bitmap_page_in({static_cast<uint16_t>(top_index)});
		piggy_bitmap_page_in({static_cast<uint16_t>(bottom_index)});
	}

	if (bottom->bm_w != bottom->bm_h || top->bm_w != top->bm_h)
		Error("Texture width != texture height!\n");
	if (bottom->bm_w != top->bm_w)
		Error("Top and Bottom textures have different size!\n");

	TEXTURE_CACHE &c = Cache[lowest];
	// The entry's old bitmap goes here, so a pointer returned earlier is good only until its entry
	// is refilled.
	gr_free_bitmap(c.bitmap);
	c.bitmap = gr_create_bitmap(bottom->bm_w, bottom->bm_h);
	if (top->bm_flags & BM_FLAG_SUPER_TRANSPARENT) {
		merge_textures_super_xparent(orient, bottom, top, c.bitmap->bm_data);
		gr_set_bitmap_flags(c.bitmap, BM_FLAG_TRANSPARENT);
		c.bitmap->avg_color = top->avg_color;
	} else {
		merge_textures_new(orient, bottom, top, c.bitmap->bm_data);
		// The merged pixels were written expanded, so the coded flag must not carry over from the
		// base.
		gr_set_bitmap_flags(c.bitmap, bottom->bm_flags & ~BM_FLAG_RLE);
		c.bitmap->avg_color = bottom->avg_color;
	}
	c.top_bmp = top;
	c.bottom_bmp = bottom;
	c.orient = orient;
	c.last_time_used = timer_query();
	return c.bitmap;
}
