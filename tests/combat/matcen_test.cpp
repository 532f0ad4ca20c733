// Robot makers: switching on with its light, the clip at the centre, a robot of an allowed type
// facing the player and morphing in, the running time and robot counts by difficulty, its own
// robots alive, what sits in the maker pushed out, robot types past the table, bad numbers.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "combat/matcen.h"
#include "combat/morph.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "ship_level.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"

namespace {

using namespace combat_test;

// Five cells along x; the maker in cell 1, the ship parked in cell 4.
constexpr const char *ROW = "size 20\ncells 0..4 0 0\nmatcen 1 0 0 robots 3,5\n";

// Fixture for one mine with one maker. Each test builds a mine with level(), switches the maker on
// with trigger_matcen, advances time with step() and asks new_robots() what came out. level() may
// be called again within a test for a fresh mine.
class Matcen : public ship_level {
protected:
	int seg = 1;
	int station = -1;
	// Signatures already reported. They are kept instead of object numbers, since a number can be
	// reused once its object is deleted.
	std::set<int32_t> seen_;

	void SetUp() override
	{
		ship_level::SetUp();
		Gamesave_num_org_robots = 0;
	}
	void TearDown() override
	{
		init_morphs();
		ship_level::TearDown();
	}

	// The station number is looked up through the segment's robot centre after each build, and
	// seen_ is emptied so that signatures from the previous mine cannot hide robots of the new
	// one.
	void level(const std::string &description = ROW)
	{
		ship_build(description);
		init_all_matcens();
		station = RobotCenters[Segment2s[seg].matcen_num].fuelcen_num;
		seen_.clear();
	}

	fuelcen &maker() { return Station[station]; }

	// Robots new since the last call.
	std::vector<int> new_robots()
	{
		std::vector<int> out;
		// The type test comes first, so only robots enter seen_; insert().second is true just the
		// first time a signature turns up.
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && seen_.insert(Objects[i].signature).second)
				out.push_back(i);
		return out;
	}

	// The game's frame for the stations and the objects.
	void step()
	{
		// Stations run before objects, so a robot made in this step is already there for the tick
		// that follows.
		fuelcen_update_all();
		tick();
	}

	// Robots that are whole leave the maker, as their AI would take them away.
	void clear_the_maker()
	{
		// Robots under CT_MORPH stay where they are; only finished ones move. The point (70, 10,
		// 10) is the centre of cell 3, which spans 60 to 80 in x, so it agrees with the segment
		// given to obj_relink.
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && Objects[i].control_type == CT_AI && Objects[i].segnum == seg) {
				Objects[i].pos = at(70, 10, 10);
				Objects[i].mtype.phys_info.velocity = {0, 0, 0};
				obj_relink(i, 3);
			}
	}

	// Puts a type 3 robot in segment 3, marked as this maker's own: the station number with bit
	// 0x80 set, the same mark the maker leaves on its robots. A caller whose pos lies outside cell
	// 3 must relink the robot afterwards.
	int robot_of_maker(const vms_vector &pos)
	{
		const int n = obj_create(OBJ_ROBOT, 3, 3, pos, nullptr, F1_0 * 3, CT_AI, MT_PHYSICS, RT_POLYOBJ);
		EXPECT_GE(n, 0);
		Objects[n].matcen_creator = static_cast<int8_t>(station | 0x80);
		Objects[n].rtype.pobj_info.model_num = Robot_info[3].model_num;
		return n;
	}
};

TEST_F(Matcen, ATriggeredMakerShowsItsClipThenARobotMorphsInFacingThePlayer)
{
	level();
	trigger_matcen(seg);
	EXPECT_EQ(maker().enabled, 1);
	EXPECT_EQ(maker().lives, 2);
	// Its light, halfway to the first vertex, for the switch-on time.
	const int light = obj_find_first_of_type(OBJ_LIGHT);
	ASSERT_GE(light, 0);
	vms_vector centre, half;
	compute_segment_center(centre, &Segments[seg]);
	vm_vec_avg(half, centre, Vertices[Segments[seg].verts[0]]);
	EXPECT_LT(vm_vec_dist(Objects[light].pos, half), F1_0 / 64);
	EXPECT_EQ(Objects[light].lifeleft, 26 * F1_0);
	EXPECT_EQ(Objects[light].ctype.light_info.intensity, 8 * F1_0);

	step();
	int clip = -1;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_FIREBALL && Objects[i].id == VCLIP_MORPHING_ROBOT)
			clip = i;
	ASSERT_GE(clip, 0) << "the first robot comes at once";
	EXPECT_LT(vm_vec_dist(Objects[clip].pos, centre), F1_0 / 64);
	EXPECT_EQ(Objects[clip].size, 10 * F1_0);
	EXPECT_TRUE(new_robots().empty());

	std::vector<int> made;
	double made_at = 0;
	for (int f = 0; f < 20 && made.empty(); ++f) {
		step();
		made = new_robots();
		// One step ran before the loop and f starts at 0, so the first pass ends the second step:
		// 2 / 20 = 0.1 seconds.
		made_at = (f + 2) / 20.0;
	}
	ASSERT_EQ(made.size(), 1u);
	EXPECT_GE(made_at, seconds(Vclip[VCLIP_MORPHING_ROBOT].play_time) / 2);
	object &r = Objects[made[0]];
	EXPECT_TRUE(r.id == 3 || r.id == 5) << int{r.id};
	EXPECT_EQ(r.control_type, CT_MORPH);
	EXPECT_EQ(r.render_type, RT_MORPH);
	EXPECT_EQ(static_cast<uint8_t>(r.matcen_creator), station | 0x80);
	EXPECT_EQ(r.shields, Robot_info[r.id].strength);
	// The stock starts at difficulty + 3 and this robot took one from it.
	EXPECT_EQ(maker().capacity, i2f(Difficulty_level + 3 - 1));
	EXPECT_EQ(Players[0].level_robots, 1);
	vms_vector to_player;
	vm_vec_normalized_dir(to_player, ConsoleObject->pos, r.pos);
	// Both vectors have unit length, so a dot product above 0.99 means the robot faces within
	// about 8 degrees of the ship.
	EXPECT_GT(vm_vec_dotprod(r.orient.fvec, to_player), F1_0 * 99 / 100);

	// The morph ends and the robot has its AI back.
	int f = 0;
	for (; f < 400 && r.control_type == CT_MORPH; ++f)
		step();
	EXPECT_LT(f, 400);
	EXPECT_EQ(r.control_type, CT_AI);
	EXPECT_EQ(r.render_type, RT_POLYOBJ);
}

TEST_F(Matcen, RunningTimeRobotsAndLivesByDifficulty)
{
	// The time on is 30 - 2 x difficulty seconds and the stock is difficulty + 3 robots:
	// difficulty 2 gives 26 seconds and 5 robots. A switch-on takes one of three lives, except at
	// difficulty 4, where all three remain.
	struct row {
		int difficulty;
		double on_for;
		int robots, lives_after;
	} rows[] = {{0, 30, 3, 2}, {2, 26, 5, 2}, {4, 22, 7, 3}};
	for (const row &r : rows) {
		Difficulty_level = r.difficulty;
		level();
		trigger_matcen(seg);
		EXPECT_EQ(maker().lives, r.lives_after) << r.difficulty;
		double off_at = -1;
		// Forty seconds outlast the longest running time of 30. The maker is emptied after each
		// step because a robot left inside would block the next one.
		for (int f = 0; f < 40 * 20; ++f) {
			step();
			clear_the_maker();
			if (!maker().enabled && off_at < 0)
				off_at = (f + 1) / 20.0;
		}
		// The tolerance is just over one step of 0.05 seconds.
		EXPECT_NEAR(off_at, r.on_for, 0.06) << r.difficulty;
		// Only an upper bound, as the time may run out before the stock does.
		EXPECT_LE(static_cast<int>(new_robots().size()), r.robots);

		// Left on, it makes its capacity and no more.
		level();
		trigger_matcen(seg);
		// With no time set the maker is not switched off, so its stock alone limits it. This must
		// follow the trigger, which sets the time.
		maker().disable_time = 0;
		for (int f = 0; f < 90 * 20; ++f) {
			step();
			clear_the_maker();
		}
		EXPECT_EQ(static_cast<int>(new_robots().size()), r.robots) << r.difficulty;
		EXPECT_EQ(maker().enabled, 1);
	}
	// At the hardest level the lives never run out.
	Difficulty_level = 4;
	level();
	for (int i = 0; i < 5; ++i) {
		// Switching it off by hand makes each pass a new switch-on without stepping through the
		// running time.
		maker().enabled = 0;
		trigger_matcen(seg);
		EXPECT_EQ(maker().enabled, 1);
	}
	EXPECT_EQ(maker().lives, 3);
	Difficulty_level = 0;
	level();
	for (int i = 0; i < 5; ++i) {
		maker().enabled = 0;
		trigger_matcen(seg);
	}
	EXPECT_EQ(maker().lives, 0);
	EXPECT_EQ(maker().enabled, 0) << "three switch-ons, then none";
}

TEST_F(Matcen, ItCountsOnlyItsOwnRobotsStillAlive)
{
	// At difficulty 1 a maker with four of its own robots alive still makes another, and with five
	// it stops. Robots marked with the next station's number do not count.
	struct row {
		int own, others;
		bool makes;
	} rows[] = {{4, 0, true}, {5, 0, false}, {0, 5, true}, {5, 3, false}};
	Difficulty_level = 1;
	for (const row &r : rows) {
		level();
		for (int i = 0; i < r.own; ++i)
			robot_of_maker(at(62 + 2 * i, 10, 10));
		for (int i = 0; i < r.others; ++i)
			Objects[robot_of_maker(at(62 + 2 * i, 12, 10))].matcen_creator = static_cast<int8_t>((station + 1) | 0x80);
		// Records the robots placed by hand, so that the count below holds only those the maker
		// makes.
		new_robots();
		trigger_matcen(seg);
		int made = 0;
		for (int f = 0; f < 10 * 20; ++f) {
			step();
			made += static_cast<int>(new_robots().size());
		}
		EXPECT_EQ(made > 0, r.makes) << r.own << " " << r.others;
	}
}

TEST_F(Matcen, WhatSitsInTheMakerIsHurtAndPushedOut)
{
	level();
	vms_vector centre;
	compute_segment_center(centre, &Segments[seg]);
	ASSERT_TRUE(move_ship(centre));
	trigger_matcen(seg);
	step();
	EXPECT_LT(Players[0].shields, 100 * F1_0);
	EXPECT_GT(vm_vec_mag(ConsoleObject->mtype.phys_info.velocity), 0);
	EXPECT_EQ(maker().flag, 0) << "no robot materialises";
	for (int i = 0; i <= Highest_object_index; ++i)
		EXPECT_FALSE(Objects[i].type == OBJ_FIREBALL && Objects[i].id == VCLIP_MORPHING_ROBOT);

	// A robot in the way is pushed out and hurt the same way.
	level();
	// The helper links the robot into segment 3, so it is relinked to the maker's segment to match
	// its position. Clearing the creator makes it a robot from elsewhere.
	const int r = robot_of_maker(centre);
	obj_relink(r, seg);
	Objects[r].matcen_creator = 0;
	const fix shields = Objects[r].shields = 50 * F1_0;
	new_robots();
	trigger_matcen(seg);
	step();
	EXPECT_LT(Objects[r].shields, shields);
	EXPECT_TRUE(new_robots().empty());
}

// Bit n of the first word allows type n and bit n of the second allows type 32 + n. With the table
// cut to 20 types, bit 8 of the second word (type 40) and bit 25 of the first are skipped, which
// leaves nothing, type 4 and type 2 for the three rows.
TEST_F(Matcen, RobotTypesPastTheTableAreSkipped)
{
	level();
	const int n_types = N_robot_types;
	N_robot_types = 20;
	matcen_info &mi = RobotCenters[Segment2s[seg].matcen_num];
	struct row {
		uint32_t w0, w1;
		std::set<int> allowed;
	} rows[] = {{0, 1u << 8, {}}, {1u << 4, 1u << 8, {4}}, {(1u << 2) | (1u << 25), 0, {2}}};
	for (const row &r : rows) {
		mi.robot_flags[0] = r.w0;
		mi.robot_flags[1] = r.w1;
		// The rows share one mine, so the maker is switched off and given its lives back before
		// each trigger.
		maker().enabled = 0;
		maker().lives = 3;
		trigger_matcen(seg);
		maker().disable_time = 0;
		std::set<int> made;
		for (int f = 0; f < 30 * 20; ++f) {
			step();
			clear_the_maker();
			for (int n : new_robots())
				made.insert(Objects[n].id);
		}
		EXPECT_EQ(made, r.allowed) << r.w0 << " " << r.w1;
	}
	// The table size is a global, so it is put back for later tests.
	N_robot_types = n_types;
}

TEST_F(Matcen, NumbersOutsideTheTablesAreRefused)
{
	level();
	// Read before the loop, which overwrites the segment's number; the last two rows need the
	// valid one to reach the bad station number.
	const int8_t m = Segment2s[seg].matcen_num;
	struct row {
		int8_t matcen_num;
		int16_t fuelcen_num;
	} rows[] = {{100, 0}, {-3, 0}, {m, 90}, {m, -2}};
	for (const row &r : rows) {
		Segment2s[seg].matcen_num = r.matcen_num;
		RobotCenters[m].fuelcen_num = r.fuelcen_num;
		trigger_matcen(seg);
		EXPECT_EQ(obj_find_first_of_type(OBJ_LIGHT), -1) << int{r.matcen_num} << " " << r.fuelcen_num;
		// A station whose segment no longer names it stays idle.
		Station[station].enabled = 1;
		Station[station].capacity = 3 * F1_0;
		for (int f = 0; f < 20; ++f)
			step();
		EXPECT_TRUE(new_robots().empty());
		Station[station].enabled = 0;
	}
	// One below the first segment and one past the last: the calls need only return.
	trigger_matcen(-1);
	trigger_matcen(Highest_segment_index + 1);
}

TEST_F(Matcen, SuspendedRobotsStopTheMakersAndShipStartsSwitchThemOff)
{
	level();
	trigger_matcen(seg);
	// Set after the trigger, so the maker is already on with its 26 seconds. Forty steps are two
	// seconds, longer than the first robot takes to appear in a running maker.
	Game_suspended = SUSP_ROBOTS;
	for (int f = 0; f < 40; ++f)
		step();
	EXPECT_TRUE(new_robots().empty());
	EXPECT_EQ(maker().disable_time, 26 * F1_0) << "its time stands still too";
	Game_suspended = 0;
	disable_matcens();
	EXPECT_EQ(maker().enabled, 0);
	EXPECT_EQ(maker().disable_time, 0);
	// Switching off does not give back the life that the trigger used.
	EXPECT_EQ(maker().lives, 2);
}

} // namespace
