// Run-length coded bitmaps: the row code, compression against an independent coder, the
// bounded decoders, the expansion cache and the in-place rewrites.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "graphics/gr.h"
#include "graphics/rle.h"
#include "rle_codec.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes repeat(int n, uint8_t v)
{
	// Parentheses matter here: braces would make a vector of the two elements n and v.
	return bytes(static_cast<std::size_t>(n), v);
}

// In a row code, a byte below 0xE0 is one pixel, 0xE1 to 0xFF is a run of 1 to 31 followed by its
// value, and 0xE0 ends the row.
struct row_case {
	const char *name;
	bytes pixels, code;
};

class RowCode : public ::testing::TestWithParam<row_case> {};

TEST_P(RowCode, EncodesDecodesAndCountsTheSameBytes)
{
	const row_case &c = GetParam();
	const int w = static_cast<int>(c.pixels.size());
	// In the worst case each pixel is a lone value of 0xE0 or more and takes two bytes; one more
	// holds the end byte.
	bytes code(2 * c.pixels.size() + 1);
	ASSERT_EQ(gr_rle_encode(w, c.pixels.data(), code.data()), static_cast<int>(c.code.size()));
	code.resize(c.code.size());
	EXPECT_EQ(code, c.code);
	EXPECT_EQ(gr_rle_getsize(w, c.pixels.data()), static_cast<int>(c.code.size()));
	EXPECT_EQ(qtools::rle_encode_row(c.pixels.data(), w), c.code);
	bytes back(c.pixels.size());
	// The decoder returns how many code bytes it used, end byte included, not the number of
	// pixels.
	EXPECT_EQ(gr_rle_decode(c.code.data(), static_cast<int>(c.code.size()), back.data(), w), static_cast<int>(c.code.size()));
	EXPECT_EQ(back, c.pixels);
}

// Sixty-four pixels split into 31 + 31 + 2, and thirty-two into a full run and a lone literal.
// 0xDF is the highest value that can stand alone; 0xE0 and above need a run even for one pixel.
INSTANTIATE_TEST_SUITE_P(
	Rows, RowCode,
	::testing::Values(row_case{"sixty_four_of_7", repeat(64, 7), {0xFF, 7, 0xFF, 7, 0xE2, 7, 0xE0}},
	                  row_case{"single_high_pixel", {0xF0}, {0xE1, 0xF0, 0xE0}},
	                  row_case{"single_low_pixel", {0x10}, {0x10, 0xE0}},
	                  row_case{"exactly_31", repeat(31, 0xE0), {0xFF, 0xE0, 0xE0}},
	                  row_case{"thirty_two", repeat(32, 3), {0xFF, 3, 3, 0xE0}},
	                  row_case{"mixed", {1, 1, 2, 0xDF, 0xE0, 0xE0, 0xFF, 3}, {0xE2, 1, 2, 0xDF, 0xE2, 0xE0, 0xE1, 0xFF, 3, 0xE0}},
	                  row_case{"empty", {}, {0xE0}}),
	[](const auto &info) { return std::string(info.param.name); });

// Here room is the number of pixels the target may take, result is the code bytes used or -1 on
// failure, and written is what reaches the target before decoding stops.
struct decode_case {
	const char *name;
	bytes code;
	int room;
	int result;
	bytes written;
};

class RowDecodeBounds : public ::testing::TestWithParam<decode_case> {};

TEST_P(RowDecodeBounds, StopsAtEitherBound)
{
	const decode_case &c = GetParam();
	bytes src = c.code;  // exactly its size, so a read past it is caught
	// Four guard bytes follow the allowed room, and the comparison covers them, so a write past
	// the row shows up.
	bytes dst(static_cast<std::size_t>(c.room) + 4, 0xAA);
	EXPECT_EQ(gr_rle_decode(src.data(), static_cast<int>(src.size()), dst.data(), c.room), c.result);
	bytes want = c.written;
	want.resize(static_cast<std::size_t>(c.room) + 4, 0xAA);
	EXPECT_EQ(dst, want);
}

// A run too long for the row is cut rather than skipped: five pixels into a room of three write
// three and then fail. Bytes after the end byte are ignored, so that case returns 3 of its 4
// bytes.
INSTANTIATE_TEST_SUITE_P(
	Codes, RowDecodeBounds,
	::testing::Values(decode_case{"no_end_byte", {5, 6}, 4, -1, {5, 6}}, decode_case{"run_without_value", {4, 0xE3}, 4, -1, {4}},
	                  decode_case{"run_past_the_row", {0xE5, 1, 0xE0}, 3, -1, {1, 1, 1}},
	                  decode_case{"pixels_past_the_row", {1, 2, 3, 0xE0}, 2, -1, {1, 2}},
	                  decode_case{"stops_at_the_end_byte", {0xE2, 9, 0xE0, 7}, 4, 3, {9, 9}},
	                  decode_case{"empty_row", {0xE0}, 0, 1, {}}),
	[](const auto &info) { return std::string(info.param.name); });

// The pixels must not exceed w * h bytes, and the caller frees the bitmap.
grs_bitmap *plain_bitmap(int w, int h, const bytes &pixels)
{
	grs_bitmap *bm = gr_create_bitmap(w, h);
	std::memcpy(bm->bm_data, pixels.data(), pixels.size());
	return bm;
}

// Coding these four pixels would take 12 bytes: 4 for the total, 2 row sizes and two rows of 3.
// The call returns 0 and leaves pixels and flags alone.
TEST(Compress, RefusesWhatWouldNotShrink)
{
	bytes pixels{1, 2, 3, 4};
	grs_bitmap *bm = plain_bitmap(2, 2, pixels);
	EXPECT_EQ(gr_bitmap_rle_compress(bm), 0);
	EXPECT_EQ(bytes(bm->bm_data, bm->bm_data + 4), pixels);
	EXPECT_EQ(bm->bm_flags, 0);
	gr_free_bitmap(bm);
}

// Rows with runs, lone pixels and pixels of 0xE0 and above, in proportions that vary by row.
bytes random_pixels(std::mt19937 &rng, int w, int h)
{
	bytes out;
	for (int y = 0; y < h; ++y) {
		// The percentage chance, drawn once per row, that a pixel repeats the one before it. Low
		// values give mostly lone pixels, high ones long runs.
		int run_chance = static_cast<int>(rng() % 100);
		uint8_t v = 0;
		for (int x = 0; x < w; ++x) {
			if (static_cast<int>(rng() % 100) >= run_chance)
				v = static_cast<uint8_t>(rng() % 4 ? rng() % 256 : 0xE0 + rng() % 32);
			out.push_back(v);
		}
	}
	return out;
}

TEST(Compress, MatchesTheIndependentCoderAndExpandsBack)
{
	// The fixed seed gives the same shapes on each run, which the outcome counts at the end depend
	// on.
	std::mt19937 rng(1234);
	int compressed = 0, big = 0;
	for (int round = 0; round < 400; ++round) {
		// Every fourth round may be up to 400 wide. At 40 pixels a row code has at most 81 bytes
		// and could never need 16-bit row sizes.
		int w = 1 + static_cast<int>(rng() % (round % 4 == 0 ? 400 : 40));
		int h = 1 + static_cast<int>(rng() % 12);
		bytes pixels = random_pixels(rng, w, h);
		// One row code of 256 bytes or more switches the size table of the whole block to 16 bits.
		bool want_big = false;
		for (int y = 0; y < h; ++y)
			want_big |= qtools::rle_encode_row(pixels.data() + y * w, w).size() >= 256;
		bytes block = qtools::rle_encode_block(pixels, w, h, want_big);

		grs_bitmap *bm = plain_bitmap(w, h, pixels);
		int result = gr_bitmap_rle_compress(bm);
		// A block exactly as large as the pixels is still accepted; only a larger one is refused.
		ASSERT_EQ(result, block.size() <= static_cast<std::size_t>(w * h) ? 1 : 0) << w << "x" << h;
		if (result) {
			++compressed;
			big += want_big;
			ASSERT_EQ(bytes(bm->bm_data, bm->bm_data + block.size()), block) << w << "x" << h;
			ASSERT_EQ(bm->bm_flags, BM_FLAG_RLE | (want_big ? BM_FLAG_RLE_BIG : 0));
			bytes out(pixels.size());
			ASSERT_EQ(gr_rle_expand(bm, out.data(), w), 1);
			ASSERT_EQ(out, pixels);
		} else {
			ASSERT_EQ(bytes(bm->bm_data, bm->bm_data + pixels.size()), pixels);
			ASSERT_EQ(bm->bm_flags, 0);
		}
		gr_free_bitmap(bm);
	}
	// The random shapes must have reached both outcomes and both row-size widths.
	EXPECT_GT(compressed, 40);
	EXPECT_LT(compressed, 360);
	EXPECT_GT(big, 5);
}

// A row whose code is 256 bytes or more needs 16-bit row sizes; 255 bytes still fit 8 bits.
class RowSizeWidth : public ::testing::TestWithParam<int> {};

TEST_P(RowSizeWidth, FollowsTheLongestRowCode)
{
	const int code_length = GetParam();
	// Alternating 1 and 2 gives no runs, so the row code is one byte per pixel plus the end byte.
	const int w = code_length - 1;
	bytes pixels;
	for (int x = 0; x < w; ++x)
		pixels.push_back(static_cast<uint8_t>(1 + x % 2));
	// The second row is a single colour and codes in 19 bytes, which keeps the block well below 2
	// * w so that compression is not refused.
	pixels.insert(pixels.end(), static_cast<std::size_t>(w), 9);
	grs_bitmap *bm = plain_bitmap(w, 2, pixels);
	ASSERT_EQ(gr_bitmap_rle_compress(bm), 1);
	const bool big = code_length >= 256;
	EXPECT_EQ(bm->bm_flags, BM_FLAG_RLE | (big ? BM_FLAG_RLE_BIG : 0));
	bytes block = qtools::rle_encode_block(pixels, w, 2, big);
	EXPECT_EQ(bytes(bm->bm_data, bm->bm_data + block.size()), block);
	gr_free_bitmap(bm);
}

INSTANTIATE_TEST_SUITE_P(CodeLengths, RowSizeWidth, ::testing::Values(255, 256));

// A coded bitmap over a block held in a vector of exactly the block's size.
struct coded {
	// The bitmap points into this vector, so a coded object must not be copied: the copy's bm
	// would still refer to the original's bytes.
	bytes block;
	grs_bitmap bm{};
	coded(const bytes &pixels, int w, int h, bool big, int extra_flags = 0)
		: block(qtools::rle_encode_block(pixels, w, h, big))
	{
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, block.data());
		bm.bm_flags = static_cast<uint8_t>(BM_FLAG_RLE | (big ? BM_FLAG_RLE_BIG : 0) | extra_flags);
	}
	// Takes the bytes as a finished block without coding them, which lets a test supply a damaged
	// one. Row sizes are read as 8 bits.
	coded(const bytes &raw, int w, int h) : block(raw)
	{
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, block.data());
		bm.bm_flags = BM_FLAG_RLE;
	}
};

struct corrupt_case {
	const char *name;
	bytes block;
	int h;
};

class CorruptBlock : public ::testing::TestWithParam<corrupt_case> {};

TEST_P(CorruptBlock, IsRefusedWithoutReadingPastIt)
{
	const corrupt_case &c = GetParam();
	coded cb(c.block, 2, c.h);
	bytes out(2 * static_cast<std::size_t>(c.h), 0xAA);
	EXPECT_EQ(gr_rle_expand(&cb.bm, out.data(), 2), 0);
	bytes before = cb.block;
	// The generous room rules out lack of space as the reason for the refusal. The block must also
	// be unchanged afterwards.
	EXPECT_EQ(rle_swap_0_255(&cb.bm, 1000), 0);
	EXPECT_EQ(cb.block, before);
	// The texture call still hands back a bitmap of the right width for a damaged block; its
	// pixels are not checked.
	grs_bitmap *copy = rle_expand_texture(&cb.bm);
	EXPECT_EQ(copy->bm_w, 2);
	// The cache holds the address of cb.bm, which dies with this test.
	rle_cache_close();
}

// Row data starts after the 4-byte total and the size table, so with two rows a total of 5 is too
// small. In the second case row two claims 9 bytes although the total of 8 is used up. The last
// total has its sign bit set.
INSTANTIATE_TEST_SUITE_P(
	Blocks, CorruptBlock,
	::testing::Values(corrupt_case{"total_below_the_size_table", {5, 0, 0, 0, 2, 2}, 2},
	                  corrupt_case{"row_past_the_total", {8, 0, 0, 0, 2, 9, 1, 0xE0}, 2},
	                  corrupt_case{"row_without_end_byte", {9, 0, 0, 0, 2, 1, 1, 2, 0xE0}, 2},
	                  corrupt_case{"negative_total", {0, 0, 0, 0x80, 1, 0xE0}, 1}),
	[](const auto &info) { return std::string(info.param.name); });

class ExpansionCache : public ::testing::Test {
protected:
	// Entries refer to bitmaps local to a test, so none may remain for the next one.
	void TearDown() override { rle_cache_close(); }
	// Collects the source bitmaps now in the cache, skipping free entries, so tests can compare
	// contents without regard to slot.
	static std::set<const grs_bitmap *> held()
	{
		std::set<const grs_bitmap *> out;
		for (const rle_cache_entry &e : rle_cache)
			if (e.rle_bitmap)
				out.insert(e.rle_bitmap);
		return out;
	}
};

TEST_F(ExpansionCache, ReplacesTheLeastRecentlyUsedAndReusesWhatItHolds)
{
	// The cache recognises a bitmap by its address. Holding each source through a pointer keeps
	// that address fixed while the vector grows.
	std::vector<std::unique_ptr<coded>> src;
	for (int i = 0; i < 34; ++i)
		src.push_back(std::make_unique<coded>(bytes{static_cast<uint8_t>(i), 0xF0, 1, 1}, 2, 2, false));
	std::vector<grs_bitmap *> copies;
	for (int i = 0; i < 32; ++i) {
		grs_bitmap *copy = rle_expand_texture(&src[i]->bm);
		ASSERT_EQ(bytes(copy->bm_data, copy->bm_data + 4), (bytes{static_cast<uint8_t>(i), 0xF0, 1, 1}));
		copies.push_back(copy);
	}
	// An empty cache fills from its rotating start, one entry after the other.
	for (int i = 0; i < 32; ++i)
		ASSERT_EQ(rle_cache[i].rle_bitmap, &src[i]->bm) << i;
	// A bitmap still held comes back as the same copy, without decoding (a changed source
	// pixel does not show).
	src[0]->block[6] = 77;
	// Byte 6 is the first code byte of row one, after the 4-byte total and two row sizes. The copy
	// still shows the old 0.
	EXPECT_EQ(rle_expand_texture(&src[0]->bm), copies[0]);
	EXPECT_EQ(copies[0]->bm_data[0], 0);

	std::set<const grs_bitmap *> want;
	for (int i = 0; i < 32; ++i)
		want.insert(&src[i]->bm);
	// Bitmap 0 was used last, so 1 goes first, then 2.
	rle_expand_texture(&src[32]->bm);
	want.erase(&src[1]->bm);
	want.insert(&src[32]->bm);
	EXPECT_EQ(held(), want);
	// Bitmap 1 was just pushed out, so asking for it again is a miss and evicts 2, now the oldest.
	// Bitmap 33 then evicts 3.
	rle_expand_texture(&src[1]->bm);
	want.erase(&src[2]->bm);
	want.insert(&src[1]->bm);
	EXPECT_EQ(held(), want);
	rle_expand_texture(&src[33]->bm);
	want.erase(&src[3]->bm);
	want.insert(&src[33]->bm);
	EXPECT_EQ(held(), want);
}

TEST_F(ExpansionCache, FlushAndTickWrapForgetEverything)
{
	coded a(bytes{1, 2, 3, 4, 5, 6}, 3, 2, false);
	EXPECT_EQ(rle_expand_texture(&a.bm)->bm_data[0], 1);
	a.block[6] = 9;  // first pixel of the first row
	EXPECT_EQ(rle_expand_texture(&a.bm)->bm_data[0], 1);
	// Until the flush the old copy is returned despite the changed source; afterwards the bitmap
	// is decoded again and shows 9.
	rle_cache_flush();
	EXPECT_EQ(rle_expand_texture(&a.bm)->bm_data[0], 9);

	a.block[6] = 11;
	// The next use takes the counter past its maximum. It restarts at 0 and the held copies are
	// forgotten, since their high stamps would look newer than any new one; hence 11 and not the
	// cached 9.
	rle_counter = INT32_MAX;
	EXPECT_EQ(rle_expand_texture(&a.bm)->bm_data[0], 11);
	EXPECT_EQ(rle_counter, 0);
}

TEST_F(ExpansionCache, ExpandsSixteenBitRowSizesAndDropsTheCodingFlags)
{
	std::mt19937 rng(7);
	bytes pixels = random_pixels(rng, 300, 3);
	coded big(pixels, 300, 3, true, BM_FLAG_TRANSPARENT);
	grs_bitmap *copy = rle_expand_texture(&big.bm);
	EXPECT_EQ(bytes(copy->bm_data, copy->bm_data + pixels.size()), pixels);
	// The copy is plain pixels, so both coding flags must go, or later code would decode it again.
	// Transparency still applies and stays.
	EXPECT_EQ(copy->bm_flags, BM_FLAG_TRANSPARENT);
	EXPECT_EQ(copy->bm_rowsize, 300);
}

// Room for the rewrite to grow into.
struct roomy {
	bytes data;
	grs_bitmap bm{};
	// The room is the full buffer size and must be at least that of the block, because resize
	// would otherwise cut it.
	roomy(const bytes &block, int w, int h, int room, int flags = BM_FLAG_RLE) : data(block)
	{
		data.resize(static_cast<std::size_t>(room), 0xAA);
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, data.data());
		bm.bm_flags = static_cast<uint8_t>(flags);
	}
	// Cuts the buffer to the length in the block's own header. Only the low two bytes are read, so
	// blocks must stay below 65536 bytes.
	bytes block() const { return bytes(data.begin(), data.begin() + (data[0] | data[1] << 8)); }
};

// The total of 14 is 4 for itself, 2 row sizes, and rows of 5 and 3 bytes.
const bytes small_block = {14, 0, 0, 0, 5, 3, 0, 5, 0xE1, 0xFF, 0xE0, 0xE3, 0, 0xE0};  // rows {0, 5, 255}, {0, 0, 0}

TEST(Rewrite, SwapGrowsLiteralZerosAndKeepsRuns)
{
	roomy r(small_block, 3, 2, 15);
	ASSERT_EQ(rle_swap_0_255(&r.bm, 15), 1);
	// The literal 0 becomes 255 and now needs a run of one, so row one grows from 5 to 6 bytes and
	// the total to 15, exactly the room. The run of one 255 stays a run although 0 could stand
	// alone.
	EXPECT_EQ(r.block(), (bytes{15, 0, 0, 0, 6, 3, 0xE1, 0xFF, 5, 0xE1, 0, 0xE0, 0xE3, 0xFF, 0xE0}));
	EXPECT_EQ(r.bm.bm_flags, BM_FLAG_RLE);
}

TEST(Rewrite, RemapCodesHighValuesAsRuns)
{
	uint8_t map[256];
	for (int i = 0; i < 256; ++i)
		map[i] = static_cast<uint8_t>(i);
	map[0] = 7;
	map[5] = 0xE0;  // a literal of the end byte's value would end the row
	roomy r(small_block, 3, 2, 15);
	ASSERT_EQ(rle_remap(&r.bm, map, 15), 1);
	// Only 5 turning into 0xE0 adds a byte; 0 becomes the literal 7, and the runs keep their
	// length.
	EXPECT_EQ(r.block(), (bytes{15, 0, 0, 0, 6, 3, 7, 0xE1, 0xE0, 0xE1, 0xFF, 0xE0, 0xE3, 7, 0xE0}));
}

TEST(Rewrite, WithoutRoomLeavesTheBlockAlone)
{
	// The swap needs 15 bytes, one more than given. It has to find this out before writing, as the
	// block must be left whole.
	roomy r(small_block, 3, 2, 14);
	EXPECT_EQ(rle_swap_0_255(&r.bm, 14), 0);
	EXPECT_EQ(r.data, small_block);
}

TEST(Rewrite, RowOutgrowingEightBitSizesTurnsTheBlockToSixteenBits)
{
	// 170 pixels alternating 0 and 1 code as 171 bytes; with 0 and 255 exchanged, 256.
	bytes pixels;
	// The 85 zeros each grow from one byte to two when they become 255, so 171 + 85 gives 256,
	// just past what an 8-bit size can hold.
	for (int x = 0; x < 170; ++x)
		pixels.push_back(static_cast<uint8_t>(x % 2));
	pixels.insert(pixels.end(), 170, 3);
	bytes block = qtools::rle_encode_block(pixels, 170, 2, false);
	ASSERT_EQ(block[4], 171);
	roomy r(block, 170, 2, 1000);
	ASSERT_EQ(rle_swap_0_255(&r.bm, 1000), 1);
	EXPECT_EQ(r.bm.bm_flags, BM_FLAG_RLE | BM_FLAG_RLE_BIG);
	bytes swapped = pixels;
	// The pixels contain no 255, so only one direction of the exchange has to be applied here.
	for (uint8_t &p : swapped)
		p = p == 0 ? 255 : p;
	EXPECT_EQ(r.block(), qtools::rle_encode_block(swapped, 170, 2, true));
	// The first row size now takes two bytes, low byte first, right after the total.
	EXPECT_EQ(r.data[4] | r.data[5] << 8, 256);
	bytes out(340);
	ASSERT_EQ(gr_rle_expand(&r.bm, out.data(), 170), 1);
	EXPECT_EQ(out, swapped);
}

} // namespace
