// Text and whole pictures through OpenGL, read back from the frame buffer: where both paths draw
// alike (one-colour fonts without background) the screen shows what a memory canvas gets; the
// text scale, underlines, colour fonts, full-screen pictures and bitmaps on the screen.
#include <gtest/gtest.h>
#include <physfs.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "font_file.h"
#include "data/gamefont.h"
#include "graphics/bitblt.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "ui/console_window.h"
#include "ogl_fixture.h"
#include "palette_file.h"
#include "platform/window.h"

namespace {

using ogl_test::rgb;

// Draws text and pictures through OpenGL, reads the frame back and compares it pixel by pixel with
// a reference. For text the reference is mostly the same string drawn on a memory canvas of the
// screen's size, where index 0 means untouched; pictures are checked against computed or scaled
// pixels. Fonts are generated, written to a temporary directory and opened by bare name through
// PhysicsFS. Both drawing paths share the current canvas and the text scale, so the order of
// drawing and of changing the scale matters.
constexpr int INK = 200;

// Owns the temporary directory and the fonts opened from it, and supplies both drawing paths with
// their comparison.
class ScreenText : public ogl_test::screen {
protected:
	// Ends in a slash, so file names are appended directly.
	std::string root;

	void SetUp() override
	{
		ogl_test::screen::SetUp();
		// mkdtemp writes the chosen name over the X's, so this has to be a writable array.
		char tmpl[] = "/tmp/q-fontgl-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = std::string(tmpl) + "/";
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(root.c_str()));
		ASSERT_TRUE(PHYSFS_mount(root.c_str(), nullptr, 1));
		// The scale is global and one test leaves it at 2, so every test starts by restoring it.
		FNTScaleX = FNTScaleY = 1.0f;
		// With no small font set, the gap between lines comes from the font being drawn.
		font_hooks.small_font = nullptr;
	}
	void TearDown() override
	{
		// A font left open would be reloaded from its file by the next test's graphics start-up.
		for (grs_font *font : loaded)
			gr_close_font(font);
		// Files and graphics go down only after the fonts are closed; the base class started first
		// and so ends last.
		PHYSFS_deinit();
		std::filesystem::remove_all(root);
		ogl_test::screen::TearDown();
	}
	// Writes the design as a font file and opens it; reusing a name replaces the earlier file. The
	// caller checks the result for null.
	grs_font *load(const qtools::font_design &design, const char *name)
	{
		harness::write_file(root + name, qtools::write_font_file(design));
		grs_font *font = gr_init_font(name);
		loaded.push_back(font);
		return font;
	}
	// Fonts that TearDown must close. A test that closes one itself has to take it off this list,
	// or it would be closed twice.
	std::vector<grs_font *> loaded;
	// The text as a memory canvas of the screen's size gets it: palette indices, 0 where nothing.
	static std::vector<uint8_t> on_memory(grs_font *font, int x, int y, const char *text, int fg = INK)
	{
		// The same size as the screen, so clipping at the edges and centring come out alike on
		// both paths.
		grs_canvas *cv = gr_create_canvas(SWIDTH, SHEIGHT);
		std::memset(cv->cv_bitmap.bm_data, 0, static_cast<std::size_t>(SWIDTH) * SHEIGHT);
		gr_set_current_canvas(cv);
		// The font is stored in the current canvas, so the canvas must be chosen first.
		gr_set_curfont(font);
		// A background of -1 leaves the clear bits of a glyph unpainted, which keeps them 0 in the
		// picture.
		gr_set_fontcolor(fg, -1);
		gr_string(x, y, text);
		std::vector<uint8_t> out(cv->cv_bitmap.bm_data, cv->cv_bitmap.bm_data + static_cast<std::size_t>(SWIDTH) * SHEIGHT);
		// Leaves the canvas before it is freed, so nothing draws into released memory.
		gr_set_current_canvas(nullptr);
		gr_free_canvas(cv);
		return out;
	}
	static void on_screen(grs_font *font, int x, int y, const char *text, int fg = INK)
	{
		dglClear(GL_COLOR_BUFFER_BIT);
		// A null canvas selects the screen.
		gr_set_current_canvas(nullptr);
		gr_set_curfont(font);
		gr_set_fontcolor(fg, -1);
		gr_string(x, y, text);
	}
	// How many pixels of the screen differ from the memory picture, shown through `color` over
	// `background`, from row `first` on.
	template <class F> static int differences(const std::vector<uint8_t> &memory, F color, rgb background = {0, 0, 0}, int first = 0)
	{
		const std::vector<uint8_t> s = read_screen();
		int bad = 0;
		// The loop ends with the memory picture, so a caller can leave out the lower rows by
		// shortening it.
		for (std::size_t i = static_cast<std::size_t>(first) * SWIDTH; i < memory.size(); ++i) {
			rgb want = memory[i] ? color(memory[i]) : background;
			rgb got{s[i * 4], s[i * 4 + 1], s[i * 4 + 2]};
			bad += !(got == want);
		}
		return bad;
	}
	// Guards the comparisons: two blank pictures would agree as well.
	static int count_lit(const std::vector<uint8_t> &memory)
	{
		int n = 0;
		for (uint8_t v : memory)
			n += v != 0;
		return n;
	}
	// The frame as a PNG under the build tree, for a person to look at.
	static void save_png(const std::string &name)
	{
		const std::vector<uint8_t> s = read_screen();
		std::string ppm = "P6\n" + std::to_string(SWIDTH) + " " + std::to_string(SHEIGHT) + "\n255\n";
		// The screen has four bytes a pixel and a PPM three, so the fourth is skipped.
		for (std::size_t i = 0; i < s.size(); i += 4)
			ppm.append(reinterpret_cast<const char *>(&s[i]), 3);
		const std::string dir = harness::build_dir() + "/test-output/";
		std::filesystem::create_directories(dir);
		harness::write_file(dir + name + ".ppm", ppm);
		// Needs the convert program; if it cannot run, the test fails.
		EXPECT_EQ(harness::run_command({"convert", dir + name + ".ppm", dir + name + ".png"}), 0);
		std::filesystem::remove(dir + name + ".ppm");
	}
};

struct text_case {
	const char *name;
	// An x of 0x8000 asks for each line to be centred.
	int x, y;
	const char *text;
};

// ScreenText is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class OneColourText : public ScreenText, public ::testing::WithParamInterface<text_case> {};

TEST_P(OneColourText, ScreenShowsWhatAMemoryCanvasGets)
{
	for (qtools::font_kind kind : {qtools::font_kind::proportional, qtools::font_kind::kerned, qtools::font_kind::fixed}) {
		grs_font *font = load(qtools::design_font(kind), "f.fnt");
		ASSERT_NE(font, nullptr);
		const std::vector<uint8_t> memory = on_memory(font, GetParam().x, GetParam().y, GetParam().text);
		ASSERT_GT(count_lit(memory), 20);
		on_screen(font, GetParam().x, GetParam().y, GetParam().text);
		EXPECT_EQ(differences(memory, [this](int c) { return screen_color(c); }), 0) << static_cast<int>(kind);
		// The next kind is written to the same file name, so this font is closed and unlisted
		// first; it is the last one loaded.
		gr_close_font(font);
		loaded.pop_back();
	}
}

// The bottom case starts at row 474 of 480, so at most six rows of its glyphs are visible.
INSTANTIATE_TEST_SUITE_P(
	Strings, OneColourText,
	::testing::Values(text_case{"plain", 7, 11, "Quelvor: AVATAR, Tom & Wally. 0123456789 {x|y} ~_"},
	                  text_case{"symbols", 30, 200, "\x7f\x80\x81\x82 \x83\x85\x85\x86\x84 \x87\x88"},
	                  text_case{"colour_codes", 3, 300, "red \x01\x21" "green\x04 back \x02\x22" "same"},
	                  text_case{"centred_lines", 0x8000, 40, "First line here\nshort\n\nlast"},
	                  text_case{"left_edge", -9, 100, "Cut at the left"},
	                  text_case{"bottom_edge", 500, 474, "Cut below"}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenText, TextScaleStretchesGlyphsAndAdvances)
{
	// The font at twice the scale draws what its doubled design draws at scale 1.
	grs_font *small = load(qtools::design_font(qtools::font_kind::kerned, 1), "s.fnt");
	grs_font *large = load(qtools::design_font(qtools::font_kind::kerned, 2), "l.fnt");
	ASSERT_NE(small, nullptr);
	ASSERT_NE(large, nullptr);
	const char *text = "AVAST, Tom!\nWave";
	// Has to be drawn before the scale changes, because the memory path measures text with the
	// same scale.
	const std::vector<uint8_t> memory = on_memory(large, 20, 30, text);
	FNTScaleX = FNTScaleY = 2.0f;
	on_screen(small, 20, 30, text);
	EXPECT_EQ(differences(memory, [this](int c) { return screen_color(c); }), 0);
	save_png("font_scaled");
}

TEST_F(ScreenText, UnderlineIsACellWideBarUnderTheNextCharacter)
{
	grs_font *font = load(qtools::design_font(qtools::font_kind::proportional), "f.fnt");
	ASSERT_NE(font, nullptr);
	on_screen(font, 50, 60, "\x03I");
	// The bar is two rows high and starts two rows below the base line.
	const int bar = 60 + font->ft_baseline + 2;
	// Listed row by row, left to right, the order in which lit_pixels is expected to report them.
	// The screen's bar is ft_w + 1 pixels wide whatever the character, while a memory canvas
	// underlines only the glyph's own width, so the two paths cannot be compared here.
	std::vector<std::pair<int, int>> want;
	for (int y = bar; y <= bar + 1; ++y)
		for (int x = 50; x <= 50 + font->ft_w; ++x)
			want.emplace_back(x, y);
	// The searched columns reach past both ends of the bar, so one that is too long fails as well.
	EXPECT_EQ(lit_pixels(40, bar, 80, bar + 1), want);
	EXPECT_EQ(pixel(50, bar), screen_color(INK));
	EXPECT_EQ(pixel(50, 60), screen_color(INK)) << "the character itself is drawn";
}

TEST_F(ScreenText, ColourFontsShowTheirOwnColours)
{
	grs_font *font = load(qtools::design_font(qtools::font_kind::color), "c.fnt");
	ASSERT_NE(font, nullptr);
	const char *text = "Colour \x01\x21glyphs keep their colours";
	const std::vector<uint8_t> memory = on_memory(font, 12, 80, text);
	ASSERT_GT(count_lit(memory), 50);
	on_screen(font, 12, 80, text);
	// Neither the foreground colour nor the colour code in the string may alter these glyphs; each
	// pixel keeps its own palette entry.
	EXPECT_EQ(differences(memory, [this](int c) { return texel_color(c); }), 0);
	save_png("font_colour");
}

// A w x h picture whose pixel (x, y) is (x / 4 + y / 3) % 250.
grs_bitmap *pattern(int w, int h)
{
	grs_bitmap *bm = gr_create_bitmap(w, h);
	// The remainder keeps values below 250, so the transparent index 255 never appears and every
	// pixel is drawn.
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			bm->bm_data[y * w + x] = static_cast<uint8_t>((x / 4 + y / 3) % 250);
	return bm;
}

TEST_F(ScreenText, FullScreenPicturesCoverTheCanvas)
{
	grs_bitmap *small = pattern(320, 200);
	show_fullscr(small);
	const std::vector<uint8_t> s = read_screen();
	int bad = 0;
	// Sampling at the centre matters: screen row 2 gives 5 * 200 / 960 = 1, where 2 * 200 / 480
	// would give 0. Columns are simply doubled.
	for (int y = 0; y < 480; ++y)
		for (int x = 0; x < 640; ++x) {
			// 200 rows over 480: row y shows source row y * 200 / 480 (sampled at the pixel's centre).
			const int sy = (2 * y + 1) * 200 / 960, sx = x / 2;
			rgb want = texel_color(small->bm_data[sy * 320 + sx]);
			const uint8_t *p = &s[(static_cast<std::size_t>(y) * 640 + x) * 4];
			bad += !(rgb{p[0], p[1], p[2]} == want);
		}
	EXPECT_EQ(bad, 0);
	gr_free_bitmap(small);

	// Larger than the screen: through a scaled copy of the canvas's size.
	grs_bitmap *big = pattern(1024, 768);
	grs_bitmap *copy = gr_create_bitmap(640, 480);
	// The expected picture needs this scaler, as it picks other pixels than centre sampling: from
	// three rows to two it takes rows 1 and 2, where centres would take 0 and 2.
	gr_bitmap_scale_to(big, copy);
	// Clears the first picture, so that it cannot stand in for a missing second one.
	dglClear(GL_COLOR_BUFFER_BIT);
	show_fullscr(big);
	const std::vector<uint8_t> b = read_screen();
	bad = 0;
	for (std::size_t i = 0; i < 640u * 480u; ++i) {
		rgb want = texel_color(copy->bm_data[i]);
		bad += !(rgb{b[i * 4], b[i * 4 + 1], b[i * 4 + 2]} == want);
	}
	EXPECT_EQ(bad, 0);
	gr_free_bitmap(big);
	gr_free_bitmap(copy);
}

TEST_F(ScreenText, BitmapsDrawOnlyWhenTheyOverlapTheCanvas)
{
	grs_bitmap *bm = gr_create_bitmap(8, 4);
	std::memset(bm->bm_data, 77, 32);
	// Eight columns from -8 end at -1, just outside; from -7 only the last one lands on column 0.
	gr_bitmap(-8, 10, bm);
	EXPECT_TRUE(lit_pixels(0, 0, 20, 20).empty());
	gr_bitmap(-7, 10, bm);
	std::vector<std::pair<int, int>> column;
	for (int y = 10; y < 14; ++y)
		column.emplace_back(0, y);
	EXPECT_EQ(lit_pixels(0, 0, 20, 20), column);
	EXPECT_EQ(pixel(0, 10), texel_color(77));
	gr_free_bitmap(bm);
}

// Adds the game's own fonts and palette for the tests of whole screens.
class GameScreen : public ScreenText {
protected:
	void SetUp() override
	{
		// Must come first: it creates and mounts the directory that the font files go into.
		ScreenText::SetUp();
		for (const auto &[name, bytes] : qtools::game_font_files())
			harness::write_file(root + name, bytes);
		// A palette with black and white in it.
		qtools::palette_colors pal = qtools::cube_palette();
		std::copy(pal.begin(), pal.end(), gr_palette);
		// Loaded before the fonts, because colour fonts are mapped to the current palette as they
		// are read.
		gr_palette_load(gr_palette);
		GameArg.GfxHiresFonts = 1;
		gamefont_init();
		ASSERT_NE(Gamefonts[GFONT_SMALL], nullptr);
	}
	void TearDown() override
	{
		// Stops when a window refuses to close, since it would stay first and the loop would never
		// end.
		while (window *w = window_get_first())
			if (!window_close(w))
				break;
		// The game fonts are closed while the file system and graphics are still up.
		gamefont_close();
		screen_hooks = screen_hooks_t{};
		ScreenText::TearDown();
	}
};

TEST_F(GameScreen, ConsoleDarkensTheScreenAndShowsItsLinesUnderATitleBar)
{
	// A black screen would hide the dimming, so it is filled with a colour first.
	gr_setcolor(150);
	gr_rect(0, 0, SWIDTH - 1, SHEIGHT - 1);
	con_printf(CON_URGENT, "An urgent line\n");
	con_printf(CON_NORMAL, "A normal line\n");
	con_showup();
	window *w = window_get_front();
	ASSERT_NE(w, nullptr);
	// Sets the console fully open by hand, so a single draw event shows its final size.
	con_state = CON_STATE_OPEN;
	con_size = CON_WINDOW_LINES;
	event_record draw{};
	draw.type = EVENT_WINDOW_DRAW;
	window_send_event(w, draw);
	save_png("console");

	// 18 lines of the small font (20 high, 4 apart) and a gap: the console ends at row 436.
	const rgb behind = screen_color(150);
	EXPECT_EQ(pixel(300, 437), behind);
	const rgb dimmed = pixel(600, 300);
	// The console lets 7/33 of the colour behind it through: a channel of 99 becomes 21. The
	// tolerance of 1 covers rounding to whole bytes.
	for (auto [got, full] : {std::pair{dimmed.r, behind.r}, {dimmed.g, behind.g}, {dimmed.b, behind.b}})
		EXPECT_NEAR(got, full * 7.0 / 33.0, 1.0);
	EXPECT_EQ(pixel(600, 436), dimmed);
	EXPECT_EQ(pixel(600, 2), (rgb{0, 0, 0})) << "the title bar is opaque";

	// Each line as the small font draws it alone, in its level's colour.
	const int white = gr_find_closest_color(510, 510, 510), yellow = gr_find_closest_color(108, 108, 0);
	// The newest line sits one step of 24 above the bottom, at row 412, and the one before it at
	// 388.
	std::vector<uint8_t> lines = on_memory(Gamefonts[GFONT_SMALL], 1, 436 - 24, "A normal line", white);
	const std::vector<uint8_t> urgent = on_memory(Gamefonts[GFONT_SMALL], 1, 436 - 48, "An urgent line", yellow);
	// The two lines share no rows (the upper ends at 407), so at least one value is 0 in each pair
	// and the OR merges the pictures unchanged.
	for (std::size_t i = 0; i < lines.size(); ++i)
		lines[i] |= urgent[i];
	// Keeps rows 0 to 436, so the comparison stops at the console's last row; it starts at 25 to
	// leave out the title bar.
	lines.resize(static_cast<std::size_t>(437) * SWIDTH);
	EXPECT_EQ(differences(lines, [this](int c) { return screen_color(c); }, dimmed, 25), 0);
}

TEST_F(GameScreen, RenderStatisticsAreFourLinesAtTheLeftEdge)
{
	ogl_texture_stats();
	save_png("renderstats");
	// Lines of the small font 20 + 4 apart from row 4, from column 2 on.
	for (int i = 0; i < 4; ++i)
		EXPECT_FALSE(lit_pixels(2, 4 + 24 * i, 639, 4 + 24 * i + 19).empty()) << "line " << i;
	// These three bound the text: nothing above row 4, left of column 2, or from row 100 down,
	// which also rules out a fifth line.
	EXPECT_TRUE(lit_pixels(0, 0, 639, 3).empty());
	EXPECT_TRUE(lit_pixels(0, 0, 1, 479).empty());
	EXPECT_TRUE(lit_pixels(0, 4 + 24 * 4, 639, 479).empty());
	EXPECT_EQ(pixel(2, 4 + 8), screen_color(gr_find_closest_color(510, 510, 510))) << "the first character";
}

} // namespace
