// The game fonts chosen by screen size with their text scale, and palettes loaded by name with
// what they switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fatal.h"
#include "font_file.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "game/game.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "platform/window.h"
#include "graphics/rle.h"
#include "view/gauges.h"
#include "palette_file.h"
#include "pig_writer.h"
#include "util/args.h"
#include "util/config.h"
#include "util/vfs_fixture.h"

namespace {

// The two heights differ so that a loaded font's ft_h alone tells which of its files it came from.
constexpr int LOW_HEIGHT = 10, HIGH_HEIGHT = 20;

// Starts each test from the same settings: high-resolution fonts allowed, no fixed font, no
// filtering, both scales 1 and no game window. No font is loaded here; a test picks its screen
// with screen_of and loads the fonts itself.
class GameFonts : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		for (const auto &[name, bytes] : qtools::game_font_files())
			put(name, bytes);
		GameArg.GfxHiresFonts = 1;
		GameArg.GfxFixedFont = 0;
		GameCfg.TexFilt = 0;
		FNTScaleX = FNTScaleY = 1.0f;
		Game_wind = nullptr;
	}
	void TearDown() override
	{
		gamefont_close();
		// Both globals may point at this fixture's screen member, so they are cleared before it is
		// destroyed.
		grd_curcanv = nullptr;
		grd_curscreen = nullptr;
		vfs::TearDown();
	}
	// A screen record of the size, with its own pixels, current.
	void screen_of(int w, int h)
	{
		// The buffer gets its size before the canvas takes its address. A second call may move it,
		// which is why the canvas is set up anew each time.
		pixels.assign(static_cast<std::size_t>(w * h), 0);
		screen = {};
		gr_init_canvas(&screen.sc_canvas, pixels.data(), BM_OGL, w, h);
		screen.sc_w = static_cast<int16_t>(w);
		screen.sc_h = static_cast<int16_t>(h);
		grd_curscreen = &screen;
		gr_set_current_canvas(nullptr);
	}
	// One height per entry of Gamefonts, in font order, with 0 for a font that is not loaded, so
	// one comparison covers the whole set.
	std::vector<int> heights() const
	{
		std::vector<int> out;
		for (const grs_font *f : Gamefonts)
			out.push_back(f ? f->ft_h : 0);
		return out;
	}
	grs_screen screen{};
	std::vector<uint8_t> pixels;
};

struct choice_case {
	const char *name;
	int w, h;
	bool lowresfont, filter;
	int height;    // of every loaded font
	float scale;   // both scales
};

class GameFontChoice : public GameFonts, public ::testing::WithParamInterface<choice_case> {};

TEST_P(GameFontChoice, LoadsTheLargestFittingFontsAndScalesThemEvenly)
{
	const choice_case &c = GetParam();
	// The settings are in place before gamefont_init, since the choice made there depends on them.
	GameArg.GfxHiresFonts = !c.lowresfont;
	GameCfg.TexFilt = c.filter;
	screen_of(c.w, c.h);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, c.height));
	EXPECT_FLOAT_EQ(FNTScaleX, c.scale);
	EXPECT_FLOAT_EQ(FNTScaleY, c.scale);
}

// The expected scale is the smaller ratio of the screen to the size the fonts are made for,
// 640x480 or 320x200. 1280x720 gives min(2, 1.5) = 1.5, and lowres 1024x768 gives min(3.2, 3.84) =
// 3.2. Without filtering the fraction is dropped: 1920x1080 gives 2.25, so 2. 600x450 is too small
// for the high fonts and gets 600 / 320 = 1.875.
INSTANTIATE_TEST_SUITE_P(
	Screens, GameFontChoice,
	::testing::Values(choice_case{"s640x480", 640, 480, false, true, HIGH_HEIGHT, 1.0f},
	                  choice_case{"s800x600_filtered", 800, 600, false, true, HIGH_HEIGHT, 1.25f},
	                  choice_case{"s800x600", 800, 600, false, false, HIGH_HEIGHT, 1.0f},
	                  choice_case{"s1280x720_filtered", 1280, 720, false, true, HIGH_HEIGHT, 1.5f},
	                  choice_case{"s1920x1080", 1920, 1080, false, false, HIGH_HEIGHT, 2.0f},
	                  choice_case{"lowres_1024x768_filtered", 1024, 768, true, true, LOW_HEIGHT, 3.2f},
	                  choice_case{"lowres_1024x768", 1024, 768, true, false, LOW_HEIGHT, 3.0f},
	                  choice_case{"s600x450_filtered", 600, 450, false, true, LOW_HEIGHT, 1.875f},
	                  choice_case{"s320x200", 320, 200, false, false, LOW_HEIGHT, 1.0f}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GameFonts, FixedFontKeepsTheScaleAndSmallScreensAreFatal)
{
	GameArg.GfxFixedFont = 1;
	GameCfg.TexFilt = 1;
	// This is exactly twice 640x480, so a scale that ignored the fixed setting would be 2 and show
	// up below.
	screen_of(1280, 960);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, HIGH_HEIGHT));
	EXPECT_FLOAT_EQ(FNTScaleX, 1.0f);
	// 300x180 is smaller than even the 320x200 size, so no font fits and the choice ends in the
	// fatal error.
	EXPECT_EQ(fatal_message_of([] { gamefont_choose_game_font(300, 180); }), "Error: no gamefont found for 300x180\n");
}

TEST_F(GameFonts, AFontMissingItsHighResolutionFileTakesTheLowOne)
{
	std::filesystem::remove(root + "font2-3h.fnt");
	screen_of(800, 600);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>({HIGH_HEIGHT, HIGH_HEIGHT, HIGH_HEIGHT, LOW_HEIGHT, HIGH_HEIGHT}));
	// The index 0 chosen with the first font means its high-resolution file. This font's list
	// holds just the low one, so the same index 0 picks that.
	EXPECT_EQ(font_conf[GFONT_MEDIUM_3].cur, 0);
	// On a small screen the choice carried over from the first font is its second file, which
	// this font does not have: its low-resolution file stands in.
	gamefont_close();
	screen_of(320, 200);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, LOW_HEIGHT));
	EXPECT_EQ(font_conf[GFONT_MEDIUM_3].cur, -1);
	EXPECT_EQ(font_conf[GFONT_SMALL].cur, 1);
}

TEST_F(GameFonts, TheScaleComesFromTheChosenSizeWhicheverFontLacksIt)
{
	// The last font without its high-resolution file: it takes its low one at the others' size.
	std::filesystem::remove(root + "font3-1h.fnt");
	screen_of(640, 480);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>({HIGH_HEIGHT, HIGH_HEIGHT, HIGH_HEIGHT, HIGH_HEIGHT, LOW_HEIGHT}));
	// Had the scale come from the last font's 320x200 file, it would be min(640 / 320, 480 / 200)
	// = 2.
	EXPECT_FLOAT_EQ(FNTScaleX, 1.0f);
	EXPECT_FLOAT_EQ(FNTScaleY, 1.0f);
	GameCfg.TexFilt = 1;
	// Choosing again must still scale from 640x480: 800 / 640 = 1.25, where the low file would
	// give 2.5.
	gamefont_choose_game_font(800, 600);
	EXPECT_FLOAT_EQ(FNTScaleX, 1.25f);
}

// The first half of a font file: its header is whole, its glyphs are not.
std::string half_of(const std::string &bytes)
{
	return bytes.substr(0, bytes.size() / 2);
}

TEST_F(GameFonts, ADamagedHighResolutionFileGivesWayToTheLowOne)
{
	// The file is still there to be found, so the fallback has to come from the failed load and
	// not from a missing name.
	put("font2-1h.fnt", half_of(get("font2-1h.fnt")));
	screen_of(640, 480);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>({HIGH_HEIGHT, LOW_HEIGHT, HIGH_HEIGHT, HIGH_HEIGHT, HIGH_HEIGHT}));
	// The low file stands in here too, hence -1, while the scale stays that of the chosen 640x480.
	EXPECT_EQ(font_conf[GFONT_MEDIUM_1].cur, -1);
	EXPECT_FLOAT_EQ(FNTScaleX, 1.0f);
}

// The files in damaged are cut in half and those in removed deleted before the load; message is
// the whole fatal text expected.
struct unloadable_case {
	const char *name;
	std::vector<std::string> damaged, removed;
	const char *message;
};

class UnloadableGameFont : public GameFonts, public ::testing::WithParamInterface<unloadable_case> {};

TEST_P(UnloadableGameFont, IsFatalNamingItsFiles)
{
	const unloadable_case &c = GetParam();
	for (const std::string &name : c.damaged)
		put(name, half_of(get(name)));
	for (const std::string &name : c.removed)
		std::filesystem::remove(root + name);
	screen_of(640, 480);
	EXPECT_EQ(fatal_message_of([] { gamefont_init(); }), c.message);
}

// Both names appear when a high-resolution file is present but damaged, even if the low one is
// missing. With no high-resolution file, the message names the low one alone.
INSTANTIATE_TEST_SUITE_P(
	Files, UnloadableGameFont,
	::testing::Values(
		unloadable_case{"both_damaged", {"font2-1h.fnt", "font2-1.fnt"}, {}, "Error: Cannot load game font font2-1h.fnt or font2-1.fnt\n"},
		unloadable_case{"high_damaged_low_missing", {"font3-1h.fnt"}, {"font3-1.fnt"},
		                "Error: Cannot load game font font3-1h.fnt or font3-1.fnt\n"},
		unloadable_case{"both_missing", {}, {"font2-2h.fnt", "font2-2.fnt"}, "Error: Cannot load game font font2-2.fnt\n"},
		unloadable_case{"first_font_missing", {}, {"font1-1h.fnt", "font1-1.fnt"}, "Error: Cannot load game font font1-1.fnt\n"},
		unloadable_case{"low_damaged_alone", {"font2-3.fnt"}, {"font2-3h.fnt"}, "Error: Cannot load game font font2-3.fnt\n"}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GameFonts, ModeChangesReloadAndCloseUnloads)
{
	gamefont_choose_game_font(640, 480);
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, 0)) << "nothing before the fonts are set up";
	screen_of(320, 200);
	gamefont_init();
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, LOW_HEIGHT));
	// The screen record is still 320x200, so the high fonts show that the size comes from the
	// arguments.
	gamefont_choose_game_font(1024, 768);
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, HIGH_HEIGHT));
	// The small font sets the line gap and the text-screen spacing.
	ASSERT_NE(font_hooks.small_font, nullptr);
	EXPECT_EQ(font_hooks.small_font(), Gamefonts[GFONT_SMALL]);
	// At 1024x768 without filtering the scale is 1 and drops out of both results. Vertically, 20 /
	// 5 = 4 per unit, so two units are 8.
	EXPECT_FLOAT_EQ(space_x(3), 3.0f * (Gamefonts[GFONT_SMALL]->ft_w / 7));
	EXPECT_FLOAT_EQ(space_y(2), 2.0f * (HIGH_HEIGHT / 5));
	gamefont_close();
	EXPECT_EQ(heights(), std::vector<int>(MAX_FONTS, 0));
}

// The window is needed for its canvas, not for its events, so the handler does nothing.
int ignore_events(window *, const event_record *, void *)
{
	return 0;
}

TEST_F(GameFonts, AWindowsCanvasNamesNoFontAModeChangeFreed)
{
	screen_of(640, 480);
	gamefont_init();
	// The font is made current before the window is created, because the window's canvas takes it
	// over. The assertion on cv_font confirms this; without it the null expected later would prove
	// nothing.
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_1]);
	window *w = window_create(&screen.sc_canvas, 10, 10, 100, 50, ignore_events, nullptr);
	ASSERT_NE(w, nullptr);
	grs_canvas *cv = window_get_canvas(w);
	ASSERT_EQ(cv->cv_font, Gamefonts[GFONT_MEDIUM_1]);
	// The mode change reloads every font; the window keeps its canvas.
	gamefont_choose_game_font(800, 600);
	EXPECT_EQ(cv->cv_font, nullptr);
	// Its handler measures nothing rather than reading freed memory.
	gr_set_current_canvas(cv);
	// These have no initial values, so the call must write the width even when the canvas has no
	// font.
	int tw, th, aw;
	gr_get_string_size("Pilot", &tw, &th, &aw);
	EXPECT_EQ(tw, 0);
	// The current canvas is moved off the window's before the window is closed.
	gr_set_current_canvas(nullptr);
	window_close(w);
}

// Entry i holds the colour that entry i + shift has in the unshifted palette, wrapping at 256.
// Entry 5 without shift is (1, 5, 3), and with shift 1 the same colour sits at entry 4. Red and
// green together differ for all 256 entries, so each colour has one exact match.
qtools::palette_colors shifted_palette(int shift)
{
	qtools::palette_colors p{};
	for (int i = 0; i < 256; ++i) {
		int j = (i + shift) % 256;
		p[i * 3] = static_cast<uint8_t>(j / 4);
		p[i * 3 + 1] = static_cast<uint8_t>(j % 32);
		p[i * 3 + 2] = static_cast<uint8_t>((j * 7) % 32);
	}
	return p;
}

class Palettes : public GameFonts {
protected:
	void SetUp() override
	{
		GameFonts::SetUp();
		qtools::fade_table fade{};
		put("one.256", qtools::write_palette_file(shifted_palette(0), fade));
		put("two.256", qtools::write_palette_file(shifted_palette(1), fade));
		// The names of the last palettes are globals that outlast a test; emptied, they make the
		// first load read its file.
		last_palette_loaded[0] = last_palette_loaded_pig[0] = 0;
		screen_of(640, 480);
	}
};

TEST_F(Palettes, LoadsOnceAndInstallsTheScreenPalette)
{
	load_palette("one.256", 0, 0);
	EXPECT_STREQ(last_palette_loaded, "one.256");
	EXPECT_EQ(last_palette_loaded_pig[0], 0);
	EXPECT_TRUE(std::equal(gr_palette, gr_palette + 768, shifted_palette(0).begin()));
	EXPECT_TRUE(std::equal(gr_current_pal, gr_current_pal + 768, shifted_palette(0).begin()));
	// Both values are marks that a real load would overwrite: the file has 7 at gr_palette[5]. The
	// name in capitals must still count as the same palette.
	Color_0_31_0 = 12;
	gr_palette[5] = 60;
	load_palette("ONE.256", 0, 0);
	EXPECT_EQ(gr_palette[5], 60) << "the palette in force is not read again";
	EXPECT_EQ(Color_0_31_0, 12);
	// Keeping the screen leaves the screen palette as it was.
	load_palette("two.256", 0, 1);
	EXPECT_TRUE(std::equal(gr_palette, gr_palette + 768, shifted_palette(1).begin()));
	EXPECT_TRUE(std::equal(gr_current_pal, gr_current_pal + 768, shifted_palette(0).begin()));
	// A real load resets the remembered colour to -1, so the 12 set above is gone.
	EXPECT_EQ(Color_0_31_0, -1);
}

TEST_F(Palettes, ALevelPaletteSwitchesTheArchiveEvenWhenAlreadyLoaded)
{
	put("one.pig", qtools::write_pig({{.name = "rock", .width = 2, .height = 2, .pixels = {1, 2, 3, 4}}}).bytes);
	piggy_init_tables();
	load_palette("one.256", 0, 0);
	EXPECT_STREQ(Current_pigfile, "");
	grs_bitmap marker{};
	// The cache entry serves as a probe: just the marker's address is compared, to see whether the
	// entry was cleared.
	rle_cache[3].rle_bitmap = &marker;
	// The palette is already in force, so the level flag alone has to cause the switch, to an
	// archive named after the palette.
	load_palette("one.256", 1, 1);
	EXPECT_STREQ(Current_pigfile, "one.pig");
	EXPECT_STREQ(last_palette_loaded_pig, "one.256");
	EXPECT_EQ(rle_cache[3].rle_bitmap, nullptr) << "expanded copies of the old archive are forgotten";
	rle_cache[3].rle_bitmap = &marker;
	load_palette(nullptr, 1, 1);
	EXPECT_EQ(rle_cache[3].rle_bitmap, &marker) << "the archive in use is kept";
	// The marker lives on the stack, so the cache lets go of it before the test ends.
	rle_cache[3].rle_bitmap = nullptr;
	piggy_close();
}

TEST_F(Palettes, ARunningGamesScreenAndTheColourFontsFollowTheNewPalette)
{
	load_palette("one.256", 0, 0);
	gamefont_init();
	const grs_font *title = Gamefonts[GFONT_BIG_1];
	ASSERT_NE(title, nullptr);
	// Returns a copy of the pixels, because the palette change alters the font's own atlas.
	auto atlas_of = [](const grs_font *f) {
		const grs_bitmap &a = f->ft_parent_bitmap;
		return std::vector<uint8_t>(a.bm_data, a.bm_data + a.bm_w * a.bm_h);
	};
	const std::vector<uint8_t> before = atlas_of(title);
	// The values run from 10 to 209, so each has an entry one lower in the new palette and none
	// wraps around.
	for (std::size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = static_cast<uint8_t>(10 + i % 200);
	window fake_game{};
	Game_wind = &fake_game;
	load_palette("two.256", 0, 0);
	// The window is a local, so the global must not keep pointing at it.
	Game_wind = nullptr;
	// Colour i of the old palette is entry i - 1 of the new one.
	for (std::size_t i = 0; i < pixels.size(); i += 97)
		ASSERT_EQ(pixels[i], 10 + i % 200 - 1) << i;
	// The title font's atlas is the one the same file gives under the new palette.
	const std::vector<uint8_t> after = atlas_of(title);
	EXPECT_NE(after, before);
	// Loaded while two.256 is in force, this copy is the reference for the converted atlas.
	grs_font *fresh = gr_init_font("font1-1h.fnt");
	ASSERT_NE(fresh, nullptr);
	EXPECT_EQ(after, atlas_of(fresh));
	gr_close_font(fresh);
}

} // namespace
