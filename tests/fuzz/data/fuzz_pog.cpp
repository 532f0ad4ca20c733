// A level's bitmap replacements from outside. Reading them either ignores the file or leaves
// every replaced bitmap's pixels, coded or plain, inside the replacement block.
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_vfs.h"
#include "data/extra_data.h"
#include "data/piggy.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "palette_file.h"
#include "pig_writer.h"

namespace {

// Runs once per process: it loads the cube palette and opens a written archive of six 8 by 8
// bitmaps, t0 to t5, which give the replacements something to land on.
bool setup()
{
	fuzz_fatal_init();
	const qtools::palette_colors cube = qtools::cube_palette();
	std::memcpy(gr_palette, cube.data(), cube.size());
	std::vector<qtools::pig_bitmap> bitmaps;
	for (int i = 0; i < 6; ++i)
		bitmaps.push_back({.name = "t" + std::to_string(i), .width = 8, .height = 8, .pixels = qtools::pattern_pixels(8, 8, i)});
	const std::string pig = qtools::write_pig(bitmaps).bytes;
	fuzz_vfs_put("groupa.pig", reinterpret_cast<const uint8_t *>(pig.data()), pig.size());
	piggy_init_tables();
	piggy_init_pigfile("groupa.pig");
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = setup();
	(void)ready;
	PHYSFS_delete("level.pog");
	fuzz_vfs_put("level.pog", data, size);
	try {
		load_bitmap_replacements("level.rl2");
	} catch (const fuzz_fatal &) {
		return 0;
	}
	// The bound is the input's own size, so replaced pixels must lie within as many bytes as the
	// file had. With no block, both pointers are null and any replaced bitmap aborts below.
	const uint8_t *begin = Bitmap_replacement_data, *end = begin ? begin + size : nullptr;
	for (int i = 1; i < Num_bitmap_files; ++i) {
		const grs_bitmap &bm = GameBitmaps[i];
		// Offset 0 with data set marks a replaced bitmap; the others are not checked.
		if (GameBitmapOffset[i] != 0 || !bm.bm_data)
			continue;
		if (!begin || bm.bm_data < begin || bm.bm_data >= end)
			std::abort();
		// The spare byte keeps the buffer non-empty when a side is 0; an 8 by 8 bitmap gets 65
		// bytes and the plain copy takes 64.
		std::vector<uint8_t> pixels(static_cast<std::size_t>(bm.bm_w) * bm.bm_h + 1);
		// Coded length does not follow from width and height, so expanding the rows is what
		// exercises it, while plain pixels can be bounded before the copy.
		if (bm.bm_flags & BM_FLAG_RLE)
			gr_rle_expand(&bm, pixels.data(), bm.bm_w);
		else if (bm.bm_data + static_cast<std::size_t>(bm.bm_w) * bm.bm_h > end)
			std::abort();
		else
			std::memcpy(pixels.data(), bm.bm_data, pixels.size() - 1);
	}
	return 0;
}
