// The 2D primitives on the screen canvas and its sub-canvases, read back from the frame buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_texture.h"
#include "ogl_fixture.h"

namespace {

using ogl_test::rgb;
using pixels = std::vector<std::pair<int, int>>;

class Draw : public ogl_test::screen {
protected:
	// A member, not a local, because its address becomes the current canvas and must stay valid
	// after the helper returns.
	grs_canvas sub{};

	// A sub-canvas of the screen at (x, y), made current.
	void use_sub_canvas(int x, int y, int w, int h)
	{
		gr_init_sub_canvas(&sub, &grd_curscreen->sc_canvas, x, y, w, h);
		gr_set_current_canvas(&sub);
	}

	// Leaves the whole screen as the current canvas and its colour changed, so call
	// use_sub_canvas() after this, not before.
	void clear_to(int color)
	{
		gr_set_current_canvas(nullptr);
		gr_setcolor(color);
		gr_rect(0, 0, SWIDTH - 1, SHEIGHT - 1);
	}
};

// Every pixel of a rectangle, row by row.
pixels block(int x0, int y0, int x1, int y1)
{
	// Both corners are included, so block(2, 5, 9, 5) holds 8 pixels. The order matches
	// lit_pixels(), which lets the two lists be compared directly.
	pixels p;
	for (int y = y0; y <= y1; ++y)
		for (int x = x0; x <= x1; ++x)
			p.emplace_back(x, y);
	return p;
}

TEST_F(Draw, RectanglesCoverTheirPixelsEdgesIncluded)
{
	gr_setcolor(37);
	gr_rect(5, 7, 5, 7);
	EXPECT_EQ(pixel(5, 7), screen_color(37));
	EXPECT_EQ(lit_pixels(0, 0, 15, 15), (pixels{{5, 7}}));

	use_sub_canvas(100, 50, 20, 20);
	gr_rect(2, 3, 4, 4);
	// Corners (2, 3) and (4, 4) move by the canvas origin (100, 50) to (102, 53) and (104, 54);
	// the wider area read also catches spill.
	EXPECT_EQ(lit_pixels(95, 45, 130, 75), block(102, 53, 104, 54));
	// The canvas colour is looked up in the screen palette, not the game palette.
	gr_palette[37 * 3 + 1] = 5;
	// Green 21 is drawn as 85, while the game palette's 5 would give 20, so this one channel tells
	// which table was used.
	gr_current_pal[37 * 3 + 1] = 21;
	gr_rect(0, 0, 0, 0);
	EXPECT_EQ(pixel(100, 50).g, ogl_test::shade(21));
}

TEST_F(Draw, InvertingARectangleFlipsWhatIsInItAndNothingElse)
{
	gr_setcolor(37);
	gr_rect(4, 4, 9, 9);
	const rgb drawn = screen_color(37);
	use_sub_canvas(2, 2, 20, 20);
	// Canvas pixels 0 to 4 are screen pixels 2 to 6, which overlap the square drawn at 4 to 9 in 4
	// to 6. Black inside the area turns white.
	ogl_invert_rect(0, 0, 4, 4);
	const rgb inverted{255 - drawn.r, 255 - drawn.g, 255 - drawn.b};
	const rgb white{255, 255, 255};
	struct row {
		int x, y;
		rgb want;
	};
	// The rows cover both corners of the inverted area, its overlap with the square, the part of
	// the square beyond it, and black just outside.
	for (const row r : {row{2, 2, white}, row{3, 6, white}, row{4, 4, inverted}, row{6, 6, inverted},
	                    row{7, 7, drawn}, row{7, 4, drawn}, row{1, 1, rgb{0, 0, 0}}, row{8, 3, rgb{0, 0, 0}}})
		EXPECT_EQ(pixel(r.x, r.y), r.want) << r.x << ", " << r.y;
	// The operation ends with the call: drawing goes on as before.
	gr_setcolor(37);
	// The sub-canvas is still current, so this lands on screen pixel (2, 2), which the inversion
	// had left white.
	gr_rect(0, 0, 0, 0);
	EXPECT_EQ(pixel(2, 2), drawn);
}

TEST_F(Draw, LinesPointsAndBoxesCoverTheirPixels)
{
	gr_setcolor(37);
	gr_uline(i2f(2), i2f(5), i2f(9), i2f(5));
	EXPECT_EQ(lit_pixels(0, 0, 15, 15), block(2, 5, 9, 5));
	// Clearing between shapes keeps each list of lit pixels to one shape.
	dglClear(GL_COLOR_BUFFER_BIT);
	gr_uline(i2f(3), i2f(1), i2f(3), i2f(8));
	EXPECT_EQ(lit_pixels(0, 0, 15, 15), block(3, 1, 3, 8));
	dglClear(GL_COLOR_BUFFER_BIT);
	gr_uline(i2f(1), i2f(1), i2f(4), i2f(4));
	EXPECT_EQ(lit_pixels(0, 0, 15, 15), (pixels{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
	EXPECT_EQ(pixel(2, 2), screen_color(37));
	dglClear(GL_COLOR_BUFFER_BIT);
	gr_ubox(2, 2, 5, 4);
	EXPECT_EQ(lit_pixels(0, 0, 15, 15),
	          (pixels{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {5, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}));
	dglClear(GL_COLOR_BUFFER_BIT);

	use_sub_canvas(30, 40, 10, 10);
	gr_pixel(4, 6);
	gr_pixel(10, 0);  // outside the sub-canvas: clipped
	gr_setcolor(99);
	// Canvas row 2 is screen row 42, and the ends at -5 and 20 are cut to columns 30 to 39.
	gr_line(i2f(-5), i2f(2), i2f(20), i2f(2));  // clipped to the canvas's row
	EXPECT_EQ(pixel(34, 46), screen_color(37));
	pixels expected = block(30, 42, 39, 42);
	// Row 46 comes after row 42, so appending keeps the row order that the comparison needs.
	expected.emplace_back(34, 46);
	EXPECT_EQ(lit_pixels(20, 30, 60, 60), expected);
	EXPECT_EQ(pixel(35, 42), screen_color(99));
}

struct fade_case {
	int fade_level, blend;
	// The source share is ignored when additive_colour is set.
	double source_share, dest_share;  // of the drawn and the present colour
	bool additive_colour;             // the drawn colour weighs itself (source colour, one)
};

// gtest finds this by its name and argument type, and prints the case readably in failure
// messages.
void PrintTo(const fade_case &c, std::ostream *os)
{
	*os << "fade " << c.fade_level << " blend " << c.blend;
}

class Fade : public Draw, public ::testing::WithParamInterface<fade_case> {};

TEST_P(Fade, BlendsTheCanvasColourByItsFadeLevelAndBlendMode)
{
	const fade_case &c = GetParam();
	// Full red with a little green over green and blue: the shares show in every channel.
	clear_to(192);
	// With the fixture's palettes, below is (0, 194, 255) and colour is (255, 65, 0). At level 11
	// the expected mix is therefore (170, 108, 85).
	const rgb below = screen_color(192), colour = screen_color(127);
	gr_setcolor(127);
	gr_settransblend(c.fade_level, c.blend);
	gr_rect(10, 10, 19, 19);
	// For additive_colour each channel is its own weight: green 65 adds 65 * 65 / 255, about 17,
	// to the 194 below. The sum is capped at 255, as the frame buffer holds no more.
	auto expect = [&](int src, int dst) {
		const double s = c.additive_colour ? src / 255.0 : c.source_share;
		return std::min(255.0, src * s + dst * c.dest_share);
	};
	const rgb got = pixel(15, 15);
	// The margin allows one 8-bit step of rounding, plus a little for floating point.
	EXPECT_NEAR(got.r, expect(colour.r, below.r), 1.01) << got;
	EXPECT_NEAR(got.g, expect(colour.g, below.g), 1.01) << got;
	EXPECT_NEAR(got.b, expect(colour.b, below.b), 1.01) << got;
	// Outside the rectangle nothing changed.
	EXPECT_EQ(pixel(9, 15), below);
}

// The numbered levels follow a source share of 1 - level / 33: 11 gives 2/3, 22 gives 1/3 and 33
// gives nothing. Normal blending leaves the rest to the present colour; the additive modes keep
// that at full weight.
INSTANTIATE_TEST_SUITE_P(
	Levels, Fade,
	::testing::Values(fade_case{GR_FADE_OFF, GR_BLEND_NORMAL, 1.0, 0.0, false},
	                  fade_case{0, GR_BLEND_NORMAL, 1.0, 0.0, false},
	                  fade_case{33, GR_BLEND_NORMAL, 0.0, 1.0, false},
	                  fade_case{11, GR_BLEND_NORMAL, 2.0 / 3, 1.0 / 3, false},
	                  fade_case{22, GR_BLEND_ADDITIVE_A, 1.0 / 3, 1.0, false},
	                  fade_case{GR_FADE_OFF, GR_BLEND_ADDITIVE_C, 0.0, 1.0, true}),
	[](const auto &info) {
		// gtest requires unique names, so two cases can't share both level and blend.
		return "level" + std::to_string(info.param.fade_level) + "_blend" + std::to_string(info.param.blend);
	});

// A bitmap of w x h whose pixel (x, y) is first + y * w + x.
struct test_bitmap : ogl_test::picture {
	// The formula holds up to index 253, after which counting() starts again at 0.
	test_bitmap(int w, int h, int first = 10) : picture(w, h, ogl_test::counting(w * h, first)) {}
};

TEST_F(Draw, BitmapsShowTheirPixelsAndLeaveTransparentOnesAlone)
{
	// A background other than black tells a skipped pixel from one drawn black.
	clear_to(20);
	test_bitmap pic(5, 3);
	pic.data[1 * 5 + 2] = 255;
	gr_set_transparent(&pic.bm, 1);
	use_sub_canvas(40, 30, 100, 100);
	ogl_ubitmapm_cs(7, 9, 0, 0, &pic.bm, -1, F1_0);
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 5; ++x) {
			SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
			EXPECT_EQ(pixel(47 + x, 39 + y), x == 2 && y == 1 ? screen_color(20) : texel_color(10 + y * 5 + x));
		}
	// These lie just left of, right of and below the 5 x 3 picture, whose top left is at (47, 39).
	EXPECT_EQ(pixel(46, 39), screen_color(20));
	EXPECT_EQ(pixel(52, 39), screen_color(20));
	EXPECT_EQ(pixel(47, 42), screen_color(20));
}

TEST_F(Draw, SubBitmapsShowTheirPartOfTheRootsTexture)
{
	test_bitmap pic(5, 3);
	use_sub_canvas(40, 30, 100, 100);
	grs_bitmap part;
	// The part starts at (3, 1) in the root, so its corners show indices 18 and 24; an ignored
	// offset would show 10 first.
	gr_init_sub_bitmap(&part, &pic.bm, 3, 1, 2, 2);
	ogl_ubitmapm_cs(0, 0, 0, 0, &part, -1, F1_0);
	EXPECT_EQ(lit_pixels(40, 30, 44, 34), block(40, 30, 41, 31));
	EXPECT_EQ(pixel(40, 30), texel_color(10 + 5 + 3));
	EXPECT_EQ(pixel(41, 31), texel_color(10 + 10 + 4));
	EXPECT_EQ(pic.bm.gltexture, ogl_loadbmtexture(&part)) << "a sub-bitmap draws from its root's texture";
}

TEST_F(Draw, BitmapsStretchToTheCanvasOrAGivenSize)
{
	test_bitmap pic(2, 2);
	use_sub_canvas(10, 10, 8, 6);
	ogl_ubitmapm_cs(0, 0, -1, -1, &pic.bm, -1, F1_0);
	// Each texel covers a 4 by 3 block of the canvas.
	EXPECT_EQ(lit_pixels(0, 0, 30, 30), block(10, 10, 17, 15));
	// Columns 13 and 14, and rows 12 and 13, lie on either side of a texel border, so blending
	// between texels would show here.
	EXPECT_EQ(pixel(13, 12), texel_color(10));
	EXPECT_EQ(pixel(14, 12), texel_color(11));
	EXPECT_EQ(pixel(13, 13), texel_color(12));
	EXPECT_EQ(pixel(17, 15), texel_color(13));
	dglClear(GL_COLOR_BUFFER_BIT);
	ogl_ubitmapm_cs(1, 1, 4, 2, &pic.bm, -1, F1_0);
	EXPECT_EQ(lit_pixels(0, 0, 30, 30), block(11, 11, 14, 12));
}

TEST_F(Draw, ColourTintsTheBitmap)
{
	test_bitmap pic(1, 1, 63);  // game palette 63: (63, 0, 0) times 4
	// Makes the texel white, 252 in each channel, so that the result shows the tint's own
	// proportions.
	gr_palette[63 * 3 + 1] = 63;
	gr_palette[63 * 3 + 2] = 63;
	// The tint comes from the screen palette: (63, 21, 0) scales 252 to 252, 84 and 0.
	gr_current_pal[5 * 3] = 63;
	gr_current_pal[5 * 3 + 1] = 21;
	gr_current_pal[5 * 3 + 2] = 0;
	ogl_ubitmapm_cs(3, 3, 0, 0, &pic.bm, 5, F1_0);
	const rgb got = pixel(3, 3);
	EXPECT_NEAR(got.r, 252, 1);
	EXPECT_NEAR(got.g, std::lround(252 * 21 / 63.0), 1);
	EXPECT_EQ(got.b, 0);
}

TEST_F(Draw, BlitShowsASourceRectangleInTheScreenPalette)
{
	test_bitmap frame(6, 4);
	// The two palettes must differ at the pixels checked: index 18 gets another red here, and
	// index 26 another green in the game palette below.
	gr_current_pal[(10 + 1 * 6 + 2) * 3] = 40;
	gr_palette[(10 + 2 * 6 + 4) * 3 + 1] = 50;
	// Copies 3 x 2 pixels from (2, 1) in the source to (20, 30), so the corners checked are source
	// pixels (2, 1) and (4, 2).
	ogl_ubitblt_i(3, 2, 20, 30, 3, 2, 2, 1, &frame.bm, &grd_curscreen->sc_canvas.cv_bitmap, 0);
	EXPECT_EQ(lit_pixels(10, 20, 40, 40), block(20, 30, 22, 31));
	EXPECT_EQ(pixel(20, 30), texel_color(10 + 1 * 6 + 2, gr_current_pal));
	EXPECT_EQ(pixel(22, 31), texel_color(10 + 2 * 6 + 4, gr_current_pal));
	EXPECT_EQ(r_ubitbltc, 1);
	EXPECT_EQ(r_texcount, 0) << "the blit's texture lives for the one draw";
	// A rectangle reaching past the source draws nothing.
	ogl_ubitblt_i(3, 2, 50, 30, 3, 2, 4, 1, &frame.bm, &grd_curscreen->sc_canvas.cv_bitmap, 0);
	// Columns 4 to 6 were asked of a source that ends at column 5; the blit is dropped whole, not
	// trimmed.
	EXPECT_EQ(lit_pixels(45, 25, 60, 40), pixels{});
}

} // namespace
