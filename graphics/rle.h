#pragma once
// Run-length coded bitmaps. A row's code: a byte below 0xE0 is one pixel, 0xE0 ends the row,
// 0xE1 to 0xFF repeat the next byte (byte & 0x1F) times. A coded bitmap's data (BM_FLAG_RLE)
// is a block: its total size in bytes (s32, header included), one size per row (u8, or u16
// with BM_FLAG_RLE_BIG), then the rows' codes, all little-endian. The data of a coded bitmap
// holds at least the block's stated total size; every reader stays within it.
// Changing a bitmap's pixels drops its texture, and the texture upload expands coded bitmaps.
#include <cstdint>

#include "graphics/gr.h"

constexpr int RLE_CODE = 0xE0;
constexpr int NOT_RLE_CODE = 0x1F;

// Walks one row's code as gr_rle_decode expands it, handing each run of pixels that fits to
// emit (value, count; a lone pixel is a run of one), without writing them anywhere.
template <class Emit> int gr_rle_walk(const uint8_t *src, int src_size, int dst_size, Emit &&emit)
{
	int in = 0, out = 0;
	while (in < src_size) {
		const uint8_t c = src[in++];
		if (c < RLE_CODE) {
			if (out >= dst_size)
				return -1;
			emit(c, 1);
			++out;
			continue;
		}
		const int count = c & NOT_RLE_CODE;
		if (count == 0)
			return in;
		if (in >= src_size)
			return -1;
		const uint8_t value = src[in++];
		const int fits = count <= dst_size - out ? count : dst_size - out;
		if (fits > 0)
			emit(value, fits);
		out += fits;
		if (fits < count)
			return -1;
	}
	return -1;
}

// Expands one row's code, reading at most src_size bytes and writing at most dst_size pixels.
// Returns the code bytes used, end byte included, or -1 when the code overruns either bound
// (what fits is written).
int gr_rle_decode(const uint8_t *src, int src_size, uint8_t *dst, int dst_size);
// The length of the code gr_rle_encode writes for a row; never more than 2 x width + 1.
int gr_rle_getsize(int width, const uint8_t *pixels);
int gr_rle_encode(int width, const uint8_t *pixels, uint8_t *dst);
// Codes a plain bitmap in its own buffer (rows at a stride of w). Returns 1, or 0 with the
// bitmap unchanged when the block would not be smaller than w x h.
int gr_bitmap_rle_compress(grs_bitmap *bm);
// Expands every row of a coded bitmap into w-pixel rows at dst_rowsize. Returns 1, or 0 when
// the block is corrupt: what could be decoded is written, the rest of dst stays as it was.
int gr_rle_expand(const grs_bitmap *bm, uint8_t *dst, int dst_rowsize);

// Plain copies of coded bitmaps, kept for the texture-merging and wall code.
struct rle_cache_entry {
	grs_bitmap *rle_bitmap;       // the coded source; null when the entry is free
	grs_bitmap *expanded_bitmap;  // owned by the cache
	int32_t last_used;
};
constexpr int MAX_CACHE_BITMAPS = 32;
// The cache, its tick counter, the rotating first candidate for replacement, and whether the
// entries have been set up.
extern rle_cache_entry rle_cache[MAX_CACHE_BITMAPS];
extern int32_t rle_counter;
extern int rle_next;
extern int rle_cache_initialized;

// A plain copy of a coded bitmap, owned by the cache and valid until the cache replaces it.
// A plain bitmap is returned as it is.
grs_bitmap *rle_expand_texture(grs_bitmap *bm);
void rle_cache_flush();
void rle_cache_close();

// Rewrite a coded block in place with indices 0 and 255 exchanged, or every index passed
// through a 256-entry map. A single pixel that becomes 0xE0 or more takes two bytes, so the
// block may grow: capacity is the room at the bitmap's data. A row that outgrows 8-bit row
// sizes turns the block to 16-bit sizes. Return 1, or 0 with the block unchanged when it is
// corrupt or the result does not fit.
int rle_swap_0_255(grs_bitmap *bm, int capacity);
int rle_remap(grs_bitmap *bm, const uint8_t *colormap, int capacity);
