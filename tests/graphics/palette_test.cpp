// Palette files with their fade tables, the nearest-colour search and its cache, gamma, and
// remapping bitmaps from a foreign palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "fatal.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "math/fix.h"
#include "palette_file.h"
#include "util/vfs_fixture.h"

namespace {

// A palette whose entry i is (i / 4, i % 64, (i * 7) % 64): every entry distinct.
qtools::palette_colors distinct_palette()
{
	// Entry i stays told apart because i / 4 picks a group of four neighbours and i % 64 separates
	// them. Components stay in 0 to 63: entry 255 is (63, 63, 57).
	qtools::palette_colors p{};
	for (int i = 0; i < 256; ++i) {
		p[i * 3] = static_cast<uint8_t>(i / 4);
		p[i * 3 + 1] = static_cast<uint8_t>(i % 64);
		p[i * 3 + 2] = static_cast<uint8_t>((i * 7) % 64);
	}
	return p;
}

// Level l maps index i to (i + l) % 256, so every level is told apart; entry 255 is not 255.
qtools::fade_table shifting_fade_table()
{
	qtools::fade_table t{};
	// The table is laid out level by level, 256 bytes each. The sum wraps, so level 7 sends 250 to
	// 1.
	for (int l = 0; l < qtools::PALETTE_FADE_LEVELS; ++l)
		for (int i = 0; i < 256; ++i)
			t[l * 256 + i] = static_cast<uint8_t>((i + l) % 256);
	return t;
}

// Writes the palette directly, which leaves the colour cache as it was. A caller that searches
// afterwards must reset Num_computed_colors itself.
void set_game_palette(const qtools::palette_colors &p)
{
	std::copy(p.begin(), p.end(), gr_palette);
}

// Works on any packed palette of three bytes per entry. Like any direct write it does not empty
// the colour cache, and the cache tests rely on that.
void set_color(uint8_t *pal, int i, int r, int g, int b)
{
	pal[i * 3] = static_cast<uint8_t>(r);
	pal[i * 3 + 1] = static_cast<uint8_t>(g);
	pal[i * 3 + 2] = static_cast<uint8_t>(b);
}

using PaletteFile = vfs_test::vfs;

TEST_F(PaletteFile, LoadsBothBlocksAsTheyStandWithTransparencyKept)
{
	put("level.256", qtools::write_palette_file(distinct_palette(), shifting_fade_table()));
	// A count other than zero beforehand lets the last check show that loading a palette empties
	// the colour cache.
	Num_computed_colors = 5;
	ASSERT_EQ(fatal_message_of([] { gr_use_palette_table("level.256"); }), "");
	qtools::palette_colors p = distinct_palette();
	EXPECT_TRUE(std::equal(p.begin(), p.end(), gr_palette));
	qtools::fade_table t = shifting_fade_table();
	// The loader forces entry 255 of each level to 255 whatever the file holds. In the file, level
	// 1 has 0 there, so the expected table is patched the same way.
	for (int l = 0; l < GR_FADE_LEVELS; ++l)
		t[l * 256 + 255] = 255;
	EXPECT_TRUE(std::equal(t.begin(), t.end(), gr_fade_table));
	EXPECT_EQ(Num_computed_colors, 0);
}

TEST_F(PaletteFile, ScanlinesDarkenThroughTheLoadedTable)
{
	put("level.256", qtools::write_palette_file(distinct_palette(), shifting_fade_table()));
	gr_use_palette_table("level.256");
	grs_canvas *cv = gr_create_canvas(4, 1);
	const uint8_t row[4] = {0, 100, 250, 255};
	std::memcpy(cv->cv_bitmap.bm_data, row, 4);
	gr_set_current_canvas(cv);
	gr_settransblend(7, GR_BLEND_NORMAL);
	gr_scanline(0, 3, 0);
	// At level 7, 0 becomes 7, 100 becomes 107 and 250 wraps to 1. Pixel 255 stays 255 only
	// because the loader forced that entry; the file's own table would give 6.
	EXPECT_EQ(std::string(cv->cv_bitmap.bm_data, cv->cv_bitmap.bm_data + 4), (std::string{7, 107, 1, '\xff'}));
	// The current canvas must be dropped before it is freed, or the global would point at released
	// memory in later tests.
	grd_curcanv = nullptr;
	gr_free_canvas(cv);
}

TEST_F(PaletteFile, MissingFileFallsBackToTheDefaultOne)
{
	put("groupa.256", qtools::write_palette_file(distinct_palette(), shifting_fade_table()));
	ASSERT_EQ(fatal_message_of([] { gr_use_palette_table("missing.256"); }), "");
	// Green of entry 9 is 9 % 64, which shows that the contents came from the default file.
	EXPECT_EQ(gr_palette[3 * 9 + 1], 9);
	// With the default gone too, neither name opens and the failure becomes fatal, naming both
	// files.
	std::filesystem::remove(root + "groupa.256");
	EXPECT_EQ(fatal_message_of([] { gr_use_palette_table("missing.256"); }),
	          "Error: Can open neither palette file <missing.256> nor default palette file <groupa.256>.\n");
}

TEST_F(PaletteFile, ShortFileLeavesTheRestAsItWas)
{
	// The two fill values mark bytes that the load does not reach.
	std::memset(gr_palette, 1, sizeof gr_palette);
	std::memset(gr_fade_table, 2, sizeof gr_fade_table);
	std::string file = qtools::write_palette_file(distinct_palette(), shifting_fade_table());
	// This keeps the whole palette, all of fade level 0 and the first 44 entries of level 1, since
	// 300 is 256 + 44.
	put("short.256", file.substr(0, 768 + 300));
	gr_use_palette_table("short.256");
	EXPECT_EQ(gr_palette[767], distinct_palette()[767]);
	EXPECT_EQ(gr_fade_table[299], shifting_fade_table()[299]);
	EXPECT_EQ(gr_fade_table[300], 2);
	// Level 2 lies wholly past the end of the file, yet its entry 255 is set, so the transparency
	// step covers levels that were not read.
	EXPECT_EQ(gr_fade_table[2 * 256 + 255], 255);
}

class ClosestColor : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Every entry far from the colours the cases ask for, unless a case puts it there.
		for (int i = 0; i < 256; ++i)
			set_color(gr_palette, i, 63, 0, 63);
		// The loop above bypasses the cache, so answers left by an earlier test have to be
		// discarded here.
		Num_computed_colors = 0;
	}
};

TEST_F(ClosestColor, FindsTheNearestOfEntriesBelow254)
{
	set_color(gr_palette, 0, 10, 10, 10);
	EXPECT_EQ(gr_find_closest_color(10, 10, 10), 0);
	// Entries 254 and 255 match exactly but are not candidates, so the slightly different 40 and
	// 41 win. Each search asks for a new colour, so the cache cannot answer with an older result.
	set_color(gr_palette, 254, 20, 20, 20);
	set_color(gr_palette, 255, 30, 30, 30);
	set_color(gr_palette, 40, 22, 20, 20);
	set_color(gr_palette, 41, 31, 30, 29);
	EXPECT_EQ(gr_find_closest_color(20, 20, 20), 40);
	EXPECT_EQ(gr_find_closest_color(30, 30, 30), 41);
	// Equally near: the lower index.
	set_color(gr_palette, 90, 40, 41, 40);
	// Entries 80 and 90 are both one green step away. The lower one is written last, so the order
	// of writing is not what decides.
	set_color(gr_palette, 80, 40, 39, 40);
	EXPECT_EQ(gr_find_closest_color(40, 40, 40), 80);
	// Index 253 is the highest one the search may return.
	set_color(gr_palette, 253, 1, 2, 3);
	EXPECT_EQ(gr_find_closest_color(1, 2, 3), 253);
}

// Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. The entries hold the five-bit
// values doubled: 31 gives 0x3E, and 21, 10, 5 give 0x2A, 0x14, 0x0A.
TEST_F(ClosestColor, FifteenBitColoursTakeTheirTopFiveBits)
{
	set_color(gr_palette, 7, 0x3E, 0x3E, 0x3E);
	set_color(gr_palette, 8, 0x3E, 0, 0);
	set_color(gr_palette, 9, 0, 0x3E, 0);
	set_color(gr_palette, 10, 0, 0, 0x3E);
	set_color(gr_palette, 11, 0x2A, 0x14, 0x0A);
	EXPECT_EQ(gr_find_closest_color_15bpp(0x7FFF), 7);
	EXPECT_EQ(gr_find_closest_color_15bpp(0x7C00), 8);
	EXPECT_EQ(gr_find_closest_color_15bpp(0x03E0), 9);
	EXPECT_EQ(gr_find_closest_color_15bpp(0x001F), 10);
	EXPECT_EQ(gr_find_closest_color_15bpp(21 << 10 | 10 << 5 | 5), 11);
}

TEST_F(ClosestColor, RepeatedColourComesFromTheCache)
{
	set_color(gr_palette, 12, 5, 6, 7);
	EXPECT_EQ(gr_find_closest_color(5, 6, 7), 12);
	// The palette changes behind the cache's back: the cached answer stands.
	set_color(gr_palette, 3, 5, 6, 7);
	// Entry 3 would win a fresh search as the lower index, so 12 proves a cache hit. The count
	// staying at 1 shows that repeats add no records.
	for (int i = 0; i < 32; ++i)
		ASSERT_EQ(gr_find_closest_color(5, 6, 7), 12);
	EXPECT_EQ(Num_computed_colors, 1);
	// A copied palette empties the cache.
	uint8_t copy[PALETTE_BYTES];
	std::memcpy(copy, gr_palette, sizeof copy);
	gr_copy_palette(gr_palette, copy, PALETTE_BYTES);
	EXPECT_EQ(gr_find_closest_color(5, 6, 7), 3);
	// So does installing a screen palette.
	set_color(gr_palette, 2, 5, 6, 7);
	gr_palette_load(gr_palette);
	EXPECT_EQ(gr_find_closest_color(5, 6, 7), 2);
}

TEST_F(ClosestColor, HitsPastTheFifthMoveOneStepForward)
{
	// Eight different colours fill slots 0 to 7 in order, so a record's red value tells which slot
	// it started in.
	for (int i = 0; i < 8; ++i)
		gr_find_closest_color(i, 0, 0);
	// A hit in slot 4 stays put. A hit in slot 7 then swaps with slot 6, and one in slot 5 swaps
	// with slot 4.
	gr_find_closest_color(4, 0, 0);
	EXPECT_EQ(Computed_colors[4].r, 4);
	gr_find_closest_color(7, 0, 0);
	EXPECT_EQ(Computed_colors[6].r, 7);
	EXPECT_EQ(Computed_colors[7].r, 6);
	gr_find_closest_color(5, 0, 0);
	EXPECT_EQ(Computed_colors[4].r, 5);
	EXPECT_EQ(Computed_colors[5].r, 4);
}

TEST_F(ClosestColor, FullCacheReplacesOneEntry)
{
	// The fixed seed makes a random choice of slot repeat between runs; the counts below hold
	// whichever slot is replaced.
	d_rand_seed = 99;
	// The 33rd colour, with red 32, finds all 32 slots taken and must push one out.
	for (int i = 0; i < 33; ++i)
		gr_find_closest_color(i, 1, 1);
	EXPECT_EQ(Num_computed_colors, 32);
	int old = 0, newest = 0;
	for (const color_record &c : Computed_colors) {
		old += c.r < 32;
		newest += c.r == 32;
	}
	EXPECT_EQ(old, 31);
	EXPECT_EQ(newest, 1);
}

TEST_F(ClosestColor, CurrentPaletteSearchUsesTheScreenPaletteWithoutTheCache)
{
	uint8_t screen[PALETTE_BYTES];
	for (int i = 0; i < 256; ++i)
		set_color(screen, i, 0, 63, 0);
	set_color(screen, 254, 9, 9, 9);
	set_color(screen, 100, 10, 9, 9);
	gr_palette_load(screen);
	EXPECT_EQ(gr_find_closest_color_current(9, 9, 9), 100);
	// Writing the screen palette directly changes the next answer at once, so no earlier result
	// was remembered. Entry 254 matched exactly from the start and was passed over.
	set_color(gr_current_pal, 101, 9, 9, 9);
	EXPECT_EQ(gr_find_closest_color_current(9, 9, 9), 101);
	EXPECT_EQ(Num_computed_colors, 0);
}

TEST(Gamma, IsCutToItsRangeAndReloadsOnlyOnChange)
{
	uint8_t pal[PALETTE_BYTES];
	std::memset(pal, 70, sizeof pal);
	gr_copy_palette(gr_palette, pal, PALETTE_BYTES);
	gr_palette_set_gamma(20);
	EXPECT_EQ(gr_palette_get_gamma(), 16);
	EXPECT_EQ(gr_palette_gamma, 16);
	EXPECT_EQ(gr_current_pal[0], 63);
	// The source changes without a reload. Setting gamma 16 again is no change, so the screen
	// keeps 63; cutting -4 to 0 is a change, and the reload brings in the 5.
	gr_palette[0] = 5;
	gr_palette_set_gamma(16);
	EXPECT_EQ(gr_current_pal[0], 63);
	gr_palette_set_gamma(-4);
	EXPECT_EQ(gr_palette_get_gamma(), 0);
	EXPECT_EQ(gr_current_pal[0], 5);
}

struct remap_case {
	const char *name;
	// Foreign indices with a special meaning; -1 stands for none.
	int transparent, super_transparent;
	uint8_t first;  // the first pixel, index 0 of the foreign palette in most cases
	uint8_t want_first;
	int want_flags;
};

class Remap : public ::testing::TestWithParam<remap_case> {};

TEST_P(Remap, RewritesThroughTheNearestColoursAndMarksTransparency)
{
	const remap_case &c = GetParam();
	qtools::palette_colors game = distinct_palette();
	set_game_palette(game);
	// set_game_palette leaves old cached answers in place, and they would give indices of another
	// palette.
	Num_computed_colors = 0;
	// Foreign entry i is game entry 253 - i (for i up to 253).
	uint8_t foreign[PALETTE_BYTES] = {};
	for (int i = 0; i < 254; ++i)
		std::memcpy(foreign + i * 3, game.data() + (253 - i) * 3, 3);
	// Three rows of two pixels at a row size of three; the third byte of each row is not pixels.
	uint8_t data[9] = {c.first, 1, 0xAA, 2, 3, 0xAA, 4, 5, 0xAA};
	grs_bitmap bm;
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, 2, 3, 3, data);
	bm.bm_flags = BM_FLAG_NO_LIGHTING;
	gr_remap_bitmap_good(&bm, foreign, c.transparent, c.super_transparent);
	// Pixels 1 to 5 become 252 to 248 through 253 - i. The 0xAA bytes survive only if the rewrite
	// steps by row size and not through w * h bytes in sequence.
	const uint8_t want[9] = {c.want_first, 252, 0xAA, 251, 250, 0xAA, 249, 248, 0xAA};
	EXPECT_EQ(std::string(data, data + 9), std::string(want, want + 9));
	// The transparency flags are added to those already set, not put in their place.
	EXPECT_EQ(bm.bm_flags, BM_FLAG_NO_LIGHTING | c.want_flags);
}

// A flag is set only if its index occurs in the pixels: with first pixel 7, index 0 is absent.
// When both meanings share an index, the pixel becomes 255. The value 256 must not wrap to index
// 0, so that pixel maps normally to 253.
INSTANTIATE_TEST_SUITE_P(
	Cases, Remap,
	::testing::Values(remap_case{"transparent_present", 0, -1, 0, 255, BM_FLAG_TRANSPARENT},
	                  remap_case{"transparent_absent", 0, -1, 7, 246, 0},
	                  remap_case{"super_transparent_present", -1, 0, 0, 254, BM_FLAG_SUPER_TRANSPARENT},
	                  remap_case{"both_on_one_index", 0, 0, 0, 255, BM_FLAG_TRANSPARENT | BM_FLAG_SUPER_TRANSPARENT},
	                  remap_case{"above_255_is_none", 300, 256, 0, 253, 0}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
