// The 3D primitives inside a 3D frame on the screen, read back from the frame buffer: a view at
// the origin looking along +z, on a 640 x 480 screen (the 3D layer squeezes x by 3/4).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/3d.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/interp.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_texture.h"
#include "model_assembler.h"
#include "ogl_fixture.h"

namespace {

using ogl_test::rgb;

fix fl(double d)
{
	return static_cast<fix>(d * 65536.0);
}

using ogl_test::picture;

class View3d : public ogl_test::screen {
protected:
	std::array<g3_point, 4> corners{};
	std::array<g3_point *, 4> list{};
	const std::array<g3_uvl, 4> uvls{{{0, 0, F1_0}, {F1_0, 0, F1_0}, {F1_0, F1_0, F1_0}, {0, F1_0, F1_0}}};
	std::array<g3_lrgb, 4> lights{};

	void SetUp() override
	{
		screen::SetUp();
		lights.fill({F1_0, F1_0, F1_0});
		begin();
	}

	void TearDown() override
	{
		tmap_drawer_ptr = draw_tmap;
		screen::TearDown();
	}

	static void begin()
	{
		g3_start_frame();
		g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, F1_0);
	}

	// A rectangle at depth z from (x0, y0) to (x1, y1), its corners listed clockwise as seen
	// (facing the viewer), or the other way round.
	g3_point **quad(double x0, double y0, double x1, double y1, double z, bool facing = true)
	{
		const std::array<vms_vector, 4> at = {{{fl(x0), fl(y1), fl(z)},
		                                        {fl(x1), fl(y1), fl(z)},
		                                        {fl(x1), fl(y0), fl(z)},
		                                        {fl(x0), fl(y0), fl(z)}}};
		for (int i = 0; i < 4; ++i) {
			g3_rotate_point(corners[i], at[facing ? i : 3 - i]);
			list[i] = &corners[i];
		}
		return list.data();
	}

	// The screen pixel a view-space point lands on.
	static std::pair<int, int> projected(double x, double y, double z)
	{
		return {static_cast<int>((0.75 * x / z + 1.0) / 2.0 * 640.0),
		        479 - static_cast<int>((y / z + 1.0) / 2.0 * 480.0)};
	}

	static rgb at(double x, double y, double z)
	{
		auto [px, py] = projected(x, y, z);
		return pixel(px, py);
	}

	static rgb game_color(int index)
	{
		return {ogl_test::shade(gr_palette[index * 3]), ogl_test::shade(gr_palette[index * 3 + 1]),
		        ogl_test::shade(gr_palette[index * 3 + 2])};
	}
};

const rgb black{0, 0, 0};

TEST_F(View3d, FlatPolygonsTakeTheGamePaletteAndTheFadeAndFaceTheViewer)
{
	gr_palette[37 * 3 + 1] = 50;  // unlike the screen palette
	gr_setcolor(37);
	g3_draw_poly(4, quad(-2, -2, 2, 2, 10));
	EXPECT_EQ(r_polyc, 1);
	g3_draw_poly(4, quad(3, -2, 5, 2, 10, false));  // wound away from the viewer: culled
	gr_settransblend(11, GR_BLEND_NORMAL);
	g3_draw_poly(4, quad(-5, -2, -3, 2, 10));
	g3_end_frame();
	EXPECT_EQ(at(0, 0, 10), game_color(37));
	EXPECT_EQ(at(-1.9, 1.9, 10), game_color(37));
	EXPECT_EQ(at(0, 2.2, 10), black);
	EXPECT_EQ(at(4, 0, 10), black);
	const rgb faded = at(-4, 0, 10), full = game_color(37);
	EXPECT_NEAR(faded.g, full.g * 2 / 3.0, 1.01);
	EXPECT_NEAR(faded.b, full.b * 2 / 3.0, 1.01);
}

TEST_F(View3d, NearerPolygonHidesFartherOneDrawnAfterIt)
{
	gr_setcolor(10);
	g3_draw_poly(4, quad(-2, -2, 2, 2, 10));
	gr_setcolor(20);
	g3_draw_poly(4, quad(-8, -8, 8, 8, 20));
	g3_end_frame();
	EXPECT_EQ(at(0, 0, 10), game_color(10));
	EXPECT_EQ(at(6, 0, 20), game_color(20));
}

TEST_F(View3d, LinesTakeTheGamePaletteAtFullAlpha)
{
	gr_setcolor(50);
	gr_settransblend(20, GR_BLEND_NORMAL);
	g3_point a, b;
	g3_rotate_point(a, {fl(-3), fl(1.05), fl(10)});
	g3_rotate_point(b, {fl(3), fl(1.05), fl(10)});
	g3_draw_line(&a, &b);
	g3_end_frame();
	EXPECT_EQ(at(0, 1.05, 10), game_color(50));
}

TEST_F(View3d, TexturedPolygonsAreLitPerCornerUnlessTheBitmapIsFullBright)
{
	picture tex(2, 2, {60, 61, 62, 63});
	lights.fill({F1_0 / 2, F1_0, F1_0});
	g3_draw_tmap(4, quad(-4, -2, -1, 2, 10), uvls.data(), lights.data(), &tex.bm);
	picture bright(2, 2, {60, 61, 62, 63}, BM_FLAG_NO_LIGHTING);
	g3_draw_tmap(4, quad(1, -2, 4, 2, 10), uvls.data(), lights.data(), &bright.bm);
	EXPECT_EQ(r_tpolyc, 2);
	g3_end_frame();
	// Texture v runs down the screen: the top left quarter is the first pixel.
	const rgb top_left = texel_color(60), bottom_right = texel_color(63);
	EXPECT_EQ(at(-3.5, 1.5, 10), (rgb{(top_left.r + 1) / 2, top_left.g, top_left.b}));
	EXPECT_EQ(at(-1.5, -1.5, 10), (rgb{(bottom_right.r + 1) / 2, bottom_right.g, bottom_right.b}));
	EXPECT_EQ(at(1.5, 1.5, 10), top_left);
	EXPECT_EQ(at(3.5, -1.5, 10), bottom_right);
	EXPECT_EQ(at(3.5, 1.5, 10), texel_color(61));
}

TEST_F(View3d, CloakedDrawerDrawsBlackWithAlphaFromTheFadeAndOthersDrawNothing)
{
	gr_setcolor(100);
	g3_draw_poly(4, quad(-6, -3, 6, 3, 20));
	picture tex(1, 1, {63});
	tmap_drawer_ptr = draw_tmap_flat;
	gr_settransblend(16, GR_BLEND_NORMAL);
	g3_draw_tmap(4, quad(-4, -2, -1, 2, 10), uvls.data(), lights.data(), &tex.bm);
	EXPECT_EQ(tex.bm.gltexture, nullptr) << "the bitmap is not even uploaded";
	tmap_drawer_ptr = [](grs_bitmap *, int, g3_point **) {};
	g3_draw_tmap(4, quad(1, -2, 4, 2, 10), uvls.data(), lights.data(), &tex.bm);
	EXPECT_EQ(r_tpolyc, 0);
	g3_end_frame();
	const rgb behind = game_color(100), cloaked = at(-2.5, 0, 10);
	// Alpha 1 - 16 / 32: half of what is behind shows through.
	EXPECT_NEAR(cloaked.r, behind.r / 2.0, 1.01);
	EXPECT_NEAR(cloaked.b, behind.b / 2.0, 1.01);
	EXPECT_EQ(at(2.5, 0, 10), behind);
}

struct overlay_case {
	int orient;
	int top_left;  // the overlay pixel shown in the top left quarter
};

class Overlay : public View3d, public ::testing::WithParamInterface<overlay_case> {};

TEST_P(Overlay, TurnsByItsOrientationAndLetsTheBaseShowThroughSuperTransparentPixels)
{
	picture base(2, 2, {90, 91, 92, 93});
	// Overlay pixels 0 to 3 as 70 to 73, with a super-transparent hole in the middle.
	std::vector<uint8_t> pixels(16);
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			pixels[y * 4 + x] = static_cast<uint8_t>(70 + (y / 2) * 2 + x / 2);
	pixels[1 * 4 + 1] = pixels[1 * 4 + 2] = pixels[2 * 4 + 1] = pixels[2 * 4 + 2] = 254;
	picture overlay(4, 4, pixels, BM_FLAG_SUPER_TRANSPARENT);
	// As the renderer draws it: through the drawing table, which is the OpenGL one.
	g3_draw.draw_tmap_2(4, quad(-4, -4, 4, 4, 10), uvls.data(), lights.data(), &base.bm, &overlay.bm, GetParam().orient);
	EXPECT_EQ(r_tpolyc, 2);
	g3_end_frame();
	EXPECT_EQ(at(-3.5, 3.5, 10), texel_color(GetParam().top_left));
	EXPECT_EQ(at(-0.5, 0.5, 10), texel_color(90)) << "the base through the overlay's hole";
	EXPECT_EQ(at(0.5, -0.5, 10), texel_color(93));
}

INSTANTIATE_TEST_SUITE_P(Orientations, Overlay,
                         ::testing::Values(overlay_case{0, 70}, overlay_case{1, 71}, overlay_case{2, 73},
                                           overlay_case{3, 72}),
                         [](const auto &info) { return "orient" + std::to_string(info.param.orient); });

TEST_F(View3d, SpriteReachesTheFarEdgeOfItsPicture)
{
	// 33 x 16: the texture is 64 wide, the picture ends at u = 33 / 64.
	std::vector<uint8_t> pixels(33 * 16, 40);
	for (int y = 0; y < 16; ++y)
		pixels[y * 33 + 32] = 44;
	picture sprite(33, 16, pixels, BM_FLAG_TRANSPARENT);
	// At depth 10, half sizes of 2.75 (squeezed by 3/4 in x) and 4/3 make a texel 4 pixels square.
	g3_draw_bitmap({0, 0, fl(10)}, fl(2.75), fl(4 / 3.0), &sprite.bm);
	EXPECT_EQ(r_bitmapc, 1);
	g3_end_frame();
	const std::vector<std::pair<int, int>> lit = lit_pixels(0, 0, 639, 479);
	ASSERT_FALSE(lit.empty());
	int right = 0, bottom = 0;
	for (auto [x, y] : lit) {
		right = std::max(right, x);
		bottom = std::max(bottom, y);
	}
	EXPECT_EQ(pixel(right, 240), texel_color(44)) << "the last column of the picture";
	EXPECT_EQ(pixel(right - 6, 240), texel_color(40));
	EXPECT_EQ(right - lit.front().first + 1, 33 * 4);
	EXPECT_EQ(pixel(320, bottom), texel_color(40));
}

TEST_F(View3d, SphereIsARoundDiscInTheScreenPalette)
{
	gr_current_pal[77 * 3 + 1] = 60;  // unlike the game palette
	gr_setcolor(77);
	g3_point centre;
	g3_rotate_point(centre, {0, 0, fl(10)});
	g3_draw_sphere(&centre, fl(2));
	EXPECT_FALSE(dglIsEnabled(GL_CULL_FACE));
	g3_end_frame();
	// Radius 2 at depth 10: 48 pixels across both axes.
	EXPECT_EQ(pixel(320, 240), screen_color(77));
	for (auto [dx, dy] : std::vector<std::pair<int, int>>{{45, 0}, {-45, 0}, {0, 45}, {0, -45}, {31, 31}})
		EXPECT_EQ(pixel(320 + dx, 240 + dy), screen_color(77)) << dx << "," << dy;
	for (auto [dx, dy] : std::vector<std::pair<int, int>>{{51, 0}, {-51, 0}, {0, 51}, {0, -51}, {36, 36}})
		EXPECT_EQ(pixel(320 + dx, 240 + dy), black) << dx << "," << dy;
}

TEST_F(View3d, FrameOnASubCanvasDrawsWithinItAndEndsBackIn2D)
{
	g3_end_frame();
	grs_canvas sub;
	gr_init_sub_canvas(&sub, &grd_curscreen->sc_canvas, 100, 50, 200, 100);
	gr_set_current_canvas(&sub);
	r_polyc = 7;
	begin();
	EXPECT_EQ(r_polyc, 0);
	gr_setcolor(30);
	g3_draw_poly(4, quad(-100, -100, 100, 100, 10));
	g3_end_frame();
	EXPECT_EQ(lit_pixels(90, 40, 310, 160).size(), 200u * 100u);
	EXPECT_EQ(pixel(100, 50), game_color(30));
	EXPECT_EQ(pixel(299, 149), game_color(30));
	// 2D again: the whole screen, no depth test.
	gr_set_current_canvas(nullptr);
	gr_setcolor(31);
	gr_rect(0, 0, 0, 0);
	EXPECT_EQ(pixel(0, 0), screen_color(31));
	EXPECT_FALSE(dglIsEnabled(GL_DEPTH_TEST));
	EXPECT_FALSE(dglIsEnabled(GL_CULL_FACE));
}

} // namespace

// OpenGL's draw calls, counted on their way to the driver.
int draw_calls = 0;
decltype(dglDrawArrays) driver_draw_arrays = nullptr;

class Gathering : public View3d {
protected:
	void SetUp() override
	{
		View3d::SetUp();
		driver_draw_arrays = dglDrawArrays;
		dglDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
			++draw_calls;
			driver_draw_arrays(mode, first, count);
		};
		draw_calls = 0;
	}
	void TearDown() override
	{
		ogl_set_gathering(true);
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
		dglDrawArrays = driver_draw_arrays;
		View3d::TearDown();
	}

	// Every kind of primitive a frame holds, mixed so that each state change falls between
	// polygons: textures, wrap, blending, fade, a 2D box and an inverted one, a sprite and a line.
	void mixed_frame()
	{
		picture a(2, 2, {60, 61, 62, 63}), b(2, 2, {80, 81, 82, 83});
		picture overlay(2, 2, {254, 71, 72, 254}, BM_FLAG_SUPER_TRANSPARENT);
		picture sprite(4, 4, ogl_test::counting(16, 30), BM_FLAG_TRANSPARENT);
		gr_setcolor(10);
		g3_draw_poly(4, quad(-8, -6, 8, 6, 30));
		for (int i = 0; i < 6; ++i)
			g3_draw_tmap(4, quad(-6 + i, -2 + 0.3 * i, -3 + i, 2, 20 - i), uvls.data(), lights.data(), &a.bm);
		gr_settransblend(18, GR_BLEND_NORMAL);
		g3_draw_tmap(4, quad(-2, -3, 3, 1, 12), uvls.data(), lights.data(), &b.bm);
		g3_draw_tmap(4, quad(-1, -1, 4, 3, 11), uvls.data(), lights.data(), &a.bm);
		gr_settransblend(GR_FADE_OFF, GR_BLEND_ADDITIVE_A);
		gr_setcolor(40);
		g3_draw_poly(4, quad(-5, -5, 0, 0, 9));
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
		g3_draw_tmap_2(4, quad(2, -4, 6, 0, 8), uvls.data(), lights.data(), &b.bm, &overlay.bm, 1);
		gr_setcolor(55);
		gr_rect(300, 200, 340, 230);
		g3_draw_tmap(4, quad(-3, 0, 0, 3, 7), uvls.data(), lights.data(), &b.bm);
		ogl_invert_rect(100, 100, 400, 120);
		g3_draw_bitmap({fl(1), fl(2), fl(6)}, fl(1), fl(1), &sprite.bm);
		g3_point p0, p1;
		g3_rotate_point(p0, {fl(-4), fl(-3), fl(5)});
		g3_rotate_point(p1, {fl(4), fl(3), fl(5)});
		g3_draw_line(&p0, &p1);
		g3_draw_tmap(4, quad(-7, 3, -4, 5, 5), uvls.data(), lights.data(), &a.bm);
		g3_end_frame();
	}
};

TEST_F(Gathering, GivesTheFrameEachPolygonAloneGivesInFewerCalls)
{
	ogl_set_gathering(false);
	mixed_frame();
	const std::vector<uint8_t> alone = read_screen();
	const int alone_calls = draw_calls;

	dglClear(GL_COLOR_BUFFER_BIT);
	draw_calls = 0;
	ogl_set_gathering(true);
	begin();
	mixed_frame();
	const std::vector<uint8_t> gathered = read_screen();
	EXPECT_TRUE(alone == gathered) << "the gathered frame differs from the one drawn a polygon at a time";
	EXPECT_GT(lit_pixels(0, 0, 639, 479).size(), 50000u) << "the frame shows the scene";
	// Six polygons of one texture in a row go in one call.
	EXPECT_EQ(alone_calls - draw_calls, 5);
}

TEST_F(Gathering, DrawsWhatWaitsBeforeTheFrameIsReadOrShown)
{
	picture a(1, 1, {60});
	g3_draw_tmap(4, quad(-2, -2, 2, 2, 10), uvls.data(), lights.data(), &a.bm);
	g3_draw_tmap(4, quad(3, -2, 5, 2, 10), uvls.data(), lights.data(), &a.bm);
	EXPECT_EQ(draw_calls, 0) << "same state: both polygons wait";
	EXPECT_EQ(r_tpolyc, 2);
	g3_end_frame();
	EXPECT_EQ(draw_calls, 1);
	EXPECT_EQ(at(0, 0, 10), texel_color(60));
	EXPECT_EQ(at(4, 0, 10), texel_color(60));
}
