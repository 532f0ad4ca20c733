// The software scalers and the transparent-area search, against hand-computed pixels, for
// plain and run-length coded sources alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitblt.h"
#include "graphics/gr.h"
#include "graphics/rle.h"

namespace {

using pixels = std::vector<uint8_t>;

// A w x h bitmap of the given pixels, plain or run-length coded in its own buffer.
grs_bitmap *make(int w, int h, const pixels &p, bool coded = false)
{
	grs_bitmap *bm = gr_create_bitmap(w, h);
	std::memcpy(bm->bm_data, p.data(), p.size());
	if (coded) {
		EXPECT_EQ(gr_bitmap_rle_compress(bm), 1) << "the test picture must compress";
	}
	return bm;
}

pixels content(const grs_bitmap *bm)
{
	pixels out;
	for (int y = 0; y < bm->bm_h; ++y)
		out.insert(out.end(), bm->bm_data + y * bm->bm_rowsize, bm->bm_data + y * bm->bm_rowsize + bm->bm_w);
	return out;
}

struct scale_to_case {
	const char *name;
	int w, h;
	pixels src;
	int W, H;
	pixels want;
};

class ScaleTo : public ::testing::TestWithParam<scale_to_case> {};

TEST_P(ScaleTo, RepeatsPixelsByTheAccumulators)
{
	const scale_to_case &c = GetParam();
	grs_bitmap *src = make(c.w, c.h, c.src);
	grs_bitmap *dst = gr_create_bitmap(c.W, c.H);
	gr_bitmap_scale_to(src, dst);
	EXPECT_EQ(content(dst), c.want);
	gr_free_bitmap(src);
	gr_free_bitmap(dst);
}

INSTANTIATE_TEST_SUITE_P(
	Cases, ScaleTo,
	::testing::Values(scale_to_case{"three_to_seven", 3, 1, {1, 2, 3}, 7, 1, {1, 1, 2, 2, 3, 3, 3}},
	                  scale_to_case{"square", 2, 2, {1, 2, 3, 4}, 3, 3, {1, 2, 2, 3, 4, 4, 3, 4, 4}},
	                  scale_to_case{"halving", 4, 1, {1, 2, 3, 4}, 2, 1, {2, 4}},
	                  scale_to_case{"rows_only", 1, 3, {5, 6, 7}, 1, 2, {6, 7}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(ScaleTo, CodedSourceScalesLikeItsPixels)
{
	pixels p(16 * 4, 9);
	p[5] = 1;
	p[40] = 200;
	grs_bitmap *plain = make(16, 4, p), *coded = make(16, 4, p, true);
	grs_bitmap *a = gr_create_bitmap(37, 9), *b = gr_create_bitmap(37, 9);
	gr_bitmap_scale_to(plain, a);
	gr_bitmap_scale_to(coded, b);
	EXPECT_EQ(content(a), content(b));
	EXPECT_EQ(content(a)[11], 1);
	for (grs_bitmap *bm : {plain, coded, a, b})
		gr_free_bitmap(bm);
}

TEST(TransparentArea, BoundsThePixelsOf255)
{
	pixels p(20 * 5, 3);
	p[1 * 20 + 4] = 255;
	p[3 * 20 + 2] = 255;
	for (bool coded : {false, true}) {
		grs_bitmap *bm = make(20, 5, p, coded);
		int minx = -9, miny = -9, maxx = -9, maxy = -9;
		gr_bitblt_find_transparent_area(bm, &minx, &miny, &maxx, &maxy);
		EXPECT_EQ(minx, -9) << "without the flag nothing is looked at";
		bm->bm_flags |= BM_FLAG_TRANSPARENT;
		gr_bitblt_find_transparent_area(bm, &minx, &miny, &maxx, &maxy);
		EXPECT_EQ(std::vector<int>({minx, miny, maxx, maxy}), std::vector<int>({2, 1, 4, 3})) << coded;
		gr_free_bitmap(bm);
	}
	grs_bitmap *none = make(6, 5, pixels(30, 3));
	none->bm_flags |= BM_FLAG_TRANSPARENT;
	int minx, miny, maxx, maxy;
	gr_bitblt_find_transparent_area(none, &minx, &miny, &maxx, &maxy);
	EXPECT_GT(minx, maxx);
	gr_free_bitmap(none);
}

struct stretch_case {
	const char *name;
	int w, h;
	pixels src;
	fix x0, y0, x1, y1;
	int cw, ch;
	pixels want;  // the canvas afterwards; it starts all 5
};

pixels draw_scaled(const grs_bitmap *bm, fix x0, fix y0, fix x1, fix y1, int cw, int ch)
{
	grs_canvas *cv = gr_create_canvas(cw, ch);
	std::memset(cv->cv_bitmap.bm_data, 5, static_cast<std::size_t>(cw * ch));
	gr_set_current_canvas(cv);
	const grs_point corners[3] = {{x0, y0}, {0, 0}, {x1, y1}};
	scale_bitmap(bm, corners, 0);
	pixels out = content(&cv->cv_bitmap);
	grd_curcanv = nullptr;
	gr_free_canvas(cv);
	return out;
}

pixels twice(const pixels &row)
{
	pixels out = row;
	out.insert(out.end(), row.begin(), row.end());
	return out;
}

class ScaleBitmap : public ::testing::TestWithParam<stretch_case> {};

TEST_P(ScaleBitmap, DrawsTheRectangleIntoTheMemoryCanvas)
{
	const stretch_case &c = GetParam();
	grs_bitmap *bm = make(c.w, c.h, c.src);
	EXPECT_EQ(draw_scaled(bm, c.x0, c.y0, c.x1, c.y1, c.cw, c.ch), c.want);
	gr_free_bitmap(bm);
}

// One-row sources drawn over the two rows from 0 to 1.0 of an 8 x 2 canvas.
INSTANTIATE_TEST_SUITE_P(
	Cases, ScaleBitmap,
	::testing::Values(
		// Enlarging: runs of 2, 4 and 2 (q = 3, r = 1); a transparent middle pixel is written.
		stretch_case{"stretch", 3, 1, {10, 20, 30}, 0, 0, i2f(7), i2f(1), 8, 2, twice({10, 10, 20, 20, 20, 20, 30, 30})},
		stretch_case{"stretch_255_inside", 3, 1, {10, 255, 30}, 0, 0, i2f(7), i2f(1), 8, 2, twice({10, 10, 255, 255, 255, 255, 30, 30})},
		// The last run is left out when its pixel is 255 (q = 7, r = 0: runs of 4 and 4).
		stretch_case{"stretch_255_last", 2, 1, {10, 255}, 0, 0, i2f(7), i2f(1), 8, 2, twice({10, 10, 10, 10, 5, 5, 5, 5})},
		// Cut at the left: the source starts at column 1.
		stretch_case{"clipped_left", 5, 1, {1, 2, 3, 4, 5}, i2f(-4), 0, i2f(7), i2f(1), 8, 2, twice({2, 2, 3, 3, 4, 4, 5, 5})},
		// Cut at the right at 7.5: the source ends at 1.5.
		stretch_case{"clipped_right", 5, 1, {1, 2, 3, 4, 5}, 0, 0, i2f(20), i2f(1), 8, 2, twice({1, 1, 1, 1, 2, 2, 2, 2})},
		// Reducing samples every third pixel of a 4 x 4 source and leaves 255 unwritten.
		stretch_case{"sampled", 4, 4, {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 4}, 0, 0, i2f(1), i2f(1), 2, 2, {1, 2, 5, 4}},
		stretch_case{"left_of_canvas", 2, 2, {1, 2, 3, 4}, 0, 0, i2f(-1), i2f(10), 2, 1, {5, 5}},
		stretch_case{"below_canvas", 2, 2, {1, 2, 3, 4}, 0, 0x18000, i2f(1), i2f(3), 2, 2, {5, 5, 5, 5}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(ScaleBitmapCoded, DrawsLikeThePlainPicture)
{
	pixels p(24 * 3, 0);
	for (int i = 0; i < 24 * 3; i += 7)
		p[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % 250);
	p[30] = 255;
	grs_bitmap *plain = make(24, 3, p), *coded = make(24, 3, p, true);
	for (fix x1 : {i2f(47), i2f(11)}) {
		pixels a = draw_scaled(plain, 0, 0, x1, i2f(5), 48, 6);
		EXPECT_EQ(a, draw_scaled(coded, 0, 0, x1, i2f(5), 48, 6));
		EXPECT_NE(a, pixels(48 * 6, 5));
	}
	gr_free_bitmap(plain);
	gr_free_bitmap(coded);
}

} // namespace
