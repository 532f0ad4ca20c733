// The screen modes and the game screen's 3D view area: the view of every cockpit mode at five
// screen sizes, video-mode changes counted per request, the fatal requests, and the fallbacks
// for cockpit pictures the game data lacks or that have no window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "fatal.h"
#include "front/playsave.h"
#include "game/game.h"
#include "game/screen.h"
#include "graphics/gr.h"
#include "graphics/ogl_video.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "view/game_frame.h"
#include "view/render.h"

namespace {

// Bitmap slots of the fixture's rear-view pictures, low and high resolution.
constexpr int REAR_LOW = MAX_BITMAP_FILES - 2, REAR_HIGH = MAX_BITMAP_FILES - 1;

// Runs the screen code on a screen in plain memory. SetUp swaps the video-mode hook for one that
// records each request and resizes that memory, or fails when refuse is set. Tests then compare
// the recorded modes, the 3D view's rectangle and the console log.
class ScreenModes : public ::testing::Test {
protected:
	// The screen canvas and the 3D view point into this buffer, so whatever resizes it must set up
	// the canvas again.
	std::vector<uint8_t> pixels;
	grs_screen screen{};
	// Index 0 is the low-resolution picture, 1 the high. GameBitmaps points at this storage, so
	// TearDown clears those slots before it goes away.
	std::vector<uint8_t> rear_pixels[2];
	// The hook is a lambda without captures, so it reaches the running fixture and its records
	// through static members.
	static inline ScreenModes *current = nullptr;
	static inline std::vector<uint32_t> modes_set;
	static inline bool refuse = false;

	void SetUp() override
	{
		current = this;
		modes_set.clear();
		refuse = false;
		screen_set_video_mode = [](uint32_t mode) {
			// Recorded before the refusal, so a failed request is listed as well.
			modes_set.push_back(mode);
			if (refuse)
				return -1;
			// A successful request takes effect at once, so code that reads the screen size
			// afterwards sees the new one.
			current->resize(static_cast<int>(SM_W(mode)), static_cast<int>(SM_H(mode)));
			return 0;
		};
		// Starts the console empty, so logged() counts this test's lines only.
		std::memset(con_buffer, 0, sizeof con_buffer);
		GameArg.GfxHiresGraphics = GameArg.GfxHiresMovies = 1;
		// Rear-view pictures whose windows are columns 80 to 239, rows 10 to 79 of 320 by 200,
		// and columns 160 to 479, rows 24 to 191 of 640 by 480.
		picture(REAR_LOW, 0, 320, 200, 80, 239, 10, 79);
		picture(REAR_HIGH, 1, 640, 480, 160, 479, 24, 191);
		// The high-resolution pictures sit in the second half of the table: the rear view's entry
		// 1 becomes 1 + 10 / 2 = 6.
		Num_cockpits = 10;
		for (int i = 0; i < 10; ++i)
			cockpit_bitmap[i].index = 0;
		cockpit_bitmap[1].index = REAR_LOW;
		cockpit_bitmap[6].index = REAR_HIGH;
	}
	void TearDown() override
	{
		screen_set_video_mode = gr_set_mode;
		// Both pointers lead into this fixture and would dangle in the next test.
		grd_curscreen = nullptr;
		grd_curcanv = nullptr;
		Screen_mode = -1;
		Game_screen_mode = SM(640, 480);
		GameArg.GfxHiresGraphics = GameArg.GfxHiresMovies = 1;
		PlayerCfg.CockpitMode[0] = PlayerCfg.CockpitMode[1] = 0;
		Num_cockpits = 0;
		GameBitmaps[REAR_LOW] = GameBitmaps[REAR_HIGH] = grs_bitmap{};
		Screen_3d_window = grs_canvas{};
		Rear_view = 0;
		current = nullptr;
	}

	// Sets the screen up directly, without the hook, so a test can choose its starting size and
	// modes_set stays empty.
	void resize(int w, int h)
	{
		// Must come before the canvas is set up, because assign may move the storage.
		pixels.assign(static_cast<std::size_t>(w) * h, 0);
		screen.sc_w = static_cast<int16_t>(w);
		screen.sc_h = static_cast<int16_t>(h);
		gr_init_canvas(&screen.sc_canvas, pixels.data(), BM_LINEAR, w, h);
		grd_curscreen = &screen;
		gr_set_current_canvas(nullptr);
	}
	// Paints an opaque picture of colour 20 with a see-through window of colour 255. The bounds
	// are inclusive: columns 80 to 239 and rows 10 to 79 make a window of 160 by 70.
	void picture(int slot, int k, int w, int h, int x0, int x1, int y0, int y1)
	{
		rear_pixels[k].assign(static_cast<std::size_t>(w) * h, 20);
		for (int y = y0; y <= y1; ++y)
			for (int x = x0; x <= x1; ++x)
				rear_pixels[k][static_cast<std::size_t>(y) * w + x] = 255;
		gr_init_bitmap(&GameBitmaps[slot], BM_LINEAR, 0, 0, w, h, w, rear_pixels[k].data());
		GameBitmaps[slot].bm_flags = BM_FLAG_TRANSPARENT;
	}
	// The game screen at a size, with the cockpit mode in effect.
	void game_screen(int w, int h, int cockpit)
	{
		resize(w, h);
		Game_screen_mode = SM(w, h);
		Screen_mode = SCREEN_GAME;
		// Entry 1 is the mode in effect and entry 0 the pilot's own choice, which
		// reset_rear_view() brings back.
		PlayerCfg.CockpitMode[1] = cockpit;
	}
	static std::vector<int> view()
	{
		const grs_bitmap &b = Screen_3d_window.cv_bitmap;
		return {b.bm_x, b.bm_y, b.bm_w, b.bm_h};
	}
	// Counts console lines, not occurrences: a line that holds the text twice adds 1.
	static int logged(const std::string &text)
	{
		int n = 0;
		for (const console_buffer &b : con_buffer)
			n += std::string(b.line).find(text) != std::string::npos;
		return n;
	}
};

struct cockpit_case {
	int w, h;
	bool lowres;
	int mode;
	std::vector<int> view;  // x, y, width, height
};

class CockpitView : public ScreenModes, public ::testing::WithParamInterface<cockpit_case> {};

// In the low-resolution rear view at 640 by 480, the window of 70 rows plus one is scaled by 480 /
// 200: 71 * 2.4 = 170.4, cut to 170, with its top at 10 * 2.4 = 24.
TEST_P(CockpitView, InitCockpitSetsTheViewOfTheModeInEffect)
{
	const cockpit_case &c = GetParam();
	GameArg.GfxHiresGraphics = !c.lowres;
	game_screen(c.w, c.h, c.mode);
	init_cockpit();
	EXPECT_EQ(view(), c.view);
	// The view shares the screen's memory and row length: at 640 by 480 the rear view at (160, 24)
	// starts at byte 24 * 640 + 160 = 15520.
	EXPECT_EQ(Screen_3d_window.cv_bitmap.bm_data, pixels.data() + c.view[1] * c.w + c.view[0]) << "a view into the screen";
	EXPECT_EQ(grd_curcanv, &screen.sc_canvas) << "the screen canvas is current again";
}

// The status bar's view is 2H / 2.6 high at high resolution, else 2H / 2.72; the rear view is
// the picture's window, one row taller, scaled.
INSTANTIATE_TEST_SUITE_P(
    Modes, CockpitView,
    ::testing::Values(
        cockpit_case{320, 200, false, 0, {0, 0, 320, 133}}, cockpit_case{320, 200, false, 1, {80, 10, 160, 71}},
        cockpit_case{320, 200, false, 2, {0, 0, 320, 147}}, cockpit_case{320, 200, false, 3, {0, 0, 320, 200}},
        cockpit_case{320, 200, false, 4, {0, 25, 320, 150}},
        cockpit_case{640, 480, false, 0, {0, 0, 640, 320}}, cockpit_case{640, 480, false, 1, {160, 24, 320, 169}},
        cockpit_case{640, 480, false, 2, {0, 0, 640, 369}}, cockpit_case{640, 480, false, 3, {0, 0, 640, 480}},
        cockpit_case{640, 480, false, 4, {0, 60, 640, 360}},
        cockpit_case{640, 480, true, 0, {0, 0, 640, 320}}, cockpit_case{640, 480, true, 1, {160, 24, 320, 170}},
        cockpit_case{640, 480, true, 2, {0, 0, 640, 352}}, cockpit_case{640, 480, true, 3, {0, 0, 640, 480}},
        cockpit_case{640, 480, true, 4, {0, 60, 640, 360}},
        cockpit_case{800, 600, false, 0, {0, 0, 800, 400}}, cockpit_case{800, 600, false, 1, {200, 30, 400, 211}},
        cockpit_case{800, 600, false, 2, {0, 0, 800, 461}}, cockpit_case{800, 600, false, 3, {0, 0, 800, 600}},
        cockpit_case{800, 600, false, 4, {0, 75, 800, 450}},
        cockpit_case{1920, 1080, false, 0, {0, 0, 1920, 720}}, cockpit_case{1920, 1080, false, 1, {480, 54, 960, 380}},
        cockpit_case{1920, 1080, false, 2, {0, 0, 1920, 830}}, cockpit_case{1920, 1080, false, 3, {0, 0, 1920, 1080}},
        cockpit_case{1920, 1080, false, 4, {0, 135, 1920, 810}}),
    [](const ::testing::TestParamInfo<cockpit_case> &i) {
	    // Test names have to be unique and made of letters, digits and underscores, hence names
	    // such as 640x480LowresMode1.
	    return std::to_string(i.param.w) + "x" + std::to_string(i.param.h) + (i.param.lowres ? "Lowres" : "") + "Mode" +
	           std::to_string(i.param.mode);
    });

TEST_F(ScreenModes, InitCockpitOutsideTheGameScreenDoesNothing)
{
	game_screen(640, 480, COCKPIT_MODE_STATUS_BAR);
	init_cockpit();
	Screen_mode = SCREEN_MENU;
	// Outside the game screen the mode is stored but the view is not recomputed.
	select_cockpit(COCKPIT_MODE_FULL);
	EXPECT_EQ(PlayerCfg.CockpitMode[1], COCKPIT_MODE_FULL);
	EXPECT_EQ(view(), (std::vector<int>{0, 0, 640, 369})) << "the change waits for the game screen";
	Screen_mode = SCREEN_GAME;
	// The mode already matches, so selecting it returns early even though the view is still the
	// status bar's; only the init_cockpit() below brings the view up to date.
	select_cockpit(COCKPIT_MODE_FULL);
	EXPECT_EQ(view(), (std::vector<int>{0, 0, 640, 369})) << "the same mode selects nothing";
	init_cockpit();
	EXPECT_EQ(view(), (std::vector<int>{0, 0, 640, 320}));
}

TEST_F(ScreenModes, ResetRearViewEndsTheRearViewAndTakesThePilotsCockpitBack)
{
	game_screen(640, 480, COCKPIT_MODE_REAR);
	PlayerCfg.CockpitMode[0] = COCKPIT_MODE_STATUS_BAR;
	Rear_view = 1;
	reset_rear_view();
	EXPECT_EQ(Rear_view, 0);
	EXPECT_EQ(PlayerCfg.CockpitMode[1], COCKPIT_MODE_STATUS_BAR);
	EXPECT_EQ(view(), (std::vector<int>{0, 0, 640, 369}));
	// Both values are set to something other than the expected result, so the checks show that
	// reset_cockpit() itself writes them.
	force_cockpit_redraw = 0;
	last_drawn_cockpit = 2;
	reset_cockpit();
	EXPECT_EQ(force_cockpit_redraw, 1);
	EXPECT_EQ(last_drawn_cockpit, -1);
}

TEST_F(ScreenModes, ARearPictureWithoutAWindowGivesTheWholeScreenLoggedOnce)
{
	// Painted over with the opaque colour. The size is unchanged, so the vector keeps its storage
	// and the bitmap's data pointer stays good.
	rear_pixels[1].assign(rear_pixels[1].size(), 20);
	game_screen(640, 480, COCKPIT_MODE_REAR);
	init_cockpit();
	EXPECT_EQ(view(), (std::vector<int>{0, 0, 640, 480}));
	// The second call meets the same picture again and must not add another log line.
	init_cockpit();
	EXPECT_EQ(logged("no window"), 1);
}

TEST_F(ScreenModes, ACockpitPastTheGameDatasCountHasNoPictureLoggedOnce)
{
	// Half of 2 is 1, so the high-resolution entry is 1 + 1 = 2, one past the last valid index,
	// while the low-resolution entry 1 still exists.
	Num_cockpits = 2;
	game_screen(640, 480, COCKPIT_MODE_REAR);
	EXPECT_EQ(cockpit_picture(COCKPIT_MODE_REAR, 640, 480), nullptr) << "entry 1 + 2 / 2 of 2";
	EXPECT_EQ(cockpit_picture(COCKPIT_MODE_REAR, 640, 480), nullptr);
	EXPECT_EQ(logged("no cockpit picture 2"), 1);
	EXPECT_EQ(cockpit_picture(COCKPIT_MODE_REAR, 320, 200), &GameBitmaps[REAR_LOW]) << "entry 1 of 2";
	init_cockpit();
	EXPECT_EQ(view(), (std::vector<int>{0, 0, 640, 480}));
}

struct mode_case {
	const char *name;
	int screen_mode;        // in force before
	int w, h;               // the screen's video mode before
	uint32_t game_mode;     // Game_screen_mode
	bool lowres_movies;
	int request;
	std::vector<uint32_t> set;  // the video modes set, in order
};

// Each case fixes the state before a single request and lists the exact video modes that request
// may set; an empty list means the hook must not be called.
class ModeChanges : public ScreenModes, public ::testing::WithParamInterface<mode_case> {};

TEST_P(ModeChanges, SetScreenModeChangesTheVideoModeOnlyWhenAsked)
{
	const mode_case &c = GetParam();
	resize(c.w, c.h);
	Screen_mode = c.screen_mode;
	Game_screen_mode = c.game_mode;
	GameArg.GfxHiresMovies = !c.lowres_movies;
	set_screen_mode(c.request);
	EXPECT_EQ(modes_set, c.set);
	EXPECT_EQ(Screen_mode, c.request);
	EXPECT_EQ(grd_curcanv, &screen.sc_canvas);
}

// Requests 0, 1 and 3 are the menu, game and movie screens. The first two set a mode only when the
// screen differs from Game_screen_mode. A movie raises each side to at least 640 by 480 on its
// own: 1024 by 400 becomes 1024 by 480, not 640 by 480.
INSTANTIATE_TEST_SUITE_P(
    Requests, ModeChanges,
    ::testing::Values(
        mode_case{"MenuAgainStillChecks", 0, 640, 480, SM(800, 600), false, 0, {SM(800, 600)}},
        mode_case{"MenuAgainAtItsSize", 0, 800, 600, SM(800, 600), false, 0, {}},
        mode_case{"GameAgainAtItsSize", 1, 800, 600, SM(800, 600), false, 1, {}},
        mode_case{"GameAgainAtAnotherSize", 1, 640, 480, SM(800, 600), false, 1, {SM(800, 600)}},
        mode_case{"GameFromTheMenus", 0, 640, 480, SM(640, 480), false, 1, {}},
        mode_case{"MovieAgainDoesNothing", 3, 320, 200, SM(640, 480), false, 3, {}},
        mode_case{"MovieRaisesASmallScreen", 0, 320, 200, SM(320, 200), false, 3, {SM(640, 480)}},
        mode_case{"MovieKeepsASmallScreenWithLowresMovies", 0, 320, 200, SM(320, 200), true, 3, {}},
        mode_case{"MovieKeepsALargeScreen", 1, 1920, 1080, SM(1920, 1080), false, 3, {}},
        mode_case{"MovieRaisesOnlyTheShortSide", 1, 1024, 400, SM(1024, 400), false, 3, {SM(1024, 480)}}),
    [](const ::testing::TestParamInfo<mode_case> &i) { return std::string(i.param.name); });

TEST_F(ScreenModes, FailedAndInvalidModesAreFatal)
{
	resize(640, 480);
	// Differs from the 640 by 480 screen, so the menu and game requests must call the hook, which
	// now refuses.
	Game_screen_mode = SM(800, 600);
	refuse = true;
	Screen_mode = 1;
	EXPECT_EQ(fatal_message_of([] { set_screen_mode(0); }), "Error: Cannot set screen mode.");
	Screen_mode = 0;
	EXPECT_EQ(fatal_message_of([] { set_screen_mode(1); }), "Error: Cannot set screen mode.");
	// A movie asks for a new mode only on a screen that is too small; at 640 by 480 the refusing
	// hook would not be reached.
	resize(320, 200);
	EXPECT_EQ(fatal_message_of([] { set_screen_mode(3); }), "Error: Cannot set screen mode for game!");
	EXPECT_EQ(fatal_message_of([] { set_screen_mode(2); }), "Error: Invalid screen mode 2");
}

} // namespace
