// The guide-bot: its release by the blastable wall, its messages, the goal it chooses, finding
// and reaching goals (the paths, the missing and sealed ones, the sound), the command keys with
// markers, its frame's pace, keep-away and visits, the cheat's guide-bot and missiles, and goals
// from saved games.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai_fixture.h"
#include "combat/cntrlcen.h"
#include "combat/escort.h"
#include "combat/powerup.h"
#include "data/powerup_info.h"
#include "front/playsave.h"
#include "platform/key.h"
#include "view/automap.h"
#include "view/hud.h"
#include "world/wall.h"

namespace {

using namespace ai_test;

// The robot id that guide() places and that create_buddy_bot() must give to the robot it makes.
constexpr int GUIDE_BOT = 33;
constexpr int RANGED = 0;

// The HUD messages in order, as plain text. The hook set in SetUp() appends to it, and guide()
// empties it so that a test sees just what follows the level start. It lives outside the fixture
// so that the hook needs no capture.
std::vector<std::string> said;

// Messages as a player reads them: control bytes and their colour bytes left out.
std::string plain(const char *text)
{
	std::string out;
	for (const char *p = text; *p; ++p) {
		if (*p == 1 || *p == 2) {
			// A control byte may be the last one of the text. Stepping then lands on the
			// terminator, and going on would let the loop's own increment run past it. Otherwise
			// the byte stepped onto is dropped whatever its value, so 1, 5, 'A' reads as "A".
			if (!*++p)
				break;
			continue;
		}
		out += *p;
	}
	return out;
}

// Most tests here build a corridor with mine(), place the robot with guide(), then drive the
// escort code by a key, a direct call or a frame. The results are read from what was said, from
// path_of(), from goal_sounds() and from the Escort_ and Buddy_ globals. Those globals outlive a
// test, so TearDown() sets the goals back to -1, which stands for none.
class guide_bot : public ai {
public:
	void SetUp() override
	{
		ai::SetUp();
		said.clear();
		HUD_message_hook = [](int, const char *text) { said.push_back(plain(text)); };
		PlayerCfg = {};
		// The name has to be written after PlayerCfg is cleared, since clearing wipes it; the
		// expected messages begin with it.
		std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", "GUIDE");
		// Starting at 100 seconds leaves room for tests to set times several seconds back without
		// going below zero.
		GameTime64 = 100 * F1_0;
		Num_boss_teleport_segs = 0;
		std::fill(std::begin(MarkerObject), std::end(MarkerObject), -1);
		std::memset(MarkerMessage, 0, sizeof MarkerMessage);
	}
	void TearDown() override
	{
		// The hook goes first, so nothing said while the rest is torn down reaches the list.
		HUD_message_hook = nullptr;
		HUD_clear_messages();
		Buddy_messages_suppressed = 0;
		Looking_for_marker = Last_buddy_key = -1;
		Escort_goal_object = Escort_special_goal = Escort_goal_index = -1;
		Control_center_destroyed = 0;
		Num_boss_teleport_segs = 0;
		ai::TearDown();
	}

	// Turns cell coordinates into a segment number through the cell's centre, so tests need not
	// know how the builder numbers segments. Cells are 20 units wide: cell 4, 1, 0 is looked up at
	// the point 90, 30, 10.
	static int seg(int x, int y = 0, int z = 0) { return find_point_seg(at(x * 20 + 10, y * 20 + 10, z * 20 + 10), 0); }

	// The guide-bot at the cell's centre, found as a level start finds it.
	static int guide(int segnum)
	{
		// The robot must exist before init_buddy_for_level(), which looks for it and stores its
		// number in Buddy_objnum.
		const int n = robot(segnum, GUIDE_BOT);
		init_buddy_for_level();
		EXPECT_EQ(Buddy_objnum, n);
		said.clear();
		return n;
	}

	static int object_at(uint8_t type, int id, int segnum)
	{
		vms_vector c;
		compute_segment_center(c, &Segments[segnum]);
		// Powerups get the control and render types of a powerup; other objects get neither, as
		// they only have to be there to be found.
		const int n = obj_create(type, static_cast<uint8_t>(id), segnum, c, nullptr, units(2),
		                         type == OBJ_POWERUP ? CT_POWERUP : CT_NONE, MT_NONE,
		                         type == OBJ_POWERUP ? RT_POWERUP : RT_NONE);
		EXPECT_GE(n, 0);
		return n;
	}
	static int powerup_at(int id, int segnum) { return object_at(OBJ_POWERUP, id, segnum); }

	// The path is a stretch of the shared Point_segs array, starting at the robot's hide_index and
	// path_length entries long. The segments are copied out, so the result stays valid when a
	// later path is written. A length of zero gives an empty list.
	static std::vector<int> path_of(const object &o)
	{
		std::vector<int> out;
		const ai_static &ai = o.ctype.ai_info;
		for (int i = 0; i < ai.path_length; ++i)
			out.push_back(Point_segs[ai.hide_index + i].segnum);
		return out;
	}

	// Counts over the whole recording, so a test that checks several goals compares the count
	// before and after. The sound must have been started with F1_0 as its second argument to
	// count.
	int goal_sounds() const
	{
		int n = 0;
		for (const sound_test::recorded_call &c : sound.calls)
			n += c.op == "start_sound" && c.args[0] == digi_xlat_sound(SOUND_BUDDY_MET_GOAL) && c.args[1] == F1_0;
		return n;
	}

	// Each message may be the next: the one-second rule is not what these cases look at.
	static void next_second() { GameTime64 += 2 * F1_0; }
};

// A corridor along x; its first cell walled off by a blastable wall.
constexpr const char *WALLED = "cells 0..9 0 0\nwall 0 0 0 +x blastable\n";

TEST_F(guide_bot, behind_a_blastable_wall_it_is_silent_ignores_keys_and_runs_at_a_quarter_second)
{
	mine(WALLED);
	const int g = guide(seg(0));
	EXPECT_EQ(ok_for_buddy_to_talk(), 0);
	buddy_message("hello");
	set_escort_special_goal(KEY_3);
	EXPECT_EQ(Escort_special_goal, -1);
	// The whole list is compared: the "hello" is missing, and the key's answer comes without the
	// "GUIDE: " that buddy_message() puts in front.
	EXPECT_EQ(said, std::vector<std::string>{"GUIDE has not been released."});
	powerup_at(POW_KEY_BLUE, seg(5));
	// Cleared before the call, so a count found afterwards was set by that frame.
	Objects[g].ctype.ai_info.skip_ai_count = 0;
	do_escort_frame(&Objects[g], 150 * F1_0, 0);
	// 0.25 s divided by 1/30 s is 7.5, cut to 7 whole frames.
	EXPECT_EQ(Objects[g].ctype.ai_info.skip_ai_count, 7) << "a quarter second at 1/30 s frames";
	Objects[g].ctype.ai_info.skip_ai_count = 0;
	do_escort_frame(&Objects[g], 90 * F1_0, 0);
	EXPECT_EQ(Objects[g].ctype.ai_info.skip_ai_count, 0) << "near the player it runs each frame";
	EXPECT_EQ(said.size(), 1u) << said.back();

	// Blasted, it talks, and goes for the key.
	for (int w = 0; w < Num_walls; ++w)
		Walls[w].flags |= WALL_BLASTED;
	EXPECT_EQ(ok_for_buddy_to_talk(), 1);
	next_second();
	// Counted as just seen, or the guide-bot might turn back for the player instead of choosing a
	// goal.
	Buddy_last_seen_player = GameTime64;
	do_escort_frame(&Objects[g], 30 * F1_0, 1);
	EXPECT_EQ(Objects[g].ctype.ai_info.skip_ai_count, 0);
	ASSERT_FALSE(said.empty());
	EXPECT_EQ(said.back(), "GUIDE: Finding BLUE KEY");
}

TEST_F(guide_bot, a_neighbours_blastable_wall_also_holds_it_and_no_guide_bot_says_so)
{
	mine("cells 0..9 0 0\nwall 1 0 0 +x blastable\n");
	guide(seg(0));
	// The robot is in cell 0 and the wall on the far side of cell 1, so the check must look one
	// segment beyond its own.
	EXPECT_EQ(ok_for_buddy_to_talk(), 0) << "the wall is on the next segment's side";
	obj_delete(Buddy_objnum);
	// The search has to run again after the deletion for Buddy_objnum to become -1.
	init_buddy_for_level();
	EXPECT_EQ(Buddy_objnum, -1);
	set_escort_special_goal(KEY_1);
	EXPECT_EQ(said, std::vector<std::string>{"No Guide-Bot in mine."});
}

TEST_F(guide_bot, messages_carry_the_name_keep_a_second_apart_and_go_quiet_when_asked)
{
	mine("cells 0..3 0 0\n");
	guide(seg(0));
	buddy_message("one %d", 1);
	ASSERT_EQ(said.size(), 1u);
	EXPECT_EQ(said[0], "GUIDE: one 1");
	GameTime64 += F1_0;
	buddy_message("two");
	// Exactly one second is still too soon. The message gets through one tick later, so the
	// comparison is strict.
	EXPECT_EQ(said.size(), 1u) << "within a second of the last";
	GameTime64 += 1;
	buddy_message("three");
	EXPECT_EQ(said.back(), "GUIDE: three");

	Last_buddy_message_time = 0;  // how callers force a message through
	buddy_message("forced");
	EXPECT_EQ(said.back(), "GUIDE: forced");

	next_second();
	Buddy_messages_suppressed = 1;
	// Two separate reasons for silence are tried in turn, the suppress flag and then a network
	// game, with the first lifted before the second is set. Either one letting "hidden" through
	// would change the last message.
	buddy_message("hidden");
	Buddy_messages_suppressed = 0;
	Game_mode = GAME_MODE_NETWORK;
	buddy_message("hidden");
	Game_mode = 0;
	EXPECT_EQ(said.back(), "GUIDE: forced");
	// A time left from a longer level does not silence it.
	Last_buddy_message_time = GameTime64 + 500 * F1_0;
	buddy_message("new level");
	EXPECT_EQ(said.back(), "GUIDE: new level");

	// The name is data, never a format: a name full of conversions reaches the HUD whole (which
	// shows each % as a blank).
	std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", "%s%n%s%n");
	next_second();
	buddy_message("safe");
	ASSERT_FALSE(said.empty());
	EXPECT_EQ(said.back(), " s n s n: safe");
}

TEST_F(guide_bot, chooses_missing_keys_then_the_boss_or_reactor_then_the_exit)
{
	// A yellow key sealed behind a closed wall still counts: it lies in the mine.
	mine("cells 0..9 0 0\ncells 4 1 0\nwall 4 0 0 +y closed\nexit 9 0 0 +x\n");
	guide(seg(1));
	powerup_at(POW_KEY_BLUE, seg(5));
	powerup_at(POW_KEY_GOLD, seg(4, 1));
	struct row {
		uint32_t keys;
		int teleport_segs, reactor_destroyed, special, goal;
	};
	// Each of the first rows moves one step down the order of choice. In the third the red key is
	// not held, but none lies in the mine, so it is passed over. Boss teleport segments turn the
	// reactor into the boss, a destroyed reactor outranks both, and a goal set by the player
	// leaves the automatic choice at -1.
	const row rows[] = {
	    {0, 0, 0, -1, GUIDE_GOAL_BLUE_KEY},
	    {PLAYER_FLAGS_BLUE_KEY, 0, 0, -1, GUIDE_GOAL_YELLOW_KEY},
	    {PLAYER_FLAGS_BLUE_KEY | PLAYER_FLAGS_GOLD_KEY, 0, 0, -1, GUIDE_GOAL_REACTOR},  // no red key lies about
	    {PLAYER_FLAGS_BLUE_KEY | PLAYER_FLAGS_GOLD_KEY, 3, 0, -1, GUIDE_GOAL_BOSS},
	    {PLAYER_FLAGS_ALL_KEYS, 3, 1, -1, GUIDE_GOAL_EXIT},
	    {0, 0, 0, GUIDE_GOAL_SHIELD, -1},
	};
	for (const row &r : rows) {
		Players[0].flags = r.keys;
		Num_boss_teleport_segs = r.teleport_segs;
		Control_center_destroyed = r.reactor_destroyed;
		Escort_special_goal = r.special;
		EXPECT_EQ(escort_set_goal_object(), r.goal) << r.keys << " " << r.teleport_segs << " " << r.reactor_destroyed;
	}
}

TEST_F(guide_bot, finds_reaches_and_rings_then_takes_the_next_key)
{
	mine("cells 0..9 0 0\nexit 9 0 0 +x\n");
	const int g = guide(seg(1));
	const int blue = powerup_at(POW_KEY_BLUE, seg(6));
	const int red = powerup_at(POW_KEY_RED, seg(3));
	ship_at(seg(9));
	Believed_player_seg = seg(9);

	// The choice is only returned, so the caller stores it; escort_create_path_to_goal() then
	// works from Escort_goal_object.
	Escort_goal_object = escort_set_goal_object();
	escort_create_path_to_goal(&Objects[g]);
	EXPECT_EQ(said.back(), "GUIDE: Finding BLUE KEY");
	// For a goal that is an object, the index is its object number.
	EXPECT_EQ(Escort_goal_index, blue);
	EXPECT_EQ(Ai_local_info[g].mode, AIM_GOTO_OBJECT);
	std::vector<int> p = path_of(Objects[g]);
	ASSERT_FALSE(p.empty());
	EXPECT_EQ(p.back(), seg(6));

	// Something else picked up: no sound, the goal stands.
	detect_escort_goal_accomplished(red);
	EXPECT_EQ(goal_sounds(), 0);
	EXPECT_EQ(Escort_goal_object, GUIDE_GOAL_BLUE_KEY);
	// The right object rings once and clears both the goal and its index, so a new goal can be
	// chosen.
	detect_escort_goal_accomplished(blue);
	EXPECT_EQ(goal_sounds(), 1);
	EXPECT_EQ(Escort_goal_object, -1);
	EXPECT_EQ(Escort_goal_index, -1);

	// The flag stops the blue key from being chosen again, and the deletion takes it out of the
	// mine as a real pickup would.
	Players[0].flags |= PLAYER_FLAGS_BLUE_KEY;
	obj_delete(blue);
	next_second();
	Escort_goal_object = escort_set_goal_object();
	escort_create_path_to_goal(&Objects[g]);
	EXPECT_EQ(said.back(), "GUIDE: Finding RED KEY");
	p = path_of(Objects[g]);
	ASSERT_FALSE(p.empty());
	EXPECT_EQ(p.back(), seg(3));

	// No reactor stands: the exit once the reactor is gone.
	Players[0].flags |= PLAYER_FLAGS_ALL_KEYS;
	obj_delete(red);
	// This flag sends the choice on to the exit; with it clear, holding the keys would lead to the
	// reactor.
	Control_center_destroyed = 1;
	next_second();
	Escort_goal_object = escort_set_goal_object();
	escort_create_path_to_goal(&Objects[g]);
	EXPECT_EQ(said.back(), "GUIDE: Finding EXIT");
	p = path_of(Objects[g]);
	ASSERT_FALSE(p.empty());
	// The exit is a side of cell 9, so the path ends in that segment.
	EXPECT_EQ(p.back(), seg(9));
}

// The energy powerup lies off the corridor behind the side given; the guide-bot is in cell 1.
struct reach_case {
	const char *side;    // the wall line, or "" for an open side
	int found;           // 1 found, -2 cannot be reached
	const char *message;
};

// Joins the guide-bot fixture to a parameter, so one test body runs for each kind of side.
class reach : public guide_bot, public ::testing::WithParamInterface<reach_case> {};

TEST_P(reach, goals_behind_sealed_sides_cannot_be_reached)
{
	const reach_case c = GetParam();
	mine(std::string("cells 0..5 0 0\ncells 4 1 0\n") + c.side);
	const int g = guide(seg(1));
	const int energy = powerup_at(POW_ENERGY, seg(4, 1));
	const int r = exists_in_mine(seg(1), OBJ_POWERUP, POW_ENERGY, -1);
	// A search that succeeds returns the object's number, known only once the powerup is made, so
	// the table holds 1 in its place.
	EXPECT_EQ(r, c.found == 1 ? energy : c.found);
	set_escort_special_goal(KEY_1);
	// The key press has just spoken, so the clock moves on to let the path's own message through.
	next_second();
	escort_create_path_to_goal(&Objects[g]);
	EXPECT_EQ(said.back(), c.message);
	if (c.found == 1)
		EXPECT_EQ(path_of(Objects[g]).back(), seg(4, 1));
	else {
		// A goal that cannot be reached is given up, both as the player's wish and as the current
		// goal, so it is not tried again on the next frame.
		EXPECT_EQ(Escort_special_goal, -1);
		EXPECT_EQ(Escort_goal_object, -1);
	}
}

// An open side and an ordinary door let the guide-bot through. A closed wall and a buddyproof door
// seal the cell, and the powerup behind them is reported as out of reach, not as missing.
INSTANTIATE_TEST_SUITE_P(sides, reach,
                         ::testing::Values(reach_case{"", 1, "GUIDE: Finding ENERGY"},
                                           reach_case{"door 4 0 0 +y\n", 1, "GUIDE: Finding ENERGY"},
                                           reach_case{"wall 4 0 0 +y closed\n", -2, "GUIDE: Can't reach ENERGY."},
                                           reach_case{"door 4 0 0 +y buddyproof\n", -2, "GUIDE: Can't reach ENERGY."}));

TEST_F(guide_bot, what_the_mine_search_matches)
{
	mine("cells 0..5 0 0\nspecial 4 0 0 energy\n");
	guide(seg(0));
	// The arguments are the start segment, type, id and special goal, with -1 where a value does
	// not matter. An energy centre is a segment, so here the result is a segment number and not an
	// object number.
	EXPECT_EQ(exists_in_mine(seg(0), ESCORT_ENERGY_CENTER_TYPE, -1, -1), seg(4));
	EXPECT_EQ(exists_in_mine(seg(0), OBJ_POWERUP, POW_SHIELD_BOOST, -1), ESCORT_NONE_IN_MINE);
	// The guide-bot is no robot to be found; another is.
	EXPECT_EQ(exists_in_mine(seg(0), OBJ_ROBOT, -1, -1), ESCORT_NONE_IN_MINE);
	const int carrier = robot(seg(3), RANGED);
	EXPECT_EQ(exists_in_mine(seg(0), OBJ_ROBOT, -1, -1), carrier);
	// A robot carrying a shield counts as a shield.
	Objects[carrier].contains_type = OBJ_POWERUP;
	Objects[carrier].contains_id = POW_SHIELD_BOOST;
	Objects[carrier].contains_count = 1;
	EXPECT_EQ(exists_in_mine(seg(0), OBJ_POWERUP, POW_SHIELD_BOOST, -1), carrier);
	// The contents' type and id stay set, but a count of zero means the robot carries nothing.
	Objects[carrier].contains_count = 0;
	EXPECT_EQ(exists_in_mine(seg(0), OBJ_POWERUP, POW_SHIELD_BOOST, -1), ESCORT_NONE_IN_MINE);
	// The player's drops by their flag, whatever they are.
	const int drop = powerup_at(POW_ENERGY, seg(2));
	EXPECT_EQ(exists_in_mine(seg(0), -1, -1, GUIDE_GOAL_PLAYER_DROPS), ESCORT_NONE_IN_MINE);
	Objects[drop].flags |= OF_PLAYER_DROPPED;
	EXPECT_EQ(exists_in_mine(seg(0), -1, -1, GUIDE_GOAL_PLAYER_DROPS), drop);
}

TEST_F(guide_bot, a_missing_goal_is_named_and_cleared)
{
	mine("cells 0..5 0 0\n");
	const int g = guide(seg(0));
	struct row {
		int key;
		const char *message;
	};
	for (const row r : {row{KEY_3, "GUIDE: No SHIELD in mine."}, row{KEY_2, "GUIDE: No ENERGYCEN in mine."},
	                    row{KEY_6, "GUIDE: No HOSTAGES in mine."}, row{KEY_9, "GUIDE: No EXIT in mine."}}) {
		set_escort_special_goal(r.key);
		next_second();
		escort_create_path_to_goal(&Objects[g]);
		// The path's message must have replaced the one from the key. Its names are other ones:
		// ENERGYCEN here, where the key says ENERGY CENTER.
		EXPECT_EQ(said.back(), r.message);
		EXPECT_EQ(Escort_special_goal, -1);
		EXPECT_EQ(Escort_goal_object, -1);
		HUD_clear_messages();
	}
}

TEST_F(guide_bot, reach_rules)
{
	mine("cells 0..5 0 0\n");
	guide(seg(0));
	// Called for the release state it leaves behind, without which no goal would count as reached;
	// the result is not needed.
	ok_for_buddy_to_talk();
	const int shield_a = powerup_at(POW_SHIELD_BOOST, seg(2));
	const int shield_b = powerup_at(POW_SHIELD_BOOST, seg(3));
	const int energy = powerup_at(POW_ENERGY, seg(3));
	const int burner = powerup_at(36, seg(4));
	struct row {
		int goal, special, index, n;
		bool reached;
	};
	// The goal's index is compared with the object reached, but a match is not always needed. A
	// shield goal accepts another shield, a powerup goal takes an energy powerup, and an
	// afterburner is known by its id even with index -1. Keeping away is never accomplished, even
	// when the numbers agree.
	const row rows[] = {
	    {GUIDE_GOAL_SHIELD, -1, shield_a, shield_a, true},
	    {GUIDE_GOAL_SHIELD, -1, shield_a, shield_b, true},  // another of the same kind
	    {GUIDE_GOAL_SHIELD, -1, shield_a, energy, false},
	    {GUIDE_GOAL_POWERUP, GUIDE_GOAL_POWERUP, shield_a, energy, true},
	    {GUIDE_GOAL_ENERGY_CENTER, GUIDE_GOAL_ENERGY_CENTER, seg(4), ESCORT_ENERGY_CENTER_TAKEN, true},
	    {GUIDE_GOAL_AFTERBURNER, GUIDE_GOAL_AFTERBURNER, -1, burner, true},
	    {GUIDE_GOAL_BOOSTER, GUIDE_GOAL_BOOSTER, -1, burner, false},
	    {GUIDE_GOAL_KEEP_AWAY, GUIDE_GOAL_KEEP_AWAY, shield_a, shield_a, false},
	    // The exit's index is a segment number: an object of that number is no exit.
	    {GUIDE_GOAL_EXIT, -1, shield_b, shield_b, false},
	};
	for (const row &r : rows) {
		Escort_goal_object = r.goal;
		Escort_special_goal = r.special;
		Escort_goal_index = r.index;
		// Sounds from earlier rows stay in the recording, so the difference is what counts.
		const int before = goal_sounds();
		detect_escort_goal_accomplished(r.n);
		EXPECT_EQ(goal_sounds() - before, r.reached ? 1 : 0) << r.goal << " " << r.n;
		EXPECT_EQ(Escort_goal_object == -1, r.reached) << r.goal << " " << r.n;
	}
	// Not released: nothing counts.
	Buddy_allowed_to_talk = 0;
	// No wall holds the guide-bot here, so a fresh check could raise the flag again; taking away
	// the object's type rules that out.
	Objects[Buddy_objnum].type = OBJ_NONE;
	Escort_goal_object = GUIDE_GOAL_SHIELD;
	Escort_special_goal = -1;
	Escort_goal_index = shield_a;
	detect_escort_goal_accomplished(shield_a);
	EXPECT_EQ(Escort_goal_object, GUIDE_GOAL_SHIELD);
}

TEST_F(guide_bot, command_keys_choose_goals_and_a_digit_twice_seeks_its_marker)
{
	mine("cells 0..5 0 0\n");
	guide(seg(0));
	struct row {
		int key, goal;
		const char *message;
	};
	const row rows[] = {
	    {KEY_1, GUIDE_GOAL_ENERGY, "GUIDE: Finding ENERGY"},
	    {KEY_SHIFTED + KEY_2, GUIDE_GOAL_ENERGY_CENTER, "GUIDE: Finding ENERGY CENTER"},
	    {KEY_3, GUIDE_GOAL_SHIELD, "GUIDE: Finding a SHIELD"},
	    {KEY_4, GUIDE_GOAL_POWERUP, "GUIDE: Finding a POWERUP"},
	    {KEY_5, GUIDE_GOAL_ROBOT, "GUIDE: Finding a ROBOT"},
	    {KEY_6, GUIDE_GOAL_HOSTAGE, "GUIDE: Finding a HOSTAGE"},
	    {KEY_7, GUIDE_GOAL_KEEP_AWAY, "GUIDE: Staying away..."},
	    {KEY_8, GUIDE_GOAL_PLAYER_DROPS, "GUIDE: Finding your powerups"},
	    {KEY_9, GUIDE_GOAL_EXIT, "GUIDE: Finding EXIT"},
	    {KEY_I, GUIDE_GOAL_HEATSHIELD, "GUIDE: Finding a heatshield"},
	    {KEY_O, GUIDE_GOAL_BOOSTER, "GUIDE: Finding an afterburner booster"},
	    {KEY_P, GUIDE_GOAL_AFTERBURNER, "GUIDE: Finding an afterburner"},
	};
	for (const row &r : rows) {
		// Starting from some other goal shows that a key press drops whatever was being sought.
		Escort_goal_object = GUIDE_GOAL_BLUE_KEY;
		set_escort_special_goal(r.key);
		EXPECT_EQ(Escort_special_goal, r.goal) << r.key;
		EXPECT_EQ(Escort_goal_object, -1);
		// No time passes between rows, so this also shows that the one-second rule does not hold
		// back a key's answer.
		EXPECT_EQ(said.back(), r.message);
	}
	set_escort_special_goal(KEY_0);
	EXPECT_EQ(Escort_special_goal, -1);

	vms_vector c;
	compute_segment_center(c, &Segments[seg(3)]);
	// Markers are numbered from 0 and keys from 1, so slot 2 belongs to the digit 3.
	MarkerObject[2] = drop_marker_object(c, seg(3), vmd_identity_matrix, 2);
	std::snprintf(MarkerMessage[2], sizeof MarkerMessage[2], "%s", "a very long marker text %n past 24");
	set_escort_special_goal(KEY_3);
	EXPECT_EQ(Looking_for_marker, -1);
	set_escort_special_goal(KEY_3);
	EXPECT_EQ(Looking_for_marker, 2);
	EXPECT_EQ(Escort_special_goal, GUIDE_GOAL_MARKER_1 + 2);
	// The marker's text is cut to 24 characters, the last being the blank after "text", so the
	// "%n" behind it is left out.
	EXPECT_EQ(said.back(), "GUIDE: Finding marker 3: 'a very long marker text '");
	const int g = Buddy_objnum;
	next_second();
	escort_create_path_to_goal(&Objects[g]);
	EXPECT_EQ(Escort_goal_index, MarkerObject[2]);
	EXPECT_EQ(path_of(Objects[g]).back(), seg(3));
	// The third press ends the marker search.
	set_escort_special_goal(KEY_3);
	EXPECT_EQ(Looking_for_marker, -1);
	EXPECT_EQ(Escort_special_goal, GUIDE_GOAL_SHIELD);
	// A digit whose marker was never placed.
	set_escort_special_goal(KEY_4);
	set_escort_special_goal(KEY_4);
	EXPECT_EQ(Looking_for_marker, -1);
	// The whole list is searched, because the key's ordinary goal message may follow the one about
	// the marker.
	EXPECT_NE(std::find(said.begin(), said.end(), "GUIDE: Marker 4 not placed."), said.end());
}

TEST_F(guide_bot, keep_away_makes_a_path_away_from_the_player_every_three_seconds)
{
	mine("cells 0..9 0 0\n");
	const int g = guide(seg(4));
	ship_at(seg(5));
	set_escort_special_goal(KEY_7);
	// Four seconds ago is past the three-second pace, so this frame is due to make a path.
	Escort_last_path_created = GameTime64 - 4 * F1_0;
	do_escort_frame(&Objects[g], 20 * F1_0, 1);
	const std::vector<int> p = path_of(Objects[g]);
	ASSERT_GT(p.size(), 1u);
	for (int s : p)
		EXPECT_NE(s, seg(5));
	EXPECT_EQ(Escort_last_path_created, GameTime64);
	GameTime64 += 2 * F1_0;
	// Emptied by hand as a marker: a new path would give it a length again.
	Objects[g].ctype.ai_info.path_length = 0;
	do_escort_frame(&Objects[g], 20 * F1_0, 1);
	EXPECT_EQ(Objects[g].ctype.ai_info.path_length, 0) << "within three seconds of the last path";
}

TEST_F(guide_bot, unseen_for_four_seconds_it_comes_back_for_the_player)
{
	mine("cells 0..9 0 0\n");
	const int g = guide(seg(1));
	ok_for_buddy_to_talk();
	ship_at(seg(8));
	Believed_player_seg = seg(8);
	// Five seconds unseen is over the limit of four, and the last path to the player is two
	// seconds old, so a new one may be made. The goal's own path is stamped as new to keep it from
	// coming due in the same frame.
	Buddy_last_seen_player = GameTime64 - 5 * F1_0;
	Buddy_last_player_path_created = GameTime64 - 2 * F1_0;
	Last_come_back_message_time = 0;
	Escort_last_path_created = GameTime64;
	// From cell 1 to cell 8 is seven cells of 20 units, hence 140.
	do_escort_frame(&Objects[g], 140 * F1_0, 0);
	EXPECT_EQ(said.back(), "GUIDE: Coming back to get you.");
	EXPECT_EQ(Ai_local_info[g].mode, AIM_GOTO_PLAYER);
	EXPECT_EQ(path_of(Objects[g]).back(), seg(8));
	EXPECT_EQ(Buddy_last_player_path_created, GameTime64);

	// Seen again and nothing sought: the goal comes from the level; the goal drops every 5 s.
	Buddy_last_seen_player = GameTime64;
	Ai_local_info[g].mode = AIM_GOTO_OBJECT;
	// At the start of a ten-step path it is too early for a visit to the player, so the frame goes
	// on to the goal.
	Objects[g].ctype.ai_info.cur_path_index = 0;
	Objects[g].ctype.ai_info.path_length = 10;
	Escort_goal_object = GUIDE_GOAL_REACTOR;
	GameTime64 += 6 * F1_0;
	// Set again after the clock moved; otherwise six seconds would have passed unseen and it would
	// turn back to the player.
	Buddy_last_seen_player = GameTime64;
	do_escort_frame(&Objects[g], 140 * F1_0, 1);
	EXPECT_EQ(Escort_last_path_created, GameTime64);
	EXPECT_EQ(said.back(), "GUIDE: No REACTOR in mine.") << "the dropped goal was chosen again";
}

TEST_F(guide_bot, time_to_visit_player)
{
	mine("cells 0..5 0 0\n");
	const int g = guide(seg(1));
	ship_at(seg(4));
	struct row {
		fix unseen, since_path;
		int mode, segnum, cur, len, visit;
	};
	// On the way to the player, a path made half a second ago is too fresh to replace, while one
	// of two seconds is not. On the way to an object, a visit is due from half the path on: step 5
	// of 10 passes and step 4 does not. In the player's own segment there is nobody to visit.
	const row rows[] = {
	    {5 * F1_0, 2 * F1_0, AIM_GOTO_PLAYER, 1, 0, 10, 1},
	    {5 * F1_0, F1_0 / 2, AIM_GOTO_PLAYER, 1, 0, 10, 0},
	    {F1_0, 2 * F1_0, AIM_GOTO_OBJECT, 1, 5, 10, 1},
	    {F1_0, 2 * F1_0, AIM_GOTO_OBJECT, 1, 4, 10, 0},
	    {F1_0, 2 * F1_0, AIM_GOTO_OBJECT, 4, 5, 10, 0},  // in the player's segment
	};
	for (const row &r : rows) {
		Buddy_last_seen_player = GameTime64 - r.unseen;
		Buddy_last_player_path_created = GameTime64 - r.since_path;
		Ai_local_info[g].mode = r.mode;
		obj_relink(g, seg(r.segnum));
		Objects[g].ctype.ai_info.cur_path_index = static_cast<int16_t>(r.cur);
		Objects[g].ctype.ai_info.path_length = static_cast<int16_t>(r.len);
		EXPECT_EQ(time_to_visit_player(&Objects[g], &Ai_local_info[g], &Objects[g].ctype.ai_info), r.visit)
		    << r.mode << " " << r.cur;
	}
}

TEST_F(guide_bot, a_cheat_makes_a_guide_bot_and_an_angry_one_fires_missiles_for_the_player)
{
	mine("cells 0..5 0 0\n");
	EXPECT_EQ(get_boss_id(), -1);
	// The ship is placed first, since the cheat puts the new robot in the player's segment.
	ship_at(seg(2));
	object *made = create_buddy_bot();
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->id, GUIDE_BOT);
	EXPECT_EQ(made->segnum, seg(2));
	const int g = objnum_of(made);
	// The robot was made after the level start, so the search has to run for the escort code to
	// know it.
	init_buddy_for_level();
	ok_for_buddy_to_talk();

	// A robot 40 units ahead of the guide-bot (+x), and it faces it.
	Objects[g].orient = vmd_identity_matrix;
	vm_vector_2_matrix(Objects[g].orient, {F1_0, 0, 0}, nullptr, nullptr);
	const int target = robot(seg(4), RANGED);
	cheats.buddy_angry = 1;
	GameTime64 = 100 * F1_0;
	// Three seconds since the last missile is more than the two that must lie between them.
	Buddy_last_missile_time = GameTime64 - 3 * F1_0;
	do_buddy_dude_stuff();
	EXPECT_EQ(said.back(), "GUIDE: GAHOOGA!");
	std::vector<int> shots;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_WEAPON)
			shots.push_back(i);
	ASSERT_EQ(shots.size(), 1u);
	const object &m = Objects[shots[0]];
	EXPECT_EQ(m.id, 18);
	// The shot is entered under the player's ship, by type, number and signature, and not under
	// the guide-bot that fired it.
	EXPECT_EQ(m.ctype.laser_info.parent_type, OBJ_PLAYER);
	EXPECT_EQ(m.ctype.laser_info.parent_num, objnum_of(ConsoleObject));
	EXPECT_EQ(m.ctype.laser_info.parent_signature, ConsoleObject->signature);
	EXPECT_EQ(Buddy_last_missile_time, GameTime64);
	GameTime64 += F1_0;
	do_buddy_dude_stuff();
	int weapons = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		weapons += Objects[i].type == OBJ_WEAPON;
	EXPECT_EQ(weapons, 1) << "two seconds between missiles";
	// Facing away, a near robot gets a smart missile.
	vm_vector_2_matrix(Objects[g].orient, {-F1_0, 0, 0}, nullptr, nullptr);
	// Three seconds have now passed since the first missile, so the wait is over and just the
	// facing differs.
	GameTime64 += 2 * F1_0;
	do_buddy_dude_stuff();
	EXPECT_EQ(said.back(), "GUIDE: WHAMMO!");
	EXPECT_LT(vm_vec_dist(Objects[target].pos, Objects[g].pos), 80 * F1_0);
}

TEST_F(guide_bot, saved_goals_out_of_range_are_cleared)
{
	struct row {
		int goal, special, index, kept_goal, kept_special, kept_index;
	};
	// The first row is in range and kept whole. The others show each value falling back to -1, on
	// the low side and the high side; a special goal of 0 counts as out of range too.
	const row rows[] = {
	    {GUIDE_GOAL_BLUE_KEY, GUIDE_GOAL_HEATSHIELD, 5, GUIDE_GOAL_BLUE_KEY, GUIDE_GOAL_HEATSHIELD, 5},
	    {29, 0, -2, -1, -1, -1},
	    {-7, 1000, 1 << 20, -1, -1, -1},
	};
	for (const row &r : rows) {
		Escort_goal_object = r.goal;
		Escort_special_goal = r.special;
		Escort_goal_index = r.index;
		escort_validate_saved_goals();
		EXPECT_EQ(Escort_goal_object, r.kept_goal);
		EXPECT_EQ(Escort_special_goal, r.kept_special);
		EXPECT_EQ(Escort_goal_index, r.kept_index);
	}
}

TEST_F(guide_bot, its_death_marker_bears_its_name)
{
	mine("cells 0..3 0 0\n");
	const int g = guide(seg(2));
	DropBuddyMarker(&Objects[g]);
	ASSERT_GE(MarkerObject[10], 0);
	EXPECT_EQ(Objects[MarkerObject[10]].type, OBJ_MARKER);
	EXPECT_EQ(Objects[MarkerObject[10]].segnum, seg(2));
	EXPECT_STREQ(MarkerMessage[10], "RIP: GUIDE");
	// A second marker must take the place of the first in slot 10, so one marker object remains
	// and the slot points at a live one.
	DropBuddyMarker(&Objects[g]);
	int markers = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		markers += Objects[i].type == OBJ_MARKER;
	EXPECT_EQ(markers, 1) << "the old marker goes";
	EXPECT_EQ(Objects[MarkerObject[10]].type, OBJ_MARKER);
}

} // namespace

namespace {

// Frames as the game runs them: locked in, the guide-bot says nothing; blasted free (the player
// beside it), it goes for
// the blue key, rings when the key is taken, then goes for the red one; never two messages
// within a second.
TEST_F(guide_bot, frames_from_locked_in_to_the_second_key)
{
	mine("cells 0..9 0 0\nwall 0 0 0 +x blastable\n");
	const int g = guide(seg(0));
	const int blue = powerup_at(POW_KEY_BLUE, seg(4));
	powerup_at(POW_KEY_RED, seg(6));
	// Static so that the hook can use it without a capture, and cleared because it would keep its
	// contents if the test ran again.
	static std::vector<fix64> times;
	times.clear();
	// Takes the place of the fixture's hook and adds the time. Both lists are empty at this point,
	// so times[i] belongs to said[i], which the last loop depends on.
	HUD_message_hook = [](int, const char *text) {
		said.push_back(plain(text));
		times.push_back(GameTime64);
	};
	// Ninety frames are three seconds, long enough for several of the quarter-second runs a
	// locked-in guide-bot makes.
	for (int i = 0; i < 90; ++i)
		frame();
	EXPECT_TRUE(said.empty()) << said.front();
	EXPECT_EQ(Objects[g].segnum, seg(0));

	// The player comes and blasts the wall.
	for (int w = 0; w < Num_walls; ++w)
		Walls[w].flags |= WALL_BLASTED;
	ship_at(seg(2));
	std::string trace;
	int frames = 0;
	// Up to 900 frames, or 30 seconds, to reach the key; the trace notes segment and mode once a
	// second for the failure message.
	for (; frames < 30 * 30 && Objects[g].segnum != seg(4); ++frames) {
		frame();
		if (frames % 30 == 0)
			trace += std::to_string(Objects[g].segnum) + " mode " + std::to_string(Ai_local_info[g].mode) + "\n";
	}
	ASSERT_EQ(Objects[g].segnum, seg(4)) << trace;
	ASSERT_FALSE(said.empty()) << trace;
	EXPECT_EQ(said.front(), "GUIDE: Finding BLUE KEY");
	EXPECT_EQ(Escort_goal_index, blue);

	// The player takes the key.
	Players[0].flags |= PLAYER_FLAGS_BLUE_KEY;
	// Reported while the key still exists, since the check is given its object number; the
	// deletion comes after.
	detect_escort_goal_accomplished(blue);
	obj_delete(blue);
	EXPECT_EQ(goal_sounds(), 1);
	// Five seconds at most for the next goal to be chosen, stopping as soon as it is.
	for (int i = 0; i < 5 * 30 && Escort_goal_object != GUIDE_GOAL_RED_KEY; ++i)
		frame();
	EXPECT_EQ(Escort_goal_object, GUIDE_GOAL_RED_KEY);
	EXPECT_NE(std::find(said.begin(), said.end(), "GUIDE: Finding RED KEY"), said.end());
	for (std::size_t i = 1; i < times.size(); ++i)
		EXPECT_GT(times[i] - times[i - 1], F1_0) << said[i - 1] << " then " << said[i];
}

} // namespace
