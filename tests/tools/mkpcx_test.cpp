// The PCX tool, checked by netpbm's reader: what it writes decodes to the image it was given.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "util/vfs_fixture.h"

namespace {

using MkPcx = vfs_test::vfs;

TEST_F(MkPcx, NetpbmReadsBackTheSourceImage)
{
	// 70 x 3: a run longer than one count byte holds, lone pixels of 0xC0 and above, and a run
	// that stops at the end of a row.
	std::string pixels;
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 70; ++x) {
			int i = y == 0 ? 9 : y == 1 ? (x * 5) % 230 : x < 40 ? 1 : 2;
			pixels += {static_cast<char>(i), static_cast<char>(i * 3), static_cast<char>(255 - i)};
		}
	put("src.ppm", "P6\n70 3\n255\n" + pixels);
	ASSERT_EQ(harness::run_command({harness::build_dir() + "/tools/mkpcx", root + "src.ppm", root + "out.pcx"}), 0);
	std::string out;
	ASSERT_EQ(harness::run_command({"sh", "-c", "pcxtoppm " + root + "out.pcx > " + root + "back.ppm 2>/dev/null"}, &out), 0) << out;
	std::string back = get("back.ppm");
	ASSERT_GE(back.size(), pixels.size());
	EXPECT_EQ(back.substr(back.size() - pixels.size()), pixels);
}

} // namespace
