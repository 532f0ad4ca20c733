/*
 * Codes bitmap rows as runs, expands them again and caches expanded copies. A coded block is a
 * 4-byte total that counts the whole block, then a size for each row (two bytes with
 * BM_FLAG_RLE_BIG, else one), then the rows' codes. In a row, a byte below RLE_CODE is a pixel,
 * RLE_CODE itself ends the row, and a larger byte carries the count for the value after it.
 * Measuring and encoding share walk_row and unit_size, so their lengths agree. rle_remap and
 * rle_swap_0_255 recode a block in place through rewrite_block.
 */
#include "graphics/rle.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/ogl_texture.h"

rle_cache_entry rle_cache[MAX_CACHE_BITMAPS];
// Goes up by one per lookup of a coded bitmap; a larger last_used means a more recent use.
int32_t rle_counter = 0;
int rle_next = 0;
int rle_cache_initialized = 0;

int gr_rle_decode(const uint8_t *src, int src_size, uint8_t *dst, int dst_size)
{
	// dst is captured by reference, so it moves along the row from one unit to the next.
	return gr_rle_walk(src, src_size, dst_size, [&dst](uint8_t value, int count) {
		if (count == 1)
			*dst = value;
		else
			std::memset(dst, value, static_cast<std::size_t>(count));
		dst += count;
	});
}

// Walks a row as the encoder codes it, handing each code unit (a pixel or a run) to emit.
template <class Emit> static void walk_row(int width, const uint8_t *pixels, Emit emit)
{
	if (width <= 0)
		return;
	uint8_t value = pixels[0];
	int count = 0;
	for (int i = 0; i < width; ++i) {
		if (pixels[i] != value) {
			// The count is 0 when a full run was emitted just before the value changed.
			if (count)
				emit(value, count);
			value = pixels[i];
			count = 0;
		}
		// The longest run one code can hold; one pixel more starts a second unit.
		if (++count == NOT_RLE_CODE) {
			emit(value, count);
			count = 0;
		}
	}
	if (count)
		emit(value, count);
}

static int unit_size(uint8_t value, int count)
{
	// A single pixel of RLE_CODE or above would read as a marker, so it is written as a run of
	// one.
	return count == 1 && value < RLE_CODE ? 1 : 2;
}

int gr_rle_getsize(int width, const uint8_t *pixels)
{
	// Starts at 1 for the RLE_CODE that closes the row.
	int size = 1;
	walk_row(width, pixels, [&](uint8_t value, int count) { size += unit_size(value, count); });
	return size;
}

int gr_rle_encode(int width, const uint8_t *pixels, uint8_t *dst)
{
	// dst must hold gr_rle_getsize bytes. The pixels 5 5 5 7 become RLE_CODE | 3, 5, 7, RLE_CODE:
	// four bytes.
	uint8_t *p = dst;
	walk_row(width, pixels, [&](uint8_t value, int count) {
		if (unit_size(value, count) == 1) {
			*p++ = value;
		} else {
			*p++ = static_cast<uint8_t>(RLE_CODE | count);
			*p++ = value;
		}
	});
	*p++ = RLE_CODE;
	return static_cast<int>(p - dst);
}

static int32_t get_s32(const uint8_t *p)
{
	// Built byte by byte, lowest first, so neither the machine's byte order nor alignment matters.
	return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
	                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

static void put_s32(uint8_t *p, int32_t v)
{
	const uint32_t u = static_cast<uint32_t>(v);
	p[0] = static_cast<uint8_t>(u);
	p[1] = static_cast<uint8_t>(u >> 8);
	p[2] = static_cast<uint8_t>(u >> 16);
	p[3] = static_cast<uint8_t>(u >> 24);
}

// Entry y of a block's size table.
static int row_size(const uint8_t *sizes, bool big, int y)
{
	return big ? sizes[2 * y] | sizes[2 * y + 1] << 8 : sizes[y];
}

static void set_row_size(uint8_t *sizes, bool big, int y, int size)
{
	if (big) {
		sizes[2 * y] = static_cast<uint8_t>(size);
		sizes[2 * y + 1] = static_cast<uint8_t>(size >> 8);
	} else {
		sizes[y] = static_cast<uint8_t>(size);
	}
}

// A coded block as its readers see it: the stated total, checked to hold header and size table.
struct rle_block {
	const uint8_t *data;
	int total;
	bool big;
	int first_row;  // offset of the first row's code
};

static bool open_block(const grs_bitmap *bm, rle_block *b)
{
	if (!(bm->bm_flags & BM_FLAG_RLE) || !bm->bm_data || bm->bm_h < 0)
		return false;
	b->data = bm->bm_data;
	b->big = (bm->bm_flags & BM_FLAG_RLE_BIG) != 0;
	b->total = get_s32(bm->bm_data);
	// For 64 rows the codes start at 4 + 64 = 68, or at 4 + 128 = 132 with two-byte sizes.
	b->first_row = 4 + (b->big ? 2 : 1) * bm->bm_h;
	return b->total >= b->first_row;
}

int gr_bitmap_rle_compress(grs_bitmap *bm)
{
	// 0 means that nothing was changed, here because the bitmap is already coded.
	if (bm->bm_flags & BM_FLAG_RLE)
		return 0;
	const int w = bm->bm_w, h = bm->bm_h;
	if (w <= 0 || h <= 0 || !bm->bm_data)
		return 0;
	// The code goes back into the pixels' own buffer, so it may not be longer than the plain
	// picture.
	const long limit = static_cast<long>(w) * h;
	bool big = false;
	// One row of 256 bytes or more gives the whole table two-byte sizes.
	for (int y = 0; y < h && !big; ++y)
		big = gr_rle_getsize(w, bm->bm_data + static_cast<long>(y) * w) >= 256;
	std::vector<uint8_t> work;
	try {
		work.resize(static_cast<std::size_t>(w + 2) * h + 4);
	} catch (const std::bad_alloc &) {
		return 0;
	}
	uint8_t *sizes = work.data() + 4;
	long pos = 4 + (big ? 2L : 1L) * h;
	if (pos > limit)
		return 0;
	for (int y = 0; y < h; ++y) {
		const uint8_t *row = bm->bm_data + static_cast<long>(y) * w;
		const int len = gr_rle_getsize(w, row);
		// Tested before encoding, which also keeps the writes inside work, since work is larger
		// than limit.
		if (pos + len > limit || len > (big ? 32767 : 255))
			return 0;
		gr_rle_encode(w, row, work.data() + pos);
		set_row_size(sizes, big, y, len);
		pos += len;
	}
	put_s32(work.data(), static_cast<int32_t>(pos));
	// The bitmap is first touched here, so every earlier return leaves it as it was.
	std::memcpy(bm->bm_data, work.data(), static_cast<std::size_t>(pos));
	bm->bm_flags = static_cast<uint8_t>((bm->bm_flags & ~BM_FLAG_RLE_BIG) | BM_FLAG_RLE | (big ? BM_FLAG_RLE_BIG : 0));
	return 1;
}

int gr_rle_expand(const grs_bitmap *bm, uint8_t *dst, int dst_rowsize)
{
	rle_block b;
	if (!open_block(bm, &b))
		return 0;
	const uint8_t *sizes = b.data + 4;
	long offset = b.first_row;
	for (int y = 0; y < bm->bm_h; ++y) {
		if (offset >= b.total)
			return 0;
		// A stated size that runs past the block is cut to what is left. On failure, rows already
		// decoded remain in dst.
		const long left = b.total - offset;
		const int size = row_size(sizes, b.big, y);
		if (gr_rle_decode(b.data + offset, size < left ? size : static_cast<int>(left),
		                  dst + static_cast<long>(y) * dst_rowsize, bm->bm_w) < 0)
			return 0;
		offset += size;
	}
	return 1;
}

grs_bitmap *rle_expand_texture(grs_bitmap *bm)
{
	if (!(bm->bm_flags & BM_FLAG_RLE))
		return bm;
	if (!rle_cache_initialized) {
		rle_cache_initialized = 1;
		for (rle_cache_entry &e : rle_cache)
			e = {};
	}
	if (rle_counter == INT32_MAX) {
		// The ticks start again: nothing cached can be told apart by age any more.
		rle_counter = 0;
		for (rle_cache_entry &e : rle_cache) {
			e.rle_bitmap = nullptr;
			e.last_used = 0;
		}
	} else {
		++rle_counter;
	}
	// The search for the oldest entry starts at a slot that moves on with each lookup. As only a
	// strictly older entry replaces it, equal ages are spread over the slots.
	int candidate = rle_next;
	int32_t lowest = rle_cache[rle_next].last_used;
	rle_next = (rle_next + 1) % MAX_CACHE_BITMAPS;
	for (int i = 0; i < MAX_CACHE_BITMAPS; ++i) {
		rle_cache_entry &e = rle_cache[i];
		// Entries are matched by address alone, so the cache must be flushed before an address
		// stands for other pixels.
		if (e.rle_bitmap == bm) {
			e.last_used = rle_counter;
			return e.expanded_bitmap;
		}
		if (e.last_used < lowest) {
			lowest = e.last_used;
			candidate = i;
		}
	}
	rle_cache_entry &e = rle_cache[candidate];
	// The cache owns the copies: a pointer returned earlier is good only until its slot is reused
	// or the cache is closed.
	gr_free_bitmap(e.expanded_bitmap);
	e.expanded_bitmap = gr_create_bitmap(bm->bm_w, bm->bm_h);
	gr_rle_expand(bm, e.expanded_bitmap->bm_data, e.expanded_bitmap->bm_rowsize);
	// A plain copy keeps no coding flag.
	gr_set_bitmap_flags(e.expanded_bitmap, bm->bm_flags & ~(BM_FLAG_RLE | BM_FLAG_RLE_BIG));
	e.rle_bitmap = bm;
	e.last_used = rle_counter;
	return e.expanded_bitmap;
}

void rle_cache_flush()
{
	for (rle_cache_entry &e : rle_cache) {
		// Only the keys are forgotten; the expanded bitmap is kept until its slot is reused or the
		// cache is closed. Age 0 makes the slot an early choice.
		e.rle_bitmap = nullptr;
		e.last_used = 0;
	}
}

void rle_cache_close()
{
	if (!rle_cache_initialized)
		return;
	for (rle_cache_entry &e : rle_cache) {
		gr_free_bitmap(e.expanded_bitmap);
		e = {};
	}
	rle_cache_initialized = 0;
}

// Recodes every row into a separate buffer and writes to the bitmap only after all checks, so a
// return of 0 leaves the block unchanged. capacity is the room at bm_data, needed because recoding
// can lengthen a row.
static int rewrite_block(grs_bitmap *bm, const uint8_t *map, int capacity)
{
	rle_block b;
	if (!open_block(bm, &b))
		return 0;
	const int h = bm->bm_h;
	const uint8_t *sizes = b.data + 4;
	// The rows' new codes one after the other, and each one's length.
	std::vector<uint8_t> codes;
	std::vector<int> lengths(static_cast<std::size_t>(h));
	long offset = b.first_row;
	bool big = b.big;
	for (int y = 0; y < h; ++y) {
		const int size = row_size(sizes, b.big, y);
		const long end = offset + size < b.total ? offset + size : b.total;
		const std::size_t start = codes.size();
		bool ended = false;
		for (long i = offset; i < end && !ended;) {
			const uint8_t c = b.data[i++];
			if (c == RLE_CODE) {
				codes.push_back(c);
				ended = true;
			} else if (c > RLE_CODE) {
				// A run code whose value lies beyond the row makes the block invalid.
				if (i >= end)
					return 0;
				// The count stays and only the value is mapped. Neighbouring runs that now share a
				// value are not joined.
				codes.push_back(c);
				codes.push_back(map[b.data[i++]]);
			} else if (map[c] >= RLE_CODE) {
				// The mapped pixel would read as a marker, so it grows from one byte to two.
				codes.push_back(RLE_CODE | 1);
				codes.push_back(map[c]);
			} else {
				codes.push_back(map[c]);
			}
		}
		if (!ended)
			return 0;
		lengths[static_cast<std::size_t>(y)] = static_cast<int>(codes.size() - start);
		// Sizes can widen to two bytes here but never go back to one.
		if (lengths[static_cast<std::size_t>(y)] > 255)
			big = true;
		// Steps by the old size, whatever length the new code has.
		offset += size;
	}
	// Widening the table moves the first row: with 64 rows, from 68 to 132.
	const long first_row = 4 + (big ? 2L : 1L) * h;
	const long total = first_row + static_cast<long>(codes.size());
	if (total > capacity || total > INT32_MAX)
		return 0;
	for (int len : lengths)
		if (len > 32767)
			return 0;
	uint8_t *out = bm->bm_data;
	put_s32(out, static_cast<int32_t>(total));
	for (int y = 0; y < h; ++y)
		set_row_size(out + 4, big, y, lengths[static_cast<std::size_t>(y)]);
	if (!codes.empty())
		std::memcpy(out + first_row, codes.data(), codes.size());
	if (big)
		bm->bm_flags |= BM_FLAG_RLE_BIG;
	// The pixels changed: a texture made from the old ones must not be drawn again.
	ogl_freebmtexture(bm);
	return 1;
}

int rle_swap_0_255(grs_bitmap *bm, int capacity)
{
	uint8_t map[256];
	for (int i = 0; i < 256; ++i)
		map[i] = static_cast<uint8_t>(i);
	// A second swap brings the pixels back but not always the length: a lone 0 becomes a two-byte
	// run of 255, then a two-byte run of 0.
	map[0] = 255;
	map[255] = 0;
	return rewrite_block(bm, map, capacity);
}

int rle_remap(grs_bitmap *bm, const uint8_t *colormap, int capacity)
{
	// Any byte value can index colormap, so it needs 256 entries.
	return rewrite_block(bm, colormap, capacity);
}
