// Robots' frames: time slicing, going home, network snipers, wandering while the player is dead,
// skipped frames, the door-opening type rousing snipers, awareness decay at two frame rates, and
// the same run twice.
#include "ai_fixture.h"

namespace {

using namespace ai_test;

constexpr int RANGED = 0;

TEST_F(ai, far_robot_does_its_heavy_work_about_once_a_second)
{
	mine("cells 0..8 0 0\nwall 3 0 0 +x closed\n");
	const int r = robot(0, RANGED);
	ship_at(6, at(8, 0, 0));  // 128.0 away, out of sight
	ASSERT_NEAR(flight_test::to_units(vm_vec_dist(ConsoleObject->pos, Objects[r].pos)), 128.0, 0.01);
	for (int i = 0; i < 30 * 10; ++i)
		frame(false);
	EXPECT_GE(Ai_path_counters.rays, 8);
	EXPECT_LE(Ai_path_counters.rays, 11);
	// Near the player the same robot thinks in every frame.
	Ai_path_counters = {};
	ship_at(1);
	for (int i = 0; i < 30; ++i)
		frame(false);
	EXPECT_GE(Ai_path_counters.rays, 25);
}

TEST_F(ai, station_robot_goes_home)
{
	mine("cells 0..9 0 0\nwall 7 0 0 +x closed\n");
	const int r = robot(4, RANGED, AIB_STATION);
	Objects[r].ctype.ai_info.hide_segment = 0;
	ship_at(9);
	// Out of sight and far, it thinks about once in 100/128 s.
	for (int i = 0; i < 60 && Ai_local_info[r].mode != AIM_FOLLOW_PATH; ++i)
		frame();
	ASSERT_EQ(Ai_local_info[r].mode, AIM_FOLLOW_PATH);
	const ai_static &ai = Objects[r].ctype.ai_info;
	ASSERT_GT(ai.path_length, 0);
	EXPECT_EQ(Point_segs[ai.hide_index + ai.path_length - 1].segnum, 0);
	for (int i = 0; i < 30 * 20 && Objects[r].segnum != 0; ++i)
		frame();
	EXPECT_EQ(Objects[r].segnum, 0);
}

TEST_F(ai, network_sniper_chases_at_once)
{
	mine("cells 0..4 0 0\n");
	const int r = robot(0, RANGED, AIB_SNIPE);
	const int thief = robot(1, 35);
	ship_at(4);
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_ROBOTS;
	frame(false);
	EXPECT_EQ(Objects[r].ctype.ai_info.behavior, AIB_NORMAL);
	EXPECT_EQ(Ai_local_info[r].mode, AIM_CHASE_OBJECT);
	EXPECT_EQ(Objects[thief].ctype.ai_info.behavior, AIB_SNIPE);  // a thief stays one
}

class idle : public ai, public ::testing::WithParamInterface<int> {};

// With the player dead and no noise, idle robots nearby make paths now and then.
TEST_P(idle, robots_wander_only_while_the_player_is_dead)
{
	const int dead = GetParam();
	mine("cells 0..6 0 0\nwall 2 0 0 +x closed\n");
	robot(0, RANGED);
	ship_at(5);
	Player_is_dead = dead;
	for (int i = 0; i < 30 * 120; ++i)
		frame(false);
	if (dead)
		EXPECT_GT(Ai_path_counters.paths_made, 3);
	else
		EXPECT_EQ(Ai_path_counters.paths_made, 0);
}

INSTANTIATE_TEST_SUITE_P(ai, idle, ::testing::Values(1, 0));

// While its frames are skipped a robot's turning thrust fades by 1/16 a frame.
TEST_F(ai, skipped_frames_spin_down)
{
	mine("cells 0..2 0 0\n");
	const int r = robot(0, RANGED);
	Objects[r].ctype.ai_info.skip_ai_count = 3;
	Objects[r].mtype.phys_info.flags |= PF_USES_THRUST;
	Objects[r].mtype.phys_info.rotthrust = {16 * F1_0, -16 * F1_0, 0};
	fix want = 16 * F1_0;
	for (int k = 0; k < 3; ++k) {
		do_ai_frame(&Objects[r]);
		want = want * 15 / 16;
		EXPECT_EQ(Objects[r].mtype.phys_info.rotthrust.x, want) << k;
		EXPECT_EQ(Objects[r].mtype.phys_info.rotthrust.y, -want) << k;
		EXPECT_EQ(Objects[r].ctype.ai_info.skip_ai_count, 2 - k);
	}
	EXPECT_FALSE(Objects[r].mtype.phys_info.flags & PF_USES_THRUST);
}

TEST_F(ai, door_opener_rouses_a_sniper_near_the_player)
{
	mine("cells 0..6 0 0\n");
	const int brain = robot(0, ROBOT_BRAIN);
	const int near = robot(5, RANGED), boss = robot(6, 17);
	ship_at(6);
	Ai_local_info[brain].mode = AIM_WANDER;
	Ai_local_info[brain].next_action_time = -1;
	Ai_local_info[brain].player_awareness_type = AWARENESS_PLAYER_COLLISION;
	Ai_local_info[brain].player_awareness_time = 3 * F1_0;
	frame(false);
	EXPECT_EQ(Objects[near].ctype.ai_info.behavior, AIB_SNIPE);
	EXPECT_EQ(Ai_local_info[near].mode, AIM_SNIPE_ATTACK);
	EXPECT_NE(Objects[boss].ctype.ai_info.behavior, AIB_SNIPE);
	EXPECT_EQ(Ai_local_info[brain].next_action_time, (NDL - Difficulty_level) * 2 * F1_0);
}

class decay : public ai, public ::testing::WithParamInterface<fix> {};

// Awareness 3 lasts its 3.0 s, then steps down every 2.0 s, whatever the frame length.
TEST_P(decay, steps_down_by_time)
{
	mine("cells 0..8 0 0\nwall 3 0 0 +x closed\n");
	const int r = robot(0, RANGED);
	ship_at(8);
	FrameTime = GetParam();
	Ai_local_info[r].player_awareness_type = AWARENESS_PLAYER_COLLISION;
	Ai_local_info[r].player_awareness_time = 3 * F1_0;
	std::vector<double> drops;
	int level = AWARENESS_PLAYER_COLLISION;
	const fix64 start = GameTime64;
	while (level > 0 && GameTime64 - start < 10 * F1_0) {
		frame(false);
		if (Ai_local_info[r].player_awareness_type != level) {
			level = Ai_local_info[r].player_awareness_type;
			drops.push_back(flight_test::to_units(static_cast<fix>(GameTime64 - start)));
		}
	}
	ASSERT_EQ(drops.size(), 3u);
	const double frame_len = flight_test::to_units(FrameTime);
	EXPECT_NEAR(drops[0], 3.0, 1.5 * frame_len);
	EXPECT_NEAR(drops[1], 5.0, 2.5 * frame_len);
	EXPECT_NEAR(drops[2], 7.0, 3.5 * frame_len);
}

INSTANTIATE_TEST_SUITE_P(ai, decay, ::testing::Values(F1_0 / 30, F1_0 / 120));

// The same robots from the same start give the same frames.
TEST_F(ai, same_run_twice)
{
	mine("cells 0..5 0 0\ncells 5 0 1..4\ndoor 5 0 2 +z clip 0\n");
	auto run = [&] {
		reset_ai_globals();
		GameTime64 = 0;
		init_objects();
		digi_init_sounds();
		const int kinds[][2] = {{RANGED, AIB_NORMAL}, {3, AIB_NORMAL}, {13, AIB_STATION}, {RANGED, AIB_RUN_FROM},
		                        {RANGED, AIB_SNIPE},  {ROBOT_BRAIN, AIB_NORMAL}, {RANGED, AIB_BEHIND}};
		std::vector<int> robots;
		int s = 0;
		for (const auto &k : kinds)
			robots.push_back(robot(s++ % 9, k[0], k[1]));
		ship_at(4);
		ai_do_cloak_stuff();
		uint64_t hash = 1469598103934665603ull;
		auto mix = [&](int64_t v) { hash = (hash ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
		for (int i = 0; i < 600; ++i) {
			frame();
			for (int r : robots) {
				const object &o = Objects[r];
				mix(o.pos.x), mix(o.pos.y), mix(o.pos.z), mix(o.segnum);
				mix(o.ctype.ai_info.current_state), mix(o.ctype.ai_info.goal_state), mix(Ai_local_info[r].mode);
			}
		}
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT || Objects[i].type == OBJ_WEAPON)
				obj_delete(i);
		return hash;
	};
	const uint64_t first = run();
	EXPECT_EQ(run(), first);
}

} // namespace
