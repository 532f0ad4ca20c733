// Weapon objects: creation, the flight, homing, the guided missile's split, omega blobs,
// relatedness, the table rewrites that last until the data is read again, and bad data.
#include <cmath>

#include "combat_fixture.h"
#include "data/gamedata.h"
#include "platform/timer.h"
#include "view/objrender.h"
#include "world/lighting.h"

namespace {

using namespace combat_test;

class Weapons : public combat {};

// A robot that nothing moves, at the point.
int place_robot(const vms_vector &pos)
{
	// The search for the containing segment starts at segment 0; a point outside the level would
	// fail the check below.
	const int n = obj_create(OBJ_ROBOT, 0, find_point_seg(pos, 0), pos, nullptr, 3 * F1_0, CT_NONE, MT_PHYSICS, RT_NONE);
	EXPECT_GE(n, 0);
	Objects[n].mtype.phys_info.mass = 4 * F1_0;
	return n;
}

double angle_between(const vms_vector &a, const vms_vector &b)
{
	const dvec x = of(a), y = of(b);
	const double d = (x.x * y.x + x.y * y.y + x.z * y.z) /
	                 (std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z) * std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z));
	// Rounding can push the cosine of nearly parallel vectors slightly above 1, where acos gives
	// NaN; clamping keeps the angle at 0. Neither vector may be zero, as the lengths divide.
	return std::acos(std::max(-1.0, std::min(1.0, d))) * 180 / M_PI;
}

TEST_F(Weapons, ATypeOutOfRangeFiresLaserLevelOne)
{
	arm();
	// Below the table, the first number past its end, and a number far out; each must fall back to
	// type 0 instead of reading outside the table.
	for (int type : {-1, N_weapon_types, 200}) {
		const int n = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
		                               objnum_of(ConsoleObject), type, 0);
		ASSERT_GE(n, 0) << type;
		EXPECT_EQ(Objects[n].id, 0) << type;
	}
}

TEST_F(Weapons, RenderKindsGiveTheirLookAndAnUnknownKindIsFatal)
{
	arm();
	struct {
		int kind;
		uint8_t render;
	} rows[] = {{-1, RT_NONE}, {0, RT_NONE}, {1, RT_LASER}, {2, RT_POLYOBJ}, {3, RT_WEAPON_VCLIP}};
	// Type 5 borrows a model known to exist, so that the polygon row can look up a radius. The
	// size is then that radius divided by the length-to-width ratio.
	Weapon_info[5].model_num = Weapon_info[CONCUSSION_ID].model_num;
	for (const auto &r : rows) {
		Weapon_info[5].render_type = static_cast<int8_t>(r.kind);
		const int n = create_weapon_object(5, ConsoleObject->segnum, ConsoleObject->pos);
		ASSERT_GE(n, 0);
		EXPECT_EQ(Objects[n].render_type, r.render) << r.kind;
		if (r.kind == 2) {
			EXPECT_EQ(Objects[n].rtype.pobj_info.model_num, Weapon_info[5].model_num);
			EXPECT_EQ(Objects[n].size,
			          fixdiv(Polygon_models[Weapon_info[5].model_num].rad, Weapon_info[5].length_to_width));
		}
	}
	Weapon_info[5].render_type = 4;
	EXPECT_EQ(fatal_message_of([] { create_weapon_object(5, ConsoleObject->segnum, ConsoleObject->pos); }),
	          "Error: Invalid weapon render type in Laser_create_new");
	// Reuses an object left by the rows above, since creation with a bad kind makes none.
	const int n = weapons()[0];
	Objects[n].id = 5;
	// Kind 3 is valid at creation, where it becomes a video clip object, but Laser_render does not
	// draw such objects and stops on it. Kinds 0 to 2 must pass without a message.
	Weapon_info[5].render_type = 3;
	EXPECT_EQ(fatal_message_of([n] { Laser_render(&Objects[n]); }), "Error: Invalid weapon render type in Laser_render");
	for (int kind : {0, 1, 2}) {
		Weapon_info[5].render_type = static_cast<int8_t>(kind);
		EXPECT_EQ(fatal_message_of([n] { Laser_render(&Objects[n]); }), "") << kind;
	}
}

TEST_F(Weapons, ChildrenOfAWeaponAreCreditedToItsFirstAncestorThatIsNotAWeapon)
{
	arm();
	const int smart = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
	                                   objnum_of(ConsoleObject), SMART_ID, 0);
	ASSERT_GE(smart, 0);
	const int child = Laser_create_new(ConsoleObject->orient.fvec, Objects[smart].pos, Objects[smart].segnum, smart,
	                                   PLAYER_SMART_HOMING_ID, 0);
	ASSERT_GE(child, 0);
	const int grandchild =
		Laser_create_new(ConsoleObject->orient.fvec, Objects[child].pos, Objects[child].segnum, child, 19, 0);
	// Two generations are checked because the credit must skip any number of weapons: the
	// grandchild's direct parent is a weapon whose own parent is one too.
	for (int n : {child, grandchild}) {
		EXPECT_EQ(Objects[n].ctype.laser_info.parent_num, objnum_of(ConsoleObject));
		EXPECT_EQ(Objects[n].ctype.laser_info.parent_type, OBJ_PLAYER);
		EXPECT_TRUE(Objects[n].mtype.phys_info.flags & PF_BOUNCE);
		// A quarter of the type's speed.
		EXPECT_NEAR(vm_vec_mag(Objects[n].mtype.phys_info.velocity), Weapon_info[19].speed[2] / 4, 64);
	}
	// The smart missile gone, its child stays its own parent's.
	obj_delete(smart);
	// The parent has to come from what the child itself stores, since walking up through the smart
	// missile would read a freed slot.
	const int orphan = Laser_create_new(ConsoleObject->orient.fvec, Objects[child].pos, Objects[child].segnum, child, 19, 0);
	EXPECT_EQ(Objects[orphan].ctype.laser_info.parent_num, objnum_of(ConsoleObject));
}

TEST_F(Weapons, RobotShotsQueueMuzzleFlashesByTheRunTimeClock)
{
	arm();
	const int robot = place_robot(ConsoleObject->pos);
	// Starting near the end tests the wrap: three shots fill entries 6, 7 and 0, leaving the index
	// at 1 in a ring of eight.
	Muzzle_queue_index = 6;
	for (int i = 0; i < 3; ++i)
		Laser_create_new(ConsoleObject->orient.fvec, Objects[robot].pos, Objects[robot].segnum, robot, 0, 0);
	EXPECT_EQ(Muzzle_queue_index, 1);
	EXPECT_EQ(Muzzle_data[7].segnum, Objects[robot].segnum);
	// The stamp is compared with timer_query and not with GameTime64, so code that ages the
	// flashes must use the same clock.
	EXPECT_EQ(Muzzle_data[0].create_time, timer_query());
}

TEST_F(Weapons, MinesAddTheirLayersSpeedBackwardsOrForwards)
{
	arm();
	for (int sign : {1, -1}) {
		// The ship moves at 10 units along z, forwards on the first pass and backwards on the
		// second. The bomb must take over that speed with its sign, not just its size.
		ConsoleObject->mtype.phys_info.velocity = {0, 0, sign * 10 * F1_0};
		const int bomb = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
		                                  objnum_of(ConsoleObject), PROXIMITY_ID, 0);
		EXPECT_NEAR(Objects[bomb].mtype.phys_info.velocity.z / 65536.0, sign * 10.0, 0.1);
	}
}

TEST_F(Weapons, SlowShotsAreDroppedOnOneFrameInFourAndFlaresNever)
{
	arm();
	for (int type : {0, FLARE_ID}) {
		const int n = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
		                               objnum_of(ConsoleObject), type, 0);
		// One unit a second is slow enough for the drop rule to apply.
		Objects[n].mtype.phys_info.velocity = {F1_0, 0, 0};
		int dropped_at = -1;
		// Four ticks cover the four values of the low two bits, so a shot that may be dropped
		// meets its tick. A signature of 6, for example, has low bits 2 and goes on tick 2.
		for (int tick = 0; tick < 4 && dropped_at < 0; ++tick) {
			d_tick_count = tick;
			Laser_do_weapon_sequence(&Objects[n]);
			if (Objects[n].flags & OF_SHOULD_BE_DEAD)
				dropped_at = tick;
		}
		if (type == FLARE_ID) {
			EXPECT_EQ(dropped_at, -1);
		} else {
			EXPECT_EQ(dropped_at, (Objects[n].signature & 3)) << "on the tick whose low bits match the signature's";
		}
	}
}

// The homing missile's flight at a robot 20 degrees off its nose, 60 units away.
struct homing_run {
	// Stays -1 if the missile holds its course for the whole flight.
	int first_turn_frame = -1;
	std::vector<double> angles;  // between the velocity and the robot, each frame
	double closest = 1e9;
};

// Launches one missile and steps it by hand, recording its course before each move. The caller has
// to clear away old robots first, since the missile is expected to lock on to the one placed here.
homing_run fly_homing(int difficulty)
{
	Difficulty_level = difficulty;
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	ConsoleObject->pos = c;
	obj_relink(objnum_of(ConsoleObject), 0);
	// Segment 0 is the hall's corner: aim along +x, the robot 20 degrees towards +y.
	vm_vector_2_matrix(ConsoleObject->orient, {F1_0, 0, 0}, nullptr, nullptr);
	const double a = 20 * M_PI / 180;
	// Sixty units at 20 degrees are 56.4 along x and 20.5 along y.
	const vms_vector rp = {c.x + units(60 * std::cos(a)), c.y + units(60 * std::sin(a)), c.z};
	const int robot = place_robot(rp);
	const fix64 fired_at = GameTime64;
	const int n = Laser_player_fire(ConsoleObject, HOMING_ID, 6, 1, 0);
	EXPECT_GE(n, 0);
	homing_run run;
	if (n < 0)
		return run;
	// The target is chosen at launch, so a wrong lock shows here and not as a puzzling course
	// later.
	EXPECT_EQ(Objects[n].ctype.laser_info.track_goal, robot);
	const vms_vector v0 = Objects[n].mtype.phys_info.velocity;
	// Stops after 60 frames, two seconds at 1/30 s, or as soon as the missile is no longer a live
	// weapon, since its slot may then hold something else.
	for (int f = 0; f < 60 && Objects[n].type == OBJ_WEAPON && !(Objects[n].flags & OF_SHOULD_BE_DEAD); ++f) {
		// No full frame runs here, so the game clock, the tick and the remaining life are advanced
		// by hand before the weapon's own step.
		GameTime64 += FrameTime;
		++d_tick_count;
		Objects[n].lifeleft -= FrameTime;
		Laser_do_weapon_sequence(&Objects[n]);
		const vms_vector &v = Objects[n].mtype.phys_info.velocity;
		if (run.first_turn_frame < 0 && angle_between(v, v0) > 0.01)
			run.first_turn_frame = f;
		if (GameTime64 <= fired_at + F1_0 / 8) {
			EXPECT_LT(angle_between(v, v0), 0.01) << "frame " << f;
		}
		vms_vector to;
		vm_vec_sub(to, Objects[robot].pos, Objects[n].pos);
		// Measured after the turn but before the move, so it shows what this frame's steering
		// achieved.
		run.angles.push_back(angle_between(v, to));
		// Move by the velocity (the physics move without the robot's collision).
		vms_vector p = Objects[n].pos;
		vm_vec_scale_add2(p, v, FrameTime);
		Objects[n].pos = p;
		// The search starts from the old segment. Outside the level it gives a negative number,
		// and the missile then keeps its last valid segment.
		const int seg = find_point_seg(p, Objects[n].segnum);
		if (seg >= 0 && seg != Objects[n].segnum)
			obj_relink(n, seg);
		run.closest = std::min(run.closest, to_units(vm_vec_dist(Objects[n].pos, Objects[robot].pos)));
		// Nothing collides in this loop, so the missile would fly through the robot; three units
		// count as a hit.
		if (run.closest < 3)
			break;
	}
	return run;
}

TEST_F(Weapons, AHomingMissileFliesStraightAnEighthOfASecondThenClosesAndHits)
{
	arm();
	const homing_run easy = fly_homing(0);
	// The loop below reads angles 5 to 9 and the comparison at the end reads angle 6, so a flight
	// that was too short must stop here.
	ASSERT_GT(easy.angles.size(), 10u);
	// The first frames after 1/8 s: 4 frames of 1/30 s pass before homing.
	EXPECT_EQ(easy.first_turn_frame, 3);
	for (std::size_t i = 5; i < 10; ++i)
		EXPECT_LT(easy.angles[i], easy.angles[i - 1]) << "frame " << i;
	EXPECT_LT(easy.closest, 3.0 + to_units(Weapon_info[HOMING_ID].blob_size) * 2) << "within reach of the robot";

	delete_weapons();
	// Leaving the first robot in place would offer the second missile two targets.
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT)
			obj_delete(i);
	GameTime64 = 100 * F1_0;
	const homing_run hard = fly_homing(4);
	ASSERT_GT(hard.angles.size(), 6u);
	// Both flights share the same geometry, so a smaller angle on the same frame means a faster
	// turn.
	EXPECT_LT(hard.angles[6], easy.angles[6]) << "turns faster at difficulty 4";
}

TEST_F(Weapons, AHomingTargetWhoseSlotWasReusedIsNotChased)
{
	arm();
	vms_vector ahead;
	vm_vec_scale_add(ahead, ConsoleObject->pos, {F1_0, 0, 0}, 40 * F1_0);
	face({F1_0, 0, 0});
	compute_segment_center(ahead, &Segments[0]);
	const int robot = place_robot(ahead);
	const int n = Laser_create_new({F1_0, 0, 0}, ConsoleObject->pos, ConsoleObject->segnum, objnum_of(ConsoleObject),
	                               HOMING_ID, 0);
	// The lock is set by hand, so the test does not depend on the missile choosing this robot.
	Objects[n].ctype.laser_info.track_goal = static_cast<int16_t>(robot);
	// The robot goes, a powerup takes its slot: the number now names something else.
	obj_delete(robot);
	const int other = obj_create(OBJ_POWERUP, 1, Objects[n].segnum, ahead, nullptr, F1_0, CT_POWERUP, MT_NONE, RT_NONE);
	// The case rests on the powerup getting the robot's old slot; otherwise the number would name
	// no object and prove nothing.
	ASSERT_EQ(other, robot);
	fix dot = 0;
	EXPECT_NE(track_track_goal(robot, &Objects[n], &dot), other);
}

TEST_F(Weapons, AnExpiringGuidedMissileReleasesFiveHomingMissiles)
{
	arm();
	const int n = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
	                               objnum_of(ConsoleObject), GUIDEDMISS_ID, 0);
	ASSERT_GE(n, 0);
	// Its life shrinks by 1.1 each frame.
	Objects[n].lifeleft = 11 * F1_0;
	// The step divides the remaining life, so 11 seconds become 10 in one call, and nothing may be
	// released while life remains.
	Laser_do_weapon_sequence(&Objects[n]);
	EXPECT_EQ(Objects[n].lifeleft, 10 * F1_0);
	EXPECT_TRUE(weapons(HOMING_ID).empty());
	// A life below zero makes the next step the expiry, which marks the missile dead and releases
	// the five.
	Objects[n].lifeleft = -F1_0;
	Laser_do_weapon_sequence(&Objects[n]);
	EXPECT_TRUE(Objects[n].flags & OF_SHOULD_BE_DEAD);
	const std::vector<int> released = weapons(HOMING_ID);
	ASSERT_EQ(released.size(), 5u);
	int sounding = 0;
	for (int h : released) {
		sounding += !(Objects[h].flags & OF_SILENT);
		EXPECT_EQ(Objects[h].ctype.laser_info.parent_num, objnum_of(ConsoleObject));
	}
	// One release sounds for the group; five at once would pile up the same sound.
	EXPECT_EQ(sounding, 1);
}

// Expected numbers for one distance. The spacing is the distance over the count in the longer rows
// (30 / 6 = 5, 100 / 16 = 6.25), but 7 units use a fixed 3.
struct omega_case {
	double distance;
	int blobs;
	double spacing;
};

TEST_F(Weapons, OmegaBlobsBySpanToTheGoal)
{
	arm(CORRIDOR);
	const omega_case rows[] = {{7.0, 2, 3.0}, {10.0, 3, 10.0 / 3}, {30.0, 6, 5.0}, {100.0, 16, 6.25}};
	vms_vector from;
	compute_segment_center(from, &Segments[0]);
	for (const omega_case &r : rows) {
		delete_weapons();
		// The longer rows scatter their blobs at random; the seed makes that scatter repeatable.
		d_srand(11);
		vms_vector to = from;
		to.x += units(r.distance);
		create_omega_blobs(0, from, to, ConsoleObject);
		const std::vector<int> blobs = weapons(OMEGA_ID);
		ASSERT_EQ(static_cast<int>(blobs.size()), r.blobs) << r.distance;
		// Made in order from the firing point; the last carries the shot forward.
		int moving = 0;
		for (int b : blobs)
			moving += Objects[b].movement_type == MT_PHYSICS;
		EXPECT_EQ(moving, 1);
		std::vector<double> along;
		for (int b : blobs)
			along.push_back(to_units(Objects[b].pos.x - from.x));
		std::sort(along.begin(), along.end());
		// For 7 units the blobs lie at 0 and 3 * (1 + 15/32) = 4.406; for 10 they lie at 0, 3.333
		// and 8.229.
		if (r.distance < 12) {
			// Unperturbed: the first at the firing point, the others a spacing apart, the last
			// 15/32 of one further.
			for (std::size_t i = 0; i < along.size(); ++i)
				EXPECT_NEAR(along[i], r.spacing * (i + (i + 1 == along.size() ? 15.0 / 32 : 0)), 1e-3) << r.distance;
		} else {
			// Scattered blobs have no exact places, so their mean must lie within one spacing of
			// the middle: between 10 and 20 for the row of 30.
			double sum = 0;
			for (int b : blobs)
				sum += to_units(Objects[b].pos.x - from.x);
			EXPECT_GT(sum / r.blobs, r.distance / 2 - r.spacing) << r.distance << " " << sum / r.blobs;
			EXPECT_LT(sum / r.blobs, r.distance / 2 + r.spacing) << r.distance << " " << sum / r.blobs;
		}
	}
}

TEST_F(Weapons, OmegaIsRefusedBelowAnEighthOfCharge)
{
	arm(CORRIDOR);
	face({-F1_0, 0, 0});
	// A tenth is 6553 raw, below the eighth at 8192. The refusal must also leave the charge as it
	// was, or holding the trigger would stop it from building up.
	Omega_charge = F1_0 / 10;
	Laser_player_fire(ConsoleObject, OMEGA_ID, 1, 1, 0);
	EXPECT_TRUE(weapons().empty());
	EXPECT_EQ(Omega_charge, F1_0 / 10);
	Omega_charge = F1_0;
	Laser_player_fire(ConsoleObject, OMEGA_ID, 1, 1, 0);
	EXPECT_FALSE(weapons(OMEGA_ID).empty());
	// A full charge pays for the shot with 2184, 65536 / 30 cut to a whole number, and the next
	// firing is put off by the same amount.
	EXPECT_EQ(Omega_charge, F1_0 - 2184);
	EXPECT_EQ(Next_laser_fire_time, GameTime64 + 2184);
}

TEST_F(Weapons, OmegaDamageReachesOnlyWithinRangeOfItsParentInNetworkGames)
{
	arm(CORRIDOR);
	vms_vector far;
	compute_segment_center(far, &Segments[0]);
	const int n = create_weapon_object(OMEGA_ID, 0, far);
	// The parent's number and signature are both set by hand, as the creation call here is given
	// no parent.
	Objects[n].ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(ConsoleObject));
	Objects[n].ctype.laser_info.parent_signature = ConsoleObject->signature;
	const bool beyond = vm_vec_dist_quick(far, ConsoleObject->pos) > 80 * F1_0;
	// Makes sure the corridor is long enough for the case; a shorter one would let the network
	// check pass or fail for the wrong reason.
	ASSERT_TRUE(beyond);
	EXPECT_EQ(ok_to_do_omega_damage(&Objects[n]), 1);
	Game_mode = GAME_MODE_NETWORK;
	EXPECT_EQ(ok_to_do_omega_damage(&Objects[n]), 0);
	// Moved on to its parent, the same blob may do damage again, so distance alone made the
	// difference.
	Objects[n].pos = ConsoleObject->pos;
	EXPECT_EQ(ok_to_do_omega_damage(&Objects[n]), 1);
}

struct related_case {
	const char *name;
	int a_id, b_id;     // weapon types; -1: the parent itself as b
	bool same_parent;
	// Added to the clock after both objects exist, so they age together. 4.01 seconds is 262799
	// raw, just past the limit of 262144 for four.
	double age;         // seconds since both were made
	int related;
};

class Relatedness : public combat, public ::testing::WithParamInterface<related_case> {};

TEST_P(Relatedness, ByParentAndAge)
{
	const related_case &c = GetParam();
	arm();
	const int robot = place_robot(ConsoleObject->pos);
	const int a = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
	                               objnum_of(ConsoleObject), c.a_id, 0);
	const int b = c.b_id < 0 ? objnum_of(ConsoleObject)
	                         : Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
	                                            c.same_parent ? objnum_of(ConsoleObject) : robot, c.b_id, 0);
	GameTime64 += static_cast<fix64>(c.age * F1_0);
	EXPECT_EQ(laser_are_related(a, b), c.related);
	// Collisions may name the two objects in either order, so the answer must be symmetric.
	EXPECT_EQ(laser_are_related(b, a), c.related);
	EXPECT_EQ(laser_are_related(a, -1), 0);
}

// The limits are inclusive: a mine counts as its layer's at 4.0 seconds but not at 4.01, and
// sibling mines at 0.5 but not at 0.51. Ordinary shots are related whatever their parents, while a
// mine of another parent is not, even at age zero.
INSTANTIATE_TEST_SUITE_P(
	Pairs, Relatedness,
	::testing::Values(related_case{"shot_and_its_ship", 0, -1, true, 10, 1},
	                  related_case{"mine_and_its_layer_early", PROXIMITY_ID, -1, true, 4.0, 1},
	                  related_case{"mine_and_its_layer_late", SUPERPROX_ID, -1, true, 4.01, 0},
	                  related_case{"two_shots_of_one_ship", 0, 12, true, 10, 1},
	                  related_case{"sibling_mines_young", PROXIMITY_ID, PROXIMITY_ID, true, 0.5, 1},
	                  related_case{"sibling_mines_older", PROXIMITY_ID, PROXIMITY_ID, true, 0.51, 0},
	                  related_case{"mine_and_sibling_shot_older", 0, SUPERPROX_ID, true, 0.6, 0},
	                  related_case{"shots_of_other_parents", 0, 12, false, 0, 1},
	                  related_case{"mine_of_another_parent", 0, FURTHER_MINE_ID_1, false, 0, 0},
	                  related_case{"further_mine_of_another_parent", FURTHER_MINE_ID_2, 3, false, 0, 0}),
	[](const ::testing::TestParamInfo<related_case> &i) { return std::string(i.param.name); });

TEST_F(Weapons, SkarnedSpreadfireAndLaserRewritesLastUntilTheDataIsReadAgain)
{
	arm();
	ASSERT_EQ(Weapon_info[SPREADFIRE_ID].homing, 0);
	// Set first so that the clearing can be seen; if the flag were already zero, the later check
	// would prove nothing.
	Weapon_info[1].homing = 1;
	ConsoleObject->skarned = 1;
	Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum, objnum_of(ConsoleObject),
	                 SPREADFIRE_ID, 0);
	Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum, objnum_of(ConsoleObject), 1, 0);
	// The ship returns to normal before the checks, which shows that the changes sit in the shared
	// weapon table and not in the ship or its shots.
	ConsoleObject->skarned = 0;
	// Every ship's spreadfire now homes, and laser level 2 does not.
	EXPECT_EQ(Weapon_info[SPREADFIRE_ID].homing, 1);
	EXPECT_EQ(Weapon_info[1].homing, 0);
	// Reading the data again is what undoes the rewrite, and the empty fatal message shows that
	// the reload went through.
	gamedata_close();
	ASSERT_EQ(fatal_message_of([] { gamedata_init(); }), "");
	EXPECT_EQ(Weapon_info[SPREADFIRE_ID].homing, 0);
}

TEST_F(Weapons, InstagibRewritesLaserLevelFourOnItsFirstShot)
{
	arm();
	Game_mode = GAME_MODE_NETWORK;
	Netgame.Instagib = 1;
	// Creating the shot applies the rewrite, so the table has to be read after this call and not
	// before.
	create_weapon_object(3, ConsoleObject->segnum, ConsoleObject->pos);
	EXPECT_EQ(Weapon_info[3].refire_time, 86384);
	// The largest 32-bit value; adding to it or scaling it up would overflow.
	EXPECT_EQ(Weapon_info[3].strength[Difficulty_level], 0x7fffffff);
	EXPECT_EQ(Weapon_info[3].energy_cost, 0);
	EXPECT_EQ(Weapon_info[3].mass, 5000);
	gamedata_close();
	ASSERT_EQ(fatal_message_of([] { gamedata_init(); }), "");
	EXPECT_NE(Weapon_info[3].refire_time, 86384);
}

// A skarned shot lives long enough for its growth to run out of range: it saturates.
TEST_F(Weapons, SkarnedGaussAndPhoenixGrowWithoutWrapping)
{
	arm();
	for (int type : {GAUSS_ID, PHOENIX_ID}) {
		// Skarned is needed only while the shot is made; the growth then continues from the shot's
		// own state.
		ConsoleObject->skarned = 1;
		const int n = Laser_create_new(ConsoleObject->orient.fvec, ConsoleObject->pos, ConsoleObject->segnum,
		                               objnum_of(ConsoleObject), type, 0);
		ConsoleObject->skarned = 0;
		// Without a very long life the shot would expire well before the 3000 frames that the
		// growth needs.
		Objects[n].lifeleft = IMMORTAL_TIME;
		for (int f = 0; f < 3000; ++f) {
			// Flipping the lowest bit gives a tick whose low two bits differ from the signature's,
			// so the slow-shot rule cannot drop it: a signature ending in 2 gives tick 3.
			d_tick_count = 1 ^ (Objects[n].signature & 3);
			Laser_do_weapon_sequence(&Objects[n]);
			// A sum that wrapped would turn negative, so the sign is tested on each frame and not
			// just at the end, where a second wrap could hide it.
			ASSERT_GE(Objects[n].mtype.phys_info.mass, 0) << f;
			ASSERT_GE(Objects[n].mtype.phys_info.velocity.z, 0) << f;
		}
		if (type == GAUSS_ID) {
			EXPECT_EQ(Objects[n].mtype.phys_info.mass, INT32_MAX);
		}
	}
}

TEST_F(Weapons, SmartChildrenSpreadOverTheTargetsInView)
{
	arm();
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	const int shot = create_weapon_object(SMART_ID, 0, c);
	// The parent is filled in by hand because this creation call takes none, and the children must
	// be credited to the ship.
	Objects[shot].ctype.laser_info.parent_type = OBJ_PLAYER;
	Objects[shot].ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(ConsoleObject));
	Objects[shot].ctype.laser_info.parent_signature = ConsoleObject->signature;
	std::vector<int> robots;
	for (int k = 0; k < 3; ++k) {
		vms_vector p = c;
		p.x += units(10 + 10 * k);
		robots.push_back(place_robot(p));
	}
	create_smart_children(&Objects[shot], 6);
	const std::vector<int> children = weapons(PLAYER_SMART_HOMING_ID);
	ASSERT_EQ(children.size(), 6u);
	// -2 matches no object number and no empty goal of -1, so the first child cannot fail the
	// repeat check.
	int sounding = 0, last = -2;
	for (int ch : children) {
		const int goal = Objects[ch].ctype.laser_info.track_goal;
		EXPECT_NE(std::find(robots.begin(), robots.end(), goal), robots.end());
		// Six children over three robots must share targets, but two in succession may not take
		// the same one.
		EXPECT_NE(goal, last) << "never the same target twice in a row";
		last = goal;
		sounding += !(Objects[ch].flags & OF_SILENT);
		EXPECT_EQ(Objects[ch].ctype.laser_info.parent_num, objnum_of(ConsoleObject));
	}
	(void)sounding;
	// A type without children releases nothing.
	Objects[shot].id = 0;
	delete_weapons();
	create_smart_children(&Objects[shot], 6);
	EXPECT_TRUE(weapons(PLAYER_SMART_HOMING_ID).empty());
}

TEST_F(Weapons, NetworkGamesSeedTheChildrensDrawsAlike)
{
	arm();
	Game_mode = GAME_MODE_NETWORK;
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	std::vector<std::vector<fix>> runs;
	for (int run = 0; run < 2; ++run) {
		delete_weapons();
		// The two runs get different seeds, 5 and 1005. Equal velocities therefore mean that the
		// draws were reseeded from something the runs share, which keeps the machines of a network
		// game in step.
		d_srand(static_cast<unsigned>(run * 1000 + 5));
		const int robot = place_robot(c);
		create_smart_children(&Objects[robot], 4);
		std::vector<fix> v;
		for (int ch : weapons(ROBOT_SMART_HOMING_ID))
			v.push_back(Objects[ch].mtype.phys_info.velocity.x);
		// Sorting makes the comparison independent of the order in which the children are listed.
		std::sort(v.begin(), v.end());
		runs.push_back(v);
		// The robot is removed so that the second run can place its own at the same point under
		// the same conditions.
		obj_delete(robot);
	}
	ASSERT_EQ(runs[0].size(), 4u);
	EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
