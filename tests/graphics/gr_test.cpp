// Bitmaps, canvases and the software primitives on memory canvases, against hand-computed
// pixels.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"

namespace {

using point = std::pair<int, int>;

// The canvas as rows of text: '.' for 0, '#' for any other index.
std::string picture(const grs_canvas *cv)
{
	std::string out;
	const grs_bitmap &bm = cv->cv_bitmap;
	for (int y = 0; y < bm.bm_h; ++y) {
		for (int x = 0; x < bm.bm_w; ++x)
			out += bm.bm_data[y * bm.bm_rowsize + x] ? '#' : '.';
		out += '\n';
	}
	return out;
}

// Gives the nonzero pixels in the canvas's own coordinates, stepping by bm_rowsize so that a view
// into a wider bitmap works too. Being a set, two drawings compare equal whatever order their
// pixels were written in.
std::set<point> lit(const grs_canvas *cv)
{
	std::set<point> out;
	const grs_bitmap &bm = cv->cv_bitmap;
	for (int y = 0; y < bm.bm_h; ++y)
		for (int x = 0; x < bm.bm_w; ++x)
			if (bm.bm_data[y * bm.bm_rowsize + x])
				out.insert({x, y});
	return out;
}

// Holds the canvas a test draws on and keeps it selected as grd_curcanv. The tests compare whole
// pictures, so they count on a new canvas being all zeros.
class Canvas : public ::testing::Test {
protected:
	void use(int w, int h)
	{
		// Freeing the old canvas first lets a test call use() as often as it needs a blank one.
		// Until the new one is selected below, grd_curcanv still names the freed canvas, so
		// nothing may draw in between.
		gr_free_canvas(cv);
		cv = gr_create_canvas(w, h);
		gr_set_current_canvas(cv);
		// Any nonzero colour would do: 0 is what picture() and lit() take for an untouched pixel.
		gr_setcolor(1);
	}
	void TearDown() override
	{
		// The global is cleared so that it does not outlive the canvas it points to.
		grd_curcanv = nullptr;
		gr_free_canvas(cv);
	}
	grs_canvas *cv = nullptr;
};

TEST(Bitmap, OwnBuffersLeaveRoomForCompressingInPlace)
{
	grs_bitmap *bm = gr_create_bitmap(100, 50);
	// The bound is two spare bytes per row and four more: 102 * 50 + 4 = 5104 for 5000 pixels. It
	// is a lower bound because malloc may hand out more than was asked for.
	EXPECT_GE(malloc_usable_size(bm->bm_data), 102u * 50 + 4);
	EXPECT_EQ(bm->bm_type, BM_LINEAR);
	EXPECT_EQ(bm->bm_rowsize, 100);
	EXPECT_EQ(bm->bm_flags, 0);
	EXPECT_EQ(bm->bm_parent, nullptr);
	gr_free_bitmap(bm);

	grs_canvas *cv = gr_create_canvas(33, 7);
	EXPECT_GE(malloc_usable_size(cv->cv_bitmap.bm_data), 35u * 7 + 4);
	EXPECT_EQ(cv->cv_bitmap.bm_rowsize, 33);
	EXPECT_EQ(cv->cv_color, 0);
	EXPECT_EQ(cv->cv_fade_level, GR_FADE_OFF);
	EXPECT_EQ(cv->cv_blend_func, GR_BLEND_NORMAL);
	EXPECT_EQ(cv->cv_font, nullptr);
	gr_free_canvas(cv);
}

TEST(Bitmap, SubBitmapsShareTheirParentsPixels)
{
	grs_bitmap *parent = gr_create_bitmap(320, 200);
	parent->bm_flags = BM_FLAG_TRANSPARENT;
	grs_bitmap *sub = gr_create_sub_bitmap(parent, 3, 4, 20, 10);
	// A view owns no pixels: its data pointer is the parent's plus 4 rows of 320 and 3 columns,
	// and it keeps the parent's row size of 320 so that stepping down a row stays in the same
	// column.
	EXPECT_EQ(sub->bm_data, parent->bm_data + 4 * 320 + 3);
	EXPECT_EQ(sub->bm_x, 3);
	EXPECT_EQ(sub->bm_y, 4);
	EXPECT_EQ(sub->bm_w, 20);
	EXPECT_EQ(sub->bm_h, 10);
	EXPECT_EQ(sub->bm_rowsize, 320);
	EXPECT_EQ(sub->bm_flags, BM_FLAG_TRANSPARENT);
	EXPECT_EQ(sub->bm_parent, parent);

	// A view of a view adds its offsets to its parent's.
	grs_bitmap subsub;
	EXPECT_EQ(gr_init_sub_bitmap(&subsub, sub, 5, 6, 2, 2), &subsub);
	// The origin is measured from the outermost bitmap: 3 + 5 = 8 across and 4 + 6 = 10 down.
	EXPECT_EQ(subsub.bm_x, 8);
	EXPECT_EQ(subsub.bm_y, 10);
	EXPECT_EQ(subsub.bm_data, parent->bm_data + 10 * 320 + 8);

	// Only the view goes here; subsub is a local that shares the same pixels and needs no freeing.
	gr_free_sub_bitmap(sub);
	parent->bm_data[4 * 320 + 3] = 9;  // still the parent's own buffer
	EXPECT_EQ(parent->bm_data[4 * 320 + 3], 9);
	gr_free_bitmap(parent);
}

TEST(Bitmap, TransparencyFlagAloneChanges)
{
	grs_bitmap bm{};
	// Null pixel data is enough, as only the flags are looked at.
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, 4, 4, 4, nullptr);
	gr_set_bitmap_flags(&bm, BM_FLAG_RLE | BM_FLAG_NO_LIGHTING);
	gr_set_transparent(&bm, 1);
	EXPECT_EQ(bm.bm_flags, BM_FLAG_RLE | BM_FLAG_NO_LIGHTING | BM_FLAG_TRANSPARENT);
	gr_set_transparent(&bm, 0);
	EXPECT_EQ(bm.bm_flags, BM_FLAG_RLE | BM_FLAG_NO_LIGHTING);
}

TEST_F(Canvas, SubCanvasDrawsIntoItsParentWithTheParentsState)
{
	use(16, 8);
	gr_settransblend(12, GR_BLEND_ADDITIVE_C);
	gr_setcolor(5);
	grs_canvas *sub = gr_create_sub_canvas(cv, 2, 3, 4, 2);
	// Colour, fade level and blend mode are taken over when the sub-canvas is made, which is why
	// they are set on the parent before the call.
	EXPECT_EQ(sub->cv_color, 5);
	EXPECT_EQ(sub->cv_fade_level, 12);
	EXPECT_EQ(sub->cv_blend_func, GR_BLEND_ADDITIVE_C);
	gr_set_current_canvas(sub);
	// With fading off on the sub-canvas, the clear below is expected to leave plain 7s.
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
	gr_clear_canvas(7);
	// In the parent this would be (6, 3), the first dot after the filled cells of row 3, so a
	// missing clip would show in the picture.
	gr_pixel(4, 0);  // outside the sub-canvas, inside the parent
	gr_set_current_canvas(cv);
	EXPECT_EQ(picture(cv),
	          "................\n"
	          "................\n"
	          "................\n"
	          "..####..........\n"
	          "..####..........\n"
	          "................\n"
	          "................\n"
	          "................\n");
	gr_free_sub_canvas(sub);
	// Index 3 * 16 + 2 is the sub-canvas's top left pixel; freeing the sub-canvas must leave the
	// parent's buffer in place.
	EXPECT_EQ(cv->cv_bitmap.bm_data[3 * 16 + 2], 7);
}

TEST_F(Canvas, NullSelectsTheScreenCanvas)
{
	use(4, 4);
	grs_screen screen{};
	grs_screen *saved = grd_curscreen;
	grd_curscreen = &screen;
	gr_set_current_canvas(nullptr);
	EXPECT_EQ(grd_curcanv, &screen.sc_canvas);
	// The local screen is about to go, so the old one is put back. grd_curcanv still points into
	// the local until TearDown clears it.
	grd_curscreen = saved;
}

// One horizontal line on a canvas of 12 x 3; both ends are inclusive and may come in either order.
struct scanline_case {
	int x1, x2, y;
	const char *row;  // the whole canvas row y, or empty when nothing may change anywhere
};

class Scanline : public Canvas, public ::testing::WithParamInterface<scanline_case> {};

TEST_P(Scanline, IsClippedToTheCanvas)
{
	use(12, 3);
	const scanline_case &c = GetParam();
	gr_scanline(c.x1, c.x2, c.y);
	std::string want = std::string(12, '.') + "\n";
	std::string all = want + want + want;
	// A row of the text is 13 characters with its newline, so row y starts at y * 13 and the
	// replacement leaves the newline alone. The cases with y outside the canvas have an empty row,
	// so a negative or too large offset is never formed.
	if (*c.row)
		all.replace(static_cast<std::size_t>(c.y) * 13, 12, c.row);
	EXPECT_EQ(picture(cv), all);
}

// Column 11 is the last one: a line from 11 to 40 leaves one pixel and a line from 12 to 40 leaves
// none.
INSTANTIATE_TEST_SUITE_P(Rows, Scanline,
                         ::testing::Values(scanline_case{10, 2, 1, "..#########."}, scanline_case{2, 10, 0, "..#########."},
                                           scanline_case{-5, 20, 2, "############"}, scanline_case{5, 5, 1, ".....#......"},
                                           scanline_case{11, 40, 1, "...........#"}, scanline_case{12, 40, 1, ""},
                                           scanline_case{-3, -1, 1, ""}, scanline_case{0, 11, -1, ""},
                                           scanline_case{0, 11, 3, ""}));

TEST_F(Canvas, FadedRectangleDarkensThroughItsFadeLevel)
{
	use(6, 4);
	for (int i = 0; i < FADE_TABLE_BYTES; ++i)
		gr_fade_table[i] = static_cast<uint8_t>(i / 256);  // level n darkens everything to n
	// Row 10 inverts the index instead, so the result tells which row was used: pixel (1, 1) holds
	// 70 and must become 185, while another row n would give n.
	for (int i = 0; i < 256; ++i)
		gr_fade_table[10 * 256 + i] = static_cast<uint8_t>(255 - i);
	for (int i = 0; i < 24; ++i)
		cv->cv_bitmap.bm_data[i] = static_cast<uint8_t>(i * 10);
	gr_settransblend(10, GR_BLEND_NORMAL);
	// The right edge, 8, lies past the last column, 5, and must be clipped. The current colour, 1,
	// must not appear: with a fade level set, the rectangle only maps the pixels already there.
	gr_rect(1, 1, 8, 2);
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 6; ++x) {
			int before = (y * 6 + x) * 10;
			int want = (y == 1 || y == 2) && x >= 1 ? 255 - before : before;
			EXPECT_EQ(cv->cv_bitmap.bm_data[y * 6 + x], want) << x << "," << y;
		}
}

TEST_F(Canvas, RectanglesAndBoxes)
{
	use(7, 6);
	gr_rect(4, 3, 1, 1);  // top below bottom: nothing
	EXPECT_EQ(lit(cv).size(), 0u);
	gr_urect(0, 0, 6, 5);  // no software form
	EXPECT_EQ(lit(cv).size(), 0u);
	// Clipped on the left and at the bottom, this leaves columns 0 to 1 of rows 4 to 5. The box
	// that follows draws an outline only, with its corners included.
	gr_rect(-2, 4, 1, 9);
	gr_ubox(2, 0, 6, 3);
	EXPECT_EQ(picture(cv),
	          "..#####\n"
	          "..#...#\n"
	          "..#...#\n"
	          "..#####\n"
	          "##.....\n"
	          "##.....\n");
	gr_clear_canvas(3);
	EXPECT_EQ(cv->cv_color, 3);
	// All 7 * 6 = 42 pixels are nonzero after a clear to colour 3.
	EXPECT_EQ(lit(cv).size(), 42u);
}

TEST_F(Canvas, PixelsAreClippedAtEveryEdge)
{
	use(5, 4);
	// Each point is just past an edge or a corner. Without a clip (5, 0) would land on byte 5,
	// which is pixel (0, 1), so several of these mistakes would show as lit pixels in the wrong
	// row.
	for (point p : std::vector<point>{{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {-1, -1}, {5, 4}, {4, -1}, {-1, 3}})
		gr_pixel(p.first, p.second);
	EXPECT_EQ(lit(cv).size(), 0u);
	for (point p : std::vector<point>{{0, 0}, {4, 0}, {0, 3}, {4, 3}})
		gr_pixel(p.first, p.second);
	gr_upixel(2, 1);
	grs_bitmap *sub = gr_create_sub_bitmap(&cv->cv_bitmap, 1, 2, 2, 2);
	// The sub-bitmap starts at (1, 2), so its (1, 1) is the canvas's (2, 3). The two calls after
	// it would hit (3, 2) and (1, 1), which must stay dark.
	gr_bm_pixel(sub, 1, 1, 9);
	gr_bm_pixel(sub, 2, 0, 9);   // right of the sub-bitmap, inside the canvas
	gr_bm_pixel(sub, 0, -1, 9);  // above it
	gr_free_sub_bitmap(sub);
	EXPECT_EQ(picture(cv),
	          "#...#\n"
	          "..#..\n"
	          ".....\n"
	          "#.#.#\n");
	EXPECT_EQ(cv->cv_bitmap.bm_data[3 * 5 + 2], 9);
}

// The screen canvas draws through OpenGL, so only its scanline writes the byte buffer; a
// canvas of any other type draws nothing.
class CanvasType : public ::testing::TestWithParam<int> {};

TEST_P(CanvasType, DrawsOnlyThroughItsOwnPath)
{
	const bool screen = GetParam() == BM_OGL;
	std::vector<uint8_t> buffer(8 * 4);
	grs_canvas cv;
	gr_init_canvas(&cv, buffer.data(), GetParam(), 8, 4);
	gr_set_current_canvas(&cv);
	gr_setcolor(1);
	gr_rect(0, 0, 7, 3);
	gr_pixel(1, 1);
	gr_ubox(0, 0, 7, 3);
	// gr_uline answers 2 for a canvas type it cannot draw on, and 0 for the screen; in both cases
	// the bytes stay untouched.
	EXPECT_EQ(gr_uline(0, 0, i2f(7), i2f(3)), screen ? 0 : 2);
	EXPECT_EQ(std::vector<uint8_t>(32, 0), buffer);
	// Row 2 starts at byte 16. Clipping -1 to 0 leaves columns 0 to 2, so three bytes of colour 1
	// add up to 3 and byte 19 stays 0.
	gr_scanline(-1, 2, 2);
	EXPECT_EQ(buffer[16] + buffer[17] + buffer[18] + buffer[19], screen ? 3 : 0);
	// The canvas and its buffer are locals of this test, so the global must let go of them here.
	grd_curcanv = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Types, CanvasType, ::testing::Values(BM_OGL, BM_RGB15),
                         [](const auto &info) { return std::string(info.param == BM_OGL ? "screen" : "other"); });

// The picture also sets the size of the canvas, so its rows must be equally long and each must end
// in a newline.
struct line_case {
	point a, b;
	const char *picture;
};

class Line : public Canvas, public ::testing::WithParamInterface<line_case> {};

TEST_P(Line, DrawsTheSamePixelsFromEitherEnd)
{
	const line_case &c = GetParam();
	std::string pic = c.picture;
	// The first newline gives the width, and each row takes w + 1 characters: "......\n.#####\n"
	// has 14, so w is 6 and h is 2.
	int w = static_cast<int>(pic.find('\n'));
	int h = static_cast<int>(pic.size()) / (w + 1);
	use(w, h);
	EXPECT_EQ(gr_uline(i2f(c.a.first), i2f(c.a.second), i2f(c.b.first), i2f(c.b.second)), 0);
	EXPECT_EQ(picture(cv), pic);
	// A blank canvas again, so that the second drawing cannot hide behind the pixels of the first.
	use(w, h);
	gr_uline(i2f(c.b.first), i2f(c.b.second), i2f(c.a.first), i2f(c.a.second));
	EXPECT_EQ(picture(cv), pic);
}

// In the line from (0, 0) to (4, 2), column 1 lies at height 0.5 and goes to row 0, while column 3
// lies at 1.5 and goes to row 2.
INSTANTIATE_TEST_SUITE_P(
	Pictures, Line,
	::testing::Values(line_case{{1, 1}, {5, 1}, "......\n.#####\n"}, line_case{{2, 0}, {2, 3}, "..#\n..#\n..#\n..#\n"},
	                  line_case{{0, 0}, {0, 0}, "#.\n..\n"}, line_case{{0, 0}, {3, 3}, "#...\n.#..\n..#.\n...#\n"},
	                  line_case{{3, 0}, {0, 3}, "...#\n..#.\n.#..\n#...\n"},
	                  line_case{{0, 0}, {7, 3}, "##......\n..##....\n....##..\n......##\n"},
	                  // Exact halves round towards the nearer end, so the line is point-symmetric.
	                  line_case{{0, 0}, {4, 2}, "##...\n..#..\n...##\n"},
	                  line_case{{0, 3}, {2, 0}, "..#\n.#.\n.#.\n#..\n"}));

TEST_F(Canvas, FractionalEndsAreCutToWholePixels)
{
	use(4, 3);
	// The fractions are dropped, not rounded: 1 + 0xFFFF/65536 becomes 1, 0.5 becomes 0, 3 +
	// 1/65536 becomes 3 and 2.25 becomes 2, so the line runs from (1, 0) to (3, 2).
	gr_uline(i2f(1) + 0xFFFF, 0x8000, i2f(3) + 1, i2f(2) + 0x4000);
	EXPECT_EQ(picture(cv), ".#..\n..#.\n...#\n");
}

// Every line between two points of a small grid: one pixel per step along the longer axis,
// each within half a pixel of the exact line, the same from both ends, and point-symmetric
// where the length along the longer axis is odd (no exact halves).
TEST_F(Canvas, EveryShortLineIsTheNearestPixelsAndSymmetric)
{
	const int n = 9;
	for (int x1 = 0; x1 < n; ++x1)
		for (int y1 = 0; y1 < n; ++y1)
			for (int x2 = 0; x2 < n; ++x2)
				for (int y2 = 0; y2 < n; ++y2) {
					use(n, n);
					gr_uline(i2f(x1), i2f(y1), i2f(x2), i2f(y2));
					std::set<point> px = lit(cv);
					use(n, n);
					gr_uline(i2f(x2), i2f(y2), i2f(x1), i2f(y1));
					ASSERT_EQ(lit(cv), px) << x1 << "," << y1 << " " << x2 << "," << y2;

					// From here a is the longer axis and b the shorter, so one set of checks
					// serves flat and steep lines. Equal lengths count as flat.
					const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
					const int a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
					const int da = a2 - a1, db = b2 - b1;
					ASSERT_EQ(px.size(), static_cast<std::size_t>(std::abs(da)) + 1);
					for (point p : px) {
						int a = steep ? p.second : p.first, b = steep ? p.first : p.second;
						// As a is the longer axis, da is 0 only when both ends are the same point.
						// The test below would then compare 0 with 0 whatever b is, so b is
						// checked directly.
						if (da == 0) {
							ASSERT_EQ(b, b1);
							continue;
						}
						// |b - (b1 + (a - a1) * db / da)| <= 1/2, in whole numbers.
						long off = static_cast<long>(b - b1) * da - static_cast<long>(a - a1) * db;
						// Multiplying through by da avoids a division. On (0, 0) to (4, 2), pixel
						// (1, 0) gives off = -2, and 4 <= 4 just passes as an exact half.
						ASSERT_LE(2 * std::abs(off), std::abs(da)) << x1 << "," << y1 << " " << x2 << "," << y2;
					}
					if (std::abs(da) % 2 == 1) {
						// Turning a pixel half round about the middle of the line must give
						// another of its pixels: on (0, 0) to (7, 3), (1, 0) needs (6, 3).
						for (point p : px)
							ASSERT_TRUE(px.count({x1 + x2 - p.first, y1 + y2 - p.second}))
								<< x1 << "," << y1 << " " << x2 << "," << y2;
					}
				}
}

// The result is 0 for a line drawn whole, 1 for one that was cut and 2 for one of which nothing is
// drawn.
struct clip_case {
	const char *name;
	double x1, y1, x2, y2;  // in pixels
	int result;
};

class LineClip : public Canvas, public ::testing::WithParamInterface<clip_case> {};

TEST_P(LineClip, TellsWhetherItCutOrSawNothing)
{
	use(10, 8);
	const clip_case &c = GetParam();
	// Converts pixels to 16.16 fixed point, rounding to the nearest step.
	auto f = [](double v) { return static_cast<fix>(std::lround(v * 65536)); };
	EXPECT_EQ(gr_line(f(c.x1), f(c.y1), f(c.x2), f(c.y2)), c.result);
	if (c.result == 2) {
		EXPECT_EQ(lit(cv).size(), 0u);
	} else {
		EXPECT_GT(lit(cv).size(), 0u);
	}
}

// The canvas is 10 x 8, so the last positions are 9 and 7, and 7.5 is already below it. The two
// corner cases overlap the canvas in x and in y, yet the line itself misses it.
// "through_the_whole_canvas" meets it only at (0, 0), which is enough for a 1.
// "ends_too_far_apart" would cross row 3, but its length of 40000 * 65536 does not fit a signed
// 32-bit number, and 2 is expected.
INSTANTIATE_TEST_SUITE_P(
	Lines, LineClip,
	::testing::Values(clip_case{"inside", 1, 1, 8.5, 6, 0}, clip_case{"on_the_edges", 0, 0, 9, 7, 0},
	                  clip_case{"wholly_above", -5, -3, 20, -0.5, 2}, clip_case{"wholly_below", 2, 7.5, 3, 30, 2},
	                  clip_case{"wholly_left", -0.1, -5, -9, 20, 2}, clip_case{"wholly_right", 9.5, 1, 30, 2, 2},
	                  clip_case{"past_the_top_left_corner", -6, 3, 3, -6, 2}, clip_case{"past_the_bottom_right_corner", 20, 5, 7, 18, 2},
	                  clip_case{"crossing_the_left_edge", -3, 2, 4, 2, 1}, clip_case{"crossing_the_right_edge", 4, 5, 12, 1, 1},
	                  clip_case{"crossing_the_top", 5, -2, 5, 3, 1}, clip_case{"crossing_the_bottom", 1, 3, 2, 8, 1},
	                  clip_case{"through_the_whole_canvas", -100, 120, 100, -120, 1},
	                  clip_case{"ends_too_far_apart", -20000, 3, 20000, 3, 2}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(LineClip, CutsMoveTheEndsAlongTheLine)
{
	use(10, 10);
	// The line is y = x + 4: it enters at (0, 4) and leaves at (5, 9), so six pixels remain and
	// the slope must survive the cuts.
	EXPECT_EQ(gr_line(i2f(-4), 0, i2f(12), i2f(16)), 1);
	EXPECT_EQ(picture(cv),
	          "..........\n"
	          "..........\n"
	          "..........\n"
	          "..........\n"
	          "#.........\n"
	          ".#........\n"
	          "..#.......\n"
	          "...#......\n"
	          "....#.....\n"
	          ".....#....\n");
	use(10, 10);
	EXPECT_EQ(gr_line(i2f(30), i2f(3), i2f(-30), i2f(3)), 1);
	EXPECT_EQ(lit(cv), (std::set<point>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}));
}

// Lines with ends all around a canvas drawn inside a larger one: nothing outside it changes,
// and what is drawn lies on the line.
TEST_F(LineClip, NeverDrawsOutsideTheCanvas)
{
	use(40, 36);
	grs_canvas *parent = cv;
	grs_canvas *sub = gr_create_sub_canvas(parent, 14, 12, 11, 9);
	// The fixed seed makes every run of a given build try the same lines.
	std::mt19937 rng(42);
	std::uniform_int_distribution<int> coord(-30 * 65536, 40 * 65536);
	for (int i = 0; i < 3000; ++i) {
		// The pixels are wiped in place because use() would free the buffer that the sub-canvas
		// looks into.
		std::memset(parent->cv_bitmap.bm_data, 0, 40 * 36);
		fix x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
		gr_set_current_canvas(sub);
		gr_setcolor(1);
		int result = gr_line(x1, y1, x2, y2);
		std::set<point> px = lit(parent);
		// The comparison with i2f(10) + 1 accepts exactly 10 and rejects the smallest fraction
		// beyond it. Only a line with both ends within these limits may give 0.
		const bool inside = x1 >= 0 && x2 >= 0 && y1 >= 0 && y2 >= 0 && x1 < i2f(10) + 1 && x2 < i2f(10) + 1 &&
		                    y1 < i2f(8) + 1 && y2 < i2f(8) + 1;
		ASSERT_EQ(result == 0, inside) << x1 << "," << y1 << " " << x2 << "," << y2;
		if (result == 2) {
			ASSERT_TRUE(px.empty());
		}
		const double ax = x1 / 65536.0, ay = y1 / 65536.0, bx = x2 / 65536.0, by = y2 / 65536.0;
		const double len = std::hypot(bx - ax, by - ay);
		for (point p : px) {
			ASSERT_TRUE(p.first >= 14 && p.first < 25 && p.second >= 12 && p.second < 21)
				<< p.first << "," << p.second << " from " << x1 << "," << y1 << " " << x2 << "," << y2;
			// Ends are cut to whole pixels, so a pixel's corner may lie up to 1.5 pixels off.
			double px_x = p.first - 14, px_y = p.second - 12;
			// Distance from the pixel to the endless line through both ends: the cross product
			// over the length. Two equal ends have no direction, so the division is skipped.
			// Pixels come from the parent, hence the shift by (14, 12) above.
			double d = len > 0 ? std::abs((bx - ax) * (ay - px_y) - (ax - px_x) * (by - ay)) / len : 0;
			ASSERT_LE(d, 1.5) << p.first << "," << p.second << " from " << x1 << "," << y1 << " " << x2 << "," << y2;
		}
	}
	// The sub-canvas must no longer be current when it is freed, and it goes before the parent
	// that TearDown frees.
	gr_set_current_canvas(parent);
	gr_free_sub_canvas(sub);
}

} // namespace
