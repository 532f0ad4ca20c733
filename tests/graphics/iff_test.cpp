// IFF pictures: files from netpbm decode to their source, our writer's files decode the same in
// netpbm and here, every error code from a small fixture, and the chunk, palette, mask and
// delta details.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fatal.h"
#include "graphics/gr.h"
#include "graphics/iff.h"
#include "iff_file.h"
#include "util/vfs_fixture.h"

namespace {

using qtools::iff_chunk;
using qtools::iff_kind;
using qtools::iff_picture;

// Reads pictures from files put into the test file system into one bitmap. The bitmap's pixels
// belong to the fixture, which frees them before its base is torn down.
class Iff : public vfs_test::vfs {
protected:
	grs_bitmap bm{};
	uint8_t pal[768] = {};
	void TearDown() override
	{
		gr_free_bitmap_data(&bm);
		vfs::TearDown();
	}
	// Stores the bytes as p.iff and decodes them, so a test may call it several times in a row. A
	// null palette is passed on for tests that do not look at colours.
	int read(const std::string &bytes, uint8_t *palette = nullptr)
	{
		put("p.iff", bytes);
		// The reader overwrites bm_data without freeing it, so the pixels of an earlier read have
		// to go first.
		gr_free_bitmap_data(&bm);
		return iff_read_bitmap("p.iff", &bm, BM_LINEAR, palette);
	}
	// Takes width times height bytes in one go, which is right only while bm_rowsize equals bm_w,
	// as the reader leaves it.
	std::vector<uint8_t> pixels() const
	{
		return std::vector<uint8_t>(bm.bm_data, bm.bm_data + bm.bm_w * bm.bm_h);
	}
};

struct rgb {
	uint8_t r, g, b;
};

// A w x h picture of `colors` distinct colours in a pattern with runs and lone pixels.
std::vector<rgb> source_image(int w, int h, int colors)
{
	std::vector<rgb> img;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			// Every fourth row has a single colour, which gives the packer long runs. In the
			// others the index moves by 7 per pixel, so neighbours differ for the colour counts
			// used here.
			const int i = y % 4 == 0 ? (y / 4) % colors : (x * 7 + y * 13) % colors;
			// Green alone, 255 - i, keeps the colours distinct for up to 256 of them; index 1
			// becomes (5, 254, 37).
			img.push_back({static_cast<uint8_t>(i * 5 % 256), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37 % 256)});
		}
	return img;
}

std::string to_ppm(const std::vector<rgb> &img, int w, int h)
{
	std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
	for (const rgb &c : img)
		ppm += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
	return ppm;
}

// The pixels of a binary PPM as netpbm writes it (P6, maxval 255).
std::vector<rgb> from_ppm(const std::string &ppm, int &w, int &h)
{
	std::istringstream in(ppm);
	std::string magic;
	int maxval = 0;
	in >> magic >> w >> h >> maxval;
	// Exactly one whitespace byte separates the header from the pixels. Skipping more could
	// swallow a first pixel byte that happens to look like a space.
	in.get();
	std::vector<rgb> img;
	// A wrong header gives an empty picture and short data a shorter one, so callers must compare
	// the size before they index it.
	if (magic != "P6" || maxval != 255)
		return img;
	for (int i = 0; i < w * h; ++i) {
		char c[3];
		if (!in.read(c, 3))
			break;
		img.push_back({static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])});
	}
	return img;
}

struct netpbm_case {
	const char *name;
	int colors;
	const char *options;     // for ppmtoilbm; MASK is a mask file that hides the left column
	int masking;             // what the file says
	int planes;
};

class IffFromNetpbm : public Iff, public ::testing::WithParamInterface<netpbm_case> {};

// 37 pixels wide: neither a multiple of 8 nor of 16.
TEST_P(IffFromNetpbm, DecodesToTheSourceWithinTheSixBitPalette)
{
	const netpbm_case &c = GetParam();
	const int w = 37, h = 23;
	const std::vector<rgb> img = source_image(w, h, c.colors);
	put("src.ppm", to_ppm(img, w, h));
	// The size is spelled out in the text and must agree with w and h. In each row only the first
	// value is 1.
	std::string mask = "P1\n37 23\n";
	for (int i = 0; i < w * h; ++i)
		mask += i % w == 0 ? "1 " : "0 ";
	put("mask.pbm", mask);
	std::string options = c.options;
	if (auto at = options.find("MASK"); at != std::string::npos)
		options.replace(at, 4, "mask.pbm");
	std::string out;
	// Runs inside the test's directory so that plain file names work. The tool's messages are
	// thrown away, and only its exit code decides.
	ASSERT_EQ(harness::run_command({"sh", "-c", "cd " + root + " && ppmtoilbm -maxplanes 8 " + options + " src.ppm > out.iff 2>/dev/null"}, &out), 0)
		<< out;

	const std::string file = get("out.iff");
	// 12 bytes of FORM header, 8 of chunk header and 20 of BMHD make 40, so a longer file is safe
	// to index below.
	ASSERT_GT(file.size(), 40u);
	// The header's data starts at 12 + 8 = 20, with the BMHD as first chunk; its byte 8 holds the
	// planes and its byte 9 the masking.
	EXPECT_EQ(static_cast<uint8_t>(file[28]), c.planes) << "planes the file holds";
	EXPECT_EQ(static_cast<uint8_t>(file[29]), c.masking);

	// An entry the reader fails to fill stays 0xEE, far above any six-bit value, and so fails the
	// comparison below.
	std::memset(pal, 0xEE, sizeof pal);
	ASSERT_EQ(iff_read_bitmap("out.iff", &bm, BM_LINEAR, pal), IFF_NO_ERROR);
	ASSERT_EQ(bm.bm_w, w);
	ASSERT_EQ(bm.bm_h, h);
	EXPECT_EQ(bm.bm_rowsize, w);
	// Only masking 2, a transparent colour, counts as transparency; a mask plane does not.
	EXPECT_EQ(iff_has_transparency, c.masking == 2 ? 1 : 0);
	for (int i = 0; i < w * h; ++i) {
		const uint8_t *p = pal + bm.bm_data[i] * 3;
		const uint8_t want[3] = {img[i].r, img[i].g, img[i].b};
		for (int k = 0; k < 3; ++k) {
			// The palette keeps the upper six bits of each component, so four times the entry is
			// at most 3 below the source: 255 is stored as 63, which gives 252. A negative
			// difference would mean that it had been rounded up.
			ASSERT_GE(want[k] - p[k] * 4, 0) << "pixel " << i << " component " << k;
			ASSERT_LE(want[k] - p[k] * 4, 3) << "pixel " << i << " component " << k;
		}
	}
}

// 200 colours need 8 planes, as 7 give only 128. 12 colours need 4, and so do the 13 of the
// transparent case.
INSTANTIATE_TEST_SUITE_P(
	Writers, IffFromNetpbm,
	::testing::Values(netpbm_case{"compressed_8_planes", 200, "-compress", 0, 8},
	                  netpbm_case{"plain_8_planes", 200, "-nocompress", 0, 8},
	                  netpbm_case{"compressed_4_planes", 12, "-compress", 0, 4},
	                  netpbm_case{"plain_4_planes", 12, "-nocompress", 0, 4},
	                  netpbm_case{"mask_plane", 12, "-compress -maskfile MASK", 1, 4},
	                  // A colour of its own is added for the transparent one.
	                  netpbm_case{"transparent_colour", 12, "-nocompress -transparent '#010203'", 2, 4}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Iff, NetpbmTransparentColourIsReported)
{
	const int w = 5, h = 3;
	put("src.ppm", to_ppm(source_image(w, h, 3), w, h));
	ASSERT_EQ(harness::run_command({"sh", "-c", "cd " + root + " && ppmtoilbm -transparent '#102030' src.ppm > out.iff 2>/dev/null"}), 0);
	ASSERT_EQ(iff_read_bitmap("out.iff", &bm, BM_LINEAR, pal), IFF_NO_ERROR);
	EXPECT_EQ(iff_has_transparency, 1);
	// iff_transparent_color is an index into the palette. The colour behind it must be the one
	// asked for, cut to six bits: (4, 8, 12).
	const uint8_t *t = pal + iff_transparent_color * 3;
	EXPECT_EQ((std::array<int, 3>{t[0], t[1], t[2]}), (std::array<int, 3>{0x10 >> 2, 0x20 >> 2, 0x30 >> 2}));
}

// A picture of our writer: indices (x * 3 + y * 5) masked to the planes, colours i -> (i, 255 - i, 7i).
iff_picture our_picture(iff_kind kind, int w, int h, int planes, bool compressed, int masking = 0)
{
	iff_picture p;
	p.kind = kind;
	p.width = w;
	p.height = h;
	p.planes = planes;
	p.compressed = compressed;
	p.masking = masking;
	// All indices a picture of this many planes can hold get a colour, so no pixel points past the
	// CMAP.
	const int colours = 1 << planes;
	// Every third row holds one value throughout, which gives the packer runs; the others change
	// from pixel to pixel.
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			p.pixels.push_back(static_cast<uint8_t>((y % 3 == 0 ? y : x * 3 + y * 5) % colours));
	// The cast wraps the blue component at 256: colour 200 gets 1400 - 5 * 256 = 120.
	for (int i = 0; i < colours; ++i)
		p.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
	// Only masking 1 stores a plane of its own, so the mask stays empty for the other kinds.
	if (masking == 1)
		for (int i = 0; i < w * h; ++i)
			p.mask.push_back(i % 2);
	return p;
}

struct ours_case {
	const char *name;
	iff_kind kind;
	int width, planes;
	bool compressed;
	int masking;
};

class IffOurWriter : public Iff, public ::testing::WithParamInterface<ours_case> {};

// The file goes through two independent readers, so a mistake shared by our writer and our reader
// would still show up in netpbm's result.
TEST_P(IffOurWriter, NetpbmAndWeReadTheSamePicture)
{
	const ours_case &c = GetParam();
	const int h = 7;
	const iff_picture p = our_picture(c.kind, c.width, h, c.planes, c.compressed, c.masking);
	put("ours.iff", qtools::write_iff(p));

	std::string ppm;
	ASSERT_EQ(harness::run_command({"sh", "-c", "ilbmtoppm " + root + "ours.iff 2>/dev/null"}, &ppm), 0);
	int w = 0, hh = 0;
	const std::vector<rgb> shown = from_ppm(ppm, w, hh);
	ASSERT_EQ(w, c.width);
	ASSERT_EQ(hh, h);
	// Both pictures are indexed together below, so their sizes must agree first.
	ASSERT_EQ(shown.size(), p.pixels.size());
	for (std::size_t i = 0; i < shown.size(); ++i) {
		// netpbm gives back the full eight bits of the CMAP, so this comparison is exact; our
		// palette is compared after the shift to six bits.
		const auto &want = p.colors[p.pixels[i]];
		ASSERT_EQ((std::array<int, 3>{shown[i].r, shown[i].g, shown[i].b}), (std::array<int, 3>{want[0], want[1], want[2]}))
			<< "netpbm, pixel " << i;
	}

	ASSERT_EQ(iff_read_bitmap("ours.iff", &bm, BM_LINEAR, pal), IFF_NO_ERROR);
	ASSERT_EQ(bm.bm_w, c.width);
	ASSERT_EQ(bm.bm_h, h);
	EXPECT_EQ(pixels(), p.pixels);
	for (std::size_t i = 0; i < p.colors.size(); ++i)
		for (int k = 0; k < 3; ++k)
			ASSERT_EQ(pal[i * 3 + k], p.colors[i][k] >> 2) << "colour " << i;
}

// Most of the ILBM widths are not multiples of 16, while a plane's row is stored in whole 16-bit
// words: 37 pixels take 6 bytes, and the spare bits must not turn into pixels.
INSTANTIATE_TEST_SUITE_P(
	Forms, IffOurWriter,
	// netpbm takes "PBM " rows of an odd width without the pad byte that makes them even here:
	// the "PBM " cases are even.
	::testing::Values(ours_case{"pbm_compressed", iff_kind::pbm, 38, 8, true, 0},
	                  ours_case{"pbm_plain", iff_kind::pbm, 16, 8, false, 0},
	                  ours_case{"ilbm_8_planes_compressed", iff_kind::ilbm, 37, 8, true, 0},
	                  ours_case{"ilbm_8_planes_plain", iff_kind::ilbm, 32, 8, false, 0},
	                  ours_case{"ilbm_1_plane", iff_kind::ilbm, 9, 1, true, 0},
	                  ours_case{"ilbm_3_planes_plain", iff_kind::ilbm, 17, 3, false, 0},
	                  ours_case{"ilbm_mask_plane", iff_kind::ilbm, 21, 5, true, 1}),
	[](const auto &info) { return std::string(info.param.name); });

// A PBM picture of w x h with pixel i = i, uncompressed, and the given chunks after the BMHD.
iff_picture small_pbm(int w, int h)
{
	iff_picture p;
	p.kind = iff_kind::pbm;
	p.width = w;
	p.height = h;
	p.compressed = false;
	for (int i = 0; i < w * h; ++i)
		p.pixels.push_back(static_cast<uint8_t>(i));
	return p;
}

// Works on its own copy, so the shared constants below stay as they are. The offset must lie
// inside the string, as it is not checked.
std::string patched(std::string b, int byte, uint8_t value)
{
	b[static_cast<std::size_t>(byte)] = static_cast<char>(value);
	return b;
}

// The offset counts from the start of the header's data, not of the file. The tests use 8 for the
// planes, 9 for the masking, 10 for the compression and 13 for the low byte of the transparent
// colour.
std::string bmhd_with(const iff_picture &p, int byte, uint8_t value)
{
	return patched(qtools::iff_bmhd(p), byte, value);
}

struct bad_file {
	const char *name;
	std::string bytes;
	int code;
};

class IffErrors : public Iff, public ::testing::WithParamInterface<bad_file> {};

// Besides the code, each failure must leave bm_data null, so that a caller that frees the bitmap
// afterwards has nothing stale in its hands.
TEST_P(IffErrors, EachFailureGivesItsCodeAndLeavesNoPixels)
{
	// Indexed by the error code, so the order must follow the IFF_ values. The empty text at the
	// end serves the code after eleven.
	static const char *const texts[] = {"No error.",
	                                    "Not enough mem for loading or processing bitmap.",
	                                    "IFF file has unknown FORM type.",
	                                    "Not an IFF file.",
	                                    "Cannot open file.",
	                                    "Tried to save invalid type, like BM_RGB15.",
	                                    "Bad data in file.",
	                                    "ANIM file cannot be loaded with normal bitmap loader.",
	                                    "Normal bitmap file cannot be loaded with anim loader.",
	                                    "Array not big enough on anim brush read.",
	                                    "Unknown mask type in bitmap header.",
	                                    "Error reading file.",
	                                    ""};
	const bad_file &c = GetParam();
	// This one case leaves the file out altogether, unlike "empty", which stores a file of no
	// bytes.
	if (std::string(c.name) != "missing")
		put("bad.iff", c.bytes);
	uint8_t keep = 0;
	// The address is that of a local, so freeing it would break the heap. The reader has to
	// replace it with null, and TearDown relies on that as well.
	bm.bm_data = &keep;  // cleared, not freed
	EXPECT_EQ(iff_read_bitmap("bad.iff", &bm, BM_LINEAR, pal), c.code);
	EXPECT_EQ(bm.bm_data, nullptr);
	EXPECT_STREQ(iff_errormsg(c.code), texts[c.code]);
}

// A picture of 12 pixels holding 0 to 11, from which most fixtures are built. Constants at this
// level are initialised from top to bottom, so it has to stand before the two strings made from
// it.
const iff_picture pbm43 = small_pbm(4, 3);
const std::string BMHD = qtools::iff_bmhd(pbm43);
const std::string BODY = qtools::iff_body(pbm43);

std::string form(const std::vector<iff_chunk> &chunks, const char *type = "PBM ")
{
	return qtools::write_iff_form(type, chunks);
}

// The FORM length is stored in bytes 4 to 7, highest byte first: 400 becomes 00 00 01 90. Nothing
// else changes, so the length can be made to disagree with the contents.
std::string with_form_length(std::string f, uint32_t len)
{
	for (int k = 0; k < 4; ++k)
		f[4 + k] = static_cast<char>(len >> (24 - 8 * k));
	return f;
}

std::string wide_bmhd(int w, int h)
{
	// Starting from one pixel keeps the picture itself tiny: only the header is wanted, and 5000 x
	// 5000 would otherwise fill 25 million pixels.
	iff_picture p = small_pbm(1, 1);
	p.width = w;
	p.height = h;
	return qtools::iff_bmhd(p);
}

iff_picture compressed_pbm43()
{
	iff_picture p = pbm43;
	p.compressed = true;
	return p;
}

// A form length of 4 + 28 + 8 = 40 covers the type, the BMHD chunk and only the header of the
// BODY. "chunk_longer_than_file" claims 256 bytes but holds 12, with a form length that agrees
// with the claim. In "repeat_past_row", 0xFC repeats 257 - 252 = 5 times in a row of 4. The width
// of 40000 is more than a signed 16-bit number holds. Strings with zero bytes are given their
// length, as they would end at the first zero otherwise.
INSTANTIATE_TEST_SUITE_P(
	Fixtures, IffErrors,
	::testing::Values(
		bad_file{"missing", "", IFF_NO_FILE}, bad_file{"empty", "", IFF_NOT_IFF},
		bad_file{"not_form", std::string("LIST\0\0\0\4ILBM", 12), IFF_NOT_IFF},
		bad_file{"anim", form({}, "ANIM"), IFF_FORM_ANIM},
		bad_file{"unknown_type", form({{"BMHD", BMHD}, {"BODY", BODY}}, "RGB8"), IFF_UNKNOWN_FORM},
		bad_file{"mask_3", form({{"BMHD", bmhd_with(pbm43, 9, 3)}, {"BODY", BODY}}), IFF_UNKNOWN_MASK},
		bad_file{"body_before_bmhd", form({{"BODY", BODY}, {"BMHD", BMHD}}), IFF_CORRUPT},
		bad_file{"no_bmhd", form({{"CMAP", "abc"}}), IFF_CORRUPT},
		bad_file{"short_body", form({{"BMHD", BMHD}, {"BODY", BODY.substr(0, 11)}}), IFF_CORRUPT},
		// A literal of 5 bytes in a row of 4.
		bad_file{"run_past_row", form({{"BMHD", bmhd_with(pbm43, 10, 1)}, {"BODY", std::string("\x04" "abcde", 6) + std::string(10, '\0')}}), IFF_CORRUPT},
		bad_file{"repeat_past_row", form({{"BMHD", bmhd_with(pbm43, 10, 1)}, {"BODY", std::string("\xFC" "a\xFD" "b\xFD" "c", 6)}}), IFF_CORRUPT},
		bad_file{"compression_2", form({{"BMHD", bmhd_with(pbm43, 10, 2)}, {"BODY", BODY}}), IFF_CORRUPT},
		bad_file{"ilbm_24_planes", form({{"BMHD", bmhd_with(pbm43, 8, 24)}, {"BODY", std::string(24 * 2 * 3, '\0')}}, "ILBM"), IFF_CORRUPT},
		bad_file{"ilbm_0_planes", form({{"BMHD", bmhd_with(pbm43, 8, 0)}, {"BODY", ""}}, "ILBM"), IFF_CORRUPT},
		bad_file{"chunks_past_form_end", with_form_length(form({{"BMHD", BMHD}, {"BODY", BODY}}), 4 + 28 + 8), IFF_CORRUPT},
		bad_file{"form_longer_than_file", with_form_length(form({{"BMHD", BMHD}, {"BODY", BODY}}), 400), IFF_CORRUPT},
		bad_file{"chunk_longer_than_file", with_form_length(form({{"BMHD", BMHD}}) + std::string("BODY\0\0\1\0", 8) + BODY, 4 + 28 + 8 + 256), IFF_CORRUPT},
		bad_file{"anhd", form({{"BMHD", BMHD}, {"ANHD", std::string(40, '\0')}, {"BODY", BODY}}), IFF_CORRUPT},
		bad_file{"size_change", form({{"BMHD", BMHD}, {"BODY", BODY}, {"BMHD", wide_bmhd(4, 4)}}), IFF_BM_MISMATCH},
		bad_file{"short_bmhd_chunk", form({{"BMHD", BMHD.substr(0, 19)}, {"BODY", BODY}}), IFF_CORRUPT},
		bad_file{"zero_width", form({{"BMHD", wide_bmhd(0, 3)}}), IFF_CORRUPT},
		bad_file{"too_many_pixels", form({{"BMHD", wide_bmhd(5000, 5000)}}), IFF_NO_MEM},
		bad_file{"too_wide", form({{"BMHD", wide_bmhd(40000, 1)}}), IFF_NO_MEM}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Iff, ErrorTextsStopAtEleven)
{
	EXPECT_STREQ(iff_errormsg(IFF_FORM_ANIM), "ANIM file cannot be loaded with normal bitmap loader.");
	EXPECT_STREQ(iff_errormsg(IFF_BM_MISMATCH), "");
	EXPECT_STREQ(iff_errormsg(-1), "");
}

TEST_F(Iff, FileEndingInsideTheHeaderIsFatalWithTheFileLayersMessage)
{
	const std::string f = form({{"BMHD", BMHD}});
	// Keeps the 12 bytes of the FORM header, the 8 of the chunk header and 7 of the BMHD's 20.
	// Running out here ends in the file layer's fatal error and not in an IFF_ code.
	put("cut.iff", f.substr(0, 12 + 8 + 7));
	EXPECT_EQ(fatal_message_of([&] { iff_read_bitmap("cut.iff", &bm, BM_LINEAR, nullptr); }),
	          "Error: Error reading byte in PHYSFSX_readByte()");
}

TEST_F(Iff, PlainBitmapOfThePictureSize)
{
	// Leftovers from an earlier use: the reader must reset every one of these fields and not just
	// the size.
	bm.bm_x = 3, bm.bm_y = 4, bm.bm_flags = 0x0f, bm.bm_handle = 9;
	ASSERT_EQ(read(qtools::write_iff(small_pbm(5, 2))), IFF_NO_ERROR);
	EXPECT_EQ(bm.bm_type, BM_LINEAR);
	EXPECT_EQ((std::array<int, 6>{bm.bm_x, bm.bm_y, bm.bm_w, bm.bm_h, bm.bm_rowsize, bm.bm_flags}),
	          (std::array<int, 6>{0, 0, 5, 2, 5, 0}));
	EXPECT_EQ(bm.bm_handle, 0);
	EXPECT_EQ(pixels(), small_pbm(5, 2).pixels);
}

TEST_F(Iff, PbmRowsDropTheirPadByte)
{
	// Three pixels wide: each stored row is 4 bytes, the fourth a pad that must not show.
	// Coded, the pad is part of each row's code.
	const std::string plain = "\x01\x02\x03\xAA\x04\x05\x06\xBB";
	// 0x03 copies four bytes, the pad 0xAA among them. In the second row 0x01 copies 04 05, and
	// 0xFF repeats 06 twice, so that the second copy is the pad.
	const std::string coded = "\x03\x01\x02\x03\xAA\x01\x04\x05\xFF\x06";
	ASSERT_EQ(read(form({{"BMHD", wide_bmhd(3, 2)}, {"BODY", plain}})), IFF_NO_ERROR);
	EXPECT_EQ(pixels(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
	ASSERT_EQ(read(form({{"BMHD", patched(wide_bmhd(3, 2), 10, 1)}, {"BODY", coded}})), IFF_NO_ERROR);
	EXPECT_EQ(pixels(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Iff, ByteRun1ControlBytes)
{
	// 0x01 copies two bytes, 0x80 is nothing, 0xFD repeats four times, 0xFB six, 0x05 copies six.
	iff_picture p = compressed_pbm43();
	// The height stays 3, so the body has to unpack to three rows of 6.
	p.width = 6;
	std::string body = std::string("\x01\x0A\x0B\x80\xFD\x0C", 6)  // 0A 0B, nothing, 0C x4
	                 + std::string("\xFB\x0D", 2)                   // 0D x6
	                 + std::string("\x05\x01\x02\x03\x04\x05\x06", 7);
	// Each row ends where a control byte ends: 2 + 4, then 6, then 6. The 0x80 stands in the
	// middle of the first row, where reading it as a run would upset everything after it.
	ASSERT_EQ(read(form({{"BMHD", qtools::iff_bmhd(p)}, {"BODY", body}})), IFF_NO_ERROR);
	EXPECT_EQ(pixels(), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0C, 0x0C, 0x0C, 0x0D, 0x0D, 0x0D, 0x0D, 0x0D, 0x0D, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Iff, PaletteIsSixBitAndBoundedBy256Colours)
{
	// (255, 128, 4) becomes (63, 32, 1); a CMAP of 300 colours is read to 256.
	std::string cmap = std::string("\xFF\x80\x04", 3);
	for (int i = 1; i < 300; ++i)
		cmap += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i)};
	// The 16 bytes behind the 768 of the palette are there to show a write past its end.
	uint8_t guarded[768 + 16];
	std::memset(guarded, 0x55, sizeof guarded);
	ASSERT_EQ(read(form({{"BMHD", BMHD}, {"CMAP", cmap}, {"BODY", BODY}}), guarded), IFF_NO_ERROR);
	EXPECT_EQ((std::array<int, 3>{guarded[0], guarded[1], guarded[2]}), (std::array<int, 3>{63, 32, 1}));
	// Colour 255 is the last that fits. The 44 colours after it must be skipped, and the BODY must
	// still be found behind them.
	EXPECT_EQ(guarded[255 * 3], 255 >> 2);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(guarded) + 768, 16), std::string(16, '\x55'));
}

TEST_F(Iff, ColoursTheCmapDoesNotCompleteReadAs63AndTheRestStay)
{
	std::memset(pal, 0x11, sizeof pal);
	// The four bytes give colour 0 whole (0x40 becomes 16) and only the red of colour 1 (0x80
	// becomes 32). Its green and blue read as 63, and colour 2 keeps the 0x11 it had.
	ASSERT_EQ(read(form({{"BMHD", BMHD}, {"CMAP", std::string("\x40\x40\x40\x80", 4)}, {"BODY", BODY}}), pal), IFF_NO_ERROR);
	EXPECT_EQ((std::array<int, 7>{pal[0], pal[1], pal[2], pal[3], pal[4], pal[5], pal[6]}),
	          (std::array<int, 7>{16, 16, 16, 32, 63, 63, 0x11}));
}

TEST_F(Iff, OddUnknownChunkIsSkippedWithItsPad)
{
	// "ABCD" of length 5 takes 6 bytes; were the pad not skipped the BODY would not be found.
	const std::string f = form({{"BMHD", BMHD}, {"ABCD", "12345"}, {"BODY", BODY}});
	// The unknown chunk's 8-byte header and its 6 stored bytes put the BODY at 54, which shows
	// that the writer did add the pad.
	EXPECT_EQ(f.find("BODY"), 12u + 28u + 8u + 6u);
	ASSERT_EQ(read(f), IFF_NO_ERROR);
	EXPECT_EQ(pixels(), pbm43.pixels);
}

TEST_F(Iff, TransparencyComesFromEveryHeader)
{
	// Masking 2 makes index 0 the transparent one, so the flag must be kept apart from the index:
	// 0 is a valid colour here.
	ASSERT_EQ(read(form({{"BMHD", patched(bmhd_with(pbm43, 9, 2), 13, 0)}, {"BODY", BODY}})), IFF_NO_ERROR);
	EXPECT_EQ(iff_has_transparency, 1);
	EXPECT_EQ(iff_transparent_color, 0);
	iff_picture p = pbm43;
	// The field has 16 bits but only its low byte is kept: 0x1F7 becomes 0xF7. The index is taken
	// even with masking 0, while the flag from the read before is cleared.
	p.transparent_color = 0x1F7;
	ASSERT_EQ(read(form({{"BMHD", bmhd_with(p, 9, 0)}, {"BODY", BODY}})), IFF_NO_ERROR);
	EXPECT_EQ(iff_has_transparency, 0);
	EXPECT_EQ(iff_transparent_color, 0xF7);
}

TEST_F(Iff, SecondHeaderOfTheSameSizeKeepsThePixels)
{
	// The last header comes after the BODY and differs only in its masking. It must update the
	// transparency without dropping the pixels, whereas a change of size is an error.
	ASSERT_EQ(read(form({{"BMHD", BMHD}, {"BODY", BODY}, {"BMHD", bmhd_with(pbm43, 9, 2)}})), IFF_NO_ERROR);
	EXPECT_EQ(pixels(), pbm43.pixels);
	EXPECT_EQ(iff_has_transparency, 1);
}

struct delta_case {
	const char *name;
	std::string ops;  // after the 4-byte field, for a 4 x 3 picture holding 0..11
	int code;
	// Left empty for the failing cases, where only the code is compared.
	std::vector<uint8_t> pixels;
};

class IffDelta : public Iff, public ::testing::WithParamInterface<delta_case> {};

TEST_P(IffDelta, AppliesToThePixelsHeld)
{
	const delta_case &c = GetParam();
	// The four 0x7F bytes are a field that must have no effect. Then each row gives its number of
	// ops, followed by the ops, which together must cover the width. In "fill_skip_copy", 01 | 00
	// 04 63 fills row 0, 02 | 82 | 02 70 71 skips two pixels and copies two, and 01 | 84 skips the
	// last row. One spare byte after the rows is accepted as a pad, two are not.
	ASSERT_EQ(read(form({{"BMHD", BMHD}, {"BODY", BODY}, {"DLTA", std::string(4, '\x7F') + c.ops}})), c.code);
	if (c.code == IFF_NO_ERROR) {
		EXPECT_EQ(pixels(), c.pixels);
	}
}

// Row ops: 0 n v fills, above 128 skips, 1 to 128 copies.
INSTANTIATE_TEST_SUITE_P(
	Cases, IffDelta,
	::testing::Values(
		delta_case{"fill_skip_copy", std::string("\x01\x00\x04\x63" "\x02\x82\x02\x70\x71" "\x01\x84", 11), IFF_NO_ERROR,
		           {0x63, 0x63, 0x63, 0x63, 4, 5, 0x70, 0x71, 8, 9, 10, 11}},
		delta_case{"one_pad_byte_after", std::string("\x01\x84\x01\x84\x01\x84\x00", 7), IFF_NO_ERROR,
		           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
		delta_case{"two_bytes_after", std::string("\x01\x84\x01\x84\x01\x84\x00\x00", 8), IFF_CORRUPT, {}},
		delta_case{"row_short_of_its_width", std::string("\x01\x83\x01\x84\x01\x84", 6), IFF_CORRUPT, {}},
		delta_case{"copy_past_the_row", std::string("\x01\x05\x01\x02\x03\x04\x05", 7), IFF_CORRUPT, {}},
		delta_case{"fill_past_the_row", std::string("\x01\x00\x05\x01", 4), IFF_CORRUPT, {}},
		delta_case{"ends_early", std::string("\x01\x84\x01\x84", 4), IFF_CORRUPT, {}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(Iff, DeltaOfAnOddWidthMayFillItsPadByte)
{
	// Width 3: a fill of 4 reaches the pad byte, which is not a pixel.
	const std::string body("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
	// Row 0 runs to its fourth byte, while row 1 stops after a skip of 3 and never reaches the
	// pad. Both are accepted, so an odd row may end at either place.
	ASSERT_EQ(read(form({{"BMHD", wide_bmhd(3, 2)}, {"BODY", body}, {"DLTA", std::string(4, '\0') + std::string("\x01\x00\x04\x09\x01\x83", 6)}})),
	          IFF_NO_ERROR);
	EXPECT_EQ(pixels(), (std::vector<uint8_t>{9, 9, 9, 4, 5, 6}));
}

TEST_F(Iff, DeltaNeedsPixels)
{
	// No BMHD and no BODY come first, so there is nothing the delta could be applied to.
	EXPECT_EQ(read(form({{"DLTA", std::string(4, '\0') + std::string(3, '\x84')}})), IFF_CORRUPT);
}

// Plane k carries bit k: a picture whose pixel x has only bit (x mod 8) set shows each plane.
TEST_F(Iff, PlanesGiveTheBitsOfTheIndex)
{
	// The kind and the planes stay at the defaults of iff_picture. The test needs them to mean an
	// ILBM of 8 planes, since its pixels use all eight bits.
	iff_picture p;
	p.width = 16;
	p.height = 1;
	p.compressed = false;
	// The first eight pixels have one bit set and the last eight have one bit clear, as in 0xFE
	// for pixel 8, so a swapped plane or a reversed bit order changes the picture.
	for (int x = 0; x < 16; ++x)
		p.pixels.push_back(static_cast<uint8_t>(x < 8 ? 1 << x : 0xFF ^ (1 << (x - 8))));
	const std::string body = qtools::iff_body(p);
	// Plane 0 row: bit 7 of byte 0 (pixel 0) set, and pixels 9 to 15 set.
	ASSERT_EQ(body.substr(0, 2), std::string("\x80\x7F", 2));
	// The bytes of plane 0 were checked before this round trip, because a writer and a reader with
	// the same wrong bit order would still agree with each other.
	ASSERT_EQ(read(qtools::write_iff(p)), IFF_NO_ERROR);
	EXPECT_EQ(pixels(), p.pixels);
}

} // namespace
