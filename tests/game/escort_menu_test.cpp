// The guide-bot's command menu: its text and what opening it clears, its refusals, its keys
// (a command, T, Esc, keys it leaves alone), its drawing, and the rename prompt that writes the
// pilot files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "combat/escort.h"
#include "data/robot.h"
#include "front/playsave.h"
#include "game/escort_menu.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "menu_fixture.h"
#include "pilot_fixture.h"
#include "view/hud.h"
#include "world/object.h"
#include "world/segment.h"
#include "world/wall.h"

namespace {

using namespace menu_test;

// The fixture makes this entry of Robot_info the companion and gives its number to Objects[1] as
// id. N_robot_types becomes 34 so that the index stays in range.
constexpr int GUIDE_BOT = 33;
// HUD messages in the order they arrive, kept at namespace level so that the hook's lambda can
// reach them without a capture.
std::vector<std::string> said;

// One segment with no walls holding the ship and, unless told otherwise, a guide-bot.
class EscortMenu : public screen {
protected:
	// What the fixture changes, put back for the cases that follow.
	robot_info saved_robot{};
	int saved_types = 0, saved_highest_segment = 0, saved_highest_object = 0, saved_walls = 0;
	segment saved_segment{};
	segment2 saved_segment2{};
	wall saved_wall{};
	object saved_objects[2]{};
	object *saved_console = nullptr;

	void SetUp() override
	{
		screen::SetUp();
		// Every copy is taken before the first write below; a later copy would make TearDown
		// restore the fixture's own values.
		saved_robot = Robot_info[GUIDE_BOT];
		saved_types = N_robot_types;
		saved_segment = Segments[0];
		saved_segment2 = Segment2s[0];
		saved_highest_segment = Highest_segment_index;
		saved_highest_object = Highest_object_index;
		saved_walls = Num_walls;
		saved_wall = Walls[0];
		saved_objects[0] = Objects[0];
		saved_objects[1] = Objects[1];
		saved_console = ConsoleObject;
		Robot_info[GUIDE_BOT] = {};
		Robot_info[GUIDE_BOT].companion = 1;
		N_robot_types = GUIDE_BOT + 1;
		Segments[0] = {};
		// Zeroing is not enough here: 0 is a valid segment and wall index, so a side without
		// neighbour or wall needs -1.
		for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
			Segments[0].children[i] = -1;
			Segments[0].sides[i].wall_num = -1;
		}
		Segments[0].objects = -1;
		Segment2s[0] = {};
		Highest_segment_index = 0;
		Num_walls = 0;
		Objects[0] = {};
		Objects[0].type = OBJ_PLAYER;
		Objects[1] = {};
		Objects[1].type = OBJ_ROBOT;
		Objects[1].id = GUIDE_BOT;
		Highest_object_index = 1;
		ConsoleObject = &Objects[0];
		Game_mode = 0;
		Players[Player_num].flags = 0;
		Control_center_destroyed = 0;
		Num_boss_teleport_segs = 0;
		PlayerCfg = {};
		std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", "GUIDE");
		// Runs once the robot table and both objects are in place, so that the guide-bot's state
		// starts from this level and not from the previous case's.
		init_buddy_for_level();
		said.clear();
		HUD_clear_messages();
		// Hooked last, after the setup calls, so that said holds only what the test itself causes.
		HUD_message_hook = [](int, const char *text) { said.emplace_back(text); };
	}
	void TearDown() override
	{
		screen::TearDown();
		HUD_message_hook = nullptr;
		HUD_clear_messages();
		Robot_info[GUIDE_BOT] = saved_robot;
		N_robot_types = saved_types;
		Segments[0] = saved_segment;
		Segment2s[0] = saved_segment2;
		Highest_segment_index = saved_highest_segment;
		Highest_object_index = saved_highest_object;
		Num_walls = saved_walls;
		Walls[0] = saved_wall;
		Objects[0] = saved_objects[0];
		Objects[1] = saved_objects[1];
		ConsoleObject = saved_console;
		// These have no saved copy: they go to fixed idle values, whatever they held before the
		// case.
		Escort_special_goal = Escort_goal_object = -1;
		Buddy_messages_suppressed = 0;
		Buddy_objnum = -1;
		Buddy_allowed_to_talk = 0;
		Game_mode = 0;
	}

	// Each call counts as opening the menu and can cancel the special goal, so a test sets its
	// globals before calling and reads the goal afterwards.
	static std::string menu_text()
	{
		char text[ESCORT_MENU_TEXT_SIZE];
		escort_menu_text(text, sizeof text);
		return text;
	}
	// A refusal is recognised by the front window staying the same and gives nullptr. Otherwise
	// the new front window must belong to the menu's handler.
	static window *open_menu()
	{
		window *before = window_get_front();
		do_escort_menu();
		window *w = window_get_front();
		if (w == before)
			return nullptr;
		EXPECT_EQ(w->w_callback, escort_menu_handler);
		return w;
	}
};

TEST_F(EscortMenu, TextListsTheCommandsTheNextGoalAndTheMessageToggle)
{
	const std::string t = menu_text();
	// Searching backwards from position 0 can only match at the very start, so this checks a
	// prefix. The literal is split after \x02 because the hex escape would otherwise take in the
	// digit 3.
	EXPECT_EQ(t.rfind("Select Guide-Bot Command:\n\n0.  Next Goal: reactor\x02" "3\n\n\x84.  Find Energy Powerup\x02" "3\n\n", 0), 0u)
	    << t;
	EXPECT_NE(t.find("\n\n8.  Find My Powerups\x02" "3\n\n9.  Find the exit\n\nT.  Suppress Messages"), std::string::npos) << t;
	// The toggle line is 21 characters long and ends the text, with no newline after it.
	EXPECT_EQ(t.substr(t.size() - 21), "T.  Suppress Messages");
	// The longest next goal still fits, terminator included.
	EXPECT_LT(t.size() - std::strlen("reactor") + std::strlen("yellow key"), ESCORT_MENU_TEXT_SIZE);

	struct row {
		int special, reactor_destroyed, teleport_segs;
		const char *next;
		int special_after;
	};
	// Only the goal and the two level conditions vary: teleport segments turn the next goal into
	// the boss, a destroyed reactor turns it into the exit. Keep-away is the special goal that
	// survives opening the menu.
	const row rows[] = {
	    {GUIDE_GOAL_SHIELD, 0, 0, "reactor", -1},  // opening the menu cancels a special goal
	    {GUIDE_GOAL_KEEP_AWAY, 0, 4, "boss", GUIDE_GOAL_KEEP_AWAY},
	    {-1, 1, 0, "exit", -1},
	};
	for (const row &r : rows) {
		Escort_special_goal = r.special;
		Control_center_destroyed = r.reactor_destroyed;
		Num_boss_teleport_segs = r.teleport_segs;
		// The \x02 after the name makes the match cover the whole goal, not just its beginning.
		EXPECT_NE(menu_text().find(std::string("Next Goal: ") + r.next + "\x02"), std::string::npos) << r.next;
		EXPECT_EQ(Escort_special_goal, r.special_after);
	}
	Buddy_messages_suppressed = 1;
	EXPECT_NE(menu_text().find("T.  Enable Messages"), std::string::npos);
}

TEST_F(EscortMenu, RefusesInMultiplayerWithoutAGuideBotAndBeforeItsRelease)
{
	struct row {
		const char *what;
		void (*set)();
		const char *message;
	};
	const row rows[] = {
	    {"network", [] { Game_mode = GAME_MODE_NETWORK; }, "No Guide-Bot in Multiplayer!"},
	    {"none", [] { Objects[1].type = OBJ_NONE; }, "No Guide-Bot present in mine!"},
	    {"locked in",
	     [] {
		     // A blastable wall on its segment's side.
		     Num_walls = 1;
		     Walls[0] = {};
		     Walls[0].type = WALL_BLASTABLE;
		     // Side 0 now refers to wall 0, the one wall counted by Num_walls, and that blastable
		     // side is enough for the guide-bot to count as locked in.
		     Segments[0].sides[0].wall_num = 0;
	     },
	     "GUIDE has not been released"},
	};
	// said is not emptied between rows. A refusal without a message would still fail, because the
	// last entry would be the previous row's different text.
	for (const row &r : rows) {
		r.set();
		EXPECT_EQ(open_menu(), nullptr) << r.what;
		ASSERT_FALSE(said.empty()) << r.what;
		EXPECT_EQ(said.back(), r.message);
		// Undoes the changes of all three rows, whichever ran, so that the next refusal has a
		// single cause.
		Game_mode = 0;
		Objects[1].type = OBJ_ROBOT;
		Num_walls = 0;
		Segments[0].sides[0].wall_num = -1;
		HUD_clear_messages();
	}
	// With every condition undone the menu opens, which shows that the refusals came from the
	// rows.
	EXPECT_NE(open_menu(), nullptr);
}

TEST_F(EscortMenu, ShowsItsTextAndACommandKeySetsTheGoalAndCloses)
{
	window *w = open_menu();
	ASSERT_NE(w, nullptr);
	// The menu's pixels are read only after the events have been processed, since this is where
	// the window gets drawn.
	event_process();
	const int green = gr_find_closest_color(0, 56, 0);
	int lit = 0;
	for (int y = 0; y < SH; ++y)
		for (int x = 0; x < SW; ++x)
			lit += at(x, y) == green;
	EXPECT_GT(lit, 500) << "the menu's text in green";

	key(KEY_A);
	EXPECT_TRUE(window_exists(w)) << "other keys are not the menu's";
	key(KEY_3);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(Escort_special_goal, GUIDE_GOAL_SHIELD);
	EXPECT_EQ(Last_buddy_key, -1) << "a digit from the menu never counts as pressed twice";
	ASSERT_FALSE(said.empty());
	EXPECT_NE(said.back().find("Finding a SHIELD"), std::string::npos);

	w = open_menu();
	key(KEY_ESC);
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(Escort_special_goal, -1) << "opening the menu cleared the goal";
}

TEST_F(EscortMenu, TTogglesTheMessagesAndSaysSo)
{
	// T closes the menu, so each pass opens a new one. The flag goes from 0 to 1 and back to 0,
	// and the third press below leaves it at 1.
	for (const char *expected : {"Messages suppressed.", "Messages enabled."}) {
		window *w = open_menu();
		ASSERT_NE(w, nullptr);
		key(KEY_T);
		EXPECT_FALSE(window_exists(w));
		ASSERT_FALSE(said.empty());
		EXPECT_EQ(said.back(), expected);
	}
	EXPECT_EQ(Buddy_messages_suppressed, 0);
	ASSERT_NE(open_menu(), nullptr);
	key(KEY_T);
	EXPECT_EQ(Buddy_messages_suppressed, 1);
}

TEST_F(EscortMenu, RenamingStoresBothNamesInThePilotFile)
{
	pilot_test::set_callsign("tester");
	pilot_test::make_pilot("tester");
	std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", "GUIDE");
	std::vector<key_press> typing;
	// The key code is counted from SDLK_a, so 'r' becomes SDLK_a + 17; this holds for lower-case
	// letters only. The name has eleven letters, three more than the prompt keeps.
	for (char c : std::string("roverbotxyz"))
		typing.push_back({SDLK_a + (c - 'a'), c});
	// Twelve backspaces go in front of the letters, more than the longest name of eight, so the
	// old name is gone before typing starts.
	std::vector<key_press> clear(12, key_press{SDLK_BACKSPACE});
	typing.insert(typing.begin(), clear.begin(), clear.end());
	typing.push_back({SDLK_RETURN, '\r'});
	script = {typing};
	change_guidebot_name();
	// The prompt has used up the scripted keys, and none are left for the next one.
	EXPECT_TRUE(script.empty());
	EXPECT_STREQ(PlayerCfg.GuidebotName, "roverbot") << "eight characters at most";
	EXPECT_STREQ(PlayerCfg.GuidebotNameChosen, "roverbot");

	// Both names are overwritten in memory first, so finding "roverbot" again proves that it was
	// read from the file.
	std::snprintf(PlayerCfg.GuidebotName, sizeof PlayerCfg.GuidebotName, "%s", "other");
	std::snprintf(PlayerCfg.GuidebotNameChosen, sizeof PlayerCfg.GuidebotNameChosen, "%s", "other");
	ASSERT_EQ(read_player_file(), 0);
	EXPECT_STREQ(PlayerCfg.GuidebotName, "roverbot");
	EXPECT_STREQ(PlayerCfg.GuidebotNameChosen, "roverbot");

	// Esc keeps the old name and writes nothing.
	script = {{{SDLK_ESCAPE, 27}}};
	change_guidebot_name();
	EXPECT_STREQ(PlayerCfg.GuidebotName, "roverbot");
	// Clears the callsign so that later cases do not run as this pilot.
	pilot_test::set_callsign("");
}

} // namespace
