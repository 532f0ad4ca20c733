// Coded bitmap blocks from outside: expansion, the expansion cache and the in-place rewrites
// must stay inside the block and the destination, and what decodes must survive a round trip
// through compression.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/gr.h"
#include "graphics/rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 7)
		return 0;
	const int w = 1 + (data[0] | (data[1] & 1) << 8);
	const int h = data[1] >> 1 & 0x3F;
	const uint8_t flags = static_cast<uint8_t>(BM_FLAG_RLE | (data[2] & 1 ? BM_FLAG_RLE_BIG : 0));
	std::vector<uint8_t> block(data + 3, data + size);
	// Whoever loads a block holds at least its stated size in memory.
	uint32_t stated = block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint32_t>(block[3]) << 24;
	if (stated > block.size()) {
		uint32_t n = static_cast<uint32_t>(block.size());
		block[0] = static_cast<uint8_t>(n);
		block[1] = static_cast<uint8_t>(n >> 8);
		block[2] = static_cast<uint8_t>(n >> 16);
		block[3] = static_cast<uint8_t>(n >> 24);
	}

	grs_bitmap bm;
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, block.data());
	bm.bm_flags = flags;
	std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h + 1);
	gr_rle_expand(&bm, pixels.data(), w);
	rle_expand_texture(&bm);
	rle_cache_close();

	uint8_t map[256];
	for (int i = 0; i < 256; ++i)
		map[i] = static_cast<uint8_t>(255 - i);
	rle_swap_0_255(&bm, static_cast<int>(block.size()));
	rle_remap(&bm, map, static_cast<int>(block.size()));
	gr_rle_expand(&bm, pixels.data(), w);
	gr_rle_decode(block.data(), static_cast<int>(block.size()), pixels.data(), static_cast<int>(pixels.size()));

	grs_bitmap *plain = gr_create_bitmap(w, h);
	std::memcpy(plain->bm_data, pixels.data(), static_cast<std::size_t>(w) * h);
	if (gr_bitmap_rle_compress(plain)) {
		std::vector<uint8_t> back(pixels.size());
		if (!gr_rle_expand(plain, back.data(), w) || std::memcmp(back.data(), pixels.data(), static_cast<std::size_t>(w) * h))
			std::abort();
	}
	gr_free_bitmap(plain);
	return 0;
}
