// The object update on builder mines, seen through what it calls: the control dispatch and its
// fatal message, life and deaths of age (suspended robots count down but neither move nor die),
// triggers on every side crossed in order, the lava and water hiss, trail blobs, spinning, the
// guided missile at an exit, and a long seeded flight that keeps the ship inside the mine.
#include <gtest/gtest.h>


#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "game/checkpoint.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/weapon_info.h"
#include "fatal.h"
#include "flight_fixture.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "world/object_sounds.h"
#include "world/object_update.h"
#include "world/segment.h"
#include "world/physics.h"
#include "world/switch.h"

namespace {

using namespace flight_test;

constexpr const char *CORRIDOR = "size 20\ncells 0..9 0 0\n";

class ObjectUpdate : public flight_test::world {
protected:
	void SetUp() override
	{
		world::SetUp();
		FrameTime = F1_0 / 10;
		// Lava burns the ship now: it starts with the shields of a new ship.
		Players[Player_num].shields = INITIAL_SHIELDS;
		Controls = {};
		for (int &h : lavafall_hiss_playing)
			h = 0;
	}
	void TearDown() override
	{
		Game_mode = GAME_MODE_OVER;
		world::TearDown();
	}

	// Builds the level and makes the console object a ship that nothing controls.
	void build_level(const std::string &description)
	{
		build(description);
		park_console();
		ConsoleObject->control_type = CT_NONE;
	}

	static object &make(uint8_t type, uint8_t id, uint8_t ctype, uint8_t mtype, const vms_vector &pos, fix size = F1_0)
	{
		const int n = obj_create(type, id, find_point_seg(pos, 0), pos, nullptr, size, ctype, mtype, RT_NONE);
		EXPECT_GE(n, 0);
		Objects[n].mtype.phys_info.mass = F1_0;
		return Objects[n];
	}

	static void frame()
	{
		object_move_all();
		GameTime64 += FrameTime;
	}

	// The afterburner blobs made since the last call, told apart by their signatures.
	std::vector<const object *> new_blobs()
	{
		std::vector<const object *> out;
		for (int i = 0; i <= Highest_object_index; ++i) {
			const object &o = Objects[i];
			if (o.type == OBJ_FIREBALL && o.id == VCLIP_AFTERBURNER_BLOB && blobs_seen.insert(o.signature).second)
				out.push_back(&o);
		}
		return out;
	}
	std::set<int> blobs_seen;

	// The objects of the type in use.
	static int count_of(uint8_t type)
	{
		int n = 0;
		for (int i = 0; i <= Highest_object_index; ++i)
			n += Objects[i].type == type;
		return n;
	}
};

TEST_F(ObjectUpdate, LifeCountsDownFirstAndSuspendedRobotsNeitherMoveNorDie)
{
	build_level(CORRIDOR);
	object &robot = make(OBJ_ROBOT, 0, CT_AI, MT_PHYSICS, at(50, 10, 10));
	const int n = objnum_of(&robot);
	robot.lifeleft = F1_0 / 20;
	robot.mtype.phys_info.velocity = at(10, 0, 0);
	start_log();
	Game_suspended = SUSP_ROBOTS;
	frame();
	EXPECT_EQ(robot.lifeleft, F1_0 / 20 - FrameTime);
	EXPECT_EQ(robot.pos.x, units(50));
	EXPECT_FALSE(robot.flags & OF_SHOULD_BE_DEAD);
	EXPECT_TRUE(logged("do_ai_frame").empty());
	EXPECT_FALSE(robot.flags & OF_EXPLODING);
	EXPECT_EQ(count_of(OBJ_FIREBALL), 0);

	Game_suspended = 0;
	frame();
	EXPECT_EQ(logged("do_ai_frame"), std::vector<std::string>{"do_ai_frame " + std::to_string(n)});
	EXPECT_TRUE(robot.flags & OF_EXPLODING);
	EXPECT_EQ(count_of(OBJ_FIREBALL), 1) << "it blows up at once";
	EXPECT_TRUE(robot.flags & OF_SHOULD_BE_DEAD);
	EXPECT_EQ(robot.pos.x, units(50)) << "a dead object does not move";
	frame();
	EXPECT_EQ(Objects[n].type, OBJ_NONE) << "swept at the next update";
}

TEST_F(ObjectUpdate, DeathsOfAgeByKind)
{
	build_level(CORRIDOR);
	int blast = -1, plain = -1;
	for (int w = 0; w < N_weapon_types; ++w) {
		int &pick = Weapon_info[w].blast_radius ? blast : plain;
		if (pick < 0)
			pick = w;
	}
	ASSERT_GE(blast, 0);
	ASSERT_GE(plain, 0);
	struct death {
		uint8_t type, id, ctype;
		bool exploding;  // the object blows up itself
		bool blast;      // an explosion object is made
	};
	const death rows[] = {
		{OBJ_ROBOT, 0, CT_AI, true, true},
		{OBJ_WEAPON, static_cast<uint8_t>(blast), CT_WEAPON, false, true},
		{OBJ_WEAPON, static_cast<uint8_t>(plain), CT_WEAPON, false, false},
		{OBJ_POWERUP, 0, CT_POWERUP, false, true},  // the flash it fades out with
	};
	for (const death &d : rows) {
		object &o = make(d.type, d.id, d.ctype, MT_NONE, at(30, 10, 10));
		o.lifeleft = 1;
		// The last row's blast is gone.
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_FIREBALL)
				obj_delete(i);
		frame();
		EXPECT_TRUE(o.flags & OF_SHOULD_BE_DEAD) << int{d.type};
		EXPECT_EQ((o.flags & OF_EXPLODING) != 0, d.exploding) << int{d.type} << " " << int{d.id};
		EXPECT_EQ(count_of(OBJ_FIREBALL) > 0, d.blast) << int{d.type} << " " << int{d.id};
		frame();
		EXPECT_EQ(o.type, OBJ_NONE);
	}
}

struct control_case {
	uint8_t ctype;
	std::vector<std::string> calls;
	std::function<void()> before;              // may be empty
	std::function<void(const object &)> check;  // may be empty
};

TEST_F(ObjectUpdate, EachControlTypeGoesToItsFrame)
{
	build_level(CORRIDOR);
	const control_case rows[] = {
		{CT_NONE, {}, {}, {}},
		{CT_LIGHT, {}, {}, {}},
		{CT_REMOTE, {}, {}, {}},
		{CT_AI, {"do_ai_frame"}, {}, {}},
		{CT_EXPLOSION, {"do_explosion_sequence"}, {}, {}},
		{CT_REPAIRCEN, {"do_powerup_frame"}, {}, {}},
		{CT_POWERUP, {"do_powerup_frame"}, {}, {}},
		// A morph without a record ends the object; the AI frame follows the morph step.
		{CT_MORPH, {"do_ai_frame"}, {}, [](const object &o) { EXPECT_TRUE(o.flags & OF_SHOULD_BE_DEAD); }},
		{CT_DEBRIS, {"do_debris_frame"}, {}, {}},
		// A reactor that was hit counts down to its next shot.
		{CT_CNTRLCEN, {},
		 [] {
			 Control_center_present = Control_center_been_hit = 1;
			 Control_center_next_fire_time = F1_0;
			 Last_time_cc_vis_check = GameTime64;
		 },
		 [](const object &) { EXPECT_EQ(Control_center_next_fire_time, F1_0 - FrameTime); }},
	};
	// The weapon flight is no longer a logged stand-in; tests/combat follow it.
	const std::vector<std::string> frames = {"do_ai_frame",     "do_explosion_sequence", "do_powerup_frame",
	                                         "do_morph_frame",  "do_debris_frame",       "do_controlcen_frame"};
	for (const control_case &c : rows) {
		object &o = make(OBJ_CLUTTER, 0, c.ctype, MT_NONE, at(30, 10, 10));
		if (c.before)
			c.before();
		start_log();
		object_move_one(&o);
		if (c.check)
			c.check(o);
		std::vector<std::string> calls;
		for (const std::string &line : logged())
			for (const std::string &f : frames)
				if (line == f + " " + std::to_string(objnum_of(&o)))
					calls.push_back(f);
		EXPECT_EQ(calls, c.calls) << int{c.ctype};
		// The debug log is on and keeps none of them: a frame step is the trace's alone.
		for (const console_buffer &b : con_buffer)
			for (const std::string &f : frames)
				EXPECT_NE(std::string(b.line).rfind(f + " ", 0), 0u) << b.line;
		obj_delete(objnum_of(&o));
	}
	for (uint8_t bad : {uint8_t{CT_SLEW}, uint8_t{3}, uint8_t{17}}) {
		object &o = make(OBJ_CLUTTER, 4, bad, MT_NONE, at(30, 10, 10));
		char want[128];
		std::snprintf(want, sizeof want, "Error: Unknown control type %d in object %d, sig/type/id = %d/%d/%d", bad,
		              objnum_of(&o), o.signature, OBJ_CLUTTER, 4);
		EXPECT_EQ(fatal_message_of([&] { object_move_one(&o); }), want);
		obj_delete(objnum_of(&o));
	}
}

TEST_F(ObjectUpdate, TheLocalShipsStationsAndSpecialsAreAskedEachFrame)
{
	build_level(CORRIDOR);
	Players[0].energy = 60 * F1_0;
	Players[0].shields = 90 * F1_0;
	const int seg = ConsoleObject->segnum;
	Segment2s[seg].special = SEGMENT_IS_FUELCEN;
	last_player_segnum = -1;
	start_log();
	object_move_one(ConsoleObject);
	EXPECT_EQ(last_player_segnum, seg) << "the specials are checked with the segment";
	EXPECT_EQ(Players[0].energy, 60 * F1_0 + fixmul(FrameTime, 25 * F1_0));
	EXPECT_EQ(Players[0].shields, 90 * F1_0) << "an energy centre gives no shields";
	Segment2s[seg].special = SEGMENT_IS_REPAIRCEN;
	object_move_one(ConsoleObject);
	EXPECT_EQ(Players[0].shields, 90 * F1_0 + fixmul(FrameTime, 25 * F1_0));
	// A hoard goal takes the orbs the ship carries.
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_HOARD;
	Segment2s[seg].special = SEGMENT_IS_GOAL_BLUE;
	Players[0].secondary_ammo[PROXIMITY_INDEX] = 3;
	start_log();
	object_move_one(ConsoleObject);
	EXPECT_EQ(Players[0].secondary_ammo[PROXIMITY_INDEX], 0);
	EXPECT_EQ(logged("multi_send_orb_bonus").size(), 1u);
}

TEST_F(ObjectUpdate, ThreeSegmentsCrossedAskForBothTriggersInOrder)
{
	build_level(CORRIDOR);
	object &ship = *ConsoleObject;
	ship.pos = at(35, 10, 10);
	obj_relink(0, 1);
	ship.mtype.phys_info.flags = 0;
	ship.mtype.phys_info.drag = 0;
	ship.mtype.phys_info.velocity = at(300, 0, 0);  // 30 units in the frame: from segment 1 into 3
	start_log();
	object_move_one(&ship);
	EXPECT_EQ(ship.segnum, 3);
	EXPECT_EQ(logged("check_trigger"), (std::vector<std::string>{"check_trigger 1 2 0 0", "check_trigger 2 2 0 0"}));
	// Back the other way.
	ship.mtype.phys_info.velocity = at(-300, 0, 0);
	start_log();
	object_move_one(&ship);
	EXPECT_EQ(logged("check_trigger"), (std::vector<std::string>{"check_trigger 3 0 0 0", "check_trigger 2 0 0 0"}));
}

TEST_F(ObjectUpdate, LavaAndWaterWallsHissOnceAndStopWhenLeft)
{
	// Lava on the -x side of the first cell, water on its floor: both illusion walls.
	build_level("size 20\ncells 0..3 0 0\nwall 0 0 0 -x illusion\nwall 0 0 0 -y illusion\ntexture 0 0 0 -x 5\n"
	            "texture 0 0 0 -y 3\n");
	object &ship = *ConsoleObject;
	ship.mtype.phys_info.flags = 0;
	const fix size = ship.size;
	auto place_ship = [&](double x, double y) {
		ship.pos = at(x, y, 10);
		obj_relink(0, find_point_seg(ship.pos, 0));
		object_move_one(&ship);
	};
	// The hisses linked to the ship, as "sound index at reach", with their signatures.
	std::vector<int16_t> signatures;
	auto hisses = [&] {
		std::vector<std::string> out;
		signatures.clear();
		for (const sound_object &so : SoundObjects)
			if ((so.flags & SNDOBJ_IN_USE) && (so.flags & SNDOBJ_ON_OBJECT) && so.link.obj.objnum == 0) {
				out.push_back(std::to_string(so.soundnum) + " at " + std::to_string(so.max_distance));
				signatures.push_back(so.signature);
			}
		return out;
	};
	auto hiss = [](int sound) {
		return std::vector<std::string>{std::to_string(digi_xlat_sound(sound)) + " at " + std::to_string(256 * F1_0)};
	};
	ASSERT_GE(digi_xlat_sound(150), 0);
	ASSERT_GE(digi_xlat_sound(158), 0);
	place_ship(to_units(size) / 2, 10);  // touching the lava only
	EXPECT_EQ(hisses(), hiss(150));
	const std::vector<int16_t> first = signatures;
	place_ship(to_units(size) / 2, 10);
	EXPECT_EQ(hisses(), hiss(150));
	EXPECT_EQ(signatures, first) << "playing already";
	place_ship(30, 10);
	EXPECT_TRUE(hisses().empty());
	// Lava and water at once: the first side's sound only.
	place_ship(to_units(size) / 2, to_units(size) / 2);
	EXPECT_EQ(hisses(), hiss(150));
	const std::vector<int16_t> both = signatures;
	place_ship(10, to_units(size) / 2);  // the water only: still one hiss playing
	EXPECT_EQ(hisses(), hiss(150));
	EXPECT_EQ(signatures, both);
	place_ship(10, 10);
	EXPECT_TRUE(hisses().empty());
	place_ship(10, to_units(size) / 2);
	EXPECT_EQ(hisses(), hiss(158));
}

// Each lava side the ship's sphere reaches burns it, not only the first one asked.
TEST_F(ObjectUpdate, EveryLavaSideTheShipTouchesBurnsIt)
{
	build_level("size 20\ncells 0..3 0 0\nwall 0 0 0 -x illusion\nwall 0 0 0 -y illusion\ntexture 0 0 0 -x 5\n"
	            "texture 0 0 0 -y 5\n");
	object &ship = *ConsoleObject;
	ship.mtype.phys_info.flags = 0;
	const double half = to_units(ship.size) / 2;
	auto burn = [&](double x, double y) {
		Players[Player_num].shields = INITIAL_SHIELDS;
		ship.pos = at(x, y, 10);
		obj_relink(0, find_point_seg(ship.pos, 0));
		object_move_one(&ship);
		return INITIAL_SHIELDS - Players[Player_num].shields;
	};
	const fix one = burn(half, 10);
	ASSERT_GT(one, 0);
	EXPECT_EQ(burn(10, half), one);
	EXPECT_EQ(burn(half, half), 2 * one);
	EXPECT_EQ(burn(10, 10), 0);
}

struct trail_case {
	double speed;
	bool multi;
	fix delay, lifetime;
};

TEST_F(ObjectUpdate, WeaponTrailsDropBlobsByTheirSpeed)
{
	build_level("size 200\ncells 0..9 0 0\n");
	int trail = -1;
	for (int w = 0; w < N_weapon_types && trail < 0; ++w)
		if (Weapon_info[w].trail_size)
			trail = w;
	ASSERT_GE(trail, 0);
	const trail_case rows[] = {
		{300, false, F1_0 / 32, F1_0 * 3 / 16},
		{300, true, F1_0 / 16, F1_0 * 3 / 32},
		{100, false, fixdiv(13 * F1_0, 100 * F1_0) / 2, fixdiv(13 * F1_0, 100 * F1_0) * 3 / 2 * 2},
		{20, false, F1_0 / 8, F1_0 * 3 / 4},
	};
	FrameTime = F1_0 / 256;
	for (const trail_case &c : rows) {
		Game_mode = c.multi ? GAME_MODE_NETWORK : 0;
		object &w = make(OBJ_WEAPON, static_cast<uint8_t>(trail), CT_WEAPON, MT_PHYSICS, at(100, 100, 100));
		w.mtype.phys_info.velocity = at(c.speed, 0, 0);
		std::vector<fix64> drops;
		fix size = 0, life = 0;
		for (int f = 0; f < 256; ++f) {
			frame();
			for (const object *b : new_blobs()) {
				drops.push_back(GameTime64 - FrameTime);
				size = b->size;
				life = b->lifeleft;
			}
		}
		SCOPED_TRACE(testing::Message() << c.speed << (c.multi ? " multi" : " single"));
		ASSERT_GE(drops.size(), 3u);
		for (std::size_t i = 1; i < drops.size(); ++i) {
			EXPECT_GT(drops[i] - drops[i - 1], c.delay);
			EXPECT_LE(drops[i] - drops[i - 1], c.delay + FrameTime);
		}
		// One blob a drop (two in a frame would be 0 apart above), of the trail's size and life;
		// the blob, made after the weapon in the table, ages in the same pass.
		EXPECT_EQ(size, i2f(Weapon_info[trail].trail_size) / 16);
		EXPECT_EQ(life, c.lifetime - FrameTime);
		obj_delete(objnum_of(&w));
	}
}

TEST_F(ObjectUpdate, SpinningTurnsByTheRateOverTheFrame)
{
	build_level(CORRIDOR);
	object &o = make(OBJ_POWERUP, 0, CT_NONE, MT_SPINNING, at(30, 10, 10));
	o.mtype.spin_rate = {0, F1_0 / 4, 0};  // a quarter turn a second about the up axis
	FrameTime = F1_0 / 2;
	object_move_one(&o);
	EXPECT_NEAR(to_units(std::abs(o.orient.fvec.x)), std::sqrt(0.5), 0.001);
	EXPECT_NEAR(to_units(o.orient.fvec.y), 0, 0.001);
	for (int f = 0; f < 7; ++f)
		object_move_one(&o);  // four turns of 1/4 in all
	EXPECT_NEAR(to_units(o.orient.fvec.z), 1, 0.001);
	EXPECT_NEAR(to_units(o.orient.uvec.y), 1, 0.001);
}

TEST_F(ObjectUpdate, TheGuidedMissileDiesAfterLeavingThroughAnExit)
{
	// An exit trigger on the side between cells 1 and 2, none between 2 and 3.
	build_level("size 20\ncells 0..3 0 0\ntrigger 1 0 0 +x exit\nwall 2 0 0 +x open\n");
	ASSERT_EQ(Triggers[Walls[Segments[1].sides[2].wall_num].trigger].type, TT_EXIT);
	for (int through_exit : {1, 0}) {
		object &m = make(OBJ_WEAPON, 1, CT_WEAPON, MT_PHYSICS, at(through_exit ? 35 : 55, 10, 10), units(0.5));
		m.mtype.phys_info.velocity = at(100, 0, 0);
		Guided_missile[0] = &m;
		Guided_missile_sig[0] = m.signature;
		object_move_one(&m);
		EXPECT_EQ(m.segnum, through_exit ? 2 : 3);
		EXPECT_EQ(m.lifeleft == 0, through_exit == 1);
		obj_delete(objnum_of(&m));
	}
	Guided_missile[0] = nullptr;
}

TEST_F(ObjectUpdate, TheAfterburnerLeavesBlobsAsItsChargeCrossesSteps)
{
	build_level(CORRIDOR);
	object &ship = *ConsoleObject;
	ship.control_type = CT_FLYING;
	Players[0].flags = PLAYER_FLAGS_AFTERBURNER;
	Afterburner_charge = F1_0;
	Controls.afterburner_held = 1;
	FrameTime = F1_0 / 30;  // each frame burns 1/90 of the charge: a step of 1/45 every other frame
	int drops = 0;
	for (int f = 0; f < 20; ++f) {
		frame();
		const std::vector<const object *> blobs = new_blobs();
		// A pair behind the ship, of 2.5 units, that lasts its clip's time.
		ASSERT_TRUE(blobs.empty() || blobs.size() == 2) << blobs.size();
		for (const object *b : blobs) {
			EXPECT_EQ(b->size, 163840);
			vms_vector back;
			vm_vec_sub(back, b->pos, ship.pos);
			EXPECT_LT(vm_vec_dotprod(back, ship.orient.fvec), 0);
		}
		drops += !blobs.empty();
	}
	EXPECT_GE(drops, 9);
	EXPECT_LE(drops, 11);
	EXPECT_EQ(Drop_afterburner_blob_flag, 0);
	Game_mode = GAME_MODE_NETWORK;
	int sent = 0;
	for (int f = 0; f < 4; ++f) {
		start_log();
		frame();
		sent += static_cast<int>(logged("multi_send_drop_blobs 0").size());
	}
	EXPECT_GE(sent, 1);
}

// 10,000 frames of seeded random flight in a closed mine of bends and slopes: after every frame
// the ship's centre lies inside its segment, and the triggers asked for lead from the segment it
// left to the one it is in, side by side.
TEST_F(ObjectUpdate, ASeededFlightStaysInsideAndCrossesSidesInOrder)
{
	build_level("size 20\ncells 0..3 0..2 0..1\ncells 1..2 1 2\nslope z 1 2 5\nmove 2 2 1 3 -2 2\nmove 1 1 2 -2 1 0\n");
	object &ship = *ConsoleObject;
	ship.control_type = CT_FLYING;
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	ship.pos = c;
	obj_relink(0, 0);
	Players[0].flags = 0;
	std::mt19937 rng(2021);
	std::uniform_int_distribution<int> amount(-1000, 1000);
	FrameTime = F1_0 / 30;
	int crossed = 0, walls = 0;
	for (int f = 0; f < 10000; ++f) {
		const int before = ship.segnum;
		if (f % 15 == 0) {
			// Each input held for half a second.
			Controls.horizontal_amount = fixmul(FrameTime, amount(rng) * 65);
			Controls.vertical_amount = fixmul(FrameTime, amount(rng) * 65);
			Controls.pitch_amount = fixmul(FrameTime, amount(rng) * 65);
			Controls.heading_amount = fixmul(FrameTime, amount(rng) * 65);
			Controls.bank_amount = fixmul(FrameTime, amount(rng) * 65);
		}
		start_log();
		frame();
		ASSERT_EQ(get_seg_masks(ship.pos, ship.segnum, 0, __FILE__, __LINE__).centermask, 0) << "frame " << f;
		int seg = before;
		for (const std::string &line : logged("check_trigger")) {
			int s = -1, side = -1, objnum = -1, shot = -1;
			ASSERT_EQ(std::sscanf(line.c_str(), "check_trigger %d %d %d %d", &s, &side, &objnum, &shot), 4) << line;
			ASSERT_EQ(s, seg) << "frame " << f << ": " << line;
			ASSERT_EQ(objnum, 0);
			seg = Segments[s].children[side];
			ASSERT_GE(seg, 0);
			++crossed;
		}
		ASSERT_EQ(seg, ship.segnum) << "frame " << f;
		walls += static_cast<int>(logged("collide_object_with_wall 0").size());
	}
	EXPECT_GT(crossed, 200);
	EXPECT_GT(walls, 50);
}

} // namespace
