// The side-scrolling mode on a strip of two lanes along z: the play lane at grid x 0 (the play
// plane x = 10 units) and the camera lane beside it at grid x 1, whose head holds the camera
// start facing -x across at the play lane. Set-up, the frame driver's rules, the camera states,
// rates and triggers, and the flight controls.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "combat/damage.h"
#include "combat/laser.h"
#include "combat/cntrlcen.h"
#include "data/gamedata.h"
#include "front/playsave.h"
#include "util/config.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "fatal.h"
#include "flight_fixture.h"
#include "game/camera.h"
#include "game/checkpoint.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "game/sidescroll.h"
#include "view/hud.h"
#include "world/collide.h"
#include "world/mission.h"
#include "world/object_update.h"

namespace {

using flight_test::at;
using flight_test::units;

// Cells are 20 units long, so the strip runs from z 0 to 240 and cell n is centred at 20n + 10:
// cell 3 at 70 units, cell 11 at 230. The z values in the cases below rest on this.
constexpr int LENGTH = 12;

// The lanes' cells, a camera start, and what the case adds.
std::string strip(const std::string &extra = "", bool camera_start = true)
{
	// The order of the lines sets the object numbers the cases count on: the player is object 0,
	// the camera start object 1, and what a case adds follows from 2, or from 1 when the camera
	// start is left out.
	std::string d = "cells 0 0 0.." + std::to_string(LENGTH - 1) + "\ncells 1 0 0.." + std::to_string(LENGTH - 1) + "\n" +
	                "object 0 0 0 player\n";
	// Entries 0 to 2 are the right vector and 6 to 8 the forward one, so the start looks along -x
	// with +z to its right. Scrolling towards +z therefore moves to the right on the screen.
	if (camera_start)
		d += "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n";
	return d + extra;
}

// The on-screen ratio as the mode defines it, in floating point: the quick distance (the largest
// axis plus 3/8 of the middle one and 3/16 of the smallest), then the sine of the angle off the
// view axis.
double quick_dist(const vms_vector &a, const vms_vector &b)
{
	// Sorting puts the smallest axis first, so d[2] takes the full weight. Offsets of 20 and 21.5
	// units give 21.5 + 0.375 * 20 = 29.
	double d[3] = {std::fabs(double(a.x) - b.x), std::fabs(double(a.y) - b.y), std::fabs(double(a.z) - b.z)};
	std::sort(d, d + 3);
	return d[2] + 0.375 * d[1] + 0.1875 * d[0];
}

// Takes the camera-to-box distance p as the adjacent side and the camera-to-point distance s as
// the hypotenuse. With p = 20 and s = 29 the result is sqrt(841 - 400) / 29 = 21/29, about 47457
// of 65536. A point no farther than the box gives 0, which also keeps the root and the division
// defined.
double oracle_ratio(const vms_vector &cam, const vms_vector &box, const vms_vector &x)
{
	const double p = quick_dist(cam, box), s = quick_dist(cam, x);
	return s <= 0 || s * s <= p * p ? 0 : std::sqrt(s * s - p * p) / s * 65536.0;
}

// Shared ground for the cases. The mode keeps its state in globals that outlive a case, so SetUp
// saves or clears them and TearDown puts them back; a case that changes a global not handled here
// has to restore it itself.
class Scroll : public flight_test::world {
protected:
	void SetUp() override
	{
		world::SetUp();
		// The copies are taken before the companion defaults are applied and before a case can
		// write to these globals, so TearDown restores what the program had.
		saved_player_cfg = PlayerCfg;
		saved_game_cfg = GameCfg;
		saved_difficulty = Difficulty_level;
		saved_frame_time = FrameTime;
		set_mission_companion_defaults();
		Controls = {};
		Players[0] = {};
		Game_mode = GAME_MODE_OVER;
		Difficulty_level = 2;
		last_checkpoint_cam_state = last_checkpoint_cam_speed = 0;
		last_checkpoint = 0;
		// One frame at 60 a second: 65536 / 60 is 1092 in fixed point.
		FrameTime = 1092;
	}
	void TearDown() override
	{
		set_mission_companion_defaults();
		// With no master camera number left behind, the next case cannot take a slot of this
		// level's object table for a camera.
		master_cam_objnum = -1;
		camera_wall_state = 0;
		camera_state = last_camera_state = CAMERA_SCROLL;
		level_scroll_rate = 0;
		camera_speed = last_camera_speed = 0;
		Players[0] = {};
		Controls = {};
		Control_center_destroyed = 0;
		Control_center_been_hit = 0;
		// The slot points into the object table, so it must not outlive the level whose missile it
		// names.
		Guided_missile[0] = nullptr;
		Afterburner_charge = 0;
		Drop_afterburner_blob_flag = 0;
		PlayerCfg = saved_player_cfg;
		GameCfg = saved_game_cfg;
		Difficulty_level = saved_difficulty;
		FrameTime = saved_frame_time;
		// The next program's cases find the ship where a fresh program has it.
		Objects[0].pos = vmd_zero_vector;
		world::TearDown();
	}

	player_config saved_player_cfg{};
	game_config saved_game_cfg{};
	int saved_difficulty = 0;
	fix saved_frame_time = 0;

	// Loads the strip and runs the level set-up as a level start does.
	void start(const std::string &description)
	{
		qtools::grid_level g = qtools::parse_grid(description);
		qtools::settle_level(g.level, qtools::complete_ham());
		// Kept after settling so that seg() can turn a cell into the segment number of the level
		// that was written and loaded.
		grid = g;
		mount({{"strip.rl2", g.write().bytes}});
		init_objects();
		int result = -1;
		// A failed ASSERT in this helper returns from the helper alone; the calling case runs on,
		// so the first failure reported is the one to read.
		ASSERT_EQ(fatal_message_of([&] { result = load_level("strip.rl2"); }), "");
		ASSERT_EQ(result, 0);
		// The ship has to be in place before the two calls at the end: the default orientations
		// are derived from its orientation, and the cameras copy its mass and drag.
		ConsoleObject = &Objects[obj_find_first_of_type(OBJ_PLAYER)];
		Players[0].ship_object = objnum_of(ConsoleObject);
		reset_player_object(ConsoleObject);
		ConsoleObject->control_type = CT_FLYING;
		ConsoleObject->movement_type = MT_PHYSICS;
		set_default_orientation();
		ASSERT_EQ(fatal_message_of([] { skarnation_init(); }), "");
	}

	int seg(int x, int z) const { return grid.segment_at({x, 0, z}); }

	static std::vector<std::string> hud()
	{
		std::vector<std::string> out;
		for (int i = 0; i < HUD_nmessages; ++i)
			out.push_back(HUD_messages[i].message);
		return out;
	}

	// Both accessors dereference without a check, so they need cameras that exist. The case
	// without cameras tests the pointer from master_camera_object() itself.
	static object &master() { return *master_camera_object(); }
	static object &sub() { return *sub_camera_object(); }

	qtools::grid_level grid;
};

// Set-up

TEST_F(Scroll, TheLowestCameraStartOfAnyTypeMakesSixCamerasAndGoes)
{
	// Another id-33 object later in the table is not the start; a robot of id 33 earlier is.
	start(strip("object 1 0 5 powerup id 33\n"));
	// Slot 1 follows from the order in which strip() writes its objects; the ASSERT guards that
	// assumption before the flags are read.
	const int first_start = 1;
	ASSERT_EQ(Objects[first_start].id, CAMERA_START_ID);
	EXPECT_TRUE(Objects[first_start].flags & OF_SHOULD_BE_DEAD);
	EXPECT_FALSE(Objects[2].flags & OF_SHOULD_BE_DEAD) << "only the first start goes";

	const object &m = master();
	EXPECT_EQ(m.pos.x, Objects[first_start].pos.x);
	EXPECT_EQ(m.orient.fvec.x, -F1_0) << "the start's facing";
	EXPECT_EQ(master_cam_objnum_seg, seg(1, 0));
	EXPECT_EQ(master_cam_objnum_pos.z, m.pos.z);
	EXPECT_EQ(x_pos, ConsoleObject->pos.x);

	// The cameras fall into two groups: four that are moved by thrust and share the ship's mass
	// and drag, and two, the parent and the pushbox, that carry no thrust flag.
	const int moving[] = {master_cam_objnum, Players[0].sub_camera, camera_intermediary, varia_cam};
	const int fixed[] = {master_cam_parent_objnum, pushbox_objnum};
	const physics_info &ship = ConsoleObject->mtype.phys_info;
	for (const int n : moving) {
		SCOPED_TRACE(n);
		const object &c = Objects[n];
		EXPECT_EQ(c.type, OBJ_CAMERA);
		EXPECT_EQ(c.render_type, RT_NONE);
		EXPECT_EQ(c.control_type, CT_NONE);
		EXPECT_EQ(c.movement_type, MT_PHYSICS);
		EXPECT_TRUE(c.mtype.phys_info.flags & PF_USES_THRUST);
		EXPECT_EQ(c.mtype.phys_info.brakes, 0);
		// Equal mass and drag matter because the scroll thrust is worked out from them; with the
		// ship's values a camera and the ship respond alike to the same thrust.
		EXPECT_EQ(c.mtype.phys_info.mass, ship.mass);
		EXPECT_EQ(c.mtype.phys_info.drag, ship.drag);
		EXPECT_EQ(c.pos.z, m.pos.z);
	}
	for (const int n : fixed) {
		EXPECT_EQ(Objects[n].type, OBJ_CAMERA);
		EXPECT_FALSE(Objects[n].mtype.phys_info.flags & PF_USES_THRUST);
	}
	EXPECT_EQ(saved_start_pos(sub()).z, m.pos.z);
	EXPECT_TRUE(hud().empty()) << "no zoom objects, no error";
	EXPECT_EQ(camera_zoom[0], 0);
}

// One level without a camera start. master_made tells whether some object other than the player is
// there to stand in for it.
struct fallback_row {
	const char *name;
	std::string level;
	bool master_made;
};

class ScrollFallback : public Scroll, public ::testing::WithParamInterface<fallback_row> {};

TEST_P(ScrollFallback, ALevelWithoutCameraStartBailsToItsFirstNonPlayerObject)
{
	start(GetParam().level);
	EXPECT_EQ(hud(), (std::vector<std::string>{"Error: No camera object found.",
	                                            "Bailing and using first non-player object!"}));
	if (GetParam().master_made) {
		const object &robot = Objects[obj_find_first_of_type(OBJ_ROBOT)];
		EXPECT_EQ(master().pos.z, robot.pos.z);
		EXPECT_FALSE(robot.flags & OF_SHOULD_BE_DEAD) << "the stand-in object stays";
		EXPECT_NE(Players[0].sub_camera, 0);
	} else {
		// No camera from the ship: the view stays the ship's and nothing scrolls.
		EXPECT_EQ(master_camera_object(), nullptr);
		EXPECT_EQ(Players[0].sub_camera, 0);
		// Runs a whole frame with no cameras: it has to get through without one, leave the ship's
		// thrust at 0, and the ratio must read 0 for a point far down the strip.
		skarnation_frame();
		EXPECT_EQ(onscreen_ratio(at(10, 10, 200)), 0);
		EXPECT_EQ(ConsoleObject->mtype.phys_info.thrust.z, 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollFallback,
                         ::testing::Values(fallback_row{"robot", strip("object 0 0 6 robot id 0\n", false), true},
                                           fallback_row{"players_only", strip("", false), false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Scroll, AFullObjectTableIsFatalNamingTheCamera)
{
	// Loaded by hand and not through start(), which expects the set-up to succeed and leaves no
	// chance to fill the table between the load and the set-up.
	qtools::grid_level g = qtools::parse_grid(strip());
	qtools::settle_level(g.level, qtools::complete_ham());
	mount({{"strip.rl2", g.write().bytes}});
	init_objects();
	ASSERT_EQ(load_level("strip.rl2"), 0);
	ConsoleObject = &Objects[obj_find_first_of_type(OBJ_PLAYER)];
	// Creates objects until obj_create answers with a negative number, so the first camera the
	// set-up asks for finds no slot.
	while (obj_create(OBJ_CLUTTER, 0, 0, Objects[0].pos, nullptr, F1_0, CT_NONE, MT_NONE, RT_NONE) >= 0) {
	}
	EXPECT_NE(fatal_message_of([] { skarnation_init(); }).find("master camera"), std::string::npos);
}

TEST_F(Scroll, ZoomObjectsAreListedWithTheirHudLine)
{
	// A powerup and a clutter object, both with id 46, show that the id decides and not the type.
	start(strip("object 0 0 3 powerup id 46\nobject 0 0 7 clutter id 46\n"));
	// The centres of cells 3 and 7: 3 * 20 + 10 = 70 and 7 * 20 + 10 = 150. The HUD line prints
	// the raw fixed-point number, not units.
	const fix z3 = units(70), z7 = units(150);
	EXPECT_EQ(camera_zoom[0], z3);
	EXPECT_EQ(camera_zoom[1], z7);
	EXPECT_EQ(camera_zoom[2], 0);
	EXPECT_EQ(hud(), (std::vector<std::string>{"blue flag found at zoomed pos.z " + std::to_string(z3),
	                                            "blue flag found at zoomed pos.z " + std::to_string(z7)}));
}

TEST_F(Scroll, PastFiftyZoomObjectsTheRestAreLogged)
{
	std::string many;
	// 52 objects spread over 12 cells, four or five to a cell, which is two more than the list
	// holds. Cell centres start at z 10, so a kept entry cannot be 0 and a 0 in the last slot
	// would mean the list was not filled.
	for (int k = 0; k < 52; ++k)
		many += "object 0 0 " + std::to_string(k % LENGTH) + " clutter id 46\n";
	// Logging has to begin before the level is set up, since the line is written during start().
	flight_test::start_log();
	start(strip(many));
	EXPECT_NE(camera_zoom[MAX_CAMERA_ZOOMS - 1], 0);
	EXPECT_EQ(flight_test::logged("2 zoom objects past the first 50 are not kept").size(), 1u);
}

TEST_F(Scroll, APlayerCameraPastSlot255IsKeptWhole)
{
	qtools::grid_level g = qtools::parse_grid(strip());
	qtools::settle_level(g.level, qtools::complete_ham());
	mount({{"strip.rl2", g.write().bytes}});
	init_objects();
	ASSERT_EQ(load_level("strip.rl2"), 0);
	ConsoleObject = &Objects[obj_find_first_of_type(OBJ_PLAYER)];
	Players[0].ship_object = objnum_of(ConsoleObject);
	// Raises the highest object index to 300 between the load and the set-up, so the cameras get
	// numbers that do not fit in one byte. A number cut to 8 bits would name some other object.
	while (Highest_object_index < 300)
		ASSERT_GE(obj_create(OBJ_LIGHT, 0, 0, Objects[0].pos, nullptr, F1_0, CT_NONE, MT_NONE, RT_NONE), 0);
	skarnation_init();
	ASSERT_GT(Players[0].sub_camera, 255);
	EXPECT_EQ(sub_camera_object(), &Objects[Players[0].sub_camera]);
	EXPECT_EQ(Objects[Players[0].sub_camera].type, OBJ_CAMERA);
}

TEST_F(Scroll, AStillDefaultRateStartsStillAndMakesTheDefaultTen)
{
	// A default of 0 is used as it stands for this level, but the set-up then replaces it with 10.
	// That gives the End key a rate to start the scroll with and makes the next level move from
	// the beginning.
	level_camera_speed_default = 0;
	start(strip());
	EXPECT_EQ(level_scroll_rate, 0);
	EXPECT_EQ(level_camera_speed_default, 10);
	change_camera_speed(level_camera_speed_default);  // End
	EXPECT_EQ(level_scroll_rate, 10);
	start(strip());
	EXPECT_EQ(level_scroll_rate, 10) << "the next level";
}

TEST_F(Scroll, ANewShipTakesTheCheckpointsStateTriggerAndRate)
{
	start(strip());
	// The checkpoint's values differ from the live ones set below in state, trigger and rate, so
	// each has to be copied for the case to pass.
	last_checkpoint_cam_state = CAMERA_FOLLOW;
	last_checkpoint_cam_trigger = 1;
	last_checkpoint_cam_speed = 20;
	camera_state = CAMERA_STOPPED;
	cam_trigger_num = 2;
	level_scroll_rate = 0;  // a live reactor stopped the scroll
	ConsoleObject->mtype.phys_info.drag = 0;
	skarnation_new_ship_init();
	EXPECT_EQ(camera_state, CAMERA_FOLLOW);
	EXPECT_EQ(cam_trigger_num, 1);
	EXPECT_EQ(level_scroll_rate, 20);
	EXPECT_EQ(ConsoleObject->mtype.phys_info.drag, default_pyro_drag);
	// The drag was set to 0 above, so a default of 0 would let the previous check pass without
	// anything being restored.
	EXPECT_NE(default_pyro_drag, 0);
}

TEST(ScrollOrientation, BackwardIsTheHalfTurnAboutTheVertical)
{
	object ship{};
	ship.orient = vmd_identity_matrix;
	// The console object is pointed at a local ship just for the call and put back before the
	// checks, so it does not dangle once this case returns.
	object *const saved = ConsoleObject;
	ConsoleObject = &ship;
	set_default_orientation();
	ConsoleObject = saved;
	// A half turn about the vertical flips the right and forward vectors and leaves up alone, so
	// the backward matrix is still a proper rotation and not a mirror image.
	EXPECT_EQ(backward_orient.rvec.x, -F1_0);
	EXPECT_EQ(backward_orient.uvec.y, F1_0);
	EXPECT_EQ(backward_orient.fvec.z, -F1_0);
	EXPECT_EQ(forward_orient.fvec.z, F1_0);
}

// The on-screen ratio

TEST_F(Scroll, TheRatioFollowsTheFloatingPointOracleNearAndFar)
{
	start(strip());
	object &box = Objects[pushbox_objnum];
	// Camera and box lie 20 units apart along x, so p is 20 for every row, and at dz 0 the point
	// is the box itself and the ratio 0.
	box.pos = at(10, 10, 10);
	sub().pos = at(30, 10, 10);
	// Far points need 64-bit squares: past about 181 units 32 bits wrap.
	for (const double dz : {0.0, 5.0, 19.0, 21.5, 26.0, 40.0, 150.0, 190.0, 400.0, 2000.0}) {
		SCOPED_TRACE(dz);
		const vms_vector x = at(10, 10, 10 + dz);
		// The tolerance of 40 in 65536 leaves room for the rounding of the fixed-point distance,
		// root and division.
		EXPECT_NEAR(onscreen_ratio(x), oracle_ratio(sub().pos, box.pos, x), 40.0);
	}
	// At 2000 units s is 2000 + 7.5 and the ratio about 65533, close to its limit of 65536. A
	// square that wrapped could bring it down and let far objects pass for near ones.
	EXPECT_GT(onscreen_ratio(at(10, 10, 2010)), FREEZE_RATIO);
}

// The frame driver's rules

TEST_F(Scroll, TheShipIsCrushedOnlyPastTheRatioAndOnlyWhileScrolling)
{
	start(strip());
	sync_cams();
	// The smallest z offset (raw) whose ratio passes 51999.
	const vms_vector ship0 = ConsoleObject->pos;
	fix lo = 0, hi = units(60);
	auto ratio_at = [&](fix dz) { return onscreen_ratio({ship0.x, ship0.y, master().pos.z + dz}); };
	// The search below needs its upper end past the ratio from the start; without that it would
	// close in on a meaningless offset.
	ASSERT_GT(ratio_at(hi), CRUSH_RATIO);
	// Halves the gap while keeping lo at or below the ratio and hi past it. From 60 units, 3932160
	// raw, about 22 rounds leave the two one raw step apart, so the rows test the limit exactly.
	while (hi - lo > 1) {
		const fix mid = lo + (hi - lo) / 2;
		(ratio_at(mid) > CRUSH_RATIO ? hi : lo) = mid;
	}
	struct row {
		int state;
		fix dz;
		bool crushed;
	} rows[] = {{CAMERA_SCROLL, lo, false}, {CAMERA_SCROLL, hi, true}, {CAMERA_FOLLOW, hi, false},
	            {CAMERA_PAUSED, hi, false}};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.state) + " at ratio " + std::to_string(ratio_at(r.dz)));
		// Full shields and invulnerability show that the crush goes round both: a crushed ship
		// ends with shields below 0.
		Players[0].shields = 50 * F1_0;
		Players[0].flags = PLAYER_FLAGS_INVULNERABLE;
		// A crushed row leaves the dead flag set, which would spoil the next row.
		ConsoleObject->flags = 0;
		camera_state = r.state;
		ConsoleObject->pos = {ship0.x, ship0.y, master().pos.z + r.dz};
		handle_player_pushbox();
		EXPECT_EQ(static_cast<bool>(ConsoleObject->flags & OF_SHOULD_BE_DEAD), r.crushed);
		EXPECT_EQ(Players[0].shields < 0, r.crushed);
	}
	camera_state = CAMERA_SCROLL;
}

TEST_F(Scroll, ThePushboxHoldsTheShipAtTheEdgeAgainstItsControl)
{
	start(strip());
	// The camera's speed is what a held ship must take on. The ship's own speed is zeroed for each
	// row, so 42 units can come from nowhere else.
	master().mtype.phys_info.velocity.z = units(42);
	struct row {
		double dz;
		fix horizontal;
		bool held;
	} rows[] = {{22.0, F1_0, true}, {22.0, -F1_0, false}, {-22.0, -F1_0, true}, {10.0, F1_0, false}};
	for (const row &r : rows) {
		SCOPED_TRACE(r.dz);
		ConsoleObject->pos = at(10, 10, flight_test::to_units(master().pos.z) + r.dz);
		ConsoleObject->mtype.phys_info.velocity.z = 0;
		sync_cams();
		Controls.horizontal_amount = r.horizontal;
		handle_player_pushbox();
		EXPECT_EQ(Controls.horizontal_amount, r.held ? 0 : r.horizontal);
		EXPECT_EQ(ConsoleObject->mtype.phys_info.velocity.z, r.held ? units(42) : 0);
	}
}

TEST_F(Scroll, FarForeignShotsGoAndOwnOrExemptOnesStay)
{
	start(strip("object 0 0 11 robot id 0\n"));
	sync_cams();
	const int robot = obj_find_first_of_type(OBJ_ROBOT);
	// 230 units is the centre of the last cell, far outside the view from the strip's head; 15 is
	// well inside it. The two exempt rows differ from the first in the weapon id alone.
	struct row {
		const char *name;
		int id;
		bool own;
		double z;
		bool removed;
	} rows[] = {{"far_foreign", 0, false, 230, true}, {"far_own", 0, true, 230, false},
	            {"far_exempt_17", 17, false, 230, false}, {"far_exempt_53", 53, false, 230, false},
	            {"near_foreign", 0, false, 15, false}};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		const int n = place(OBJ_WEAPON, static_cast<uint8_t>(r.id), at(10, 10, r.z), F1_0);
		const object &parent = r.own ? *ConsoleObject : Objects[robot];
		// A shot names its owner by object number and signature together, so both are filled in; a
		// slot number alone could belong to a later object that reuses the slot.
		Objects[n].ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(&parent));
		Objects[n].ctype.laser_info.parent_signature = parent.signature;
		kill_offscreen_weapons();
		EXPECT_EQ(static_cast<bool>(Objects[n].flags & OF_SHOULD_BE_DEAD), r.removed);
		obj_delete(n);
	}
}

TEST_F(Scroll, FarRobotsFreezeUnlessAThiefComesFirst)
{
	constexpr int THIEF = 1, PLAIN = 0;
	const int8_t saved = Robot_info[THIEF].thief;
	// The same two robots in both table orders. The pass goes through the table in order, and a
	// thief met first keeps the far robot after it from being frozen.
	for (const bool thief_first : {false, true}) {
		SCOPED_TRACE(thief_first);
		start(strip(thief_first ? "object 0 0 2 robot id 1\nobject 0 0 11 robot id 0\n"
		                        : "object 0 0 11 robot id 0\nobject 0 0 2 robot id 1\n"));
		Robot_info[THIEF].thief = 1;
		Robot_info[PLAIN].thief = 0;
		sync_cams();
		// Each robot starts out moving, so a z speed of 0 afterwards can only be the freeze.
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT)
				Objects[i].mtype.phys_info.velocity = at(0, 1, 1);
		int far = -1;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && Objects[i].id == PLAIN)
				far = i;
		// The far robot is 220 units down the strip from the camera start; the check makes sure it
		// really is beyond the freeze ratio, or an unfrozen robot would prove nothing.
		ASSERT_GT(onscreen_ratio(Objects[far].pos), FREEZE_RATIO);
		freeze_offscreen_robots();
		EXPECT_EQ(Objects[far].mtype.phys_info.velocity.z == 0, !thief_first);
		Robot_info[THIEF].thief = saved;
	}
}

// One setting of lock, scroll speed and control. horizontal_after records whether the control's
// sign was turned over along with the ship.
struct facing_row {
	const char *name;
	int lock;
	fix speed, last_speed, horizontal;
	int facing;        // +1 forward, -1 backward, 0 unchanged
	fix horizontal_after;
};

class ScrollFacing : public Scroll, public ::testing::WithParamInterface<facing_row> {};

TEST_P(ScrollFacing, TheShipFacesByTheRateOrByItsControl)
{
	const facing_row &r = GetParam();
	start(strip());
	lock_player_to_direction = r.lock;
	// The row gives a speed but the mode works from a rate, so the speed is divided back and the
	// camera frame derives camera_speed from it: rate 20 becomes 2800000.
	level_scroll_rate = r.speed / SCROLL_SPEED_PER_RATE;
	do_master_cam_frame_new();
	// Written after the camera frame, so the row's value is the one handle_x_axis() sees.
	last_camera_speed = r.last_speed;
	Controls.horizontal_amount = r.horizontal;
	// The ship starts facing +x, neither forward nor backward, so a turn shows up in fvec.z and an
	// untouched ship keeps its fvec.x.
	vm_vector_2_matrix(ConsoleObject->orient, at(1, 0, 0), nullptr, nullptr);
	const vms_matrix before = ConsoleObject->orient;
	handle_x_axis();
	const fix fz = ConsoleObject->orient.fvec.z;
	if (r.facing > 0)
		EXPECT_EQ(fz, F1_0);
	else if (r.facing < 0)
		EXPECT_EQ(fz, -F1_0);
	else
		EXPECT_EQ(ConsoleObject->orient.fvec.x, before.fvec.x);
	EXPECT_EQ(Controls.horizontal_amount, r.horizontal_after);
}

// With the lock on, the scroll decides: speed first, and the last speed when it stands still.
// Without it the control decides, even against the scroll. A free ship steered left turns round
// and its control is negated, so -1 becomes +1 and pushes along the new facing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollFacing,
    ::testing::Values(facing_row{"locked_forward", 1, 20 * SCROLL_SPEED_PER_RATE, 0, F1_0, 1, F1_0},
                      facing_row{"locked_backward", 1, -5 * SCROLL_SPEED_PER_RATE, 0, F1_0, -1, F1_0},
                      facing_row{"locked_still_after_negative", 1, 0, -SCROLL_SPEED_PER_RATE, 0, -1, 0},
                      facing_row{"locked_still_never_moved", 1, 0, 0, 0, 0, 0},
                      facing_row{"free_right", 0, -20 * SCROLL_SPEED_PER_RATE, 0, F1_0, 1, F1_0},
                      facing_row{"free_left_negates", 0, 20 * SCROLL_SPEED_PER_RATE, 0, -F1_0, -1, F1_0},
                      facing_row{"free_idle", 0, 20 * SCROLL_SPEED_PER_RATE, 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Scroll, ObjectsAreDrawnOntoThePlayPlaneByType)
{
	start(strip("object 0 0 4 robot id 0\nobject 0 0 5 powerup id 1\nobject 0 0 6 hostage\nobject 0 0 7 clutter\n"));
	int powerup = -1;
	// Looked up by id as well as type, because the camera start is a powerup too and comes earlier
	// in the table.
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP && Objects[i].id == 1)
			powerup = i;
	const int robot = obj_find_first_of_type(OBJ_ROBOT),
	          hostage = obj_find_first_of_type(OBJ_HOSTAGE), clutter = obj_find_first_of_type(OBJ_CLUTTER);
	for (const int n : {robot, powerup, hostage, clutter})
		Objects[n].pos.x = units(4);
	// The ship is not moved but given a speed of half its offset: from 16 to the plane at 10 is -6
	// units, so -3.
	ConsoleObject->pos.x = units(16);
	handle_x_axis();
	EXPECT_EQ(Objects[robot].pos.x, units(10)) << "back to its saved x";
	EXPECT_EQ(Objects[powerup].pos.x, x_pos);
	EXPECT_EQ(Objects[clutter].pos.x, x_pos);
	EXPECT_EQ(Objects[hostage].pos.x, units(4)) << "hostages are left alone";
	EXPECT_EQ(ConsoleObject->mtype.phys_info.velocity.x, (units(10) - units(16)) / 2);
	saved_start_pos(Objects[robot]).x = 0;
	Objects[robot].pos.x = units(4);
	handle_x_axis();
	EXPECT_EQ(Objects[robot].pos.x, units(4)) << "a saved x of 0 lets it leave the plane";
}

TEST_F(Scroll, TheMasterCameraIsThrustToTheRateAndAWallStopsTheShipsShareForThreeFrames)
{
	start(strip());
	level_scroll_rate = 20;
	do_master_cam_frame_new();
	const physics_info &m = master().mtype.phys_info;
	// Each step of rate is worth 140000 raw speed, so rate 20 gives 2800000.
	EXPECT_EQ(camera_speed, 2800000);
	// The thrust that holds the speed steady. If a step adds t/m and drag then takes its share d,
	// v = (v + t/m)(1 - d) holds when t = v * m * d / (1 - d).
	EXPECT_EQ(m.thrust.z, fixmul(2800000, fixmuldiv(m.mass, m.drag, F1_0 - m.drag)));
	// Rates from a companion file can pass what 32 bits hold.
	level_scroll_rate = 20000;
	// 20000 * 140000 is 2800000000, above the 2147483647 that a fix can hold, so the speed is
	// clamped; wrapped, it would turn negative and scroll backward.
	do_master_cam_frame_new();
	EXPECT_EQ(camera_speed, INT32_MAX);

	collide_object_with_wall(&master(), F1_0, 0, 0, master().pos);
	EXPECT_EQ(camera_wall_state, 3);
	EXPECT_EQ(hud().back(), "master cam hit a wall");
	collide_camera_and_wall(&sub());
	EXPECT_EQ(hud().back(), "player cam hit a wall");
	// Told once per contact: not again while the cameras touch the wall frame after frame, again
	// after a frame without the wall.
	auto told = [&] {
		const std::vector<std::string> h = hud();
		return std::count_if(h.begin(), h.end(), [](const std::string &m) { return m.find("cam hit a wall") != m.npos; });
	};
	const auto first = told();
	for (int frame = 0; frame < 3; ++frame) {
		GameTime64 += FrameTime;
		collide_camera_and_wall(&master());
		collide_camera_and_wall(&sub());
	}
	EXPECT_EQ(told(), first);
	// Two frames of time pass between contacts, which means one whole frame without the wall, so
	// the next contact counts as new.
	GameTime64 += 2 * FrameTime;
	collide_camera_and_wall(&master());
	EXPECT_EQ(told(), first + 1);
	// The state counts down from 3 by one for each camera frame and reaches 0 after the third.
	for (int frame = 0; frame < 3; ++frame) {
		EXPECT_NE(camera_wall_state, 0) << frame;
		do_master_cam_frame_new();
	}
	EXPECT_EQ(camera_wall_state, 0);
}

TEST_F(Scroll, TheZoomThrustsThePlayersCameraWithoutWrappingForLongFrames)
{
	start(strip());
	Controls.zoom_amount = 3 * F1_0;
	FrameTime = F1_0 / 60;
	handle_subs();
	// Thrust is control * frame time / 5, here 196608 * 1092 / 5 = 42939187, and the product
	// before the division still fits in 32 bits.
	EXPECT_EQ(sub().mtype.phys_info.thrust.x, 3 * F1_0 * (F1_0 / 60) / 5);
	FrameTime = F1_0 / 2;  // the 32-bit product would wrap
	handle_subs();
	// Here the product is 196608 * 32768 = 6442450944, past 32 bits, while the quotient 1288490188
	// fits. The widening has to come before the multiplication.
	EXPECT_EQ(sub().mtype.phys_info.thrust.x, static_cast<fix>(int64_t{3 * F1_0} * (F1_0 / 2) / 5));
	Controls.zoom_amount = 0;
	handle_subs();
	EXPECT_EQ(sub().mtype.phys_info.thrust.x, 0);
	manual_camera_zoom = 0;
	// 77 is an arbitrary mark: finding it unchanged shows the thrust was not written at all, where
	// a 0 could not tell that from being cleared.
	sub().mtype.phys_info.thrust.x = 77;
	Controls.zoom_amount = F1_0;
	handle_subs();
	EXPECT_EQ(sub().mtype.phys_info.thrust.x, 77) << "without manual zoom the control does nothing";
	sub().pos.x = units(55);
	reset_camera_zoom();  // Home
	EXPECT_EQ(sub().pos.x, master().pos.x);
}

// Camera states, rates and triggers

TEST_F(Scroll, TheStateMachineRebuildsTheCamerasOnlyOnTheFirstChangeAfterAStop)
{
	start(strip());
	// The rows run in order, each from the state the last one left. A change made while stopped
	// rebuilds the cameras, even a repeated stop; going on from a pause does not, and an argument
	// of 9 changes nothing.
	struct row {
		int arg;
		int state_after;
		bool rebuilt;
	} rows[] = {{1, CAMERA_SCROLL, false}, {3, CAMERA_STOPPED, false}, {3, CAMERA_STOPPED, true},
	            {4, CAMERA_SCROLL, true},  {4, CAMERA_SCROLL, false},   {2, CAMERA_PAUSED, false},
	            {0, CAMERA_SCROLL, false}, {3, CAMERA_STOPPED, false},  {4, CAMERA_SCROLL, true},
	            {9, CAMERA_SCROLL, false}};
	int step = 0;
	for (const row &r : rows) {
		SCOPED_TRACE("step " + std::to_string(step++) + " arg " + std::to_string(r.arg));
		master().mtype.phys_info.velocity = at(0, 0, 40);
		// The old cameras are merely marked dead and still hold their slots, so the rebuilt ones
		// must get other numbers. That makes a changed number a reliable sign of a rebuild.
		const int before = master_cam_objnum;
		const uint16_t sub_before = Players[0].sub_camera;
		change_camera_state(r.arg);
		EXPECT_EQ(camera_state, r.state_after);
		EXPECT_EQ(master_cam_objnum != before, r.rebuilt);
		EXPECT_EQ(Players[0].sub_camera != sub_before, r.rebuilt);
		if (r.rebuilt) {
			EXPECT_TRUE(Objects[before].flags & OF_SHOULD_BE_DEAD);
			EXPECT_EQ(master().pos.z, Objects[master_cam_parent_objnum].pos.z) << "at the parent";
			// Cleared after the checks that read the old slot, so the dead cameras do not pile up
			// through the remaining rows.
			obj_delete_all_that_should_be_dead();
		}
		if (r.state_after == CAMERA_STOPPED || r.state_after == CAMERA_PAUSED) {
			EXPECT_EQ(master().mtype.phys_info.velocity.z, 0) << "movement zeroed";
		}
	}
}

TEST_F(Scroll, RatesInsideTheRangeAreTakenOthersRefused)
{
	start(strip());
	// The limits are inclusive: 100 and -100 are taken, 101 and -101 leave the rate as it was.
	struct row {
		int rate;
		int after;
		const char *line;
	} rows[] = {{23, 23, "level scroll rate changed to: 23"}, {100, 100, "level scroll rate changed to: 100"},
	            {101, 100, "invalid scroll rate: 101"},        {-100, -100, "level scroll rate changed to: -100"},
	            {-101, -100, "invalid scroll rate: -101"}};
	for (const row &r : rows) {
		// Brings the speed in line with the present rate first. An accepted change must save it as
		// the last speed, so going from 23 to 100 records 23 * 140000 = 3220000; a refused one
		// must leave the last speed untouched.
		camera_speed = level_scroll_rate * SCROLL_SPEED_PER_RATE;
		const fix speed_before = camera_speed, last_before = last_camera_speed;
		change_camera_speed(r.rate);
		EXPECT_EQ(level_scroll_rate, r.after);
		EXPECT_EQ(hud().back(), r.line);
		EXPECT_EQ(last_camera_speed, r.after == r.rate ? speed_before : last_before);
	}
}

TEST_F(Scroll, TriggerWallsTheMasterCrossesSwitchTheRateInListOrder)
{
	// Trigger walls on the camera lane between cells 2 and 3, and 5 and 6.
	start(strip("trigger 1 0 2 +z open_door\ntrigger 1 0 5 +z open_door\n"));
	num_cam_triggers = 2;
	cam_speed_trigger[0] = 40;
	cam_speed_trigger[1] = 5;
	level_scroll_rate = 20;
	// The trigger check goes by the segment the camera is linked into, so relinking it cell by
	// cell is enough to stand in for its flight.
	auto move_to = [&](int z) {
		obj_relink(master_cam_objnum, seg(1, z));
		do_camera_triggers();
	};
	// Indexed by cell; the loop starts at 1, so entry 0 is not read. The rate changes on entering
	// the cell behind a wall: 40 in cell 3 and 5 in cell 6.
	const int expected_rates[] = {20, 20, 20, 40, 40, 40, 5};
	// Side 4 is the +z side the strip put the trigger on. Without its wall and trigger the
	// crossings below would test nothing.
	ASSERT_GE(Segments[seg(1, 2)].sides[4].wall_num, 0);
	ASSERT_GE(Walls[Segments[seg(1, 2)].sides[4].wall_num].trigger, 0);
	for (int z = 1; z <= 6; ++z) {
		move_to(z);
		EXPECT_EQ(level_scroll_rate, expected_rates[z]) << "cell " << z;
	}
	move_to(5);  // back through the side without the trigger
	EXPECT_EQ(cam_trigger_num, 2);
	// Set to a rate that is not in the list, so a wrong reuse of 40 or 5 at the next crossing
	// would show.
	level_scroll_rate = 20;
	move_to(6);  // every rate used
	EXPECT_EQ(level_scroll_rate, 20);

	// Back in the start segment the list restarts.
	cam_trigger_num = 1;
	move_to(0);
	EXPECT_EQ(cam_trigger_num, 0);
	move_to(1);
	move_to(2);
	move_to(3);
	EXPECT_EQ(level_scroll_rate, 40);
}

TEST_F(Scroll, ALiveReactorStopsTheScrollAtTheViewAndItsDeathGivesTheEscapeSpeed)
{
	start(strip("object 0 0 8 reactor\n"));
	object &reactor = Objects[obj_find_first_of_type(OBJ_CNTRLCEN)];
	reactor.shields = 10 * F1_0;
	level_scroll_rate = 20;
	// One raw step short of the reactor the scroll goes on; level with it, the scroll stops. The
	// test is therefore at or past, not strictly past.
	sub().pos.z = reactor.pos.z - 1;
	reactor_camera_stop_approach();
	EXPECT_EQ(level_scroll_rate, 20);
	sub().pos.z = reactor.pos.z;
	reactor_camera_stop_approach();
	EXPECT_EQ(level_scroll_rate, 0);
	escape_sequence_speed = 35;
	// 20 points of damage against 10 of shields destroys the reactor, and the damage call itself
	// sets the escape speed.
	apply_damage_to_controlcen(&reactor, 20 * F1_0, objnum_of(ConsoleObject));
	EXPECT_EQ(level_scroll_rate, 35);
	reactor_camera_stop_approach();
	EXPECT_EQ(level_scroll_rate, 35) << "a dead reactor stops nothing";
}

// Flight controls

class FlyingControls : public Scroll {
protected:
	void SetUp() override
	{
		Scroll::SetUp();
		start(strip());
		Players[0].flags = PLAYER_FLAGS_AFTERBURNER;
		Players[0].energy = 100 * F1_0;
		// Facing straight along +z puts the whole forward thrust into thrust.z, the one component
		// forward_thrust() reads back.
		ConsoleObject->orient = vmd_identity_matrix;
		ConsoleObject->mtype.phys_info.flags &= static_cast<uint16_t>(~PF_WIGGLE);
		FrameTime = F1_0 / 30;
		Afterburner_charge = F1_0;
	}
	// The thrust before the ship's scaling.
	static fix forward_thrust()
	{
		// The controls multiply the forward amount by max thrust / frame time; dividing by the
		// same quotient undoes that. FrameTime must still be the value the controls ran with.
		return fixdiv(ConsoleObject->mtype.phys_info.thrust.z,
		              fixdiv(Player_ship->max_thrust, FrameTime));
	}
};

TEST_F(FlyingControls, TheAfterburnerBoostsByItsChargeAndDrains)
{
	// A charge above 0 gives 1 + 2 * min(charge, 1/2): a quarter gives 1.5, and from half up it
	// stays at 2. An empty one gives no thrust at all while the button is held.
	struct row {
		fix charge;
		fix factor;
	} rows[] = {{0, 0}, {F1_0 / 4, F1_0 + F1_0 / 2}, {F1_0 / 2, 2 * F1_0}, {F1_0, 2 * F1_0}};
	for (const row &r : rows) {
		SCOPED_TRACE(r.charge);
		Afterburner_charge = r.charge;
		Controls.afterburner_held = 1;
		Controls.horizontal_amount = F1_0 / 30;  // ignored while the afterburner burns
		read_flying_controls(ConsoleObject);
		EXPECT_NEAR(forward_thrust(), fixmul(FrameTime, r.factor), 3);
		// Burning takes a third of the frame time, 2184 / 3 = 728 a frame here, so a full charge
		// lasts three seconds; it stops at 0.
		EXPECT_EQ(Afterburner_charge, std::max(r.charge - FrameTime / 3, 0));
	}
	// Crossing a step of 1456 drops a blob.
	Drop_afterburner_blob_flag = 0;
	// 14565 less the frame's 728 is 13837, which moves from step 10 of 1456 to step 9 and so must
	// drop a blob. The button is still held from the loop above.
	Afterburner_charge = 1456 * 10 + 5;
	read_flying_controls(ConsoleObject);
	EXPECT_EQ(Drop_afterburner_blob_flag, 1);
}

TEST_F(FlyingControls, RechargeCostsEnergyAndStopsAtTen)
{
	Controls.afterburner_held = 0;
	Afterburner_charge = F1_0 / 2;
	// Exactly 10 units of energy is already too little to recharge from, so neither the charge nor
	// the energy may move.
	Players[0].energy = 10 * F1_0;
	read_flying_controls(ConsoleObject);
	EXPECT_EQ(Afterburner_charge, F1_0 / 2);
	EXPECT_EQ(Players[0].energy, 10 * F1_0);
	Players[0].energy = 50 * F1_0;
	read_flying_controls(ConsoleObject);
	// The charge grows by an eighth of the frame time, 2184 / 8 = 273, and each step of charge
	// costs ten of energy, 2730 here.
	EXPECT_EQ(Afterburner_charge, F1_0 / 2 + FrameTime / 8);
	EXPECT_EQ(Players[0].energy, 50 * F1_0 - 10 * (FrameTime / 8));
}

TEST_F(FlyingControls, TheDirectionLockReversesThrustWhileScrollingBackAndNothingTurnsTheShip)
{
	Controls.afterburner_held = 0;
	Players[0].flags = 0;
	Controls.horizontal_amount = F1_0 / 30;
	Controls.heading_amount = F1_0 / 30;
	ConsoleObject->mtype.phys_info.rotthrust = vmd_zero_vector;
	// When locked, the sign of the speed sets the direction, and at speed 0 the last speed stands
	// in for it. The unlocked row scrolls back yet keeps its forward thrust.
	struct row {
		int lock;
		fix speed, last;
		int sign;
	} rows[] = {{1, 100, 0, 1}, {1, -100, 0, -1}, {1, 0, -100, -1}, {1, 0, 100, 1}, {0, -100, 0, 1}};
	for (const row &r : rows) {
		lock_player_to_direction = r.lock;
		camera_speed = r.speed;
		last_camera_speed = r.last;
		read_flying_controls(ConsoleObject);
		EXPECT_NEAR(forward_thrust(), r.sign * (F1_0 / 30), 3) << r.lock << " " << r.speed << " " << r.last;
		EXPECT_EQ(ConsoleObject->mtype.phys_info.rotthrust.y, 0) << "the heading control turns nothing";
	}
	Player_is_dead = 1;
	read_flying_controls(ConsoleObject);
	EXPECT_EQ(ConsoleObject->mtype.phys_info.thrust.z, 0);
	// TearDown does not reset this flag, so it is cleared here for the cases that follow.
	Player_is_dead = 0;
}

TEST_F(FlyingControls, AFrameTooShortForTheQuotientTakesTheSmallestTimeThatFits)
{
	Players[0].flags = 0;
	lock_player_to_direction = 0;
	FrameTime = 1;
	Controls.horizontal_amount = 1;
	read_flying_controls(ConsoleObject);
	// max * 65536 / ft stays below 2^31 once ft is greater than max / 32768, hence the shift by 15
	// and the 1. A max thrust of 655360 would give 20 + 1 = 21: dividing by 21 gives 2045222521,
	// which fits, while 20 gives 2147483648, one too many.
	const fix ft = (Player_ship->max_thrust >> 15) + 1;
	EXPECT_EQ(ConsoleObject->mtype.phys_info.thrust.z, fixmul(1, fixdiv(Player_ship->max_thrust, ft)));
	EXPECT_LT(ConsoleObject->mtype.phys_info.thrust.z, INT32_MAX);
}

TEST_F(FlyingControls, TheGuidedMissileFliesStraightOnAtItsSpeed)
{
	const int n = place(OBJ_WEAPON, 0, at(10, 10, 50), F1_0);
	object &missile = Objects[n];
	// The direction is not of unit length; building the matrix normalises it, so the forward
	// vector has equal y and z parts and the speed must show up in both.
	vm_vector_2_matrix(missile.orient, at(0, 1, 1), nullptr, nullptr);
	const vms_matrix before = missile.orient;
	Guided_missile[0] = &missile;
	// The slot counts as holding this missile just while the signature matches too, which is what
	// the second half of the case breaks.
	Guided_missile_sig[0] = missile.signature;
	read_flying_controls(ConsoleObject);
	const fix speed = Weapon_info[0].speed[Difficulty_level];
	EXPECT_EQ(missile.mtype.phys_info.velocity.y, fixmul(before.fvec.y, speed));
	EXPECT_EQ(missile.mtype.phys_info.velocity.z, fixmul(before.fvec.z, speed));
	EXPECT_EQ(missile.orient.fvec.y, before.fvec.y) << "its orientation stays valid and its own";
	EXPECT_EQ(missile.orient.rvec.x, before.rvec.x);
	// An older missile in the slot flies as it was.
	Guided_missile_sig[0] = missile.signature + 1;
	// Zeroed so that a speed written in spite of the mismatched signature would be seen.
	missile.mtype.phys_info.velocity = vmd_zero_vector;
	read_flying_controls(ConsoleObject);
	EXPECT_EQ(missile.mtype.phys_info.velocity.z, 0);
	Guided_missile[0] = nullptr;
}

} // namespace
