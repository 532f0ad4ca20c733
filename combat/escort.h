#pragma once
// The guide-bot: a companion robot, released once no intact blastable wall stands next to it,
// that leads the player to a goal (a key, the boss or reactor, the exit, or what the player asks
// for with the command keys), comes back for the player, and talks through HUD messages behind
// its name. Single player only. Its object number and goals are kept with the AI (combat/ai.h)
// so that they are saved with it. The command menu window is the game's (game/escort_menu.h).
#include <cstdint>

#include "math/fix.h"

struct object;
struct ai_local;
struct ai_static;

enum : int {
	GUIDE_GOAL_BLUE_KEY = 1,
	GUIDE_GOAL_YELLOW_KEY = 2,
	GUIDE_GOAL_RED_KEY = 3,
	GUIDE_GOAL_REACTOR = 4,
	GUIDE_GOAL_EXIT = 5,
	GUIDE_GOAL_ENERGY = 6,
	GUIDE_GOAL_ENERGY_CENTER = 7,
	GUIDE_GOAL_SHIELD = 8,
	GUIDE_GOAL_POWERUP = 9,
	GUIDE_GOAL_ROBOT = 10,
	GUIDE_GOAL_HOSTAGE = 11,
	GUIDE_GOAL_PLAYER_DROPS = 12,
	GUIDE_GOAL_KEEP_AWAY = 13,
	GUIDE_GOAL_EXIT_2 = 14,
	GUIDE_GOAL_BOSS = 15,
	GUIDE_GOAL_MARKER_1 = 16,
	GUIDE_GOAL_MARKER_9 = 24,
	GUIDE_GOAL_AFTERBURNER = 26,
	GUIDE_GOAL_BOOSTER = 27,
	GUIDE_GOAL_HEATSHIELD = 28,
};
constexpr int GUIDE_GOAL_MAX = GUIDE_GOAL_HEATSHIELD;
// The goal that sends the guide-bot away.
constexpr int ESCORT_GOAL_SCRAM = GUIDE_GOAL_KEEP_AWAY;
// exists_in_mine's type for energy centres, and its answers besides a found number.
constexpr int ESCORT_ENERGY_CENTER_TYPE = 1000;
constexpr int ESCORT_NONE_IN_MINE = -1;
constexpr int ESCORT_NOT_REACHABLE = -2;
// detect_escort_goal_accomplished's number when the player takes energy from a centre.
constexpr int ESCORT_ENERGY_CENTER_TAKEN = -4;
// The command keys as the keyboard codes them (platform/key.h, which the world cannot include).
constexpr int ESCORT_KEY_1 = 2, ESCORT_KEY_9 = 10, ESCORT_KEY_0 = 11;
constexpr int ESCORT_KEY_I = 23, ESCORT_KEY_O = 24, ESCORT_KEY_P = 25;
constexpr int ESCORT_KEY_SHIFTED = 0x100;
// The longest goal path.
constexpr int Max_escort_length = 200;
// The sound of a reached goal.
constexpr int SOUND_BUDDY_MET_GOAL = 51;

// Each goal's name, as "No %s in mine." and "Can't reach %s." show it (index 0 unused).
extern const char *const Escort_goal_text[GUIDE_GOAL_MAX + 1];

// 1 while the player has switched the guide-bot's messages off.
extern int Buddy_messages_suppressed;
extern fix64 Last_buddy_message_time;
extern fix64 Buddy_last_seen_player;
extern fix64 Buddy_last_player_path_created;
extern fix64 Last_come_back_message_time;
// When the player was hit by the guide-bot; -1.0 none.
extern fix64 Buddy_sorry_time;
// The angry guide-bot's last missile.
extern fix64 Buddy_last_missile_time;
// The marker (0..8) being sought, -1 none.
extern int Looking_for_marker;
// The last command key, -1 none.
extern int Last_buddy_key;

// Per level: the first companion robot becomes the guide-bot; goals, marker and key cleared.
void init_buddy_for_level();
// 1 when the guide-bot exists and has been released (no intact blastable wall next to it).
int ok_for_buddy_to_talk();
// A HUD message behind the guide-bot's name; nothing while suppressed, in a network game,
// within a second of the last one, or before release. The text is never a format of its own.
void buddy_message(const char *format, ...);
// The guide-bot's part of its AI frame.
void do_escort_frame(object *objp, fix dist_to_player, int player_visibility);
int time_to_visit_player(const object *objp, const ai_local *ailp, const ai_static *aip);
// The goal the guide-bot chooses itself: a key the player lacks, the boss or reactor, the exit.
int escort_set_goal_object();
// Finds the goal, makes the path to it and announces it, or reports why it cannot.
void escort_create_path_to_goal(object *objp);
void say_escort_goal(int goal);
// The object (or, for type 1000, the energy-centre segment) found nearest by the guide-bot's
// door rules; -1 when none exists, -2 when one exists but cannot be reached.
int exists_in_mine(int start_seg, int objtype, int objid, int special);
int exists_in_mine_2(int segnum, int objtype, int objid, int special);
// The object just picked up, touched or hit (or -4 for energy taken at a centre) may be the goal.
void detect_escort_goal_accomplished(int index);
// A key was picked up: the guide-bot's goal is looked for again.
void invalidate_escort_goal();
// A command key (1..9, 0, I, O, P; shift ignored): the goal the player asks for.
void set_escort_special_goal(int key);
// The first object from 0 up that is a guide-bot robot, null none.
object *find_escort();
// The robot type of the first robot whose type is a boss, -1 none.
int get_boss_id();
// A further guide-bot at the centre of the player's segment, morphing in (a cheat); null when
// no robot type is a companion.
object *create_buddy_bot();
// The angry guide-bot fires missiles at robots; credited to the player.
void do_buddy_dude_stuff();
int maybe_buddy_fire_mega(int objnum);
int maybe_buddy_fire_smart(int objnum);
// Marker 10 at the dead guide-bot, "RIP: " and its name.
void DropBuddyMarker(object *objp);
// Clears what a saved game gave the guide-bot's goals when it lies outside their ranges.
void escort_validate_saved_goals();
