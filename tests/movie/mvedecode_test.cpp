// The picture decoders on hand-made frames: the edge cases of the copying and painting
// encodings with their expected pixels worked out by hand, the two streams of 16-bit frames,
// and what damaged data does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "movie/mvedecode.h"
#include "mve_fixture.h"

namespace {

// Two frame buffers of W x H, the target holding a pattern that tells every pixel apart.
template <class P> struct frames {
	int w, h;
	std::vector<P> target, other;

	frames(int w_, int h_) : w(w_), h(h_), target(static_cast<std::size_t>(w_) * h_), other(target.size())
	{
		for (std::size_t i = 0; i < target.size(); ++i) {
			target[i] = static_cast<P>(i % 241);
			other[i] = static_cast<P>(100 + i % 97);
		}
	}

	P at(int x, int y) const { return target[static_cast<std::size_t>(y) * w + x]; }

	// The map: every block kept (encoding 1) but the ones given, by block number.
	std::vector<uint8_t> map(std::vector<std::pair<int, int>> codes) const
	{
		std::vector<uint8_t> m(static_cast<std::size_t>(mve_map_bytes_needed(w, h)), 0x11);
		for (auto [blockno, code] : codes) {
			uint8_t &b = m[static_cast<std::size_t>(blockno / 2)];
			b = blockno % 2 ? static_cast<uint8_t>((b & 0x0F) | (code << 4)) : static_cast<uint8_t>((b & 0xF0) | code);
		}
		return m;
	}

	void decode(const std::vector<uint8_t> &m, const std::vector<uint8_t> &data)
	{
		const mve_frame_buffers f{target.data(), other.data(), w, h};
		if constexpr (sizeof(P) == 1)
			decodeFrame8(f, m.data(), static_cast<int>(m.size()), data.data(), static_cast<int>(data.size()));
		else
			decodeFrame16(f, m.data(), static_cast<int>(m.size()), data.data(), static_cast<int>(data.size()));
	}

	// The 8 x 8 block with its corner at (x, y) of a buffer.
	static std::vector<P> block_of(const std::vector<P> &buf, int w, int x, int y)
	{
		std::vector<P> b;
		for (int r = 0; r < 8; ++r)
			for (int c = 0; c < 8; ++c)
				b.push_back(buf[static_cast<std::size_t>(y + r) * w + x + c]);
		return b;
	}
	std::vector<P> block(int x, int y) const { return block_of(target, w, x, y); }
};

using frames8 = frames<uint8_t>;
using frames16 = frames<uint16_t>;

std::vector<uint8_t> rows(std::initializer_list<const char *> pattern)
{
	std::vector<uint8_t> out;
	for (const char *row : pattern)
		for (const char *p = row; *p; ++p)
			out.push_back(static_cast<uint8_t>(*p));
	return out;
}

// Encodings 2 and 3 copy from the frame being decoded, at the offsets a byte stands for; the
// block at (16, 0) of a 48 x 32 frame is the one decoded.
TEST(MovieDecoder, NearAndFarCopiesWithinTheFrame)
{
	const struct {
		int code, byte, dx, dy;
	} cases[] = {
		{2, 0, 8, 0}, {2, 55, 14, 7}, {2, 56, -14, 8}, {2, 255, 11, 14}, {3, 0, -8, 0}, {3, 1, -9, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "encoding " << c.code << " byte " << c.byte);
		// Blocks in the second row look back up; the target lies at (16, 8) for them.
		const int y = c.code == 3 ? 8 : 0;
		frames8 f(48, 32);
		const frames8 before = f;
		f.decode(f.map({{(y / 8) * 6 + 2, c.code}}), {static_cast<uint8_t>(c.byte)});
		EXPECT_EQ(f.block(16, y), frames8::block_of(before.target, 48, 16 + c.dx, y + c.dy));
	}
}

TEST(MovieDecoder, CopiesFromTheOtherFrame)
{
	frames8 f(48, 32);
	// Block 0: the same place; block 1 (8, 0): near offset 0x9A is (+2, +1); block 7 (8, 8):
	// offsets (-5, +3) as signed bytes.
	f.decode(f.map({{0, 0}, {1, 4}, {7, 5}}), {0x9A, 0xFB, 0x03});
	EXPECT_EQ(f.block(0, 0), frames8::block_of(f.other, 48, 0, 0));
	EXPECT_EQ(f.block(8, 0), frames8::block_of(f.other, 48, 10, 1));
	EXPECT_EQ(f.block(8, 8), frames8::block_of(f.other, 48, 3, 11));
}

// A source block outside the frame leaves the block as it was, also where the rows next to it
// would lie inside the buffer.
TEST(MovieDecoder, CopiesFromOutsideTheFrameLeaveTheBlock)
{
	const struct {
		const char *what;
		int blockno, code;
		std::vector<uint8_t> data;
	} cases[] = {
		{"left of the frame, a row below the top", 6, 5, {0xF8, 0x00}},  // (0, 8) from (-8, 8)
		{"right of the frame", 5, 2, {0}},                                // (40, 0) from (48, 0)
		{"above the frame", 1, 3, {50}},                                  // (8, 0) from (-9, -7)
		{"below the frame", 20, 4, {0xF8}},                              // (16, 24) from (16, 31)
		{"far to the left", 0, 5, {0x80, 0x7F}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		frames8 f(48, 32);
		const std::vector<uint8_t> before = f.target;
		f.decode(f.map({{c.blockno, c.code}}), c.data);
		EXPECT_EQ(f.target, before);
	}
}

TEST(MovieDecoder, TwoColourLayoutsOfEncoding7)
{
	frames8 f(16, 8);
	// Block 0, colours 3 and 9, 8 rows of bit 0 set; block 1, colours 9 and 3 (2 x 2 cells,
	// two bytes), followed by encoding 14 in the next frame.
	f.decode(f.map({{0, 7}, {1, 7}}), {3, 9, 1, 1, 1, 1, 1, 1, 1, 1, 9, 3, 0x01, 0x80});
	EXPECT_EQ(f.block(0, 0), rows({"\x09\x03\x03\x03\x03\x03\x03\x03", "\x09\x03\x03\x03\x03\x03\x03\x03",
	                               "\x09\x03\x03\x03\x03\x03\x03\x03", "\x09\x03\x03\x03\x03\x03\x03\x03",
	                               "\x09\x03\x03\x03\x03\x03\x03\x03", "\x09\x03\x03\x03\x03\x03\x03\x03",
	                               "\x09\x03\x03\x03\x03\x03\x03\x03", "\x09\x03\x03\x03\x03\x03\x03\x03"}));
	// Byte 0x01: cell row 0 has its first cell in colour 3; byte 0x80: cell row 3, last cell.
	EXPECT_EQ(f.block(8, 0), rows({"\x03\x03\x09\x09\x09\x09\x09\x09", "\x03\x03\x09\x09\x09\x09\x09\x09",
	                               "\x09\x09\x09\x09\x09\x09\x09\x09", "\x09\x09\x09\x09\x09\x09\x09\x09",
	                               "\x09\x09\x09\x09\x09\x09\x09\x09", "\x09\x09\x09\x09\x09\x09\x09\x09",
	                               "\x09\x09\x09\x09\x09\x09\x03\x03", "\x09\x09\x09\x09\x09\x09\x03\x03"}));

	// With colours 9 and 3 only two pattern bytes are read: the next block's colour follows.
	frames8 g(16, 8);
	g.decode(g.map({{0, 7}, {1, 14}}), {9, 3, 0, 0, 77});
	EXPECT_EQ(g.block(8, 0), std::vector<uint8_t>(64, 77));
}

TEST(MovieDecoder, CheckerboardAndOneColourBlocks)
{
	frames8 f(16, 8);
	// Map byte 0x1E: the left block by encoding 14, the right one kept.
	std::vector<uint8_t> m = {0x1E};
	const std::vector<uint8_t> right = f.block(8, 0);
	f.decode(m, {42});
	EXPECT_EQ(f.block(0, 0), std::vector<uint8_t>(64, 42));
	EXPECT_EQ(f.block(8, 0), right);

	f.decode({0x1F}, {5, 6});
	std::vector<uint8_t> checker;
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			checker.push_back((x + y) % 2 ? 6 : 5);
	EXPECT_EQ(f.block(0, 0), checker);
}

TEST(MovieDecoder, DataThatRunsOutStopsTheFrame)
{
	frames8 f(32, 16);
	const std::vector<uint8_t> before = f.target;
	// Block 0 fills, block 1 wants 64 raw pixels and finds 10: it and every later block stay.
	std::vector<uint8_t> data = {7};
	data.resize(11, 1);
	f.decode(f.map({{0, 14}, {1, 11}, {2, 14}, {5, 14}}), data);
	EXPECT_EQ(f.block(0, 0), std::vector<uint8_t>(64, 7));
	for (auto [x, y] : {std::pair{8, 0}, {16, 0}, {8, 8}})
		EXPECT_EQ(f.block(x, y), frames8::block_of(before, 32, x, y)) << x << "," << y;

	// A map shorter than the frame decodes nothing.
	frames8 g(32, 16);
	const std::vector<uint8_t> kept = g.target;
	std::vector<uint8_t> short_map = g.map({{0, 14}});
	short_map.pop_back();
	g.decode(short_map, {7});
	EXPECT_EQ(g.target, kept);
}

TEST(MovieDecoder, SixteenBitFramesTakeMotionBytesFromTheirOwnStream)
{
	frames16 f(32, 8);
	// Blocks: 14 (one word, main), 4 (one byte, motion stream), 5 (two bytes, main), 2 (motion).
	// Main stream: 0x1234, dx = -2, dy = 0; motion stream: 0x88 (0, 0), 0 (+8, 0).
	const std::vector<uint8_t> data = {6, 0, 0x34, 0x12, 0xFE, 0x00, 0x88, 0x00};
	const std::vector<uint16_t> other = f.other;
	const frames16 before = f;
	f.decode(f.map({{0, 14}, {1, 4}, {2, 5}, {3, 2}}), data);
	EXPECT_EQ(f.block(0, 0), std::vector<uint16_t>(64, 0x1234));
	EXPECT_EQ(f.block(8, 0), frames16::block_of(other, 32, 8, 0));
	EXPECT_EQ(f.block(16, 0), frames16::block_of(other, 32, 14, 0));
	// Block 3 at (24, 0) copies from (32, 0): outside, so it stays.
	EXPECT_EQ(f.block(24, 0), frames16::block_of(before.target, 32, 24, 0));
}

TEST(MovieDecoder, SixteenBitColoursWithBit15ChooseTheSecondLayout)
{
	// Encoding 7 with 0x8003 first: 2 x 2 cells from two bytes, the colours written as read.
	frames16 f(16, 8);
	f.decode(f.map({{0, 7}, {1, 14}}), {10, 0, 0x03, 0x80, 0x09, 0x00, 0x03, 0x00, 0x21, 0x43});
	std::vector<uint16_t> want(64, 0x8003);
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 8; ++x)
			if (x < 4 && y < 2)
				want[y * 8 + x] = 0x0009;
	EXPECT_EQ(f.block(0, 0), want);
	EXPECT_EQ(f.block(8, 0), std::vector<uint16_t>(64, 0x4321));

	// Encodings 8, 9 and 10 read the lengths of their second layouts.
	const struct {
		int code;
		int payload;  // bytes of the second layout with bit 15 set on every colour
	} cases[] = {{8, 16}, {9, 16}, {10, 32}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		frames16 g(16, 8);
		std::vector<uint8_t> data = {0, 0};
		data.resize(2 + static_cast<std::size_t>(c.payload), 0x80);
		data.push_back(0x55);
		data.push_back(0x44);
		data[0] = static_cast<uint8_t>(data.size());
		g.decode(g.map({{0, c.code}, {1, 14}}), data);
		EXPECT_EQ(g.block(8, 0), std::vector<uint16_t>(64, 0x4455));
	}
}

TEST(MovieDecoder, SixteenBitMotionOffsetMustLieInTheData)
{
	for (int offset : {0, 1, 9}) {
		frames16 f(16, 8);
		const std::vector<uint16_t> before = f.target;
		f.decode(f.map({{0, 14}}), {static_cast<uint8_t>(offset), 0, 0x34, 0x12, 0, 0, 0, 0});
		EXPECT_EQ(f.target, before) << offset;
	}
}

TEST(MovieDecoder, SixteenBitLeftoverDataIsLogged)
{
	std::memset(con_buffer, 0, sizeof con_buffer);
	frames16 f(16, 8);
	f.decode(f.map({{0, 14}}), {6, 0, 0x34, 0x12, 0x99, 0x99});
	EXPECT_EQ(mve_test::logged("DEBUG: junk left over: 2,4,-2"), 1);
}

} // namespace
