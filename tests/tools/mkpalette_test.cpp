// The palette tool, checked by what the engine's palette reader makes of its file.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/palette.h"
#include "palette_file.h"
#include "util/vfs_fixture.h"

namespace {

using MkPalette = vfs_test::vfs;

TEST_F(MkPalette, WritesACubePaletteWithAFadeTableFromBlackUp)
{
	ASSERT_EQ(harness::run_command({harness::build_dir() + "/tools/mkpalette", root + "cube.256"}), 0);
	EXPECT_EQ(get("cube.256").size(), 768u + 34 * 256);
	gr_use_palette_table("cube.256");
	qtools::palette_colors cube = qtools::cube_palette();
	EXPECT_TRUE(std::equal(cube.begin(), cube.end(), gr_palette));
	// Level 0 takes every colour to black (entry 0); the full levels keep each cube colour.
	for (int i = 0; i < 254; ++i)
		ASSERT_EQ(gr_fade_table[i], 0) << i;
	for (int i = 0; i < 216; ++i)
		ASSERT_EQ(gr_fade_table[33 * 256 + i], i) << i;
	EXPECT_EQ(gr_fade_table[254], 254);
	EXPECT_EQ(gr_fade_table[255], 255);
}

} // namespace
