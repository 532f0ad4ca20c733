// Bosses: the cloak and teleport timeline, the teleport and gate lists, gating limits, spewed
// robots and the death rolls.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "ai_fixture.h"
#include "audio/digi.h"
#include "combat/boss.h"
#include "combat/cntrlcen.h"
#include "combat/fireball.h"
#include "combat/morph.h"
#include "combat/aisave.h"
#include "combat/weapon.h"
#include "data/polyobj.h"
#include "net/multi.h"
#include "util/physfsx.h"
#include "world/collide.h"
#include "world/fuelcen.h"

namespace {

using namespace ai_test;

// The complete data's robot type with the boss flag.
int type_with_boss_flag(int flag)
{
	for (int i = 0; i < N_robot_types; ++i)
		if (Robot_info[i].boss_flag == flag)
			return i;
	// ADD_FAILURE does not stop the test, so a usable index is still returned.
	ADD_FAILURE() << "no robot type with boss flag " << flag;
	return 0;
}

int type_with_death_roll(int roll)
{
	// Bosses are passed over because their death goes through start_boss_death_sequence, with
	// state of its own, and not through the robots' sequence.
	for (int i = 0; i < N_robot_types; ++i)
		if (!Robot_info[i].boss_flag && Robot_info[i].death_roll == roll)
			return i;
	ADD_FAILURE() << "no robot type with death roll " << roll;
	return 0;
}

// Bosses keep their timeline in globals that outlive a test. They are reset before the test and
// again after it, so neither an earlier test nor a later one sees them changed.
class boss : public ai {
public:
	void SetUp() override
	{
		ai::SetUp();
		reset_boss_globals();
	}
	void TearDown() override
	{
		reset_boss_globals();
		ai::TearDown();
	}
	static void reset_boss_globals()
	{
		Boss_cloak_start_time = Boss_cloak_end_time = Last_teleport_time = Last_gate_time = 0;
		Boss_hit_time = 0;
		// The tests' arithmetic rests on these lengths: 10 s between cloaks, 7 s cloaked, 7 s
		// between teleports and 4 s between gated robots.
		Boss_teleport_interval = 7 * F1_0;
		Boss_cloak_interval = 10 * F1_0;
		Boss_cloak_duration = 7 * F1_0;
		Gate_interval = 4 * F1_0;
		Boss_dying = Boss_dying_sound_playing = 0;
		Boss_dying_start_time = 0;
		Num_boss_teleport_segs = Num_boss_gate_segs = 0;
		Control_center_destroyed = 0;
		Control_center_present = 0;
		Countdown_timer = 0;
		Total_countdown_time = 0;
		Base_control_center_explosion_time = 30;
		Current_level_num = 1;
		// Turns a sound's length in samples into seconds: 44100 samples last 2.0 s at this rate.
		GameArg.SoundSampleRate = 22050;
	}

	// A boss of the flag in the segment, facing +x, the level's lists made.
	int boss_in(int segnum, int flag = BOSS_FLAG_FIRST_KIND)
	{
		const int b = robot(segnum, type_with_boss_flag(flag));
		// Comes after the boss is placed, because the lists are searched outwards from the segment
		// it stands in.
		init_boss_segments();
		return b;
	}

	// New objects of the type since the signature (the objects made after it).
	static std::vector<int> made_since(int type, int32_t signature)
	{
		std::vector<int> out;
		// Object slots are reused, so an index cannot tell a new object from an old one.
		// Signatures can: objects made after the mark have higher ones.
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == type && Objects[i].signature > signature)
				out.push_back(i);
		return out;
	}
	static int32_t last_signature()
	{
		int32_t s = 0;
		// Free slots are skipped, since they may still hold the signature of a deleted object.
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type != OBJ_NONE)
				s = std::max(s, Objects[i].signature);
		return s;
	}

	// Times the back end was asked to start the game sound.
	int starts_of(int soundnum) const
	{
		// The back end is given the translated index and not the game's sound number, so the
		// number is translated before it is compared with the recorded calls.
		const int index = digi_xlat_sound(soundnum);
		int n = 0;
		for (const sound_test::recorded_call &c : sound.calls)
			n += c.op == "start_sound" && !c.args.empty() && c.args[0] == index;
		return n;
	}
};

std::vector<int> list_of(const int16_t *segs, int n)
{
	return {segs, segs + n};
}

// The cloak and teleport timeline.

struct timeline {
	// A time of -1 means the event did not happen. The times keep the first occurrence, while
	// teleports counts them all.
	fix64 cloak = -1, teleport = -1, uncloak = -1;
	int teleports = 0;
};

// Steps the clock and the boss together and finds events by comparing the state before and after
// do_boss_stuff. A teleport is seen by its changed time and not by the segment, because the boss
// may land where it already was. Events carry the time of the frame that noticed them, so they can
// be late by up to one frame.
timeline run_boss(int b, fix frame_time, double seconds, int vis)
{
	timeline t;
	FrameTime = frame_time;
	const fix64 end = GameTime64 + static_cast<fix64>(seconds * F1_0);
	while (GameTime64 < end) {
		GameTime64 += FrameTime;
		const int was_cloaked = Objects[b].ctype.ai_info.cloaked;
		const fix64 last_teleport = Last_teleport_time;
		do_boss_stuff(&Objects[b], vis);
		const int cloaked = Objects[b].ctype.ai_info.cloaked;
		if (!was_cloaked && cloaked && t.cloak < 0)
			t.cloak = GameTime64;
		if (was_cloaked && !cloaked && t.uncloak < 0)
			t.uncloak = GameTime64;
		if (Last_teleport_time != last_teleport) {
			if (t.teleport < 0)
				t.teleport = GameTime64;
			++t.teleports;
		}
	}
	return t;
}

class boss_timeline : public boss, public ::testing::WithParamInterface<fix> {};

TEST_P(boss_timeline, cloaks_after_its_interval_teleports_inside_the_window_and_uncloaks_at_the_end)
{
	mine("cells 0..6 0 0\n");
	const int b = boss_in(1);
	ship_at(6);
	GameTime64 = 3 * F1_0;
	Boss_cloak_end_time = GameTime64;  // a cloak just ended: the next comes 10.0 s later
	Last_teleport_time = GameTime64;
	// The 20 s run from 3 s to 23 s holds one whole cycle: the cloak begins just after 13 s and
	// ends just after 20 s, and the next would not come before 30 s. That is why exactly one
	// teleport is expected.
	const timeline t = run_boss(b, GetParam(), 20, 1);
	const fix dt = GetParam();
	ASSERT_GE(t.cloak, 0);
	EXPECT_GT(t.cloak - 3 * F1_0, Boss_cloak_interval);
	EXPECT_LE(t.cloak - 3 * F1_0, Boss_cloak_interval + dt);
	ASSERT_GE(t.teleport, 0);
	EXPECT_EQ(t.teleports, 1);
	// The teleport interval has long passed by then, so the teleport waits only for the margin
	// after the cloak begins, and comes in the first frame beyond it.
	EXPECT_GT(t.teleport - t.cloak, BOSS_TELEPORT_MARGIN);
	EXPECT_LE(t.teleport - t.cloak, BOSS_TELEPORT_MARGIN + dt);
	// The other edge of the window: more than the margin must also be left before the boss shows
	// itself again.
	EXPECT_GT(t.cloak + Boss_cloak_duration - t.teleport, BOSS_TELEPORT_MARGIN);
	ASSERT_GE(t.uncloak, 0);
	EXPECT_GT(t.uncloak - t.cloak, Boss_cloak_duration);
	EXPECT_LE(t.uncloak - t.cloak, Boss_cloak_duration + dt);
	// It landed at a teleport segment's centre, facing the ship, guns ready.
	const int seg = Objects[b].segnum;
	EXPECT_NE(std::find(Boss_teleport_segs, Boss_teleport_segs + Num_boss_teleport_segs, seg),
	          Boss_teleport_segs + Num_boss_teleport_segs);
	vms_vector c;
	compute_segment_center(c, &Segments[seg]);
	EXPECT_EQ(vm_vec_dist(c, Objects[b].pos), 0);
	vms_vector to_ship;
	vm_vec_normalized_dir(to_ship, ConsoleObject->pos, Objects[b].pos);
	// In the ship's own segment the two may share a position, which leaves no direction to
	// compare. Elsewhere a dot product above 0.99 means within about 8 degrees.
	if (seg != 6) {
		EXPECT_GT(vm_vec_dotprod(to_ship, Objects[b].orient.fvec), F1_0 * 99 / 100);
	}
}

// The limits above depend on the frame time, so a timeline that counted frames instead of time
// would fail at one of the two rates.
INSTANTIATE_TEST_SUITE_P(frames, boss_timeline, ::testing::Values(F1_0 / 30, F1_0 / 200));

struct awareness_row {
	const char *name;
	int vis;
	double hit_ago;
	bool cloaks;
};

class boss_awareness : public boss, public ::testing::WithParamInterface<awareness_row> {};

TEST_P(boss_awareness, acts_only_while_it_sees_the_player_or_was_hit_lately)
{
	const awareness_row &r = GetParam();
	mine("cells 0..6 0 0\n");
	const int b = boss_in(1);
	GameTime64 = 30 * F1_0;
	// One more frame passes before the boss acts, so the hits are 2.13 s and 1.93 s old when they
	// are judged, on both sides of the 2 s limit.
	Boss_hit_time = GameTime64 - static_cast<fix>(r.hit_ago * F1_0);
	FrameTime = F1_0 / 30;
	GameTime64 += FrameTime;
	do_boss_stuff(&Objects[b], r.vis);
	EXPECT_EQ(Objects[b].ctype.ai_info.cloaked != 0, r.cloaks);
	EXPECT_EQ(Boss_cloak_start_time != 0, r.cloaks);
}

const awareness_row Awareness_rows[] = {
	{"unseen_unhit", 0, 2.1, false},
	{"unseen_hit_lately", 0, 1.9, true},
	{"seen", 1, 100, true},
};
INSTANTIATE_TEST_SUITE_P(rows, boss_awareness, ::testing::ValuesIn(Awareness_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(boss, an_unseen_unhit_boss_does_nothing_for_ever)
{
	mine("cells 0..6 0 0\n");
	const int b = boss_in(1);
	GameTime64 = 30 * F1_0;
	// One tick beyond 2 s, the closest a hit can come to counting without doing so. Time then
	// moves on and the hit only gets older.
	Boss_hit_time = GameTime64 - 2 * F1_0 - 1;
	const timeline t = run_boss(b, F1_0 / 30, 30, 0);
	EXPECT_LT(t.cloak, 0);
	EXPECT_EQ(t.teleports, 0);
	EXPECT_EQ(Objects[b].segnum, 1);
}

TEST_F(boss, a_boss_saved_while_cloaked_goes_on_from_where_it_was)
{
	mine("cells 0..6 0 0\n");
	const int b = boss_in(1);
	ship_at(6);
	GameTime64 = 20 * F1_0;
	// The last cloak end is 0 and the clock is at 20 s, so the 10 s interval is over and the boss
	// cloaks in the first frame. Saving follows about a second later, before the teleport.
	run_boss(b, F1_0 / 30, 1.0, 1);
	ASSERT_TRUE(Objects[b].ctype.ai_info.cloaked);
	const fix64 cloaked_for = GameTime64 - Boss_cloak_start_time;
	const std::vector<int> gate = list_of(Boss_gate_segs, Num_boss_gate_segs),
	                       teleport = list_of(Boss_teleport_segs, Num_boss_teleport_segs);
	{
		PHYSFSX_file f(PHYSFS_openWrite("boss.sav"));
		ASSERT_TRUE(f);
		ASSERT_EQ(ai_save_state(f.get()), 1);
	}
	const std::string bytes = get("boss.sav");
	// Clears the lists and times so that they can come back only from the file. The object is
	// untouched and stays cloaked, as the block does not carry it.
	reset_boss_globals();
	GameTime64 = 0;  // the restored game's time
	put("boss.sav", bytes);
	{
		PHYSFSX_file f(PHYSFS_openRead("boss.sav"));
		ASSERT_EQ(ai_restore_state(f.get(), 22, 0), 1);
	}
	EXPECT_EQ(list_of(Boss_gate_segs, Num_boss_gate_segs), gate);
	EXPECT_EQ(list_of(Boss_teleport_segs, Num_boss_teleport_segs), teleport);
	// The clock restarts at zero, so the start of the cloak lies before it by the time already
	// spent cloaked. Adding cloaked_for to the new times below measures them from that start
	// again.
	EXPECT_EQ(-Boss_cloak_start_time, cloaked_for);
	const timeline t = run_boss(b, F1_0 / 30, 8, 1);
	EXPECT_EQ(t.teleports, 1);
	EXPECT_GT(t.teleport + cloaked_for, BOSS_TELEPORT_MARGIN);
	EXPECT_LE(t.teleport + cloaked_for, BOSS_TELEPORT_MARGIN + F1_0 / 30);
	EXPECT_GT(t.uncloak + cloaked_for, Boss_cloak_duration);
	EXPECT_LE(t.uncloak + cloaked_for, Boss_cloak_duration + F1_0 / 30);
}

// Boss flags below the kinds (but above 2) and past them index no table: such bosses neither
// cloak, teleport nor spew, and the shot hurts them.
class boss_without_kind : public boss, public ::testing::WithParamInterface<int> {};

TEST_P(boss_without_kind, neither_teleports_nor_spews)
{
	mine("cells 0..6 0 0\n");
	const int type = type_with_boss_flag(BOSS_FLAG_FIRST_KIND);
	// The type is found by its proper flag first and then changed, which leaves the rest of its
	// data that of a real boss. boss_in() cannot be used here, as it looks the type up by flag.
	Robot_info[type].boss_flag = static_cast<int8_t>(GetParam());
	const int b = robot(1, type);
	init_boss_segments();
	GameTime64 = 30 * F1_0;
	const timeline t = run_boss(b, F1_0 / 30, 20, 1);
	EXPECT_LT(t.cloak, 0);
	EXPECT_EQ(t.teleports, 0);
	const int32_t sig = last_signature();
	EXPECT_EQ(boss_spew_robot(&Objects[b], Objects[b].pos), -1);
	EXPECT_TRUE(made_since(OBJ_ROBOT, sig).empty());
}

// 20 and 29 lie next to the range of kinds, which runs from 21 to 28. 127 and -5 would reach far
// outside a table indexed by the flag minus the first kind.
INSTANTIATE_TEST_SUITE_P(flags, boss_without_kind, ::testing::Values(3, 20, 29, 127, -5));

// The lists.

TEST_F(boss, the_teleport_list_leaves_out_a_segment_too_small_for_the_boss_the_gate_list_keeps_it)
{
	// Cell 4 is 4 units deep: its far corners moved 16 units back towards the corridor.
	mine("cells 0..4 0 0\nmove 5 0 0 -16 0 0\nmove 5 1 0 -16 0 0\nmove 5 0 1 -16 0 0\nmove 5 1 1 -16 0 0\n"
	     "cells 3 1 0\n");
	const int b = robot(0, type_with_boss_flag(21));
	Objects[b].size = units(5);
	const vms_vector pos = Objects[b].pos;
	init_boss_segments();
	// The order is that of the search: from segment 3 the side cell, number 5, is met before the
	// shallow cell 4. The teleport list keeps the same order and drops 4.
	EXPECT_EQ(list_of(Boss_gate_segs, Num_boss_gate_segs), (std::vector<int>{0, 1, 2, 3, 5, 4}));
	EXPECT_EQ(list_of(Boss_teleport_segs, Num_boss_teleport_segs), (std::vector<int>{0, 1, 2, 3, 5}));
	// The boss is back where it was.
	EXPECT_EQ(Objects[b].segnum, 0);
	EXPECT_EQ(Objects[b].size, units(5));
	EXPECT_EQ(vm_vec_dist(pos, Objects[b].pos), 0);
	// The fit checks may move the boss about, so its link is counted too. None would lose it from
	// its segment, and two would mean a damaged object list.
	int linked = 0;
	for (int o = Segments[0].objects; o != -1; o = Objects[o].next)
		linked += o == b;
	EXPECT_EQ(linked, 1);
}

struct shut_in_row {
	const char *name;
	std::string walls;
	std::vector<int> gate, teleport;
};

class boss_shut_in : public boss, public ::testing::WithParamInterface<shut_in_row> {};

TEST_P(boss_shut_in, gets_its_teleport_list_through_one_wall)
{
	const shut_in_row &r = GetParam();
	mine("cells 0..4 0 0\n" + r.walls);
	robot(0, type_with_boss_flag(21));
	init_boss_segments();
	EXPECT_EQ(list_of(Boss_gate_segs, Num_boss_gate_segs), r.gate);
	EXPECT_EQ(list_of(Boss_teleport_segs, Num_boss_teleport_segs), r.teleport);
}

// The gate list stops at the first closed door. The teleport list goes through one: with doors at
// cells 0 and 2 it passes the first and ends at the second, giving 0, 1, 2.
const shut_in_row Shut_in_rows[] = {
	{"open", "", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
	{"closed_door", "door 0 0 0 +x\n", {0}, {0, 1, 2, 3, 4}},
	// Only the first wall is passed.
	{"two_doors", "door 0 0 0 +x\ndoor 2 0 0 +x\n", {0}, {0, 1, 2}},
};
INSTANTIATE_TEST_SUITE_P(rows, boss_shut_in, ::testing::ValuesIn(Shut_in_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// Breadth-first from the boss's segment with a queue of its own; fits answered by the boss.
std::vector<int> reference_list(int b, bool size_check)
{
	object &o = Objects[b];
	const vms_vector pos = o.pos;
	const int seg = o.segnum;
	// The boss's own segment goes in without a fit check, since the boss already stands there.
	std::vector<int> list{seg};
	std::vector<bool> seen(static_cast<std::size_t>(Highest_segment_index) + 1);
	std::deque<int> q{seg};
	seen[static_cast<std::size_t>(seg)] = true;
	while (!q.empty() && list.size() < MAX_BOSS_TELEPORT_SEGS) {
		const int s = q.front();
		q.pop_front();
		for (int side = 0; side < 6 && list.size() < MAX_BOSS_TELEPORT_SEGS; ++side) {
			const int c = Segments[s].children[side];
			if (c < 0 || seen[static_cast<std::size_t>(c)] || !(wall_is_doorway(s, side) & WID_FLY_FLAG))
				continue;
			// Marked when queued and not when taken out, so a segment reached from two neighbours
			// is not queued twice.
			seen[static_cast<std::size_t>(c)] = true;
			// Queued before the fit check: a segment too small for the boss is left out of the
			// list, yet the search still goes on through it.
			q.push_back(c);
			if (!size_check || boss_fits_in_seg(&o, c))
				list.push_back(c);
		}
	}
	// Undoes what the fit checks may have moved, so that a second call starts from the same
	// segment and position.
	o.pos = pos;
	obj_relink(b, seg);
	return list;
}

// 6 by 6 by 6 rooms 4 cells apart, joined at their face centres by tubes one cell long. Rooms
// near the first corner (i + j + k below 5) are crosses of seven cells; the others are blocks of
// 3 by 3 by 3 cells. The boss fits only in a block's centre cell, which leaves most of the
// segments the search meets near the corner waiting in its queue.
std::string block_lattice()
{
	// Of the 216 rooms, 35 have i + j + k below FAT and become crosses. The other 181 are blocks,
	// more than enough to fill a list of 100.
	constexpr int N = 6, FAT = 5;
	std::string d = "size 8\n";
	const auto n = [](int v) { return std::to_string(v); };
	for (int i = 0; i < N; ++i)
		for (int j = 0; j < N; ++j)
			for (int k = 0; k < N; ++k) {
				// The centre of the room. Room 0 takes cells 0 to 2 around centre 1, cell 3 is the
				// tube, and room 1 takes cells 4 to 6 around centre 5.
				const int x = 4 * i + 1, y = 4 * j + 1, z = 4 * k + 1;
				if (i + j + k >= FAT)
					d += "cells " + n(x - 1) + ".." + n(x + 1) + " " + n(y - 1) + ".." + n(y + 1) + " " + n(z - 1) + ".." +
					     n(z + 1) + "\n";
				else
					d += "cells " + n(x - 1) + ".." + n(x + 1) + " " + n(y) + " " + n(z) + "\ncells " + n(x) + " " + n(y - 1) +
					     " " + n(z) + "\ncells " + n(x) + " " + n(y + 1) + " " + n(z) + "\ncells " + n(x) + " " + n(y) + " " +
					     n(z - 1) + "\ncells " + n(x) + " " + n(y) + " " + n(z + 1) + "\n";
				if (i + 1 < N)
					d += "cells " + n(x + 2) + " " + n(y) + " " + n(z) + "\n";
				if (j + 1 < N)
					d += "cells " + n(x) + " " + n(y + 2) + " " + n(z) + "\n";
				if (k + 1 < N)
					d += "cells " + n(x) + " " + n(y) + " " + n(z + 2) + "\n";
			}
	return d;
}

TEST_F(boss, on_a_mine_whose_frontier_passes_256_the_lists_are_breadth_first)
{
	// The search passes more than 256 waiting segments before its list is full.
	mine(block_lattice());
	const int b = robot(qtools::parse_grid(block_lattice()).segment_at({1, 1, 1}), type_with_boss_flag(21));
	// Cells are 8 units wide. An outer cell's centre is 4 units from the block's wall, too close
	// for a radius of 7, while the middle cell has 12 units on either side.
	Objects[b].size = units(7);
	init_boss_segments();
	const std::vector<int> teleport = reference_list(b, true), gate = reference_list(b, false);
	EXPECT_EQ(list_of(Boss_teleport_segs, Num_boss_teleport_segs), teleport);
	EXPECT_EQ(list_of(Boss_gate_segs, Num_boss_gate_segs), gate);
	EXPECT_EQ(teleport.size(), static_cast<std::size_t>(MAX_BOSS_TELEPORT_SEGS));
	// Block centres only.
	const qtools::grid_level g = qtools::parse_grid(block_lattice());
	for (int seg : teleport) {
		const qtools::grid_cell c = g.cell_of(seg);
		// The first entry is the start, a cross and not a block, and is exempt because it was
		// listed without a fit check. For the rest, x % 4 == 1 picks room centres and the sum of
		// the room numbers picks blocks.
		EXPECT_TRUE(seg == teleport[0] || (c.x % 4 == 1 && c.y % 4 == 1 && c.z % 4 == 1 && c.x / 4 + c.y / 4 + c.z / 4 >= 5))
			<< seg;
	}
}

// Gating.

struct gate_row {
	const char *name;
	int difficulty;
	int gated_alive;
	bool made;
};

class gating : public boss, public ::testing::WithParamInterface<gate_row> {};

TEST_P(gating, is_refused_above_twice_the_difficulty_plus_six_gated_robots)
{
	const gate_row &r = GetParam();
	mine("cells 0..20 0 0\n");
	Difficulty_level = r.difficulty;
	// A creator of -1 is what marks a robot as gated. Placing them by i % 18 keeps segments 18 and
	// 19 free for the level's own robot and the new one.
	for (int i = 0; i < r.gated_alive; ++i)
		Objects[robot(i % 18, 0)].matcen_creator = -1;
	robot(18, 0);  // made by the level: not counted
	GameTime64 = 100 * F1_0;
	// 100 s since the last gating rules out a refusal for time, so the count of gated robots
	// decides.
	Last_gate_time = 0;
	const int16_t robots_before = Players[0].level_robots;
	const int n = create_gated_robot(19, 1, nullptr);
	EXPECT_EQ(n >= 0, r.made);
	// A refusal for number sets the gate time to three quarters of an interval ago: 97 s at a
	// clock of 100 s. The next try is then due at 101 s and not 4 s later.
	if (r.made) {
		EXPECT_EQ(Last_gate_time, GameTime64);
		EXPECT_EQ(Players[0].level_robots, robots_before + 1);
	} else
		EXPECT_EQ(Last_gate_time, GameTime64 - Gate_interval / 4 * 3);
}

// The limit is 6 at difficulty 0 and 14 at 4. Having exactly that many still lets one more in; one
// above is refused.
const gate_row Gate_rows[] = {
	{"six_at_0", 0, 6, true},
	{"seven_at_0", 0, 7, false},
	{"fourteen_at_4", 4, 14, true},
	{"fifteen_at_4", 4, 15, false},
};
INSTANTIATE_TEST_SUITE_P(rows, gating, ::testing::ValuesIn(Gate_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(boss, a_gated_robot_morphs_in_for_thirty_seconds_and_gating_waits_its_interval)
{
	mine("cells 0..6 0 0\n");
	GameTime64 = 100 * F1_0;
	Last_gate_time = GameTime64 - Gate_interval + 1;
	EXPECT_EQ(create_gated_robot(2, 1, nullptr), -1);
	EXPECT_EQ(Last_gate_time, GameTime64 - Gate_interval + 1);  // a refusal for time moves nothing

	// Now exactly one interval has passed, and that is enough: the robot one tick earlier was
	// refused and this one is made.
	GameTime64 += 1;
	const int32_t sig = last_signature();
	const int n = create_gated_robot(2, 1, nullptr);
	ASSERT_GE(n, 0);
	const object &o = Objects[n];
	EXPECT_EQ(o.segnum, 2);
	EXPECT_EQ(o.matcen_creator, -1);
	EXPECT_EQ(o.lifeleft, 30 * F1_0);
	EXPECT_EQ(o.shields, Robot_info[1].strength);
	EXPECT_EQ(o.size, Polygon_models[Robot_info[1].model_num].rad);
	EXPECT_EQ(Net_create_objnums[0], n);
	EXPECT_NE(find_morph_data(&Objects[n]), nullptr);
	const std::vector<int> flashes = made_since(OBJ_FIREBALL, sig);
	ASSERT_EQ(flashes.size(), 1u);
	EXPECT_EQ(Objects[flashes[0]].id, VCLIP_MORPHING_ROBOT);
	EXPECT_EQ(Objects[flashes[0]].size, 10 * F1_0);
	// The next one waits the interval.
	GameTime64 += Gate_interval - 1;
	// Segment 3 is empty, so the refusal one tick before the interval ends comes from the time and
	// not from a lack of room.
	EXPECT_EQ(create_gated_robot(3, 1, nullptr), -1);
}

TEST_F(boss, gating_is_refused_for_want_of_room_and_rolls_the_gate_time_back)
{
	mine("cells 0..6 0 0\n");
	const int r = robot(2, 0);
	GameTime64 = 100 * F1_0;
	const vms_vector beside = at(flight_test::to_units(Objects[r].pos.x) + 1, 10, 10);
	EXPECT_EQ(create_gated_robot(2, 1, &beside), -1);
	EXPECT_EQ(Last_gate_time, GameTime64 - Gate_interval / 4 * 3);
	// A quarter interval later there is room farther off.
	GameTime64 += Gate_interval / 4 + 1;
	// The same segment as before but 9 units from the robot instead of 1, so distance is what
	// makes the difference. The quarter interval plus a tick is just enough after the rolled back
	// time.
	const vms_vector far = at(flight_test::to_units(Objects[r].pos.x) + 9, 10, 10);
	EXPECT_GE(create_gated_robot(2, 1, &far), 0);
}

TEST_F(boss, gate_in_robot_picks_a_gate_segment)
{
	mine("cells 0..6 0 0\nwall 3 0 0 +x closed\n");
	boss_in(0);
	GameTime64 = 100 * F1_0;
	ASSERT_EQ(list_of(Boss_gate_segs, Num_boss_gate_segs), (std::vector<int>{0, 1, 2, 3}));
	std::set<int> segs;
	// Single tries may fail because the chosen segment is taken by the boss or an earlier robot,
	// so failures are let pass and the spread over segments is judged at the end.
	for (int i = 0; i < 8; ++i) {
		GameTime64 += Gate_interval;
		const int n = gate_in_robot(1, -1);
		if (n >= 0)
			segs.insert(Objects[n].segnum);
	}
	EXPECT_GE(segs.size(), 2u);
	EXPECT_LE(*segs.rbegin(), 3);
}

// Spewing.

// The ship's laser hits the boss's front; the robots it spews are returned.
std::vector<int> shoot_boss(int b)
{
	vms_vector from = Objects[b].pos;
	from.x -= Objects[b].size + F1_0 * 2;
	// The shot is built by hand as the player's and its collision is called directly, so the hit
	// does not depend on flight or aim. It starts 2 units in front of the boss, on the -x side.
	const int w = obj_create(OBJ_WEAPON, 0, Objects[b].segnum, from, nullptr, F1_0 / 4, CT_WEAPON, MT_PHYSICS, RT_NONE);
	EXPECT_GE(w, 0);
	Objects[w].ctype.laser_info.parent_type = OBJ_PLAYER;
	Objects[w].ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(ConsoleObject));
	Objects[w].ctype.laser_info.parent_signature = ConsoleObject->signature;
	Objects[w].ctype.laser_info.last_hitobj = -1;
	Objects[w].shields = F1_0;
	vms_vector point = Objects[b].pos;
	point.x -= Objects[b].size;
	std::vector<int> before;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT)
			before.push_back(i);
	collide_two_objects(&Objects[w], &Objects[b], point);
	std::vector<int> out;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT && std::find(before.begin(), before.end(), i) == before.end())
			out.push_back(i);
	// The collision may already have removed the shot. Deleting is limited to a slot that is still
	// in use.
	if (Objects[w].type != OBJ_NONE)
		obj_delete(w);
	return out;
}

TEST_F(boss, kind_22_spews_a_second_robot_about_half_the_time)
{
	mine("cells 0..6 0 0\n");
	const int b = boss_in(3, 22);
	// Enough shields to outlast 200 hits, as a dying boss would upset the count.
	Objects[b].shields = 30000 * F1_0;
	GameTime64 = 100 * F1_0;
	int ones = 0, twos = 0;
	for (int seed = 1; seed <= 200; ++seed) {
		d_srand(static_cast<unsigned>(seed));
		// 10 s is more than the 4 s gate interval, so no shot is refused for time. The robots are
		// deleted below for the same reason: they would otherwise reach the limit on gated robots.
		GameTime64 += 10 * F1_0;
		const std::vector<int> made = shoot_boss(b);
		for (int n : made) {
			// Row 1 belongs to kind 22, as the rows start with kind 21.
			EXPECT_EQ(Objects[n].id, Spew_bots[1][0]);
			obj_delete(n);
		}
		ones += made.size() == 1;
		twos += made.size() == 2;
	}
	EXPECT_EQ(ones + twos, 200);
	// At even odds 100 of 200 are expected, with a standard deviation near 7, so the bounds lie
	// about four deviations out. The fixed seeds make the count the same on each run.
	EXPECT_GT(twos, 70);
	EXPECT_LT(twos, 130);
}

struct spew_table_row {
	int flag;
	std::set<int> made;  // the types that may come out
};

class spew_table : public boss, public ::testing::WithParamInterface<spew_table_row> {};

TEST_P(spew_table, types_past_the_robot_table_make_nothing)
{
	const spew_table_row &r = GetParam();
	mine("cells 0..6 0 0\n");
	const int b = boss_in(3, r.flag);
	GameTime64 = 100 * F1_0;
	std::set<int> made;
	int nothing = 0;
	for (int seed = 1; seed <= 60; ++seed) {
		d_srand(static_cast<unsigned>(seed));
		GameTime64 += 10 * F1_0;
		vms_vector p = Objects[b].pos;
		p.x -= Objects[b].size;
		const int n = boss_spew_robot(&Objects[b], p);
		if (n < 0) {
			++nothing;
			continue;
		}
		made.insert(Objects[n].id);
		obj_delete(n);
	}
	// Both directions matter: no other type may come out, and 60 draws must show each listed type
	// at least once. The count of nothing then shows that the types past the table were drawn and
	// refused.
	EXPECT_EQ(made, r.made);
	EXPECT_GT(nothing, 5);
	EXPECT_LT(nothing, 60);
}

const spew_table_row Spew_table_rows[] = {
	{27, {29, 24}},  // 69 lies past the table
	{28, {60}},      // so do 72 and 73
};
INSTANTIATE_TEST_SUITE_P(rows, spew_table, ::testing::ValuesIn(Spew_table_rows));

class spew_tumble : public boss, public ::testing::WithParamInterface<fix> {};

TEST_P(spew_tumble, a_spewed_robot_tumbles_out_for_about_a_second)
{
	mine("cells 0..8 0 0\n");
	const int b = boss_in(3);
	ship_at(8);
	FrameTime = GetParam();
	GameTime64 = 100 * F1_0;
	vms_vector p = Objects[b].pos;
	// The point is on the boss's +z side, so outwards is +z: the speed belongs in z, and x should
	// stay near zero.
	p.z += Objects[b].size;
	const int n = boss_spew_robot(&Objects[b], p);
	ASSERT_GE(n, 0);
	object &o = Objects[n];
	EXPECT_TRUE(o.mtype.phys_info.flags & PF_USES_THRUST);
	// 128.0 outwards, from the boss through the point.
	EXPECT_NEAR(flight_test::to_units(o.mtype.phys_info.velocity.z), 128, 1);
	EXPECT_NEAR(flight_test::to_units(o.mtype.phys_info.velocity.x), 0, 0.5);
	const fix spin = std::abs(o.mtype.phys_info.rotthrust.x) + std::abs(o.mtype.phys_info.rotthrust.y) +
	                 std::abs(o.mtype.phys_info.rotthrust.z);
	EXPECT_GT(spin, 0);
	// Its frames as the object update runs them: the morph, then the AI.
	fix64 tumbling = 0;
	// Ends when the AI takes over from the tumble. The 3 s bound keeps a count that does not run
	// down from hanging the test.
	while (o.ctype.ai_info.skip_ai_count && tumbling < 3 * F1_0) {
		GameTime64 += FrameTime;
		calc_d_tick();
		init_ai_frame();
		if (o.control_type == CT_MORPH)
			do_morph_frame(&o);
		do_ai_frame(&o);
		tumbling += FrameTime;
	}
	// Measured in time and not in frames, so both frame rates have to give about one second.
	EXPECT_NEAR(flight_test::to_units(static_cast<fix>(tumbling)), 1.0, 0.05);
	EXPECT_FALSE(o.mtype.phys_info.flags & PF_USES_THRUST);
	EXPECT_LT(std::abs(o.mtype.phys_info.rotthrust.x) + std::abs(o.mtype.phys_info.rotthrust.y) +
	              std::abs(o.mtype.phys_info.rotthrust.z),
	          spin);
}

INSTANTIATE_TEST_SUITE_P(frames, spew_tumble, ::testing::Values(F1_0 / 30, F1_0 / 200));

TEST_F(boss, a_spew_point_outside_the_mine_spews_nothing)
{
	mine("cells 0..6 0 0\n");
	const int b = boss_in(3);
	GameTime64 = 100 * F1_0;
	EXPECT_EQ(boss_spew_robot(&Objects[b], at(70, 500, 10)), -1);
	// The gate time stays at its reset value, so a point outside the mine does not delay the next
	// spew.
	EXPECT_EQ(Last_gate_time, 0);
}

// Death rolls.

TEST_F(boss, the_boss_death_roll_destroys_the_reactor_and_starts_the_countdown)
{
	mine("cells 0..6 0 0\n");
	const int b = boss_in(2);
	ship_at(6);
	FrameTime = F1_0 / 30;
	GameTime64 = 50 * F1_0;
	start_boss_death_sequence(&Objects[b]);
	ASSERT_EQ(Boss_dying, 1);
	const fix64 start = GameTime64;
	const int badass_before = starts_of(SOUND_BADASS_EXPLOSION);
	fix64 exploded = -1;
	// The roll lasts 6 s; the 8 s bound ends the loop if the explosion does not come.
	while (GameTime64 < start + 8 * F1_0 && exploded < 0) {
		frame(false);
		if (Objects[b].flags & OF_EXPLODING)
			exploded = GameTime64;
		// The reactor has to stand until the roll is over. The frame that sets the boss exploding
		// may destroy it, so that frame is left out.
		if (exploded < 0) {
			EXPECT_EQ(Control_center_destroyed, 0);
		}
	}
	ASSERT_GE(exploded, 0);
	// The end falls in the first frame past 6 s.
	EXPECT_GT(exploded - start, 6 * F1_0);
	EXPECT_LE(exploded - start, 6 * F1_0 + FrameTime);
	EXPECT_EQ(Control_center_destroyed, 1);
	EXPECT_GT(Countdown_timer, 0);
	EXPECT_EQ(starts_of(SOUND_BADASS_EXPLOSION), badass_before + 1);
	EXPECT_EQ(Boss_dying_sound_playing, 1);
	// The boss spun up as it died.
	EXPECT_GT(Objects[b].mtype.phys_info.rotvel.y, 0);
}

// The puffs of a roll before and after the death sound starts, and when the roll ended.
struct roll_trace {
	int early = 0, late = 0;
	fix64 sound = -1, exploded = -1;
};

// Runs frames until the robot explodes, or for one second beyond the expected length. Puffs are
// sorted by time against the expected start of the sound, while sound records when it really
// started, so the two can be checked apart.
roll_trace roll(int r, fix64 start, fix roll_length, fix sound_length)
{
	roll_trace t;
	while (GameTime64 < start + roll_length + F1_0 && t.exploded < 0) {
		int32_t sig = 0;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type != OBJ_NONE)
				sig = std::max(sig, Objects[i].signature);
		ai::frame(false);
		int puffs = 0;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_FIREBALL && Objects[i].signature > sig && Objects[i].id == VCLIP_SMALL_EXPLOSION) {
				++puffs;
				// Deleting a puff once counted keeps the object table from filling up during a
				// long roll and leaves room for the next ones.
				obj_delete(i);
			}
		if (Objects[r].ctype.ai_info.dying_sound_playing && t.sound < 0)
			t.sound = GameTime64;
		(GameTime64 - start > roll_length - sound_length ? t.late : t.early) += puffs;
		if (Objects[r].flags & OF_EXPLODING)
			t.exploded = GameTime64;
	}
	return t;
}

TEST_F(boss, a_death_roll_puffs_twice_as_often_once_its_sound_starts_one_sound_length_before_the_end)
{
	mine("cells 0..6 0 0\n");
	const int type = type_with_death_roll(14);  // past 12: a 6.0 s roll
	const int r = robot(2, type);
	ship_at(6);
	const int index = digi_xlat_sound(Robot_info[type].deathroll_sound);
	ASSERT_GE(index, 0);
	GameSounds[index].length = 22050 * 2;  // 2.0 s at the command line's rate
	FrameTime = F1_0 / 100;
	GameTime64 = 50 * F1_0;
	start_robot_death_sequence(&Objects[r]);
	const fix64 start = GameTime64;
	const roll_trace t = roll(r, start, 6 * F1_0, 2 * F1_0);
	// Put back before the first ASSERT, which could leave the test early and let the changed
	// length reach later tests.
	GameSounds[index].length = 0;
	ASSERT_GE(t.sound, 0);
	// The 2.0 s sound has to end with the 6.0 s roll, so it starts at 4.0 s.
	EXPECT_NEAR(flight_test::to_units(static_cast<fix>(t.sound - start)), 4.0, 0.02);
	ASSERT_GE(t.exploded, 0);
	EXPECT_NEAR(flight_test::to_units(static_cast<fix>(t.exploded - start)), 6.0, 0.02);
	// 4 s at 16 puffs a second, then 2 s at 32.
	EXPECT_NEAR(t.early / 4.0, 16, 3) << t.early;
	EXPECT_NEAR(t.late / 2.0, 32, 5) << t.late;
}

struct roll_length_row {
	int death_roll;
	double seconds;
};

class roll_length : public boss, public ::testing::WithParamInterface<roll_length_row> {};

TEST_P(roll_length, a_robot_rolls_half_its_value_plus_one_second_at_most_six)
{
	const roll_length_row &row = GetParam();
	mine("cells 0..6 0 0\n");
	const int type = type_with_death_roll(14);
	Robot_info[type].death_roll = static_cast<int8_t>(row.death_roll);
	const int r = robot(2, type);
	GameArg.SoundSampleRate = 0;  // the sound counts 1.0 s
	FrameTime = F1_0 / 50;
	GameTime64 = 50 * F1_0;
	start_robot_death_sequence(&Objects[r]);
	const fix64 start = GameTime64;
	// A direct call on a dying robot answers 1. It comes before the clock moves, so the timing
	// measured by roll() still starts at the same moment.
	EXPECT_EQ(do_any_robot_dying_frame(&Objects[r]), 1);
	const roll_trace t = roll(r, start, static_cast<fix>(row.seconds * F1_0), F1_0);
	ASSERT_GE(t.exploded, 0);
	EXPECT_NEAR(flight_test::to_units(static_cast<fix>(t.exploded - start)), row.seconds, 0.03);
	// The sound counts as 1.0 s, so it starts one second before the end; for the shortest rolls
	// that is right at the start.
	EXPECT_NEAR(flight_test::to_units(static_cast<fix>(t.sound - start)), row.seconds - 1, 0.03);
}

// The lengths fit a whole-number half plus one: 5 gives 2 + 1 = 3 and 11 gives 5 + 1 = 6. 100 is
// cut to 6 s, and -4 does not go below 1 s.
INSTANTIATE_TEST_SUITE_P(values, roll_length,
                         ::testing::Values(roll_length_row{1, 1.0}, roll_length_row{5, 3.0}, roll_length_row{11, 6.0},
                                           roll_length_row{100, 6.0}, roll_length_row{-4, 1.0}));

TEST_F(boss, a_robot_not_dying_has_no_dying_frame)
{
	mine("cells 0..6 0 0\n");
	const int r = robot(2, type_with_death_roll(14));
	// The answer 0 tells the caller that the robot is not in a death roll.
	EXPECT_EQ(do_any_robot_dying_frame(&Objects[r]), 0);
}

struct thief_row {
	int level;
	bool recreated;
};

class thief_roll : public boss, public ::testing::WithParamInterface<thief_row> {};

TEST_P(thief_roll, a_thief_whose_roll_ends_on_a_secret_level_is_made_again)
{
	mine("cells 0..6 0 0\n");
	int thief = -1;
	for (int i = 0; i < N_robot_types; ++i)
		if (Robot_info[i].thief)
			thief = i;
	ASSERT_GE(thief, 0);
	const int r = robot(2, thief);
	// A negative number stands for a secret level.
	Current_level_num = GetParam().level;
	FrameTime = F1_0 / 30;
	GameTime64 = 50 * F1_0;
	start_robot_death_sequence(&Objects[r]);
	// Taken after the dying thief was placed, so the count below finds just a thief made during or
	// at the end of the roll.
	const int32_t sig = last_signature();
	// At most 60 frames, 2 s of game time, which is expected to be longer than the thief's roll;
	// the check after the loop fails if it is not.
	for (int i = 0; i < 60 && !(Objects[r].flags & OF_EXPLODING); ++i)
		frame(false);
	EXPECT_TRUE(Objects[r].flags & OF_EXPLODING);
	int made = 0;
	for (int n : made_since(OBJ_ROBOT, sig))
		made += Objects[n].id == thief;
	EXPECT_EQ(made, GetParam().recreated ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(levels, thief_roll, ::testing::Values(thief_row{-1, true}, thief_row{2, false}));

} // namespace
