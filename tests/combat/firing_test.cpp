// The local player's primary fire: every slot's pattern, normal and skarned, with its costs, the
// refire timer and the fire message; missiles, flares and the omega recharge.
#include <cmath>
#include <cstdlib>
#include <map>

#include "combat_fixture.h"

namespace {

using namespace combat_test;

class Firing : public combat {};

// One primary firing and what it must produce. Shots are counted as weapon objects found
// afterwards, so gauss is a single row of 51 shots that uses 30 rounds.
struct pattern_case {
	const char *name;
	int slot;
	bool skarned;
	int laser_level;
	bool quad;
	int shots;
	// Left empty where the types are drawn at random, as for the skarned laser; the test then
	// skips this comparison and relies on the total.
	std::map<int, int> types;  // weapon type -> shots of it
	// A shot sounds when OF_SILENT is clear. Fusion expects both of its shots to sound, skarned
	// plasma expects none.
	int sounding;              // shots that make the fire sound
	// Taken as after minus before: an ordinary laser gives -0.5, a skarned one gains 0.25.
	double energy_change;      // units; positive while skarned
	int rounds_used;
};

// Googletest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const pattern_case &c, std::ostream *os)
{
	*os << c.name;
}

class Patterns : public Firing, public ::testing::WithParamInterface<pattern_case> {};

TEST_P(Patterns, OneFiringMakesItsShotsAndCharges)
{
	const pattern_case &c = GetParam();
	arm();
	player &p = Players[0];
	p.laser_level = static_cast<uint8_t>(c.laser_level);
	if (c.quad)
		p.flags |= PLAYER_FLAGS_QUAD_LASERS;
	ConsoleObject->skarned = c.skarned;
	Primary_weapon = c.slot;
	// A fixed seed makes the random parts of a pattern repeat from run to run, so a failing row
	// can be reproduced.
	d_srand(7);
	const fix energy = p.energy;
	const int rounds = p.primary_ammo[VULCAN_INDEX];

	// The argument is the number of firings due and the result is the number still owed, so 1 in
	// and 0 out means nothing is left for a later frame.
	EXPECT_EQ(do_laser_firing_player(1), 0) << "the firing is spent";

	const std::vector<int> made = weapons();
	EXPECT_EQ(static_cast<int>(made.size()), c.shots);
	std::map<int, int> types;
	int sounding = 0;
	// One pass tallies the types and the sounding shots and checks that the shots carry the ship's
	// skarned state and name the ship as their parent.
	for (int n : made) {
		++types[Objects[n].id];
		sounding += !(Objects[n].flags & OF_SILENT);
		EXPECT_EQ(Objects[n].skarned, c.skarned ? 1 : 0);
		EXPECT_EQ(Objects[n].ctype.laser_info.parent_num, objnum_of(ConsoleObject));
	}
	if (!c.types.empty()) {
		EXPECT_EQ(types, c.types);
	}
	EXPECT_EQ(sounding, c.sounding);
	// The energy is 16.16 fixed point: half a unit is 32768 raw, and the tolerance of 1e-4 allows
	// about six raw units of rounding.
	EXPECT_NEAR((p.energy - energy) / 65536.0, c.energy_change, 1e-4);
	// Before minus after, the reverse of the energy line, so that rounds used come out positive.
	EXPECT_EQ(rounds - p.primary_ammo[VULCAN_INDEX], c.rounds_used);
	// An unchanged slot shows that the firing did not end in an autoselection, which would leave
	// another weapon in hand for the next shot.
	EXPECT_EQ(Primary_weapon, c.slot);
}

// The complete data: lasers cost 0.5 (types 30 and 31 0.75), vulcan and gauss one round.
INSTANTIATE_TEST_SUITE_P(
	EverySlot, Patterns,
	::testing::Values(
		pattern_case{"laser", LASER_INDEX, false, 0, false, 2, {{0, 2}}, 1, -0.5, 0},
		pattern_case{"laser_level_4", LASER_INDEX, false, 3, false, 2, {{3, 2}}, 1, -0.5, 0},
		pattern_case{"laser_level_5_quad", LASER_INDEX, false, 4, true, 4, {{30, 4}}, 1, -0.5, 0},
		pattern_case{"laser_level_6", LASER_INDEX, false, 5, false, 2, {{31, 2}}, 1, -0.5, 0},
		pattern_case{"vulcan", VULCAN_INDEX, false, 0, false, 1, {{11, 1}}, 1, 0, 1},
		pattern_case{"spreadfire", SPREADFIRE_INDEX, false, 0, false, 3, {{12, 3}}, 1, -0.5, 0},
		pattern_case{"plasma", PLASMA_INDEX, false, 0, false, 2, {{13, 2}}, 1, -0.5, 0},
		pattern_case{"fusion", FUSION_INDEX, false, 0, false, 2, {{14, 2}}, 2, -0.5, 0},
		pattern_case{"super_laser_quad", SUPER_LASER_INDEX, false, 0, true, 4, {{3, 4}}, 1, -0.75, 0},
		pattern_case{"gauss", GAUSS_INDEX, false, 0, false, 51, {{32, 51}}, 1, 0, 30},
		pattern_case{"helix", HELIX_INDEX, false, 0, false, 5, {{33, 5}}, 1, -0.5, 0},
		pattern_case{"phoenix", PHOENIX_INDEX, false, 0, false, 2, {{34, 2}}, 1, -0.5, 0},
		pattern_case{"skarned_laser", LASER_INDEX, true, 0, false, 8, {}, 1, 0.25, 0},
		pattern_case{"skarned_vulcan", VULCAN_INDEX, true, 0, false, 1, {{11, 1}}, 1, 0, 1},
		pattern_case{"skarned_spreadfire", SPREADFIRE_INDEX, true, 0, false, 3, {{12, 3}}, 1, 0.25, 0},
		pattern_case{"skarned_plasma", PLASMA_INDEX, true, 0, false, 3, {{13, 3}}, 0, 0.125, 0},
		pattern_case{"skarned_fusion", FUSION_INDEX, true, 0, false, 2, {{14, 2}}, 2, 0.25, 0},
		pattern_case{"skarned_super_laser_quad", SUPER_LASER_INDEX, true, 0, true, 7, {{3, 7}}, 4, 0.375, 0},
		pattern_case{"skarned_gauss", GAUSS_INDEX, true, 0, false, 51, {{32, 51}}, 1, 0, 150},
		pattern_case{"skarned_helix", HELIX_INDEX, true, 0, false, 3, {{33, 3}}, 1, 0.125, 0},
		pattern_case{"skarned_phoenix", PHOENIX_INDEX, true, 0, false, 1, {{34, 1}}, 0, 0.0625, 0}),
	[](const ::testing::TestParamInfo<pattern_case> &i) { return std::string(i.param.name); });

TEST_F(Firing, SkarnedLaserIsOneLevelSixShotAndSevenRainbowShots)
{
	arm();
	ConsoleObject->skarned = 1;
	d_srand(3);
	do_laser_firing_player(1);
	std::map<int, int> types;
	for (int n : weapons())
		++types[Objects[n].id];
	// The total must be eight, the level six shot (type 31) plus seven random ones, and the types
	// must be laser types: 0 to 3, 30 or 31.
	int rainbow = 0;
	for (const auto &[type, count] : types) {
		EXPECT_TRUE(type <= 3 || type == 30 || type == 31) << type;
		rainbow += count;
	}
	EXPECT_EQ(rainbow, 8);
	// At least one, not exactly one, because a random shot may also draw type 31. Indexing the map
	// inserts a zero when the type is absent, so the check then fails cleanly.
	EXPECT_GE(types[31], 1);
}

TEST_F(Firing, TheSkarnedOmegaCannonFiresNoShotAndSweepsTheView)
{
	arm();
	ConsoleObject->skarned = 1;
	Primary_weapon = OMEGA_INDEX;
	// Clearing the messages first ensures that the text read below comes from this firing.
	HUD_clear_messages();
	do_laser_firing_player(1);
	EXPECT_TRUE(weapons().empty());
	EXPECT_EQ(last_hud_message(), "0 robots destroyed");
}

TEST_F(Firing, LaserShotsLeaveFromTheirGunPoints)
{
	arm();
	face({F1_0, 0, 0});
	Players[0].flags |= PLAYER_FLAGS_QUAD_LASERS;
	do_laser_firing_player(1);
	const std::vector<int> made = weapons();
	ASSERT_EQ(made.size(), 4u);
	for (int gun = 0; gun < 4; ++gun) {
		vms_vector want, g;
		vms_matrix m;
		// The orientation matrix takes world vectors into the ship's frame; its transpose turns a
		// gun point, given in the ship's frame, back into world directions before the ship's
		// position is added.
		vm_copy_transpose_matrix(m, ConsoleObject->orient);
		vm_vec_rotate(g, Player_ship->gun_points[gun], m);
		vm_vec_add(want, ConsoleObject->pos, g);
		bool found = false;
		// The order in which the shots are made is left open: a gun passes if some shot lies
		// within two raw units of it, which is rounding only.
		for (int n : made)
			found |= vm_vec_dist(Objects[n].pos, want) < 2;
		EXPECT_TRUE(found) << "gun " << gun;
	}
}

TEST_F(Firing, GaussMakesFiftyOneToFiftyThreeShotsByFirings)
{
	arm();
	for (int nfires : {1, 2, 3, 4}) {
		delete_weapons();
		// Calls the firing itself with its count, so the clock need not move between the passes.
		// One firing gives 51 shots, two give 52, three give 53, and four still give 53.
		do_laser_firing(objnum_of(ConsoleObject), GAUSS_INDEX, 0, 0, nfires);
		EXPECT_EQ(weapons(GAUSS_ID).size(), static_cast<std::size_t>(50 + std::min(nfires, 3))) << nfires;
	}
}

TEST_F(Firing, AShipThatCannotFireOwesEveryFiringAndMakesNoShot)
{
	arm();
	const fix energy = Players[0].energy;
	// Each pass sets one of the two conditions and clears the other, so neither can hide a failure
	// of the other.
	for (const bool dead : {true, false}) {
		SCOPED_TRACE(dead ? "dead" : "spectating");
		Player_is_dead = dead;
		Players[0].spectator_flags = dead ? 0 : PLAYER_FLAGS_SPECTATING;
		// Three firings due come back as three owed, with no energy taken.
		EXPECT_EQ(do_laser_firing_player(3), 3);
		EXPECT_TRUE(weapons().empty());
		EXPECT_EQ(Players[0].energy, energy);
	}
}

TEST_F(Firing, TheFirstFiringAfterAPauseIsImmediate)
{
	arm();
	// The next firing time is put ten seconds ahead, so a shot now can come only from the pause
	// rule and not from an expired timer.
	Next_laser_fire_time = GameTime64 + 10 * F1_0;
	// Three frames since the last shot count as a pause. The second call below comes one frame
	// after a shot, which counts as the trigger held.
	Last_laser_fired_time = GameTime64 - 3 * FrameTime;
	do_laser_firing_player(1);
	EXPECT_FALSE(weapons().empty());
	// Held on: the next shot waits for the refire time.
	delete_weapons();
	GameTime64 += FrameTime;
	do_laser_firing_player(1);
	EXPECT_TRUE(weapons().empty());
}

// Shots over two seconds of fire held, at a frame length.
int shots_in_two_seconds(int slot, fix frame_time)
{
	FrameTime = frame_time;
	Primary_weapon = slot;
	// Ample energy and rounds keep the count limited by the timer alone: 100 units pay for 200
	// laser firings at 0.5 each.
	Players[0].energy = 100 * F1_0;
	Players[0].primary_ammo[VULCAN_INDEX] = 10000;
	int shots = 0;
	const fix64 end = GameTime64 + 2 * F1_0;
	// At F1_0 / 30 a frame is 2184 raw units, so two seconds (131072) take 61 passes; at F1_0 /
	// 120 a frame is 546 and they take 241.
	for (; GameTime64 < end; GameTime64 += FrameTime) {
		do_laser_firing_player(1);
		shots += static_cast<int>(combat::weapons().size());
		// Deleting the shots after each frame makes the next count hold new ones only, and keeps
		// the object table from filling up.
		combat::delete_weapons();
	}
	return shots;
}

TEST_F(Firing, FireRatesAgreeAtShortAndLongFrames)
{
	arm();
	for (int slot : {LASER_INDEX, VULCAN_INDEX, PLASMA_INDEX}) {
		// Both runs start from the same clock with the last shot 100 seconds in the past, so the
		// second inherits no wait from the first.
		Last_laser_fired_time = Next_laser_fire_time = 0;
		GameTime64 = 100 * F1_0;
		const int at30 = shots_in_two_seconds(slot, F1_0 / 30);
		Last_laser_fired_time = Next_laser_fire_time = 0;
		GameTime64 = 100 * F1_0;
		const int at120 = shots_in_two_seconds(slot, F1_0 / 120);
		// Without this floor, two runs that fired nothing would agree and pass the comparison
		// below.
		EXPECT_GT(at30, 2) << slot;
		// The frame length may shift where the first and last firings fall, so the counts may
		// differ by two firings' worth of shots.
		EXPECT_NEAR(at30, at120, Weapon_info[Primary_weapon_to_weapon_info[slot]].shots_per_firing * 2) << slot;
	}
}

TEST_F(Firing, ShortOfEnergyTheLaserIsAutoselectedAndNothingFires)
{
	arm();
	Primary_weapon = PLASMA_INDEX;
	// With just these two weapons owned, the laser is the one possible replacement for plasma.
	Players[0].primary_weapons = HAS_PRIMARY_FLAG(LASER_INDEX) | HAS_PRIMARY_FLAG(PLASMA_INDEX);
	// A quarter unit is below the half unit that a plasma firing costs, so the shot cannot be paid
	// for. The call spends itself on the change of weapon and makes no laser shot either.
	Players[0].energy = F1_0 / 4;
	do_laser_firing_player(1);
	EXPECT_EQ(Primary_weapon, LASER_INDEX);
	EXPECT_TRUE(weapons().empty());
}

TEST_F(Firing, ZeroShotsPerFiringChargesAsOne)
{
	arm();
	// Type 0 is what the laser slot fires at laser level 0. With its count zeroed, the full
	// energy_cost must still be charged once, neither dropped nor divided by zero.
	Weapon_info[0].shots_per_firing = 0;
	const fix before = Players[0].energy;
	do_laser_firing_player(1);
	EXPECT_EQ(before - Players[0].energy, Weapon_info[0].energy_cost);
}

// The fire message of a multiplayer game, as its sender logs it.
struct message_case {
	const char *name;
	int slot;
	bool quad;
	fix fusion_charge;
	// The numbers after the name begin with slot, laser level, flags and count. The level is 2 in
	// each row because the test sets it so, even for weapons that are not lasers.
	std::vector<std::string> messages;  // over two firings
};

void PrintTo(const message_case &c, std::ostream *os)
{
	*os << c.name;
}

class FireMessages : public Firing, public ::testing::WithParamInterface<message_case> {};

// Fires twice because some patterns keep a turn between firings, which shows up as flags that
// differ from the first message to the second.
TEST_P(FireMessages, CarryTheSlotLevelFlagsAndCount)
{
	const message_case &c = GetParam();
	arm();
	Game_mode = GAME_MODE_NETWORK;
	if (c.quad)
		Players[0].flags |= PLAYER_FLAGS_QUAD_LASERS;
	Players[0].laser_level = 2;
	Primary_weapon = c.slot;
	start_log();
	for (int i = 0; i < 2; ++i) {
		// Set again for each firing, so the second message does not depend on what the first
		// firing left in the charge.
		Fusion_charge = c.fusion_charge;
		// Moving both times to the present makes the firing due at once, with no backlog from the
		// ten seconds added below.
		Last_laser_fired_time = Next_laser_fire_time = GameTime64;
		do_laser_firing_player(1);
		delete_weapons();
		GameTime64 += 10 * F1_0;
	}
	EXPECT_EQ(logged("multi_send_fire"), c.messages);
}

// The flags are 1 for quad lasers, 0 then 2 as spreadfire turns, and 4 then 8 as helix turns. A
// fusion charge of 3 units, 196608 raw, appears as 48, the raw value divided by 4096.
INSTANTIATE_TEST_SUITE_P(
	Slots, FireMessages,
	::testing::Values(
		message_case{"quad_laser", LASER_INDEX, true, 0, {"multi_send_fire 0 2 1 1 -1", "multi_send_fire 0 2 1 1 -1"}},
		message_case{"spreadfire_turns", SPREADFIRE_INDEX, false, 0,
		             {"multi_send_fire 2 2 0 1 -1", "multi_send_fire 2 2 2 1 -1"}},
		message_case{"helix_turns", HELIX_INDEX, false, 0, {"multi_send_fire 7 2 4 1 -1", "multi_send_fire 7 2 8 1 -1"}},
		message_case{"fusion_charge", FUSION_INDEX, false, 3 * F1_0,
		             {"multi_send_fire 4 2 48 1 -1", "multi_send_fire 4 2 48 1 -1"}}),
	[](const ::testing::TestParamInfo<message_case> &i) { return std::string(i.param.name); });

TEST_F(Firing, MissilesAlternateLaunchersAndBombsCountTheirDrops)
{
	arm();
	Game_mode = GAME_MODE_NETWORK;
	player &p = Players[0];
	p.secondary_weapons = HAS_SECONDARY_FLAG(CONCUSSION_INDEX) | HAS_SECONDARY_FLAG(PROXIMITY_INDEX);
	p.secondary_ammo[CONCUSSION_INDEX] = 4;
	p.secondary_ammo[PROXIMITY_INDEX] = 5;
	start_log();
	for (int i = 0; i < 2; ++i)
		do_missile_firing(0);
	const std::vector<int> missiles = weapons(CONCUSSION_ID);
	ASSERT_EQ(missiles.size(), 2u);
	// A pair at 45 degrees up and down, faster by the length of the spread direction.
	const fix vy0 = Objects[missiles[0]].mtype.phys_info.velocity.y, vy1 = Objects[missiles[1]].mtype.phys_info.velocity.y;
	// The product is widened to 64 bits because two fixed-point speeds multiplied can overflow 32.
	// A negative product means that one missile climbs while the other dives.
	EXPECT_LT(static_cast<int64_t>(vy0) * vy1, 0);
	EXPECT_NEAR(vm_vec_mag(Objects[missiles[0]].mtype.phys_info.velocity) /
	                static_cast<double>(Weapon_info[CONCUSSION_ID].speed[Difficulty_level]),
	            1.414, 0.01);
	EXPECT_EQ(p.secondary_ammo[CONCUSSION_INDEX], 2);
	// A missile's message carries 100 where a primary's carries its slot, and its third number, 0
	// then 1, is the launcher taking turns.
	EXPECT_EQ(logged("multi_send_fire"),
	          (std::vector<std::string>{"multi_send_fire 100 0 0 1 -1", "multi_send_fire 100 0 1 1 -1"}));
	// An argument of 1 drops the bomb where 0 fires the missile; five drops use up the five bombs
	// exactly.
	for (int i = 0; i < 5; ++i)
		do_missile_firing(1);
	EXPECT_EQ(weapons(PROXIMITY_ID).size(), 5u);
	EXPECT_EQ(Proximity_dropped, 1);  // 0, 1, 2, 3 and round again
	EXPECT_EQ(p.secondary_ammo[PROXIMITY_INDEX], 0);
}

TEST_F(Firing, EarthshakerAndMegaRecoil)
{
	arm();
	player &p = Players[0];
	for (int slot : {MEGA_INDEX, SMISSILE5_INDEX, SMART_INDEX}) {
		// The ship is stopped before each launch, so the speed read afterwards is this missile's
		// recoil alone. It faces +z, so a push backwards is negative; the smart missile is the
		// control that must give none.
		ConsoleObject->mtype.phys_info.velocity = {0, 0, 0};
		p.secondary_weapons = HAS_SECONDARY_FLAG(slot);
		p.secondary_ammo[slot] = 2;
		Secondary_weapon = slot;
		do_missile_firing(0);
		const fix vz = ConsoleObject->mtype.phys_info.velocity.z;
		if (slot == SMART_INDEX)
			EXPECT_EQ(vz, 0);
		else
			EXPECT_LT(vz, 0) << slot;
	}
}

TEST_F(Firing, FlareCostsItsEnergyAndLivesItsLifetimeWithinASecond)
{
	arm();
	// Starting from the opposite extremes lets the first flare set both bounds.
	fix shortest = INT32_MAX, longest = 0;
	for (int i = 0; i < 40; ++i) {
		const fix before = Players[0].energy;
		Flare_create(ConsoleObject);
		const std::vector<int> flares = weapons(FLARE_ID);
		ASSERT_EQ(flares.size(), 1u);
		EXPECT_EQ(before - Players[0].energy, Weapon_info[FLARE_ID].energy_cost);
		const fix life = Objects[flares[0]].lifeleft;
		shortest = std::min(shortest, life);
		longest = std::max(longest, life);
		EXPECT_TRUE(Objects[flares[0]].mtype.phys_info.flags & PF_STICK);
		delete_weapons();
	}
	EXPECT_GE(shortest, Weapon_info[FLARE_ID].lifetime - F1_0);
	EXPECT_LE(longest, Weapon_info[FLARE_ID].lifetime + F1_0);
	// Forty flares must spread over more than one second of the two-second band around the type's
	// lifetime, which a constant lifetime would not do.
	EXPECT_GT(longest - shortest, F1_0);
}

TEST_F(Firing, OmegaRechargesAfterAThirdOfASecondAtTheCostOfEnergy)
{
	arm();
	Omega_charge = F1_0 / 2;
	// The cannon counts as just fired, so the first frame must leave the charge alone. Half a
	// second later the wait of a third is over and one frame adds a quarter of its length.
	Last_omega_fire_time = static_cast<fix>(GameTime64);
	const fix energy = Players[0].energy;
	omega_charge_frame();
	EXPECT_EQ(Omega_charge, F1_0 / 2);
	GameTime64 += F1_0 / 2;
	omega_charge_frame();
	EXPECT_EQ(Omega_charge, F1_0 / 2 + FrameTime / 4);
	// The price is the charge gained times 732461 in fixed point, about 11.18 units of energy for
	// each unit of charge.
	EXPECT_EQ(energy - Players[0].energy, fixmul(732461, FrameTime / 4));
	// With the cannon taken away, the same call must add nothing, although the wait has long
	// passed.
	Players[0].primary_weapons &= static_cast<uint16_t>(~HAS_PRIMARY_FLAG(OMEGA_INDEX));
	omega_charge_frame();
	EXPECT_EQ(Omega_charge, F1_0 / 2 + FrameTime / 4);
}

TEST_F(Firing, SkarnedHelixPairsFollowTheOrientation)
{
	arm();
	ConsoleObject->skarned = 1;
	const struct {
		int k;
		// Divided by 65536 these are slopes against the forward speed: 4096 is 1/16 to the right,
		// and the row for 2 has equal parts right and up.
		double right, up;  // the second shot's spreads in 1/65536
	} rows[] = {{0, 4096, 0}, {2, 2978, 2978}, {5, -1560, 3855}};
	for (const auto &r : rows) {
		delete_weapons();
		do_laser_firing(objnum_of(ConsoleObject), HELIX_INDEX, 0, r.k << LASER_HELIX_SHIFT, 1);
		const std::vector<int> shots = weapons(HELIX_ID);
		ASSERT_EQ(shots.size(), 3u);
		// Facing +z with the identity: right is +x, up is +y; the pair mirrors through the centre.
		int pairs = 0;
		for (int n : shots) {
			const vms_vector &v = Objects[n].mtype.phys_info.velocity;
			// The centre shot flies straight ahead and has no slope to compare, so it is left out;
			// the count below makes sure that just two shots were not.
			if (v.x == 0 && v.y == 0)
				continue;
			++pairs;
			// The pair mirror each other, so the expected sign follows the side this shot went to:
			// 2978 gives 0.0454 on one side and -0.0454 on the other.
			EXPECT_NEAR(static_cast<double>(v.x) / v.z, (v.x > 0) == (r.right > 0) ? r.right / 65536 : -r.right / 65536,
			            1e-3)
				<< r.k;
			// Cross-multiplying checks that the shot lies on the row's line without dividing by a
			// spread that may be zero. The tolerance grows with the forward speed.
			EXPECT_NEAR(static_cast<double>(v.x) * r.up, static_cast<double>(v.y) * r.right, std::fabs(v.z) * 1e-3) << r.k;
		}
		EXPECT_EQ(pairs, 2) << r.k;
	}
}

TEST_F(Firing, RobotsFireOnlyThroughAClearRayToTheGunPoint)
{
	arm(CORRIDOR);
	vms_vector c;
	compute_segment_center(c, &Segments[0]);
	const int robot = obj_create(OBJ_ROBOT, 0, 0, c, nullptr, 3 * F1_0, CT_NONE, MT_NONE, RT_NONE);
	vms_vector open = c, beyond = c;
	open.x += 5 * F1_0;
	beyond.x -= 15 * F1_0;  // past the corridor's end wall
	const int shot = Laser_create_new_easy({F1_0, 0, 0}, open, robot, 0, 0);
	ASSERT_GE(shot, 0);
	// The shot starts exactly at the given point; with the ray clear, it is not pulled back
	// towards the robot.
	EXPECT_EQ(Objects[shot].pos.x, open.x);
	EXPECT_EQ(Laser_create_new_easy({-F1_0, 0, 0}, beyond, robot, 0, 0), -1);
}

TEST_F(Firing, AGunPointBehindAWallFiresNothing)
{
	arm(CORRIDOR);
	// One unit from the corridor's end wall: facing it, the gun points lie beyond it.
	vms_vector c;
	compute_segment_center(c, &Segments[Highest_segment_index]);
	c.x += 9 * F1_0;
	ConsoleObject->pos = c;
	// The ship's segment must be brought in line with its new position before firing, since the
	// search for a wall starts from the segment it is linked to.
	obj_relink(objnum_of(ConsoleObject), find_point_seg(c, Highest_segment_index));
	face({F1_0, 0, 0});
	EXPECT_EQ(Laser_player_fire(ConsoleObject, 0, 0, 1, 0), -1);
	EXPECT_TRUE(weapons().empty());
	// The same spot facing the other way must fire, which shows that the wall refused the first
	// shot and not the ship's position.
	face({-F1_0, 0, 0});
	EXPECT_GE(Laser_player_fire(ConsoleObject, 0, 0, 1, 0), 0);
	EXPECT_EQ(weapons().size(), 1u);
}

} // namespace
