// The player record's resets at the start of a game, a level and a new ship, and the play-time
// counters.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "fresh_state.h"
#include "combat/weapon.h"
#include "game/game.h"
#include "game/player_stats.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "net/multi.h"
#include "world/object.h"

namespace {

// With F1_0 at 65536 an hour is 235,929,600, which fits a signed 32-bit integer.
constexpr fix HOUR = 3600 * F1_0;
// The flags a new ship loses: invulnerable, flag, full map, ammo rack, converter, quad lasers,
// cloaked, afterburner, headlight and headlight on.
constexpr uint32_t NEW_SHIP_LOSES = 0x1 | 0x10 | 0x40 | 0x80 | 0x100 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000;
// None of these bits is in NEW_SHIP_LOSES, so the two masks can be checked independently on the
// same flags word.
constexpr uint32_t KEYS = 0x2 | 0x4 | 0x8;

// Base of all the player tests. It fills every record with 0xA5 bytes, so a field that a reset
// forgets keeps a value no expectation matches, and a field it must leave alone can be recognised.
class PlayerStats : public ::testing::Test {
protected:
	void SetUp() override
	{
		fresh_game_state();
		Netgame = netgame_info{};
		Difficulty_level = 1;
		StartingShields = 100 * F1_0;
		Current_level_num = 1;
		Network_rejoined = 0;
		// Records of garbage: a reset must set what it owns, whatever was there.
		for (player &p : Players)
			std::memset(&p, 0xA5, sizeof p);
		// The fill also hits ship_object, so a usable index is put back before a reset can follow
		// it into Objects.
		local().ship_object = 0;
		Objects[0].type = OBJ_PLAYER;
	}

	// Looks Player_num up on each call and returns a reference into Players, so writes through it
	// change the global record.
	static player &local() { return Players[Player_num]; }
};

struct lives_case {
	const char *name;
	int game_mode;
	int lives;
};

// GoogleTest finds this overload through the type's namespace and prints the case by name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const lives_case &c, std::ostream *os)
{
	*os << c.name;
}

// The fixture supplies the test base, so only the parameter interface is added; a second test base
// would make the class ambiguous.
class GameStart : public PlayerStats, public ::testing::WithParamInterface<lives_case> {};

TEST_P(GameStart, GivesTheLivesOfTheGameKindAndAFreshRecord)
{
	Game_mode = GetParam().game_mode;
	// Set to the opposite of the expected value, so the 1 checked below can only come from the
	// reset.
	First_secret_visit = 0;
	// This is the fill pattern, -23131 as a signed 16-bit number. Reading it before the call lets
	// the last check show that the reset leaves deaths alone.
	const int16_t deaths = local().deaths;
	init_player_stats_game(Player_num);
	const player &p = local();
	EXPECT_EQ(p.lives, GetParam().lives);
	EXPECT_EQ(p.score, 0);
	EXPECT_EQ(p.last_score, 0);
	EXPECT_EQ(p.level, 1);
	EXPECT_EQ(p.level_time, 0);
	EXPECT_EQ(p.total_time, 0);
	EXPECT_EQ(p.level_hours, 0);
	EXPECT_EQ(p.total_hours, 0);
	EXPECT_EQ(p.killer_object, -1);
	for (int16_t count : {p.killed_total, p.kills_total, p.level_kills, p.total_kills, p.level_robots, p.total_robots,
	                      p.kill_goal_count})
		EXPECT_EQ(count, 0);
	EXPECT_EQ(p.hostages_rescued, 0);
	EXPECT_EQ(p.hostages_total, 0);
	EXPECT_EQ(p.level_hostages, 0);
	EXPECT_EQ(p.laser_level, 0);
	EXPECT_EQ(p.flags, 0u);
	// Only the two lowest bits are cleared: 0xA5A5A5A5 becomes 0xA5A5A5A4, and the other bits keep
	// the fill.
	EXPECT_EQ(p.spectator_flags, 0xA5A5A5A5u & ~3u);
	// The new ship that every game starts with.
	EXPECT_EQ(p.energy, 100 * F1_0);
	EXPECT_EQ(p.shields, 100 * F1_0);
	EXPECT_EQ(p.primary_weapons, 1);
	EXPECT_EQ(p.secondary_weapons, 1);
	EXPECT_EQ(p.homing_distance, -F1_0);
	EXPECT_EQ(First_secret_visit, 1);
	// Deaths count over the whole run.
	EXPECT_EQ(p.deaths, deaths);
}

// The modes build on each other: 0x4, then 0xc, then 0x1c. Only the cooperative one, with 0x10
// added, gives 10 lives, so testing a bit that the anarchy modes share would fail here.
INSTANTIATE_TEST_SUITE_P(Kinds, GameStart,
                         ::testing::Values(lives_case{"single_player", 0, 3}, lives_case{"anarchy", 0x4, 3},
                                           lives_case{"robot_anarchy", 0xc, 3}, lives_case{"cooperative", 0x1c, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

// The secondary weapons and concussion count are the only expectations that differ by case; the
// rest of the test holds for every row.
struct new_ship_case {
	const char *name;
	int game_mode;
	int instagib;
	int difficulty;
	uint16_t secondary_weapons;  // after the new ship, from 0x15 before
	uint16_t concussion;         // after the new ship, from 9 before
};

void PrintTo(const new_ship_case &c, std::ostream *os)
{
	*os << c.name;
}

class NewShip : public PlayerStats, public ::testing::WithParamInterface<new_ship_case> {};

TEST_P(NewShip, ArmsTheShipAndKeepsTheKeys)
{
	const new_ship_case &c = GetParam();
	Game_mode = c.game_mode;
	Netgame.Instagib = c.instagib;
	Difficulty_level = c.difficulty;
	// Differs from the 100 units of energy, so shields taken from the wrong source would show.
	StartingShields = 50 * F1_0;
	player &p = local();
	// All bits are set, so the check below sees both a flag wrongly kept and a flag wrongly
	// cleared.
	p.flags = 0xFFFFFFFF;
	p.secondary_weapons = 0x15;
	p.primary_weapons = 0x3FF;
	for (uint16_t &a : p.secondary_ammo)
		a = 9;
	// The first two flags must go, or the new ship would still count as dying; OF_ATTACHED is
	// there to show that other object flags stay.
	Objects[0].flags = OF_EXPLODING | OF_SHOULD_BE_DEAD | OF_ATTACHED;
	Primary_weapon = 4;
	Secondary_weapon = 2;
	Afterburner_charge = 0;

	init_player_stats_new_ship(Player_num);

	EXPECT_EQ(p.energy, 100 * F1_0);
	EXPECT_EQ(p.shields, 50 * F1_0);
	EXPECT_EQ(p.laser_level, 0);
	EXPECT_EQ(p.primary_weapons, 1);
	EXPECT_EQ(p.secondary_weapons, c.secondary_weapons);
	EXPECT_EQ(p.secondary_ammo[0], c.concussion);
	// Slot 0 is left out because its count depends on the case; the other slots fall from 9 to 0
	// even with Instagib on.
	for (int i = 1; i < MAX_SECONDARY_WEAPONS; ++i)
		EXPECT_EQ(p.secondary_ammo[i], 0) << "slot " << i;
	for (uint16_t a : p.primary_ammo)
		EXPECT_EQ(a, 0);
	// The keys and the two unnamed bits stay; so do the bits above the named ones.
	EXPECT_EQ(p.flags, 0xFFFFFFFFu & ~NEW_SHIP_LOSES);
	EXPECT_EQ(p.flags & KEYS, KEYS);
	EXPECT_EQ(p.cloak_start_time, 0);
	EXPECT_EQ(p.invulnerable_start_time, 0);
	EXPECT_EQ(Objects[0].flags, OF_ATTACHED);
	EXPECT_EQ(Primary_weapon, 0);
	EXPECT_EQ(Secondary_weapon, 0);
	EXPECT_EQ(Afterburner_charge, F1_0);
}

// The concussion counts follow 7 minus the difficulty: 7 at difficulty 0, 3 at 4, and 6 at 1.
INSTANTIATE_TEST_SUITE_P(
	Kinds, NewShip,
	::testing::Values(new_ship_case{"easiest", 0, 0, 0, 1, 7}, new_ship_case{"hardest", 0, 0, 4, 1, 3},
	                  // Instagib keeps the secondary weapons and the concussion missiles as they were.
	                  new_ship_case{"instagib", 0x4, 1, 1, 0x15, 9},
	                  // The switch is a network game's; it lingers in the record after one.
	                  new_ship_case{"instagib_left_from_a_network_game", 0, 1, 1, 1, 6}),
	[](const auto &info) { return std::string(info.param.name); });

// The weapon selection and afterburner charge are globals of the local player, not fields of a
// record. Resetting slot 2 must fill that record and leave the globals as they are; this relies on
// Player_num not being 2.
TEST_F(PlayerStats, AnotherSlotsShipLeavesTheLocalSelectionAlone)
{
	Primary_weapon = 3;
	// No ship object belongs to this slot, so the reset has to work on the record alone.
	Players[2].ship_object = -1;
	init_player_stats_new_ship(2);
	EXPECT_EQ(Primary_weapon, 3);
	EXPECT_EQ(Players[2].energy, 100 * F1_0);
	EXPECT_EQ(Players[2].primary_weapons, 1);
}

// keys_after is compared with the flags masked by KEYS, so it holds key bits only.
struct level_case {
	const char *name;
	int game_mode;
	int secret;
	uint32_t keys_after;
};

void PrintTo(const level_case &c, std::ostream *os)
{
	*os << c.name;
}

class LevelStart : public PlayerStats, public ::testing::WithParamInterface<level_case> {};

// Keys survive a new ship, but a level start takes them (or, in a non-cooperative network game,
// gives all three); a secret level keeps the ship as it is.
TEST_P(LevelStart, KeysAndShipByGameKind)
{
	const level_case &c = GetParam();
	Game_mode = c.game_mode;
	player &p = local();
	p.flags = PLAYER_FLAGS_BLUE_KEY | PLAYER_FLAGS_CLOAKED | PLAYER_FLAGS_QUAD_LASERS;
	p.energy = 10 * F1_0;
	p.cloak_start_time = 5 * F1_0;
	init_player_stats_new_ship(Player_num);
	// Checks the starting point: the new ship must have kept the blue key and no other, or the
	// level-start result would prove nothing.
	ASSERT_EQ(p.flags & KEYS, PLAYER_FLAGS_BLUE_KEY);
	// The new ship has just cleared the cloak and refilled the energy. Both are set again, so that
	// afterwards a kept ship (10 units, cloaked) can be told from a replaced one (100 units, not
	// cloaked).
	p.flags |= PLAYER_FLAGS_CLOAKED;
	p.energy = 10 * F1_0;
	p.cloak_start_time = 5 * F1_0;

	init_player_stats_level(c.secret);
	EXPECT_EQ(p.flags & KEYS, c.keys_after);
	if (c.secret) {
		EXPECT_TRUE(p.flags & PLAYER_FLAGS_CLOAKED);
		EXPECT_EQ(p.energy, 10 * F1_0);
		EXPECT_EQ(p.cloak_start_time, 5 * F1_0);
	} else {
		EXPECT_FALSE(p.flags & PLAYER_FLAGS_CLOAKED);
		EXPECT_EQ(p.energy, 100 * F1_0);
		EXPECT_EQ(p.cloak_start_time, 0);
	}
}

// Cooperative play has the 0x4 bit of anarchy too but gets no keys, so the choice cannot rest on
// that bit alone.
INSTANTIATE_TEST_SUITE_P(Kinds, LevelStart,
                         ::testing::Values(level_case{"single_player", 0, 0, 0},
                                           level_case{"cooperative", 0x1c, 0, 0},
                                           level_case{"anarchy_gives_all_keys", 0x4, 0, KEYS},
                                           level_case{"secret_level_keeps_the_ship", 0, 1, PLAYER_FLAGS_BLUE_KEY}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerStats, LevelStartCountsTheLevelsRobotsAndHostagesIntoTheTotals)
{
	// The totals have to start from 0 here; from the garbage fill, the sums below would be
	// meaningless.
	init_player_stats_game(Player_num);
	player &p = local();
	p.score = 1234;
	p.level_time = 77;
	p.level_hours = 2;
	p.total_time = 99;
	p.hostages_on_board = 3;
	p.level_kills = 4;
	// Three robots stand at 1, 2 and 5, two hostages at 4 and 7. The player, powerup and empty
	// slots must not be counted.
	const uint8_t types[] = {OBJ_PLAYER, OBJ_ROBOT, OBJ_ROBOT, OBJ_POWERUP, OBJ_HOSTAGE, OBJ_ROBOT, OBJ_NONE,
	                         OBJ_HOSTAGE};
	for (int i = 0; i < 8; ++i)
		Objects[i].type = types[i];
	// The highest index is inclusive: the hostage in slot 7 counts, and stopping one short would
	// give 1 instead of 2.
	Highest_object_index = 7;
	Objects[8].type = OBJ_ROBOT;  // beyond the highest index: not in the level
	Current_level_num = 3;
	GameTime64 = 40 * F1_0;

	init_player_stats_level(0);
	init_player_stats_level(0);  // the same level again: the totals grow once more
	EXPECT_EQ(p.last_score, 1234);
	EXPECT_EQ(p.level, 3);
	// The level count is replaced by each call while the total adds up: 3 robots twice leave 3 and
	// 6, and 2 hostages twice leave 2 and 4.
	EXPECT_EQ(p.level_robots, 3);
	EXPECT_EQ(p.total_robots, 6);
	EXPECT_EQ(p.level_hostages, 2);
	EXPECT_EQ(p.hostages_total, 4);
	EXPECT_EQ(p.hostages_on_board, 0);
	EXPECT_EQ(p.level_kills, 0);
	EXPECT_EQ(p.level_time, 0);
	EXPECT_EQ(p.level_hours, 0);
	EXPECT_EQ(p.total_time, 99);
	EXPECT_EQ(p.homing_distance, -F1_0);
	// The fire times become the current game time, not 0, so times from an earlier level cannot
	// hold back the first shot.
	EXPECT_EQ(Next_laser_fire_time, 40 * F1_0);
	EXPECT_EQ(Next_missile_fire_time, 40 * F1_0);
	EXPECT_EQ(Next_flare_fire_time, 40 * F1_0);
	EXPECT_EQ(Last_laser_fired_time, 40 * F1_0);
}

// The counterpart of the test above, where the level time and hours go to 0: with Network_rejoined
// set, the same call leaves both alone.
TEST_F(PlayerStats, RejoiningANetworkGameKeepsTheLevelTime)
{
	init_player_stats_game(Player_num);
	local().level_time = 77;
	local().level_hours = 1;
	Network_rejoined = 1;
	init_player_stats_level(0);
	EXPECT_EQ(local().level_time, 77);
	EXPECT_EQ(local().level_hours, 1);
}

// Values before and after one top-up. Each of the three amounts is raised to a floor and never
// lowered.
struct top_up_case {
	const char *name;
	int instagib;
	fix energy, shields;
	uint16_t concussion;
	fix energy_after, shields_after;
	uint16_t concussion_after;
};

void PrintTo(const top_up_case &c, std::ostream *os)
{
	*os << c.name;
}

class TopUp : public PlayerStats, public ::testing::WithParamInterface<top_up_case> {};

// Difficulty 1 and starting shields 80.0.
TEST_P(TopUp, RaisesWhatIsBelowANewShipsAndKeepsWhatIsAbove)
{
	const top_up_case &c = GetParam();
	// Instagib counts only in a network game, so without this mode the third case would receive
	// missiles.
	Game_mode = 0x4;
	Netgame.Instagib = c.instagib;
	StartingShields = 80 * F1_0;
	// Any value but 0 would do; it shows that the top-up also clears the kill streak counters.
	killstreak = highest_killstreak = last_killed = 5;
	local().energy = c.energy;
	local().shields = c.shields;
	local().secondary_ammo[0] = c.concussion;
	init_ammo_and_energy();
	EXPECT_EQ(local().energy, c.energy_after);
	EXPECT_EQ(local().shields, c.shields_after);
	EXPECT_EQ(local().secondary_ammo[0], c.concussion_after);
	EXPECT_EQ(killstreak, 0);
	EXPECT_EQ(highest_killstreak, 0);
	EXPECT_EQ(last_killed, 0);
}

// At difficulty 1 the missile floor is 7 - 1 = 6, so 2 rises to 6 and 11 stays. With Instagib the
// 2 stays, while energy and shields still rise.
INSTANTIATE_TEST_SUITE_P(
	Cases, TopUp,
	::testing::Values(top_up_case{"below", 0, F1_0, F1_0, 2, 100 * F1_0, 80 * F1_0, 6},
	                  top_up_case{"above", 0, 150 * F1_0, 120 * F1_0, 11, 150 * F1_0, 120 * F1_0, 11},
	                  top_up_case{"instagib_gives_no_missiles", 1, F1_0, F1_0, 2, 100 * F1_0, 80 * F1_0, 2}),
	[](const auto &info) { return std::string(info.param.name); });

struct clock_case {
	const char *name;
	fix before;
	fix frame;
	fix after;
	int8_t hours_after;  // from 0
};

void PrintTo(const clock_case &c, std::ostream *os)
{
	*os << c.name;
}

class PlayTime : public PlayerStats, public ::testing::WithParamInterface<clock_case> {};

TEST_P(PlayTime, CarriesAnHourOnlyPastAWholeHour)
{
	const clock_case &c = GetParam();
	player &p = local();
	// Level and total counters start equal, so one expected pair checks that both carry in the
	// same way.
	p.level_time = p.total_time = c.before;
	p.level_hours = p.total_hours = 0;
	FrameTime = c.frame;
	update_player_stats();
	EXPECT_EQ(p.level_time, c.after);
	EXPECT_EQ(p.level_hours, c.hours_after);
	EXPECT_EQ(p.total_time, c.after);
	EXPECT_EQ(p.total_hours, c.hours_after);
}

// The carry needs a time strictly above the hour: HOUR - 100 + 100 stays at HOUR with 0 hours,
// while HOUR - 10 + 30 is 20 past it and becomes 20 with 1 hour.
INSTANTIATE_TEST_SUITE_P(Cases, PlayTime,
                         ::testing::Values(clock_case{"reaching_the_hour_stays", HOUR - 100, 100, HOUR, 0},
                                           clock_case{"past_the_hour_carries", HOUR, 1, 1, 1},
                                           clock_case{"a_frame_over_the_hour", HOUR - 10, 30, 20, 1},
                                           clock_case{"within_the_hour", 5 * F1_0, 1000, 5 * F1_0 + 1000, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
