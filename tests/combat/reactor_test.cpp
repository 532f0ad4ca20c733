// The reactor: set-up by level, the turret's sight, aim, rate and spread, destruction with its
// walls and countdown lengths, the countdown's sounds, shake and white-out, bad level values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "ship_level.h"
#include "data/reactor_info.h"
#include "game/endlevel.h"
#include "game/gamepal.h"
#include "game/sidescroll.h"
#include "world/mission.h"

namespace {

using namespace combat_test;

// Exercises the reactor from set-up to the end of the countdown by calling its frame functions
// directly on small levels. SetUp puts the global reactor and countdown state at known values;
// level() then builds the mine, finds the reactor and initialises it, and has to run before a test
// uses cc. Firing tests advance with tick() or force one shot with volley() and count the
// reactor's weapons. Countdown tests call the destruction function first, which sets the timer
// that the dead-reactor and countdown frames run down. Much of that state is global, so tests set
// it again for each row.
class Reactor : public ship_level {
protected:
	int cc = -1;  // the reactor's object number
	std::set<int32_t> seen_;

	void SetUp() override
	{
		ship_level::SetUp();
		Control_center_present = 0;
		Control_center_been_hit = Control_center_player_been_seen = 0;
		Control_center_next_fire_time = 0;
		Last_time_cc_vis_check = 0;
		controlcen_death_silence = 0;
		Countdown_timer = 0;
		Countdown_seconds_left = Total_countdown_time = 0;
		Base_control_center_explosion_time = 30;
		// With these two values the countdown takes its standard lengths and the shields follow
		// the level number.
		Reactor_strength = -1;
		Current_level_num = 1;
		Endlevel_sequence = 0;
		Current_mission = nullptr;
	}
	void TearDown() override
	{
		Current_mission = nullptr;
		// Cleared together with the mission so that a following test does not start in a running
		// countdown.
		Control_center_destroyed = 0;
		ship_level::TearDown();
	}

	// The level with a reactor in the first cell, the ship parked in the last one.
	void level(const std::string &description, const std::string &extra = "object 0 0 0 reactor\n")
	{
		ship_build(description + extra);
		// Looked up before the initialisation, which may turn the reactor into a ghost that a
		// search by type would miss.
		cc = obj_find_first_of_type(OBJ_CNTRLCEN);
		init_controlcen_for_level();
	}

	// One turret frame that fires: it has seen the ship, its next shot is due.
	void volley()
	{
		Control_center_player_been_seen = 1;
		// Marks the sight check as just made, so the flag set above holds for this frame.
		Last_time_cc_vis_check = GameTime64;
		Control_center_next_fire_time = -1;
		// The turret aims at the believed position, not directly at the ship, so it has to be
		// filled in by hand here.
		Believed_player_pos = ConsoleObject->pos;
		do_controlcen_frame(&Objects[cc]);
	}

	// Weapons of the reactor made since the last call, each once; they are removed so that
	// none reaches the ship.
	int new_shots()
	{
		int n = 0;
		// Signatures identify a shot even when its object number is used again after a deletion.
		// The insertion comes first in the condition, so weapons of other owners are remembered
		// too but not counted.
		for (int w : weapons(6))
			if (seen_.insert(Objects[w].signature).second && Objects[w].ctype.laser_info.parent_num == cc)
				++n;
		delete_weapons();
		return n;
	}

};

TEST_F(Reactor, ShieldsFollowTheLevelAndItsStrength)
{
	// A strength of -1 means by level: 200 + 50 x level gives 250 on level 1 and 350 on level 3.
	// Secret levels, with negative numbers, rise faster: -2 gives 500. Any other strength here is
	// used as it stands, whatever the level.
	struct row {
		int strength, level_num;
		double shields;
	} rows[] = {{-1, 1, 250}, {-1, 3, 350}, {-1, -2, 500}, {500, 3, 500}, {500, -1, 500}};
	level(HALL);
	ASSERT_GE(cc, 0);
	for (const row &r : rows) {
		Reactor_strength = r.strength;
		Current_level_num = r.level_num;
		// Runs again on the same reactor for each row, so it must overwrite what the row before
		// left.
		init_controlcen_for_level();
		EXPECT_EQ(Control_center_present, 1);
		EXPECT_EQ(Objects[cc].shields, units(r.shields)) << r.strength << " " << r.level_num;
		EXPECT_EQ(N_controlcen_guns, Reactors[0].n_guns);
		EXPECT_EQ(Dead_controlcen_object_num, -1);
	}
}

TEST_F(Reactor, GunsAreInWorldSpaceTurnedWithTheReactor)
{
	level(HALL);
	object &r = Objects[cc];
	// A quarter turn about y: the right vector, model +x, is world +z.
	r.orient = {{0, 0, F1_0}, {0, F1_0, 0}, {-F1_0, 0, 0}};
	// Gun positions are worked out during initialisation, so a later turn has no effect until it
	// runs again.
	init_controlcen_for_level();
	const reactor &t = Reactors[r.id];
	ASSERT_GT(t.gun_points[0].x, 0);
	EXPECT_NEAR(to_units(Gun_pos[0].x), to_units(r.pos.x), 0.01);
	// The gun's offset along model x shows up along world z, while its world x stays at the
	// reactor's centre.
	EXPECT_NEAR(to_units(Gun_pos[0].z), to_units(r.pos.z) + to_units(t.gun_points[0].x), 0.01);
	EXPECT_EQ(Gun_dir[0].z, t.gun_dirs[0].x);
	// The best gun faces the target; none when every gun faces away.
	const vms_vector front = {r.pos.x, r.pos.y, r.pos.z + units(40)};
	EXPECT_EQ(calc_best_gun(N_controlcen_guns, Gun_pos, Gun_dir, front), 0);
	const vms_vector dirs[2] = {{F1_0, 0, 0}, {0, F1_0, 0}};
	const vms_vector pos[2] = {{0, 0, 0}, {0, 0, 0}};
	// The target lies along -x and -y while the guns point along +x and +y, so both dot products
	// are negative and no gun qualifies.
	EXPECT_EQ(calc_best_gun(2, pos, dirs, {-F1_0 * 10, -F1_0 * 10, 0}), -1);
}

TEST_F(Reactor, ABossLevelsReactorIsAGhostUnlessTheNetworkGameHasNoRobots)
{
	for (const int mode : {0, GAME_MODE_NETWORK | GAME_MODE_ROBOTS, int{GAME_MODE_NETWORK}}) {
		// The level is built as a single-player one each time; the row's mode is set afterwards,
		// in time for the initialisation that decides about the ghost.
		Game_mode = 0;
		ship_build(std::string(HALL) + "object 0 0 0 reactor\nobject 2 2 0 robot id 17\n");
		Game_mode = mode;
		cc = obj_find_first_of_type(OBJ_CNTRLCEN);
		ASSERT_GE(cc, 0);
		init_controlcen_for_level();
		// Network play without robots has no boss to kill, so there the reactor stays real. In the
		// other two modes the boss takes its place.
		const bool ghost = mode != GAME_MODE_NETWORK;
		EXPECT_EQ(Objects[cc].type, ghost ? OBJ_GHOST : OBJ_CNTRLCEN) << mode;
		EXPECT_EQ(Control_center_present, ghost ? 0 : 1) << mode;
		if (ghost) {
			EXPECT_EQ(Objects[cc].render_type, RT_NONE);
		}
	}
}

TEST_F(Reactor, AnUnknownReactorTypeIsTypeZero)
{
	level(HALL);
	// Past the end of the reactor table. It is replaced by type 0 with a log message, and the
	// level keeps its reactor.
	Objects[cc].id = MAX_REACTORS + 3;
	start_log();
	init_controlcen_for_level();
	EXPECT_EQ(Objects[cc].id, 0);
	EXPECT_EQ(Control_center_present, 1);
	bool told = false;
	for (const std::string &l : logged())
		told |= l.find("not among the") != std::string::npos;
	EXPECT_TRUE(told);
}

TEST_F(Reactor, FiresOnceItHasSeenThePlayerAtItsDifficultysInterval)
{
	// The last row doubles the 0.75 s of difficulty 2 to 1.5 s for a network game with robots.
	struct row {
		int difficulty, mode;
		double interval;
	} rows[] = {{0, 0, 1.75}, {1, 0, 1.0}, {2, 0, 0.75}, {3, 0, 0.5}, {4, 0, 0.25}, {2, GAME_MODE_NETWORK | GAME_MODE_ROBOTS, 1.5}};
	for (const row &r : rows) {
		Difficulty_level = r.difficulty;
		Game_mode = 0;
		level(HALL);
		Game_mode = r.mode;
		// The rebuilt level may hand out the same signatures again, and shots already in the set
		// would not be counted.
		seen_.clear();
		const double start = seconds(GameTime64);
		std::vector<double> times;
		// 200 frames at 20 a second make 10 s, enough for five shots even at the longest interval
		// of 1.75 s.
		for (int f = 0; f < 200; ++f) {
			tick();
			if (new_shots())
				times.push_back(seconds(GameTime64));
		}
		ASSERT_GE(times.size(), 3u) << r.difficulty;
		EXPECT_EQ(Control_center_player_been_seen, 1);
		// The first look comes on a tick that is a multiple of 8; shots follow at the interval,
		// with up to two frames for the timer to pass below zero.
		EXPECT_LE(times[0] - start, 0.5);
		for (std::size_t i = 1; i < times.size(); ++i) {
			EXPECT_GE(times[i] - times[i - 1], r.interval) << r.difficulty << " shot " << i;
			EXPECT_LE(times[i] - times[i - 1], r.interval + 0.101) << r.difficulty << " shot " << i;
		}
	}
}

TEST_F(Reactor, AimsFromTheGunFacingThePlayerAtThePlayer)
{
	level(HALL);
	volley();
	// Read directly, since new_shots() would delete the weapon whose position and velocity are
	// needed below. Level 1 adds no extra shots, so there is exactly one.
	const std::vector<int> shots = weapons(6);
	ASSERT_EQ(shots.size(), 1u);
	const object &w = Objects[shots[0]];
	const int best = calc_best_gun(N_controlcen_guns, Gun_pos, Gun_dir, ConsoleObject->pos);
	ASSERT_GE(best, 0);
	for (int g = 0; g < N_controlcen_guns; ++g)
		if (g != best) {
			// The shot starts closest to the chosen gun, which shows which one fired.
			EXPECT_LT(vm_vec_dist(w.pos, Gun_pos[best]), vm_vec_dist(w.pos, Gun_pos[g]));
		}
	vms_vector to_player, heading;
	vm_vec_normalized_dir(to_player, ConsoleObject->pos, w.pos);
	vm_vec_copy_normalize(heading, w.mtype.phys_info.velocity);
	// A cosine above 0.99 means within about 8 degrees of the ship, which leaves room for the
	// spread.
	EXPECT_GT(vm_vec_dotprod(to_player, heading), F1_0 * 99 / 100);
}

TEST_F(Reactor, SightAndRangeDecideWhetherItFires)
{
	// A corridor: the ship is parked 300 units from the reactor, then moved.
	const std::string corridor = "size 20\ncells 0..15 0 0\n";
	// Unhit, the reactor reacts at 180 units but not at 250. Once hit it also fires at 250, but at
	// 305 it stays silent and drops the memory of the hit.
	struct row {
		double distance;
		bool hit;
		bool fires;
	} rows[] = {{250, false, false}, {250, true, true}, {180, false, true}, {305, true, false}};
	for (const row &r : rows) {
		level(corridor);
		seen_.clear();
		Control_center_been_hit = r.hit;
		vms_vector p = Objects[cc].pos;
		p.x += units(r.distance);
		ASSERT_TRUE(move_ship(p)) << r.distance;
		int shots = 0;
		for (int f = 0; f < 80; ++f) {
			tick();
			shots += new_shots();
		}
		EXPECT_EQ(shots > 0, r.fires) << r.distance << " " << r.hit;
		if (r.distance > 300) {
			EXPECT_EQ(Control_center_been_hit, 0) << "out of range it forgets";
		}
	}
}

TEST_F(Reactor, HoldsFireTwoSecondsAfterThePlayerDiesAndWithTheCheat)
{
	level(HALL);
	Control_center_been_hit = 1;
	Player_is_dead = 1;
	int early = 0, late = 0;
	for (int f = 0; f < 100; ++f) {
		tick();
		const int n = new_shots();
		// Two seconds are 40 frames. Frames 30 to 45 are left out, so the exact frame of the
		// change does not matter.
		if (f < 30)
			early += n;
		else if (f > 45)
			late += n;
	}
	EXPECT_GT(early, 0) << "still firing in the first two seconds";
	EXPECT_EQ(late, 0) << "silent after two seconds";
	// The ship counts as alive again, so from here only the cheat can hold the fire.
	Player_is_dead = 0;
	cheats.robots_hold_fire = 1;
	int held = 0;
	for (int f = 0; f < 40; ++f) {
		tick();
		held += new_shots();
	}
	EXPECT_EQ(held, 0);
}

// The extra shots of a volley: none on level 1, each with a chance of a third on levels 4 to 7
// and of a half from 8 to 11, at most four.
TEST_F(Reactor, ExtraShotsGrowWithTheLevel)
{
	// The rows fit q / (q + 2), where q is the level divided by four and rounded down: level 7
	// gives 1/3, level 8 gives 2/4. The sign does not matter, so -9 behaves like 9.
	struct row {
		int level_num;
		double chance;
	} rows[] = {{1, 0}, {3, 0}, {4, 1.0 / 3}, {7, 1.0 / 3}, {8, 0.5}, {-9, 0.5}};
	for (const row &r : rows) {
		Current_level_num = r.level_num;
		level(HALL);
		// Set on both sides of the build, so that set-up and volleys both see the row's level
		// whatever the build leaves there.
		Current_level_num = r.level_num;
		int volleys = 0, with_extra = 0, most = 0;
		for (unsigned seed = 1; seed <= 600; ++seed) {
			d_srand(seed);
			volley();
			const int n = static_cast<int>(weapons(6).size());
			delete_weapons();
			ASSERT_GE(n, 1);
			++volleys;
			with_extra += n > 1;
			most = std::max(most, n);
		}
		// With 600 volleys the share has a standard deviation of about 0.02 at most, so the
		// tolerance is some three deviations.
		EXPECT_NEAR(static_cast<double>(with_extra) / volleys, r.chance, 0.06) << r.level_num;
		// The aimed shot and at most four extra ones.
		EXPECT_LE(most, 5);
		if (r.chance >= 0.5) {
			EXPECT_GE(most, 3) << "the chance repeats shot by shot";
		}
	}
}

TEST_F(Reactor, DestructionOpensItsWallsAndStartsTheCountdown)
{
	level("size 20\ncells 0..5 0 0\ndoor 2 0 0 +x clip 0\nreactor_link 2 0 0 +x\n");
	ASSERT_EQ(ControlCenterTriggers.num_links, 1);
	// Records from outside: past ten sides and sides outside the mine are left alone.
	ControlCenterTriggers.num_links = 12;
	// The count claims twelve links and entries 1 to 3 each hold a segment or side out of range,
	// while entry 0 is the real link and must still open its door.
	ControlCenterTriggers.seg[1] = 30000;
	ControlCenterTriggers.side[2] = 9;
	ControlCenterTriggers.seg[3] = -4;
	do_controlcen_destroyed_stuff(&Objects[cc]);
	// Side 2 is the +x side that the level description gives the door.
	const int w = Segments[2].sides[2].wall_num;
	ASSERT_GE(w, 0);
	EXPECT_EQ(Walls[w].state, WALL_DOOR_OPENING);
	EXPECT_EQ(Control_center_destroyed, 1);
	EXPECT_EQ(Dead_controlcen_object_num, cc);
	EXPECT_EQ(Total_countdown_time, 45);
	EXPECT_EQ(Countdown_timer, 45 * F1_0);
}

TEST_F(Reactor, CountdownLengthsByBaseAndDifficulty)
{
	// A base of 30 uses fixed lengths. Other bases give base + base x (4 - difficulty) / 2 in
	// whole seconds: 40 at difficulty 2 gives 40 + 40 = 80, and 25 at difficulty 1 gives 25 + 37 =
	// 62.
	struct row {
		int base, difficulty, total;
	} rows[] = {{30, 0, 90}, {30, 1, 60}, {30, 2, 45}, {30, 3, 35}, {30, 4, 30},
	            {40, 2, 80}, {40, 0, 120}, {40, 4, 40}, {25, 1, 62}, {0, 2, 0}};
	level(HALL);
	for (const row &r : rows) {
		Control_center_destroyed = 0;
		Base_control_center_explosion_time = r.base;
		Difficulty_level = r.difficulty;
		do_controlcen_destroyed_stuff(nullptr);
		EXPECT_EQ(Total_countdown_time, r.total) << r.base << " " << r.difficulty;
		EXPECT_EQ(Countdown_timer, i2f(r.total));
	}
	// Without a reactor object nothing burns on.
	EXPECT_EQ(Dead_controlcen_object_num, -1);
}

TEST_F(Reactor, AnExtensionAddsToARunningCountdownOnly)
{
	level(HALL);
	special_reactor_stuff();
	EXPECT_EQ(Countdown_timer, 0) << "no countdown runs";
	Base_control_center_explosion_time = 40;
	Difficulty_level = 2;
	do_controlcen_destroyed_stuff(&Objects[cc]);
	// The half second shows that the extension keeps the fraction: 10.5 + 40 + 20 = 70.5 s.
	Countdown_timer = 10 * F1_0 + F1_0 / 2;
	special_reactor_stuff();
	EXPECT_EQ(Countdown_timer, (10 + 40 + 2 * 40 / 4) * F1_0 + F1_0 / 2);
	EXPECT_EQ(Total_countdown_time, 70 + 2) << "its whole seconds and two";
}

TEST_F(Reactor, OnASecretLevelItsSaveIsDeleted)
{
	level(HALL);
	for (const int level_num : {2, -1}) {
		// Written again in each round, so the second one does not depend on what the first left.
		put("secret.sgc", "saved");
		Current_level_num = level_num;
		Control_center_destroyed = 0;
		do_controlcen_destroyed_stuff(&Objects[cc]);
		EXPECT_EQ(has("secret.sgc"), level_num > 0) << level_num;
	}
}

TEST_F(Reactor, ANetworkGameWithRobotsDestroysItOnce)
{
	level(HALL);
	Game_mode = GAME_MODE_NETWORK | GAME_MODE_ROBOTS;
	do_controlcen_destroyed_stuff(&Objects[cc]);
	// Moves the timer away from its full length; a second start would set it back and show.
	Countdown_timer = 3 * F1_0;
	do_controlcen_destroyed_stuff(&Objects[cc]);
	EXPECT_EQ(Countdown_timer, 3 * F1_0);
}

TEST_F(Reactor, TheCountdownsSoundsWhiteOutAndDeath)
{
	level(HALL);
	Difficulty_level = 4;
	do_controlcen_destroyed_stuff(&Objects[cc]);
	ASSERT_EQ(Total_countdown_time, 30);
	// Drops the sounds of the destruction itself, so the recording starts with the countdown.
	sound.calls.clear();
	start_log();
	// Without lives the game flow ends the game at the death, which clears this.
	Player_exploded = 1;
	std::vector<std::pair<double, int>> played;  // seconds since destruction, game sound
	double dead_at = -1, zero_at = -1;
	int max_flash = 0;
	// The limit of 40 s is more than the 30 s countdown and 4 s of white-out need, and ends the
	// loop if the death does not come.
	for (int f = 0; f < 40 * 20 && dead_at < 0; ++f) {
		const std::size_t before = sound.calls.size();
		d_tick_step = 1;
		GameTime64 += FrameTime;
		do_controlcen_dead_frame();
		const double t = (f + 1) / 20.0;
		// Looks just at the calls this frame added. The recorder holds translated sound numbers,
		// so each game sound is translated before it is compared.
		for (std::size_t i = before; i < sound.calls.size(); ++i)
			if (sound.calls[i].op == "start_sound")
				for (int s : {113, 114, 32, 33, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109})
					if (sound.calls[i].args[0] == digi_xlat_sound(s))
						played.push_back({t, s});
		if (Countdown_timer <= 0 && zero_at < 0)
			zero_at = t;
		// The death clears the offsets of the full white-out.
		if (max_flash >= 63 && PaletteRedAdd == 0)
			dead_at = t;
		// Updated after the check above. The red offset is also zero before the white-out, so a
		// zero counts as the death only once full white was seen in an earlier frame.
		max_flash = std::max(max_flash, PaletteRedAdd);
	}
	ASSERT_GT(zero_at, 0);
	EXPECT_NEAR(zero_at, 30, 0.06);
	ASSERT_GT(dead_at, 0);
	EXPECT_NEAR(dead_at - zero_at, 4.0, 0.15) << "sixteen steps a second to full white";
	EXPECT_GE(max_flash, 63);
	EXPECT_LE(max_flash, 64);
	EXPECT_EQ(PaletteRedAdd, 0) << "the offsets are reset at the death";
	EXPECT_EQ(Player_exploded, 0) << "the death reached the game flow";

	// The beeps overlap the spoken numbers, so they are taken out before the order is compared.
	std::vector<int> order;  // the one-off sounds in order
	std::vector<double> beeps;
	for (const auto &[t, s] : played)
		if (s == 32)
			beeps.push_back(t);
		else
			order.push_back(s);
	EXPECT_EQ(order, (std::vector<int>{114, 113, 109, 108, 107, 106, 105, 104, 103, 102, 101, 100, 33}));
	ASSERT_GT(beeps.size(), 30u);
	// With 30 s in total they begin below 25 s left, which is after more than 5 s.
	EXPECT_GT(beeps.front(), 5.0) << "the beeps start once fewer than total - 5 seconds are left";
	// 42598 / 65536 is 0.65 s. A beep can only fall on a frame, so the gap may be off by one frame
	// of 0.05 s.
	for (std::size_t i = 1; i < beeps.size(); ++i)
		EXPECT_NEAR(beeps[i] - beeps[i - 1], 42598.0 / F1_0, 0.051);
	EXPECT_LT(beeps.back(), zero_at + 0.01);
}

TEST_F(Reactor, TheShipShakesHarderNearTheEndAndLessOnTheEasiestLevel)
{
	level(HALL);
	// Runs one countdown frame from rest and returns the spin it added. The fixed seed gives each
	// call the same random numbers, so the results differ by the scale of the shake alone.
	const auto shake = [&](int difficulty, int seconds_left) {
		Difficulty_level = difficulty;
		Control_center_destroyed = 1;
		Countdown_timer = i2f(seconds_left);
		Total_countdown_time = 100;
		Countdown_seconds_left = seconds_left;
		ConsoleObject->mtype.phys_info.rotvel = {0, 0, 0};
		d_srand(7);
		d_tick_step = 1;
		do_countdown_frame();
		const vms_vector v = ConsoleObject->mtype.phys_info.rotvel;
		EXPECT_EQ(v.y, 0);
		return std::abs(v.x) + std::abs(v.z);
	};
	const fix hard = shake(1, 2), easy = shake(0, 2), early = shake(1, 40);
	EXPECT_GT(hard, 0);
	// On the easiest level the shake is a quarter. The 8 fix units allow for rounding.
	EXPECT_NEAR(easy * 4.0, hard, 8);
	// 16 seconds or more left shake at (22 - 16) / 32, two seconds left at 20 / 32.
	EXPECT_NEAR(early * 20.0 / 6, hard, hard * 0.01 + 8);
	d_tick_step = 0;
	ConsoleObject->mtype.phys_info.rotvel = {0, 0, 0};
	do_countdown_frame();
	EXPECT_EQ(ConsoleObject->mtype.phys_info.rotvel.x, 0) << "only on ticks";
}

TEST_F(Reactor, ABuiltInMissionsLastLevelHasNoCountdown)
{
	level(HALL);
	do_controlcen_destroyed_stuff(&Objects[cc]);
	// Static: the current mission must outlive the test.
	static mission m;
	m = {};
	m.last_level = 5;
	Current_mission = &m;
	struct row {
		int hogsize, level_num, mode;
		// The countdown is skipped when the mission has a built-in size, the level is its last one
		// and the game is not a network game without robots. The sizes 6132957, 4292746 and
		// 2292566 are exceptions and keep the countdown; a size of 0 keeps it too.
		bool runs;
	} rows[] = {{0, 5, 0, true},        {1234567, 5, 0, false}, {1234567, 4, 0, true}, {6132957, 5, 0, true},
	            {4292746, 5, 0, true},  {2292566, 5, 0, true},  {1234567, 5, GAME_MODE_NETWORK, true},
	            {1234567, 5, GAME_MODE_NETWORK | GAME_MODE_ROBOTS, false}};
	for (const row &r : rows) {
		m.builtin_hogsize = r.hogsize;
		Current_level_num = r.level_num;
		Game_mode = r.mode;
		// Started afresh for each row; a changed value afterwards means that the frame counted
		// down.
		Countdown_timer = 20 * F1_0;
		do_countdown_frame();
		EXPECT_EQ(Countdown_timer != 20 * F1_0, r.runs) << r.hogsize << " " << r.level_num << " " << r.mode;
	}
}

TEST_F(Reactor, TheDeadReactorBurnsAndTheExitSequenceStopsTheCountdown)
{
	level(HALL);
	do_controlcen_destroyed_stuff(&Objects[cc]);
	Countdown_seconds_left = 40;
	int fireballs = 0;
	// At 20 frames a second the chance is about 0.4 a frame, so some 80 of the 200 frames should
	// add a fireball.
	for (int f = 0; f < 200; ++f) {
		const int before = obj_return_num_of_type(OBJ_FIREBALL);
		do_controlcen_dead_frame();
		fireballs += obj_return_num_of_type(OBJ_FIREBALL) > before;
	}
	// A chance of 4 x FrameTime against a random number below 32768 each frame.
	EXPECT_NEAR(fireballs, 200.0 * 4 * FrameTime / 32768, 20);
	Endlevel_sequence = 1;
	// With the exit sequence under way, the same frame function must leave the timer where it is.
	const fix t = Countdown_timer;
	do_controlcen_dead_frame();
	EXPECT_EQ(Countdown_timer, t);
}

TEST_F(Reactor, LevelValuesThatWouldOverflowAreKeptInRange)
{
	// Values too large are cut to the limits. A negative time becomes 0, and a negative strength
	// becomes -1, which means shields by level. Ordinary values pass unchanged.
	struct row {
		const char *words;
		int time, strength;
	} rows[] = {{"reactor 2000000000 2000000000\n", MAX_CONTROLCEN_EXPLOSION_TIME, MAX_REACTOR_STRENGTH},
	            {"reactor -5 -7\n", 0, -1},
	            {"reactor 45 800\n", 45, 800}};
	for (const row &r : rows) {
		ship_build(std::string(r.words) + HALL);
		EXPECT_EQ(Base_control_center_explosion_time, r.time) << r.words;
		EXPECT_EQ(Reactor_strength, r.strength) << r.words;
	}
	// The longest countdown and its extensions stay positive.
	Base_control_center_explosion_time = MAX_CONTROLCEN_EXPLOSION_TIME;
	// The easiest level gives the longest countdown. The timer is a 16.16 fixed-point number, so
	// from 32768 s on it would turn negative; ten extensions must not get it there.
	Difficulty_level = 0;
	do_controlcen_destroyed_stuff(nullptr);
	for (int i = 0; i < 10; ++i)
		special_reactor_stuff();
	EXPECT_GT(Countdown_timer, 0);
	EXPECT_GT(Total_countdown_time, 0);
}

} // namespace
