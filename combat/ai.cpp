/*
 * Drives robots from one tick to the next: noises are queued as awareness events, spread through
 * neighbouring segments once a frame and turned into each robot's awareness, which then steers its
 * mode, goal state and firing. A robot's own frame is a fixed sequence that settles where the
 * player is believed to be, handles failed moves and decaying awareness, runs the special robots,
 * then acts on the mode and lastly on the body state. Visibility is worked out lazily and kept for
 * the rest of that frame. The believed player position is a global rewritten for each robot, so it
 * holds good only for the robot being processed. Set-up for levels, objects and the ship, and the
 * checks on stored robot state, live here too.
 */
#include "combat/ai.h"

#include <cstdio>

#include <cstdarg>

#include <algorithm>
#include <cstdlib>

#include "combat/aipath.h"
#include "combat/aisupport.h"
#include "combat/boss.h"
#include "combat/laser.h"
#include "combat/thief.h"
#include "data/robot.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "world/cheat_flags.h"
#include "world/fuelcen.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object_sounds.h"
#include "world/robot_pose.h"
#include "world/wall.h"

// Filled by add_awareness_event during play and emptied by process_awareness_events; only the
// first Num_awareness_events entries are live.
awareness_event Awareness_events[MAX_AWARENESS_EVENTS];
int Num_awareness_events;
// Guesses at a cloaked player's position. A robot uses the slot given by its object number modulo
// the table's size, so several robots share one guess and drift together.
ai_cloak_info Ai_cloak_info[MAX_AI_CLOAK_INFO];
// The target of the visibility ray. Depending on the robot it is the ship, a cloak guess, a
// missile camera or another robot, so don't carry it over from one robot to the next.
vms_vector Believed_player_pos;
int Believed_player_seg;
int Overall_agitation;
// The strongest awareness type that reached each segment this frame; values are only raised
// between two clearings.
int8_t New_awareness[MAX_SEGMENTS];
vms_vector Last_fired_upon_player_pos;
fix Dist_to_last_fired_upon_player_pos;
int Hit_type;
vms_vector Hit_pos;
int Hit_seg;
fix Robot_sound_volume = F1_0;
int Animation_enabled = 1;
// A non-zero value makes send_after_dodge force the robot's position out to the other players,
// after which it is cleared.
int ai_evaded;
int Ai_initialized;

// The boss's cloak and gate times, its invulnerable spot and when it was hit live with the boss
// tables and the collisions.
fix64 Last_teleport_time;
// Starting values only: init_ai_objects replaces both intervals according to the level.
fix Boss_teleport_interval = 8 * F1_0, Boss_cloak_interval = 10 * F1_0, Boss_cloak_duration = 7 * F1_0;
fix64 Boss_dying_start_time;
int Boss_dying, Boss_dying_sound_playing;
int Num_boss_teleport_segs, Num_boss_gate_segs;
int16_t Boss_teleport_segs[MAX_BOSS_TELEPORT_SEGS];
int16_t Boss_gate_segs[MAX_BOSS_TELEPORT_SEGS];
int Buddy_objnum, Buddy_allowed_to_talk;
int Escort_kill_object = -1, Escort_goal_object = -1, Escort_special_goal = -1, Escort_goal_index = -1;
fix64 Escort_last_path_created;
uint8_t Stolen_items[MAX_STOLEN_ITEMS] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
int Stolen_item_index;

namespace {

// A chaser that has not seen the player for longer than this stops moving relative to the player.
constexpr fix CHASE_TIME_LENGTH = 8 * F1_0;

bool network_game()
{
	return (Game_mode & GAME_MODE_MULTI_MASK) != 0;
}

// In such a game awareness events are neither queued nor spread.
bool network_without_robots()
{
	return network_game() && !(Game_mode & GAME_MODE_ROBOTS);
}

bool player_cloaked()
{
	return (Players[Player_num].flags & PLAYER_FLAGS_CLOAKED) != 0;
}

bool player_dead_or_spectating()
{
	return Player_is_dead || (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING);
}

// New goal state by awareness - 1, current state and goal state; 7 is an error.
constexpr int8_t Ai_transition_table[4][7][7] = {
	{{7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6},
	 {7, 1, 3, 3, 3, 5, 6}, {7, 5, 5, 5, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 5}},
	{{7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6},
	 {7, 3, 3, 3, 3, 4, 4}, {7, 1, 3, 3, 3, 5, 6}, {7, 3, 3, 3, 4, 5, 5}},
	{{7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6},
	 {7, 4, 4, 4, 3, 4, 4}, {7, 1, 3, 3, 3, 5, 6}, {7, 3, 3, 3, 4, 5, 5}},
	{{7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4},
	 {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}},
};

// Keeps the transition table's indices inside 0 to 6; anything else, the error value 7 included,
// is looked up as rest.
int clamp_state(int s)
{
	return s >= 0 && s < 7 ? s : AIS_REST;
}

// The robot's path ends in its home segment.
bool path_ends_at_home(const ai_static &ai)
{
	// Paths are runs inside the shared Point_segs array: with hide_index 100 and path_length 5 the
	// last point is 104. The index is checked against the array before the read.
	const int last = ai.hide_index + ai.path_length - 1;
	return ai.hide_index >= 0 && ai.path_length > 0 && last < MAX_POINT_SEGS &&
	       Point_segs[last].segnum == ai.hide_segment;
}

} // namespace

int ai_behavior_to_mode(int behavior)
{
	// Indexed by distance from MIN_BEHAVIOR, so the entries must stay in the order of the
	// behaviour constants and cover the whole range up to MAX_BEHAVIOR.
	static constexpr int8_t modes[] = {AIM_STILL,   AIM_CHASE_OBJECT, AIM_BEHIND,     AIM_RUN_FROM_OBJECT,
	                                   AIM_STILL,   AIM_STILL,        AIM_FOLLOW_PATH};
	if (behavior < MIN_BEHAVIOR || behavior > MAX_BEHAVIOR)
		return AIM_STILL;
	return modes[behavior - MIN_BEHAVIOR];
}

// Awareness events.

void ai_do_cloak_stuff()
{
	if (!ConsoleObject)
		return;
	// Every slot gets the ship's true place and the present time, which wipes out any drift the
	// guesses had gathered.
	for (ai_cloak_info &c : Ai_cloak_info) {
		c.last_position = ConsoleObject->pos;
		c.last_segment = ConsoleObject->segnum;
		c.last_time = GameTime64;
	}
	// All slots are equal at this point, so the first can stand for them all.
	Believed_player_pos = Ai_cloak_info[0].last_position;
	Believed_player_seg = Ai_cloak_info[0].last_segment;
}

// Returns 0 only for a vulcan hit that is thinned out. A full queue drops the event but still
// returns 1, so the caller may raise the agitation all the same.
int add_awareness_event(object *objp, int type)
{
	// These noises give a cloaked player away, even when the event itself is dropped further down.
	if (type == AWARENESS_WEAPON_WALL || type == AWARENESS_PLAYER_COLLISION || type == AWARENESS_WEAPON_ROBOT)
		ai_do_cloak_stuff();
	if (Num_awareness_events >= MAX_AWARENESS_EVENTS)
		return 1;
	// Vulcan hits are many: only about one in ten makes noise.
	if ((type == AWARENESS_WEAPON_WALL || type == AWARENESS_WEAPON_ROBOT) && objp->id == 11 && d_rand() > 3276)
		return 0;
	awareness_event &e = Awareness_events[Num_awareness_events++];
	e.segnum = objp->segnum;
	e.type = static_cast<int16_t>(type);
	e.pos = objp->pos;
	return 1;
}

void create_awareness_event(object *objp, int type)
{
	if (network_without_robots())
		return;
	// With d_rand below 32768 the product shifts down to 0 up to type + 3, and 5 or more is
	// needed. Type 1 therefore never raises the agitation, while type 4 does so for 5, 6 and 7 out
	// of 0 to 7, three times in eight.
	if (add_awareness_event(objp, type) && ((d_rand() * (type + 4)) >> 15) > 4)
		Overall_agitation = std::min(Overall_agitation + 1, 100);
}

// Marks a segment and then recurses while level is at most 3. Started at level 1 it reaches level
// 4, three links away, and may enter the same segment many times.
void pae_aux(int segnum, int type, int level)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		return;
	if (New_awareness[segnum] < type)
		New_awareness[segnum] = static_cast<int8_t>(type);
	if (level > 3)
		return;
	// A weapon hitting a robot counts in full only where it happened; neighbours hear it as a
	// player collision.
	for (int16_t child : Segments[segnum].children)
		if (child >= 0)
			pae_aux(child, type == AWARENESS_WEAPON_ROBOT ? AWARENESS_PLAYER_COLLISION : type, level + 1);
}

namespace {

// The spreading walks each segment once per event, breadth first: what pae_aux's recursion
// reaches (every segment within three links) without its repeated visits. An event dominated by
// an earlier one in the same segment adds nothing and is skipped.
uint32_t Spread_mark[MAX_SEGMENTS], Spread_stamp;
// The strongest type already spread from this segment as an event's origin. It means something
// only where Spread_done_mark equals Spread_frame, which spares clearing it every frame.
int8_t Spread_done[MAX_SEGMENTS];
uint32_t Spread_done_mark[MAX_SEGMENTS], Spread_frame;

// Raising the stamp makes all earlier marks stale at once. When the counter wraps to 0 the marks
// are really cleared, or very old ones could match again; 0 itself is never handed out, since
// untouched entries hold it.
void next_stamp(uint32_t &stamp, uint32_t *marks)
{
	if (++stamp == 0) {
		std::fill(marks, marks + MAX_SEGMENTS, 0);
		stamp = 1;
	}
}

void spread_event(int segnum, int type)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		return;
	// The earlier event reached the same segments at least as strongly, and awareness is only ever
	// raised, so a second walk would change nothing.
	if (Spread_done_mark[segnum] == Spread_frame && Spread_done[segnum] >= type)
		return;
	Spread_done_mark[segnum] = Spread_frame;
	Spread_done[segnum] = static_cast<int8_t>(type);
	next_stamp(Spread_stamp, Spread_mark);
	// Room for the worst case: six children per segment over three links give 1 + 6 + 36 + 216 =
	// 259 entries. A deeper walk needs a larger array.
	int16_t queue[1 + 6 + 36 + 216];
	int8_t depth[sizeof queue / sizeof queue[0]];
	int head = 0, tail = 0;
	queue[tail] = static_cast<int16_t>(segnum);
	depth[tail++] = 0;
	Spread_mark[segnum] = Spread_stamp;
	if (New_awareness[segnum] < type)
		New_awareness[segnum] = static_cast<int8_t>(type);
	// The origin was raised with the full type above; from here on the walk uses the type as the
	// neighbours hear it.
	const int8_t farther = static_cast<int8_t>(type == AWARENESS_WEAPON_ROBOT ? AWARENESS_PLAYER_COLLISION : type);
	while (head < tail) {
		const int seg = queue[head];
		const int d = depth[head++];
		// Segments three links out have been raised already but are not expanded.
		if (d == 3)
			continue;
		for (int16_t child : Segments[seg].children) {
			if (child < 0 || child > Highest_segment_index || Spread_mark[child] == Spread_stamp)
				continue;
			// Marked on entering the queue, not on leaving it, so a segment reachable through
			// several neighbours is queued just once.
			Spread_mark[child] = Spread_stamp;
			if (New_awareness[child] < farther)
				New_awareness[child] = farther;
			queue[tail] = child;
			depth[tail++] = static_cast<int8_t>(d + 1);
		}
	}
}

} // namespace

void process_awareness_events()
{
	if (!network_without_robots()) {
		std::fill(New_awareness, New_awareness + Highest_segment_index + 1, 0);
		// A new stamp forgets which origins were handled last frame. It must change together with
		// the clearing of New_awareness, or events would be skipped against levels that no longer
		// exist.
		next_stamp(Spread_frame, Spread_done_mark);
		for (int i = 0; i < Num_awareness_events; ++i)
			spread_event(Awareness_events[i].segnum, Awareness_events[i].type);
	}
	// Done in every kind of game, so events cannot pile up until the queue is full.
	Num_awareness_events = 0;
}

// Events must be spread before the robots are visited, because each robot merely reads the level
// of the segment it is in.
void set_player_awareness_all()
{
	process_awareness_events();
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &o = Objects[i];
		if (o.type == OBJ_NONE || o.control_type != CT_AI || o.segnum < 0 || o.segnum > Highest_segment_index)
			continue;
		ai_local &ail = Ai_local_info[i];
		// Only a stronger noise counts: an equal or weaker one neither lowers the type nor
		// restarts its three seconds.
		if (New_awareness[o.segnum] > ail.player_awareness_type) {
			ail.player_awareness_type = New_awareness[o.segnum];
			ail.player_awareness_time = 3 * F1_0;
		}
	}
}

void init_ai_frame()
{
	// Measured before the refresh below, so it uses the position believed at the end of the last
	// robot's frame.
	Dist_to_last_fired_upon_player_pos = vm_vec_dist_quick(Last_fired_upon_player_pos, Believed_player_pos);
	const uint32_t flags = Players[Player_num].flags;
	const bool afterburning =
		Afterburner_charge && Controls.afterburner_held && (flags & PLAYER_FLAGS_AFTERBURNER);
	// A cloak hides the player only while the headlight and the afterburner are off. Otherwise the
	// guesses are reset to the true position each time, and so never get old enough to drift.
	if (!(flags & PLAYER_FLAGS_CLOAKED) || (flags & PLAYER_FLAGS_HEADLIGHT_ON) || afterburning)
		ai_do_cloak_stuff();
}

void do_ai_frame_all()
{
	set_player_awareness_all();
	// The missile camera is dropped every sixteenth tick, or at once when its slot lies past the
	// last object or no longer holds a weapon. The wake flags go with it, so no robot goes on
	// looking for the player there.
	if (Ai_last_missile_camera >= 0 &&
	    (!(d_tick_count & 15) || Ai_last_missile_camera > Highest_object_index ||
	     Objects[Ai_last_missile_camera].type != OBJ_WEAPON)) {
		Ai_last_missile_camera = -1;
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && Objects[i].control_type == CT_AI)
				Objects[i].ctype.ai_info.ai_flags &= ~AI_FLAG_CAMERA_WAKE;
	}
	if (Boss_dying)
		for (int i = 0; i <= Highest_object_index; ++i)
			if (Objects[i].type == OBJ_ROBOT && Robot_info[Objects[i].id].boss_flag)
				do_boss_dying_frame(&Objects[i]);
}

// Visibility.

int player_is_visible_from_object(object *objp, vms_vector &pos, fix field_of_view, const vms_vector &vec_to_player)
{
	// Returns 0 when the line is blocked, 1 when it is clear but the player lies outside the field
	// of view, and 2 when the player is in view. The gun flag is set afresh by each call.
	objp->ctype.ai_info.ai_flags &= ~AI_FLAG_GUN_SEGMENT;
	int startseg = objp->segnum;
	// The eye may be a gun, which can stick out into a neighbouring segment; the ray has to start
	// in the segment that really holds the point.
	if (pos.x != objp->pos.x || pos.y != objp->pos.y || pos.z != objp->pos.z) {
		const int segnum = ai_find_point_seg(pos, objp->segnum);
		if (segnum == -1) {
			// The gun is in no segment, so the robot is pushed back towards its segment's centre
			// and looks from its own centre instead. This also changes the caller's pos.
			pos = objp->pos;
			move_towards_segment_center(objp);
		} else {
			if (segnum != objp->segnum)
				objp->ctype.ai_info.ai_flags |= AI_FLAG_GUN_SEGMENT;
			startseg = segnum;
		}
	}
	// The ray is a quarter unit thick, leaves out the robot itself and aims at the believed
	// position, not necessarily at the ship.
	fvi_query fq{&pos, &Believed_player_pos, startseg, F1_0 / 4, static_cast<int16_t>(objnum_of(objp)), nullptr,
	             FQ_TRANSWALL};
	fvi_info hit{};
	++Ai_path_counters.rays;
	Hit_type = find_vector_intersection(&fq, &hit);
	Hit_pos = hit.hit_pnt;
	Hit_seg = hit.hit_seg;
	if (Hit_type != HIT_NONE)
		return 0;
	const fix dot = vm_vec_dotprod(vec_to_player, objp->orient.fvec);
	// Agitation widens the view by 512/65536 a point: at 100 the limit falls by about 0.78, so a
	// robot with a limit of 0.5 notices a player at a cosine of -0.28, slightly behind it.
	return dot > field_of_view - Overall_agitation * 512 ? 2 : 1;
}

// Fills in direction and visibility, plays the sighting sounds and updates the robot's memory of
// the player. The computed flag lets every step of a frame ask for it while the ray and the sounds
// happen only once; until the flag is cleared, a changed pos has no effect.
void compute_vis_and_vec(object *obj, vms_vector &pos, ai_local *ailp, vms_vector &vec_to_player, int *player_visibility,
                         const robot_info *robptr, int *computed)
{
	if (*computed)
		return;
	const fix fov = robptr->field_of_view[Difficulty_level];
	if (player_cloaked()) {
		ai_cloak_info &c = Ai_cloak_info[objnum_of(obj) % MAX_AI_CLOAK_INFO];
		const fix64 delta_time = GameTime64 - c.last_time;
		// A guess older than two seconds is moved in a random direction by 8 units per second of
		// its age, some 16 units just after the limit. Its clock then restarts, and every robot on
		// the slot sees the new guess.
		if (delta_time > 2 * F1_0) {
			c.last_time = GameTime64;
			vms_vector randvec;
			make_random_vector(randvec);
			vm_vec_scale_add2(c.last_position, randvec, static_cast<fix>(8 * delta_time));
		}
		const fix dist = vm_vec_normalized_dir_quick(vec_to_player, c.last_position, pos);
		*player_visibility = player_is_visible_from_object(obj, pos, fov, vec_to_player);
		// Near a cloaked player a robot makes its noise only when one of its weapons is less than
		// a second from ready.
		if (ailp->next_misc_sound_time < GameTime64 && (ailp->next_fire < F1_0 || ailp->next_fire2 < F1_0) &&
		    dist < 20 * F1_0) {
			// d_rand adds up to half a second before the scaling, so at difficulty 4 the pause
			// lasts from 3 to 4.5 seconds.
			ailp->next_misc_sound_time = GameTime64 + (d_rand() + F1_0) * (7 - Difficulty_level);
			digi_link_sound_to_pos(robptr->see_sound, obj->segnum, 0, pos, 0, Robot_sound_volume);
		}
	} else {
		vm_vec_sub(vec_to_player, Believed_player_pos, pos);
		vm_vec_normalize_quick(vec_to_player);
		// The player is exactly at the eye point; any unit direction will do, but a zero one would
		// spoil the dot products made from it.
		if (vec_to_player.x == 0 && vec_to_player.y == 0 && vec_to_player.z == 0)
			vec_to_player.x = F1_0;
		*player_visibility = player_is_visible_from_object(obj, pos, fov, vec_to_player);
		ai_static &ai = obj->ctype.ai_info;
		const int prev = ailp->previous_visibility;
		// Only the change into full view wakes a resting robot and makes the first sounds; staying
		// in view is handled further down.
		if (*player_visibility == 2 && prev != 2) {
			if (ai.current_state == AIS_REST || ai.goal_state == AIS_REST) {
				ai.goal_state = AIS_FIRE;
				ai.current_state = AIS_FIRE;
			}
			// From unseen to in view plays the sighting sound, unless the player was seen within
			// the last half second, so that flickering round a corner stays quiet. From clear line
			// to in view plays the attack sound instead.
			if (prev == 0 && GameTime64 > ailp->time_player_seen + F1_0 / 2) {
				digi_link_sound_to_pos(robptr->see_sound, obj->segnum, 0, pos, 0, Robot_sound_volume);
				ailp->time_player_sound_attacked = GameTime64;
				ailp->next_misc_sound_time = GameTime64 + F1_0 + d_rand() * 4;
			} else if (prev == 1 && GameTime64 > ailp->time_player_sound_attacked + F1_0 / 4) {
				digi_link_sound_to_pos(robptr->attack_sound, obj->segnum, 0, pos, 0, Robot_sound_volume);
				ailp->time_player_sound_attacked = GameTime64;
			}
		}
		if (*player_visibility == 2 && ailp->next_misc_sound_time < GameTime64) {
			ailp->next_misc_sound_time = GameTime64 + (d_rand() + F1_0) * (7 - Difficulty_level) / 2;
			digi_link_sound_to_pos(robptr->attack_sound, obj->segnum, 0, pos, 0, Robot_sound_volume);
		}
		// Saved before the raise from 1 to 2 below, so next frame compares what was really seen.
		// While the player is cloaked the old value stays.
		ailp->previous_visibility = *player_visibility;
	}
	*computed = 1;
	// A robot that is aware enough treats a clear line as full view, wherever it happens to face.
	if (ailp->player_awareness_type >= AWARENESS_ROBOT_FIRED && *player_visibility == 1)
		*player_visibility = 2;
	if (*player_visibility)
		ailp->time_player_seen = GameTime64;
}

// Set-ups.

void init_robots_for_level()
{
	Overall_agitation = 0;
	Final_boss_is_dead = 0;
	Buddy_objnum = 0;
	Buddy_allowed_to_talk = 0;
	// Falls by an eighth per difficulty step: 0.25 at difficulty 0, -0.25 at 4.
	Boss_invulnerable_dot = F1_0 / 4 - (Difficulty_level << 16) / 8;
	Boss_dying_start_time = 0;
	Ai_last_missile_camera = -1;
	Num_awareness_events = 0;
}

void init_ai_objects()
{
	// Empties the pool of path points shared by all robots, so every path index from before this
	// call is void.
	Point_segs_free_ptr = Point_segs;
	for (int i = 0; i < MAX_OBJECTS; ++i) {
		object &o = Objects[i];
		// Each robot is set up again from its own stored behaviour and home segment.
		if (o.type != OBJ_NONE && o.control_type == CT_AI)
			init_ai_object(i, o.ctype.ai_info.behavior, o.ctype.ai_info.hide_segment);
	}
	init_boss_segments();
	Boss_dying_sound_playing = 0;
	Boss_dying = 0;
	// From 4 seconds at difficulty 0 down to about 1.33 at 4.
	Gate_interval = F1_0 * 4 - Difficulty_level * F1_0 * 2 / 3;
	Ai_initialized = 1;
	ai_do_cloak_stuff();
	init_buddy_for_level();
	std::fill(std::begin(Stolen_items), std::end(Stolen_items), 255);
	Stolen_item_index = 0;
	// The final level's boss teleports and cloaks at longer intervals than the others.
	if (Current_mission && Current_level_num == Current_mission->last_level) {
		Boss_teleport_interval = F1_0 * 10;
		Boss_cloak_interval = F1_0 * 15;
	} else {
		Boss_teleport_interval = F1_0 * 7;
		Boss_cloak_interval = F1_0 * 10;
	}
}

// Behaviour 0 means normal, -1 keeps the stored one if it is in range and leaves the mode still,
// and any other value is taken as given and also sets the mode. The robot type can override all of
// these afterwards.
void init_ai_object(int objnum, int behavior, int hide_segment)
{
	object &o = Objects[objnum];
	ai_static &ai = o.ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum];
	// Wipes timers, retries and gun states along with the rest; every field set below relies on
	// starting from zero.
	ail = {};
	ail.mode = AIM_STILL;
	ail.previous_visibility = 0;
	if (behavior == 0) {
		ai.behavior = AIB_NORMAL;
		ail.mode = ai_behavior_to_mode(AIB_NORMAL);
	} else if (behavior == -1) {
		if (ai.behavior < MIN_BEHAVIOR || ai.behavior > MAX_BEHAVIOR)
			ai.behavior = AIB_NORMAL;
	} else {
		ai.behavior = static_cast<uint8_t>(behavior);
		ail.mode = ai_behavior_to_mode(behavior);
	}
	const robot_info &ri = Robot_info[o.id];
	if (ri.companion) {
		ail.mode = AIM_GOTO_PLAYER;
		Escort_kill_object = -1;
	}
	if (ri.thief) {
		ai.behavior = AIB_SNIPE;
		ail.mode = AIM_THIEF_WAIT;
	}
	// Tested last, so it wins over the companion's and the thief's settings.
	if (ri.attack_type) {
		ai.behavior = AIB_NORMAL;
		ail.mode = AIM_CHASE_OBJECT;
	}
	o.mtype.phys_info.velocity = {};
	ail.player_awareness_time = 0;
	ail.player_awareness_type = 0;
	ai.goal_state = AIS_SEARCH;
	ai.current_state = AIS_REST;
	ail.time_player_seen = GameTime64;
	ail.next_misc_sound_time = GameTime64;
	ail.time_player_sound_attacked = GameTime64;
	// Goes by the behaviour passed in, not the one settled above: a thief made a sniper by its
	// type keeps its stored home unless the caller also asked for one of these.
	if (behavior == AIB_SNIPE || behavior == AIB_STATION || behavior == AIB_RUN_FROM || behavior == AIB_FOLLOW) {
		ai.hide_segment = static_cast<int16_t>(hide_segment);
		ail.goal_segment = hide_segment;
		// -1 stands for no path; the code that reads path points tests for it.
		ai.hide_index = -1;
		ai.cur_path_index = 0;
	}
	ai.skip_ai_count = 0;
	ai.cloaked = ri.cloak_type == 1 ? 1 : 0;
	o.mtype.phys_info.flags |= PF_BOUNCE | PF_TURNROLL;
	ai.remote_owner = -1;
	ai.dying_sound_playing = 0;
	ai.dying_start_time = 0;
}

void init_ai_for_ship()
{
	if (!ConsoleObject)
		return;
	for (ai_cloak_info &c : Ai_cloak_info) {
		c.last_time = GameTime64;
		c.last_segment = ConsoleObject->segnum;
		c.last_position = ConsoleObject->pos;
	}
}

void ai_init_boss_for_ship()
{
	// Dates the last hit ten seconds back, so a new ship does not meet a boss that seems just hit.
	Boss_hit_time = GameTime64 - F1_0 * 10;
}

// May rouse a robot that was told to stay still when the player or a weapon hits it. With d_rand
// below 32768, one hit in eight sends it after the player, one in four makes it move off a little,
// and the rest leave it alone.
void do_ai_robot_hit(object *objp, int type)
{
	if (objp->control_type != CT_AI || (type != AWARENESS_PLAYER_COLLISION && type != AWARENESS_WEAPON_ROBOT))
		return;
	ai_static &ai = objp->ctype.ai_info;
	if (ai.behavior != AIB_STILL)
		return;
	const int r = d_rand();
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	if (r <= 0x0fff) {
		create_path_to_player(objp, 10, 1);
		// From now on it guards the segment it was hit in and returns there as a station robot.
		ai.behavior = AIB_STATION;
		ai.hide_segment = objp->segnum;
		ail.mode = AIM_CHASE_OBJECT;
	} else if (r <= 0x2fff) {
		// The path is 2 to 5 segments long, as d_rand() / 8192 gives 0 to 3.
		create_n_segment_path(objp, 2 + d_rand() / 8192, -1);
		ail.mode = AIM_FOLLOW_PATH;
	}
}

// Asks whether this machine may move the robot now. Outside network games the answer is always
// yes; within them level 0 is always refused and the rest is left to multi_can_move_robot.
int ai_multiplayer_awareness(object *objp, int awareness_level)
{
	if (!network_game())
		return 1;
	if (awareness_level == 0)
		return 0;
	return multi_can_move_robot(objnum_of(objp), awareness_level);
}

void ai_multi_send_robot_position(int objnum, int force)
{
	// Only -1 means an ordinary update; any other value, 0 included, forces the send.
	if (network_game())
		multi_send_robot_position(objnum, force != -1 ? 1 : 0);
}

// Stored forms.

int ai_validate_static(object *objp)
{
	// Repairs the robot's stored state in place so that later code can index with it, and returns
	// 0 if something had to be changed.
	ai_static &ai = objp->ctype.ai_info;
	// The type is checked as well, since it may come from the same stored data; a bad one is
	// judged by type 0's gun count.
	const robot_info &ri = Robot_info[objp->id < MAX_ROBOT_TYPES ? objp->id : 0];
	bool ok = ai.current_state >= 0 && ai.current_state < AIS_MAX && ai.goal_state >= 0 && ai.goal_state < AIS_MAX;
	if (!ok) {
		ai.current_state = AIS_REST;
		ai.goal_state = AIS_REST;
	}
	if (ai.current_gun < 0 || (ri.n_guns > 0 && ai.current_gun >= ri.n_guns)) {
		ai.current_gun = 0;
		ok = false;
	}
	if (ai.hide_segment < -1 || ai.hide_segment > Highest_segment_index) {
		ai.hide_segment = objp->segnum;
		ok = false;
	}
	// An empty path needs no further check. Any other must lie wholly inside the used part of the
	// point pool, with the current point inside the path.
	bool path_ok = ai.path_length == 0 ||
	               (ai.hide_index >= 0 && ai.path_length > 0 && ai.hide_index + ai.path_length <= point_segs_free_index() &&
	                ai.cur_path_index >= 0 && ai.cur_path_index < ai.path_length);
	// Runs only when the bounds above held, which is what makes the indexing valid.
	for (int i = 0; path_ok && i < ai.path_length; ++i) {
		const int s = Point_segs[ai.hide_index + i].segnum;
		path_ok = s >= 0 && s <= Highest_segment_index;
	}
	// One bad point discards the whole path and puts the robot to rest, as following part of it
	// could lead to a missing segment.
	if (!path_ok) {
		ai.hide_index = -1;
		ai.path_length = 0;
		ai.cur_path_index = 0;
		ai.current_state = AIS_REST;
		ai.goal_state = AIS_REST;
		ok = false;
	}
	// A bad direction is set to forward without counting as a failure in the result.
	if (ai.path_dir != 1 && ai.path_dir != -1)
		ai.path_dir = 1;
	return ok;
}

// Makes the current index fit a signed byte without moving the robot along its path, by giving up
// the points already passed.
void ai_narrow_path_index(object *objp)
{
	ai_static &ai = objp->ctype.ai_info;
	if (ai.cur_path_index <= INT8_MAX || ai.hide_index < 0)
		return;
	// With hide_index 400, path_length 200 and index 150 the shift is 23, giving 423, 177 and 127:
	// still point 550 and still the same end at 599.
	const int shift = ai.cur_path_index - INT8_MAX;
	ai.hide_index = static_cast<int16_t>(ai.hide_index + shift);
	ai.path_length = static_cast<int16_t>(ai.path_length - shift);
	ai.cur_path_index = INT8_MAX;
}

// The frame.

int ai_in_enabled_matcen(const object *objp)
{
	if (objp->segnum < 0 || objp->segnum > Highest_segment_index)
		return 0;
	// The segment names a robot centre, which names the fuel centre holding the enabled state;
	// each number is checked before it is used as an index.
	const segment2 &s2 = Segment2s[objp->segnum];
	if (s2.special != SEGMENT_IS_ROBOTMAKER || s2.matcen_num < 0 || s2.matcen_num >= Num_robot_centers)
		return 0;
	const int fc = RobotCenters[s2.matcen_num].fuelcen_num;
	return fc >= 0 && fc < Num_fuelcenters && Station[fc].enabled;
}

void make_nearby_robot_snipe()
{
	int16_t bfs_list[70];
	int bfs_length = 0;
	// The list is breadth first from the ship's segment, so the robots in the nearest segments are
	// considered first.
	create_bfs_list(ConsoleObject->segnum, bfs_list, &bfs_length, 70);
	for (int i = 0; i < bfs_length; ++i)
		for (int objnum = Segments[bfs_list[i]].objects; objnum != -1; objnum = Objects[objnum].next) {
			object &o = Objects[objnum];
			if (o.type != OBJ_ROBOT || o.id == ROBOT_BRAIN)
				continue;
			const robot_info &ri = Robot_info[o.id];
			ai_static &ai = o.ctype.ai_info;
			// Turns the first suitable robot into an attacking sniper and stops, so one call
			// changes one robot at most.
			if (ai.behavior != AIB_SNIPE && ai.behavior != AIB_RUN_FROM && !ri.boss_flag && !ri.companion) {
				ai.behavior = AIB_SNIPE;
				Ai_local_info[objnum].mode = AIM_SNIPE_ATTACK;
				return;
			}
		}
}

// Moves a sniper through attack, fire, retreat and wait. The countdown next_action_time is lowered
// in ai_frame::run, and mode_actions runs later in the same frame, so a mode set here already
// decides whether the robot shoots.
void do_snipe_frame(object *objp, fix dist_to_player, int player_visibility, const vms_vector &)
{
	if (dist_to_player > 500 * F1_0)
		return;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	switch (ail.mode) {
	case AIM_SNIPE_ATTACK:
		if (ail.next_action_time < 0) {
			ail.mode = AIM_SNIPE_RETREAT;
			ail.next_action_time = 5 * F1_0;
		} else {
			// The attack path is followed until the player comes into sight, which gives two
			// seconds of firing; ten seconds without a sighting end in a retreat.
			ai_follow_path(objp, player_visibility, player_visibility, nullptr);
			if (player_visibility) {
				ail.mode = AIM_SNIPE_FIRE;
				ail.next_action_time = 2 * F1_0;
			}
		}
		break;
	case AIM_SNIPE_FIRE:
		if (ail.next_action_time < 0) {
			ai_static &ai = objp->ctype.ai_info;
			// A way out of 10 to 25 segments, with the ship's segment given as the one to avoid.
			create_n_segment_path(objp, 10 + d_rand() / 2048, ConsoleObject->segnum);
			if (ai.hide_index >= 0 && ai.path_length > 0)
				ai.path_length = static_cast<int16_t>(polish_path(objp, &Point_segs[ai.hide_index], ai.path_length));
			// One retreat in four starts out backwards.
			ail.mode = d_rand() < 8192 ? AIM_SNIPE_RETREAT_BACKWARDS : AIM_SNIPE_RETREAT;
			ail.next_action_time = 5 * F1_0;
		}
		break;
	case AIM_SNIPE_RETREAT:
	case AIM_SNIPE_RETREAT_BACKWARDS:
		if (ail.next_action_time < 0) {
			ail.mode = AIM_SNIPE_WAIT;
			// Retreats for at least the first half of its five seconds. After that a visible
			// player makes it turn and fire for one second more.
			ail.next_action_time = 5 * F1_0;
		} else if (!player_visibility || ail.next_action_time > 5 * F1_0 / 2) {
			ai_follow_path(objp, player_visibility, player_visibility, nullptr);
			// The backward mode is among those that fire in mode_actions, so a retreating sniper
			// keeps shooting from its second retreat frame on.
			ail.mode = AIM_SNIPE_RETREAT_BACKWARDS;
		} else {
			ail.mode = AIM_SNIPE_FIRE;
			ail.next_action_time = F1_0;
		}
		break;
	case AIM_SNIPE_WAIT:
		// A close player is looked for every frame, a distant one only when the five seconds have
		// run out, because the distance along the passages is costly to find.
		if (dist_to_player < 50 * F1_0 || ail.next_action_time <= 0) {
			ail.next_action_time = 5 * F1_0;
			const fix connected = find_connected_distance(objp->pos, objp->segnum, Believed_player_pos,
			                                              Believed_player_seg, 30, WID_FLY_FLAG);
			// -1 means no route within 30 segments; the sniper then goes on waiting.
			if (connected != -1 && connected < 500 * F1_0) {
				create_path_to_player(objp, 30, 1);
				ail.mode = AIM_SNIPE_ATTACK;
				ail.next_action_time = 10 * F1_0;
			}
		}
		break;
	default:
		ail.mode = AIM_SNIPE_ATTACK;
		ail.next_action_time = F1_0;
		break;
	}
}

namespace {

// One robot's frame, with the state it carries between its steps.
struct ai_frame {
	object *obj;
	int objnum;
	ai_static *aip;
	ai_local *ailp;
	const robot_info *robptr;
	// Object number mixed with the tick count. Testing its low bits spreads costly work over the
	// ticks: obj_ref & 3 is 0 on one tick in four, and on different ticks for neighbouring
	// numbers.
	int obj_ref;
	int previous_visibility;
	// -1 until compute has run.
	int player_visibility = -1;
	int vis_computed = 0;
	int object_animates = 0;
	fix dist_to_player = 0;
	vms_vector vec_to_player{};
	vms_vector gun_point{};
	// The eye point. compute passes it by reference, and it may come back as the robot's centre.
	vms_vector vis_vec_pos{};

	// May be called from any step; after the first call it does nothing until vis_computed is
	// cleared.
	void compute()
	{
		compute_vis_and_vec(obj, vis_vec_pos, ailp, vec_to_player, &player_visibility, robptr, &vis_computed);
	}
	bool allowed(int level) { return ai_multiplayer_awareness(obj, level) != 0; }
	void send() { ai_multi_send_robot_position(objnum, -1); }
	// For a robot refused permission to move: it may still fire in this frame. Visibility is
	// worked out only if firing is possible at all.
	void maybe_fire()
	{
		if (maybe_ai_do_actual_firing_stuff(obj, aip)) {
			compute();
			ai_do_actual_firing_stuff(obj, aip, ailp, robptr, vec_to_player, dist_to_player, gun_point,
			                          player_visibility, object_animates, aip->current_gun);
		}
	}
	void actual_fire()
	{
		ai_do_actual_firing_stuff(obj, aip, ailp, robptr, vec_to_player, dist_to_player, gun_point, player_visibility,
		                          object_animates, aip->current_gun);
	}
	void turn_to_player() { ai_turn_towards_vector(vec_to_player, obj, robptr->turn_time[Difficulty_level]); }
	// Sets the goal to lock unless a flinch is asked for but not yet reached, so the flinch can
	// play out first.
	void recoil_unless_flinching()
	{
		if (aip->goal_state != AIS_FLINCH)
			aip->goal_state = AIS_LOCK;
		else if (aip->current_state == AIS_FLINCH)
			aip->goal_state = AIS_LOCK;
	}
	void send_after_dodge()
	{
		if (ai_evaded) {
			ai_multi_send_robot_position(objnum, 1);
			ai_evaded = 0;
		} else
			send();
	}

	// Steps 22 to 27 of the frame; returns false where the frame ends.
	bool mode_actions();
	void body_states();
	void run();
};

// Lets a companion or thief fire a flare when a door that can be opened is in its segment or at
// one of the next two points of its path.
void flare_if_doors_ahead(ai_frame &f, bool goto_player_clause, bool extra_wait)
{
	object *obj = f.obj;
	ai_static &ai = *f.aip;
	if (!ready_to_fire(f.robptr, f.ailp))
		return;
	bool do_stuff = openable_doors_in_segment(obj->segnum) != -1;
	for (int k = 1; !do_stuff && k <= 2; ++k) {
		// path_dir makes this work both ways: at index 4 going backwards it tests points 3 and 2.
		const int idx = ai.cur_path_index + k * ai.path_dir;
		if (ai.hide_index >= 0 && idx >= 0 && idx < ai.path_length && ai.hide_index + idx < MAX_POINT_SEGS)
			do_stuff = openable_doors_in_segment(Point_segs[ai.hide_index + idx].segnum) != -1;
	}
	// A companion on its way to the player also fires one within 60 units, unless the player is
	// looking roughly towards it.
	if (!do_stuff && goto_player_clause && f.ailp->mode == AIM_GOTO_PLAYER && f.dist_to_player < 60 * F1_0 &&
	    vm_vec_dotprod(ConsoleObject->orient.fvec, f.vec_to_player) > -F1_0 / 4)
		do_stuff = true;
	if (!do_stuff)
		return;
	Laser_create_new(obj->orient.fvec, obj->pos, obj->segnum, f.objnum, FLARE_ID, 1);
	f.ailp->next_fire = F1_0 / 2;
	// Adds up to two seconds to the half second already set.
	if (extra_wait)
		f.ailp->next_fire += d_rand() * 4;
}

// Carries out the movement mode and returns false when the whole frame must end, usually because
// permission to move was refused; most such places try maybe_fire first. A plain break carries on
// to the body states.
bool ai_frame::mode_actions()
{
	const int diff = Difficulty_level;
	switch (ailp->mode) {
	case AIM_CHASE_OBJECT: {
		fix circle = robptr->circle_distance[diff] + ConsoleObject->size;
		// Shooters keep different distances so that they don't bunch up: object 5 stays 2.5 units
		// further out than object 16. Melee robots get no such addition.
		if (!robptr->attack_type)
			circle += (objnum & 15) * F1_0 / 2;
		compute();
		if (player_visibility < 2) {
			// The player was in view last frame and no longer is: go after them along a path of up
			// to 8 segments.
			if (previous_visibility == 2) {
				if (!allowed(53)) {
					maybe_fire();
					return false;
				}
				create_path_to_player(obj, 8, 1);
				send();
			} else if (!player_visibility && dist_to_player > 80 * F1_0 && !network_game()) {
				// The player is unseen and over 80 units away, so a station robot heads home.
				if (aip->behavior == AIB_STATION)
					create_path_to_station(obj, 15);
				break;
			}
		}
		// A resting robot stirs by chance: at 30 frames a second and visibility 2 the first roll
		// succeeds in about 13 % of frames, and the second gets harder with distance.
		if (aip->current_state == AIS_REST && aip->goal_state == AIS_REST && player_visibility &&
		    d_rand() < player_visibility * FrameTime && d_rand() * player_visibility > dist_to_player / 256) {
			aip->goal_state = AIS_SEARCH;
			aip->current_state = AIS_SEARCH;
		}
		if (GameTime64 - ailp->time_player_seen > CHASE_TIME_LENGTH) {
			if (network_game() && !player_visibility && dist_to_player > 70 * F1_0) {
				ailp->mode = AIM_STILL;
				return false;
			}
			if (!allowed(64)) {
				maybe_fire();
				return false;
			}
		} else if (aip->current_state != AIS_REST && aip->goal_state != AIS_REST) {
			if (!allowed(70)) {
				maybe_fire();
				return false;
			}
			ai_move_relative_to_player(obj, ailp, dist_to_player, vec_to_player, circle, 0, player_visibility);
			// Turned on every other tick only.
			if ((obj_ref & 1) && (aip->goal_state == AIS_SEARCH || aip->goal_state == AIS_LOCK) && player_visibility)
				turn_to_player();
			send_after_dodge();
			do_firing_stuff(obj, player_visibility, vec_to_player);
		}
		break;
	}
	case AIM_RUN_FROM_OBJECT:
		compute();
		// Seeing the player while unaware gives the strongest awareness at once.
		if (player_visibility && ailp->player_awareness_type == 0)
			ailp->player_awareness_type = AWARENESS_WEAPON_ROBOT;
		if (!network_game() || player_visibility) {
			if (allowed(75)) {
				ai_follow_path(obj, player_visibility, previous_visibility, &vec_to_player);
				send();
			}
		}
		recoil_unless_flinching();
		if (ailp->next_fire <= 0 && player_visibility) {
			if (!allowed(75))
				return false;
			vms_vector fire_vec = obj->orient.fvec, fire_pos;
			// Mines are dropped behind: the direction is the reverse of the robot's facing, and
			// the start lies one unit along it from the centre.
			fire_vec = {-fire_vec.x, -fire_vec.y, -fire_vec.z};
			vm_vec_add(fire_pos, obj->pos, fire_vec);
			const int weapon = (aip->ai_flags & AI_FLAG_SMART_MINES) ? FURTHER_MINE_ID_2 : PROXIMITY_ID;
			Laser_create_new_easy(fire_vec, fire_pos, objnum, weapon, 1);
			// Five seconds between mines at difficulty 0, three at 4.
			ailp->next_fire = (F1_0 / 2) * (10 - diff);
			if (network_game()) {
				send();
				multi_send_robot_fire(objnum, weapon == FURTHER_MINE_ID_2 ? -2 : -1, fire_vec);
			}
		}
		break;
	case AIM_FOLLOW_PATH: {
		const int level = aip->behavior == AIB_STATION && path_ends_at_home(*aip) ? 64 : 65;
		compute();
		if (!allowed(level)) {
			maybe_fire();
			return false;
		}
		ai_follow_path(obj, player_visibility, previous_visibility, &vec_to_player);
		recoil_unless_flinching();
		if (aip->behavior != AIB_RUN_FROM)
			do_firing_stuff(obj, player_visibility, vec_to_player);
		if (player_visibility == 2 && aip->behavior != AIB_SNIPE && aip->behavior != AIB_FOLLOW &&
		    aip->behavior != AIB_RUN_FROM && obj->id != ROBOT_BRAIN && !robptr->companion && !robptr->thief) {
			// Having found the player, a shooter leaves its path and chases.
			if (robptr->attack_type == 0)
				ailp->mode = AIM_CHASE_OBJECT;
		} else if (dist_to_player > F1_0 * 20 * (robptr->pursuit + 2 * diff) &&
		           GameTime64 - ailp->time_player_seen > (F1_0 / 2) * (robptr->pursuit + diff) && player_visibility == 0 &&
		           aip->behavior == AIB_NORMAL && ailp->mode == AIM_FOLLOW_PATH) {
			// Gives up a path when the player is far off and long unseen. With pursuit 2 and
			// difficulty 1 that is beyond 80 units and after 1.5 seconds.
			ailp->mode = AIM_STILL;
			aip->hide_index = -1;
			aip->path_length = 0;
		}
		send();
		break;
	}
	case AIM_BEHIND:
		if (!allowed(71)) {
			maybe_fire();
			return false;
		}
		compute();
		if (player_visibility == 2) {
			vms_vector goal_vector;
			// A positive dot product means the robot is already behind the player, so it aims
			// straight behind them. Otherwise it first goes round by whichever side it is on.
			if (vm_vec_dotprod(ConsoleObject->orient.fvec, vec_to_player) > 0) {
				const vms_vector &f = ConsoleObject->orient.fvec;
				goal_vector = {-f.x, -f.y, -f.z};
			} else {
				goal_vector = ConsoleObject->orient.rvec;
				if (vm_vec_dotprod(goal_vector, vec_to_player) > 0)
					goal_vector = {-goal_vector.x, -goal_vector.y, -goal_vector.z};
			}
			// Twice both sizes plus up to nearly 4 units that change with tick and object number,
			// so robots don't settle on one spot.
			const fix scale = 2 * (obj->size + ConsoleObject->size + (((objnum * 4 + d_tick_count) & 63) << 12));
			vm_vec_scale(goal_vector, scale);
			vms_vector goal_point, rand_vec;
			vm_vec_add(goal_point, ConsoleObject->pos, goal_vector);
			make_random_vector(rand_vec);
			vm_vec_scale_add2(goal_point, rand_vec, F1_0 * 8);
			vms_vector vec_to_goal;
			vm_vec_sub(vec_to_goal, goal_point, obj->pos);
			vm_vec_normalize_quick(vec_to_goal);
			move_towards_vector(obj, vec_to_goal, 0);
			turn_to_player();
			actual_fire();
		}
		recoil_unless_flinching();
		send();
		break;
	case AIM_STILL:
		// A still robot looks for the player only within 120 units plus 20 per difficulty step, or
		// when something has alerted it.
		if (dist_to_player < F1_0 * 120 + diff * F1_0 * 20 || ailp->player_awareness_type >= AWARENESS_PLAYER_COLLISION) {
			compute();
			if (player_visibility == 2 || ailp->previous_visibility == 2) {
				if (!allowed(71)) {
					maybe_fire();
					return false;
				}
				turn_to_player();
				send();
			}
			do_firing_stuff(obj, player_visibility, vec_to_player);
			if (player_visibility == 2) {
				if (robptr->attack_type) {
					aip->behavior = AIB_NORMAL;
					if (!allowed(80)) {
						maybe_fire();
						return false;
					}
					ai_move_relative_to_player(obj, ailp, dist_to_player, vec_to_player, 0, 0, player_visibility);
				} else {
					if (!allowed(81)) {
						maybe_fire();
						return false;
					}
					ai_move_relative_to_player(obj, ailp, dist_to_player, vec_to_player, 0, 1, player_visibility);
				}
				send_after_dodge();
			} else if (obj->segnum != aip->hide_segment && dist_to_player > 80 * F1_0 && !network_game()) {
				// Displaced from its post, with the player out of view and more than 80 units
				// away, a station robot makes its way back.
				if (aip->behavior == AIB_STATION) {
					ailp->goal_segment = aip->hide_segment;
					create_path_to_station(obj, 15);
				}
			}
		}
		break;
	case AIM_OPEN_DOOR: {
		if (!allowed(62))
			return false;
		// The side comes from stored state and is used as an index next.
		if (aip->goal_side < 0 || aip->goal_side >= MAX_SIDES_PER_SEGMENT) {
			ailp->mode = AIM_STILL;
			break;
		}
		vms_vector center, goal_vector;
		compute_center_point_on_side(center, &Segments[obj->segnum], aip->goal_side);
		vm_vec_sub(goal_vector, center, obj->pos);
		vm_vec_normalize_quick(goal_vector);
		ai_turn_towards_vector(goal_vector, obj, robptr->turn_time[diff]);
		move_towards_vector(obj, goal_vector, 0);
		send();
		break;
	}
	case AIM_GOTO_PLAYER:
	case AIM_GOTO_OBJECT:
		// Visibility is passed as 2 whatever was really seen.
		ai_follow_path(obj, 2, previous_visibility, &vec_to_player);
		send();
		break;
	case AIM_SNIPE_ATTACK:
	case AIM_SNIPE_FIRE:
	case AIM_SNIPE_RETREAT_BACKWARDS:
		if (allowed(53)) {
			actual_fire();
			if (robptr->thief)
				ai_move_relative_to_player(obj, ailp, dist_to_player, vec_to_player, 0, 0, player_visibility);
		}
		break;
	// Nothing to do here: the sniper and thief modes are moved on earlier in run, before this
	// switch.
	case AIM_WANDER:
	case AIM_SNIPE_RETREAT:
	case AIM_SNIPE_WAIT:
	case AIM_THIEF_ATTACK:
	case AIM_THIEF_RETREAT:
	case AIM_THIEF_WAIT:
		break;
	default:
		ailp->mode = AIM_CHASE_OBJECT;
		break;
	}
	return true;
}

void ai_frame::body_states()
{
	compute();
	if (player_visibility == 2 && aip->behavior != AIB_FOLLOW && !robptr->thief &&
	    ailp->player_awareness_type == AWARENESS_NONE) {
		// The robot was woken by the missile camera, and what it saw was seen towards the camera's
		// position. The first sighting therefore only uses up the flag; the next one makes it
		// aware.
		if (aip->ai_flags & AI_FLAG_CAMERA_WAKE)
			aip->ai_flags &= ~AI_FLAG_CAMERA_WAKE;
		else
			ailp->player_awareness_type = AWARENESS_PLAYER_COLLISION;
	}
	// Without an animation to carry it from one state to the next, the body takes on its goal at
	// once.
	if (!object_animates)
		aip->current_state = aip->goal_state;
	if (ailp->player_awareness_type > AWARENESS_NONE && ailp->player_awareness_type <= AWARENESS_WEAPON_ROBOT) {
		// Read as awareness, current state, goal: type 1 with current state 2 and goal 1 gives 3.
		int new_goal = Ai_transition_table[ailp->player_awareness_type - 1][clamp_state(aip->current_state)]
		                                  [clamp_state(aip->goal_state)];
		// The strongest awareness picks its row of the table for one frame, then drops a step with
		// three fresh seconds.
		if (ailp->player_awareness_type == AWARENESS_WEAPON_ROBOT) {
			ailp->player_awareness_type = AWARENESS_PLAYER_COLLISION;
			ailp->player_awareness_time = 3 * F1_0;
		}
		if (new_goal == AIS_ERROR)
			new_goal = AIS_REST;
		if (aip->current_state == AIS_NONE)
			aip->current_state = AIS_REST;
		aip->goal_state = static_cast<int8_t>(new_goal);
	}
	if (aip->goal_state == AIS_FIRE)
		for (int g = 0; g < robptr->n_guns && g < MAX_SUBMODELS; ++g)
			ailp->gun_goal_state[g] = AIS_FIRE;
	if (ready_to_fire(robptr, ailp) && aip->goal_state == AIS_FIRE)
		aip->current_state = AIS_FIRE;
}

// The order matters: timers first, then the believed position, the eye point that depends on its
// distance, awareness, the special robots, and only then mode and body. An early return leaves the
// later steps for another frame.
void ai_frame::run()
{
	const int diff = Difficulty_level;
	// Counted even in skipped frames, unlike the firing timers below.
	ailp->next_action_time -= FrameTime;

	if (aip->skip_ai_count) {
		--aip->skip_ai_count;
		if (obj->mtype.phys_info.flags & PF_USES_THRUST) {
			vms_vector &rt = obj->mtype.phys_info.rotthrust;
			// The spin dies away by a sixteenth per skipped frame; thrust is switched off with the
			// last of them.
			rt.x = rt.x * 15 / 16;
			rt.y = rt.y * 15 / 16;
			rt.z = rt.z * 15 / 16;
			if (!aip->skip_ai_count)
				obj->mtype.phys_info.flags &= ~PF_USES_THRUST;
		}
		return;
	}
	if (do_any_robot_dying_frame(obj))
		return;
	if (aip->goal_state == AIS_FLINCH && ready_to_fire(robptr, ailp))
		aip->goal_state = AIS_FIRE;
	if (aip->behavior < MIN_BEHAVIOR || aip->behavior > MAX_BEHAVIOR)
		aip->behavior = AIB_NORMAL;

	// Negative means ready. The floor of -8 seconds keeps a long idle timer from running on
	// without end.
	if (ailp->next_fire > -F1_0 * 8)
		ailp->next_fire -= FrameTime;
	// With no second weapon its timer is held at 8 seconds, so tests for a nearly ready weapon
	// fail on it.
	if (robptr->weapon_type2 != -1) {
		if (ailp->next_fire2 > -F1_0 * 8)
			ailp->next_fire2 -= FrameTime;
	} else
		ailp->next_fire2 = F1_0 * 8;
	if (ailp->time_since_processed < F1_0 * 256)
		ailp->time_since_processed += FrameTime;
	// Kept because compute overwrites the stored value later in this frame.
	previous_visibility = ailp->previous_visibility;

	// Where the player is believed to be.
	if ((aip->ai_flags & AI_FLAG_CAMERA_WAKE) && Ai_last_missile_camera >= 0 &&
	    Ai_last_missile_camera <= Highest_object_index) {
		Believed_player_pos = Objects[Ai_last_missile_camera].pos;
		Believed_player_seg = Objects[Ai_last_missile_camera].segnum;
	} else if (cheats.robots_kill_robots) {
		// The eye must be set before this early compute, as it is otherwise chosen only further
		// down.
		vis_vec_pos = obj->pos;
		compute();
		if (player_visibility) {
			int min_obj = -1;
			fix min_dist = F1_0 * 200;
			for (int i = 0; i <= Highest_object_index; ++i) {
				const object &o = Objects[i];
				if (o.type != OBJ_ROBOT || i == objnum)
					continue;
				// Finds the nearest robot within 100 units that has a clear line to this one; the
				// ray is cast only for candidates nearer than the best so far.
				const fix cur = vm_vec_dist_quick(obj->pos, o.pos);
				if (cur >= F1_0 * 100 || cur >= min_dist)
					continue;
				fvi_query fq{&obj->pos, &o.pos, obj->segnum, 0, static_cast<int16_t>(objnum), nullptr, FQ_TRANSWALL};
				fvi_info hit{};
				if (find_vector_intersection(&fq, &hit) == HIT_NONE) {
					min_obj = i;
					min_dist = cur;
				}
			}
			if (min_obj != -1) {
				Believed_player_pos = Objects[min_obj].pos;
				Believed_player_seg = Objects[min_obj].segnum;
				// Visibility already counts as computed, so the direction has to be turned to the
				// new target by hand.
				vm_vec_normalized_dir_quick(vec_to_player, Believed_player_pos, obj->pos);
			}
		}
	} else {
		vis_computed = 0;
		player_visibility = -1;
		if (!player_cloaked()) {
			Believed_player_pos = ConsoleObject->pos;
			Believed_player_seg = ConsoleObject->segnum;
		} else {
			const ai_cloak_info &c = Ai_cloak_info[objnum % MAX_AI_CLOAK_INFO];
			Believed_player_pos = c.last_position;
			Believed_player_seg = c.last_segment;
		}
	}
	dist_to_player = vm_vec_dist_quick(Believed_player_pos, obj->pos);

	// The eye point: a gun when it may matter, else the centre.
	if ((!previous_visibility && (obj_ref & 3)) || !ready_to_fire(robptr, ailp) || dist_to_player >= F1_0 * 200 ||
	    robptr->n_guns == 0 || robptr->attack_type) {
		// Looking from the centre is enough when the robot can't fire, is far away or has no gun
		// to aim, or on three ticks in four while the player was unseen.
		vis_vec_pos = obj->pos;
		gun_point = {};
	} else {
		calc_gun_point(&gun_point, obj, ailp->next_fire <= 0 ? aip->current_gun : 0);
		vis_vec_pos = gun_point;
	}

	// Agitation sends robots hunting.
	if (aip->behavior != AIB_STILL && aip->behavior != AIB_RUN_FROM && aip->behavior != AIB_SNIPE && !network_game() &&
	    !robptr->companion && !robptr->thief && Overall_agitation > 70 && dist_to_player < F1_0 * 200 &&
	    d_rand() < FrameTime / 4 && d_rand() * (Overall_agitation - 40) > F1_0 * 5) {
		// At 30 frames a second and agitation 100, about 1.7 % of frames pass the first roll and
		// some 83 % of those the second. The path then has up to 4 + 12 + difficulty segments.
		create_path_to_player(obj, 4 + Overall_agitation / 8 + diff, 1);
		return;
	}

	// Failed moves.
	if (ailp->retry_count && !network_game()) {
		// Failed moves add up over frames, and a frame without one halves the count: 3, then 1,
		// then 0. More than 3 means the robot is stuck, and the remedy depends on its mode.
		ailp->consecutive_retries += ailp->retry_count;
		ailp->retry_count = 0;
		if (ailp->consecutive_retries > 3) {
			switch (ailp->mode) {
			case AIM_STILL:
				if (robptr->attack_type)
					move_towards_segment_center(obj);
				else if (aip->behavior != AIB_STILL && aip->behavior != AIB_STATION && aip->behavior != AIB_FOLLOW)
					attempt_to_resume_path(obj);
				break;
			case AIM_FOLLOW_PATH:
				attempt_to_resume_path(obj);
				break;
			case AIM_CHASE_OBJECT:
				create_path_to_player(obj, 4 + Overall_agitation / 8 + diff, 1);
				break;
			case AIM_RUN_FROM_OBJECT:
				move_towards_segment_center(obj);
				obj->mtype.phys_info.velocity = {};
				create_n_segment_path(obj, 5, -1);
				// Set after the path is made, so the robot goes on fleeing whatever mode the path
				// maker leaves.
				ailp->mode = AIM_RUN_FROM_OBJECT;
				break;
			case AIM_BEHIND:
				move_towards_segment_center(obj);
				obj->mtype.phys_info.velocity = {};
				break;
			case AIM_OPEN_DOOR:
				create_n_segment_path_to_door(obj, 5, -1);
				break;
			case AIM_GOTO_PLAYER:
				move_towards_segment_center(obj);
				create_path_to_player(obj, 100, 1);
				break;
			case AIM_GOTO_OBJECT:
				Escort_goal_object = -1;
				break;
			default:
				break;
			}
			ailp->consecutive_retries = 0;
		}
	} else
		ailp->consecutive_retries /= 2;

	if (!network_game() && ai_in_enabled_matcen(obj)) {
		// A robot still inside a working robot centre only follows its way out; nothing else is
		// done until it has left.
		ai_follow_path(obj, 1, 1, nullptr);
		return;
	}

	// Awareness decays.
	if (ailp->player_awareness_type == AWARENESS_NONE)
		aip->goal_state = AIS_REST;
	else if (ailp->player_awareness_time <= 0) {
		// Awareness falls one step at a time, two seconds each: type 3 with three seconds left is
		// gone after seven.
		--ailp->player_awareness_type;
		ailp->player_awareness_time = F1_0 * 2;
	} else {
		ailp->player_awareness_time -= FrameTime;
		if (ailp->player_awareness_time <= 0) {
			ailp->player_awareness_time = F1_0 * 2;
			--ailp->player_awareness_type;
		}
	}

	// Noticing the player.
	if (player_dead_or_spectating() && ailp->player_awareness_type == 0 && dist_to_player < F1_0 * 200 &&
	    d_rand() < FrameTime / 8 && aip->behavior != AIB_STILL && aip->behavior != AIB_RUN_FROM) {
		if (!allowed(30))
			return;
		send();
		// A path still under way is not replaced.
		if (!(ailp->mode == AIM_FOLLOW_PATH && aip->cur_path_index < aip->path_length - 1) &&
		    aip->behavior != AIB_SNIPE && aip->behavior != AIB_RUN_FROM) {
			if (dist_to_player < F1_0 * 30)
				create_n_segment_path(obj, 5, 1);
			else
				create_path_to_player(obj, 20, 1);
		}
	}
	if (ailp->player_awareness_type >= AWARENESS_PLAYER_COLLISION) {
		compute();
		// An alerted robot counts a clear line as full view.
		if (player_visibility == 1)
			player_visibility = 2;
	} else if (!(obj_ref & 3) && !previous_visibility && dist_to_player < F1_0 * 100) {
		const fix sval = dist_to_player * (diff + 1) / 64;
		// The chance falls with distance: at 64 units, difficulty 1 and 30 frames a second it is
		// about one in thirty per try. A headlight makes it certain.
		if (fixmul(d_rand(), sval) < FrameTime || (Players[Player_num].flags & PLAYER_FLAGS_HEADLIGHT_ON)) {
			ailp->player_awareness_type = AWARENESS_PLAYER_COLLISION;
			ailp->player_awareness_time = F1_0 * 3;
			compute();
			if (player_visibility == 1)
				player_visibility = 2;
		}
	}

	if (aip->goal_state == AIS_FLINCH && aip->current_state == AIS_FLINCH)
		aip->goal_state = AIS_LOCK;

	if (Animation_enabled && dist_to_player < F1_0 * 100) {
		object_animates = do_silly_animation(obj);
		if (object_animates)
			ai_frame_animation(obj);
	} else {
		// Too far off for animation to matter, so the state changes at once.
		aip->current_state = aip->goal_state;
		object_animates = 0;
	}

	if (static_cast<uint8_t>(robptr->boss_flag) > 2) {
		if (aip->goal_state == AIS_FLINCH)
			aip->goal_state = AIS_FIRE;
		if (aip->current_state == AIS_FLINCH)
			aip->current_state = AIS_FIRE;
		compute();
		// A cloaked player is reported to the boss as unseen, whatever the ray found.
		do_boss_stuff(obj, player_cloaked() ? 0 : player_visibility);
	}

	// Robots far from the player think less often.
	if (!robptr->companion && !robptr->thief && ailp->player_awareness_type < AWARENESS_PLAYER_COLLISION &&
	    !(aip->behavior == AIB_SNIPE && ailp->mode != AIM_SNIPE_WAIT)) {
		// A station robot on its way home keeps thinking out to 250 units. Others the player is
		// hidden from wait a second per 128 units of distance between full frames.
		if (aip->behavior == AIB_STATION && ailp->mode == AIM_FOLLOW_PATH && aip->hide_segment != obj->segnum) {
			if (dist_to_player > F1_0 * 250)
				return;
		} else if (!ailp->previous_visibility && ailp->time_since_processed < dist_to_player / 128)
			return;
	}
	// Starts up to one and a half frames below zero, depending on the object number, so robots at
	// like distances don't all come due together.
	ailp->time_since_processed = -((objnum & 3) * FrameTime) / 2;

	if (obj->id == ROBOT_BRAIN) {
		if (ConsoleObject->segnum == obj->segnum) {
			if (!allowed(97))
				return;
			compute();
			move_away_from_player(obj, vec_to_player, 0);
			send();
		} else if (ailp->mode != AIM_STILL) {
			// A door within reach takes precedence over any path.
			const int r = openable_doors_in_segment(obj->segnum);
			if (r != -1) {
				ailp->mode = AIM_OPEN_DOOR;
				aip->goal_side = static_cast<int8_t>(r);
			} else if (ailp->mode != AIM_FOLLOW_PATH) {
				if (!allowed(50))
					return;
				create_n_segment_path_to_door(obj, 8 + diff, -1);
				send();
			}
			if (ailp->next_action_time < 0) {
				compute();
				if (player_visibility) {
					make_nearby_robot_snipe();
					// Calls a sniper less often at low difficulty: the pause shrinks by two
					// seconds with each step.
					ailp->next_action_time = (NDL - diff) * 2 * F1_0;
				}
			}
		} else {
			compute();
			if (player_visibility) {
				if (!allowed(50))
					return;
				create_n_segment_path_to_door(obj, 8 + diff, -1);
				send();
			}
		}
	}

	if (aip->behavior == AIB_SNIPE) {
		if (network_game() && !robptr->thief) {
			// In network games only thieves may snipe; other snipers become ordinary chasers for
			// good.
			aip->behavior = AIB_NORMAL;
			ailp->mode = AIM_CHASE_OBJECT;
			return;
		}
		// An idle sniper that last saw nothing is looked at on one tick in four; on the others its
		// frame ends here.
		if (!(obj_ref & 3) || previous_visibility) {
			compute();
			if (ailp->mode == AIM_STILL && (player_visibility || ailp->player_awareness_type == AWARENESS_WEAPON_ROBOT))
				ailp->mode = AIM_SNIPE_ATTACK;
			if (!robptr->thief && ailp->mode != AIM_STILL)
				do_snipe_frame(obj, dist_to_player, player_visibility, vec_to_player);
		} else if (!robptr->thief && !robptr->companion)
			return;
	}

	if (robptr->companion) {
		compute();
		do_escort_frame(obj, dist_to_player, player_visibility);
		const int t = aip->threat_weapon_num;
		// The signature tells whether the slot still holds the same weapon, since a freed slot can
		// be used again for another object.
		if (t >= 0 && t <= Highest_object_index && Objects[t].type == OBJ_WEAPON &&
		    Objects[t].signature == aip->threat_weapon_signature)
			ai_move_relative_to_player(obj, ailp, dist_to_player, vec_to_player,
			                           robptr->circle_distance[diff] + ConsoleObject->size, 1, player_visibility);
		flare_if_doors_ahead(*this, true, !Buddy_allowed_to_talk);
	}
	if (robptr->thief) {
		compute();
		do_thief_frame(obj, dist_to_player, player_visibility, vec_to_player);
		flare_if_doors_ahead(*this, false, !Stolen_item_index);
	}

	if (!mode_actions())
		return;

	// Must follow the mode, which may have changed the goal that is turned into the current state
	// here.
	body_states();

	if (aip->goal_state != AIS_FLINCH && obj->id != ROBOT_BRAIN) {
		switch (aip->current_state) {
		case AIS_NONE:
			compute();
			if (vm_vec_dotprod(vec_to_player, obj->orient.fvec) >= F1_0 / 2 && aip->goal_state == AIS_REST)
				aip->goal_state = AIS_SEARCH;
			break;
		case AIS_REST:
			if (aip->goal_state == AIS_REST) {
				compute();
				if (ready_to_fire(robptr, ailp) && player_visibility) {
					// Only the goal is changed; the shot itself waits for a later frame.
					aip->goal_state = AIS_FIRE;
					return;
				}
			}
			break;
		case AIS_SEARCH:
			if (!allowed(60))
				return;
			compute();
			if (player_visibility == 2) {
				turn_to_player();
				send();
			}
			break;
		case AIS_LOCK:
			compute();
			if (!network_game() || player_visibility) {
				if (!allowed(68))
					return;
				if (player_visibility == 2) {
					turn_to_player();
					send();
				}
			}
			break;
		case AIS_FIRE:
			compute();
			if (player_visibility == 2) {
				// Refusal happens only in network games: the robot may not turn, but it still
				// fires before its frame ends.
				if (!allowed(93) && network_game()) {
					actual_fire();
					return;
				}
				turn_to_player();
				send();
			}
			actual_fire();
			break;
		case AIS_RECOIL:
			if (!(obj_ref & 3)) {
				compute();
				if (player_visibility == 2) {
					if (!allowed(69))
						return;
					turn_to_player();
					send();
				}
			}
			break;
		case AIS_FLINCH:
			break;
		default:
			aip->goal_state = AIS_REST;
			aip->current_state = AIS_REST;
			break;
		}
	}

	// While the player is out of sight the next gun is tried for the eye point and the next shot.
	// A robot with a second weapon and several guns wraps round to gun 1, leaving gun 0 out of the
	// cycle.
	if (player_visibility == 0) {
		++aip->current_gun;
		if (aip->current_gun >= robptr->n_guns)
			aip->current_gun = (robptr->n_guns == 1 || robptr->weapon_type2 == -1) ? 0 : 1;
	}
}

} // namespace

// Entry point for one robot. Types are checked here because the robot table is indexed with them,
// and nothing runs without a ship, whose position and size later steps read unchecked.
void do_ai_frame(object *obj)
{
	call_trace("do_ai_frame %d\n", objnum_of(obj));
	if (obj->type != OBJ_ROBOT || obj->id >= N_robot_types || obj->id >= MAX_ROBOT_TYPES || !ConsoleObject)
		return;
	const int objnum = objnum_of(obj);
	// previous_visibility starts at 0 and gets its real value in run, once the skipped and dying
	// cases are out of the way.
	ai_frame f{obj, objnum, &obj->ctype.ai_info, &Ai_local_info[objnum], &Robot_info[obj->id], objnum ^ d_tick_count, 0};
	f.run();
}

