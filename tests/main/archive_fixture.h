#pragma once
// Test support for the bitmap and sound archives: a fresh file system with the cube palette in
// force and empty name tables, torn down with the archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "graphics/rle.h"
#include "main/piggy.h"
#include "main/sound_archive.h"
#include "palette_file.h"
#include "pig_writer.h"
#include "util/args.h"
#include "util/vfs_fixture.h"

namespace archive_test {

class archives : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		qtools::palette_colors pal = qtools::cube_palette();
		std::memcpy(gr_palette, pal.data(), pal.size());
		piggy_init_tables();
		piggy_init_sound_tables();
	}

	void TearDown() override
	{
		piggy_close();
		piggy_set_cache_size(0);
		GameArg.SysLowMemory = 0;
		GameArg.SoundSampleRate = 0;
		vfs::TearDown();
	}

	qtools::pig_result put_pig(const std::string &name, const std::vector<qtools::pig_bitmap> &bitmaps,
	                           const qtools::pig_options &options = {}) const
	{
		qtools::pig_result r = qtools::write_pig(bitmaps, options);
		put(name, r.bytes);
		return r;
	}
};

// The pixels of a bitmap as shown, row by row: coded ones expanded.
inline std::vector<uint8_t> shown(const grs_bitmap &bm)
{
	std::vector<uint8_t> out(static_cast<std::size_t>(bm.bm_w) * bm.bm_h);
	if (!bm.bm_data || out.empty())
		return out;
	if (bm.bm_flags & BM_FLAG_RLE) {
		EXPECT_EQ(gr_rle_expand(&bm, out.data(), bm.bm_w), 1) << "corrupt block";
		return out;
	}
	for (int y = 0; y < bm.bm_h; ++y)
		std::memcpy(out.data() + static_cast<std::size_t>(y) * bm.bm_w, bm.bm_data + y * bm.bm_rowsize,
		            static_cast<std::size_t>(bm.bm_w));
	return out;
}

inline qtools::pig_bitmap plain(const std::string &name, int w, int h, int seed = 1)
{
	return {.name = name, .width = w, .height = h, .pixels = qtools::pattern_pixels(w, h, seed)};
}

inline qtools::pig_bitmap coded(const std::string &name, int w, int h, int seed = 1, int frame = -1,
                                qtools::pig_coding coding = qtools::pig_coding::rle)
{
	return {.name = name, .frame = frame, .width = w, .height = h, .pixels = qtools::pattern_pixels(w, h, seed), .coding = coding};
}

inline void page_in(int index)
{
	piggy_bitmap_page_in({static_cast<uint16_t>(index)});
}

} // namespace archive_test
