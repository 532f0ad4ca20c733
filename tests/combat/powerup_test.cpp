// Powerups taken by the local player, drops from what objects carry, and the connected-segment
// search of network re-drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/text.h"
#include "explosion_fixture.h"
#include "fatal.h"
#include "game/gamepal.h"
#include "level_settle.h"
#include "net/multi.h"
#include "world/gamesave.h"

namespace {

using namespace combat_test;

// Runs the powerup and drop code directly on small mines built for each test, without a game loop.
// Most fixtures let the base world set itself up, then build a mine, place objects by hand and
// call one game function; its return value, the player record and the object table tell what
// happened. The tests go from taking a powerup, through what a dying robot leaves, to the search
// that finds a segment for a re-drop in a network game. Because the code under test works on
// globals, fixtures and loops put back or delete what would disturb the next case.
class Powerup : public world {
protected:
	// The text-table entries these messages use.
	char energy[7] = "Energy", shield[7] = "Shield", boosted[11] = "boosted to", maxed[16] = "%s maxed out!",
	     vulcan_ammo[12] = "Vulcan Ammo", already[13] = "You already", rounds[7] = "rounds",
	     already_are[12] = "You are", cloaked[8] = "cloaked", invulnerable[13] = "invulnerable";
	// Keeps the table's own pointers. The entries installed in SetUp point into this fixture, so
	// the table would dangle after the test if they stayed.
	char *saved[N_TEXT_STRINGS] = {};

	void SetUp() override
	{
		world::SetUp();
		// Must come before the assignments below, or TearDown would restore the fixture's own
		// arrays.
		std::copy(std::begin(Text_string), std::end(Text_string), saved);
		Text_string[18] = energy;
		Text_string[19] = shield;
		Text_string[17] = boosted;
		Text_string[21] = maxed;
		Text_string[24] = vulcan_ammo;
		Text_string[23] = already;
		Text_string[25] = rounds;
		Text_string[26] = already_are;
		Text_string[27] = cloaked;
		Text_string[29] = invulnerable;
		build();
	}
	void TearDown() override
	{
		std::copy(std::begin(saved), std::end(saved), Text_string);
		world::TearDown();
	}

	// Makes a new powerup in segment 0 and hands it straight to do_powerup, without a collision.
	// The result is 1 when the powerup is used up and 0 when it stays. The object is not deleted
	// here, so repeated calls leave several in the mine.
	int take(int id, int count = 0)
	{
		const int n = powerup(id, units(12, 10, 10), 0, count);
		return do_powerup(&Objects[n]);
	}
};

TEST_F(Powerup, EnergyAndShieldsByDifficultyCappedAt200)
{
	struct row {
		int id, level;
		fix start, expected;
		const char *message;
	};
	// The gain shrinks with difficulty: 27 units at level 0, 6 at level 4. From 195 the gain would
	// pass 200, so those rows end at the cap and still count as used.
	const row rows[] = {
		{POW_ENERGY, 0, 100 * F1, 127 * F1, "Energy boosted to 127"},
		{POW_ENERGY, 4, 100 * F1, 106 * F1, "Energy boosted to 106"},
		{POW_ENERGY, 2, 195 * F1, 200 * F1, "Energy boosted to 200"},
		{POW_SHIELD_BOOST, 0, 100 * F1, 127 * F1, "Shield boosted to 127"},
		{POW_SHIELD_BOOST, 1, 195 * F1, 200 * F1, "Shield boosted to 200"},
	};
	for (const row &r : rows) {
		Difficulty_level = r.level;
		// A reference, so the start value goes into the player's record and the later check reads
		// what do_powerup wrote there.
		fix &value = r.id == POW_ENERGY ? Players[0].energy : Players[0].shields;
		value = r.start;
		EXPECT_EQ(take(r.id), 1);
		EXPECT_EQ(value, r.expected) << r.message;
		EXPECT_EQ(last_hud(), r.message);
	}
	// At the cap the pickup is refused instead of being used up for a gain of nothing.
	Players[0].energy = 200 * F1;
	EXPECT_EQ(take(POW_ENERGY), 0);
	EXPECT_EQ(last_hud(), "Energy maxed out!");
}

TEST_F(Powerup, AVulcanPowerupLeavesWhatDoesNotFit)
{
	// Bit 1 marks the vulcan as owned, so the pickup can only give ammunition, kept in
	// primary_ammo[1].
	Players[0].primary_weapons = 1 | 1 << 1;
	Players[0].primary_ammo[1] = 1400;
	const int n = powerup(POW_VULCAN_WEAPON, units(12, 10, 10), 0, 500);
	EXPECT_EQ(do_powerup(&Objects[n]), 0) << "it stays in the mine";
	// The limit is 1568, so 1568 - 1400 = 168 rounds fit and 500 - 168 = 332 stay in the powerup.
	EXPECT_EQ(Objects[n].ctype.powerup_info.count, 332);
	EXPECT_EQ(Players[0].primary_ammo[1], 1568);
	EXPECT_EQ(last_hud(), "Vulcan Ammo!");
	EXPECT_EQ(do_powerup(&Objects[n]), 0) << "nothing more fits";
	EXPECT_EQ(Objects[n].ctype.powerup_info.count, 332);
}

TEST_F(Powerup, InMultiplayerAnOwnedVulcanLeavesAClipBehind)
{
	Game_mode = GAME_MODE_NETWORK;
	Players[0].primary_weapons = 1 | 1 << 1;
	const int n = powerup(POW_VULCAN_WEAPON, units(12, 10, 10), 0, 500);
	EXPECT_EQ(do_powerup(&Objects[n]), 0);
	// 500 - 98 = 402 rounds are taken. The second try takes nothing although 1568 - 402 rounds
	// would still fit, so it is the clip that is held back, not a full magazine.
	EXPECT_EQ(Players[0].primary_ammo[1], 402);
	EXPECT_EQ(Objects[n].ctype.powerup_info.count, 98);
	EXPECT_EQ(do_powerup(&Objects[n]), 0);
	EXPECT_EQ(Objects[n].ctype.powerup_info.count, 98) << "the clip stays for the others";
}

TEST_F(Powerup, FullVulcanAmmoShowsTheLimitInRounds)
{
	// Ammunition is stored in smaller units than the display shows: the stored limit of 1568 reads
	// as 20000, a factor of about 12.76.
	Players[0].primary_ammo[1] = 1568;
	EXPECT_EQ(take(POW_VULCAN_AMMO), 0);
	EXPECT_EQ(last_hud(), "You already 20000 rounds!");
}

TEST_F(Powerup, AnOwnDropWaitsTwoSeconds)
{
	const int n = powerup(POW_MISSILE_1, units(12, 10, 10));
	Objects[n].ctype.powerup_info.flags = PF_SPAT_BY_PLAYER;
	// Both get the same value, so the drop starts with an age of zero.
	Objects[n].ctype.powerup_info.creation_time = GameTime64 = 10 * F1;
	// One fix unit either side of two seconds pins the limit. The successful pickup comes last
	// because the same object serves all three tries.
	for (const auto &[later, used] : {std::pair{F1, 0}, std::pair{2 * F1 - 1, 0}, std::pair{2 * F1 + 1, 1}}) {
		GameTime64 = 10 * F1 + later;
		EXPECT_EQ(do_powerup(&Objects[n]), used) << later;
	}
}

TEST_F(Powerup, KeysStayInAMultiplayerMine)
{
	EXPECT_EQ(take(POW_KEY_RED), 1);
	EXPECT_TRUE(Players[0].flags & PLAYER_FLAGS_RED_KEY);
	EXPECT_EQ(take(POW_KEY_RED), 0) << "held already";
	Game_mode = GAME_MODE_COOP | GAME_MODE_NETWORK;
	// The key is granted although the result is 0: the player gets the flag and the object remains
	// for the others.
	EXPECT_EQ(take(POW_KEY_BLUE), 0);
	EXPECT_TRUE(Players[0].flags & PLAYER_FLAGS_BLUE_KEY);
}

TEST_F(Powerup, ActiveCloakOrInvulnerabilityIsRefusedWithClass13)
{
	for (const auto &[id, flag] : {std::pair{POW_CLOAK, PLAYER_FLAGS_CLOAKED}, std::pair{POW_INVULNERABILITY, PLAYER_FLAGS_INVULNERABLE}}) {
		EXPECT_EQ(take(id), 1);
		EXPECT_TRUE(Players[0].flags & flag);
		// Read after the successful pickup, so its own message is not counted. The first refusal
		// then adds one message and the second adds none.
		const int before = HUD_nmessages;
		EXPECT_EQ(take(id), 0);
		EXPECT_EQ(HUD_nmessages, before + 1);
		EXPECT_EQ(take(id), 0);
		EXPECT_EQ(HUD_nmessages, before + 1) << "class 13 is not repeated";
	}
}

TEST_F(Powerup, ANearerPlayerTakesItInMultiplayer)
{
	Game_mode = GAME_MODE_NETWORK;
	N_players = 2;
	const int other = obj_create(OBJ_PLAYER, 1, 0, units(12.5, 10, 10), nullptr, F1, CT_NONE, MT_PHYSICS, RT_POLYOBJ);
	// The reset comes first, since it would wipe the connection state and ship number set below.
	Players[1] = {};
	Players[1].connection_state = CONNECT_PLAYING;
	Players[1].ship_object = other;
	// The other ship is half a unit from the powerup and counts as alive with positive shields.
	// Below zero it is ignored, and the local player gets the powerup from the same place.
	Objects[other].shields = F1;
	const int n = powerup(POW_MISSILE_1, units(13, 10, 10));
	EXPECT_EQ(do_powerup(&Objects[n]), 0);
	Objects[other].shields = -1;
	EXPECT_EQ(do_powerup(&Objects[n]), 1) << "a dead ship is not nearer";
}

TEST_F(Powerup, FramesDriftByObjectNumberAndEndInAFlash)
{
	const int a = powerup(POW_MISSILE_1, units(12, 10, 10));
	const int b = powerup(POW_MISSILE_1, units(14, 10, 10));
	// Neighbouring numbers give one odd and one even object, which the loop needs to see both
	// directions of play.
	ASSERT_EQ(b, a + 1);
	const vclip &vc = Vclip[Powerup_info[POW_MISSILE_1].vclip_num];
	// One clip frame passes per call. The remaining 1 + drift falls to 1 - FrameTime, and adding
	// one clip frame brings it back to 1, so the picture moves by a single step.
	FrameTime = vc.frame_time;
	for (const int n : {a, b}) {
		// One step: what is left covers the drift by the object number.
		Objects[n].rtype.vclip_info.frametime = 1 + FrameTime * (n & 3) / 16;
		// Starting at 1 keeps both neighbours in reach without wrapping: odd objects step back to
		// 0, even ones forward to 2.
		Objects[n].rtype.vclip_info.framenum = 1;
		do_powerup_frame(&Objects[n]);
		EXPECT_EQ(Objects[n].rtype.vclip_info.framenum, n & 1 ? 0 : 2) << n;
	}
	Objects[a].lifeleft = 0;
	const int fireballs = count_of(OBJ_FIREBALL, VCLIP_POWERUP_DISAPPEARANCE);
	do_powerup_frame(&Objects[a]);
	EXPECT_EQ(count_of(OBJ_FIREBALL, VCLIP_POWERUP_DISAPPEARANCE), fireballs + 1);
}

TEST_F(Powerup, AClipWithoutFramesOrTimeDoesNotHang)
{
	const int n = powerup(POW_MISSILE_1, units(12, 10, 10));
	const int v = Objects[n].rtype.vclip_info.vclip_num;
	// No frames, no frame time and a negative frame time. With the last two, a loop that adds the
	// frame time until the remainder is positive would not end.
	for (const auto &[frames, time] : {std::pair{0, F1 / 10}, std::pair{4, 0}, std::pair{4, -F1}}) {
		Vclip[v].num_frames = frames;
		Vclip[v].frame_time = time;
		Objects[n].rtype.vclip_info.frametime = -F1;
		do_powerup_frame(&Objects[n]);
		EXPECT_LT(Objects[n].rtype.vclip_info.framenum, 4);
	}
}

class Drops : public world {
protected:
	void SetUp() override
	{
		world::SetUp();
		build();
	}
	// Puts a robot in segment 1 with the given contents. The contents fields are signed bytes, so
	// values above 127 would turn negative.
	static int robot_with(int type, int id, int count)
	{
		const int n = robot(7, units(30, 10, 10), 1);
		Objects[n].contains_type = static_cast<int8_t>(type);
		Objects[n].contains_id = static_cast<int8_t>(id);
		Objects[n].contains_count = static_cast<int8_t>(count);
		return n;
	}
};

TEST_F(Drops, EnergyAndShieldsDropHalfTheTimeAt100)
{
	for (const auto &[id, value] : {std::pair{POW_ENERGY, &Players[0].energy}, std::pair{POW_SHIELD_BOOST, &Players[0].shields}}) {
		for (const fix level : {99 * F1, 100 * F1}) {
			*value = level;
			int drops = 0;
			constexpr int tries = 400;
			for (int t = 0; t < tries; ++t) {
				const int n = robot_with(OBJ_POWERUP, id, 1);
				const int e = object_create_egg(&Objects[n]);
				// A negative result means that the drop was suppressed.
				drops += e >= 0;
				if (e >= 0)
					obj_delete(e);
				// Robot and drop are removed each round; 1600 rounds would otherwise fill the
				// object table.
				obj_delete(n);
			}
			if (level < 100 * F1)
				EXPECT_EQ(drops, tries);
			else {
				// Of 400 tries about 200 should drop, with a standard deviation of 10. The bounds
				// of 160 and 240 lie four deviations out, so chance hardly ever breaks them.
				EXPECT_GT(drops, tries / 2 - tries / 10) << id;
				EXPECT_LT(drops, tries / 2 + tries / 10) << id;
			}
		}
	}
}

TEST_F(Drops, RobotCannonsHold196RoundsAndOmegaAFullCharge)
{
	for (const auto &[id, count] : {std::pair{POW_GAUSS_WEAPON, 196}, std::pair{POW_VULCAN_WEAPON, 196},
	                                std::pair{POW_OMEGA_WEAPON, MAX_OMEGA_CHARGE}, std::pair{POW_MISSILE_1, 0}}) {
		const int n = robot_with(OBJ_POWERUP, id, 1);
		const int e = object_create_egg(&Objects[n]);
		ASSERT_GE(e, 0);
		EXPECT_EQ(Objects[e].id, id);
		// The missile row shows that a powerup without ammunition or charge gets a count of zero.
		EXPECT_EQ(Objects[e].ctype.powerup_info.count, count) << id;
	}
}

TEST_F(Drops, ACloakNearbySuppressesACloakDrop)
{
	// Segments 1 (the robot) to 7 in a row: two segments away is near, three is not.
	for (const auto &[cloak_seg, dropped] : {std::pair{3, 0}, std::pair{4, 1}}) {
		const int c = powerup(POW_CLOAK, centre(cloak_seg), cloak_seg);
		const int n = robot_with(OBJ_POWERUP, POW_CLOAK, 1);
		// Changes the robot's contents in place and drops nothing, so the result is read from
		// contents_count's new value.
		maybe_replace_powerup_with_energy(&Objects[n]);
		EXPECT_EQ(Objects[n].contains_count, dropped) << "cloak in segment " << cloak_seg;
		// A cloak left in segment 3 would suppress the drop in the second case too.
		obj_delete(c);
		obj_delete(n);
	}
}

TEST_F(Drops, ADroppedRobotStartsWithACleanAiRecord)
{
	const int slot = obj_allocate();
	obj_free(slot);
	Ai_local_info[slot].mode = 7;
	Ai_local_info[slot].next_fire = 99 * F1;
	Ai_local_info[slot].retry_count = 5;
	const int n = robot_with(OBJ_ROBOT, 3, 1);
	const int r = drop_powerup(OBJ_ROBOT, 3, 1, {0, 0, 0}, Objects[n].pos, Objects[n].segnum);
	ASSERT_GE(r, 0);
	EXPECT_EQ(Objects[r].type, OBJ_ROBOT);
	EXPECT_EQ(Objects[r].shields, Robot_info[3].strength);
	EXPECT_EQ(Objects[r].ctype.ai_info.behavior, 129);
	const ai_local &ai = Ai_local_info[r];
	EXPECT_EQ(ai.mode, 0);
	EXPECT_EQ(ai.next_fire, 0);
	EXPECT_EQ(ai.retry_count, 0);
	// Not everything starts at zero: the new robot is already alert, for three seconds.
	EXPECT_EQ(ai.player_awareness_type, AWARENESS_WEAPON_ROBOT);
	EXPECT_EQ(ai.player_awareness_time, 3 * F1);
}

TEST_F(Drops, OtherTypesAreFatal)
{
	// The call does not return normally; the helper hands back the text of the fatal error. The 3
	// in it is the number of OBJ_HOSTAGE.
	EXPECT_EQ(fatal_message_of([] { drop_powerup(OBJ_HOSTAGE, 0, 1, {0, 0, 0}, units(10, 10, 10), 0); }),
	          "Error: Error: Illegal type (3) in object spawning.\n");
}

class ConnectedSegment : public world {};

TEST_F(ConnectedSegment, ReturnsASegmentExactlyThatManyStepsAwayInABigMine)
{
	build("cells 0..9 0..9 0..9\n");
	// Ten cells along each axis make 1000 segments, which is also the size of the distance table
	// below.
	ASSERT_EQ(Highest_segment_index, 999);
	// The distances by a search of our own.
	std::vector<int> dist(1000, -1);
	std::queue<int> q;
	dist[0] = 0;
	q.push(0);
	// Breadth first, so the first visit to a segment gives its shortest distance. Writing the
	// distance when a segment is queued keeps it from being queued twice.
	while (!q.empty()) {
		const int s = q.front();
		q.pop();
		for (int c : Segments[s].children)
			if (c >= 0 && dist[static_cast<std::size_t>(c)] < 0) {
				dist[static_cast<std::size_t>(c)] = dist[static_cast<std::size_t>(s)] + 1;
				q.push(c);
			}
	}
	// A depth of zero or less gives the start segment itself.
	EXPECT_EQ(pick_connected_segment(ConsoleObject, 0), 0);
	EXPECT_EQ(pick_connected_segment(ConsoleObject, -3), 0);
	// The far corner is 9 + 9 + 9 = 27 steps from segment 0, so 27 is the last depth that exists.
	// The search chooses at random, hence several seeds for each depth.
	for (int depth = 1; depth <= 27; ++depth)
		for (unsigned seed = 1; seed <= 5; ++seed) {
			d_srand(seed);
			const int s = pick_connected_segment(ConsoleObject, depth);
			// Stops here on a failure, since a negative segment would index far outside the table.
			ASSERT_GE(s, 0) << depth;
			EXPECT_EQ(dist[static_cast<std::size_t>(s)], depth) << "seed " << seed;
		}
	EXPECT_EQ(pick_connected_segment(ConsoleObject, 28), -1) << "past the far corner";
}

TEST_F(ConnectedSegment, DoorsThatAPlayerCannotOpenStopTheSearch)
{
	build("cells 0..3 0 0\ndoor 1 0 0 +x locked\n");
	EXPECT_EQ(door_is_openable_by_player(1, 2), 0);
	// Zero means both a closed way and a side without a wall. The search below still passes this
	// side, so a caller must look for a wall before trusting the zero.
	EXPECT_EQ(door_is_openable_by_player(0, 2), 0) << "no wall";
	EXPECT_EQ(pick_connected_segment(ConsoleObject, 1), 1);
	// The segment two steps away lies behind the locked door, and the row has no way round.
	EXPECT_EQ(pick_connected_segment(ConsoleObject, 2), -1);
}

} // namespace

namespace {

class LevelContents : public combat_test::world {};

TEST_F(LevelContents, ContentsNamingNothingAreDroppedWhenTheLevelLoads)
{
	// One robot with valid contents, one with a type that cannot be dropped and one with an id
	// that names no robot.
	qtools::grid_level g = qtools::parse_grid("cells 0..3 0 0\n"
	                                          "object 0 0 0 player\n"
	                                          "object 1 0 0 robot contains_type 7 contains_id 2 contains_count 1\n"
	                                          "object 2 0 0 robot contains_type 3 contains_id 0 contains_count 2\n"
	                                          "object 3 0 0 robot contains_type 2 contains_id 200 contains_count 1\n");
	qtools::settle_level(g.level, qtools::complete_ham());
	mount({{"contents.rl2", g.write().bytes}});
	init_objects();
	// Starts as a failure, so a load that is cut short cannot pass as a success.
	int result = -1;
	ASSERT_EQ(fatal_message_of([&] { result = load_level("contents.rl2"); }), "");
	ASSERT_EQ(result, 0);
	std::vector<int> counts;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT)
			counts.push_back(Objects[i].contains_count);
	EXPECT_EQ(counts, (std::vector<int>{1, 0, 0}));
	EXPECT_NE(mine_test::console_tail(4).find("loses its contents: type 3 id 0"), std::string::npos)
		<< mine_test::console_tail(4);
}

} // namespace

namespace {

class DropSegment : public combat_test::world {
protected:
	void SetUp() override
	{
		world::SetUp();
		build("cells 0..30 0 0\n");
		Game_mode = GAME_MODE_NETWORK | GAME_MODE_TEAM;
		N_players = 2;
		// The other ship stands at the far end, 30 segments from the local one.
		const int other = obj_create(OBJ_PLAYER, 1, 30, centre(30), nullptr, F1, CT_NONE, MT_PHYSICS, RT_POLYOBJ);
		Players[1] = {};
		Players[1].connection_state = CONNECT_PLAYING;
		Players[1].ship_object = other;
		Players[0].ship_object = 0;
	}
	void TearDown() override
	{
		// A limit left above zero would allow re-drops in later tests.
		std::fill(std::begin(MaxPowerupsAllowed), std::end(MaxPowerupsAllowed), 0);
		std::fill(std::begin(PowerupsInMine), std::end(PowerupsInMine), 0);
		world::TearDown();
	}
};

TEST_F(DropSegment, WithEveryoneInOneTeamTheSearchStartsAtTheLocalShip)
{
	// From the local ship in segment 0 no segment is ever far enough by its own depth, so the
	// fall-back at depth 7 decides.
	EXPECT_EQ(choose_drop_segment(), 7);
}

TEST_F(DropSegment, OtherwiseFromAnotherPlayerFarEnoughFromTheLocalShip)
{
	// Without team play the other player becomes a valid start for the search.
	Game_mode = GAME_MODE_NETWORK;
	for (int run = 0; run < 5; ++run) {
		const int s = choose_drop_segment();
		ASSERT_GE(s, 0);
		// Depth d from segment 30 is 20 (30 - d) units from the local ship, far enough while
		// 20 (30 - d) >= 160 + 20 (d - 7): depths 7 to 14.
		EXPECT_GE(s, 16);
		// Depth 7 from segment 30 ends in 23 and depth 14 in 16. At 14 the distance of 320 units
		// meets the 300 needed; at 15 it is 300 against 320.
		EXPECT_LE(s, 23);
	}
}

TEST_F(DropSegment, ARunOutCloakComesBackFarFromTheLocalShipWithinTheMinesLimit)
{
	Game_mode = GAME_MODE_NETWORK;
	Players[0].flags |= PLAYER_FLAGS_CLOAKED;
	Players[0].cloak_start_time = 0;
	// The cloak started at 0, so after 31 seconds it has run out.
	GameTime64 = 31 * F1;
	start_log();
	do_cloak_stuff();
	EXPECT_FALSE(Players[0].flags & PLAYER_FLAGS_CLOAKED);
	EXPECT_EQ(count_of(OBJ_POWERUP, POW_CLOAK), 0) << "the mine holds as many as it may";

	MaxPowerupsAllowed[POW_CLOAK] = 1;
	// The first run-out cleared the flag. The start time is still 0, so the renewed cloak ends at
	// once.
	Players[0].flags |= PLAYER_FLAGS_CLOAKED;
	do_cloak_stuff();
	ASSERT_EQ(count_of(OBJ_POWERUP, POW_CLOAK), 1);
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_POWERUP && Objects[i].id == POW_CLOAK) {
			EXPECT_GE(Objects[i].segnum, 16);
			EXPECT_LE(Objects[i].segnum, 23);
		}
	// The log was opened before the first run-out, so one entry also proves that the refused
	// re-drop sent nothing.
	EXPECT_EQ(logged("multi_send_create_powerup 23").size(), 1u);
}

} // namespace
