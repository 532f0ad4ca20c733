// The game window's frame: the order of its steps and where it ends early, the game window's
// reaction to draw events, and the small pieces of logic inside the frame (headlight drain,
// fusion auto-fire, missile release on a shield change).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "fresh_state.h"
#include "combat/weapon.h"
#include "front/newdemo.h"
#include "game/endlevel.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include <physfs.h>

#include "audio/digi.h"
#include "main/program.h"
#include "sound_recording.h"
#include "platform/window.h"
#include "net/multi.h"
#include "view/game_frame.h"
#include "view/render.h"
#include "world/object.h"

namespace {

std::vector<std::string> steps;

void record(const char *name)
{
	steps.emplace_back(name);
}

class Frame : public ::testing::Test {
protected:
	void SetUp() override
	{
		steps.clear();
		Frame_step_hook = record;
		fresh_game_state();
		Netgame = netgame_info{};
		Newdemo_state = ND_STATE_NORMAL;
		Newdemo_vcr_state = 0;
		Endlevel_sequence = 0;
		Automap_active = 0;
		Game_wind = nullptr;
		Do_appearance_effect = 0;
		Auto_fire_fusion_cannon_time = 0;
		Fusion_charge = 0;
		Primary_weapon = 0;
		// The guns are not ready: firing has tests of its own.
		Next_laser_fire_time = 1000000 * static_cast<fix64>(F1_0);
		reset_tick_count();
		set_fixed_frame_time(F1_0 / 30);
		while (time_paused)
			start_time();
		FrameTime = F1_0 / 30;
		d_tick_step = 0;
		Players[0] = player{};
		Players[0].shields = 100 * F1_0;
		Players[0].energy = 100 * F1_0;
		Players[0].ship_object = 0;
		ConsoleObject = Viewer = &Objects[0];
		Objects[0].type = OBJ_PLAYER;
		Objects[0].control_type = CT_NONE;
		Objects[0].movement_type = MT_NONE;
		Objects[0].mtype.phys_info = physics_info{};
		Objects[0].size = 5 * F1_0;
		Objects[0].orient = vmd_identity_matrix;
		d_srand(1);
	}
	void TearDown() override
	{
		Frame_step_hook = nullptr;
		set_fixed_frame_time(0);
		Newdemo_state = ND_STATE_NORMAL;
		Endlevel_sequence = 0;
		Automap_active = 0;
		Game_mode = GAME_MODE_OVER;
		Next_laser_fire_time = 0;
		Players[0] = player{};
	}
};

using list = std::vector<std::string>;

// The normal frame, as the order of one frame gives it, with the robots' frame before the move.
const list head = {"update_player_stats", "diminish_palette_towards_normal", "do_afterburner_stuff",
                   "do_cloak_stuff", "do_invulnerable_stuff", "remove_obsolete_stuck_objects", "init_ai_frame",
                   "do_final_boss_frame", "dead_player_frame"};
const list middle = {"process_super_mines_frame", "do_seismic_stuff", "do_ambient_sounds", "digi_sync_sounds"};
const list effects = {"do_special_effects", "wall_frame_process", "triggers_frame_process"};
const list tail = {"omega_charge_frame", "slide_textures", "flicker_lights"};

list join(std::initializer_list<list> parts)
{
	list out;
	for (const list &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}

struct frame_case {
	const char *name;
	int demo_state;
	int vcr_state;
	int endlevel;
	list expected;
};

void PrintTo(const frame_case &c, std::ostream *os)
{
	*os << c.name;
}

class FrameOrder : public Frame, public ::testing::WithParamInterface<frame_case> {};

TEST_P(FrameOrder, RunsItsStepsInOrderAndEndsWhereTheCaseEnds)
{
	const frame_case &c = GetParam();
	Newdemo_state = c.demo_state;
	Newdemo_vcr_state = c.vcr_state;
	Endlevel_sequence = c.endlevel;
	GameProcessFrame();
	EXPECT_EQ(steps, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOrder,
    ::testing::Values(
        frame_case{"normal", ND_STATE_NORMAL, 0, 0,
                   join({head, {"do_controlcen_dead_frame"}, middle, {"do_exploding_wall_frame"}, effects,
                         {"flash_frame", "object_move_all", "powerup_grab_cheat_all", "fuelcen_update_all",
                          "do_ai_frame_all"},
                         tail})},
        // The exit sequence stands in for everything after the sounds.
        frame_case{"exit_sequence", ND_STATE_NORMAL, 0, 1,
                   join({head, {"do_controlcen_dead_frame"}, middle,
                         {"do_endlevel_frame", "powerup_grab_cheat_all", "do_special_effects"}})},
        // The demo ends in its first played frame: nothing after it runs.
        frame_case{"playback_ending", ND_STATE_PLAYBACK, 0, 0,
                   join({head, middle, effects, {"flash_frame", "newdemo_playback_one_frame"}})},
        frame_case{"recording", ND_STATE_RECORDING, 0, 0,
                   join({head, {"do_controlcen_dead_frame"}, middle, {"do_exploding_wall_frame"}, effects,
                         {"flash_frame", "object_move_all", "powerup_grab_cheat_all", "fuelcen_update_all",
                          "do_ai_frame_all"},
                         tail})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frame, ThePlaybacksEndClosesTheGameWindowInTheSameFrame)
{
	static int closes;
	closes = 0;
	auto handler = [](window *, const event_record *ev, void *) {
		if (ev->type == EVENT_WINDOW_CLOSE)
			++closes;
		return 0;
	};
	Game_wind = window_create(nullptr, 0, 0, 10, 10, handler, nullptr);
	ASSERT_NE(Game_wind, nullptr);
	Newdemo_state = ND_STATE_PLAYBACK;
	GameProcessFrame();
	EXPECT_EQ(closes, 1);
	EXPECT_EQ(steps.back(), "newdemo_playback_one_frame");
	Game_wind = nullptr;
}

TEST_F(Frame, TheAppearanceEffectRunsOnceAndInANetworkGameFakesInvulnerability)
{
	Do_appearance_effect = 1;
	GameProcessFrame();
	EXPECT_EQ(std::count(steps.begin(), steps.end(), "create_player_appearance_effect"), 1);
	EXPECT_EQ(Do_appearance_effect, 0);
	EXPECT_FALSE(Players[0].flags & PLAYER_FLAGS_INVULNERABLE);

	Game_mode = GAME_MODE_NETWORK;
	Netgame.InvulAppear = 1;
	GameTime64 = 100 * F1_0;
	Do_appearance_effect = 1;
	FakingInvul = 0;
	GameProcessFrame();
	EXPECT_TRUE(Players[0].flags & PLAYER_FLAGS_INVULNERABLE);
	EXPECT_EQ(Players[0].invulnerable_start_time, 73 * F1_0);
	EXPECT_EQ(FakingInvul, 1);
}

TEST_F(Frame, TheTimeLimitsWinnerIsAskedEveryFrameOncePassed)
{
	Game_mode = GAME_MODE_NETWORK;
	Netgame.PlayTimeAllowed = 1;  // five minutes
	ThisLevelTime = 300 * F1_0 - FrameTime;
	GameProcessFrame();
	EXPECT_EQ(std::count(steps.begin(), steps.end(), "multi_check_for_killgoal_winner"), 0);
	EXPECT_EQ(ThisLevelTime, 300 * F1_0);
	GameProcessFrame();
	GameProcessFrame();
	EXPECT_EQ(std::count(steps.begin(), steps.end(), "multi_check_for_killgoal_winner"), 2);
	// Long and odd limits are not reached after a quarter of an hour.
	for (int limit : {110, 1000, 0x7fffffff, -3}) {
		steps.clear();
		Netgame.PlayTimeAllowed = limit;
		ThisLevelTime = 900 * F1_0;
		GameProcessFrame();
		EXPECT_EQ(std::count(steps.begin(), steps.end(), "multi_check_for_killgoal_winner"), 0) << limit;
	}
	Netgame.PlayTimeAllowed = 0;
	ThisLevelTime = 0;
}

// A draw event: the frame runs while time runs, and the game window renders unless the automap
// is open.
struct draw_case {
	const char *name;
	bool paused;
	int automap;
	bool frame_runs;
	bool renders;
};

void PrintTo(const draw_case &c, std::ostream *os)
{
	*os << c.name;
}

class Draw : public Frame, public ::testing::WithParamInterface<draw_case> {};

TEST_P(Draw, RunsTheFrameAndRendersAsTheCaseSays)
{
	const draw_case &c = GetParam();
	if (c.paused)
		stop_time();
	Automap_active = c.automap;
	const fix64 before = GameTime64;
	event_record draw{};
	draw.type = EVENT_WINDOW_DRAW;
	EXPECT_EQ(game_handler(nullptr, &draw, nullptr), 0);
	const bool ran = std::count(steps.begin(), steps.end(), "object_move_all") == 1;
	const bool rendered = !steps.empty() && steps.back() == "game_render_frame";
	EXPECT_EQ(ran, c.frame_runs);
	EXPECT_EQ(GameTime64 != before, c.frame_runs);
	EXPECT_EQ(rendered, c.renders);
	if (c.paused)
		start_time();
}

INSTANTIATE_TEST_SUITE_P(Cases, Draw,
                         ::testing::Values(draw_case{"running", false, 0, true, true},
                                           draw_case{"automap", false, 1, true, false},
                                           draw_case{"paused", true, 0, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frame, EventsOfMenusAndQuitRequestsAreIgnored)
{
	for (const int type : {EVENT_QUIT, EVENT_MOUSE_DOUBLE_CLICKED, EVENT_NEWMENU_DRAW, EVENT_NEWMENU_SELECTED}) {
		event_record ev{};
		ev.type = static_cast<event_type>(type);
		EXPECT_EQ(game_handler(nullptr, &ev, nullptr), 0) << type;
	}
	EXPECT_TRUE(steps.empty());
}

// Headlight: FrameTime * 3 / 8 a frame; below 10.0 it switches off once, at 0 it stays off.
struct headlight_case {
	const char *name;
	fix energy;
	int turned_off_before;  // a first frame below 10.0 ran before, and the pilot switched it on again
	fix energy_after;
	bool on_after;
};

void PrintTo(const headlight_case &c, std::ostream *os)
{
	*os << c.name;
}

class Headlight : public Frame, public ::testing::WithParamInterface<headlight_case> {};

TEST_P(Headlight, DrainsAndSwitchesOffAsTheEnergyGives)
{
	const headlight_case &c = GetParam();
	FrameTime = 8 * 1000 + 3;  // 3/8 rounds toward zero: 3001
	player &plr = Players[0];
	// Energy above 10.0 forgets any earlier switching off.
	plr.flags = PLAYER_FLAGS_HEADLIGHT | PLAYER_FLAGS_HEADLIGHT_ON;
	plr.energy = 50 * F1_0;
	GameProcessFrame();
	ASSERT_TRUE(plr.flags & PLAYER_FLAGS_HEADLIGHT_ON);
	if (c.turned_off_before) {
		// A frame below 10.0 switches the light off and remembers it.
		plr.energy = 5 * F1_0;
		GameProcessFrame();
		ASSERT_FALSE(plr.flags & PLAYER_FLAGS_HEADLIGHT_ON);
	}
	plr.flags = PLAYER_FLAGS_HEADLIGHT | PLAYER_FLAGS_HEADLIGHT_ON;
	plr.energy = c.energy;
	GameProcessFrame();
	EXPECT_EQ(plr.energy, c.energy_after);
	EXPECT_EQ((plr.flags & PLAYER_FLAGS_HEADLIGHT_ON) != 0, c.on_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Headlight,
    ::testing::Values(headlight_case{"well_charged", 20 * F1_0, 0, 20 * F1_0 - 3001, true},
                      headlight_case{"just_at_ten", 10 * F1_0 + 3001, 0, 10 * F1_0, true},
                      headlight_case{"first_time_below_ten", 10 * F1_0, 0, 10 * F1_0 - 3001, false},
                      headlight_case{"below_ten_again", 8 * F1_0, 1, 8 * F1_0 - 3001, true},
                      headlight_case{"empty_after_switching_off", 3000, 1, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frame, HeadlightWithoutItsOnBitDrawsNothing)
{
	Players[0].flags = PLAYER_FLAGS_HEADLIGHT;
	GameProcessFrame();
	EXPECT_EQ(Players[0].energy, 100 * F1_0);
}

// Fusion auto-fire: due within half a frame fires now; before that the ship shakes on ticks.
struct fusion_case {
	const char *name;
	int weapon;
	fix64 due;  // relative to GameTime64 at the frame's start
	int tick;
	fix64 time_after;  // relative; -1 cleared
	bool fires;        // the frame fires the primary weapon
	bool shakes;
};

void PrintTo(const fusion_case &c, std::ostream *os)
{
	*os << c.name;
}

class Fusion : public Frame, public ::testing::WithParamInterface<fusion_case> {};

TEST_P(Fusion, FiresOrShakesAsTheChargeIsDue)
{
	const fusion_case &c = GetParam();
	constexpr fix64 start = 50 * F1_0;
	GameTime64 = start;
	FrameTime = 2000;
	Primary_weapon = c.weapon;
	// A spectator's fire request is the auto-fire's alone, and makes no shot.
	Players[0].spectator_flags |= PLAYER_FLAGS_SPECTATING;
	Auto_fire_fusion_cannon_time = start + c.due;
	d_tick_step = c.tick;
	const vms_vector rot_before = Objects[0].mtype.phys_info.rotvel;
	// The frame's first step measures nothing here: GameTime64 stays.
	GameProcessFrame();
	EXPECT_EQ(Auto_fire_fusion_cannon_time, c.time_after < 0 ? 0 : start + c.time_after);
	EXPECT_EQ(std::count(steps.begin(), steps.end(), "do_laser_firing_player"), c.fires ? 1 : 0);
	const vms_vector &rot = Objects[0].mtype.phys_info.rotvel;
	EXPECT_EQ(rot.x != rot_before.x || rot.z != rot_before.z, c.shakes);
	EXPECT_EQ(rot.y, rot_before.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fusion,
    ::testing::Values(
        fusion_case{"other_weapon", 3, 5000, 1, -1, false, false},
        fusion_case{"due_within_half_a_frame", 4, 1000, 1, -1, true, false},
        fusion_case{"due_past_half_a_frame_on_a_tick", 4, 1001, 1, 1001, false, true},
        fusion_case{"due_past_half_a_frame_between_ticks", 4, 1001, 0, 1001, false, false},
        fusion_case{"overdue", 4, -5000, 0, -1, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frame, FusionShakeFollowsTheRandomNumbers)
{
	GameTime64 = 0;
	Primary_weapon = 4;
	Auto_fire_fusion_cannon_time = 10 * F1_0;
	d_tick_step = 1;
	// Frames under 1/16 s fade the tint by a draw of their own, before the shake's.
	FrameTime = F1_0 / 16;
	d_srand(7);
	const int r1 = d_rand(), r2 = d_rand();
	d_srand(7);
	GameProcessFrame();
	EXPECT_EQ(Objects[0].mtype.phys_info.rotvel.x, (r1 - 16384) / 8);
	EXPECT_EQ(Objects[0].mtype.phys_info.rotvel.z, (r2 - 16384) / 8);
}

// Any change of the shields in the frame, a gain too, lets go of the guided missile. The frame
// changes no shields itself yet: the change is made by a step the frame runs.
fix shield_change;

TEST_F(Frame, AShieldChangeReleasesTheGuidedMissile)
{
	GameProcessFrame();
	EXPECT_EQ(std::count(steps.begin(), steps.end(), "release_guided_missile"), 0);
	for (const fix change : {-1, 1}) {
		steps.clear();
		shield_change = change;
		Frame_step_hook = [](const char *name) {
			record(name);
			if (std::string(name) == "object_move_all")
				Players[0].shields += shield_change;
		};
		GameProcessFrame();
		EXPECT_EQ(steps.back(), "release_guided_missile") << change;
	}
}

} // namespace

namespace {

// Shut-down's close loop closes the real game window: its close actions run and its way back to
// the main loop stays inside the loop.
TEST_F(Frame, ShutDownsCloseLoopClosesTheGameWindowWithoutLeavingIt)
{
	// The close starts the title song: a file layer with nothing in it finds none.
	const bool ours = !PHYSFS_isInit();
	ASSERT_TRUE(!ours || PHYSFS_init(nullptr));
	sound_test::recording_backend sounds;
	digi_select_backend(&sounds);
	game();
	ASSERT_NE(Game_wind, nullptr);
	EXPECT_EQ(window_get_front(), Game_wind);
	EXPECT_NO_THROW(close_windows_at_shut_down());
	EXPECT_EQ(Game_wind, nullptr);
	EXPECT_EQ(Game_mode, GAME_MODE_OVER);
	EXPECT_EQ(window_get_front(), nullptr);
	digi_select_backend(nullptr);
	if (ours)
		PHYSFS_deinit();
}

} // namespace
