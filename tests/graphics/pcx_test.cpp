// PCX pictures: files from netpbm and ImageMagick read right, every error code from a small
// fixture, and the run-length and palette details.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fatal.h"
#include "graphics/gr.h"
#include "graphics/pcx.h"
#include "pcx_file.h"
#include "util/vfs_fixture.h"

namespace {

using Pcx = vfs_test::vfs;

// 100 x 40: ten rows of one colour (runs longer than one count byte holds), then 250 colours in
// a pattern, so indices above 0xC0 stand alone too.
std::string source_ppm(std::vector<uint32_t> &rgb)
{
	const int w = 100, h = 40;
	std::string ppm = "P6\n100 40\n255\n";
	rgb.clear();
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			int i = y < 10 ? 3 : (x * 7 + y * 13) % 250;
			uint8_t c[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
			ppm.append(reinterpret_cast<const char *>(c), 3);
			rgb.push_back(static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2]);
		}
	return ppm;
}

struct outside_writer {
	const char *name;
	const char *command;  // run by sh in the test directory: src.ppm to out.pcx; TOOLS/ is our tools
};

class PcxFromOtherTools : public Pcx, public ::testing::WithParamInterface<outside_writer> {};

TEST_P(PcxFromOtherTools, PixelsAndPaletteMatchTheSourceImage)
{
	std::vector<uint32_t> rgb;
	put("src.ppm", source_ppm(rgb));
	std::string out;
	std::string command = GetParam().command;
	if (command.rfind("TOOLS/", 0) == 0)
		command.replace(0, 5, harness::build_dir() + "/tools");
	ASSERT_EQ(harness::run_command({"sh", "-c", "cd " + root + " && " + command}, &out), 0) << out;

	grs_bitmap bm{};
	uint8_t pal[768];
	ASSERT_EQ(pcx_read_bitmap("out.pcx", &bm, BM_LINEAR, pal), PCX_ERROR_NONE);
	ASSERT_EQ(bm.bm_w, 100);
	ASSERT_EQ(bm.bm_h, 40);
	for (int i = 0; i < 100 * 40; ++i) {
		const uint8_t *p = pal + bm.bm_data[i] * 3;
		for (int c = 0; c < 3; ++c) {
			int want = static_cast<int>(rgb[i] >> (16 - 8 * c) & 0xFF);
			ASSERT_LE(want - p[c] * 4, 3) << GetParam().name << " pixel " << i << " component " << c;
			ASSERT_GE(want - p[c] * 4, 0) << GetParam().name << " pixel " << i << " component " << c;
		}
	}
	gr_free_bitmap_data(&bm);
}

INSTANTIATE_TEST_SUITE_P(
	Writers, PcxFromOtherTools,
	::testing::Values(outside_writer{"netpbm", "pnmquant 256 src.ppm > q.ppm 2>/dev/null && ppmtopcx -8bit q.ppm > out.pcx 2>/dev/null"},
	                  outside_writer{"imagemagick", "/usr/bin/convert src.ppm -colors 256 -type palette out.pcx"},
	                  outside_writer{"mkpcx", "TOOLS/mkpcx src.ppm out.pcx"}),
	[](const auto &info) { return std::string(info.param.name); });

// A picture of our writer: w x h pixels, index (x + y) & 0xFF, palette entry i = (4i, 4i + 1, 4i + 2).
std::string picture_file(int w, int h)
{
	qtools::pcx_picture pic;
	pic.width = w;
	pic.height = h;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			pic.pixels.push_back(static_cast<uint8_t>(x + y));
	for (int i = 0; i < 256; ++i)
		for (int c = 0; c < 3; ++c)
			pic.palette[i * 3 + c] = static_cast<uint8_t>((4 * i + c) & 0xFF);
	return qtools::write_pcx(pic);
}

// The 128-byte header of a w x h picture followed by the given image bytes and nothing else.
std::string header_then(int w, int h, const std::string &data)
{
	std::string f = picture_file(w, h).substr(0, 128);
	return f + data;
}

struct bad_file {
	const char *name;
	std::string bytes;
	int code;
};

class PcxErrors : public Pcx, public ::testing::WithParamInterface<bad_file> {};

TEST_P(PcxErrors, EachFailureGivesItsCodeAndText)
{
	static const char *const texts[] = {"No error.", "Error opening file.", "Couldn't read PCX header.", "Unsupported PCX version.",
	                                    "Error reading data.", "Couldn't find palette information.", "Error writing data."};
	if (std::string(GetParam().name) != "missing")
		put("bad.pcx", GetParam().bytes);
	grs_bitmap bm{};
	uint8_t pal[768];
	int code = pcx_read_bitmap("bad.pcx", &bm, BM_LINEAR, pal);
	EXPECT_EQ(code, GetParam().code);
	EXPECT_STREQ(pcx_errormsg(code), texts[GetParam().code]);
	gr_free_bitmap_data(&bm);
}

std::string patched(std::string f, std::size_t at, uint8_t value)
{
	f[at] = static_cast<char>(value);
	return f;
}

INSTANTIATE_TEST_SUITE_P(
	Fixtures, PcxErrors,
	::testing::Values(bad_file{"missing", "", 1}, bad_file{"empty", "", 2},
	                  bad_file{"version3", patched(picture_file(4, 2), 1, 3), 3},
	                  bad_file{"manufacturer", patched(picture_file(4, 2), 0, 11), 3},
	                  bad_file{"unencoded", patched(picture_file(4, 2), 2, 0), 3},
	                  bad_file{"four_bits", patched(picture_file(4, 2), 3, 4), 3},
	                  bad_file{"three_planes", patched(picture_file(4, 2), 65, 3), 3},
	                  // xmax below xmin: no width at all.
	                  bad_file{"no_width", patched(patched(picture_file(4, 2), 8, 0xFF), 9, 0xFF), 3},
	                  bad_file{"short_data", header_then(4, 2, "\x01\x02"), 4},
	                  bad_file{"count_without_pixel", header_then(4, 2, std::string("\x01\x02\x03\x04\xC4", 5)), 4},
	                  bad_file{"no_tag", header_then(4, 2, "\xC8\x07"), 5},
	                  bad_file{"short_palette", header_then(4, 2, std::string("\xC8\x07\x0C", 3) + std::string(700, '\x10')), 4}),
	[](const auto &info) { return std::string(info.param.name); });

// 32767 x 32767 pixels cannot come from a few bytes: refused before any allocation.
TEST_F(Pcx, HugePictureLeavesTheBitmapWithoutPixels)
{
	std::string f = header_then(1, 1, std::string("\xC1\x05\x0C", 3) + std::string(768, '\0'));
	f[8] = '\xFE', f[9] = '\x7F', f[10] = '\xFE', f[11] = '\x7F';
	put("huge.pcx", f);
	grs_bitmap bm{};
	EXPECT_EQ(pcx_read_bitmap("huge.pcx", &bm, BM_LINEAR, nullptr), PCX_ERROR_READING);
	EXPECT_EQ(bm.bm_data, nullptr);
}

TEST_F(Pcx, ShortHeaderIsFatalWithTheFileLayersMessage)
{
	std::string f = picture_file(4, 2);
	put("cut9.pcx", f.substr(0, 9));
	put("cut50.pcx", f.substr(0, 50));
	grs_bitmap bm{};
	EXPECT_EQ(fatal_message_of([&] { pcx_read_bitmap("cut9.pcx", &bm, BM_LINEAR, nullptr); }),
	          "Error: Error reading short in PHYSFSX_readShort()");
	EXPECT_EQ(fatal_message_of([&] { pcx_read_bitmap("cut50.pcx", &bm, BM_LINEAR, nullptr); }),
	          "Error: Error reading byte in PHYSFSX_readByte()");
}

TEST_F(Pcx, RunsSinglesAndPalette)
{
	// 0xC5 0x22: five pixels 0x22; 0xBF: one pixel 0xBF; 0xC0 0x99: no pixel; a run of three
	// crosses into the second row.
	std::string data("\xC5\x22\xBF\xC0\x99\xC3\x44\x01\x02\x03\x0C", 11);
	std::string pal(768, '\0');
	pal[0] = '\xFC', pal[1] = '\x03', pal[767] = '\x80';
	put("p.pcx", header_then(4, 3, data + pal));
	grs_bitmap bm{};
	uint8_t got[768];
	std::memset(got, 0x55, sizeof got);
	ASSERT_EQ(pcx_read_bitmap("p.pcx", &bm, BM_LINEAR, got), PCX_ERROR_NONE);
	const std::vector<uint8_t> want = {0x22, 0x22, 0x22, 0x22, 0x22, 0xBF, 0x44, 0x44, 0x44, 0x01, 0x02, 0x03};
	EXPECT_EQ(std::vector<uint8_t>(bm.bm_data, bm.bm_data + 12), want);
	EXPECT_EQ(got[0], 63);
	EXPECT_EQ(got[1], 0);
	EXPECT_EQ(got[767], 0x20);
	gr_free_bitmap_data(&bm);
}

TEST_F(Pcx, AnotherTagByteLeavesThePaletteAlone)
{
	put("t.pcx", header_then(2, 1, std::string("\x05\x06\x0B", 3) + std::string(768, '\x40')));
	grs_bitmap bm{};
	uint8_t pal[768];
	std::memset(pal, 0x55, sizeof pal);
	EXPECT_EQ(pcx_read_bitmap("t.pcx", &bm, BM_LINEAR, pal), PCX_ERROR_NONE);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(pal), 768), std::string(768, '\x55'));
	gr_free_bitmap_data(&bm);
}

TEST_F(Pcx, SizeComesFromTheCornersAndTheRowsFromTheFile)
{
	put("big.pcx", picture_file(320, 200));
	grs_bitmap bm{};
	ASSERT_EQ(pcx_read_bitmap("big.pcx", &bm, BM_LINEAR, nullptr), PCX_ERROR_NONE);
	EXPECT_EQ(bm.bm_w, 320);
	EXPECT_EQ(bm.bm_h, 200);
	EXPECT_EQ(bm.bm_rowsize, 320);
	EXPECT_EQ(bm.bm_data[199 * 320 + 319], static_cast<uint8_t>(319 + 199));
	EXPECT_EQ(bm.bm_data[1 * 320 + 0], 1);
	gr_free_bitmap_data(&bm);
}

TEST_F(Pcx, ReadsIntoAGivenBitmapWithinItsBounds)
{
	// A 6 x 4 picture into a 3 x 2 view of a 5 x 5 bitmap: only the view's pixels change.
	put("p.pcx", picture_file(6, 4));
	grs_bitmap *parent = gr_create_bitmap(5, 5);
	std::memset(parent->bm_data, 0xEE, 25);
	grs_bitmap view{};
	gr_init_sub_bitmap(&view, parent, 1, 1, 3, 2);
	ASSERT_EQ(pcx_read_bitmap("p.pcx", &view, BM_LINEAR, nullptr), PCX_ERROR_NONE);
	const char want[] = "\xEE\xEE\xEE\xEE\xEE"
	                         "\xEE\x00\x01\x02\xEE"
	                         "\xEE\x01\x02\x03\xEE"
	                         "\xEE\xEE\xEE\xEE\xEE"
	                         "\xEE\xEE\xEE\xEE\xEE";
	EXPECT_EQ(std::string(reinterpret_cast<char *>(parent->bm_data), 25), std::string(want, 25));
	gr_free_bitmap(parent);
}

} // namespace
