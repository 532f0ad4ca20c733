/*
 * Routes are found breadth first through the segment graph, written as runs of points into one
 * shared pool, and followed point by point. A robot owns no memory of its own: it keeps only the
 * start index and length of its run. A search writes at the pool's free pointer, and only
 * recording the path moves that pointer on, so the two must follow each other with no other path
 * made between them. Once the pool fills up, the runs are packed together or all dropped, so
 * pointers into it and remembered indices go stale after a path is made.
 */
#include "combat/aipath.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "combat/ai.h"
#include "combat/aisupport.h"
#include "data/robot.h"
#include "data/wclip.h"
#include "platform/game_clock.h"
#include "world/fvi.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/player.h"
#include "world/wall.h"

// The pool of path points; what lies from the free pointer on belongs to no robot and is
// overwritten by the next search.
point_seg Point_segs[MAX_POINT_SEGS];
point_seg *Point_segs_free_ptr = Point_segs;
int Last_tick_garbage_collected;
int Last_buddy_polish_path_tick;
ai_path_counters Ai_path_counters;

namespace {

// A wall the guide-bot may not pass, and a wall clip that is a hidden door.
constexpr uint8_t WALL_BUDDY_PROOF = 0x80;
constexpr int16_t WCF_HIDDEN = 8;

// Visited marks by search: a segment is visited when its stamp is the search's.
struct stamps {
	// Marks start at 0 and so does current, so next() must run before a search asks seen(), or
	// each segment would count as visited.
	std::array<uint32_t, MAX_SEGMENTS> mark{};
	uint32_t current = 0;
	void next()
	{
		// When the counter wraps to 0, stamps left from old searches could match again, so the
		// marks are wiped and counting restarts at 1. In the usual case starting a search costs
		// one increment instead of clearing the array.
		if (++current == 0) {
			mark.fill(0);
			current = 1;
		}
	}
	bool seen(int seg) const { return mark[static_cast<std::size_t>(seg)] == current; }
	void set(int seg) { mark[static_cast<std::size_t>(seg)] = current; }
};

// Two sets, so that building a segment list does not disturb the marks of a path search.
stamps Search_marks, Bfs_marks;

// One link of the search: end was first reached from start. Depth runs parallel to the queue, and
// as a segment is marked when queued it enters at most once, which is why MAX_SEGMENTS entries are
// enough.
struct seg_seg {
	int16_t start, end;
};
seg_seg Seg_queue[MAX_SEGMENTS];
int16_t Depth[MAX_SEGMENTS];
int16_t Chain[MAX_SEGMENTS + 1];
point_seg New_psegs[MAX_POINT_SEGS];

bool is_child(int s)
{
	return s >= 0;
}

bool valid_seg(int s)
{
	return s >= 0 && s <= Highest_segment_index;
}

bool is_robot_ai(const object &o)
{
	return o.type == OBJ_ROBOT && (o.control_type == CT_AI || o.control_type == CT_MORPH);
}

// Casts a sphere of the given radius from p0 in seg to p1 and counts it for the statistics.
// Without an object, -1 stands in for the object number.
int fvi_radius(const object *objp, const vms_vector &p0, int seg, const vms_vector &p1, fix rad, fvi_info &hit)
{
	fvi_query fq{&p0, &p1, seg, rad, static_cast<int16_t>(objp ? objnum_of(objp) : -1), nullptr, 0};
	++Ai_path_counters.rays;
	return find_vector_intersection(&fq, &hit);
}

// One matching key is enough; the mask drops bits of keys that are no key flag, so they cannot
// match other player flags.
bool player_has_key(int keys)
{
	return (Players[Player_num].flags & static_cast<uint32_t>(keys) & PLAYER_FLAGS_ALL_KEYS) != 0;
}

bool hidden_clip(const wall &w)
{
	return w.clip_num >= 0 && w.clip_num < MAX_WALL_ANIMS && (WallAnims[w.clip_num].flags & WCF_HIDDEN);
}

const wall *wall_of(int segnum, int sidenum)
{
	const int wn = Segments[segnum].sides[sidenum].wall_num;
	if (wn < 0 || wn >= MAX_WALLS)
		return nullptr;
	return &Walls[wn];
}

// Lets callers check where a search really ended; -1, which equals no segment, when there is no
// path or its run would leave the pool.
int last_path_segment(const ai_static &ai)
{
	if (ai.hide_index < 0 || ai.path_length <= 0 || ai.hide_index + ai.path_length > MAX_POINT_SEGS)
		return -1;
	return Point_segs[ai.hide_index + ai.path_length - 1].segnum;
}

// Records the path just written at the free pointer; false when the pool had to be reset.
bool record_path(ai_static &ai, point_seg *psegs)
{
	ai.hide_index = static_cast<int16_t>(psegs - Point_segs);
	ai.cur_path_index = 0;
	Point_segs_free_ptr += ai.path_length;
	++Ai_path_counters.paths_made;
	if (point_segs_free_index() > MAX_POINT_SEGS_FREE) {
		ai_reset_all_paths();
		return false;
	}
	return true;
}

int room_left()
{
	return MAX_POINT_SEGS - point_segs_free_index();
}

} // namespace

// The global flag is put back as it was found, so a caller that had set it itself keeps its
// setting.
int ai_find_point_seg(const vms_vector &p, int segnum)
{
	const int saved = Doing_lighting_hack_flag;
	Doing_lighting_hack_flag = 1;
	const int found = find_point_seg(p, segnum);
	Doing_lighting_hack_flag = saved;
	return found;
}

// Fills xt with the sides 0 to 5 in mixed order. Only swaps are made, so each side stays in
// exactly once. The random number runs to 32767: 16384 * 6 >> 15 gives 3, and 32767 gives 5, so j
// stays in range.
void create_random_xlate(int8_t xt[6])
{
	for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i)
		xt[i] = static_cast<int8_t>(i);
	for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
		const int j = (d_rand() * MAX_SIDES_PER_SEGMENT) >> 15;
		std::swap(xt[i], xt[j]);
	}
}

// Breadth first search from start_seg to end_seg, writing segment centres to psegs. It returns -1
// with no points on failure, but 0 does not mean that the goal was reached: the depth limit, an
// exhausted search or lack of room can each end the path elsewhere, so compare the last segment
// when that matters. An end_seg of -2 matches no segment and so gives a path of about max_depth
// steps to wherever the search leads.
int create_path_points(object *objp, int start_seg, int end_seg, point_seg *psegs, int16_t *num_points, int max_depth,
                       int random_flag, int safety_flag, int avoid_seg, int max_points)
{
	*num_points = 0;
	if (!valid_seg(start_seg) || max_points <= 0)
		return -1;
	// A fleeing robot overrides its caller here: its order of sides is random and it avoids the
	// player's segment whatever was passed in.
	if (objp && objp->type == OBJ_ROBOT && objp->ctype.ai_info.behavior == AIB_RUN_FROM) {
		random_flag = 1;
		avoid_seg = ConsoleObject->segnum;
	}
	if (max_depth == -1)
		max_depth = MAX_PATH_SEARCH_DEPTH;

	Search_marks.next();
	// Marking the avoided segment as visited keeps the search out of it. It stays open when it is
	// the start or the goal, as the search could not work otherwise.
	if (valid_seg(avoid_seg) && avoid_seg != start_seg && avoid_seg != end_seg)
		Search_marks.set(avoid_seg);
	int8_t xlate[6] = {0, 1, 2, 3, 4, 5};
	if (random_flag)
		create_random_xlate(xlate);

	int cur_seg = start_seg, cur_depth = 0, qhead = 0, qtail = 0;
	Search_marks.set(start_seg);
	while (cur_seg != end_seg) {
		++Ai_path_counters.searched_segments;
		// About one segment in four reshuffles the side order, so that a long path does not keep
		// favouring the same sides.
		if (random_flag && d_rand() < 8192)
			create_random_xlate(xlate);
		bool new_end = false;
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			const int snum = random_flag ? xlate[k] : k;
			const int this_seg = Segments[cur_seg].children[snum];
			// A segment seen already is the most common refusal and the cheapest to ask.
			if (!is_child(this_seg) || Search_marks.seen(this_seg))
				continue;
			if (!(wall_is_doorway(cur_seg, snum) & WID_FLY_FLAG) && !ai_door_is_openable(objp, cur_seg, snum))
				continue;
			// This matters when the avoided segment is the start or the goal, as otherwise it is
			// already marked. With the player in it, a side counts only if the robot fits on a
			// straight line from where it is now to that side's centre.
			if (avoid_seg != -1 && (cur_seg == avoid_seg || this_seg == avoid_seg) && ConsoleObject->segnum == avoid_seg &&
			    objp) {
				vms_vector center;
				compute_center_point_on_side(center, &Segments[cur_seg], snum);
				fvi_info hit{};
				if (fvi_radius(objp, objp->pos, objp->segnum, center, objp->size, hit) != HIT_NONE)
					continue;
			}
			Seg_queue[qtail] = {static_cast<int16_t>(cur_seg), static_cast<int16_t>(this_seg)};
			Search_marks.set(this_seg);
			Depth[qtail++] = static_cast<int16_t>(cur_depth + 1);
			// The limit replaces the goal, even a real one. With max_depth 1 and two open
			// neighbours A and B, A becomes the end, the same segment is scanned again and B
			// replaces it; then A and B are taken from the queue and the path is start, B.
			if (Depth[qtail - 1] == max_depth) {
				end_seg = this_seg;
				new_end = true;
				break;
			}
		}
		// A new end found at the depth limit: the loop ends once the search reaches it.
		if (new_end)
			continue;
		// Nothing is left to explore: the path goes to the segment queued last, among the furthest
		// found, or consists of the start alone when no side was open.
		if (qhead >= qtail) {
			end_seg = qtail ? Seg_queue[qtail - 1].end : start_seg;
			break;
		}
		cur_seg = Seg_queue[qhead].end;
		cur_depth = Depth[qhead];
		++qhead;
	}

	// Back from the end through the queue's links.
	int n = 0;
	// A parent is queued before its children, so one downward pass finds the whole chain. With
	// links 1-2, 1-3, 2-4 and end 4 it collects 4, then 2, stops at parent 1, adds the start and
	// reverses to 1, 2, 4.
	if (end_seg != start_seg) {
		int q = qtail - 1;
		while (q >= 0 && Seg_queue[q].end != end_seg)
			--q;
		if (q < 0)
			return -1;
		while (q >= 0) {
			Chain[n++] = Seg_queue[q].end;
			const int parent = Seg_queue[q].start;
			if (parent == start_seg)
				break;
			while (--q >= 0 && Seg_queue[q].end != parent) {
			}
			if (q < 0)
				return -1;
		}
	}
	Chain[n++] = static_cast<int16_t>(start_seg);
	std::reverse(Chain, Chain + n);

	// A path longer than the room the caller has is cut there; a safe path needs room for the
	// points between the centres too.
	int room = max_points;
	// n centres grow to 2n - 1 points: room for 10 allows 5 centres and 9 points, room for 11
	// allows 6 and 11.
	if (safety_flag)
		room = (max_points + 1) / 2;
	n = std::min(n, room);
	for (int i = 0; i < n; ++i) {
		psegs[i].segnum = Chain[i];
		compute_segment_center(psegs[i].point, &Segments[Chain[i]]);
	}
	*num_points = static_cast<int16_t>(n);

	if (safety_flag) {
		// psegs may also be a buffer of the caller's, for which the pool's limit means nothing. In
		// the pool, too little space drops all robots' paths and fails the search, so the caller
		// must read the free pointer again before another try.
		const bool in_pool = psegs >= Point_segs && psegs < Point_segs + MAX_POINT_SEGS;
		const int base = in_pool ? static_cast<int>(psegs - Point_segs) : 0;
		if (in_pool && base + n - 1 + n > MAX_POINT_SEGS - 2) {
			ai_reset_all_paths();
			*num_points = 0;
			return -1;
		}
		insert_center_points(psegs, num_points);
	}
	if (objp && objp->type == OBJ_ROBOT && Robot_info[objp->id].companion)
		move_towards_outside(psegs, num_points, objp, 0);
	return 0;
}

// Puts a point just behind each side the path crosses, so that the robot passes through the
// opening instead of cutting towards the next centre. The array must have room for 2n - 1 points.
void insert_center_points(point_seg *psegs, int16_t *num_points)
{
	int count = *num_points;
	if (count < 2)
		return;
	// Runs from the end down because the points spread out in place: of three points, 2 moves to 4
	// and then 1 to 2, so none is overwritten before it is read.
	for (int i = count - 1; i > 0; --i) {
		psegs[2 * i] = psegs[i];
		const segment *prev = &Segments[psegs[i - 1].segnum];
		int connect_side = find_connect_side(&Segments[psegs[i].segnum], prev);
		if (connect_side == -1)
			connect_side = 0;
		vms_vector center, new_point;
		compute_center_point_on_side(center, prev, connect_side);
		// The point lies past the side by 1/16 of the way from the previous centre: with that
		// centre at 0 and the side at 16 it lands at 17, inside the next segment. If it turns out
		// to lie in no segment, the side's centre is used.
		vm_vec_sub(new_point, psegs[i - 1].point, center);
		new_point.x /= 16;
		new_point.y /= 16;
		new_point.z /= 16;
		vm_vec_sub(psegs[2 * i - 1].point, center, new_point);
		if (ai_find_point_seg(psegs[2 * i - 1].point, psegs[2 * i].segnum) == -1)
			psegs[2 * i - 1].point = center;
		psegs[2 * i - 1].segnum = psegs[2 * i].segnum;
	}
	count = 2 * count - 1;
	// Inserted points that lie nearly on the line of their neighbours go.
	auto dot64 = [](const vms_vector &a, const vms_vector &b) {
		// Summed in 64 bits, since the products of long path legs would overflow a fix.
		return (static_cast<int64_t>(a.x) * b.x + static_cast<int64_t>(a.y) * b.y + static_cast<int64_t>(a.z) * b.z) >> 16;
	};
	for (int i = 1; i < count - 1; i += 2) {
		vms_vector t1, t2;
		vm_vec_sub(t1, psegs[i].point, psegs[i - 1].point);
		vm_vec_sub(t2, psegs[i + 1].point, psegs[i].point);
		const int64_t mags = fixmul64(vm_vec_mag(t1), vm_vec_mag(t2));
		// Drops the point when the cosine of the bend exceeds 8/9, a turn of less than about 27
		// degrees. Only odd indices are tested, so the segment centres stay, and -1 marks the
		// point for the packing below.
		if (dot64(t1, t2) * 9 / 8 > mags)
			psegs[i].segnum = -1;
	}
	int j = 0;
	for (int i = 0; i < count; ++i)
		if (psegs[i].segnum != -1)
			psegs[j++] = psegs[i];
	*num_points = static_cast<int16_t>(j);
}

// Shifts the inner points of a path sideways, towards the outer side of a bend, as far as the
// robot's size allows. The first and last points stay, and results collect in New_psegs so that
// each point is worked out from its neighbours' old positions.
void move_towards_outside(point_seg *psegs, int16_t *num_points, object *objp, int rand_flag)
{
	const int count = *num_points;
	for (int i = 1; i < count - 1; ++i) {
		New_psegs[i] = psegs[i];
		const int segnum = ai_find_point_seg(psegs[i].point, psegs[i].segnum);
		if (segnum == -1)
			continue;
		vms_vector a, b, w, e;
		vm_vec_normalized_dir_quick(a, psegs[i].point, psegs[i - 1].point);
		vm_vec_normalized_dir_quick(b, psegs[i + 1].point, psegs[i].point);
		vm_vec_sub(w, psegs[i + 1].point, psegs[i - 1].point);
		const fix dot = vm_vec_dotprod(a, b);
		// On a nearly straight stretch, or a sharp reversal, the cross product of a and b is too
		// short to give a direction. An axis the path does not mainly follow is taken instead: z
		// when the path has little z in it, otherwise x.
		if (std::abs(dot) > 3 * F1_0 / 4) {
			if (std::abs(a.z) < F1_0 / 2) {
				if (rand_flag) {
					e.x = (d_rand() - 16384) / 2;
					e.y = (d_rand() - 16384) / 2;
					// Larger than the other two parts together, so the random direction stays near
					// the axis; the 1 keeps it from being a null vector.
					e.z = std::abs(e.x) + std::abs(e.y) + 1;
					vm_vec_normalize_quick(e);
				} else
					e = {0, 0, F1_0};
			} else {
				if (rand_flag) {
					e.y = (d_rand() - 16384) / 2;
					e.z = (d_rand() - 16384) / 2;
					e.x = std::abs(e.y) + std::abs(e.z) + 1;
					vm_vec_normalize_quick(e);
				} else
					e = {F1_0, 0, 0};
			}
		} else {
			// temp is normal to the plane of the bend, and w cross temp lies in that plane,
			// pointing from the chord to the corner. Going along x and then along y gives (1, -1,
			// 0), away from the inside of the turn.
			vms_vector temp;
			vm_vec_crossprod(temp, a, b);
			vm_vec_crossprod(e, w, temp);
			vm_vec_normalize_quick(e);
		}
		const segment &seg = Segments[segnum];
		fix segment_size = vm_vec_dist_quick(Vertices[seg.verts[0]], Vertices[seg.verts[6]]);
		if (segment_size > F1_0 * 40)
			segment_size = F1_0 * 40;
		vms_vector goal_pos;
		// A quarter of the size, which is capped at 40 units, so a point moves by 10 units at
		// most.
		vm_vec_scale_add(goal_pos, psegs[i].point, e, segment_size / 4);
		// A blocked shift is cut to halfway between the point and the hit and tested again; after
		// the third hit the point stays where it was.
		for (int tries = 3; tries > 0; --tries) {
			fvi_info hit{};
			if (fvi_radius(objp, psegs[i].point, segnum, goal_pos, objp->size, hit) == HIT_NONE)
				break;
			if (tries == 1)
				goal_pos = psegs[i].point;
			else
				vm_vec_avg(goal_pos, psegs[i].point, hit.hit_pnt);
		}
		// The shift is kept only inside the same segment, because the point's stored segnum is not
		// changed.
		if (ai_find_point_seg(goal_pos, segnum) == segnum)
			New_psegs[i].point = goal_pos;
	}
	for (int i = 1; i < count - 1; ++i)
		psegs[i] = New_psegs[i];
}

// Drops the leading points, two at most, that the robot can reach in a straight line, and returns
// the new count, which the caller must store. Paths of up to 4 points are left alone, so at least
// 3 remain after a cut. A companion's path is polished at most once per tick.
int polish_path(object *objp, point_seg *psegs, int num_points)
{
	if (num_points <= 4)
		return num_points;
	if (Robot_info[objp->id].companion && objp->type == OBJ_ROBOT) {
		if (d_tick_count == Last_buddy_polish_path_tick)
			return num_points;
		Last_buddy_polish_path_tick = d_tick_count;
	}
	int first_point = 0;
	for (int i = 0; i < 2; ++i) {
		fvi_info hit{};
		if (fvi_radius(objp, objp->pos, objp->segnum, psegs[i].point, objp->size, hit) != HIT_NONE)
			break;
		first_point = i + 1;
	}
	if (first_point)
		std::copy(psegs + first_point, psegs + num_points, psegs);
	return num_points - first_point;
}

void create_n_segment_path(object *objp, int path_length, int avoid_seg)
{
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	point_seg *psegs = Point_segs_free_ptr;
	bool kept = true;
	if (create_path_points(objp, objp->segnum, -2, psegs, &ai.path_length, path_length, 1, 0, avoid_seg, room_left()) ==
	    -1) {
		// Each retry asks for one step less and passes no segment to avoid; when the length runs
		// out the robot is left with an empty path, though still in follow mode.
		for (;;) {
			// What was written stays behind: the next try starts past it.
			Point_segs_free_ptr += std::min<int>(ai.path_length, room_left());
			psegs = Point_segs_free_ptr;
			if (point_segs_free_index() > MAX_POINT_SEGS_FREE) {
				ai_reset_all_paths();
				psegs = Point_segs_free_ptr;
			}
			if (--path_length <= 0) {
				ai.path_length = 0;
				break;
			}
			if (create_path_points(objp, objp->segnum, -2, psegs, &ai.path_length, path_length, 1, 0, -1, room_left()) !=
			    -1)
				break;
		}
	}
	kept = record_path(ai, psegs);
	ai.path_dir = 1;
	ail.mode = AIM_FOLLOW_PATH;
	// Must come before the collection below, which may move the path and leave psegs pointing at
	// other points.
	if (kept && ail.previous_visibility && ai.path_length > 0)
		move_towards_outside(psegs, &ai.path_length, objp, 1);
	maybe_ai_path_garbage_collect();
}

// The call passes through unchanged, so the path is an ordinary random one and need not end at a
// door.
void create_n_segment_path_to_door(object *objp, int path_length, int avoid_seg)
{
	create_n_segment_path(objp, path_length, avoid_seg);
}

namespace {

// A path from the robot's segment to the goal, polished when asked, which it then follows: on a
// failed search the robot keeps no path.
void path_to_goal(object *objp, int goal, int max_length, int safety_flag, bool polish)
{
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	point_seg *psegs = Point_segs_free_ptr;
	if (create_path_points(objp, objp->segnum, goal, psegs, &ai.path_length, max_length, 1, safety_flag, -1,
	                       room_left()) == -1) {
		ai.hide_index = -1;
		ai.path_length = 0;
		return;
	}
	if (polish)
		ai.path_length = static_cast<int16_t>(polish_path(objp, psegs, ai.path_length));
	// Recorded after polishing, so that the pool gives up only the points that remain.
	if (!record_path(ai, psegs))
		return;
	ai.path_dir = 1;
	if (polish)
		ail.mode = AIM_FOLLOW_PATH;
	ail.player_awareness_type = 0;
	maybe_ai_path_garbage_collect();
}

} // namespace

void create_path_to_player(object *objp, int max_length, int safety_flag)
{
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	if (max_length == -1)
		max_length = MAX_DEPTH_TO_SEARCH_FOR_PLAYER;
	// The time and goal are stored even when no path follows, and the path leads to the segment
	// where the robot believes the player is, not to the real one.
	ail.time_player_seen = GameTime64;
	ail.goal_segment = Believed_player_seg;
	if (Believed_player_seg == -1)
		return;
	path_to_goal(objp, Believed_player_seg, max_length, safety_flag, true);
}

void create_path_to_station(object *objp, int max_length)
{
	if (max_length == -1)
		max_length = MAX_DEPTH_TO_SEARCH_FOR_PLAYER;
	Ai_local_info[objnum_of(objp)].time_player_seen = GameTime64;
	const int goal = objp->ctype.ai_info.hide_segment;
	if (goal == -1 || !valid_seg(goal))
		return;
	path_to_goal(objp, goal, max_length, 1, true);
}

// Unlike the two above, the path is followed as found and the robot's mode is left alone.
void create_path_to_segment(object *objp, int goalseg, int max_length, int safety_flag)
{
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	if (max_length == -1)
		max_length = MAX_DEPTH_TO_SEARCH_FOR_PLAYER;
	ail.time_player_seen = GameTime64;
	ail.goal_segment = goalseg;
	if (!valid_seg(goalseg))
		return;
	path_to_goal(objp, goalseg, max_length, safety_flag, false);
}

namespace {

// A run-away path: it avoids the player's segment unless the robot is already in it.
void run_away_path(object *objp)
{
	create_n_segment_path(objp, AVOID_SEG_LENGTH,
	                      ConsoleObject->segnum == objp->segnum ? -1 : ConsoleObject->segnum);
}

bool player_on_rest_of_path(const ai_static &ai)
{
	// Walks in the direction of travel, so only the points still ahead count, not those already
	// passed.
	for (int i = ai.cur_path_index; i >= 0 && i < ai.path_length; i += ai.path_dir)
		if (Point_segs[ai.hide_index + i].segnum == ConsoleObject->segnum)
			return true;
	return false;
}

// True when the whole run lies inside the pool. Ask again after each call that may make or reset
// paths, since these change the robot's record underneath the caller.
bool path_usable(const ai_static &ai)
{
	return ai.hide_index >= 0 && ai.path_length > 0 && ai.hide_index + ai.path_length <= MAX_POINT_SEGS;
}

} // namespace

void ai_follow_path(object *objp, int player_visibility, int, const vms_vector *vec_to_player)
{
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	const robot_info &ri = Robot_info[objp->id];

	// Making a path sets follow mode, so a fleeing robot gets its mode back afterwards here and at
	// the other places below.
	if (ai.hide_index == -1 || ai.path_length == 0) {
		const bool run = ail.mode == AIM_RUN_FROM_OBJECT;
		create_n_segment_path(objp, 5, -1);
		if (run)
			ail.mode = AIM_RUN_FROM_OBJECT;
	}
	// A run reaching past the free pointer covers points the next search will overwrite; the
	// pool's records no longer agree, so all paths go.
	if (ai.path_length && (ai.hide_index < 0 || ai.hide_index + ai.path_length > point_segs_free_index()))
		ai_reset_all_paths();
	if (ai.path_length < 2) {
		if (ai.behavior == AIB_SNIPE || ail.mode == AIM_RUN_FROM_OBJECT) {
			run_away_path(objp);
			if (ai.behavior == AIB_SNIPE)
				ail.mode = ri.thief ? AIM_THIEF_ATTACK : AIM_SNIPE_FIRE;
			else
				ail.mode = AIM_RUN_FROM_OBJECT;
		} else if (!ri.companion) {
			ail.mode = AIM_STILL;
			ai.path_length = 0;
			return;
		}
	}
	if (!path_usable(ai))
		return;

	if (ail.mode == AIM_RUN_FROM_OBJECT) {
		if (!player_visibility && ail.player_awareness_type == 0) {
			// Nobody is near, so the robot coasts to a stop: a frame of 1/4 s keeps 7/8 of the
			// speed, and one frame takes away half at most.
			fix vel_scale = F1_0 - FrameTime / 2;
			if (vel_scale < F1_0 / 2)
				vel_scale = F1_0 / 2;
			vm_vec_scale(objp->mtype.phys_info.velocity, vel_scale);
			return;
		}
		if (d_tick_count == (objnum_of(objp) & 7)) {
			if (ai.cur_path_index >= 0 && ai.cur_path_index < ai.path_length && player_on_rest_of_path(ai)) {
				run_away_path(objp);
				ail.mode = AIM_RUN_FROM_OBJECT;
			}
			if (player_visibility) {
				ail.player_awareness_type = 1;
				ail.player_awareness_time = F1_0;
			}
		}
	}
	if (!path_usable(ai))
		return;

	if (ai.cur_path_index < 0)
		ai.cur_path_index = 0;
	else if (ai.cur_path_index >= ai.path_length) {
		if (ail.mode == AIM_RUN_FROM_OBJECT) {
			run_away_path(objp);
			ail.mode = AIM_RUN_FROM_OBJECT;
			if (!path_usable(ai))
				return;
		} else
			ai.cur_path_index = static_cast<int16_t>(ai.path_length - 1);
	}

	vms_vector goal_point = Point_segs[ai.hide_index + ai.cur_path_index].point;
	fix dist_to_goal = vm_vec_dist_quick(goal_point, objp->pos);
	// A point counts as reached within two frames' travel plus 2 units, so that a fast robot does
	// not overshoot it and circle. At speed 60 and 1/30 s per frame that is 6 units.
	const fix threshold_distance = fixmul(vm_vec_mag_quick(objp->mtype.phys_info.velocity), FrameTime) * 2 + F1_0 * 2;
	const int original_dir = ai.path_dir, original_index = ai.cur_path_index;
	while (dist_to_goal < threshold_distance) {
		ai.cur_path_index = static_cast<int16_t>(ai.cur_path_index + ai.path_dir);
		if (ai.cur_path_index < 0 || ai.cur_path_index >= ai.path_length) {
			// A guide-bot told to go away takes a new path of 16 to 23 steps while it still sees
			// the player, and otherwise stops where it is.
			if (ri.companion && Escort_special_goal == ESCORT_GOAL_SCRAM) {
				if (player_visibility) {
					create_n_segment_path(objp, 16 + d_rand() / 4096, -1);
					if (path_usable(ai))
						ai.path_length =
							static_cast<int16_t>(polish_path(objp, &Point_segs[ai.hide_index], ai.path_length));
					ail.mode = AIM_WANDER;
				} else {
					ail.mode = AIM_WANDER;
					objp->mtype.phys_info.velocity = {};
					objp->mtype.phys_info.rotvel = {};
				}
				return;
			}
			if (ai.behavior == AIB_FOLLOW)
				create_n_segment_path(objp, 10, ConsoleObject->segnum);
			else if (ai.behavior == AIB_STATION) {
				create_path_to_station(objp, 15);
				if (last_path_segment(ai) != ai.hide_segment || ai.path_length == 0)
					ail.mode = AIM_STILL;
				return;
			} else if (ail.mode == AIM_FOLLOW_PATH) {
				create_path_to_player(objp, 10, 1);
				if (last_path_segment(ai) != ai.hide_segment) {
					ail.mode = AIM_STILL;
					return;
				}
			} else if (ail.mode == AIM_RUN_FROM_OBJECT) {
				create_n_segment_path(objp, AVOID_SEG_LENGTH, ConsoleObject->segnum);
				ail.mode = AIM_RUN_FROM_OBJECT;
				if (ai.path_length < 1) {
					create_n_segment_path(objp, AVOID_SEG_LENGTH, ConsoleObject->segnum);
					ail.mode = AIM_RUN_FROM_OBJECT;
					if (ai.path_length < 1) {
						ai.behavior = AIB_NORMAL;
						ail.mode = AIM_STILL;
						return;
					}
				}
			} else {
				// A circular path goes on from its other end; else the robot turns back.
				const int opposite_end_index =
					std::abs(ai.cur_path_index - ai.path_length) < ai.cur_path_index ? 0 : ai.path_length - 1;
				fvi_info hit{};
				const int t = fvi_radius(objp, objp->pos, objp->segnum,
				                         Point_segs[ai.hide_index + opposite_end_index].point, objp->size, hit);
				if (t != HIT_WALL)
					ai.cur_path_index = static_cast<int16_t>(opposite_end_index);
				else {
					ai.path_dir = static_cast<int8_t>(-ai.path_dir);
					ai.cur_path_index = static_cast<int16_t>(ai.cur_path_index + ai.path_dir);
				}
			}
			if (!path_usable(ai))
				return;
			// The branches above may have put a shorter path in place, so the index is brought
			// into range before it is used.
			ai.cur_path_index = static_cast<int16_t>(std::clamp<int>(ai.cur_path_index, 0, ai.path_length - 1));
			goal_point = Point_segs[ai.hide_index + ai.cur_path_index].point;
			break;
		}
		goal_point = Point_segs[ai.hide_index + ai.cur_path_index].point;
		dist_to_goal = vm_vec_dist_quick(goal_point, objp->pos);
		// Back at the starting point in the same direction means that all points tried lie within
		// the threshold; without this exit the loop would not end.
		if (ai.cur_path_index == original_index && ai.path_dir == original_dir) {
			create_path_to_player(objp, 3, 1);
			if (path_usable(ai))
				goal_point = Point_segs[ai.hide_index + std::clamp<int>(ai.cur_path_index, 0, ai.path_length - 1)].point;
			break;
		}
	}
	ai_path_set_orient_and_vel(objp, goal_point, player_visibility, vec_to_player);
}

void ai_path_set_orient_and_vel(object *objp, const vms_vector &goal_point, int player_visibility,
                                const vms_vector *vec_to_player)
{
	const robot_info &ri = Robot_info[objp->id];
	ai_static &ai = objp->ctype.ai_info;
	ai_local &ail = Ai_local_info[objnum_of(objp)];
	fix max_speed = ri.max_speed[Difficulty_level];
	if (ail.mode == AIM_RUN_FROM_OBJECT || ai.behavior == AIB_SNIPE)
		max_speed = max_speed * 3 / 2;
	vms_vector norm_vec_to_goal, norm_cur_vel = objp->mtype.phys_info.velocity, norm_fvec;
	vm_vec_normalized_dir_quick(norm_vec_to_goal, goal_point, objp->pos);
	vm_vec_normalize_quick(norm_cur_vel);
	vm_vec_copy_normalize_quick(norm_fvec, objp->orient.fvec);
	fix dot = vm_vec_dotprod(norm_vec_to_goal, norm_fvec);
	// With the goal almost straight behind, blending would nearly cancel the old direction, so the
	// velocity turns to the goal at once.
	if (dot < -15 * F1_0 / 16)
		norm_cur_vel = norm_vec_to_goal;
	else {
		// Steers as fast per second at any frame length; a frame longer than 1/30 s steers once.
		const fix frames = std::max<fix>(1, (F1_0 / 30) / std::max<fix>(FrameTime, 1));
		norm_cur_vel.x += norm_vec_to_goal.x / 2 / frames;
		norm_cur_vel.y += norm_vec_to_goal.y / 2 / frames;
		norm_cur_vel.z += norm_vec_to_goal.z / 2 / frames;
		vm_vec_normalize_quick(norm_cur_vel);
	}
	// Speed follows how well the robot faces its goal: full when facing it, a quarter when turned
	// right away. Snipers are lifted to at least half speed below.
	if (dot < 0)
		dot = -dot / 4;
	if (ai.behavior == AIB_SNIPE && dot < F1_0 / 2)
		dot = (dot + F1_0) / 2;
	vm_vec_copy_scale(objp->mtype.phys_info.velocity, norm_cur_vel, fixmul(max_speed, dot));
	if (ail.mode == AIM_RUN_FROM_OBJECT || ri.companion || ai.behavior == AIB_SNIPE) {
		const fix rate = ri.turn_time[NDL - 1] / 2;
		// A sniper backing off keeps its face to the player while it sees him, and otherwise looks
		// against its direction of travel.
		if (ail.mode == AIM_SNIPE_RETREAT_BACKWARDS) {
			if (player_visibility && vec_to_player)
				ai_turn_towards_vector(*vec_to_player, objp, rate);
			else
				ai_turn_towards_vector({-norm_vec_to_goal.x, -norm_vec_to_goal.y, -norm_vec_to_goal.z}, objp, rate);
		} else
			ai_turn_towards_vector(norm_vec_to_goal, objp, rate);
	} else
		ai_turn_towards_vector(norm_vec_to_goal, objp, ri.turn_time[Difficulty_level]);
}

void attempt_to_resume_path(object *objp)
{
	ai_static &ai = objp->ctype.ai_info;
	// About three times in four a station robot takes the segment it is in as its new home.
	if (ai.behavior == AIB_STATION && !Robot_info[objp->id].companion && d_rand() > 8192) {
		ai.hide_segment = objp->segnum;
		Ai_local_info[objnum_of(objp)].mode = AIM_STILL;
	}
	// Steps back to the previous point of the path; with none there, it heads for the segment's
	// centre and plans a way home.
	const int new_path_index = ai.cur_path_index - ai.path_dir;
	if (new_path_index >= 0 && new_path_index < ai.path_length)
		ai.cur_path_index = static_cast<int16_t>(new_path_index);
	else {
		move_towards_segment_center(objp);
		create_path_to_station(objp, 15);
	}
}

void ai_path_garbage_collect()
{
	Last_tick_garbage_collected = d_tick_count;
	struct entry {
		int hide_index, objnum;
	};
	static entry list[MAX_OBJECTS];
	int n = 0;
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &o = Objects[i];
		if (!is_robot_ai(o) || o.ctype.ai_info.path_length == 0)
			continue;
		ai_static &ai = o.ctype.ai_info;
		// A run outside the pool cannot be copied, so that robot loses its path instead.
		if (ai.hide_index < 0 || ai.path_length < 0 || ai.hide_index + ai.path_length > MAX_POINT_SEGS) {
			ai.hide_index = -1;
			ai.path_length = 0;
			continue;
		}
		list[n++] = {ai.hide_index, i};
	}
	// Sorted by start, so that separate runs move down without covering one still waiting. Runs of
	// 4 at 10 and 5 at 100 go to 0 and 4, and the free index becomes 9.
	std::sort(list, list + n, [](const entry &a, const entry &b) {
		return a.hide_index != b.hide_index ? a.hide_index < b.hide_index : a.objnum < b.objnum;
	});
	int free_index = 0;
	for (int k = 0; k < n; ++k) {
		ai_static &ai = Objects[list[k].objnum].ctype.ai_info;
		const int len = ai.path_length;
		std::copy(Point_segs + ai.hide_index, Point_segs + ai.hide_index + len, Point_segs + free_index);
		ai.hide_index = static_cast<int16_t>(free_index);
		free_index += len;
	}
	Point_segs_free_ptr = Point_segs + free_index;
}

void maybe_ai_path_garbage_collect()
{
	const int n = point_segs_free_index();
	// The fuller the pool, the sooner it is packed again: every 256 ticks above half, every 16
	// above three quarters. Nearly full so soon after a packing means that packing did not help,
	// so all paths are dropped.
	if (n > MAX_POINT_SEGS - 60) {
		if (Last_tick_garbage_collected + 1 >= d_tick_count)
			ai_reset_all_paths();
		else
			ai_path_garbage_collect();
	} else if (n > 3 * MAX_POINT_SEGS / 4) {
		if (Last_tick_garbage_collected + 16 < d_tick_count)
			ai_path_garbage_collect();
	} else if (n > MAX_POINT_SEGS / 2) {
		if (Last_tick_garbage_collected + 256 < d_tick_count)
			ai_path_garbage_collect();
	}
}

void ai_reset_all_paths()
{
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type != OBJ_NONE && Objects[i].control_type == CT_AI) {
			Objects[i].ctype.ai_info.hide_index = -1;
			Objects[i].ctype.ai_info.path_length = 0;
		}
	// With the paths cleared, the collection moves the free pointer back to the end of whatever
	// runs are left.
	ai_path_garbage_collect();
}

// Answers only for sides with a wall; an open side gives 0, so callers deal with that case first.
// A null object is judged by the guide-bot's rules.
int ai_door_is_openable(object *objp, int segnum, int sidenum)
{
	if (!valid_seg(segnum) || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT)
		return 0;
	if (!is_child(Segments[segnum].children[sidenum]))
		return 0;
	const wall *w = wall_of(segnum, sidenum);
	if (!w)
		return 0;
	if (objp && objp == ConsoleObject)
		return w->type == WALL_DOOR;
	const bool guide_bot = !objp || Robot_info[objp->id].companion;
	if (!guide_bot) {
		const int b = objp->ctype.ai_info.behavior;
		// Other robots open no doors: only the brain, fleeing robots and snipers get further.
		// Keyed walls then depend on the player's keys, not the robot's.
		if (objp->id != ROBOT_BRAIN && b != AIB_RUN_FROM && b != AIB_SNIPE)
			return 0;
		if (w->type == WALL_DOOR) {
			if (w->keys == KEY_NONE)
				return !(w->flags & WALL_DOOR_LOCKED);
			return player_has_key(w->keys);
		}
		return w->keys != KEY_NONE && player_has_key(w->keys);
	}
	if (w->flags & WALL_BUDDY_PROOF) {
		if (w->type == WALL_DOOR && w->state == WALL_DOOR_CLOSED)
			return 0;
		if (w->type == WALL_CLOSED)
			return 0;
		if (w->type == WALL_ILLUSION && !(w->flags & WALL_ILLUSION_OFF))
			return 0;
	}
	// From here on the guide-bot's rules apply, and their order counts: a key the player holds
	// opens the way even where the tests below would refuse.
	if (w->keys != KEY_NONE && player_has_key(w->keys))
		return 1;
	if (w->type != WALL_DOOR && w->type != WALL_CLOSED)
		return 1;
	// On its way to the player the guide-bot takes any door but a locked, closed one; the hidden
	// door test below is not applied.
	if (objp && Ai_local_info[objnum_of(objp)].mode == AIM_GOTO_PLAYER) {
		if (w->type == WALL_CLOSED)
			return 0;
		if (w->type == WALL_DOOR && (w->flags & WALL_DOOR_LOCKED) && w->state == WALL_DOOR_CLOSED)
			return 0;
		return 1;
	}
	if (w->controlling_trigger != -1)
		return !(hidden_clip(*w) && w->state == WALL_DOOR_CLOSED);
	if (w->type == WALL_DOOR)
		return !(hidden_clip(*w) && w->state == WALL_DOOR_CLOSED);
	return 0;
}

// Returns the side number, so 0 is a valid answer and callers must test for -1.
int openable_doors_in_segment(int segnum)
{
	if (!valid_seg(segnum))
		return -1;
	for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
		const wall *w = wall_of(segnum, i);
		if (!w)
			continue;
		if (w->type == WALL_DOOR && w->keys == KEY_NONE && w->state == WALL_DOOR_CLOSED &&
		    !(w->flags & WALL_DOOR_LOCKED) && !hidden_clip(*w))
			return i;
	}
	return -1;
}

int segment_is_reachable(int curseg, int sidenum)
{
	if (!is_child(Segments[curseg].children[sidenum]))
		return 0;
	if (Segments[curseg].sides[sidenum].wall_num == -1)
		return 1;
	return ai_door_is_openable(nullptr, curseg, sidenum);
}

// Lists segments from start_seg outward, nearest first, start included, as far as the guide-bot's
// door rules let one pass. bfs_list serves as the queue as well and must hold max_segs entries.
void create_bfs_list(int start_seg, int16_t *bfs_list, int *length, int max_segs)
{
	*length = 0;
	if (!valid_seg(start_seg) || max_segs <= 0)
		return;
	Bfs_marks.next();
	int head = 0, tail = 0;
	bfs_list[tail++] = static_cast<int16_t>(start_seg);
	Bfs_marks.set(start_seg);
	while (head < tail && tail < max_segs) {
		const int curseg = bfs_list[head++];
		for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
			const int connected = Segments[curseg].children[i];
			if (!valid_seg(connected) || Bfs_marks.seen(connected) || !segment_is_reachable(curseg, i))
				continue;
			Bfs_marks.set(connected);
			bfs_list[tail++] = static_cast<int16_t>(connected);
			// Ends the scan of sides at once when the list is full; the outer test would come too
			// late to stop further writes.
			if (tail >= max_segs)
				break;
		}
	}
	*length = tail;
}
