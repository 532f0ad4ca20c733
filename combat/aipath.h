#pragma once
// Robot paths: one pool of points for every robot's path, found by a breadth-first search over
// the segment graph, smoothed, followed, compacted; which doors a robot may plan through; and
// the breadth-first list of segments the guide-bot's door rules reach.
#include <cstdint>

#include "math/vecmat.h"

struct object;

constexpr int MAX_POINT_SEGS = 2500;
// Longest search by default, and the default length of paths to the player, home or a segment.
constexpr int MAX_PATH_SEARCH_DEPTH = 60;
constexpr int MAX_DEPTH_TO_SEARCH_FOR_PLAYER = 20;
// Above this free index a new path resets them all.
constexpr int MAX_POINT_SEGS_FREE = 2380;
// A robot running away takes a detour of this many segments.
constexpr int AVOID_SEG_LENGTH = 7;

// 16 bytes, the same in memory and in saved games.
struct point_seg {
	int32_t segnum;
	vms_vector point;
};
static_assert(sizeof(point_seg) == 16);

extern point_seg Point_segs[MAX_POINT_SEGS];
// First free entry: paths are appended there, the space reclaimed only by compaction.
extern point_seg *Point_segs_free_ptr;
extern int Last_tick_garbage_collected;
extern int Last_buddy_polish_path_tick;

// Counters for the benchmark: segments searched, paths made, rays cast by the AI.
struct ai_path_counters {
	long searched_segments, paths_made, rays;
};
extern ai_path_counters Ai_path_counters;

inline int point_segs_free_index()
{
	return static_cast<int>(Point_segs_free_ptr - Point_segs);
}

// A path from start to end into psegs, at most max_points long (the room the caller has): 0, or
// -1 when no path could be given. end -2 is never found: the path ends max_depth deep.
int create_path_points(object *objp, int start_seg, int end_seg, point_seg *psegs, int16_t *num_points, int max_depth,
                       int random_flag, int safety_flag, int avoid_seg, int max_points);
void create_n_segment_path(object *objp, int path_length, int avoid_seg);
void create_n_segment_path_to_door(object *objp, int path_length, int avoid_seg);
void create_path_to_player(object *objp, int max_length, int safety_flag);
void create_path_to_station(object *objp, int max_length);
void create_path_to_segment(object *objp, int goalseg, int max_length, int safety_flag);

void ai_follow_path(object *objp, int player_visibility, int previous_visibility, const vms_vector *vec_to_player);
void ai_path_set_orient_and_vel(object *objp, const vms_vector &goal_point, int player_visibility,
                                const vms_vector *vec_to_player);
void attempt_to_resume_path(object *objp);

// Returns the new count; removes the leading points the robot reaches straight.
int polish_path(object *objp, point_seg *psegs, int num_points);
// Points just inside the joining sides between the centres; room must hold 2 * count - 1.
void insert_center_points(point_seg *psegs, int16_t *num_points);
void move_towards_outside(point_seg *psegs, int16_t *num_points, object *objp, int rand_flag);
void create_random_xlate(int8_t xt[6]);

void ai_path_garbage_collect();
void maybe_ai_path_garbage_collect();
void ai_reset_all_paths();

// Nonzero when the object (null: the guide-bot for the player) may plan through the side.
int ai_door_is_openable(object *objp, int segnum, int sidenum);
// The first side holding a closed, unlocked, keyless door that is not hidden; -1 none.
int openable_doors_in_segment(int segnum);

// The segment holding a point near a known one, found by walking from it: a point outside the
// mine gives -1 without a search of every segment (robots' points lie next to where they are).
int ai_find_point_seg(const vms_vector &p, int segnum);

// Segments reachable from start by the guide-bot's door rules, breadth first, start first.
void create_bfs_list(int start_seg, int16_t *bfs_list, int *length, int max_segs);
// 0 without a neighbour, 1 without a wall, else whether the guide-bot may pass.
int segment_is_reachable(int curseg, int sidenum);
