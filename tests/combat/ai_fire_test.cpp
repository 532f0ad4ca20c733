// Robots firing: the first shot, bursts, two weapons in turn, aim and lead, melee, bosses, and the
// mines a fleeing robot drops.
#include <cmath>
#include <functional>

#include "ai_fixture.h"
#include "combat/laser.h"
#include "data/weapon_info.h"
#include "world/multi_hooks.h"
#include "world/robot_pose.h"

namespace {

using namespace ai_test;

constexpr int RANGED = 0;
constexpr int MELEE = 3;
constexpr int TWO_WEAPONS = 13;
constexpr int BOSS = 17;

// A corridor; the robot at the centre of cell 0 facing +x, the ship 40.0 ahead.
class firing : public ai {
public:
	int r = -1;
	bool built = false;
	void corridor(int id, int behavior = AIB_NORMAL)
	{
		if (!built)
			mine("cells 0..4 0 0\n");
		built = true;
		r = robot(0, id, behavior);
		ship_at(2);
		Animation_enabled = 0;
	}
	void TearDown() override
	{
		Animation_enabled = 1;
		ai::TearDown();
	}
	// Frames until the time passes; the game times and weapons of the robot's shots.
	std::vector<std::pair<double, int>> run_for(double seconds)
	{
		std::vector<std::pair<double, int>> shots;
		const fix64 end = GameTime64 + static_cast<fix64>(seconds * F1_0);
		while (GameTime64 < end) {
			frame(false);
			for (int w : shots_of(r)) {
				shots.push_back({flight_test::to_units(static_cast<fix>(GameTime64)), Objects[w].id});
				obj_delete(w);
			}
		}
		return shots;
	}
};

TEST_F(firing, first_shot_within_the_first_wait)
{
	corridor(RANGED);
	const auto shots = run_for(3.0);
	ASSERT_FALSE(shots.empty());
	EXPECT_EQ(shots[0].second, Robot_info[RANGED].weapon_type);
	EXPECT_LE(shots[0].first, flight_test::to_units(Robot_info[RANGED].firing_wait[Difficulty_level]));
	// The shot belongs to the robot, and robots nearby heard it.
	frame(false);
	EXPECT_GE(Ai_local_info[r].player_awareness_type, AWARENESS_ROBOT_FIRED);
}

TEST_F(firing, weapon_carries_its_parent)
{
	corridor(RANGED);
	GameTime64 = 0;
	vms_vector gun;
	calc_gun_point(&gun, &Objects[r], 0);
	ai_fire_laser_at_player(&Objects[r], gun, 0, ConsoleObject->pos);
	const auto shots = shots_of(r);
	ASSERT_EQ(shots.size(), 1u);
	const laser_info &li = Objects[shots[0]].ctype.laser_info;
	EXPECT_EQ(li.parent_type, OBJ_ROBOT);
	EXPECT_EQ(li.parent_signature, Objects[r].signature);
	EXPECT_EQ(Num_awareness_events, 1);
	EXPECT_EQ(Awareness_events[0].type, AWARENESS_ROBOT_FIRED);
}

struct burst_case {
	int difficulty;
	fix frame_time;
};

class burst : public firing, public ::testing::WithParamInterface<burst_case> {};

// With a rapid-fire count of n, n - 1 gaps of 1/8 s (or half the wait) and then the full wait.
TEST_P(burst, short_gaps_then_the_full_wait)
{
	Difficulty_level = GetParam().difficulty;
	corridor(RANGED);
	FrameTime = GetParam().frame_time;
	const int n = Robot_info[RANGED].rapidfire_count[Difficulty_level];
	const double wait = flight_test::to_units(Robot_info[RANGED].firing_wait[Difficulty_level]);
	const double short_gap = std::min(wait / 2, 0.125);
	const auto shots = run_for(2 * (wait + n * short_gap) + 0.5);
	ASSERT_GE(shots.size(), static_cast<std::size_t>(2 * n)) << "shots";
	const double frame = flight_test::to_units(FrameTime);
	for (int k = 1; k < 2 * n; ++k) {
		const double gap = shots[static_cast<std::size_t>(k)].first - shots[static_cast<std::size_t>(k - 1)].first;
		const double want = k % n == 0 ? wait : short_gap;
		EXPECT_NEAR(gap, want, frame * 1.5) << "gap " << k;
	}
}

INSTANTIATE_TEST_SUITE_P(ai, burst,
                         ::testing::Values(burst_case{2, F1_0 / 30}, burst_case{2, F1_0 / 120}, burst_case{4, F1_0 / 30},
                                           burst_case{4, F1_0 / 120}, burst_case{0, F1_0 / 30}));

// A sniper counts only about half of its shots towards the burst.
TEST_F(firing, sniper_bursts_last_twice_as_long)
{
	corridor(RANGED);
	Difficulty_level = 4;
	const robot_info &ri = Robot_info[RANGED];
	auto full_waits = [&](int behavior) {
		Objects[r].ctype.ai_info.behavior = static_cast<uint8_t>(behavior);
		ai_local ail{};
		int full = 0;
		for (int i = 0; i < 3000; ++i) {
			set_next_fire_time(&Objects[r], &ail, &ri, 0);
			full += ail.next_fire == ri.firing_wait[Difficulty_level];
		}
		return full;
	};
	const int normal = full_waits(AIB_NORMAL), sniper = full_waits(AIB_SNIPE);
	EXPECT_EQ(normal, 1000);  // every third shot, rapid-fire count 3
	EXPECT_NEAR(sniper / static_cast<double>(normal), 0.5, 0.06);
}

TEST_F(firing, two_weapons_take_turns)
{
	corridor(TWO_WEAPONS);
	const auto shots = run_for(8.0);
	int first = 0, second = 0;
	for (const auto &[t, id] : shots) {
		first += id == Robot_info[TWO_WEAPONS].weapon_type;
		second += id == Robot_info[TWO_WEAPONS].weapon_type2;
	}
	EXPECT_GT(first, 1);
	EXPECT_GT(second, 1);
	EXPECT_EQ(first + second, static_cast<int>(shots.size()));
}

struct aim_case {
	int difficulty;
	bool exact;
};

class aim : public firing, public ::testing::WithParamInterface<aim_case> {};

// At difficulty 4 a still player is hit dead on; below, the aim scatters.
TEST_P(aim, error_by_difficulty)
{
	Difficulty_level = GetParam().difficulty;
	corridor(RANGED);
	ship_at(2, at(0, 3, 2));
	double worst = 0;
	for (int i = 0; i < 20; ++i) {
		vms_vector gun, want;
		calc_gun_point(&gun, &Objects[r], 0);
		vm_vec_normalized_dir(want, ConsoleObject->pos, gun);
		Ai_local_info[r].next_fire = 0;
		ai_fire_laser_at_player(&Objects[r], gun, 0, ConsoleObject->pos);
		const auto shots = shots_of(r);
		ASSERT_EQ(shots.size(), 1u);
		vms_vector dir = Objects[shots[0]].mtype.phys_info.velocity;
		vm_vec_normalize(dir);
		worst = std::max(worst, flight_test::to_units(vm_vec_dist(dir, want)));
		obj_delete(shots[0]);
	}
	if (GetParam().exact)
		EXPECT_LT(worst, 0.002);
	else
		EXPECT_GT(worst, 0.01);
}

INSTANTIATE_TEST_SUITE_P(ai, aim, ::testing::Values(aim_case{4, true}, aim_case{0, false}, aim_case{2, false}));

struct lead_case {
	const char *name;
	double vx, vy, vz;
	int cloaked;
	int leads;
};

class lead : public firing, public ::testing::WithParamInterface<lead_case> {};

TEST_P(lead, only_a_fast_crossing_player)
{
	const lead_case &c = GetParam();
	corridor(RANGED);
	ConsoleObject->mtype.phys_info.velocity = at(c.vx, c.vy, c.vz);
	if (c.cloaked)
		Players[0].flags |= PLAYER_FLAGS_CLOAKED;
	vms_vector gun, out{};
	calc_gun_point(&gun, &Objects[r], 0);
	EXPECT_EQ(lead_player(&Objects[r], gun, ConsoleObject->pos, 0, out), c.leads);
	if (c.leads) {
		// Ahead of the player along its motion.
		EXPECT_GT(out.z, 0);
	}
}

INSTANTIATE_TEST_SUITE_P(ai, lead,
                         ::testing::Values(lead_case{"still", 0, 0, 0, 0, 0}, lead_case{"slow_crossing", 0, 0, 3, 0, 0},
                                           lead_case{"fast_crossing", 0, 0, 30, 0, 1},
                                           lead_case{"fast_towards", -30, 0, 0, 0, 0},
                                           lead_case{"fast_away", 30, 0, 0, 0, 0},
                                           lead_case{"cloaked_crossing", 0, 0, 30, 1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(firing, melee_strike_drains_energy)
{
	corridor(MELEE);
	Robot_info[MELEE].energy_drain = 5;
	ship_at(0, at(3, 0, 0));
	// The claw's hit flashes on the ship: one explosion of the player-hit clip (1), 5 units wide.
	const auto hit_flashes = [] {
		int n = 0;
		for (int i = 0; i <= Highest_object_index; ++i)
			n += Objects[i].type == OBJ_FIREBALL && Objects[i].id == 1 && Objects[i].size == 5 * F1_0;
		return n;
	};
	do_ai_robot_hit_attack(&Objects[r], ConsoleObject, Objects[r].pos);
	EXPECT_EQ(Players[0].energy, 95 * F1_0);
	EXPECT_EQ(Objects[r].ctype.ai_info.goal_state, AIS_RECOIL);
	EXPECT_EQ(hit_flashes(), 1);
	EXPECT_GT(Ai_local_info[r].next_fire, 0);
	// Not again before its wait has passed.
	do_ai_robot_hit_attack(&Objects[r], ConsoleObject, Objects[r].pos);
	EXPECT_EQ(Players[0].energy, 95 * F1_0);
	EXPECT_EQ(hit_flashes(), 1);
	// Never below zero.
	Ai_local_info[r].next_fire = 0;
	Players[0].energy = 2 * F1_0;
	do_ai_robot_hit_attack(&Objects[r], ConsoleObject, Objects[r].pos);
	EXPECT_EQ(Players[0].energy, 0);
	// Out of reach: a miss.
	Ai_local_info[r].next_fire = 0;
	Players[0].energy = 50 * F1_0;
	ship_at(3);
	do_ai_robot_hit_attack(&Objects[r], ConsoleObject, Objects[r].pos);
	EXPECT_EQ(Players[0].energy, 50 * F1_0);
	EXPECT_GT(Ai_local_info[r].next_fire, 0);
}

// Facing 60 degrees off the player: a boss still fires (dot above 1/4), others hold.
TEST_F(firing, boss_fires_while_turning)
{
	for (int id : {BOSS, RANGED}) {
		corridor(id);
		Objects[r].orient = {};
		vm_vector_2_matrix(Objects[r].orient, at(1, 1.732, 0), nullptr, nullptr);
		vms_vector vec, gun;
		vm_vec_normalized_dir(vec, ConsoleObject->pos, Objects[r].pos);
		calc_gun_point(&gun, &Objects[r], 0);
		Believed_player_pos = ConsoleObject->pos;
		ai_do_actual_firing_stuff(&Objects[r], &Objects[r].ctype.ai_info, &Ai_local_info[r], &Robot_info[id], vec,
		                          vm_vec_dist(ConsoleObject->pos, Objects[r].pos), gun, 2, 0, 0);
		EXPECT_EQ(shots_of(r).size(), id == BOSS ? 1u : 0u) << id;
		obj_delete(r);
		for (int w : shots_of(r))
			obj_delete(w);
	}
}

// Where the firing step stops, the robot keeps its goal state and its gun; only a strike or a shot
// sets it recoiling and moves it to the next gun.
TEST_F(firing, a_stopped_step_neither_recoils_nor_turns_the_gun)
{
	struct row {
		const char *name;
		int id;
		double ship_x;  // the ship's offset from the robot along its facing
		bool network_refuses;
		bool recoils;
	};
	const row rows[] = {
		{"melee out of reach", MELEE, 40.0, false, false},
		{"melee in reach", MELEE, 3.0, false, true},
		{"melee refused by the network", MELEE, 3.0, true, false},
		{"ranged refused by the network", RANGED, 40.0, true, false},
		{"ranged allowed", RANGED, 40.0, false, true},
	};
	const multi_hooks_t saved = multi_hooks;
	for (const row &w : rows) {
		corridor(w.id);
		ship_at(0, at(w.ship_x, 0, 0));
		if (w.network_refuses) {
			Game_mode = GAME_MODE_NETWORK | GAME_MODE_ROBOTS;
			multi_hooks.multi_can_move_robot = [](int, int) { return 0; };
		}
		ai_static &ai = Objects[r].ctype.ai_info;
		ai.goal_state = AIS_LOCK;
		ai.current_gun = 0;
		Ai_local_info[r].gun_goal_state[0] = AIS_LOCK;
		vms_vector vec, gun;
		vm_vec_normalized_dir(vec, ConsoleObject->pos, Objects[r].pos);
		calc_gun_point(&gun, &Objects[r], 0);
		Believed_player_pos = ConsoleObject->pos;
		ai_do_actual_firing_stuff(&Objects[r], &ai, &Ai_local_info[r], &Robot_info[w.id], vec,
		                          vm_vec_dist(ConsoleObject->pos, Objects[r].pos), gun, 2, 0, 0);
		const int want_gun = w.recoils && Robot_info[w.id].n_guns > 1 ? 1 : 0;
		EXPECT_EQ(ai.goal_state, w.recoils ? AIS_RECOIL : AIS_LOCK) << w.name;
		EXPECT_EQ(Ai_local_info[r].gun_goal_state[0], w.recoils ? AIS_RECOIL : AIS_LOCK) << w.name;
		EXPECT_EQ(ai.current_gun, want_gun) << w.name;
		multi_hooks = saved;
		Game_mode = 0;
		for (int s : shots_of(r))
			obj_delete(s);
		obj_delete(r);
		reset_ai_globals();
	}
}

TEST_F(firing, refusals)
{
	struct row {
		const char *name;
		std::function<void(int)> set;
	};
	const row rows[] = {
		{"camera wake", [](int n) { Objects[n].ctype.ai_info.ai_flags |= AI_FLAG_CAMERA_WAKE; }},
		{"hold fire", [](int) { cheats.robots_hold_fire = 1; }},
		{"morphing", [](int n) { Objects[n].control_type = CT_MORPH; }},
		{"player exploded", [](int) { Player_exploded = 1; }},
		{"spectating", [](int) { Players[0].spectator_flags = PLAYER_FLAGS_SPECTATING; }},
		{"death roll", [](int n) { Objects[n].ctype.ai_info.dying_start_time = F1_0; }},
	};
	for (const row &w : rows) {
		corridor(RANGED);
		w.set(r);
		vms_vector gun;
		calc_gun_point(&gun, &Objects[r], 0);
		ai_fire_laser_at_player(&Objects[r], gun, 0, ConsoleObject->pos);
		EXPECT_TRUE(shots_of(r).empty()) << w.name;
		reset_ai_globals();
		obj_delete(r);
	}
}

TEST_F(firing, fleeing_robot_drops_mines)
{
	for (int smart : {0, 1}) {
		corridor(RANGED, AIB_RUN_FROM);
		Animation_enabled = 1;
		if (smart)
			Objects[r].ctype.ai_info.ai_flags |= AI_FLAG_SMART_MINES;
		Ai_local_info[r].player_awareness_type = AWARENESS_PLAYER_COLLISION;
		Ai_local_info[r].player_awareness_time = 3 * F1_0;
		frame(false);
		const auto shots = shots_of(r);
		ASSERT_EQ(shots.size(), 1u) << smart;
		EXPECT_EQ(Objects[shots[0]].id, smart ? FURTHER_MINE_ID_2 : PROXIMITY_ID);
		// Dropped one unit behind the robot. Mines may have no speed of their own, so where the mine
		// lies shows the drop, not how it moves.
		vms_vector back;
		vm_vec_sub(back, Objects[shots[0]].pos, Objects[r].pos);
		EXPECT_NEAR(flight_test::to_units(vm_vec_dotprod(back, Objects[r].orient.fvec)), -1.0, 0.01) << smart;
		EXPECT_NEAR(flight_test::to_units(vm_vec_mag(back)), 1.0, 0.01) << smart;
		EXPECT_EQ(Ai_local_info[r].next_fire, (10 - Difficulty_level) * F1_0 / 2);
		obj_delete(shots[0]);
		obj_delete(r);
	}
}

} // namespace
