#pragma once
// The ray and sphere cast through the mine: a sphere of a radius (0 for a ray) moving in a
// straight line from a point in a known segment, and what it meets first: a wall (a side without
// a neighbour, a closed door, an opaque or see-through wall), an object or nothing, where, in
// which segment, on which side and face, with which normal; optionally the segments it passed.
// The walk goes from the start segment through the sides the path crosses, testing the faces of
// each segment and the objects in it. Also the test of whether a sphere reaches into a wall.
// One cast's working state is global: the cast is not re-entrant.
#include <cstdint>

#include "math/vecmat.h"

struct object;
struct segment;

constexpr int MAX_FVI_SEGS = 100;
constexpr int MAX_SEGS_VISITED = 100;

// What a cast hit.
enum : int {
	HIT_NONE = 0,
	HIT_WALL = 1,
	HIT_OBJECT = 2,
	HIT_BAD_P0 = 3,  // the start segment is not in the mine or does not hold the start point
};

// fvi_query flags.
enum : int {
	FQ_CHECK_OBJS = 0x1,
	FQ_TRANSWALL = 0x2,       // pass see-through walls (drawn, and showing what is behind)
	FQ_TRANSPOINT = 0x4,      // pass a see-through wall where the texel hit is transparent
	FQ_GET_SEGLIST = 0x8,     // collect the segments passed
	FQ_IGNORE_POWERUPS = 0x10,  // cameras and powerups are not hit
};

// What a face test found; a vertex counts as nothing.
enum : int {
	IT_NONE = 0,
	IT_FACE = 1,
	IT_EDGE = 2,
	IT_POINT = 3,
};

struct fvi_query {
	const vms_vector *p0, *p1;
	int startseg;
	fix rad;
	int16_t thisobjnum;          // the moving object, -1 none
	const int *ignore_obj_list;  // object numbers ending in -1, or null
	int flags;                   // FQ_*
};

struct fvi_info {
	int hit_type;  // HIT_*
	vms_vector hit_pnt;
	int hit_seg;       // the segment holding the hit point, -1 none
	int hit_side;
	int hit_side_seg;  // the segment whose side was hit
	int hit_object;
	vms_vector hit_wallnorm;
	int n_segs;
	int seglist[MAX_FVI_SEGS];
};

// One cast's working state: the segments visited, how many calls of the walk were made, the
// hit so far and a segment known to touch a wall hit that lies in none of the walk's segments.
extern int16_t segs_visited[MAX_SEGS_VISITED];
extern int n_segs_visited;
extern int fvi_nest_count;
extern int fvi_hit_seg, fvi_hit_seg2, fvi_hit_side, fvi_hit_side_seg, fvi_hit_object;
extern vms_vector wall_norm;

// Casts; returns the hit type, also stored in the result.
int find_vector_intersection(const fvi_query *fq, fvi_info *hit_data);

// 1 when a sphere at the point touches a side without a neighbour (or leading outside) that can
// be reached from the segment through sides with neighbours; the outputs, each optional, name
// the side touched. The visited list is the caller's to clear.
int sphere_intersects_wall(const vms_vector &pnt, int segnum, fix rad, int *hseg, int *hside, int *hface);
// The same for the object's position, segment and size.
int object_intersects_wall(const object *objp);
int object_intersects_wall_d(const object *objp, int *hseg, int *hside, int *hface);

// 1 when the object is one of the list's, which ends in -1.
int obj_in_list(int objnum, const int *obj_list);

// The steps of the cast, for its tests.
int check_point_to_face(const vms_vector &checkp, int segnum, int sidenum, int facenum, int nv, const int *vertex_list);
int check_sphere_to_face(const vms_vector &pnt, int segnum, int sidenum, int facenum, int nv, fix rad,
                         const int *vertex_list);
int check_line_to_face(vms_vector &newp, const vms_vector &p0, const vms_vector &p1, int segnum, int sidenum, int facenum,
                       int nv, fix rad);
int special_check_line_to_face(vms_vector &newp, const vms_vector &p0, const vms_vector &p1, int segnum, int sidenum,
                               int facenum, int nv, fix rad);
int find_plane_line_intersection(vms_vector &newp, const vms_vector &plane_pnt, const vms_vector &plane_norm,
                                 const vms_vector &p0, const vms_vector &p1, fix rad);
int check_line_to_line(fix *t1, fix *t2, const vms_vector &p1, const vms_vector &v1, const vms_vector &p2,
                       const vms_vector &v2);
fix calc_det_value(const vms_matrix &det);
fix check_vector_to_sphere_1(vms_vector &intp, const vms_vector &p0, const vms_vector &p1, const vms_vector &sphere_pos,
                             fix sphere_rad);
fix check_vector_to_object(vms_vector &intp, const vms_vector &p0, const vms_vector &p1, fix rad, const object *obj,
                           const object *otherobj);
// 1 when the texel of the side's texture (merged with its overlay) at the point is transparent;
// a texture without pixels counts as solid.
int check_trans_wall(const vms_vector &pnt, int segnum, int sidenum, int facenum);
// The texture coordinates (and, when l is not null, the light) of a point on a face; a segment
// outside the mine or a face without area gives 0.
void find_hitpoint_uv(fix *u, fix *v, fix *l, const vms_vector &pnt, int segnum, int sidenum, int facenum);
