// The end of a frame: the screen palette, the tint laid over the frame, the flip, the statistics
// lines and screenshots, whose files an independent reader (ImageMagick) decodes.
#include <gtest/gtest.h>
#include <physfs.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "graphics/3d.h"
#include "graphics/gr.h"
#include "graphics/interp.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "model_assembler.h"
#include "ogl_fixture.h"

namespace {

using ogl_test::rgb;

// One tint and its expected effect. The inputs r, g, b and gamma are palette steps, while add_r,
// add_g and add_b are the resulting amounts on the 0..255 scale.
struct tint_case {
	const char *name;
	int r, g, b, gamma;
	int add_r, add_g, add_b;  // 8-bit amounts added to every pixel
	// Expected state of do_pal_step after the step call: false means that there is no tint to lay
	// over the frame.
	bool drawn;
};

// GoogleTest finds this by its name and signature, and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const tint_case &c, std::ostream *os)
{
	*os << c.name;
}

class Tint : public ogl_test::screen, public ::testing::WithParamInterface<tint_case> {};

TEST_P(Tint, AddsTheStepsAndTheGammaToEveryPixel)
{
	const tint_case &c = GetParam();
	// The gamma goes in before the step call, because the step call takes it into account: with
	// steps of zero and a gamma of 2, do_pal_step is already set.
	gr_palette_gamma = static_cast<uint8_t>(c.gamma);
	gr_palette_step_up(c.r, c.g, c.b);
	EXPECT_EQ(do_pal_step != 0, c.drawn);
	gr_setcolor(100);
	gr_rect(0, 0, 9, 9);
	const rgb below = screen_color(100);
	ogl_do_palfx();
	// The sum saturates at 255 instead of wrapping, so a bright channel under a strong tint ends
	// at full intensity.
	EXPECT_EQ(pixel(5, 5), (rgb{std::min(255, below.r + c.add_r), std::min(255, below.g + c.add_g),
	                            std::min(255, below.b + c.add_b)}));
	// This pixel lies far outside the 10 x 10 rectangle, on black, so it shows the added amounts
	// themselves.
	EXPECT_EQ(pixel(300, 400), (rgb{c.add_r, c.add_g, c.add_b})) << "the whole screen is tinted";
}

// Steps are in 63rds of full intensity, with the gamma added to each: 2 gives 2 * 255 / 63 = 8, 3
// gives 12, 20 gives 81 and 5 gives 20. A step of -10 with gamma 3 makes -7, which counts as 0,
// and 70 is past 63, so it gives 255.
INSTANTIATE_TEST_SUITE_P(
	Steps, Tint,
	::testing::Values(tint_case{"none", 0, 0, 0, 0, 0, 0, 0, false},
	                  tint_case{"gamma_alone", 0, 0, 0, 2, 8, 8, 8, true},
	                  tint_case{"negative_step_stops_at_zero", -10, 0, 0, 3, 0, 12, 12, true},
	                  tint_case{"red_glow", 20, 5, 0, 0, 81, 20, 0, true},
	                  tint_case{"beyond_full", 70, 0, 0, 0, 255, 0, 0, true}),
	[](const auto &info) { return std::string(info.param.name); });

using Screen = ogl_test::screen;

// Whether the X server shows the colour at (x, y) of the test's screen, where the window is the
// only one, within `tries` looks (the server may take a moment after the swap).
bool window_shows(int x, int y, rgb expected, int tries = 20)
{
	// Holds '#', six hex digits and the terminating zero, exactly 8 bytes for components within
	// 0..255.
	char color[8];
	std::snprintf(color, sizeof color, "#%02X%02X%02X", expected.r, expected.g, expected.b);
	const std::string crop = "1x1+" + std::to_string(x) + "+" + std::to_string(y);
	for (int i = 0; i < tries; ++i) {
		std::string out;
		// ImageMagick's import grabs one pixel of the root window and writes it as text that
		// includes its #RRGGBB value in capitals, which is why the format above uses %02X.
		harness::run_command({"import", "-window", "root", "-crop", crop, "-depth", "8", "txt:-"}, &out,
		                     {{"DISPLAY", std::getenv("DISPLAY")}});
		if (out.find(color) != std::string::npos)
			return true;
		// With the default of 20 tries the pauses add up to about two seconds before the colour is
		// given up.
		SDL_Delay(100);
	}
	return false;
}

TEST_F(Screen, PaletteLoadCapsComponentsAndResetsTheTint)
{
	// A tint and a cached colour are set up first, and asserted, so that the checks after the load
	// prove a reset and not merely a state that was there from the start.
	gr_palette_step_up(10, 0, 0);
	ASSERT_EQ(do_pal_step, 1);
	gr_find_closest_color(10, 20, 30);
	ASSERT_GT(Num_computed_colors, 0);
	// The first three entries probe the cap of 63 from just above (64), far above (200) and
	// exactly on it (63). The 17 shows that a component in range is kept as it is.
	uint8_t pal[256 * 3] = {};
	pal[0] = 64;
	pal[1] = 200;
	pal[2] = 63;
	pal[3] = 17;
	gr_palette_load(pal);
	EXPECT_EQ(gr_current_pal[0], 63);
	EXPECT_EQ(gr_current_pal[1], 63);
	EXPECT_EQ(gr_current_pal[2], 63);
	EXPECT_EQ(gr_current_pal[3], 17);
	EXPECT_EQ(do_pal_step, 0);
	EXPECT_EQ(ogl_brightness_r, 0);
	EXPECT_EQ(Computed_colors[0].r, 255) << "the colour cache is emptied";
}

TEST_F(Screen, FlipShowsTheFrameAndClearsTheNextOne)
{
	gr_setcolor(100);
	gr_rect(0, 0, 9, 9);
	// A single look is enough, since black is what the window should show already and there is no
	// swap to wait for.
	EXPECT_TRUE(window_shows(5, 5, rgb{0, 0, 0}, 1)) << "nothing is shown before the flip";
	gr_flip();
	// This reads the new frame, while the window checks below look at the one just shown. Both are
	// needed to tell a swap from a mere clear.
	EXPECT_EQ(pixel(5, 5), (rgb{0, 0, 0}));
	// The frame drawn is the one the X server now shows in the window.
	EXPECT_TRUE(window_shows(5, 5, screen_color(100)));
	EXPECT_TRUE(window_shows(15, 15, rgb{0, 0, 0}));
}

TEST_F(Screen, StatisticsLinesCountTexturesAndBuffers)
{
	// Static because the hook below is a lambda without captures, which can reach a variable of
	// this function only if it has static storage. It is cleared next since its contents outlive
	// the test run.
	static std::vector<std::string> lines;
	lines.clear();
	screen_hooks.draw_render_stats = [](const char *const text[4]) { lines.assign(text, text + 4); };
	std::vector<uint8_t> pixels(300 * 200, 1);
	grs_bitmap a, b, c;
	for (grs_bitmap *bm : {&a, &b, &c})
		gr_init_bitmap(bm, BM_LINEAR, 0, 0, 300, 200, 300, pixels.data());
	// Transparency makes the first two bitmaps upload as RGBA, while the third stays RGB. The
	// flags must be set before the load, which picks the format.
	gr_set_transparent(&a, 1);
	gr_set_transparent(&b, 1);
	for (grs_bitmap *bm : {&a, &b, &c})
		ogl_loadbmtexture(bm);
	GameArg.DbgRenderStats = 1;
	r_polyc = r_tpolyc = r_bitmapc = r_ubitbltc = 0;  // nothing drawn since the frame began
	gr_flip();
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[0], "0 flat 0 tex 0 sprites 0 bitmaps");
	// 512 x 256 textures: two RGBA ones of 512K and an RGB one of 384K, of which the 300 x 200
	// pictures use 234K, 234K and 175K.
	EXPECT_EQ(lines[1], "3(2,1,0,0) 1408K(763K wasted) (3 postcachedtex)");
	std::smatch m;
	// Colour and depth sizes depend on the driver, so they are captured from the line and used to
	// work out the expected sizes instead of being fixed here.
	ASSERT_TRUE(std::regex_match(lines[2], m, std::regex(R"((\d+)bpp\(r8,g8,b8,a\d+\)x2=(\d+)K depth(\d+)=(\d+)K)")))
		<< lines[2];
	const long bpp = std::stol(m[1]), depth = std::stol(m[3]);
	EXPECT_GE(depth, 16);
	// The factor of 2 stands for the two colour buffers. At 32 bits a pixel that makes 640 * 480 *
	// 2 * 4 = 2457600 bytes, or 2400K.
	EXPECT_EQ(std::stol(m[2]), 640 * 480 * 2 * bpp / 8 / 1024);
	EXPECT_EQ(std::stol(m[4]), 640 * 480 * depth / 8 / 1024);
	// The bytes are added up before the division, so rounding happens once. 1441792 is the texture
	// total from above; with 32-bit colour and 24-bit depth the sum is 2400K + 900K + 1408K =
	// 4708K.
	EXPECT_EQ(lines[3], "total=" + std::to_string((640 * 480 * 2 * bpp / 8 + 640 * 480 * depth / 8 + 1441792) / 1024) + "K");
	for (grs_bitmap *bm : {&a, &b, &c})
		ogl_freebmtexture(bm);
	// The hook is global, so it is taken out again before other tests flip.
	screen_hooks.draw_render_stats = nullptr;
}

// Screenshots go to a fresh write directory.
class Shot : public ogl_test::screen {
protected:
	// Ends in a slash, so file names can be appended directly.
	std::string root;
	// What the hooks were called with, in order. Static for the sake of the capture-free hook
	// lambdas, and therefore cleared in SetUp.
	static inline std::vector<std::string> events;

	void SetUp() override
	{
		screen::SetUp();
		// mkdtemp overwrites the six X characters in place, so the template has to be a writable
		// array and not a string literal.
		char tmpl[] = "/tmp/q-shot-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = std::string(tmpl) + "/";
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(root.c_str()));
		// PhysicsFS does not search its write directory for reading by itself, so the same
		// directory is mounted as well. Files already there can then be found.
		ASSERT_TRUE(PHYSFS_mount(root.c_str(), nullptr, 1));
		events.clear();
		screen_hooks.hud_message = [](int cls, const char *text) {
			events.push_back("hud " + std::to_string(cls) + " " + text);
		};
		screen_hooks.stop_time = [] { events.push_back("stop"); };
		screen_hooks.start_time = [] { events.push_back("start"); };
		// Any index other than 204 gives "?", so a request for the wrong text shows up in the
		// recorded message.
		screen_hooks.game_text = [](int index) { return index == 204 ? "Screenshot saved as" : "?"; };
	}

	// Undoes SetUp in reverse: the hooks go back to their defaults, PhysicsFS lets go of the
	// directory before it is deleted, and the screen is closed last.
	void TearDown() override
	{
		screen_hooks = screen_hooks_t{};
		PHYSFS_deinit();
		std::filesystem::remove_all(root);
		screen::TearDown();
	}

	// The picture of a file, top row first, 3 bytes a pixel, as ImageMagick reads it (it keeps
	// a TGA's bottom-left origin as the picture's orientation, which -auto-orient applies).
	static std::vector<uint8_t> decode(const std::string &path, int *w = nullptr, int *h = nullptr)
	{
		std::string out;
		// A file that cannot be converted gives an empty picture, so callers check the size before
		// they index into it.
		if (harness::run_command({"convert", path, "-auto-orient", "-depth", "8", "rgb:-"}, &out) != 0)
			return {};
		if (w && h) {
			std::string size;
			harness::run_command({"identify", "-format", "%w %h", path}, &size);
			std::sscanf(size.c_str(), "%d %d", w, h);
		}
		return {out.begin(), out.end()};
	}

	// Drops the alpha of a frame read as RGBA and adds a tint to each channel, capped at 255, to
	// give the bytes expected in a file: with add = 8, 100 becomes 108 and 250 becomes 255.
	static std::vector<uint8_t> rgb_of(const std::vector<uint8_t> &rgba, int add = 0)
	{
		std::vector<uint8_t> out;
		for (std::size_t i = 0; i < rgba.size(); i += 4)
			for (int k = 0; k < 3; ++k)
				out.push_back(static_cast<uint8_t>(std::min(255, rgba[i + k] + add)));
		return out;
	}
};

using ogl_test::picture;

// Where the composite frame's model is drawn, and its six textures: checkers of two colours,
// full bright so that their texels show as they are.
constexpr int MODEL_X = 250, MODEL_Y = 330, MODEL_W = 160, MODEL_H = 130;

// Squares of 2 x 2 texels alternate between two indices 30 apart. Texture 0 uses 20 and 50,
// texture 5 uses 195 and 225; the twelve indices are all different and stay below 254 and 255,
// which can mean transparency.
int model_texel(int texture, int x, int y)
{
	return 20 + texture * 35 + 30 * ((x / 2 + y / 2) % 2);
}

// Everything the 2D and 3D layers draw, in one frame.
void draw_composite_frame()
{
	gr_clear_canvas(0);
	gr_setcolor(140);
	gr_rect(20, 20, 300, 200);
	gr_settransblend(16, GR_BLEND_NORMAL);
	gr_setcolor(63);
	gr_rect(200, 120, 420, 300);
	// Blending is canvas state that would carry over, so it is switched off before the lines and
	// the box, whose exact colour is checked later.
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
	gr_setcolor(255 - 63);
	for (int i = 0; i < 10; ++i)
		gr_line(i2f(330 + i * 20), i2f(20), i2f(620 - i * 20), i2f(460));
	gr_ubox(10, 10, 629, 469);
	static picture checker(16, 16, ogl_test::counting(16 * 16, 30));
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 16; ++x)
			if ((x / 4 + y / 4) % 2)
				checker.data[y * 16 + x] = 255;
	// The flag has to be in place before the first draw uploads the picture, or the squares of 255
	// would become an opaque colour.
	gr_set_transparent(&checker.bm, 1);
	grs_canvas sub;
	gr_init_sub_canvas(&sub, &grd_curscreen->sc_canvas, 40, 240, 200, 200);
	gr_set_current_canvas(&sub);
	// Enlarges 16 pixels to 128, so one texel covers 8 x 8 pixels. The position is relative to the
	// sub-canvas, whose corner is at (40, 240) on the screen.
	ogl_ubitmapm_cs(0, 0, 128, 128, &checker.bm, -1, F1_0);
	ogl_ubitmapm_cs(140, 0, 0, 0, &checker.bm, 200, F1_0);

	// A textured box, turned so that three of its faces show.
	static std::vector<std::unique_ptr<picture>> faces;
	static grs_bitmap *textures[6];
	if (faces.empty())
		for (int t = 0; t < 6; ++t) {
			std::vector<uint8_t> pixels(64);
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 8; ++x)
					pixels[y * 8 + x] = static_cast<uint8_t>(model_texel(t, x, y));
			// The texture table keeps pointers into these pictures. Holding them by unique_ptr
			// keeps their addresses the same when the vector grows.
			faces.push_back(std::make_unique<picture>(8, 8, pixels, BM_FLAG_NO_LIGHTING));
			textures[t] = &faces.back()->bm;
		}
	static std::vector<uint8_t> model;
	if (model.empty()) {
		const qtools::assembled_model m =
			qtools::assemble(qtools::box({-F1_0, -F1_0, -F1_0}, {F1_0, F1_0, F1_0}, {true, 0}));
		model.assign(m.bytes.begin(), m.bytes.end());
	}
	static g3_point points[16];
	g3_set_interp_points(points, 16);
	grs_canvas view;
	gr_init_sub_canvas(&view, &grd_curscreen->sc_canvas, MODEL_X, MODEL_Y, MODEL_W, MODEL_H);
	gr_set_current_canvas(&view);
	g3_start_frame();
	g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, F1_0);
	const vms_angles turn{0x1200, 0, 0x1a00};
	// The centre of the box lies 2.5 units ahead of the eye. Its corners are at most 1.73 units
	// from the centre, so the whole box stays in front of the eye at any turn.
	g3_start_instance_angles({0, 0, 5 * F1_0 / 2}, &turn);
	g3_draw_polygon_model(model.data(), textures, {}, {F1_0, F1_0, F1_0}, {});
	g3_done_instance();
	g3_end_frame();
	// The current canvas must not be left pointing at view, which goes away when this function
	// returns.
	gr_set_current_canvas(nullptr);
}

TEST_F(Shot, FileHoldsTheFrameWithItsTintAsAnIndependentReaderSeesIt)
{
	draw_composite_frame();
	// Read before the gamma is set, so this is the untinted frame that the file's contents are
	// compared with after adding the tint.
	const std::vector<uint8_t> frame = read_screen();
	gr_palette_gamma = 2;
	gr_palette_step_up(0, 0, 0);
	save_screen_shot(1);
	EXPECT_FALSE(std::filesystem::exists(root + "screenshots/scrn0000.tga")) << "the shot waits for the flip";
	gr_flip();
	const std::string file = root + "screenshots/scrn0000.tga";
	ASSERT_TRUE(std::filesystem::exists(file));
	// A TGA header of 18 bytes followed by 3 bytes a pixel, uncompressed: 921618 bytes.
	EXPECT_EQ(std::filesystem::file_size(file), 18u + 640u * 480u * 3u);
	int w = 0, h = 0;
	const std::vector<uint8_t> decoded = decode(file, &w, &h);
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 480);
	ASSERT_EQ(decoded.size(), 640u * 480u * 3u);
	// A gamma of 2 adds 2/63 of full intensity to every channel.
	EXPECT_TRUE(decoded == rgb_of(frame, 8)) << "the file differs from the frame buffer";
	EXPECT_EQ(events, (std::vector<std::string>{"stop", "start"})) << "a silent shot shows no message";

	// The picture for a person to look at, and a few of its pixels.
	const std::filesystem::path out = harness::build_dir() + "/test-output/ogl_composite.png";
	std::filesystem::create_directories(out.parent_path());
	ASSERT_EQ(harness::run_command({"convert", file, "-auto-orient", out.string()}), 0);
	const std::vector<uint8_t> png = decode(out.string());
	ASSERT_EQ(png.size(), decoded.size());
	auto at = [&](int x, int y) {
		const uint8_t *p = png.data() + (static_cast<std::size_t>(y) * 640 + x) * 3;
		return rgb{p[0], p[1], p[2]};
	};
	auto tinted = [](rgb c) { return rgb{std::min(255, c.r + 8), std::min(255, c.g + 8), std::min(255, c.b + 8)}; };
	EXPECT_EQ(at(25, 25), tinted(screen_color(140)));
	EXPECT_EQ(at(10, 100), tinted(screen_color(255 - 63))) << "the box's left edge";
	EXPECT_EQ(at(40 + 2, 240 + 2), tinted(texel_color(30))) << "the checker's first texel, 8 times enlarged";
	// Pixel (11, 17) of the enlarged picture falls in texel column 11 / 8 = 1 and row 17 / 8 = 2,
	// which holds index 30 + 2 * 16 + 1 = 63.
	EXPECT_EQ(at(40 + 8 + 3, 240 + 16 + 1), tinted(texel_color(30 + 2 * 16 + 1)));
	// Pixel (40, 8) is texel (5, 1), in the second 4 x 4 square of the top row, which was filled
	// with 255.
	EXPECT_EQ(at(40 + 40, 240 + 8), tinted(screen_color(0))) << "a transparent square shows the background";
	EXPECT_EQ(at(5, 5), tinted(screen_color(0))) << "outside the box";
	// The model's middle shows a texel of one of its faces; its canvas's corner the background.
	const rgb middle = at(MODEL_X + MODEL_W / 2, MODEL_Y + MODEL_H / 2);
	bool face_texel = false;
	for (int t = 0; t < 6; ++t)
		for (int k = 0; k < 2; ++k)
			face_texel = face_texel || middle == tinted(texel_color(model_texel(t, k, 0)));
	EXPECT_TRUE(face_texel) << middle;
	EXPECT_EQ(at(MODEL_X + 2, MODEL_Y + 2), tinted(screen_color(0)));
}

TEST_F(Shot, NumbersPastExistingFilesAndTellsThePlayer)
{
	// The gap at 0002 shows that the first free number is taken, and 0003 that the search goes on
	// past a later file, to 0004.
	for (const char *name : {"scrn0000.tga", "scrn0001.tga", "scrn0003.tga"})
		harness::write_file(root + "screenshots/" + name, "taken");
	save_screen_shot(0);
	gr_flip();
	// The flip in between completes the first shot, so its file exists when the second one looks
	// for a free number.
	save_screen_shot(0);
	gr_flip();
	EXPECT_EQ(harness::read_file(root + "screenshots/scrn0003.tga"), "taken");
	EXPECT_EQ(std::filesystem::file_size(root + "screenshots/scrn0002.tga"), 18u + 640u * 480u * 3u);
	EXPECT_EQ(std::filesystem::file_size(root + "screenshots/scrn0004.tga"), 18u + 640u * 480u * 3u);
	EXPECT_EQ(events, (std::vector<std::string>{"stop", "hud 1 Screenshot saved as 'scrn0002.tga'", "start", "stop",
	                                            "hud 1 Screenshot saved as 'scrn0004.tga'", "start"}));
}

TEST_F(Shot, WithoutPixelReadsOnlyTheMessageIsShown)
{
	// Without pixel reads a request is turned down at once: the loud one leaves a message, the
	// silent one nothing. The flip then finds no shot to take, so time is not stopped and no
	// directory is made.
	GameArg.DbgGlReadPixelsOk = 0;
	save_screen_shot(0);
	save_screen_shot(1);
	gr_flip();
	EXPECT_FALSE(std::filesystem::exists(root + "screenshots"));
	EXPECT_EQ(events, std::vector<std::string>{"hud 1 glReadPixels not supported on your configuration"});
}

TEST_F(Shot, FileThatCannotBeCreatedIsLoggedAndTimeRestarts)
{
	// A plain file occupies the directory's name, so the picture cannot be created below it.
	harness::write_file(root + "screenshots", "a file where the directory should be");
	save_screen_shot(1);
	gr_flip();
	int level = 0;
	EXPECT_EQ(ogl_test::logged("Could not create TGA file to dump screenshot!", &level), 1);
	EXPECT_EQ(level, CON_URGENT);
	// The clock that was stopped for the shot has to start again on the failure path too, or the
	// game would stand still.
	EXPECT_EQ(events, (std::vector<std::string>{"stop", "start"}));
}

} // namespace
