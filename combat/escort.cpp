/*
 * Runs the guide-bot: it picks a goal, finds it in the mine, lays a path there, returns for the
 * player and reports in HUD messages. do_escort_frame drives this each frame; when no goal is held
 * it asks escort_set_goal_object for one and hands it to escort_create_path_to_goal, which
 * searches with exists_in_mine. A key press sets Escort_special_goal, which overrides the bot's
 * own choice until it is met, given up or cleared. Speech and goal reports depend on
 * ok_for_buddy_to_talk, which holds the bot back until it is out of its cell. The same code fires
 * its missiles in the angry-buddy cheat.
 */
#include "combat/escort.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/cntrlcen.h"
#include "combat/laser.h"
#include "combat/matcen.h"
#include "combat/powerup.h"
#include "data/robot.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "util/hudmsg.h"
#include "world/cheat_flags.h"
#include "world/fuelcen.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/markers.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/player_config.h"
#include "world/segment.h"
#include "world/wall.h"

// Indexed by goal number, so the order must match the GUIDE_GOAL values; goal_name keeps other
// numbers out.
const char *const Escort_goal_text[GUIDE_GOAL_MAX + 1] = {
	"",
	"BLUE KEY",
	"YELLOW KEY",
	"RED KEY",
	"REACTOR",
	"EXIT",
	"ENERGY",
	"ENERGYCEN",
	"SHIELD",
	"POWERUP",
	"ROBOT",
	"HOSTAGES",
	"SPEW",
	"SCRAM",
	"EXIT",
	"BOSS",
	"MARKER 1",
	"MARKER 2",
	"MARKER 3",
	"MARKER 4",
	"MARKER 5",
	"MARKER 6",
	"MARKER 7",
	"MARKER 8",
	"MARKER 9",
	"#a!%0000 escort systems malfunction",
	"AFTERBURNER",
	"BOOSTER",
	"HEATSHIELD",
};

int Buddy_messages_suppressed;
// Moving this back is how urgent messages get past the one-second rule in buddy_message.
fix64 Last_buddy_message_time;
fix64 Buddy_last_seen_player;
fix64 Buddy_last_player_path_created;
fix64 Last_come_back_message_time;
// Minus one second, so that adding the one-second window in do_escort_frame gives 0, which is not
// ahead of game time 0, and no apology is said at the start.
fix64 Buddy_sorry_time = -F1_0;
fix64 Buddy_last_missile_time;
// The object id of the marker being sought, counted from 0, or -1 for none.
int Looking_for_marker = -1;
// Kept so that a second press of the same digit can switch from its ordinary goal to the marker of
// that number.
int Last_buddy_key = -1;

namespace {

constexpr int BFS_MAX = MAX_SEGMENTS;
constexpr int WEAPON_FLARE = 9;
constexpr int WEAPON_SMART_MISSILE = 17;
constexpr int WEAPON_MEGA_MISSILE = 18;

bool network_game()
{
	return (Game_mode & GAME_MODE_MULTI_MASK) != 0;
}

bool player_out_of_play()
{
	return Player_is_dead || (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING);
}

bool valid_object(int n)
{
	return n >= 0 && n <= Highest_object_index && n < MAX_OBJECTS;
}

bool is_companion(const object &o)
{
	// The id is checked against N_robot_types first because it indexes Robot_info.
	return o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].companion;
}

int first_companion()
{
	for (int i = 0; i <= Highest_object_index; ++i)
		if (is_companion(Objects[i]))
			return i;
	return -1;
}

const char *goal_name(int goal)
{
	return goal >= 1 && goal <= GUIDE_GOAL_MAX ? Escort_goal_text[goal] : "";
}

// polish_path returns the new length of the path, which must be stored back or the robot would go
// on using the old count.
void polish(object *objp)
{
	ai_static &ai = objp->ctype.ai_info;
	if (ai.hide_index >= 0 && ai.path_length > 0)
		ai.path_length = static_cast<int16_t>(polish_path(objp, &Point_segs[ai.hide_index], ai.path_length));
}

// "16 x (random + 1)" and kin: random taken as a fraction below 1.
int random_segments(int base, int spread)
{
	// With base 16 and spread 16, a d_rand of 16384 gives 24; the results run from 16 to 31.
	return base + d_rand() * spread / 32768;
}

// Where the path really ends. The -1 for an empty or out-of-range path equals no goal segment, so
// the caller treats it as a failed path.
int last_path_segment(const ai_static &ai)
{
	if (ai.hide_index < 0 || ai.path_length <= 0 || ai.hide_index + ai.path_length > MAX_POINT_SEGS)
		return -1;
	return Point_segs[ai.hide_index + ai.path_length - 1].segnum;
}

// A child of -2 marks the way out of the mine. The lowest-numbered such segment is taken, not the
// nearest.
int first_exit_segment()
{
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (int16_t c : Segments[s].children)
			if (c == -2)
				return s;
	return -1;
}

int marker_object(int id)
{
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_MARKER && Objects[i].id == id)
			return i;
	return -1;
}

// A message that does not wait for the one-second rule.
template <typename... A>
void forced_message(const char *format, A... args)
{
	Last_buddy_message_time = 0;
	buddy_message(format, args...);
}

// The goal's search: what exists_in_mine is asked for.
struct goal_search {
	int type, id, special;
};

// Starts from "any powerup" and narrows it; an id of -1 matches every id. False means the goal has
// no object search here: exits and markers are dealt with by the caller before it asks.
bool search_for_goal(int goal, goal_search &s)
{
	s = {OBJ_POWERUP, -1, -1};
	switch (goal) {
	case GUIDE_GOAL_BLUE_KEY: s.id = POW_KEY_BLUE; return true;
	case GUIDE_GOAL_YELLOW_KEY: s.id = POW_KEY_GOLD; return true;
	case GUIDE_GOAL_RED_KEY: s.id = POW_KEY_RED; return true;
	case GUIDE_GOAL_REACTOR: s.type = OBJ_CNTRLCEN; return true;
	case GUIDE_GOAL_ENERGY: s.id = POW_ENERGY; return true;
	case GUIDE_GOAL_ENERGY_CENTER: s.type = ESCORT_ENERGY_CENTER_TYPE; return true;
	case GUIDE_GOAL_SHIELD: s.id = POW_SHIELD_BOOST; return true;
	case GUIDE_GOAL_POWERUP: return true;
	case GUIDE_GOAL_ROBOT: s.type = OBJ_ROBOT; return true;
	case GUIDE_GOAL_HOSTAGE: s.type = OBJ_HOSTAGE; return true;
	case GUIDE_GOAL_PLAYER_DROPS: s = {-1, -1, GUIDE_GOAL_PLAYER_DROPS}; return true;
	case GUIDE_GOAL_BOSS: s = {OBJ_ROBOT, get_boss_id(), -1}; return true;
	case GUIDE_GOAL_AFTERBURNER: s.id = 36; return true;
	case GUIDE_GOAL_BOOSTER: s.id = 34; return true;
	case GUIDE_GOAL_HEATSHIELD: s.id = 35; return true;
	default: return false;
	}
}

// One buffer shared by all searches: each call to exists_in_mine overwrites the list of the one
// before, so no reference to its contents may be kept.
std::vector<int16_t> &bfs_scratch()
{
	static std::vector<int16_t> list(BFS_MAX);
	return list;
}

} // namespace

void init_buddy_for_level()
{
	// Release has to be earned anew in each level, through ok_for_buddy_to_talk.
	Buddy_allowed_to_talk = 0;
	Buddy_messages_suppressed = 0;
	// Looks through the object list, so the level's objects must already be in place.
	Buddy_objnum = first_companion();
	Escort_goal_object = Escort_special_goal = Escort_goal_index = -1;
	Looking_for_marker = -1;
	Last_buddy_key = -1;
	Buddy_sorry_time = -F1_0;
	// Game time starts again at 0 each level: times kept from the last level would lie ahead.
	Escort_last_path_created = Last_buddy_message_time = Buddy_last_seen_player = 0;
	Buddy_last_player_path_created = Last_come_back_message_time = Buddy_last_missile_time = 0;
}

// Decides whether the guide-bot is free. The answer sticks: once its surroundings are open,
// Buddy_allowed_to_talk stays set and the walls are not looked at again, until its slot no longer
// holds a robot or a new level starts.
int ok_for_buddy_to_talk()
{
	if (Buddy_objnum == -1)
		return 0;
	if (!valid_object(Buddy_objnum) || Objects[Buddy_objnum].type != OBJ_ROBOT) {
		Buddy_allowed_to_talk = 0;
		return 0;
	}
	if (Buddy_allowed_to_talk)
		return 1;
	// The stored number may point at some other robot by now, so the first real companion is taken
	// instead.
	if (!is_companion(Objects[Buddy_objnum])) {
		const int c = first_companion();
		if (c == -1)
			return 0;
		Buddy_objnum = c;
	}
	const object &buddy = Objects[Buddy_objnum];
	if (buddy.segnum < 0 || buddy.segnum > Highest_segment_index)
		return 0;
	// A blastable wall that still stands on any side of the segment means the cell is closed.
	auto sealed_by_blastable = [](int segnum) {
		const segment &s = Segments[segnum];
		for (const side &sd : s.sides) {
			const int w = sd.wall_num;
			if (w >= 0 && w < Num_walls && Walls[w].type == WALL_BLASTABLE && !(Walls[w].flags & WALL_BLASTED))
				return true;
		}
		return false;
	};
	const segment &s = Segments[buddy.segnum];
	if (sealed_by_blastable(buddy.segnum))
		return 0;
	// The neighbours are checked too, so a cell of two segments with its blastable wall on the far
	// one still counts as closed.
	for (int16_t c : s.children)
		if (c >= 0 && c <= Highest_segment_index && sealed_by_blastable(c))
			return 0;
	Buddy_allowed_to_talk = 1;
	return 1;
}

// Formats and traces the text first, then drops it if messages are suppressed, in a network game,
// within a second of the last one shown, or while the guide-bot is locked in. Text beyond 127
// characters is cut.
void buddy_message(const char *format, ...)
{
	char text[128];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	// What it was asked to say, shown or not: the scenarios' traces.
	call_trace("buddy_message %s\n", text);
	if (Buddy_messages_suppressed || network_game())
		return;
	// A time ahead of now is left from a longer level: it holds nothing back.
	if (!(Last_buddy_message_time + F1_0 < GameTime64 || Last_buddy_message_time > GameTime64))
		return;
	if (!ok_for_buddy_to_talk())
		return;
	// A colour byte of 0 would end the text: the nearest colour is then taken as 1.
	auto colour = [](int r, int g, int b) { return std::max(1, gr_find_closest_color(r, g, b)); };
	// The 8 extra bytes cover two colour codes of two bytes each, the colon and the final zero, 6
	// in all.
	char prefix[GUIDEBOT_NAME_LEN + 8];
	std::snprintf(prefix, sizeof prefix, "%c%c%.*s:%c%c", 1, colour(56, 0, 0), GUIDEBOT_NAME_LEN,
	              PlayerCfg.GuidebotName, 1, colour(0, 62, 0));
	HUD_init_message(HUD_MSG_GENERAL, "%s %s", prefix, text);
	// Only a message that was shown starts the one-second wait; a dropped one does not.
	Last_buddy_message_time = GameTime64;
}

// Says when to turn back for the player. Four seconds out of sight is enough, if the last path to
// the player is over a second old. Otherwise the bot must not be on its way already or in the
// player's segment, and must have done half its path: from index 5 on a path of 10.
int time_to_visit_player(const object *objp, const ai_local *ailp, const ai_static *aip)
{
	if (GameTime64 - Buddy_last_seen_player > 4 * F1_0 && GameTime64 - Buddy_last_player_path_created > F1_0)
		return 1;
	if (ailp->mode == AIM_GOTO_PLAYER)
		return 0;
	if (objp->segnum == ConsoleObject->segnum)
		return 0;
	return aip->cur_path_index >= aip->path_length / 2;
}

// The guide-bot's own choice: the first missing key in the order blue, yellow, red, then boss or
// reactor, then the exit. Under a player's order it returns -1, which escort_create_path_to_goal
// replaces with the special goal.
int escort_set_goal_object()
{
	if (Escort_special_goal != -1)
		return -1;
	const uint32_t flags = Players[Player_num].flags;
	const int start = valid_object(Buddy_objnum) ? Objects[Buddy_objnum].segnum : -1;
	struct key_goal {
		uint32_t flag;
		int goal, powerup;
	};
	// Only a key absent from the mine is passed over. One that exists but cannot be reached is
	// still chosen, and the path code then reports it. Keys carried by robots count as well.
	for (const key_goal k : {key_goal{PLAYER_FLAGS_BLUE_KEY, GUIDE_GOAL_BLUE_KEY, POW_KEY_BLUE},
	                         key_goal{PLAYER_FLAGS_GOLD_KEY, GUIDE_GOAL_YELLOW_KEY, POW_KEY_GOLD},
	                         key_goal{PLAYER_FLAGS_RED_KEY, GUIDE_GOAL_RED_KEY, POW_KEY_RED}})
		if (!(flags & k.flag) && exists_in_mine(start, OBJ_POWERUP, k.powerup, -1) != ESCORT_NONE_IN_MINE)
			return k.goal;
	// Boss teleport segments are the sign that this level has a boss in place of a reactor.
	if (!Control_center_destroyed)
		return Num_boss_teleport_segs ? GUIDE_GOAL_BOSS : GUIDE_GOAL_REACTOR;
	return GUIDE_GOAL_EXIT;
}

void say_escort_goal(int goal)
{
	if (player_out_of_play())
		return;
	switch (goal) {
	case GUIDE_GOAL_BLUE_KEY: buddy_message("Finding BLUE KEY"); break;
	case GUIDE_GOAL_YELLOW_KEY: buddy_message("Finding YELLOW KEY"); break;
	case GUIDE_GOAL_RED_KEY: buddy_message("Finding RED KEY"); break;
	case GUIDE_GOAL_REACTOR: buddy_message("Finding REACTOR"); break;
	case GUIDE_GOAL_EXIT: buddy_message("Finding EXIT"); break;
	case GUIDE_GOAL_ENERGY: buddy_message("Finding ENERGY"); break;
	case GUIDE_GOAL_ENERGY_CENTER: buddy_message("Finding ENERGY CENTER"); break;
	case GUIDE_GOAL_SHIELD: buddy_message("Finding a SHIELD"); break;
	case GUIDE_GOAL_POWERUP: buddy_message("Finding a POWERUP"); break;
	case GUIDE_GOAL_ROBOT: buddy_message("Finding a ROBOT"); break;
	case GUIDE_GOAL_HOSTAGE: buddy_message("Finding a HOSTAGE"); break;
	case GUIDE_GOAL_PLAYER_DROPS: buddy_message("Finding your powerups"); break;
	case GUIDE_GOAL_KEEP_AWAY: buddy_message("Staying away..."); break;
	case GUIDE_GOAL_BOSS: buddy_message("Finding BOSS robot"); break;
	case GUIDE_GOAL_AFTERBURNER: buddy_message("Finding an afterburner"); break;
	case GUIDE_GOAL_BOOSTER: buddy_message("Finding an afterburner booster"); break;
	case GUIDE_GOAL_HEATSHIELD: buddy_message("Finding a heatshield"); break;
	default:
		if (goal >= GUIDE_GOAL_MARKER_1 && goal <= GUIDE_GOAL_MARKER_9) {
			// Marker texts count from 0 and spoken numbers from 1: goal 16 reads text 0 and is
			// announced as marker 1.
			const int m = goal - GUIDE_GOAL_MARKER_1;
			// Marker texts are typed by the player: a bounded copy, passed as an argument.
			buddy_message("Finding marker %i: '%.24s'", goal - 15, MarkerMessage[m]);
		}
		break;
	}
}

// Searches one segment and returns an object number or -1. For the player's drops only the
// OF_PLAYER_DROPPED flag counts, and type and id are ignored.
int exists_in_mine_2(int segnum, int objtype, int objid, int special)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		return -1;
	// Bounds the walk by the number of object slots, so a list that loops back on itself cannot
	// hang the game.
	int guard = 0;
	for (int n = Segments[segnum].objects; n != -1 && guard < MAX_OBJECTS; n = Objects[n].next, ++guard) {
		if (!valid_object(n))
			break;
		const object &o = Objects[n];
		if (special == GUIDE_GOAL_PLAYER_DROPS) {
			if (o.flags & OF_PLAYER_DROPPED)
				return n;
			continue;
		}
		if (o.type == objtype) {
			// The guide-bot must not find itself when asked for a robot.
			if (is_companion(o))
				continue;
			if (objid == -1 || o.id == objid)
				return n;
		}
		// A robot carrying the wanted powerup stands in for it, so the path leads to the robot.
		// The id is compared directly here, without the -1 wildcard used above.
		if (objtype == OBJ_POWERUP && o.type == OBJ_ROBOT && o.contains_count && o.contains_type == OBJ_POWERUP &&
		    o.contains_id == objid)
			return n;
	}
	return -1;
}

// Returns an object number, or a segment number for energy centres, or one of two failure codes.
// Segments are tried in the order of the breadth-first list from start_seg. When that finds
// nothing, a scan of the whole mine tells a goal that is out of reach from one that does not
// exist.
int exists_in_mine(int start_seg, int objtype, int objid, int special)
{
	std::vector<int16_t> &list = bfs_scratch();
	int length = 0;
	create_bfs_list(start_seg, list.data(), &length, BFS_MAX);
	if (objtype == ESCORT_ENERGY_CENTER_TYPE) {
		for (int i = 0; i < length; ++i)
			if (Segment2s[list[i]].special == SEGMENT_IS_FUELCEN)
				return list[i];
		for (int s = 0; s <= Highest_segment_index; ++s)
			if (Segment2s[s].special == SEGMENT_IS_FUELCEN)
				return ESCORT_NOT_REACHABLE;
		return ESCORT_NONE_IN_MINE;
	}
	for (int i = 0; i < length; ++i) {
		const int n = exists_in_mine_2(list[i], objtype, objid, special);
		if (n != -1)
			return n;
	}
	for (int s = 0; s <= Highest_segment_index; ++s)
		if (exists_in_mine_2(s, objtype, objid, special) != -1)
			return ESCORT_NOT_REACHABLE;
	return ESCORT_NONE_IN_MINE;
}

// Turns the current goal into a path in three stages: settle the goal, find its segment, then lay
// the path and check that it arrives. If the search fails, the goal is dropped and the method
// returns with the old path and mode; if the path falls short, the bot keeps away or heads for the
// player.
void escort_create_path_to_goal(object *objp)
{
	const int objnum = objnum_of(objp);
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum];
	if (Escort_special_goal != -1)
		Escort_goal_object = Escort_special_goal;
	Escort_kill_object = -1;
	const int goal = Escort_goal_object;
	int goal_seg = -1;

	// Clears the special goal too, so after a failed order the guide-bot goes back to choosing for
	// itself.
	auto give_up = [](const char *format, int g) {
		forced_message(format, goal_name(g));
		Looking_for_marker = -1;
		Escort_goal_object = Escort_special_goal = -1;
	};

	if (goal != GUIDE_GOAL_KEEP_AWAY) {
		goal_search s;
		bool by_object = true;
		// Markers are matched by object id, counted from 0: the goal for marker 3 seeks id 2.
		if (Looking_for_marker != -1)
			s = {OBJ_MARKER, goal - GUIDE_GOAL_MARKER_1, -1};
		else if (goal == GUIDE_GOAL_EXIT || goal == GUIDE_GOAL_EXIT_2) {
			// For exits the goal index holds a segment number, not an object number;
			// detect_escort_goal_accomplished relies on knowing which goals do this.
			goal_seg = Escort_goal_index = first_exit_segment();
			if (goal_seg == -1) {
				give_up("No %s in mine.", goal);
				return;
			}
			by_object = false;
		} else if (!search_for_goal(goal, s)) {
			// A goal without a rule leads to segment 0.
			goal_seg = 0;
			Escort_goal_index = -1;
			by_object = false;
		}
		if (by_object) {
			Escort_goal_index = exists_in_mine(objp->segnum, s.type, s.id, s.special);
			if (Escort_goal_index == ESCORT_NONE_IN_MINE) {
				give_up("No %s in mine.", goal);
				return;
			}
			if (Escort_goal_index == ESCORT_NOT_REACHABLE) {
				give_up("Can't reach %s.", goal);
				return;
			}
			// An energy centre's index already is its segment; any other goal is an object whose
			// segment must be looked up.
			goal_seg = s.type == ESCORT_ENERGY_CENTER_TYPE ? Escort_goal_index : Objects[Escort_goal_index].segnum;
		}
	}

	if (goal == GUIDE_GOAL_KEEP_AWAY) {
		create_n_segment_path(objp, random_segments(16, 16), -1);
		polish(objp);
	} else {
		create_path_to_segment(objp, goal_seg, Max_escort_length, 1);
		if (ai.path_length > 3)
			polish(objp);
		// A path limited by Max_escort_length may stop short, so only its last segment shows
		// whether the goal was reached.
		if (ai.path_length <= 0 || last_path_segment(ai) != goal_seg) {
			forced_message("Can't reach %s.", goal_name(goal));
			Looking_for_marker = -1;
			Escort_goal_object = GUIDE_GOAL_KEEP_AWAY;
			const fix dist = find_connected_distance(objp->pos, objp->segnum, Believed_player_pos, Believed_player_seg,
			                                         100, WID_FLY_FLAG);
			// Farther than 40 units from the player the bot returns to him; nearer, it wanders 8
			// to 15 segments.
			if (dist > 40 * F1_0)
				create_path_to_player(objp, Max_escort_length, 1);
			else {
				create_n_segment_path(objp, random_segments(8, 8), -1);
				polish(objp);
			}
		}
	}
	ail.mode = AIM_GOTO_OBJECT;
	// After a failed path the goal is now keep-away, but its message is not shown: the failure
	// message has just started the one-second wait.
	if (!player_out_of_play())
		say_escort_goal(Escort_goal_object);
}

// One frame of guiding, in order: warnings and apologies, the ordered keep-away, the return to the
// player, then the next goal. Before its release a distant bot thinks less often: at 60 frames a
// second, a quarter of a second comes to about 15 skipped turns, and the cap keeps very short
// frames within an int8_t.
void do_escort_frame(object *objp, fix dist_to_player, int player_visibility)
{
	const int objnum = objnum_of(objp);
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum];
	Buddy_objnum = objnum;

	if (player_visibility) {
		Buddy_last_seen_player = GameTime64;
		const player &plr = Players[Player_num];
		// Bit 4 of the whole energy units makes the warning come and go as energy drains: at 37
		// units it is given, at 33 it is not.
		if ((plr.flags & PLAYER_FLAGS_HEADLIGHT_ON) && plr.energy < 40 * F1_0 && ((plr.energy >> 16) & 4) &&
		    !player_out_of_play())
			buddy_message("Hey, your headlight's on!");
	}
	if (cheats.buddy_angry)
		do_buddy_dude_stuff();

	if (Buddy_sorry_time + F1_0 > GameTime64) {
		// Lets the apology through soon after another message.
		Last_buddy_message_time = 0;
		if (Buddy_sorry_time < GameTime64 + 2 * F1_0)
			buddy_message("Oops, sorry 'bout that...");
		// Two seconds below zero, so the window test above fails from now on and the apology is
		// not repeated.
		Buddy_sorry_time = -2 * F1_0;
	}

	// Locked in and far away: a quarter-second pace is enough.
	if (!Buddy_allowed_to_talk && dist_to_player > 100 * F1_0 && FrameTime > 0)
		ai.skip_ai_count = static_cast<int8_t>(std::min<fix>(INT8_MAX, (F1_0 / 4) / FrameTime));

	if (ail.mode == AIM_WANDER && player_visibility) {
		create_n_segment_path(objp, random_segments(16, 16), -1);
		polish(objp);
	}

	// An ordered keep-away ends the frame here, so the bot neither returns to the player nor looks
	// for goals. While the player is in view it gets a new path after more than three seconds.
	if (Escort_special_goal == GUIDE_GOAL_KEEP_AWAY) {
		if (player_visibility && Escort_last_path_created + 3 * F1_0 < GameTime64) {
			create_n_segment_path(objp, random_segments(10, 16), ConsoleObject->segnum);
			Escort_last_path_created = GameTime64;
		}
		return;
	}

	// Forgetting the goal every five seconds makes the choice below run again, so it follows keys
	// picked up and ways opened since.
	if (Escort_last_path_created + 5 * F1_0 < GameTime64) {
		Escort_goal_object = -1;
		Escort_last_path_created = GameTime64;
	}

	if (time_to_visit_player(objp, &ail, &ai)) {
		Buddy_last_player_path_created = GameTime64;
		ail.mode = AIM_GOTO_PLAYER;
		if (!player_visibility &&
		    (Last_come_back_message_time + F1_0 < GameTime64 || Last_come_back_message_time > GameTime64)) {
			buddy_message("Coming back to get you.");
			Last_come_back_message_time = GameTime64;
		}
		// Still locked in, the bot gets a path of at most 3, enough to move about its cell.
		create_path_to_player(objp, Buddy_allowed_to_talk ? Max_escort_length : 3, 1);
		polish(objp);
		ail.mode = AIM_GOTO_PLAYER;
	} else if (GameTime64 - Buddy_last_seen_player < 4 * F1_0) {
		// Coming back has done its job once the player is within 40 units, and the bot can lead on
		// even if it still holds a goal.
		const bool near_player = ail.mode == AIM_GOTO_PLAYER && dist_to_player < 40 * F1_0;
		// Without a goal the bot may look for one, except while returning to a player 40 units
		// away or more: at 60 units it keeps coming.
		const bool free_to_seek = Escort_goal_object == -1 && !(ail.mode == AIM_GOTO_PLAYER && dist_to_player >= 40 * F1_0);
		if (near_player || free_to_seek) {
			Escort_goal_object = escort_set_goal_object();
			ail.mode = AIM_GOTO_OBJECT;
			escort_create_path_to_goal(objp);
			polish(objp);
			// A path this short would leave the bot standing, so it gets a short wander instead.
			if (ai.path_length < 3)
				create_n_segment_path(objp, 5, Believed_player_seg);
			ail.mode = AIM_GOTO_OBJECT;
		}
	}
}

// Told of an object number, or of ESCORT_ENERGY_CENTER_TAKEN, it checks whether that meets the
// current goal. If so it plays the sound and clears every goal, so that do_escort_frame picks the
// next one.
void detect_escort_goal_accomplished(int index)
{
	call_trace("detect_escort_goal_accomplished %d\n", index);
	if (!Buddy_allowed_to_talk || Escort_special_goal == GUIDE_GOAL_KEEP_AWAY)
		return;
	// The exit and energy-centre goals hold a segment number, never taken for an object.
	const bool index_is_object = !(Escort_goal_object == GUIDE_GOAL_ENERGY_CENTER || Escort_goal_object == GUIDE_GOAL_EXIT ||
	                               Escort_goal_object == GUIDE_GOAL_EXIT_2);
	bool reached = false;
	// The bot's own choice is met by the very object it was leading to.
	if (Escort_special_goal == -1 && index_is_object && Escort_goal_index == index && index >= 0)
		reached = true;
	else if (Escort_special_goal == GUIDE_GOAL_ENERGY_CENTER && index == ESCORT_ENERGY_CENTER_TAKEN)
		reached = true;
	else if (valid_object(index)) {
		const object &o = Objects[index];
		if (Escort_special_goal == GUIDE_GOAL_POWERUP && o.type == OBJ_POWERUP)
			reached = true;
		// Another object of the same type and id also counts, so any shield boost meets a search
		// for one.
		if (index_is_object && valid_object(Escort_goal_index) && o.type == Objects[Escort_goal_index].type &&
		    o.id == Objects[Escort_goal_index].id)
			reached = true;
		// These ids must stay the same as those in search_for_goal.
		if (o.type == OBJ_POWERUP && ((o.id == 36 && Escort_special_goal == GUIDE_GOAL_AFTERBURNER) ||
		                              (o.id == 34 && Escort_special_goal == GUIDE_GOAL_BOOSTER) ||
		                              (o.id == 35 && Escort_special_goal == GUIDE_GOAL_HEATSHIELD)))
			reached = true;
	}
	if (!reached || !ok_for_buddy_to_talk())
		return;
	digi_play_sample(SOUND_BUDDY_MET_GOAL, F1_0);
	Escort_goal_index = Escort_goal_object = Escort_special_goal = -1;
	Looking_for_marker = -1;
}

// Leaves the special goal alone, so an order from the player still stands when the path is next
// planned.
void invalidate_escort_goal()
{
	Escort_goal_object = -1;
}

object *find_escort()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &o = Objects[i];
		if (o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].companion)
			return &o;
	}
	return nullptr;
}

// Turns a key into an order. Key 3 first asks for a shield; pressed again it seeks the marker with
// id 2, if placed; a third press returns to the shield. Key 0 clears the order, since its entry in
// digit_goals is -1, and the bot chooses for itself again.
void set_escort_special_goal(int key)
{
	Buddy_messages_suppressed = 0;
	if (!Buddy_allowed_to_talk) {
		// Called for its effect: it may find the cell open by now and set Buddy_allowed_to_talk.
		ok_for_buddy_to_talk();
		if (!Buddy_allowed_to_talk) {
			// Said by the game: a guide-bot that may not talk could not say it.
			if (first_companion() != -1)
				HUD_init_message(HUD_MSG_GENERAL, "%.*s has not been released.", GUIDEBOT_NAME_LEN, PlayerCfg.GuidebotName);
			else
				HUD_init_message(HUD_MSG_GENERAL, "No Guide-Bot in mine.");
			return;
		}
	}
	key &= ~ESCORT_KEY_SHIFTED;
	// Relies on the key codes running from 1 through 9 to 0 without a gap.
	const bool digit = key >= ESCORT_KEY_1 && key <= ESCORT_KEY_0;
	// 1..9 as typed, 0 for the key 0.
	const int number = key == ESCORT_KEY_0 ? 0 : key - ESCORT_KEY_1 + 1;
	if (key == Last_buddy_key) {
		if (Looking_for_marker != -1 || key == ESCORT_KEY_0)
			Looking_for_marker = -1;
		else if (digit) {
			if (marker_object(number - 1) != -1)
				Looking_for_marker = number - 1;
			else {
				forced_message("Marker %i not placed.", number);
				Looking_for_marker = -1;
			}
		}
	}
	Last_buddy_key = key;
	if (key == ESCORT_KEY_0)
		Looking_for_marker = -1;

	if (Looking_for_marker != -1)
		Escort_special_goal = GUIDE_GOAL_MARKER_1 + Looking_for_marker;
	else {
		static constexpr int digit_goals[10] = {-1,
		                                        GUIDE_GOAL_ENERGY,
		                                        GUIDE_GOAL_ENERGY_CENTER,
		                                        GUIDE_GOAL_SHIELD,
		                                        GUIDE_GOAL_POWERUP,
		                                        GUIDE_GOAL_ROBOT,
		                                        GUIDE_GOAL_HOSTAGE,
		                                        GUIDE_GOAL_KEEP_AWAY,
		                                        GUIDE_GOAL_PLAYER_DROPS,
		                                        GUIDE_GOAL_EXIT};
		if (digit)
			Escort_special_goal = digit_goals[number];
		else if (key == ESCORT_KEY_I)
			Escort_special_goal = GUIDE_GOAL_HEATSHIELD;
		else if (key == ESCORT_KEY_O)
			Escort_special_goal = GUIDE_GOAL_BOOSTER;
		else if (key == ESCORT_KEY_P)
			Escort_special_goal = GUIDE_GOAL_AFTERBURNER;
	}
	// Two seconds back, so the one-second rule cannot swallow the reply to the player's key.
	Last_buddy_message_time = GameTime64 - 2 * F1_0;
	say_escort_goal(Escort_special_goal);
	// With no goal held, do_escort_frame is free to plan a path for the new order.
	Escort_goal_object = -1;
}

// Returns the robot type, not an object number, because search_for_goal matches by id.
int get_boss_id()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &o = Objects[i];
		if (o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].boss_flag)
			return o.id;
	}
	return -1;
}

// Starts the first companion type morphing in at the centre of the player's segment; null if there
// is no such type or the player is nowhere in the mine.
object *create_buddy_bot()
{
	int type = 0;
	while (type < N_robot_types && !Robot_info[type].companion)
		++type;
	if (type >= N_robot_types || !ConsoleObject || ConsoleObject->segnum < 0)
		return nullptr;
	vms_vector centre;
	compute_segment_center(centre, &Segments[ConsoleObject->segnum]);
	return create_morph_robot(&Segments[ConsoleObject->segnum], centre, type);
}

namespace {

// The missile's parent becomes the player's ship, so its kills count as the player's.
int buddy_fire(int weapon)
{
	const object &buddy = Objects[Buddy_objnum];
	const int shot = Laser_create_new(buddy.orient.fvec, buddy.pos, buddy.segnum, Buddy_objnum, weapon, 1);
	if (shot == -1 || !ConsoleObject)
		return shot;
	laser_info &lp = Objects[shot].ctype.laser_info;
	lp.parent_type = OBJ_PLAYER;
	lp.parent_num = static_cast<int16_t>(objnum_of(ConsoleObject));
	lp.parent_signature = ConsoleObject->signature;
	return shot;
}

} // namespace

int maybe_buddy_fire_mega(int objnum)
{
	const object &buddy = Objects[Buddy_objnum];
	const object &target = Objects[objnum];
	if (vm_vec_dist_quick(buddy.pos, target.pos) > 100 * F1_0)
		return 0;
	// The robot must lie ahead: the missile flies along the guide-bot's forward vector.
	vms_vector to_robot;
	vm_vec_normalized_dir_quick(to_robot, target.pos, buddy.pos);
	// Half of F1_0 is the cosine of 60 degrees, so the target may lie up to about 60 degrees off
	// the nose.
	if (vm_vec_dotprod(buddy.orient.fvec, to_robot) < F1_0 / 2)
		return 0;
	if (!object_to_object_visibility(&buddy, &target, FQ_TRANSWALL))
		return 0;
	forced_message("GAHOOGA!");
	buddy_fire(WEAPON_MEGA_MISSILE);
	return 1;
}

// Shorter range than the mega missile, 80 units against 100, and the target need not lie ahead.
int maybe_buddy_fire_smart(int objnum)
{
	const object &buddy = Objects[Buddy_objnum];
	const object &target = Objects[objnum];
	if (vm_vec_dist_quick(buddy.pos, target.pos) > 80 * F1_0)
		return 0;
	if (!object_to_object_visibility(&buddy, &target, FQ_TRANSWALL))
		return 0;
	forced_message("WHAMMO!");
	buddy_fire(WEAPON_SMART_MISSILE);
	return 1;
}

// Fires at most one missile in any two seconds. Every robot is tried for a mega missile before any
// is tried for a smart one, and targets go by object number, not by distance.
void do_buddy_dude_stuff()
{
	if (!ok_for_buddy_to_talk())
		return;
	// A time ahead of the clock would block firing until the clock caught up.
	if (Buddy_last_missile_time > GameTime64)
		Buddy_last_missile_time = 0;
	if (Buddy_last_missile_time + 2 * F1_0 >= GameTime64)
		return;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT && !is_companion(Objects[i]) && maybe_buddy_fire_mega(i)) {
			Buddy_last_missile_time = GameTime64;
			return;
		}
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_ROBOT && !is_companion(Objects[i]) && maybe_buddy_fire_smart(i)) {
			Buddy_last_missile_time = GameTime64;
			return;
		}
}

void DropBuddyMarker(object *objp)
{
	constexpr int slot = 10;
	std::snprintf(MarkerMessage[slot], sizeof MarkerMessage[slot], "RIP: %.*s", GUIDEBOT_NAME_LEN, PlayerCfg.GuidebotName);
	const int old = MarkerObject[slot];
	// The slot may have been reused for something else, so the type is checked before the old
	// marker is deleted.
	if (old > 0 && old < MAX_OBJECTS && Objects[old].type == OBJ_MARKER)
		obj_delete(old);
	MarkerObject[slot] = drop_marker_object(objp->pos, objp->segnum, objp->orient, slot);
}

// Brings restored values back into range before they are used as indices: goal numbers into
// Escort_goal_text, the others into the object or segment arrays.
void escort_validate_saved_goals()
{
	auto goal_ok = [](int g) { return g == -1 || (g >= 1 && g <= GUIDE_GOAL_MAX); };
	if (!goal_ok(Escort_goal_object))
		Escort_goal_object = -1;
	if (!goal_ok(Escort_special_goal))
		Escort_special_goal = -1;
	// The index can name an object or a segment, so the larger of the two limits applies.
	if (Escort_goal_index < -1 || Escort_goal_index >= std::max(MAX_OBJECTS, MAX_SEGMENTS))
		Escort_goal_index = -1;
	if (Escort_kill_object < -1 || Escort_kill_object >= MAX_OBJECTS)
		Escort_kill_object = -1;
}
