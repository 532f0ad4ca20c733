// Robot paths: the search on loops and around the player, safe paths, the pool's compaction,
// resets and limits, long paths, the door rules and the breadth-first list.
#include <set>

#include "ai_fixture.h"
#include "data/wclip.h"
#include "world/wall.h"

namespace {

using namespace ai_test;

constexpr int RANGED = 0;

// Twelve cells in a ring on the x-z plane.
constexpr const char *LOOP = "cells 0..4 0 0\ncells 0..4 0 2\ncells 0 0 1\ncells 4 0 1\n";

class paths : public ai {
public:
	static std::vector<int> segs_of(const object &o)
	{
		std::vector<int> out;
		const ai_static &ai = o.ctype.ai_info;
		for (int i = 0; i < ai.path_length; ++i)
			out.push_back(Point_segs[ai.hide_index + i].segnum);
		return out;
	}
	static bool linked(int a, int b)
	{
		if (a == b)
			return true;
		for (int16_t c : Segments[a].children)
			if (c == b)
				return true;
		return false;
	}
	int seg(int x, int y, int z) { return find_point_seg(at(x * 20 + 10, y * 20 + 10, z * 20 + 10), 0); }
};

TEST_F(paths, to_the_player_on_a_loop_ends_in_its_segment)
{
	mine(LOOP);
	for (int target : {seg(2, 0, 2), seg(4, 0, 1), seg(1, 0, 0)}) {
		const int r = robot(seg(0, 0, 0), RANGED);
		ship_at(target);
		Believed_player_seg = target;
		create_path_to_player(&Objects[r], -1, 0);
		const std::vector<int> s = segs_of(Objects[r]);
		ASSERT_FALSE(s.empty());
		EXPECT_EQ(s.back(), target);
		for (std::size_t i = 1; i < s.size(); ++i)
			EXPECT_TRUE(linked(s[i - 1], s[i])) << i;
		EXPECT_EQ(Ai_local_info[r].mode, AIM_FOLLOW_PATH);
		EXPECT_EQ(Objects[r].ctype.ai_info.path_dir, 1);
		obj_delete(r);
	}
}

TEST_F(paths, run_away_path_avoids_the_player)
{
	mine(LOOP);
	const int player_seg = seg(1, 0, 0);
	ship_at(player_seg);
	for (int seed = 1; seed <= 20; ++seed) {
		d_srand(static_cast<unsigned>(seed));
		const int r = robot(seg(0, 0, 0), RANGED, AIB_RUN_FROM);
		create_n_segment_path(&Objects[r], AVOID_SEG_LENGTH, player_seg);
		const std::vector<int> s = segs_of(Objects[r]);
		ASSERT_GT(s.size(), 1u) << seed;
		for (int x : s)
			EXPECT_NE(x, player_seg) << "seed " << seed;
		obj_delete(r);
	}
	// A robot already in the player's segment may leave through it.
	const int r = robot(player_seg, RANGED, AIB_RUN_FROM);
	create_n_segment_path(&Objects[r], AVOID_SEG_LENGTH, player_seg);
	EXPECT_EQ(segs_of(Objects[r]).front(), player_seg);
}

// An L-shaped corridor whose side between cells 1 and 2 is raised: a safe path keeps segment
// centres, with points just inside the sides between them where it bends; nearly collinear
// ones (all the others) are dropped.
TEST_F(paths, safety_path_alternates_centres_and_side_points)
{
	mine("cells 0..3 0 0\ncells 3 0 1..3\nmove 2 0 0 0 8 0\nmove 2 1 0 0 8 0\nmove 2 0 1 0 8 0\nmove 2 1 1 0 8 0\n");
	const int r = robot(seg(0, 0, 0), RANGED);
	point_seg pts[40];
	int16_t n = 0;
	ASSERT_EQ(create_path_points(&Objects[r], seg(0, 0, 0), seg(3, 0, 3), pts, &n, -1, 0, 1, -1, 40), 0);
	auto is_centre = [](const point_seg &p) {
		vms_vector c;
		compute_segment_center(c, &Segments[p.segnum]);
		return vm_vec_dist(c, p.point) < F1_0 / 64;
	};
	ASSERT_GE(n, 7);
	EXPECT_LT(n, 2 * 7 - 1);  // some inserted points were collinear
	EXPECT_TRUE(is_centre(pts[0]));
	EXPECT_TRUE(is_centre(pts[n - 1]));
	int side_points = 0;
	for (int i = 0; i < n; ++i) {
		if (is_centre(pts[i]))
			continue;
		++side_points;
		EXPECT_TRUE(is_centre(pts[i - 1]) && is_centre(pts[i + 1])) << "side points stand alone, at " << i;
		// Just inside the segment it belongs to, near the side it entered through.
		EXPECT_EQ(find_point_seg(pts[i].point, pts[i].segnum), pts[i].segnum);
		const int side = find_connect_side(&Segments[pts[i].segnum], &Segments[pts[i - 1].segnum]);
		ASSERT_GE(side, 0);
		vms_vector q;
		compute_center_point_on_side(q, &Segments[pts[i - 1].segnum], side);
		EXPECT_LT(flight_test::to_units(vm_vec_dist(pts[i].point, q)), 1.5);
	}
	EXPECT_GE(side_points, 1);
}

TEST_F(paths, compaction_keeps_every_path)
{
	mine(LOOP);
	ship_at(seg(2, 0, 2));
	Believed_player_seg = ConsoleObject->segnum;
	std::vector<int> robots;
	std::vector<std::vector<std::pair<int, fix>>> before;
	for (int k = 0; k < 4; ++k) {
		const int r = robot(seg(k, 0, 0), RANGED);
		create_path_to_player(&Objects[r], -1, 1);
		Point_segs_free_ptr += 13;  // what a dropped path left behind
		robots.push_back(r);
	}
	int live = 0;
	for (int r : robots) {
		std::vector<std::pair<int, fix>> p;
		const ai_static &ai = Objects[r].ctype.ai_info;
		for (int i = 0; i < ai.path_length; ++i)
			p.push_back({Point_segs[ai.hide_index + i].segnum, Point_segs[ai.hide_index + i].point.x});
		live += ai.path_length;
		before.push_back(p);
	}
	ai_path_garbage_collect();
	EXPECT_EQ(point_segs_free_index(), live);
	for (std::size_t k = 0; k < robots.size(); ++k) {
		const ai_static &ai = Objects[robots[k]].ctype.ai_info;
		std::vector<std::pair<int, fix>> p;
		for (int i = 0; i < ai.path_length; ++i)
			p.push_back({Point_segs[ai.hide_index + i].segnum, Point_segs[ai.hide_index + i].point.x});
		EXPECT_EQ(p, before[k]) << k;
	}
}

TEST_F(paths, two_frames_above_2440_reset_all)
{
	mine(LOOP);
	const int a = robot(seg(0, 0, 0), RANGED), b = robot(seg(1, 0, 0), RANGED);
	Objects[a].ctype.ai_info.hide_index = 0;
	Objects[a].ctype.ai_info.path_length = 2000;
	Objects[b].ctype.ai_info.hide_index = 2100;
	Objects[b].ctype.ai_info.path_length = 350;
	Point_segs_free_ptr = Point_segs + 2450;
	d_tick_count = 100;
	maybe_ai_path_garbage_collect();
	EXPECT_EQ(point_segs_free_index(), 2350);  // compacted; the live paths fill it
	EXPECT_EQ(Objects[b].ctype.ai_info.hide_index, 2000);
	// Still full on the next tick: every path goes.
	Point_segs_free_ptr = Point_segs + 2450;
	d_tick_count = 101;
	maybe_ai_path_garbage_collect();
	EXPECT_EQ(point_segs_free_index(), 0);
	EXPECT_EQ(Objects[a].ctype.ai_info.path_length, 0);
	EXPECT_EQ(Objects[b].ctype.ai_info.hide_index, -1);
}

// Deep searches never write past the pool, however little room is left.
TEST_F(paths, deep_searches_stay_inside_a_nearly_full_pool)
{
	mine("cells 0..119 0 0\n");
	const int r = robot(0, RANGED);
	ship_at(119);
	Believed_player_seg = 119;
	for (int room : {1, 2, 5, 9}) {
		for (int safety : {0, 1}) {
			Point_segs_free_ptr = Point_segs + MAX_POINT_SEGS - room;
			int16_t n = -1;
			const int result = create_path_points(&Objects[r], 0, 119, Point_segs_free_ptr, &n, 200, 0, safety, -1, room);
			if (result == 0) {
				EXPECT_LE(n, room) << room << " " << safety;
				EXPECT_GE(n, 1);
			}
		}
	}
	// The path makers, with their own thresholds, as well.
	for (int used : {2370, 2450, 2495, 2499}) {
		Point_segs_free_ptr = Point_segs + used;
		create_path_to_player(&Objects[r], 200, 1);
		const ai_static &ai = Objects[r].ctype.ai_info;
		EXPECT_LE(ai.hide_index + ai.path_length, MAX_POINT_SEGS) << used;
		EXPECT_LE(point_segs_free_index(), MAX_POINT_SEGS);
		Point_segs_free_ptr = Point_segs + used;
		create_n_segment_path(&Objects[r], 150, -1);
		EXPECT_LE(ai.hide_index + ai.path_length, MAX_POINT_SEGS) << used;
		EXPECT_LE(point_segs_free_index(), MAX_POINT_SEGS);
	}
}

// The point index is wider than its stored byte: a path of 200 points is followed to its end.
TEST_F(paths, a_path_longer_than_127_points_is_followed_to_its_end)
{
	mine("cells 0..199 0 0\n");
	const int r = robot(0, RANGED);
	ship_at(199);
	ai_static &ai = Objects[r].ctype.ai_info;
	ASSERT_EQ(create_path_points(&Objects[r], 0, 199, Point_segs, &ai.path_length, 250, 0, 0, -1, MAX_POINT_SEGS), 0);
	ASSERT_EQ(ai.path_length, 200);
	ai.hide_index = 0;
	ai.cur_path_index = 0;
	ai.path_dir = 1;
	Point_segs_free_ptr = Point_segs + 200;
	Ai_local_info[r].mode = AIM_FOLLOW_PATH;
	int last = 0;
	for (int step = 0; step < 400 && ai.cur_path_index < ai.path_length - 1; ++step) {
		const point_seg &p = Point_segs[ai.hide_index + ai.cur_path_index];
		Objects[r].pos = p.point;
		obj_relink(r, p.segnum);
		ai_follow_path(&Objects[r], 0, 0, nullptr);
		ASSERT_GE(ai.cur_path_index, last) << "step " << step;
		last = ai.cur_path_index;
	}
	EXPECT_EQ(ai.cur_path_index, 199);
	// Stored as a byte, the path moves its start so that the point ahead is kept.
	const vms_vector ahead = Point_segs[ai.hide_index + ai.cur_path_index].point;
	ai_narrow_path_index(&Objects[r]);
	EXPECT_EQ(ai.cur_path_index, 127);
	EXPECT_EQ(ai.hide_index, 72);
	EXPECT_EQ(ai.path_length, 128);
	EXPECT_EQ(Point_segs[ai.hide_index + ai.cur_path_index].point.x, ahead.x);
}

struct door_case {
	const char *name;
	const char *door;    // on side +x of cell 0
	int who;             // 0 a normal robot, 1 a run-from robot, 2 the guide-bot (no object), 3 the ship
	uint32_t keys;       // the player's
	int hidden_clip;     // the door's clip is a hidden door
	int openable;
};

class doors : public paths, public ::testing::WithParamInterface<door_case> {};

TEST_P(doors, who_may_plan_through)
{
	const door_case &c = GetParam();
	mine(std::string("cells 0..2 0 0\n") + c.door);
	if (c.hidden_clip)
		WallAnims[0].flags |= 8;
	Players[0].flags = c.keys;
	object *who = nullptr;
	if (c.who < 2)
		who = &Objects[robot(1, RANGED, c.who ? AIB_RUN_FROM : AIB_NORMAL)];
	else if (c.who == 3)
		who = ConsoleObject;
	EXPECT_EQ(ai_door_is_openable(who, 0, 2), c.openable);
}

INSTANTIATE_TEST_SUITE_P(
	ai, doors,
	::testing::Values(door_case{"plain_robot", "door 0 0 0 +x clip 0\n", 0, 0, 0, 0},
                      door_case{"run_from_robot", "door 0 0 0 +x clip 0\n", 1, 0, 0, 1},
                      door_case{"run_from_locked", "door 0 0 0 +x clip 0 locked\n", 1, 0, 0, 0},
                      door_case{"run_from_keyed_no_key", "door 0 0 0 +x clip 0 keys blue\n", 1, 0, 0, 0},
                      door_case{"run_from_keyed_key", "door 0 0 0 +x clip 0 keys blue\n", 1, PLAYER_FLAGS_BLUE_KEY, 0, 1},
                      door_case{"ship_door", "door 0 0 0 +x clip 0 locked\n", 3, 0, 0, 1},
                      door_case{"ship_closed_wall", "wall 0 0 0 +x closed\n", 3, 0, 0, 0},
                      door_case{"guide_plain", "door 0 0 0 +x clip 0\n", 2, 0, 0, 1},
                      door_case{"guide_proof", "door 0 0 0 +x clip 0 flags 128\n", 2, 0, 0, 0},
                      door_case{"guide_hidden", "door 0 0 0 +x clip 0\n", 2, 0, 1, 0},
                      door_case{"guide_keyed_key", "door 0 0 0 +x clip 0 keys red\n", 2, PLAYER_FLAGS_RED_KEY, 0, 1},
                      door_case{"guide_illusion", "wall 0 0 0 +x illusion\n", 2, 0, 0, 1},
                      door_case{"guide_closed_wall", "wall 0 0 0 +x closed\n", 2, 0, 0, 0}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(paths, openable_doors_in_segment_edges)
{
	mine("cells 0..3 0 0\ndoor 0 0 0 +x clip 0\ndoor 1 0 0 +x clip 0 locked\ndoor 2 0 0 +x\n");
	EXPECT_EQ(openable_doors_in_segment(-1), -1);
	EXPECT_EQ(openable_doors_in_segment(Highest_segment_index + 1), -1);
	EXPECT_EQ(openable_doors_in_segment(0), 2);
	EXPECT_EQ(openable_doors_in_segment(1), 0);  // its -x side is cell 0's door, seen from here
	EXPECT_EQ(openable_doors_in_segment(3), 0);  // a door without a clip counts as not hidden
	WallAnims[0].flags |= 8;
	EXPECT_EQ(openable_doors_in_segment(0), -1);
}

TEST_F(paths, bfs_list_follows_the_guide_bot_rules)
{
	mine("cells 0..9 0 0\ndoor 5 0 0 +x clip 0 flags 128\n");
	int16_t list[100];
	int n = 0;
	create_bfs_list(2, list, &n, 100);
	EXPECT_EQ(n, 6);  // cells 0 to 5: the guide-bot-proof door stops it
	EXPECT_EQ(list[0], 2);
	std::set<int> s(list, list + n);
	EXPECT_EQ(s.size(), 6u);
	EXPECT_FALSE(s.count(6));
	create_bfs_list(2, list, &n, 3);
	EXPECT_EQ(n, 3);
	EXPECT_EQ(segment_is_reachable(0, 0), 0);  // no neighbour
	EXPECT_EQ(segment_is_reachable(0, 2), 1);  // no wall
}

TEST_F(paths, resume_steps_back_or_goes_home)
{
	mine(LOOP);
	const int r = robot(seg(2, 0, 0), RANGED, AIB_NORMAL);
	ship_at(seg(2, 0, 2));
	Believed_player_seg = ConsoleObject->segnum;
	create_path_to_player(&Objects[r], -1, 0);
	ai_static &ai = Objects[r].ctype.ai_info;
	ai.cur_path_index = 2;
	attempt_to_resume_path(&Objects[r]);
	EXPECT_EQ(ai.cur_path_index, 1);
	ai.cur_path_index = 0;
	ai.hide_segment = static_cast<int16_t>(seg(0, 0, 0));
	attempt_to_resume_path(&Objects[r]);
	EXPECT_EQ(segs_of(Objects[r]).back(), seg(0, 0, 0));
}

} // namespace
