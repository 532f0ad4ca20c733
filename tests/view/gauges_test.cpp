// The gauges' layout and the status bar on a memory screen: the two grids and their rounding,
// the weapon-box rectangles by layout and mode, the window holes cut in the full cockpit's art
// (their edges, the cache, art that does not fit or is corrupt; the demonstration art's holes
// compared pixel for pixel with tests/view/golden/cockpit_holes*.png, Q_UPDATE_GOLDENS=1 writes
// them anew and a person looks at them), the status bar's bars, rings, lamps and label drawn
// from the player's record, and the score with the pop-up of the points added, which fades
// out in its last second and goes (the status bar's clearing its place); the HUD over the view
// by cockpit mode, its keys' places and the homing warning's beeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "data/text.h"
#include "demodata.h"
#include "font_file.h"
#include "harness.h"
#include "rle_codec.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "util/args.h"
#include "util/vfs_fixture.h"
#include "view/cockpit.h"
#include "view/gauges.h"
#include "combat/score.h"
#include "platform/game_clock.h"
#include "view/hud.h"
#include "view/render.h"
#include "sound_recording.h"
#include "world/cheat_flags.h"
#include "world/game_mode.h"
#include "world/player.h"
#include "world/player_config.h"

namespace {

// A screen of memory, current while the object lives.
struct memory_screen {
	std::vector<uint8_t> pixels;
	grs_screen screen{};
	grs_screen *saved_screen = grd_curscreen;
	grs_canvas *saved_canvas = grd_curcanv;
	memory_screen(int w, int h, uint8_t fill = 0) : pixels(static_cast<std::size_t>(w) * h, fill)
	{
		screen.sc_w = static_cast<uint16_t>(w);
		screen.sc_h = static_cast<uint16_t>(h);
		gr_init_canvas(&screen.sc_canvas, pixels.data(), BM_LINEAR, w, h);
		grd_curscreen = &screen;
		gr_set_current_canvas(nullptr);
	}
	~memory_screen()
	{
		grd_curscreen = saved_screen;
		grd_curcanv = saved_canvas;
	}
	uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * screen.sc_w + x]; }
};

struct hires_setting {
	int saved = GameArg.GfxHiresGraphics;
	explicit hires_setting(bool on) { GameArg.GfxHiresGraphics = on; }
	~hires_setting() { GameArg.GfxHiresGraphics = saved; }
};

// ---- Layout grids

struct grid_case {
	int w, h;
	bool hires_allowed;
	bool hires;
	int vx, x, vy, y;
	int ax100, ay100;
};

class LayoutGrid : public ::testing::TestWithParam<grid_case> {};

TEST_P(LayoutGrid, ChoosesTheGridAndRoundsToTheScreen)
{
	const grid_case &c = GetParam();
	hires_setting hires(c.hires_allowed);
	const layout_grid g = layout_for(c.w, c.h);
	EXPECT_EQ(g.hires(), c.hires);
	EXPECT_EQ(g.x(c.vx), c.x);
	EXPECT_EQ(g.y(c.vy), c.y);
	EXPECT_EQ(g.ax(100), c.ax100);
	EXPECT_EQ(g.ay(100), c.ay100);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutGrid,
    ::testing::Values(grid_case{320, 200, true, false, 97, 97, 153, 153, 100, 100},
                      // 119 x 1.25 + 0.5 = 149.25
                      grid_case{800, 600, true, true, 119, 149, 362, 453, 125, 125},
                      // The low grid scaled by 2 and 2.4: 149 x 2.4 + 0.5 = 358.1
                      grid_case{640, 480, false, false, 61, 122, 149, 358, 200, 200},
                      grid_case{640, 480, true, true, 61, 61, 149, 149, 100, 100},
                      grid_case{639, 480, true, false, 1, 2, 1, 2, 200, 200},
                      grid_case{640, 479, true, false, 1, 2, 1, 2, 200, 200},
                      // Wide: both aspect-kept lengths follow the height's ratio; tall: the width's.
                      grid_case{1280, 720, true, true, 3, 6, 3, 5, 150, 150},
                      grid_case{1280, 1024, true, true, 3, 6, 3, 6, 200, 200}));

struct box_case {
	bool hires;
	int mode, box;
	gauge_box expected;
};

class WeaponBoxes : public ::testing::TestWithParam<box_case> {};

TEST_P(WeaponBoxes, TheRectangleFollowsLayoutAndMode)
{
	const box_case &c = GetParam();
	const gauge_box &b = gauge_boxes[static_cast<std::size_t>(gauge_box_index(c.hires, c.mode, c.box))];
	EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}),
	          std::vector<int>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
}

INSTANTIATE_TEST_SUITE_P(Modes, WeaponBoxes,
                         ::testing::Values(box_case{false, COCKPIT_MODE_FULL, 0, {63, 151, 121, 193}},
                                           box_case{false, COCKPIT_MODE_STATUS_BAR, 1, {169, 153, 224, 196}},
                                           box_case{true, COCKPIT_MODE_FULL, 1, {404, 363, 529, 469}},
                                           box_case{true, COCKPIT_MODE_STATUS_BAR, 0, {68, 381, 179, 473}},
                                           // Modes without boxes of their own take the full cockpit's.
                                           box_case{true, COCKPIT_MODE_FULL_SCREEN, 0, {121, 364, 242, 470}}));

struct hole_row {
	const window_hole *hole;
	int row, left, right;
};

TEST(WindowHoles, EveryRowHasItsSpan)
{
	EXPECT_EQ(weapon_window_left.rows.size(), 43u);
	EXPECT_EQ(weapon_window_right_hires.rows.size(), 106u);
	const hole_row rows[] = {
	    {&weapon_window_left, 151, 71, 114},        {&weapon_window_left, 165, 65, 119},
	    {&weapon_window_left, 175, 63, 119},        {&weapon_window_left, 193, 68, 111},
	    {&weapon_window_right, 151, 208, 255},      {&weapon_window_right, 193, 211, 255},
	    {&weapon_window_right, 180, 204, 263},      {&weapon_window_left_hires, 364, 141, 231},
	    {&weapon_window_left_hires, 469, 131, 226}, {&weapon_window_left_hires, 378, 128, 243},
	    {&weapon_window_right_hires, 364, 416, 509}, {&weapon_window_right_hires, 469, 422, 519},
	    {&weapon_window_right_hires, 430, 406, 527}, {&weapon_window_right_hires, 438, 407, 528},
	};
	for (const hole_row &r : rows) {
		const window_span &s = r.hole->rows[static_cast<std::size_t>(r.row - r.hole->first_row)];
		EXPECT_EQ(s.left, r.left) << "row " << r.row;
		EXPECT_EQ(s.right, r.right) << "row " << r.row;
	}
}

// ---- The full cockpit's overlay

// Art of one colour, plain or run-length coded.
struct art {
	std::vector<uint8_t> data;
	grs_bitmap bm{};
	art(int w, int h, bool coded, uint8_t colour = 7) : data(static_cast<std::size_t>(w) * h, colour)
	{
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, data.data());
		if (coded) {
			EXPECT_TRUE(gr_bitmap_rle_compress(&bm));
		}
	}
};

class CockpitOverlay : public ::testing::Test {
protected:
	void TearDown() override { close_gauges(); }
	static uint8_t decoded(int x, int y) { return deccpt.bm_data[static_cast<std::size_t>(y) * deccpt.bm_w + x]; }
};

struct edge_case {
	int screen_w, screen_h;
	bool coded;
	std::vector<std::pair<int, int>> holes, kept;
	std::array<int, 4> left_overlay;
};

class HoleEdges : public CockpitOverlay, public ::testing::WithParamInterface<edge_case> {};

TEST_P(HoleEdges, OnlyThePixelsOfTheHolesBecomeTransparent)
{
	const edge_case &c = GetParam();
	hires_setting hires(true);
	memory_screen s(c.screen_w, c.screen_h);
	art a(c.screen_w == 320 ? 320 : 640, c.screen_w == 320 ? 200 : 480, c.coded);
	cockpit_decode_alpha(&a.bm);
	ASSERT_EQ(deccpt.bm_w, a.bm.bm_w);
	for (const auto &[x, y] : c.holes)
		EXPECT_EQ(decoded(x, y), 255) << x << "," << y;
	for (const auto &[x, y] : c.kept)
		EXPECT_EQ(decoded(x, y), 7) << x << "," << y;
	ASSERT_TRUE(WinBoxOverlay[0] && WinBoxOverlay[1]);
	EXPECT_EQ(std::vector<int>({WinBoxOverlay[0]->bm_x, WinBoxOverlay[0]->bm_y, WinBoxOverlay[0]->bm_w, WinBoxOverlay[0]->bm_h}),
	          std::vector<int>(c.left_overlay.begin(), c.left_overlay.end()));
	EXPECT_EQ(WinBoxOverlay[1]->bm_parent, &deccpt);
	EXPECT_TRUE(deccpt.bm_flags & BM_FLAG_TRANSPARENT);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HoleEdges,
    ::testing::Values(edge_case{320, 200, true,
                                {{71, 151}, {114, 151}, {68, 193}, {111, 193}, {208, 151}, {263, 180}},
                                {{70, 151}, {115, 151}, {71, 150}, {71, 194}, {67, 193}, {207, 151}, {0, 0}},
                                {61, 149, 62, 46}},
                      edge_case{320, 200, false, {{71, 151}, {255, 193}}, {{70, 151}, {256, 193}}, {61, 149, 62, 46}},
                      edge_case{640, 480, true,
                                {{141, 364}, {231, 364}, {131, 469}, {422, 469}, {519, 469}},
                                {{140, 364}, {232, 364}, {131, 470}, {421, 469}, {520, 469}, {141, 363}},
                                {119, 362, 125, 110}}));

TEST_F(CockpitOverlay, TheSameArtIsDecodedOnceAndOtherArtAgain)
{
	hires_setting hires(true);
	memory_screen s(320, 200);
	art a(320, 200, false);
	cockpit_decode_alpha(&a.bm);
	// A change the cache cannot see: the next call keeps the decoding.
	a.data[0] = 9;
	cockpit_decode_alpha(&a.bm);
	EXPECT_EQ(decoded(0, 0), 7);
	art b(320, 200, false, 8);
	cockpit_decode_alpha(&b.bm);
	EXPECT_EQ(decoded(0, 0), 8);
	EXPECT_EQ(decoded(71, 151), 255);
	// After the release the next decoding starts afresh.
	close_gauges();
	EXPECT_FALSE(WinBoxOverlay[0] || WinBoxOverlay[1]);
	cockpit_decode_alpha(&b.bm);
	EXPECT_TRUE(WinBoxOverlay[0] && WinBoxOverlay[1]);
}

TEST_F(CockpitOverlay, ArtTooLargeOrCorruptLeavesNoOverlay)
{
	hires_setting hires(true);
	memory_screen s(320, 200);
	art good(320, 200, false);
	cockpit_decode_alpha(&good.bm);
	ASSERT_TRUE(WinBoxOverlay[0]);

	art large(1025, 1024, false);
	cockpit_decode_alpha(&large.bm);
	EXPECT_FALSE(WinBoxOverlay[0] || WinBoxOverlay[1]) << "1,049,600 pixels do not fit";

	art just(1024, 1024, false);
	cockpit_decode_alpha(&just.bm);
	EXPECT_TRUE(WinBoxOverlay[0] && WinBoxOverlay[1]) << "1,048,576 pixels fit";

	// A block whose stated size ends before its rows do.
	art corrupt(320, 200, true);
	const int32_t cut = 4 + 200 + 50;
	std::memcpy(corrupt.bm.bm_data, &cut, sizeof cut);
	cockpit_decode_alpha(&corrupt.bm);
	EXPECT_FALSE(WinBoxOverlay[0] || WinBoxOverlay[1]);
}

// The demonstration data's full-cockpit art, coded as its archive holds it, decoded at the
// layout's screen size: holes in magenta, the rest through the level palette.
struct golden_case {
	const char *name, *art;
	int screen_w, screen_h;
};

class CockpitGolden : public CockpitOverlay, public ::testing::WithParamInterface<golden_case> {};

TEST_P(CockpitGolden, TheDemonstrationArtsHolesAreTheOnesLookedAt)
{
	const golden_case &c = GetParam();
	hires_setting hires(true);
	memory_screen s(c.screen_w, c.screen_h);
	const qtools::demo_manifest m = qtools::make_demo_manifest();
	const qtools::demo_bitmap *entry = nullptr;
	for (const qtools::demo_bitmap &b : m.bitmaps)
		if (b.name == c.art)
			entry = &b;
	ASSERT_TRUE(entry) << c.art;
	const qtools::pig_bitmap px = qtools::demo_bitmap_pixels(m, *entry);
	std::vector<uint8_t> coded = qtools::rle_encode_block(px.pixels, px.width, px.height, true);
	grs_bitmap bm{};
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, px.width, px.height, px.width, coded.data());
	bm.bm_flags = BM_FLAG_RLE | BM_FLAG_RLE_BIG;
	cockpit_decode_alpha(&bm);
	ASSERT_TRUE(WinBoxOverlay[0] && WinBoxOverlay[1]);

	std::string ppm = "P6\n" + std::to_string(px.width) + " " + std::to_string(px.height) + "\n255\n";
	for (int y = 0; y < px.height; ++y)
		for (int x = 0; x < px.width; ++x) {
			const uint8_t i = decoded(x, y);
			if (i == 255) {
				ppm += "\xff";
				ppm += '\0';
				ppm += "\xff";
				continue;
			}
			for (int k = 0; k < 3; ++k) {
				const int v = m.level_palette[static_cast<std::size_t>(3 * i + k)];
				ppm += static_cast<char>((v << 2) | (v >> 4));
			}
		}
	const std::string golden_png = harness::source_dir() + "/tests/view/golden/" + c.name + ".png";
	const std::string kept = harness::build_dir() + "/test-output/";
	std::filesystem::create_directories(kept);
	harness::write_file(kept + c.name + ".ppm", ppm);
	ASSERT_EQ(harness::run_command({"convert", kept + c.name + ".ppm", kept + c.name + ".png"}), 0);
	if (std::getenv("Q_UPDATE_GOLDENS")) {
		std::filesystem::copy_file(kept + c.name + ".png", golden_png, std::filesystem::copy_options::overwrite_existing);
		return;
	}
	ASSERT_TRUE(std::filesystem::exists(golden_png)) << golden_png;
	std::string want;
	ASSERT_EQ(harness::run_command({"convert", golden_png, "-depth", "8", "ppm:-"}, &want), 0);
	if (want != ppm) {
		harness::run_command({"compare", golden_png, kept + c.name + ".png", kept + c.name + "-diff.png"});
		ADD_FAILURE() << "the picture differs from " << golden_png << ": see " << kept << c.name << ".png";
	}
}

INSTANTIATE_TEST_SUITE_P(Layouts, CockpitGolden,
                         ::testing::Values(golden_case{"cockpit_holes", "cock0", 320, 200},
                                           golden_case{"cockpit_holes_hires", "cockh0", 640, 480}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The status bar

// Gauge pictures of one colour each: gauge n is filled with index 100 + n (the shield rings
// and lamps told apart so), at the demonstration data's sizes.
class StatusBar : public vfs_test::vfs {
protected:
	static constexpr int FIRST_BITMAP = 2000;
	std::map<int, std::vector<uint8_t>> gauge_pixels;
	player saved_player = Players[0];
	int saved_player_num = Player_num, saved_mode = PlayerCfg.CockpitMode[1], saved_gauges = Num_gauges;
	uint8_t saved_palette[PALETTE_BYTES];
	char text_328[6] = "Lives";

	static std::pair<int, int> size(int g)
	{
		if (g < 20)
			return {35, 32};
		if (g >= 30 && g <= 35)
			return {18, 14};
		if (g == 36)
			return {16, 29};
		if (g == 37)
			return {12, 9};
		if (g >= 38 && g <= 45)
			return {24, 22};
		if (g == 71)
			return {16, 12};
		return {8, 8};
	}

	void SetUp() override
	{
		vfs::SetUp();
		std::memcpy(saved_palette, gr_palette, sizeof saved_palette);
		// Index 0 black, 1 to 5 the status bar's text colours, the gauges' indices far grey.
		std::memset(gr_palette, 0, sizeof gr_palette);
		const uint8_t named[][3] = {{0, 0, 0}, {63, 0, 0}, {24, 24, 24}, {50, 36, 12}, {28, 28, 46}, {0, 40, 0}};
		for (int i = 0; i < 6; ++i)
			std::memcpy(gr_palette + 3 * i, named[i], 3);
		for (int i = 6; i < 256; ++i)
			gr_palette[3 * i] = gr_palette[3 * i + 1] = gr_palette[3 * i + 2] = 63;
		init_computed_colors();
		for (int g = 0; g < MAX_GAUGE_BMS; ++g) {
			const auto [w, h] = size(g);
			std::vector<uint8_t> &px = gauge_pixels[g];
			px.assign(static_cast<std::size_t>(w) * h, static_cast<uint8_t>(100 + g));
			grs_bitmap &bm = GameBitmaps[FIRST_BITMAP + g];
			gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, px.data());
			Gauges[g].index = Gauges_hires[g].index = static_cast<uint16_t>(FIRST_BITMAP + g);
		}
		Num_gauges = MAX_GAUGE_BMS;
		Player_num = 0;
		Players[0] = {};
		Players[0].lives = 3;
		PlayerCfg.CockpitMode[1] = COCKPIT_MODE_STATUS_BAR;
		Text_string[328] = text_328;
	}
	void TearDown() override
	{
		if (Gamefonts[GFONT_SMALL])
			gr_close_font(Gamefonts[GFONT_SMALL]);
		Gamefonts[GFONT_SMALL] = nullptr;
		Text_string[328] = nullptr;
		for (int g = 0; g < MAX_GAUGE_BMS; ++g) {
			GameBitmaps[FIRST_BITMAP + g] = grs_bitmap{};
			Gauges[g] = Gauges_hires[g] = bitmap_index{};
		}
		Num_gauges = saved_gauges;
		Players[0] = saved_player;
		Player_num = saved_player_num;
		PlayerCfg.CockpitMode[1] = saved_mode;
		Afterburner_charge = 0;
		std::memcpy(gr_palette, saved_palette, sizeof saved_palette);
		init_computed_colors();
		vfs::TearDown();
	}
	void load_font()
	{
		put("small.fnt", qtools::write_font_file(qtools::design_font(qtools::font_kind::proportional)));
		Gamefonts[GFONT_SMALL] = gr_init_font("small.fnt");
		ASSERT_TRUE(Gamefonts[GFONT_SMALL]);
		FNTScaleX = FNTScaleY = 1.0f;
	}
	// How many rows from the top of a column are black before the bar's colour starts.
	static int black_rows(const memory_screen &s, int x, int top, int bottom)
	{
		int n = 0;
		while (top + n <= bottom && s.at(x, top + n) == 0)
			++n;
		return n;
	}
};

struct bar_case {
	const char *what;
	int w, h;
	bool hires_allowed;
	bool afterburner;  // the afterburner bar, else the energy bar
	double value;      // energy units or charge
	int erased;        // rows
};

void PrintTo(const bar_case &c, std::ostream *os)
{
	*os << c.what;
}

class StatusBars : public StatusBar, public ::testing::WithParamInterface<bar_case> {};

TEST_P(StatusBars, TheBarsEmptyFromTheirTop)
{
	const bar_case &c = GetParam();
	hires_setting hires(c.hires_allowed);
	memory_screen s(c.w, c.h, 50);
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const int top = g.y(c.afterburner ? (hi ? 445 : 184) : (hi ? 381 : 153));
	const int x = g.x((hi ? 196 : 98) + 5);
	if (c.afterburner) {
		Afterburner_charge = static_cast<fix>(c.value * 65536);
		sb_draw_afterburner();
	} else
		sb_draw_energy_bar(static_cast<int>(c.value));
	const int colour = c.afterburner ? 171 : 136;
	const int rows = g.y(c.afterburner ? (hi ? 28 : 12) : (hi ? 60 : 29));
	EXPECT_EQ(black_rows(s, x, top, top + rows), c.erased);
	// Below the erased rows the bar's own colour, beside it what was there.
	if (c.erased < rows) {
		EXPECT_EQ(s.at(x, top + c.erased), colour);
	}
	EXPECT_EQ(s.at(g.x(hi ? 190 : 94), top), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StatusBars,
    ::testing::Values(bar_case{"energy 0 at 320x200", 320, 200, true, false, 0, 29},
                      bar_case{"energy 50", 320, 200, true, false, 50, 14},
                      bar_case{"energy 100", 320, 200, true, false, 100, 0},
                      bar_case{"energy 150", 320, 200, true, false, 150, 0},
                      bar_case{"energy 0 at 640x480 high", 640, 480, true, false, 0, 60},
                      // 29 rows of the low grid at 2.4 a row: trunc(69.6 + 0.5)
                      bar_case{"energy 0 at 640x480 low", 640, 480, false, false, 0, 70},
                      bar_case{"charge 0", 320, 200, true, true, 0, 12},
                      bar_case{"charge 0.5", 320, 200, true, true, 0.5, 6},
                      bar_case{"charge 1", 320, 200, true, true, 1.0, 0},
                      bar_case{"charge 0 high", 640, 480, true, true, 0, 28}));

TEST_F(StatusBar, TheRingFollowsTheShieldsAndTheLampsTheKeys)
{
	memory_screen s(320, 200);
	const std::pair<int, int> rings[] = {{89, 1}, {100, 0}, {150, 0}, {0, 9}, {5, 9}, {90, 0}};
	for (const auto &[shields, ring] : rings) {
		sb_draw_shield_bar(shields);
		EXPECT_EQ(s.at(123 + 2, 163 + 2), 100 + ring) << shields << " shields";
	}
	Players[0].flags = PLAYER_FLAGS_BLUE_KEY | PLAYER_FLAGS_RED_KEY;
	sb_draw_keys();
	EXPECT_EQ(s.at(15, 157), 130) << "blue lit";
	EXPECT_EQ(s.at(15, 173), 134) << "gold dark";
	EXPECT_EQ(s.at(15, 189), 132) << "red lit";
}

TEST_F(StatusBar, GaugesPastTheLoadedTablesDrawNothing)
{
	memory_screen s(320, 200, 50);
	Num_gauges = 36;
	sb_draw_energy_bar(100);
	sb_draw_shield_bar(100);
	EXPECT_EQ(s.at(103, 170), 50) << "gauge 36 is not loaded";
	EXPECT_EQ(s.at(125, 165), 100) << "gauge 0 is";
}

TEST_F(StatusBar, TheAfterburnerLabelIsRedWithTheAfterburnerAndGreyWithout)
{
	load_font();
	for (const bool has : {true, false}) {
		memory_screen s(320, 200);
		Players[0].flags = has ? PLAYER_FLAGS_AFTERBURNER : 0;
		Afterburner_charge = 65536;
		sb_draw_afterburner();
		std::set<int> seen;
		for (int y = 184; y < 200; ++y)
			for (int x = 90; x < 122; ++x)
				seen.insert(s.at(x, y));
		EXPECT_EQ(seen.count(1), has ? 1u : 0u) << "red";
		EXPECT_EQ(seen.count(2), has ? 0u : 1u) << "grey";
	}
}

TEST_F(StatusBar, TheWholeBarDrawsNumbersAndLivesInTheirColours)
{
	load_font();
	memory_screen s(640, 480);
	Players[0].energy = 100 * 65536;
	Players[0].shields = 100 * 65536;
	render_gauges();
	// Energy number round a third of the width, shield number round width / 2.266, both on
	// the bar; the lives line right of 475.
	auto colours_in = [&](int x0, int x1, int y0, int y1) {
		std::set<int> seen;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				seen.insert(s.at(x, y));
		return seen;
	};
	EXPECT_TRUE(colours_in(190, 236, 381, 441).count(3)) << "energy number";
	EXPECT_TRUE(colours_in(260, 305, 365, 400).count(4)) << "shield number";
	EXPECT_TRUE(colours_in(475, 640, 447, 470).count(5)) << "lives line";
	EXPECT_TRUE(colours_in(537, 562, 447, 465).count(137)) << "lives icon";
}

// The score's tests: greens of 2 to 62 at indices 11 to 41 (and 40 at 5), read back through the
// palette.
class ScoreDraw : public StatusBar {
protected:
	char text_52[6] = "Score", text_213[6] = "Kills", text_536[8] = "CHEATER";
	int saved_game_mode = Game_mode;
	fix saved_frame_time = FrameTime;
	void SetUp() override
	{
		StatusBar::SetUp();
		for (int k = 1; k < 32; ++k) {
			uint8_t *c = gr_palette + 3 * (10 + k);
			c[0] = c[2] = 0;
			c[1] = static_cast<uint8_t>(2 * k);
		}
		init_computed_colors();
		Color_0_31_0 = -1;
		Text_string[52] = text_52;
		Text_string[213] = text_213;
		Text_string[536] = text_536;
		Game_mode = 0;
		score_time = 0;
		score_display = 0;
		cheats.enabled = 0;
		FrameTime = F1_0 / 8;
		load_font();
	}
	void TearDown() override
	{
		Text_string[52] = Text_string[213] = Text_string[536] = nullptr;
		Game_mode = saved_game_mode;
		FrameTime = saved_frame_time;
		score_time = 0;
		score_display = 0;
		cheats.enabled = 0;
		Color_0_31_0 = -1;
		StatusBar::TearDown();
	}
	// The green of the first of the greens found in the rectangle, 0 none.
	static int green_in(const memory_screen &s, int x0, int x1, int y0, int y1)
	{
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				if (const int c = s.at(x, y); c == 5 || (c > 10 && c < 42))
					return gr_palette[3 * c + 1];
		return 0;
	}
	// The rightmost column in the rows holding anything but the fill, -1 none.
	static int right_edge(const memory_screen &s, int y0, int y1, uint8_t fill)
	{
		int edge = -1;
		for (int y = y0; y < y1; ++y)
			for (int x = 0; x < s.screen.sc_w; ++x)
				if (s.at(x, y) != fill)
					edge = std::max(edge, x);
		return edge;
	}
};

// The pop-up's green frame by frame at 1/8 s a frame: 500 points, 500 more a second later
// (1 s left plus 2 s), gone after 4 s in all.
struct popup_frame {
	int frame;
	int hud_green, bar_green;  // 0: nothing drawn
};
constexpr popup_frame popup_frames[] = {
	{1, 56, 62},   // 1.875 s left
	{24, 56, 60},  // 1.0 s left: the HUD's is still bright, the bar's starts to darken
	{28, 40, 40},  // 0.5 s
	{31, 24, 24},  // 0.125 s
	{32, 0, 0},    // run out
};

TEST_F(ScoreDraw, ThePopUpShowsTheSumDarkensInItsLastSecondAndGoes)
{
	for (const bool bar : {false, true}) {
		SCOPED_TRACE(bar ? "status bar" : "HUD");
		score_time = 0;
		score_display = 0;
		add_points_to_score(500);
		const popup_frame *row = popup_frames;
		for (int frame = 1; frame <= 32; ++frame) {
			if (frame == 9) {
				EXPECT_EQ(score_time, F1_0);
				add_points_to_score(500);
				EXPECT_EQ(score_time, 3 * F1_0);
			}
			memory_screen s(320, 200, 250);
			if (bar)
				sb_show_score_added();
			else
				hud_show_score_added();
			if (frame != row->frame)
				continue;
			SCOPED_TRACE(frame);
			// The HUD's pop-up sits one line below the score, the bar's at Y(165).
			const int y0 = bar ? 165 : 0, y1 = bar ? 180 : 40;
			EXPECT_EQ(green_in(s, 0, 320, y0, y1), bar ? row->bar_green : row->hud_green);
			if (row->hud_green) {
				const int right = bar ? 301 : 320 - 12 * (Gamefonts[GFONT_SMALL]->ft_w / 7);
				EXPECT_LE(right_edge(s, y0, y1, 250), right);
				EXPECT_GE(right_edge(s, y0, y1, 250), right - 3);
			} else {
				EXPECT_EQ(score_display, 0);
				EXPECT_EQ(score_time, 0);
				// The bar clears the place it drew on; the HUD is drawn afresh each frame.
				if (bar)
					EXPECT_EQ(s.at(300, 167), 0);
			}
			++row;
		}
		EXPECT_EQ(row, std::end(popup_frames));
	}
}

TEST_F(ScoreDraw, APopUpOfCheatsShowsTheCheatersWordAndAnarchyShowsNone)
{
	memory_screen plain(320, 200);
	add_points_to_score(500);
	hud_show_score_added();
	const int points_left = 320 - right_edge(plain, 0, 40, 0);
	memory_screen cheated(320, 200);
	cheats.enabled = 1;
	hud_show_score_added();
	EXPECT_EQ(points_left, 320 - right_edge(cheated, 0, 40, 0)) << "both right-aligned";
	// The longer word starts further left than "  500".
	auto left_edge = [](const memory_screen &s) {
		for (int x = 0; x < 320; ++x)
			for (int y = 0; y < 40; ++y)
				if (s.at(x, y))
					return x;
		return 320;
	};
	EXPECT_LT(left_edge(cheated), left_edge(plain));
	Game_mode = GAME_MODE_NETWORK;
	memory_screen anarchy(320, 200);
	const fix before = score_time;
	hud_show_score_added();
	EXPECT_EQ(right_edge(anarchy, 0, 200, 0), -1);
	EXPECT_EQ(score_time, before) << "only the game's own pop-up counts down";
}

struct score_case {
	const char *name;
	int game_mode;
	int score, kills;
	int expect_green;  // of the value
	const char *other_label;  // a label whose text differs from the one drawn
};

class ScoreReadouts : public ScoreDraw, public ::testing::WithParamInterface<score_case> {};

TEST_P(ScoreReadouts, TheScoreOrKillsSitRightAlignedAtTheTopAndOnTheBar)
{
	const score_case &c = GetParam();
	Game_mode = c.game_mode;
	Players[0].score = c.score;
	Players[0].kills_total = static_cast<int16_t>(c.kills);
	const int w7 = Gamefonts[GFONT_SMALL]->ft_w / 7;
	{
		memory_screen s(320, 200);
		hud_show_score();
		EXPECT_EQ(green_in(s, 0, 320, 0, 20), 62);
		const int edge = right_edge(s, 0, 20, 0);
		EXPECT_LE(edge, 320 - w7);
		EXPECT_GE(edge, 320 - w7 - 3);
	}
	{
		// The bar's value clears its place black over whatever was there, right-aligned
		// at X(301).
		memory_screen s(320, 200, 250);
		sb_show_score();
		EXPECT_EQ(green_in(s, 260, 320, 158, 170), c.expect_green);
		EXPECT_EQ(s.at(301, 158), 0);
		const int edge = right_edge(s, 158, 165, 250);
		EXPECT_EQ(edge, 301);
	}
	// The label drawn is the game's: drawing the other one changes the picture.
	memory_screen drawn(320, 200), other(320, 200);
	memory_screen *const screens[2] = {&drawn, &other};
	for (memory_screen *s : screens) {
		grd_curscreen = &s->screen;
		gr_set_current_canvas(nullptr);
		if (s == &other)
			Text_string[c.game_mode == GAME_MODE_NETWORK ? 213 : 52] = const_cast<char *>(c.other_label);
		hud_show_score();
	}
	EXPECT_NE(drawn.pixels, other.pixels);
}

const score_case score_cases[] = {
	{"single", 0, 12345, 7, 62, "Zzzzz"},
	{"cooperative", GAME_MODE_NETWORK | GAME_MODE_COOP, 500, 7, 62, "Zzzzz"},
	{"anarchy_shows_kills", GAME_MODE_NETWORK, 12345, 7, 40, "Zzzzz"},
};
INSTANTIATE_TEST_SUITE_P(Modes, ScoreReadouts, ::testing::ValuesIn(score_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct beep_case {
	const char *name;
	int units;           // the homing weapon's distance
	fix interval;
};
constexpr beep_case beep_cases[] = {
	{"far", 200, F1_0 / 2},
	{"beyond_128", 129, F1_0 / 2},
	{"at_100", 100, 25600},
	{"at_16", 16, 4096},
	{"close", 10, F1_0 / 16},
};

class HomingBeeps : public ::testing::TestWithParam<beep_case> {};

TEST_P(HomingBeeps, TheBeepsComeAtTheDistancesInterval)
{
	const beep_case &c = GetParam();
	sound_test::recording_backend sound;
	digi_select_backend(&sound);
	const player saved = Players[0];
	const int saved_num = Player_num;
	Player_num = 0;
	Players[0] = {};
	Players[0].homing_distance = c.units * F1_0;
	EXPECT_EQ(homing_beep_interval(Players[0].homing_distance), c.interval);
	// A game time below the last beep is a new level: it beeps at once.
	GameTime64 = 0;
	play_homing_warning();
	sound.calls.clear();
	std::vector<fix64> beeps;
	constexpr fix step = 256;
	for (fix64 t = step; t <= 2 * F1_0; t += step) {
		GameTime64 = t;
		const std::size_t before = sound.calls.size();
		play_homing_warning();
		for (std::size_t i = before; i < sound.calls.size(); ++i)
			if (sound.calls[i].op == "start_sound")
				beeps.push_back(t);
	}
	// The first frame past the interval beeps, each time.
	const fix64 gap = (c.interval / step + 1) * step;
	ASSERT_GE(beeps.size(), 3u);
	EXPECT_EQ(beeps[0], gap);
	for (std::size_t i = 1; i < beeps.size(); ++i)
		EXPECT_EQ(beeps[i] - beeps[i - 1], gap);
	// None without a homing weapon, while dead or at the level's end.
	sound.calls.clear();
	Players[0].homing_distance = -1;
	GameTime64 += F1_0;
	play_homing_warning();
	Players[0].homing_distance = c.units * F1_0;
	Player_is_dead = 1;
	GameTime64 += F1_0;
	play_homing_warning();
	Player_is_dead = 0;
	EXPECT_TRUE(std::none_of(sound.calls.begin(), sound.calls.end(),
	                         [](const sound_test::recorded_call &r) { return r.op == "start_sound"; }));
	GameTime64 = 0;
	Players[0] = saved;
	Player_num = saved_num;
	digi_select_backend(nullptr);
}
INSTANTIATE_TEST_SUITE_P(Distances, HomingBeeps, ::testing::ValuesIn(beep_cases),
                         [](const auto &info) { return std::string(info.param.name); });

class HudOverView : public ScoreDraw {
protected:
	char text_18[7] = "Energy", text_19[7] = "Shield", text_331[5] = "REAR";
	void SetUp() override
	{
		ScoreDraw::SetUp();
		Text_string[18] = text_18;
		Text_string[19] = text_19;
		Text_string[331] = text_331;
		Players[0].energy = Players[0].shields = 100 * F1_0;
		Players[0].homing_distance = -1;
		PlayerCfg.CockpitMode[1] = COCKPIT_MODE_FULL_SCREEN;
		HUD_clear_messages();
	}
	void TearDown() override
	{
		Text_string[18] = Text_string[19] = Text_string[331] = nullptr;
		Rear_view = 0;
		ScoreDraw::TearDown();
	}
	static bool any_in(const memory_screen &s, int x0, int x1, int y0, int y1)
	{
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				if (s.at(x, y))
					return true;
		return false;
	}
};

// Where each piece of the full-screen HUD sits on a 320 x 200 view: readouts bottom left,
// the lives top left, the score top right, the rear view's caption bottom centre.
struct hud_case {
	const char *name;
	int mode;
	bool rear_view, spectating;
	bool readouts, lives, score, caption;
};
constexpr hud_case hud_cases[] = {
	{"full_screen", COCKPIT_MODE_FULL_SCREEN, false, false, true, true, true, false},
	{"full_cockpit", COCKPIT_MODE_FULL, false, false, false, true, true, false},
	{"status_bar", COCKPIT_MODE_STATUS_BAR, false, false, false, false, false, false},
	{"rear_cockpit", COCKPIT_MODE_REAR, false, false, false, false, false, false},
	{"rear_view", COCKPIT_MODE_FULL_SCREEN, true, false, false, false, false, true},
	{"spectating", COCKPIT_MODE_FULL_SCREEN, false, true, false, false, true, false},
};

class HudModes : public HudOverView, public ::testing::WithParamInterface<hud_case> {};

TEST_P(HudModes, EachModeDrawsItsPieces)
{
	const hud_case &c = GetParam();
	PlayerCfg.CockpitMode[1] = c.mode;
	Rear_view = c.rear_view;
	Players[0].spectator_flags = c.spectating ? PLAYER_FLAGS_SPECTATING : 0;
	memory_screen s(320, 200);
	draw_hud();
	EXPECT_EQ(any_in(s, 0, 100, 170, 200), c.readouts) << "energy and shield";
	EXPECT_EQ(any_in(s, 0, 60, 0, 12), c.lives) << "lives";
	EXPECT_EQ(any_in(s, 200, 320, 0, 12), c.score) << "score";
	EXPECT_EQ(any_in(s, 140, 180, 185, 200), c.caption) << "rear view caption";
}
INSTANTIATE_TEST_SUITE_P(Modes, HudModes, ::testing::ValuesIn(hud_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HudOverView, KeysKeepTheirPlacesAndTheLivesCountFollowsTheIcon)
{
	const int m = Gamefonts[GFONT_SMALL]->ft_w / 7;
	const int key_y = Gamefonts[GFONT_SMALL]->ft_h / 5 + 9 + 2;  // below the 9-row lives icon
	const int blue_x = 2 * m, gold_x = 8 + 3 + 2 * m, red_x = 8 + 8 + 6 + 2 * m;  // 8-column keys
	struct row {
		uint32_t keys;
		bool blue, gold, red;
	};
	const row rows[] = {
		{PLAYER_FLAGS_GOLD_KEY, false, true, false},
		{PLAYER_FLAGS_RED_KEY, false, false, true},
		{PLAYER_FLAGS_BLUE_KEY | PLAYER_FLAGS_GOLD_KEY | PLAYER_FLAGS_RED_KEY, true, true, true},
	};
	for (const row &r : rows) {
		memory_screen s(320, 200);
		Players[0].flags = r.keys;
		hud_show_keys();
		// Each key gauge is filled with its own index.
		EXPECT_EQ(s.at(blue_x + 1, key_y + 1) == 100 + 68, r.blue) << r.keys;
		EXPECT_EQ(s.at(gold_x + 1, key_y + 1) == 100 + 69, r.gold) << r.keys;
		EXPECT_EQ(s.at(red_x + 1, key_y + 1) == 100 + 70, r.red) << r.keys;
	}
	memory_screen s(320, 200);
	Players[0].lives = 4;
	hud_show_lives();
	EXPECT_EQ(s.at(2 * m + 1, Gamefonts[GFONT_SMALL]->ft_h / 5 + 1), 100 + 37) << "lives icon";
	EXPECT_TRUE(any_in(s, 2 * m + 12, 2 * m + 60, 0, 12)) << "its count";
}

} // namespace
