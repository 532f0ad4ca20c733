// The frame's composition: what is drawn, in which order, in each cockpit mode; the countdown
// by kind of mission and game; the cockpit windows' choices and the settings they clear; the
// demo banner's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fresh_state.h"
#include "combat/cntrlcen.h"
#include "combat/laser.h"
#include "data/gamefont.h"
#include "data/text.h"
#include "font_file.h"
#include "front/newdemo.h"
#include "front/playsave.h"
#include "game/endlevel.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "game/screen.h"
#include "graphics/font.h"
#include "render_fixture.h"
#include "util/config.h"
#include "view/automap.h"
#include "view/game_frame.h"
#include "view/gauges.h"
#include "view/hud.h"
#include "world/lighting.h"

namespace {

using render_test::F1;

// Filled by Frame_draw_hook in the order the frame reports its parts. frame() empties it; a test
// that calls game_render_frame directly and looks at the parts must empty it first.
std::vector<std::string> drawn_parts;

// Draws frames on a 640 x 480 screen in memory. Much of what a frame reads is global and outlives
// the fixture, so TearDown returns the globals listed there to neutral values; a test that changes
// others has to restore them itself.
class Frame : public render_test::view {
protected:
	static constexpr int SW = 640, SH = 480;
	std::vector<uint8_t> screen_pixels = std::vector<uint8_t>(static_cast<std::size_t>(SW) * SH, 0);
	grs_screen game_screen{};
	char text_201[8] = "PLAYING", text_202[10] = "RECORDING", text_203[7] = "CRUISE", text_534[5] = "DONE";

	void SetUp() override
	{
		view::SetUp();
		fresh_game_state();
		load_description("cells 0..1 0 0\n" + render_test::side_textures("0..1 0 0"), "0 0 0");
		put("small.fnt", qtools::write_font_file(qtools::design_font(qtools::font_kind::proportional)));
		Gamefonts[GFONT_SMALL] = gr_init_font("small.fnt");
		ASSERT_TRUE(Gamefonts[GFONT_SMALL]);
		FNTScaleX = FNTScaleY = 1.0f;
		game_screen.sc_w = SW;
		game_screen.sc_h = SH;
		game_screen.sc_aspect = F1;
		gr_init_canvas(&game_screen.sc_canvas, screen_pixels.data(), BM_LINEAR, SW, SH);
		grd_curscreen = &game_screen;
		Game_screen_mode = SM(SW, SH);
		Screen_mode = SCREEN_GAME;
		Text_string[201] = text_201;
		Text_string[202] = text_202;
		Text_string[203] = text_203;
		Text_string[534] = text_534;
		drawn_parts.clear();
		Frame_draw_hook = [](const char *part) { drawn_parts.emplace_back(part); };
	}
	void TearDown() override
	{
		Frame_draw_hook = nullptr;
		for (int i : {201, 202, 203, 534})
			Text_string[i] = nullptr;
		gr_close_font(Gamefonts[GFONT_SMALL]);
		Gamefonts[GFONT_SMALL] = nullptr;
		Screen_mode = -1;
		Screen_3d_window = grs_canvas{};
		Newdemo_state = ND_STATE_NORMAL;
		Newdemo_show_percentage = 0;
		GameCfg.FPSIndicator = 0;
		Cruise_speed = 0;
		Control_center_destroyed = 0;
		Countdown_seconds_left = -1;
		// No cockpit mode is -1, so the next case's first frame counts as a change of mode and
		// sets its gauges up again.
		last_drawn_cockpit = -1;
		PlayerCfg.CockpitMode[0] = PlayerCfg.CockpitMode[1] = 0;
		PlayerCfg.CockpitWindowView[0] = PlayerCfg.CockpitWindowView[1] = 0;
		PlayerCfg.GuidedMissileMainView = 0;
		Guided_missile[0] = nullptr;
		Coop_view_player[0] = Coop_view_player[1] = -1;
		Marker_viewer_num[0] = Marker_viewer_num[1] = -1;
		MarkerObject[0] = -1;
		weapon_box_user[0] = weapon_box_user[1] = 0;
		Players[1] = {};
		// The frames lit the ship: its smoothed light would carry into the next case's.
		for (int i = 0; i < MAX_OBJECTS; ++i)
			object_sig[i] = -1;
		view::TearDown();
	}
	// The cockpit mode in effect with its view, then one whole frame.
	void frame(int mode)
	{
		// The mode must be in place before init_cockpit sets up the view for it. The parts are
		// emptied after that call, so that only the frame's own are left.
		PlayerCfg.CockpitMode[1] = mode;
		init_cockpit();
		drawn_parts.clear();
		game_render_frame();
	}
};

// gauges_set_up says whether the mode's first frame resets old_weapon, which happens in the two
// modes that draw gauges.
struct order_case {
	int mode;
	std::vector<std::string> parts;
	bool gauges_set_up;
};

class FrameOrder : public Frame, public ::testing::WithParamInterface<order_case> {};

TEST_P(FrameOrder, EachCockpitModeDrawsItsPartsInOrder)
{
	const order_case &c = GetParam();
	// Recording, the frame-rate indicator and a cruise speed switch on the banner, framerate and
	// cruise parts; the rear cockpit leaves them out all the same.
	Newdemo_state = ND_STATE_RECORDING;
	GameCfg.FPSIndicator = 1;
	Cruise_speed = 50 * F1;
	// A marker value: setting up the gauges turns it into -1, otherwise it stays 5.
	old_weapon[0] = 5;
	frame(c.mode);
	EXPECT_EQ(drawn_parts, c.parts);
	EXPECT_FALSE(g3_test::calls.empty()) << "the mine was drawn";
	EXPECT_EQ(last_drawn_cockpit, c.mode);
	EXPECT_EQ(old_weapon[0], c.gauges_set_up ? -1 : 5);
	// Set up once for the mode: the next frame leaves them.
	old_weapon[0] = 5;
	game_render_frame();
	EXPECT_EQ(old_weapon[0], 5);
}

const std::vector<std::string> FULL = {"view", "cockpit", "gauges", "banner", "cruise", "framerate", "hud", "extra_views"};
const std::vector<std::string> BARE = {"view", "banner", "cruise", "framerate", "hud", "extra_views"};

INSTANTIATE_TEST_SUITE_P(Modes, FrameOrder,
                         ::testing::Values(order_case{COCKPIT_MODE_FULL, FULL, true},
                                           order_case{COCKPIT_MODE_REAR, {"view", "cockpit", "hud", "extra_views"}, false},
                                           order_case{COCKPIT_MODE_STATUS_BAR, FULL, true},
                                           order_case{COCKPIT_MODE_FULL_SCREEN, BARE, false},
                                           order_case{COCKPIT_MODE_LETTERBOX, BARE, false}),
                         [](const ::testing::TestParamInfo<order_case> &i) { return std::to_string(i.param.mode); });

TEST_F(Frame, TheDeadPlayersTextsComeLastAndNotInPlayback)
{
	Player_is_dead = 1;
	frame(COCKPIT_MODE_FULL_SCREEN);
	EXPECT_EQ(drawn_parts, (std::vector<std::string>{"view", "hud", "dead", "extra_views"}));
	// The player is still dead here, yet playback drops the "dead" part and adds the banner.
	Newdemo_state = ND_STATE_PLAYBACK;
	drawn_parts.clear();
	game_render_frame();
	EXPECT_EQ(drawn_parts, (std::vector<std::string>{"view", "banner", "hud", "extra_views"}));
	Player_is_dead = 0;
}

struct countdown_case {
	const char *name;
	bool builtin;
	int level;  // of a mission whose last level is 3
	int game_mode;
	bool shown;
};

class Countdown : public Frame, public ::testing::WithParamInterface<countdown_case> {};

TEST_P(Countdown, TheCountdownOnABuiltInCampaignsLastLevelOnlyInARobotlessNetworkGame)
{
	const countdown_case &c = GetParam();
	static mission m{};
	m.builtin_hogsize = c.builtin ? 1000 : 0;
	m.last_level = 3;
	mission *const saved = Current_mission;
	Current_mission = &m;
	Current_level_num = c.level;
	Game_mode = c.game_mode;
	// Set so that a countdown is due, leaving mission, level and game mode to decide whether it is
	// drawn.
	Control_center_destroyed = 1;
	Countdown_seconds_left = 12;
	frame(COCKPIT_MODE_FULL_SCREEN);
	Current_mission = saved;
	const bool shown = std::find(drawn_parts.begin(), drawn_parts.end(), "countdown") != drawn_parts.end();
	EXPECT_EQ(shown, c.shown);
}

// On level 3 of the built-in mission GAME_MODE_NETWORK alone shows the countdown, and adding
// GAME_MODE_ROBOTS hides it; level 2, or an add-on mission's level 3, shows it even outside a
// network game.
INSTANTIATE_TEST_SUITE_P(Games, Countdown,
                         ::testing::Values(countdown_case{"AddOnLastLevel", false, 3, 0, true},
                                           countdown_case{"BuiltInEarlierLevel", true, 2, 0, true},
                                           countdown_case{"BuiltInLastLevelAlone", true, 3, 0, false},
                                           countdown_case{"BuiltInLastLevelNetworkWithRobots", true, 3,
                                                          GAME_MODE_NETWORK | GAME_MODE_ROBOTS, false},
                                           countdown_case{"BuiltInLastLevelNetwork", true, 3, GAME_MODE_NETWORK, true}),
                         [](const ::testing::TestParamInfo<countdown_case> &i) { return std::string(i.param.name); });

// Settings 3, 4 and 2 choose a coop player, a marker and the rear view; Coop_view_player and
// Marker_viewer_num say which player or marker each window follows.
TEST_F(Frame, CockpitWindowsFallBackAndClearTheirSettings)
{
	PlayerCfg.CockpitMode[1] = COCKPIT_MODE_FULL;
	// A coop player who left: the weapon display, and the setting cleared for good.
	PlayerCfg.CockpitWindowView[0] = 3;
	Coop_view_player[0] = 1;
	Players[1].connection_state = 0;
	Game_mode = GAME_MODE_COOP;
	// The value a coop view leaves, so that the fall back to 0, the weapon display, can be seen.
	weapon_box_user[0] = 4;
	// A marker gone: the window is left as it was, the setting cleared.
	PlayerCfg.CockpitWindowView[1] = 4;
	Marker_viewer_num[1] = 0;
	MarkerObject[0] = -1;
	// Still 6 after the call: unlike the missing player, a missing marker does not hand the window
	// to the weapon display.
	weapon_box_user[1] = 6;
	show_extra_views();
	EXPECT_EQ(PlayerCfg.CockpitWindowView[0], 0);
	EXPECT_EQ(weapon_box_user[0], 0);
	EXPECT_EQ(PlayerCfg.CockpitWindowView[1], 0);
	EXPECT_EQ(weapon_box_user[1], 6);
	EXPECT_EQ(RenderingType, 0);

	// A connected coop player and the rear view show.
	Players[1].connection_state = 1;
	Players[1].ship_object = 0;
	PlayerCfg.CockpitWindowView[0] = 3;
	PlayerCfg.CockpitWindowView[1] = 2;
	show_extra_views();
	EXPECT_EQ(weapon_box_user[0], 4);
	EXPECT_EQ(weapon_box_user[1], 3);
	EXPECT_EQ(PlayerCfg.CockpitWindowView[0], 3);
}

TEST_F(Frame, AGuidedMissileIsLetGoTheFrameAfterItsLaunch)
{
	// Local to the test: both globals that point at it have to be null again before it goes out of
	// scope.
	object missile{};
	// A missile view keeps the windows' own choices from drawing over the static.
	Missile_viewer = &missile;
	Guided_missile[0] = &missile;
	show_extra_views();
	EXPECT_EQ(Guided_missile[0], nullptr);
	EXPECT_EQ(weapon_box_user[1], 7) << "the right window shows static";
	// Cleared so that the 7 from the first call cannot pass for static drawn by the second.
	weapon_box_user[1] = 0;
	PlayerCfg.GuidedMissileMainView = 1;
	Guided_missile[0] = &missile;
	show_extra_views();
	EXPECT_EQ(Guided_missile[0], nullptr);
	EXPECT_EQ(weapon_box_user[1], 0) << "no static with the missile in the main view";
	Missile_viewer = nullptr;
}

TEST_F(Frame, TheDemoBannerIsPlainTextWithEachDoublePercentShownAsOne)
{
	// The text holds conversions on purpose: a formatting call would look for arguments for %s and
	// %n, whereas here they come through as written and only %% shrinks to one sign.
	char tricky[12] = "Go %s %n%%";
	Text_string[201] = tricky;
	Newdemo_state = ND_STATE_PLAYBACK;
	EXPECT_EQ(demo_banner_text(), " ") << "playback without the percentage";
	Newdemo_show_percentage = 1;
	EXPECT_EQ(demo_banner_text(), "Go %s %n% (0% DONE)");
	Newdemo_state = ND_STATE_RECORDING;
	// 6143 bytes are just under 6 K, and the fraction is dropped: the banner says 5K.
	Newdemo_num_written = 5 * 1024 + 1023;
	EXPECT_EQ(demo_banner_text(), "RECORDING (5K)");
	// TearDown does not reset this counter.
	Newdemo_num_written = 0;
}

} // namespace

namespace {

TEST_F(Frame, TheBoxedMessageSitsCentredRoundItsMeasuredText)
{
	put("medium.fnt", qtools::write_font_file(qtools::design_font(qtools::font_kind::proportional, 2)));
	Gamefonts[GFONT_MEDIUM_1] = gr_init_font("medium.fnt");
	ASSERT_TRUE(Gamefonts[GFONT_MEDIUM_1]);
	// With the whole screen in one colour, a pixel that differs was drawn by the message.
	const uint8_t backdrop = static_cast<uint8_t>(render_test::WHITE);
	std::fill(screen_pixels.begin(), screen_pixels.end(), backdrop);
	const char text[] = "Loading the level";
	show_boxed_message(text, 1);
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_1]);
	int w, h, aw;
	gr_get_string_size(text, &w, &h, &aw);
	// The bounds begin inside out, so the first drawn pixel sets all four; if nothing is drawn,
	// right - left is -641 and the size check fails.
	int left = SW, right = -1, top = SH, bottom = -1;
	for (int y = 0; y < SH; ++y)
		for (int x = 0; x < SW; ++x)
			if (screen_pixels[static_cast<std::size_t>(y) * SW + x] != backdrop) {
				left = std::min(left, x);
				right = std::max(right, x);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
	// Borders of 640 / 320 x 15 and 480 / 200 x 15 round the text, corners included.
	EXPECT_EQ(right - left, w + 2 * 30);
	// 480 / 200 is cut to 2 before it is multiplied by 15, so this border is 30 as well, not 36.
	EXPECT_EQ(bottom - top, h + 2 * 30);
	EXPECT_EQ(left, (SW - w) / 2 - 30);
	EXPECT_EQ(top, (SH - h) / 2 - 30);
	EXPECT_EQ(drawn_parts, (std::vector<std::string>{"boxed_message"}));
	// TearDown closes just the small font.
	gr_close_font(Gamefonts[GFONT_MEDIUM_1]);
	Gamefonts[GFONT_MEDIUM_1] = nullptr;
}

} // namespace
