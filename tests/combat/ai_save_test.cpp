// The AI block of saved games against our own writer of its layout: every part read back in both
// byte orders, save after restore giving the same bytes, relative and clamped times, the version
// branches, truncations and refusals; and the check of a robot's stored AI part.
#include "ai_block_writer.h"
#include "ai_fixture.h"
#include "combat/aisave.h"
#include "combat/boss.h"
#include "util/physfsx.h"

namespace {

using namespace ai_test;

// Works on a straight mine of ten cells, so segments 0 to 9 are valid and the tests can name
// larger ones as bad. A block travels through a real file both ways: restore() writes the given
// bytes and hands them to the reader, save() lets the game write its state and returns the bytes.
class ai_block : public ai {
public:
	void SetUp() override
	{
		ai::SetUp();
		mine("cells 0..9 0 0\n");
		// Saved times are offsets from the clock. With the clock at zero a restored time equals
		// its stored offset, which is why the expected values below are plain and often negative.
		GameTime64 = 0;
	}
	// Restores the bytes as a saved game of the version; the reader's answer.
	int restore(const std::string &bytes, int version, int swap = 0)
	{
		put("block.sav", bytes);
		PHYSFSX_file f(PHYSFS_openRead("block.sav"));
		EXPECT_TRUE(f);
		return ai_restore_state(f.get(), version, swap);
	}
	std::string save()
	{
		{
			// The inner block ends the writer's life before get() opens the same file, so buffered
			// data is on disk when it is read.
			PHYSFSX_file f(PHYSFS_openWrite("saved.sav"));
			EXPECT_TRUE(f);
			EXPECT_EQ(ai_save_state(f.get()), 1);
		}
		return get("saved.sav");
	}
};

// The parameter serves twice in a run, as the writer's byte order and as the reader's swap flag;
// the two have to agree for the values to come back.
class block_order : public ai_block, public ::testing::WithParamInterface<bool> {};

TEST_P(block_order, every_part_reads_back)
{
	const bool big = GetParam();
	const qtools::ai_block_values v = qtools::sample_ai_block();
	ASSERT_EQ(restore(qtools::write_ai_block(v, 22, big), 22, big), 1);
	EXPECT_EQ(Overall_agitation, 37);
	// Entry 5 holds values made from its own index, so a wrong record size or a shifted field
	// gives a visibly different number.
	const ai_local &five = Ai_local_info[5];
	EXPECT_EQ(five.mode, 5);
	EXPECT_EQ(five.player_awareness_type, 0);
	EXPECT_EQ(five.retry_count, 2);
	EXPECT_EQ(five.goal_segment, 5);
	EXPECT_EQ(five.next_fire, 0x8000 - 5);
	EXPECT_EQ(five.time_player_seen, -3 * F1_0 - 5);
	EXPECT_EQ(five.next_misc_sound_time, 0x20000 + 5);
	EXPECT_EQ(five.goal_angles[0].p, 35);
	EXPECT_EQ(five.goal_angles[0].b, 35 + 131);
	// The angles are numbered p, b, h through both tables: ten goal angles take 0 to 29, so h of
	// the last delta angle is 30 + 9 * 3 + 2 = 59. Checking it covers the far end of the angle
	// data.
	EXPECT_EQ(five.delta_angles[9].h, 35 + 59 * 131);
	EXPECT_EQ(five.gun_goal_state[0], 5);
	// The last of the twenty gun states: ten goal states come first, then achieved state 9 is
	// number 19, and (5 + 19) % 7 gives 3.
	EXPECT_EQ(five.gun_achieved_state[9], (5 + 19) % 7);
	EXPECT_EQ(Point_segs[3].segnum, 3);
	EXPECT_EQ(Point_segs[3].point.x, 3 << 16);
	EXPECT_EQ(Point_segs[3].point.z, -0x30000);
	EXPECT_EQ(point_segs_free_index(), 40);
	for (int c = 0; c < MAX_AI_CLOAK_INFO; ++c) {
		EXPECT_EQ(Ai_cloak_info[c].last_position.x, c * 0x20000);
		EXPECT_EQ(Ai_cloak_info[c].last_segment, c % 5);
		EXPECT_EQ(Ai_cloak_info[c].last_time, -c * F1_0);
	}
	EXPECT_EQ(Boss_cloak_start_time, -0x50000);
	EXPECT_EQ(Boss_teleport_interval, 0x70000);
	EXPECT_EQ(Gate_interval, 0x40000);
	// Zero stands for no death under way. A roll that began at the very moment of saving must not
	// come back as this value, which times_are_relative_and_clamped checks.
	EXPECT_EQ(Boss_dying_start_time, 0);
	EXPECT_EQ(Boss_hit_time, -0x20000);
	EXPECT_EQ(Escort_last_path_created, -0x60000);
	EXPECT_EQ(Escort_goal_object, 4);
	EXPECT_EQ(Escort_special_goal, 13);
	EXPECT_EQ(Stolen_items[0], 3);
	EXPECT_EQ(Stolen_items[9], 7);
	ASSERT_EQ(Num_boss_teleport_segs, 3);
	ASSERT_EQ(Num_boss_gate_segs, 2);
	EXPECT_EQ(Boss_teleport_segs[2], 3);
	EXPECT_EQ(Boss_gate_segs[0], 4);
}

INSTANTIATE_TEST_SUITE_P(ai, block_order, ::testing::Values(false, true));

TEST_F(ai_block, save_after_restore_gives_the_same_bytes)
{
	const std::string written = qtools::write_ai_block(qtools::sample_ai_block(), 22);
	ASSERT_EQ(restore(written, 22), 1);
	const std::string first = save();
	// The size is compared first because a difference there points to a missing or extra field.
	// The contents go through EXPECT_TRUE so that a mismatch does not print some 300 KB of binary.
	EXPECT_EQ(first.size(), written.size());
	EXPECT_TRUE(first == written);
	ASSERT_EQ(restore(first, 22), 1);
	EXPECT_TRUE(save() == first);
}

TEST_F(ai_block, times_are_relative_and_clamped)
{
	GameTime64 = 100 * F1_0;
	Ai_local_info[3].time_player_seen = 97 * F1_0;
	// The cast matters for the larger offsets: 40000 * 65536 is past the range of 32 bits. Stored
	// as a 16.16 number, an offset of -40000 s would wrap to about 25536 s in the future, so the
	// saver has to clamp before it narrows.
	Ai_local_info[4].time_player_seen = GameTime64 - static_cast<fix64>(20000) * F1_0;
	Ai_local_info[5].next_misc_sound_time = GameTime64 - static_cast<fix64>(40000) * F1_0;
	Ai_local_info[6].next_misc_sound_time = GameTime64 + 3 * F1_0;
	// The offset from the clock is zero here, the same as the mark for not dying, so it is
	// expected back as -1.
	Boss_dying_start_time = GameTime64;
	for (int c = 0; c < MAX_AI_CLOAK_INFO; ++c)
		Ai_cloak_info[c].last_position = at(c, 2 * c, -c);
	const std::string bytes = save();
	GameTime64 = 0;  // the restored game's time
	// Wiped so that the positions compared below can come from the saved bytes alone.
	std::memset(Ai_cloak_info, 0, sizeof Ai_cloak_info);
	ASSERT_EQ(restore(bytes, 22), 1);
	EXPECT_EQ(Ai_local_info[3].time_player_seen, -3 * F1_0);
	EXPECT_EQ(Ai_local_info[4].time_player_seen, -static_cast<fix64>(18000) * F1_0);
	EXPECT_EQ(Ai_local_info[5].next_misc_sound_time, -static_cast<fix64>(18000) * F1_0);  // not wrapped ahead
	EXPECT_EQ(Ai_local_info[6].next_misc_sound_time, 3 * F1_0);
	EXPECT_EQ(Boss_dying_start_time, -1);  // still dying
	for (int c = 0; c < MAX_AI_CLOAK_INFO; ++c)
		EXPECT_EQ(Ai_cloak_info[c].last_position.y, at(c, 2 * c, -c).y);
}

// Tells which parts a version is expected to take from the block: the guide-bot and stolen items,
// the robots' paths, and the boss lists.
struct version_case {
	int version;
	bool escort_read, path_kept, boss_read;
};

class block_version : public ai_block, public ::testing::WithParamInterface<version_case> {};

TEST_P(block_version, branches)
{
	const version_case &c = GetParam();
	const int r = robot(0, 0);
	// State set up before the restore shows what an older version leaves alone or clears: a
	// ten-point path from the start of the pool, and a teleport list with one entry that survives
	// when the boss lists are not read.
	Objects[r].ctype.ai_info.hide_index = 0;
	Objects[r].ctype.ai_info.path_length = 10;
	Num_boss_teleport_segs = 1;
	Boss_teleport_segs[0] = 9;
	ASSERT_EQ(restore(qtools::write_ai_block(qtools::sample_ai_block(), c.version), c.version), 1);
	EXPECT_EQ(Escort_goal_object, c.escort_read ? 4 : -1);
	EXPECT_EQ(Stolen_items[0], c.escort_read ? 3 : 255);
	// Path and pool go together. When the pool is emptied to free index 0, a robot still claiming
	// ten points would run past its end, so its length has to drop to 0 too.
	EXPECT_EQ(Objects[r].ctype.ai_info.path_length, c.path_kept ? 10 : 0);
	EXPECT_EQ(point_segs_free_index(), c.path_kept ? 40 : 0);
	EXPECT_EQ(Num_boss_teleport_segs, c.boss_read ? 3 : 1);
	EXPECT_EQ(Overall_agitation, 37);
}

// The versions come in pairs on both sides of a change: 7 and 8 for the guide-bot, 14 and 15 for
// the paths, 20 and 21 for the boss lists.
INSTANTIATE_TEST_SUITE_P(ai, block_version,
                         ::testing::Values(version_case{7, false, false, false}, version_case{8, true, false, false},
                                           version_case{14, true, false, false}, version_case{15, true, true, false},
                                           version_case{20, true, true, false}, version_case{21, true, true, true}));

// A block cut anywhere is refused and leaves the AI as it was.
TEST_F(ai_block, truncated_blocks_are_refused)
{
	const std::string bytes = qtools::write_ai_block(qtools::sample_ai_block(), 22);
	// The hand-picked cuts aim at edges: an empty file, the first 8 bytes, one byte short of the
	// 270000 bytes that follow, one byte short of the 40000 bytes of path points after those, and
	// a few bytes off the end.
	std::vector<std::size_t> cuts = {0, 3, 8, 8 + 200 * 1350 - 1, 8 + 200 * 1350 + 16 * 2500 - 1, bytes.size() - 1,
	                                 bytes.size() - 4, bytes.size() - 10};
	// The step is a prime, so these cuts land at varying places inside the records instead of on
	// their boundaries.
	for (std::size_t at = 1; at < bytes.size(); at += 9973)
		cuts.push_back(at);
	for (std::size_t cut : cuts) {
		// Marks that differ from the block's own values, such as 55 against 37 and 12 against 40.
		// They are set again for each cut, so a reader that stores parts before it has the whole
		// block is caught.
		Overall_agitation = 55;
		Ai_local_info[7].mode = AIM_BEHIND;
		Point_segs_free_ptr = Point_segs + 12;
		EXPECT_EQ(restore(bytes.substr(0, cut), 22), 0) << cut;
		EXPECT_EQ(Overall_agitation, 55) << cut;
		EXPECT_EQ(Ai_local_info[7].mode, AIM_BEHIND) << cut;
		EXPECT_EQ(point_segs_free_index(), 12) << cut;
	}
	// The same block whole is read.
	EXPECT_EQ(restore(bytes, 22), 1);
}

TEST_F(ai_block, counts_outside_their_tables_are_refused)
{
	struct row {
		const char *name;
		void (*bad)(qtools::ai_block_values &);
	};
	// The limits are tried one step outside: the segment lists hold 100 entries and the point pool
	// 2500. The huge count would also overflow a 32-bit byte size if it were multiplied before
	// being checked.
	const row rows[] = {
		{"teleport 101", [](qtools::ai_block_values &v) { v.teleport_count = 101; }},
		{"gate 101", [](qtools::ai_block_values &v) { v.gate_count = 101; }},
		{"gate huge", [](qtools::ai_block_values &v) { v.gate_count = 0x7fffffff; }},
		{"free index 2501", [](qtools::ai_block_values &v) { v.free_index = 2501; }},
		{"free index negative", [](qtools::ai_block_values &v) { v.free_index = -1; }},
	};
	for (const row &w : rows) {
		qtools::ai_block_values v = qtools::sample_ai_block();
		w.bad(v);
		Overall_agitation = 55;
		EXPECT_EQ(restore(qtools::write_ai_block(v, 22), 22), 0) << w.name;
		EXPECT_EQ(Overall_agitation, 55) << w.name;
	}
	// A list of exactly 100 is still accepted, which pins the limit from the inside.
	qtools::ai_block_values full = qtools::sample_ai_block();
	full.teleport_segs.assign(100, 2);
	EXPECT_EQ(restore(qtools::write_ai_block(full, 22), 22), 1);
	EXPECT_EQ(Num_boss_teleport_segs, 100);
}

TEST_F(ai_block, values_outside_their_ranges_are_made_harmless)
{
	// Unlike a bad count, a bad single value does not refuse the block. The reader returns 1 and
	// puts a neutral value in its place, mostly 0 or -1.
	qtools::ai_block_values v = qtools::sample_ai_block();
	v.locals[8].ints[0] = 9;       // awareness: indexes the state table
	v.locals[8].ints[3] = 99;      // mode
	v.locals[8].ints[4] = 5;       // visibility
	v.locals[8].ints[6] = 5000;    // goal segment
	v.points[2].segnum = 9999;
	v.cloak[1].segment = -7;
	v.teleport_segs = {1, 400};
	ASSERT_EQ(restore(qtools::write_ai_block(v, 22), 22), 1);
	EXPECT_EQ(Ai_local_info[8].player_awareness_type, 0);
	EXPECT_EQ(Ai_local_info[8].mode, AIM_STILL);
	EXPECT_EQ(Ai_local_info[8].previous_visibility, 0);
	EXPECT_EQ(Ai_local_info[8].goal_segment, -1);
	EXPECT_EQ(Point_segs[2].segnum, -1);
	EXPECT_EQ(Ai_cloak_info[1].last_segment, -1);
	// The test leaves open which segment replaces 400; it has to be one that exists in the mine.
	EXPECT_LE(Boss_teleport_segs[1], Highest_segment_index);
	EXPECT_GE(Boss_teleport_segs[1], 0);
}

struct stored_case {
	const char *name;
	void (*spoil)(object &);
	bool valid;
};

class stored_ai : public ai_block, public ::testing::WithParamInterface<stored_case> {};

// The AI part of an object from a saved game or a peer: a bad one keeps no path and rests.
TEST_P(stored_ai, is_checked)
{
	const stored_case &c = GetParam();
	const int r = robot(2, 0);
	object &o = Objects[r];
	// Points 0 to 4 lie in segments 0 to 4 and the path uses exactly these five, so the valid row
	// sits right on the limit: 0 + 5 equals the free index.
	for (int i = 0; i < 5; ++i)
		Point_segs[i] = {i, {}};
	Point_segs_free_ptr = Point_segs + 5;
	o.ctype.ai_info.hide_index = 0;
	o.ctype.ai_info.path_length = 5;
	o.ctype.ai_info.cur_path_index = 2;
	c.spoil(o);
	// The answer is 0 as soon as something had to be repaired. The checks after it hold for valid
	// and spoiled rows alike, since the function mends the object in place.
	EXPECT_EQ(ai_validate_static(&o), c.valid ? 1 : 0);
	const ai_static &ai = o.ctype.ai_info;
	EXPECT_GE(ai.current_state, 0);
	EXPECT_LT(ai.current_state, AIS_ERROR);
	// A robot type without guns still has to be allowed gun 0, hence the lower bound of 1.
	EXPECT_LT(ai.current_gun, std::max<int>(1, Robot_info[0].n_guns));
	EXPECT_LE(ai.hide_segment, Highest_segment_index);
	if (ai.path_length) {
		EXPECT_LE(ai.hide_index + ai.path_length, point_segs_free_index());
		EXPECT_LT(ai.cur_path_index, ai.path_length);
	}
	// A bad gun, state or home segment is mended and the path stays. The path goes when it is
	// itself at fault: 9 points in a pool of 5, index 7 of 5, or a point in segment 500.
	EXPECT_EQ(ai.path_length != 0, c.valid || std::string(c.name) == "bad_gun" || std::string(c.name) == "bad_state" ||
	                                   std::string(c.name) == "bad_home");
}

INSTANTIATE_TEST_SUITE_P(
	ai, stored_ai,
	::testing::Values(stored_case{"valid", [](object &) {}, true},
                      stored_case{"bad_state", [](object &o) { o.ctype.ai_info.current_state = 9; }, false},
                      stored_case{"bad_gun", [](object &o) { o.ctype.ai_info.current_gun = 5; }, false},
                      stored_case{"bad_home", [](object &o) { o.ctype.ai_info.hide_segment = 900; }, false},
                      stored_case{"path_past_the_pool", [](object &o) { o.ctype.ai_info.path_length = 9; }, false},
                      stored_case{"index_past_the_path", [](object &o) { o.ctype.ai_info.cur_path_index = 7; }, false},
                      stored_case{"point_out_of_the_mine", [](object &) { Point_segs[3].segnum = 500; }, false}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The guide-bot's part of the block: a live goal comes back as it was saved, and goals and the
// goal's index outside their ranges are cleared.
TEST_F(ai_block, guide_bot_goals_read_back_and_bad_ones_are_cleared)
{
	struct row {
		std::array<int32_t, 5> saved;  // kill object, last path time, goal, special goal, index
		int goal, special, index;
	};
	// The first two rows are kept as saved. In the others goals of 29, 0, -5 and one past the
	// maximum, and indexes of 1 << 24 and -2, turn into -1, the value for none.
	const row rows[] = {
	    {{-1, -F1_0, GUIDE_GOAL_RED_KEY, -1, 7}, GUIDE_GOAL_RED_KEY, -1, 7},
	    {{-1, 0, GUIDE_GOAL_MARKER_9, GUIDE_GOAL_MARKER_9, -1}, GUIDE_GOAL_MARKER_9, GUIDE_GOAL_MARKER_9, -1},
	    {{-1, 0, 29, -5, 1 << 24}, -1, -1, -1},
	    {{-1, 0, 0, GUIDE_GOAL_MAX + 1, -2}, -1, -1, -1},
	};
	for (const row &r : rows) {
		qtools::ai_block_values v = qtools::sample_ai_block();
		v.escort = r.saved;
		ASSERT_EQ(restore(qtools::write_ai_block(v, 22), 22), 1);
		EXPECT_EQ(Escort_goal_object, r.goal) << r.saved[2];
		EXPECT_EQ(Escort_special_goal, r.special) << r.saved[3];
		EXPECT_EQ(Escort_goal_index, r.index) << r.saved[4];
		// Saving it again keeps what was read.
		const std::string again = save();
		// The second trip shows that cleared values are written as valid ones and do not change
		// again.
		ASSERT_EQ(restore(again, 22), 1);
		EXPECT_EQ(Escort_goal_object, r.goal);
		EXPECT_EQ(Escort_goal_index, r.index);
	}
}

} // namespace
