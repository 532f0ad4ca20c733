// How robots learn of the player and whether they see the player: events spread through the
// segment graph, the cloak slots, the visibility ray and its sounds.
#include "ai_fixture.h"
#include "world/object_sounds.h"

namespace {

using namespace ai_test;

constexpr int RANGED = 0;  // one gun, one weapon, no special role in the complete data
constexpr int VULCAN_ID = 11;

struct spread_case {
	const char *name;
	int event_type;
	int weapon_id;
	int game_mode;
	int expected[6];  // awareness of the robots in segments 0 to 5
};

class awareness_spread : public ai, public ::testing::WithParamInterface<spread_case> {};

// A corridor of six cells with a door between 1 and 2: events pass walls and doors.
TEST_P(awareness_spread, reaches_three_links)
{
	const spread_case &c = GetParam();
	mine("cells 0..6 0 0\ndoor 1 0 0 +x clip 0\n");
	Game_mode = c.game_mode;
	int robots[6];
	for (int s = 0; s < 6; ++s)
		robots[s] = robot(s, RANGED);
	const int weapon = place(OBJ_WEAPON, static_cast<uint8_t>(c.weapon_id), Objects[robots[0]].pos, F1_0);
	create_awareness_event(&Objects[weapon], c.event_type);
	for (int s = 0; s < 6; ++s)
		EXPECT_EQ(Ai_local_info[robots[s]].player_awareness_type, 0) << "before the spreading, segment " << s;
	do_ai_frame_all();
	for (int s = 0; s < 6; ++s) {
		EXPECT_EQ(Ai_local_info[robots[s]].player_awareness_type, c.expected[s]) << "segment " << s;
		if (c.expected[s]) {
			EXPECT_EQ(Ai_local_info[robots[s]].player_awareness_time, 3 * F1_0);
		}
	}
	EXPECT_EQ(Num_awareness_events, 0);
}

INSTANTIATE_TEST_SUITE_P(
	ai, awareness_spread,
	::testing::Values(spread_case{"weapon_hit_robot", AWARENESS_WEAPON_ROBOT, 0, 0, {4, 3, 3, 3, 0, 0}},
                      spread_case{"weapon_hit_wall", AWARENESS_WEAPON_WALL, 0, 0, {2, 2, 2, 2, 0, 0}},
                      spread_case{"robot_fired", AWARENESS_ROBOT_FIRED, 0, 0, {1, 1, 1, 1, 0, 0}},
                      spread_case{"network_without_robots", AWARENESS_WEAPON_ROBOT, 0, GAME_MODE_NETWORK, {0, 0, 0, 0, 0, 0}},
                      spread_case{"network_with_robots", AWARENESS_WEAPON_ROBOT, 0, GAME_MODE_NETWORK | GAME_MODE_ROBOTS,
                                  {4, 3, 3, 3, 0, 0}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(ai, about_one_vulcan_hit_in_ten_makes_noise)
{
	mine("cells 0..2 0 0\n");
	const int weapon = place(OBJ_WEAPON, VULCAN_ID, at(10, 10, 10), F1_0);
	const int laser = place(OBJ_WEAPON, 0, at(10, 10, 10), F1_0);
	int recorded = 0, laser_recorded = 0;
	constexpr int tries = 4000;
	for (int i = 0; i < tries; ++i) {
		Num_awareness_events = 0;
		recorded += add_awareness_event(&Objects[weapon], AWARENESS_WEAPON_ROBOT);
		Num_awareness_events = 0;
		laser_recorded += add_awareness_event(&Objects[laser], AWARENESS_WEAPON_ROBOT);
	}
	EXPECT_NEAR(recorded / static_cast<double>(tries), 0.1, 0.02);
	EXPECT_EQ(laser_recorded, tries);
}

TEST_F(ai, a_full_queue_drops_events_and_agitation_stops_at_100)
{
	mine("cells 0..2 0 0\n");
	const int weapon = place(OBJ_WEAPON, 0, at(10, 10, 10), F1_0);
	for (int i = 0; i < 3000; ++i)
		create_awareness_event(&Objects[weapon], AWARENESS_WEAPON_ROBOT);
	EXPECT_EQ(Num_awareness_events, MAX_AWARENESS_EVENTS);
	EXPECT_EQ(Overall_agitation, 100);
}

// Events of one frame reach the robots at the end of that frame: a robot acts on them in the next.
TEST_F(ai, robots_act_on_an_event_in_the_next_frame)
{
	mine("cells 0..4 0 0\nwall 3 0 0 +x closed\n");
	const int r = robot(0, RANGED);
	const int weapon = place(OBJ_WEAPON, 0, Objects[r].pos, F1_0);
	create_awareness_event(&Objects[weapon], AWARENESS_WEAPON_ROBOT);
	do_ai_frame(&Objects[r]);
	EXPECT_EQ(Ai_local_info[r].player_awareness_type, 0);
	EXPECT_NE(Objects[r].ctype.ai_info.goal_state, AIS_FLINCH);
	do_ai_frame_all();
	frame(false);
	EXPECT_EQ(Objects[r].ctype.ai_info.goal_state, AIS_FLINCH);
	EXPECT_EQ(Ai_local_info[r].player_awareness_type, AWARENESS_PLAYER_COLLISION);
}

struct sight_case {
	const char *name;
	const char *walls;  // between cells 1 and 2
	double facing_y;    // the robot's forward vector tilts away from the player
	int agitation;
	int expected;
};

class sight : public ai, public ::testing::WithParamInterface<sight_case> {};

TEST_P(sight, through_what_lies_between)
{
	const sight_case &c = GetParam();
	mine(std::string("cells 0..4 0 0\n") + c.walls);
	const int r = robot(0, RANGED, AIB_NORMAL, {F1_0, units(c.facing_y), 0});
	ship_at(3);
	Believed_player_pos = ConsoleObject->pos;
	Overall_agitation = c.agitation;
	vms_vector vec, pos = Objects[r].pos;
	vm_vec_normalized_dir_quick(vec, Believed_player_pos, pos);
	EXPECT_EQ(player_is_visible_from_object(&Objects[r], pos, Robot_info[RANGED].field_of_view[Difficulty_level], vec),
	          c.expected);
}

INSTANTIATE_TEST_SUITE_P(
	ai, sight,
	::testing::Values(sight_case{"open_corridor", "", 0, 0, 2},
                      sight_case{"closed_door", "door 1 0 0 +x clip 0\n", 0, 0, 0},
                      sight_case{"open_door", "door 1 0 0 +x clip 0 state 4 flags 2\n", 0, 0, 2},
                      sight_case{"glass", "wall 1 0 0 +x closed\ntexture 1 0 0 +x 20\ntexture 2 0 0 -x 20\n", 0, 0, 2},
                      sight_case{"closed_wall", "wall 1 0 0 +x closed\n", 0, 0, 0},
                      // A forward vector 61 degrees off: dot 0.48, inside the field of view 0.2.
                      sight_case{"inside_the_field", "", 1.8, 0, 2},
                      // 84 degrees off: dot 0.1 is outside, until agitation lowers the test by 0.78.
                      sight_case{"outside_the_field", "", 10, 0, 1},
                      sight_case{"agitation_widens", "", 10, 100, 2}),
	[](const auto &info) { return std::string(info.param.name); });

// The see sound plays when the player comes into view, and not again within half a second.
TEST_F(ai, see_sound_once_per_half_second)
{
	mine("cells 0..4 0 0\n");
	const int r = robot(0, RANGED);
	ship_at(3);
	Believed_player_pos = ConsoleObject->pos;
	ai_local &ail = Ai_local_info[r];
	const int see = digi_xlat_sound(Robot_info[RANGED].see_sound);
	auto see_sounds = [&] {
		int n = 0;
		for (const auto &c : sound.calls)
			if (c.op == "start_sound" && !c.args.empty() && c.args[0] == see)
				++n;
		return n;
	};
	auto look = [&] {
		int vis = -1, computed = 0;
		vms_vector pos = Objects[r].pos, vec;
		compute_vis_and_vec(&Objects[r], pos, &ail, vec, &vis, &Robot_info[RANGED], &computed);
		digi_sync_sounds();
		return vis;
	};
	GameTime64 = 10 * F1_0;
	ail.time_player_seen = 0;
	ail.next_misc_sound_time = 100 * F1_0;
	EXPECT_EQ(look(), 2);
	EXPECT_EQ(see_sounds(), 1);
	// Out of sight and back within 0.4 s: no second see sound.
	ail.previous_visibility = 0;
	GameTime64 += F1_0 * 4 / 10;
	EXPECT_EQ(look(), 2);
	EXPECT_EQ(see_sounds(), 1);
	// Back after more than 0.5 s unseen.
	ail.previous_visibility = 0;
	GameTime64 += F1_0;
	EXPECT_EQ(look(), 2);
	EXPECT_EQ(see_sounds(), 2);
}

// While the player is cloaked and quiet, a robot's idea of the player drifts every 2.0 s.
TEST_F(ai, cloak_slot_drifts_every_two_seconds)
{
	mine("cells 0..4 0 0\n");
	const int r = robot(0, RANGED);
	ship_at(3);
	GameTime64 = 5 * F1_0;
	ai_do_cloak_stuff();
	Players[0].flags |= PLAYER_FLAGS_CLOAKED;
	ai_cloak_info &slot = Ai_cloak_info[r % MAX_AI_CLOAK_INFO];
	const vms_vector revealed = slot.last_position;
	std::vector<fix64> moves;
	vms_vector last = revealed;
	for (int i = 0; i < 30 * 7; ++i) {
		GameTime64 += F1_0 / 30;
		init_ai_frame();
		int vis = -1, computed = 0;
		vms_vector pos = Objects[r].pos, vec;
		compute_vis_and_vec(&Objects[r], pos, &Ai_local_info[r], vec, &vis, &Robot_info[RANGED], &computed);
		if (std::memcmp(&slot.last_position, &last, sizeof last)) {
			moves.push_back(GameTime64);
			// A step of 8 units per second elapsed.
			EXPECT_NEAR(flight_test::to_units(vm_vec_dist(slot.last_position, last)), 16.0, 0.6);
			last = slot.last_position;
		}
	}
	ASSERT_EQ(moves.size(), 3u);
	for (std::size_t i = 1; i < moves.size(); ++i)
		EXPECT_NEAR(flight_test::to_units(static_cast<fix>(moves[i] - moves[i - 1])), 2.0, 0.05);
	// The headlight gives the player away: the slots learn the true position each frame.
	Players[0].flags |= PLAYER_FLAGS_HEADLIGHT_ON;
	init_ai_frame();
	EXPECT_EQ(slot.last_position.x, ConsoleObject->pos.x);
	EXPECT_EQ(slot.last_position.y, ConsoleObject->pos.y);
	EXPECT_EQ(slot.last_time, GameTime64);
}

TEST_F(ai, init_ai_object_behaviours)
{
	mine("cells 0..2 0 0\n");
	struct row {
		int id, behavior, stored;
		int want_behavior, want_mode;
	};
	const row rows[] = {
		{RANGED, 0, 0, AIB_NORMAL, AIM_CHASE_OBJECT},
		{RANGED, -1, AIB_RUN_FROM, AIB_RUN_FROM, AIM_STILL},   // a level's behaviour kept, mode still
		{RANGED, -1, 17, AIB_NORMAL, AIM_STILL},               // an invalid one becomes normal
		{RANGED, AIB_FOLLOW, 0, AIB_FOLLOW, AIM_FOLLOW_PATH},
		{RANGED, AIB_BEHIND, 0, AIB_BEHIND, AIM_BEHIND},
		{3, AIB_STATION, 0, AIB_NORMAL, AIM_CHASE_OBJECT},     // melee
		{35, AIB_NORMAL, 0, AIB_SNIPE, AIM_THIEF_WAIT},        // thief
		{33, AIB_NORMAL, 0, AIB_NORMAL, AIM_GOTO_PLAYER},      // companion
	};
	for (const row &w : rows) {
		const int n = robot(1, w.id);
		Objects[n].ctype.ai_info.behavior = static_cast<uint8_t>(w.stored);
		init_ai_object(n, w.behavior, 1);
		EXPECT_EQ(Objects[n].ctype.ai_info.behavior, w.want_behavior) << w.id << " " << w.behavior;
		EXPECT_EQ(Ai_local_info[n].mode, w.want_mode) << w.id << " " << w.behavior;
		EXPECT_EQ(Objects[n].ctype.ai_info.current_state, AIS_REST);
		EXPECT_EQ(Objects[n].ctype.ai_info.goal_state, AIS_SEARCH);
		obj_delete(n);
	}
}

} // namespace

namespace {

// The spreading walks each segment once; it gives what the recursion of three links gives, for
// many events of every type in a mine with loops.
TEST_F(ai, spreading_matches_the_three_link_recursion)
{
	mine("cells 0..5 0..2 0..2\n");
	d_srand(9);
	std::vector<std::pair<int, int>> events;
	for (int i = 0; i < 40; ++i)
		events.push_back({d_rand() % (Highest_segment_index + 1), 1 + d_rand() % 4});
	std::vector<int8_t> want(static_cast<std::size_t>(Highest_segment_index + 1), 0);
	std::memset(New_awareness, 0, sizeof New_awareness);
	for (const auto &[seg, type] : events)
		pae_aux(seg, type, 1);
	std::copy(New_awareness, New_awareness + want.size(), want.begin());
	std::memset(New_awareness, 0x55, sizeof New_awareness);
	Num_awareness_events = 0;
	for (const auto &[seg, type] : events) {
		Awareness_events[Num_awareness_events].segnum = static_cast<int16_t>(seg);
		Awareness_events[Num_awareness_events++].type = static_cast<int16_t>(type);
	}
	process_awareness_events();
	EXPECT_EQ(std::vector<int8_t>(New_awareness, New_awareness + want.size()), want);
	EXPECT_NE(std::count(want.begin(), want.end(), 0), static_cast<long>(want.size()));
}

} // namespace
