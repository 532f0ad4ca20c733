// Texture merging: the four orientations against quarter turns made here, the plain and the
// super-transparent merge with the result's flags and average colour, the cache's hits, misses,
// least-recently-used replacement and flushes, paging both textures in, and the two fatal
// shape errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "data/gamedata.h"
#include "data/texmerge.h"
#include "fatal.h"
#include "platform/timer.h"

namespace {

using archive_test::plain;
using archive_test::shown;
using image = std::vector<uint8_t>;

constexpr int W = 16;

// One quarter turn of a w x w picture, the turn orientation 1 stands for: the top-left corner
// goes to the bottom-left. Orientation k is k such turns.
image quarter_turn(const image &src, int w)
{
	image out(src.size());
	for (int y = 0; y < w; ++y)
		for (int x = 0; x < w; ++x)
			out[y * w + x] = src[x * w + (w - 1 - y)];
	return out;
}

image turned(image src, int w, int orient)
{
	for (int k = 0; k < orient; ++k)
		src = quarter_turn(src, w);
	return src;
}

// The expected merge: the top where it is not 255, the base beneath; in the super-transparent
// merge 254 cuts a hole (255).
image reference_merge(const image &bottom, const image &top, bool super)
{
	image out(bottom.size());
	for (std::size_t i = 0; i < out.size(); ++i)
		out[i] = top[i] == 255 ? bottom[i] : super && top[i] == 254 ? 255 : top[i];
	return out;
}

// Texture numbers of the fixture archive.
enum : int {
	T_BASE,        // 16 x 16, plain
	T_BASE_CODED,  // 16 x 16, run-length coded
	T_GRATE,       // grate with holes, coded
	T_OVERLAY,     // super-transparent overlay
	T_SMALL,       // 8 x 8
	T_WIDE,        // 16 x 8
	T_BASE2,
	T_COUNT,
};

class TexMerge : public archive_test::archives {
protected:
	qtools::pig_result pig;

	void SetUp() override
	{
		archives::SetUp();
		qtools::pig_bitmap base = plain("base", W, W, 11);
		base.flags = 0x04;  // no lighting: must survive a plain merge
		base.avg_color = 17;
		qtools::pig_bitmap base_coded = plain("basec", W, W, 12);
		base_coded.coding = qtools::pig_coding::rle;
		base_coded.avg_color = 23;
		qtools::pig_bitmap grate = qtools::grate_bitmap("grate", W, 4, 40);
		grate.coding = qtools::pig_coding::rle;
		// Make the grate's picture lopsided so that every turn shows.
		grate.pixels[1 * W + 2] = 41;
		grate.pixels[2 * W + 1] = 254;
		pig = put_pig("groupa.pig",
		              {base, base_coded, grate, qtools::super_overlay_bitmap("over", W, 60), plain("small", 8, 8, 13),
		               plain("wide", W, 8, 14), plain("base2", W, W, 15)});
		ASSERT_EQ(fatal_message_of([] { piggy_init_pigfile("groupa.pig"); }), "");
		for (int t = 0; t < T_COUNT; ++t)
			Textures[t].index = static_cast<uint16_t>(t + 1);
		NumTextures = T_COUNT;
		texmerge_init(10);
		cache_hits = cache_misses = 0;
		F64_RunTime = 0;
	}

	void TearDown() override
	{
		texmerge_close();
		timer_reset();
		archives::TearDown();
	}

	const image &pixels(int t) const { return pig.entries[t].pixels; }

	// Gets the merge with the clock moved on one second, as play would between uses.
	static grs_bitmap *get(int bottom, int top, int orient = 0)
	{
		F64_RunTime += F1_0;
		return texmerge_get_cached_bitmap(bottom, top | orient << 14);
	}
};

struct orient_case {
	int bottom;
	int orient;
};

class TexMergeOrient : public TexMerge, public ::testing::WithParamInterface<orient_case> {};

TEST_P(TexMergeOrient, TheOverlayTurnsAndTheBaseShowsThroughItsHoles)
{
	const orient_case c = GetParam();
	grs_bitmap *m = get(c.bottom, T_GRATE, c.orient);
	ASSERT_NE(m, nullptr);
	ASSERT_EQ(m->bm_w, W);
	ASSERT_EQ(m->bm_h, W);
	EXPECT_EQ(shown(*m), reference_merge(pixels(c.bottom), turned(pixels(T_GRATE), W, c.orient), false));
	// The grate is not super-transparent: the base's flags without its coding, and its colour.
	EXPECT_EQ(m->bm_flags, c.bottom == T_BASE ? BM_FLAG_NO_LIGHTING : 0);
	EXPECT_EQ(m->avg_color, c.bottom == T_BASE ? 17 : 23);
	EXPECT_EQ(m->gltexture, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orientations, TexMergeOrient,
                         ::testing::Values(orient_case{T_BASE, 0}, orient_case{T_BASE, 1}, orient_case{T_BASE, 2},
                                           orient_case{T_BASE, 3}, orient_case{T_BASE_CODED, 1},
                                           orient_case{T_BASE_CODED, 3}),
                         [](const ::testing::TestParamInfo<orient_case> &i) {
	                         return std::string(i.param.bottom == T_BASE ? "Plain" : "Coded") + "Base" +
	                                std::to_string(i.param.orient);
                         });

TEST_F(TexMerge, ColourTwoFiftyFourCutsAHoleOnlyInTheSuperTransparentMerge)
{
	const grs_bitmap *over = &GameBitmaps[T_OVERLAY + 1];
	const grs_bitmap *base = &GameBitmaps[T_BASE + 1];
	piggy_bitmap_page_in({static_cast<uint16_t>(T_OVERLAY + 1)});
	piggy_bitmap_page_in({static_cast<uint16_t>(T_BASE + 1)});
	const image top = pixels(T_OVERLAY);
	ASSERT_EQ(top[W / 2 * W + W / 2], 254);  // the fixture's middle block

	for (int orient = 0; orient < 4; ++orient) {
		SCOPED_TRACE(orient);
		image plain_out(W * W), super_out(W * W);
		merge_textures_new(orient, base, over, plain_out.data());
		merge_textures_super_xparent(orient, base, over, super_out.data());
		EXPECT_EQ(plain_out, reference_merge(pixels(T_BASE), turned(top, W, orient), false));
		EXPECT_EQ(super_out, reference_merge(pixels(T_BASE), turned(top, W, orient), true));
		EXPECT_EQ(plain_out[W / 2 * W + W / 2], 254);
		EXPECT_EQ(super_out[W / 2 * W + W / 2], 255);
	}

	// Through the cache the overlay's flag chooses the super-transparent merge.
	grs_bitmap *m = get(T_BASE, T_OVERLAY, 2);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(shown(*m), reference_merge(pixels(T_BASE), turned(top, W, 2), true));
	EXPECT_EQ(m->bm_flags, BM_FLAG_TRANSPARENT);
	EXPECT_EQ(m->avg_color, 60);
}

TEST_F(TexMerge, RepeatsHitOrientationsAreApartAndTheEleventhReplacesTheOldest)
{
	grs_bitmap *first = get(T_BASE, T_GRATE, 0);
	EXPECT_EQ(get(T_BASE, T_GRATE, 0), first);
	EXPECT_EQ(cache_hits, 1);
	EXPECT_EQ(cache_misses, 1);
	grs_bitmap *turned1 = get(T_BASE, T_GRATE, 1);
	EXPECT_NE(turned1, first);
	EXPECT_EQ(cache_misses, 2);

	// Ten combinations fill the cache: the grate and the overlay in four turns over one base,
	// and the grate over two more.
	get(T_BASE, T_GRATE, 2);
	get(T_BASE, T_GRATE, 3);
	for (int o = 0; o < 4; ++o)
		get(T_BASE, T_OVERLAY, o);
	get(T_BASE_CODED, T_GRATE, 0);
	get(T_BASE2, T_GRATE, 0);
	EXPECT_EQ(cache_misses, 10);
	// Using the first again makes the quarter-turned grate the one used longest ago.
	EXPECT_EQ(get(T_BASE, T_GRATE, 0), first);
	EXPECT_EQ(cache_hits, 2);

	get(T_BASE_CODED, T_OVERLAY, 0);  // the eleventh
	EXPECT_EQ(cache_misses, 11);
	const int hits = cache_hits;
	get(T_BASE, T_GRATE, 0);
	get(T_BASE, T_GRATE, 2);
	EXPECT_EQ(cache_hits, hits + 2);
	get(T_BASE, T_GRATE, 1);
	EXPECT_EQ(cache_misses, 12) << "the quarter-turned grate should have been replaced";
}

TEST_F(TexMerge, TiesInTheClockReplaceTheLowestEntry)
{
	texmerge_init(2);
	texmerge_get_cached_bitmap(T_BASE, T_GRATE);
	texmerge_get_cached_bitmap(T_BASE, T_OVERLAY);
	texmerge_get_cached_bitmap(T_BASE2, T_GRATE);  // both entries carry one time: entry 0 goes
	EXPECT_EQ(Cache[0].bottom_bmp, &GameBitmaps[T_BASE2 + 1]);
	EXPECT_EQ(Cache[1].top_bmp, &GameBitmaps[T_OVERLAY + 1]);
	texmerge_get_cached_bitmap(T_BASE, T_OVERLAY);
	EXPECT_EQ(cache_hits, 1);
}

TEST_F(TexMerge, AfterAFlushACombinationIsMergedAgain)
{
	grs_bitmap *m = get(T_BASE, T_GRATE, 1);
	const image good = shown(*m);
	std::memset(m->bm_data, 7, W * W);  // a merge served from the cache would keep this
	EXPECT_EQ(shown(*get(T_BASE, T_GRATE, 1)), image(W * W, 7));

	piggy_bitmap_page_out_all();  // flushes the merges, as every page-out does
	EXPECT_EQ(Cache[0].last_time_used, -1);
	EXPECT_NE(Cache[0].bitmap, nullptr) << "a flush keeps the bitmaps";
	grs_bitmap *again = get(T_BASE, T_GRATE, 1);
	EXPECT_EQ(shown(*again), good);
	EXPECT_EQ(cache_misses, 2);
	EXPECT_EQ(cache_hits, 1);
}

TEST_F(TexMerge, BothTexturesArePagedInAgainWhenTheSecondEmptiedTheBitmapCache)
{
	// Room for two 16 x 16 plain bitmaps: the filler and the overlay fill it, so paging in the
	// base empties it and drops the overlay.
	piggy_close();
	piggy_init_tables();
	piggy_set_cache_size(2 * W * W + W);
	ASSERT_EQ(fatal_message_of([] { piggy_init_pigfile("groupa.pig"); }), "");
	piggy_bitmap_page_in({static_cast<uint16_t>(T_BASE2 + 1)});
	grs_bitmap *m = get(T_BASE, T_OVERLAY, 0);
	ASSERT_NE(m, nullptr);
	EXPECT_GE(piggy_page_flushed, 1);
	EXPECT_FALSE(GameBitmaps[T_OVERLAY + 1].bm_flags & BM_FLAG_PAGED_OUT);
	EXPECT_EQ(shown(*m), reference_merge(pixels(T_BASE), pixels(T_OVERLAY), true));
}

TEST_F(TexMerge, ShapesThatDoNotMatchAreFatal)
{
	struct shape_case {
		int bottom, top;
		const char *message;
	};
	for (const shape_case &c : {shape_case{T_WIDE, T_GRATE, "Error: Texture width != texture height!\n"},
	                            shape_case{T_BASE, T_WIDE, "Error: Texture width != texture height!\n"},
	                            shape_case{T_BASE, T_SMALL, "Error: Top and Bottom textures have different size!\n"},
	                            shape_case{T_SMALL, T_GRATE, "Error: Top and Bottom textures have different size!\n"}}) {
		EXPECT_EQ(fatal_message_of([&] { texmerge_get_cached_bitmap(c.bottom, c.top); }), c.message)
		    << c.bottom << " " << c.top;
	}
}

TEST_F(TexMerge, TheEntryCountIsBoundedAndNoEntriesMergeNothing)
{
	for (auto [asked, used] : {std::pair{250, 200}, std::pair{10, 10}, std::pair{-3, 0}}) {
		texmerge_init(asked);
		EXPECT_EQ(num_cache_entries, used) << asked;
	}
	EXPECT_EQ(texmerge_get_cached_bitmap(T_BASE, T_GRATE), nullptr);
	EXPECT_EQ(cache_misses, 0);
}

} // namespace
