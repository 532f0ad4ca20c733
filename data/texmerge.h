#pragma once
// The cache of merged overlay textures: a side's base texture with its overlay (a door frame, a
// switch, a grate) turned by its orientation, combined into one bitmap where the two are needed
// as one picture. The cache is small and searched linearly; a miss takes the entry used longest
// ago by the run-time clock.
#include <cstdint>

#include "graphics/gr.h"
#include "math/fix.h"

constexpr int MAX_NUM_CACHE_BITMAPS = 200;

struct TEXTURE_CACHE {
	grs_bitmap *bitmap;      // the merged bitmap, owned by the entry and kept across flushes
	grs_bitmap *bottom_bmp;  // the base
	grs_bitmap *top_bmp;     // the overlay
	int orient;              // 0 to 3, -1 none
	fix64 last_time_used;    // run-time clock; -1 unused
};

// The entries, how many of them are in use, and the counts of hits and misses.
extern TEXTURE_CACHE Cache[MAX_NUM_CACHE_BITMAPS];
extern int num_cache_entries;
extern int cache_hits, cache_misses;

// Uses min(count, 200) entries, every one unused and without a bitmap; returns 1.
int texmerge_init(int num_cached_textures);
// Frees every entry's bitmap.
void texmerge_close();
// Makes every entry unused, keeping its bitmap for reuse; called whenever bitmaps are paged
// out or replaced, or the palette changes.
void texmerge_flush();

// The base texture tmap_bottom under the overlay value tmap_top (bits 0 to 13 the overlay's
// texture, 14 and 15 its orientation), paged in and merged. Fatal when the two are not square
// bitmaps of one size. Null when the cache was given no entries.
grs_bitmap *texmerge_get_cached_bitmap(int tmap_bottom, int tmap_top);

// The merges of a square top over a square bottom of the same size into w x w pixels at dest;
// coded inputs are expanded first. The plain one shows the bottom where the top is 255; the
// super-transparent one also turns the top's 254 into the see-through 255.
void merge_textures_new(int orient, const grs_bitmap *bottom, const grs_bitmap *top, uint8_t *dest_data);
void merge_textures_super_xparent(int orient, const grs_bitmap *bottom, const grs_bitmap *top, uint8_t *dest_data);
