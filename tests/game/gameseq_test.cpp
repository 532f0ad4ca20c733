// The level start's own rules: which player starts a level keeps, the level's checksum, and the
// game window's input keys.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "combat/robot_defaults.h"
#include "data/robot.h"
#include "game/game.h"
#include "game/gamecntl.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "front/playsave.h"
#include "platform/key.h"
#include "world/level_checksum.h"
#include "world/mine.h"
#include "world/object.h"
#include "world/segment.h"

namespace {

// One segment at the origin, an empty object table.
void one_segment_mine()
{
	// Zero is a valid index for neighbours, walls and objects, so clearing alone would link the
	// segment to itself and to wall 0. The -1 values below mark each of these as absent.
	std::memset(&Segments[0], 0, sizeof Segments[0]);
	for (int16_t &c : Segments[0].children)
		c = -1;
	for (side &s : Segments[0].sides) {
		s.type = SIDE_IS_QUAD;
		s.wall_num = -1;
	}
	Segments[0].objects = -1;
	// The highest index is inclusive, so 0 means one segment and -1 means none.
	Highest_segment_index = 0;
	init_objects();
}

struct starts_case {
	const char *name;
	int game_mode;
	std::vector<uint8_t> types;  // object 0 up; 2 is a robot: a guide-bot
	std::vector<uint8_t> after;  // each object's type afterwards
	// The number of starts kept, which is also how many entries of Players and Player_init are
	// checked.
	int positions;
};

void PrintTo(const starts_case &c, std::ostream *os)
{
	*os << c.name;
}

class PlayerStarts : public ::testing::TestWithParam<starts_case> {
protected:
	void SetUp() override
	{
		one_segment_mine();
		N_robot_types = 2;
		Robot_info[1] = robot_info{};
		Robot_info[1].companion = 1;
	}
	void TearDown() override { Game_mode = GAME_MODE_OVER; }
};

TEST_P(PlayerStarts, KeepsTheStartsOfTheKindOfGameAndDeletesTheRest)
{
	const starts_case &c = GetParam();
	Game_mode = c.game_mode;
	// Object 0 is the table's own player object; the others are made after it.
	Objects[0].type = c.types[0];
	Objects[0].id = c.types[0] == OBJ_ROBOT ? 1 : 0;
	Objects[0].pos = {0, 0, 0};
	for (std::size_t i = 1; i < c.types.size(); ++i) {
		// Each object stands at its own index along x, so a stored start position tells which
		// object it came from.
		const vms_vector at{static_cast<fix>(i) * F1_0, 0, 0};
		const uint8_t type = c.types[i];
		// The expected types are listed by object index, so the objects must land in consecutive
		// slots; otherwise the later checks would compare the wrong ones.
		ASSERT_EQ(obj_create(type, type == OBJ_ROBOT ? 1 : 0, 0, at, nullptr, F1_0, CT_NONE, MT_NONE, RT_NONE),
		          static_cast<int>(i));
	}
	gameseq_init_network_players();
	ASSERT_EQ(NumNetPlayerPositions, c.positions);
	// Counts the surviving starts, which are numbered without gaps. In the first row objects 0 and
	// 4 survive, so object 4 becomes player 1, with id 1 and an x of 4 * F1_0.
	int k = 0;
	for (std::size_t i = 0; i < c.after.size(); ++i) {
		EXPECT_EQ(Objects[i].type, c.after[i]) << "object " << i;
		if (c.after[i] == OBJ_PLAYER && c.types[i] != OBJ_ROBOT) {
			EXPECT_EQ(Players[k].ship_object, static_cast<int>(i));
			EXPECT_EQ(Objects[i].id, k);
			EXPECT_EQ(Player_init[k].pos.x, static_cast<fix>(i) * F1_0);
			++k;
		}
	}
	EXPECT_EQ(ConsoleObject, &Objects[0]);
}

constexpr uint8_t P = OBJ_PLAYER, G = OBJ_GHOST, C = OBJ_COOP, R = OBJ_ROBOT, N = OBJ_NONE;

// A kept start ends as a player object whatever it was before. In the cooperative row the ghost at
// 0 stays as the first, the plain player start and the guide-bot go, and both cooperative starts
// stay, which makes three.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerStarts,
    ::testing::Values(
        starts_case{"single_player_keeps_players_and_ghosts", 0, {P, C, R, 16, G}, {P, N, R, N, P}, 2},
        starts_case{"cooperative_keeps_the_first_and_its_own", GAME_MODE_NETWORK | GAME_MODE_COOP, {G, P, R, C, C},
                    {P, N, N, P, P}, 3},
        starts_case{"anarchy_drops_the_guide_bot", GAME_MODE_NETWORK, {P, R, P}, {P, N, P}, 2},
        // Eight starts fill the table; a ninth is deleted rather than written past it.
        starts_case{"nine_starts", 0, {P, P, P, P, P, P, P, P, P}, {P, P, P, P, P, P, P, P, N}, 8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LevelChecksum, IsStableAndSeesEveryTextureAndLight)
{
	one_segment_mine();
	Segments[0].sides[2].tmap_num = 7;
	Segments[0].sides[4].uvls[3].l = 0x8000;
	const uint16_t base = netmisc_calc_checksum();
	EXPECT_EQ(netmisc_calc_checksum(), base);
	Segments[0].sides[5].tmap_num2 = 1;
	const uint16_t overlay = netmisc_calc_checksum();
	EXPECT_NE(overlay, base);
	// The overlay is put back first, so the next difference comes from the light alone, which is
	// changed by a single unit.
	Segments[0].sides[5].tmap_num2 = 0;
	Segments[0].sides[4].uvls[3].l = 0x8001;
	EXPECT_NE(netmisc_calc_checksum(), base);
	// With no segment to read, both sums stay at 0.
	Highest_segment_index = -1;
	EXPECT_EQ(netmisc_calc_checksum(), 0);
}

// The checksum of a segment of zeros but for its side types, from the byte stream as the level
// lays it out: per side its type, a pad byte and 78 more bytes, then 32 bytes of the segment.
TEST(LevelChecksum, FollowsTheTwoSums)
{
	one_segment_mine();
	// Replaces the -1 values of the helper with zeros, which leaves the side types as the only
	// bytes that are not zero.
	for (side &s : Segments[0].sides)
		s.wall_num = 0;
	for (int16_t &c : Segments[0].children)
		c = 0;
	Segments[0].objects = 0;
	Segments[0].sides[0].type = 3;
	std::vector<uint8_t> bytes;
	for (int i = 0; i < 6; ++i) {
		bytes.push_back(i == 0 ? 3 : 1);
		bytes.insert(bytes.end(), 79, 0);
	}
	bytes.insert(bytes.end(), 32, 0);
	unsigned sum1 = 0, sum2 = 0;
	for (const uint8_t b : bytes) {
		// The first sum is kept within 0 to 254 at every byte, while the second is reduced only at
		// the end. Over 512 bytes the second stays below 512 * 255, well within an unsigned.
		sum1 += b;
		if (sum1 > 254)
			sum1 -= 255;
		sum2 += sum1;
	}
	// The first sum forms the high byte. Here it ends at 3 + 5 * 1 = 8 and the second at 2896,
	// which leaves 91 modulo 255, so the checksum is 8 * 256 + 91 = 2139.
	EXPECT_EQ(netmisc_calc_checksum(), sum1 * 256 + sum2 % 255);
	EXPECT_EQ(sum1, 8u);
}

// Robot shields by kind, level and difficulty; strength 80.0 throughout.
struct shields_case {
	const char *name;
	int kind;  // 0 plain, 1 thief, 2 guide-bot, 3 boss
	int level;
	int difficulty;
	fix shields;
};

void PrintTo(const shields_case &c, std::ostream *os)
{
	*os << c.name;
}

class RobotShields : public ::testing::TestWithParam<shields_case> {
protected:
	// Both globals are read by other tests too, so the last row's level and difficulty must not
	// remain.
	void TearDown() override
	{
		Current_level_num = 0;
		Difficulty_level = 0;
	}
};

TEST_P(RobotShields, FollowTheKindTheLevelAndTheDifficulty)
{
	const shields_case &c = GetParam();
	N_robot_types = 1;
	Robot_info[0] = robot_info{};
	Robot_info[0].strength = 80 * F1_0;
	Robot_info[0].thief = c.kind == 1;
	Robot_info[0].companion = c.kind == 2;
	Robot_info[0].boss_flag = c.kind == 3;
	Current_level_num = c.level;
	Difficulty_level = c.difficulty;
	object robot{};
	robot.type = OBJ_ROBOT;
	robot.id = 0;
	copy_defaults_to_robot(&robot);
	EXPECT_EQ(robot.shields, c.shields);
}

// The thief rows fit 80 * (level + 7) / 8 with the sign of the level dropped: level 9 gives 160
// and secret level -3 gives 100. The guide-bot gets three, two and one times its strength at
// difficulties 1, 2 and 4, and a fixed 20000 at 0. The boss falls from 80 to 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, RobotShields,
    ::testing::Values(shields_case{"plain", 0, 9, 4, 80 * F1_0},
                      shields_case{"thief_on_level_9", 1, 9, 2, 160 * F1_0},
                      shields_case{"thief_on_secret_level_3", 1, -3, 2, 100 * F1_0},
                      shields_case{"guide_bot_at_difficulty_0", 2, 1, 0, 20000 * F1_0},
                      shields_case{"guide_bot_at_difficulty_1", 2, 1, 1, 240 * F1_0},
                      shields_case{"guide_bot_at_difficulty_2", 2, 1, 2, 160 * F1_0},
                      shields_case{"guide_bot_at_difficulty_4", 2, 1, 4, 80 * F1_0},
                      shields_case{"boss_at_difficulty_4", 3, 1, 4, 80 * F1_0},
                      shields_case{"boss_at_difficulty_0_halved", 3, 1, 0, 20 * F1_0}),
    [](const auto &info) { return std::string(info.param.name); });

// The game window's keys: what they do, whether they are consumed, and whether the bindings still
// see them.
struct key_case {
	const char *name;
	int key;
	bool dead;
	int consumed;
	// Shows whether the key got as far as the flight bindings; keypad 3 slides right in the
	// default configuration.
	bool move_right_held;
};

void PrintTo(const key_case &c, std::ostream *os)
{
	*os << c.name;
}

class GameKeys : public ::testing::TestWithParam<key_case> {
protected:
	void SetUp() override
	{
		// Brings back the default bindings, on which the keypad 3 rows depend.
		new_player_config();
		Controls = {};
		Player_is_dead = 0;
	}
	void TearDown() override { Player_is_dead = 0; }
};

TEST_P(GameKeys, ActAndReachTheBindingsAsTheyShould)
{
	const key_case &c = GetParam();
	Player_is_dead = c.dead;
	event_record ev{};
	ev.type = EVENT_KEY_COMMAND;
	ev.keycode = c.key;
	EXPECT_EQ(ReadControls(&ev), c.consumed);
	// Checked apart from the return value, since the two can differ: a dead player's keypad 3 is
	// not consumed, yet it must not move the ship.
	EXPECT_EQ(Controls.move_right_held != 0, c.move_right_held);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameKeys,
                         ::testing::Values(key_case{"keypad_3_is_bound", KEY_PAD3, false, 0, true},
                                           key_case{"dead_ships_do_not_fly", KEY_PAD3, true, 0, false},
                                           key_case{"page_up_acts_and_goes_on", KEY_PAGEUP, false, 0, false},
                                           key_case{"end_acts_and_goes_on", KEY_END, false, 0, false},
                                           key_case{"backspace_acts_and_goes_on", KEY_BACKSP, false, 0, false},
                                           key_case{"home_is_consumed", KEY_HOME, false, 1, false},
                                           key_case{"home_while_dead", KEY_HOME, true, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
