#pragma once
// Segment geometry: which vertices make up each side, how a side that is not flat is split into
// two triangles and what its normals are (computed as a level is read), whether a point or a
// sphere lies inside a segment, which segment holds a point, centres and orientations of
// segments, path distances through the mine with their small cache, breadth-first depths for the
// automap, and the ambient lava and water flags.
#include <cstdint>

#include "math/vecmat.h"
#include "world/segment.h"

// A point within this distance (raw fix) behind a plane still counts as in front of it.
constexpr fix PLANE_DIST_TOLERANCE = 250;

// Positions in a segment's vertex list of each side's four corners, in corner order.
extern const int8_t Side_to_verts[MAX_SIDES_PER_SEGMENT][4];
extern const int Side_to_verts_int[MAX_SIDES_PER_SEGMENT][4];
// The side facing each side across the segment.
extern const int8_t Side_opposite[MAX_SIDES_PER_SEGMENT];

// Where a point or sphere lies against a segment's sides: two face bits per side (a quad uses
// its first), a bit per side the sphere reaches behind, a bit per side the centre lies behind.
struct segmasks {
	int16_t facemask;
	uint8_t sidemask;
	uint8_t centermask;  // 0: the point lies inside
};

constexpr int FCD_CACHE_SIZE = 8;

struct fcd_data {
	int seg0, seg1;  // seg0 -1: a free entry
	int csd;         // segments on the path
	fix dist;
};

// The connected-distance cache, the entry overwritten next and when it was last flushed.
extern fcd_data Fcd_cache[FCD_CACHE_SIZE];
extern int Fcd_index;
extern fix64 Last_fcd_flush_time;
// Segments on the path the last connected-distance query found: 0 the same segment, 1
// neighbours, 1000 no path.
extern int Connected_segment_distance;
// While set, find_point_seg does not search every segment when the walk fails.
extern int Doing_lighting_hack_flag;

// The side's absolute vertex numbers.
void get_side_verts(int vertlist[4], int segnum, int sidenum);
// 1 for a quad, 2 for a split side; another type is fatal.
int get_num_faces(const side *sidep);
// The faces as corner numbers 0 to 3, three per face.
void create_all_vertnum_lists(int *num_faces, int vertnums[6], int segnum, int sidenum);
// The same with absolute vertex numbers; the caller's file and line go into the fatal message.
void create_abs_vertex_lists(int *num_faces, int vertices[6], int segnum, int sidenum, const char *calling_file,
                             int calling_linenum);

// The plane point of a side's faces (both faces of a split side share it), kept until the side is
// remade.
const vms_vector &side_plane_point(int segnum, int sidenum);
// The two axes a face's point tests project on, as its normal's largest axis and sign choose them;
// returns the dropped axis. Kept with the plane point.
int side_face_axes(int segnum, int sidenum, int facenum, int &i, int &j);
// Whether a point lies farther than reach, with a margin well above the face tests' rounding, from
// every point of a face; false where the answer would not be sure.
bool beyond_face(const vms_vector &p, int segnum, int sidenum, int facenum, fix reach);
// The face mask of get_seg_masks for the faces asked for only (the bits of faces); the others 0.
int get_face_mask(const vms_vector &checkp, int segnum, fix rad, int faces);
// A segment outside the mine is fatal.
segmasks get_seg_masks(const vms_vector &checkp, int segnum, fix rad, const char *calling_file, int calling_linenum);
// The centre mask, and how far behind each side the point lies (0 for the sides it is not).
uint8_t get_side_dists(const vms_vector &checkp, int segnum, fix side_dists[6]);

// The segment that holds the point, walking from `segnum` first when it is not -1; -1 outside.
int find_point_seg(const vms_vector &p, int segnum);
// The walk of find_point_seg: from the segment towards the sides the point lies farthest behind.
int trace_segs(const vms_vector &p0, int oldsegnum, int recursion_count);

void compute_segment_center(vms_vector &vp, const segment *sp);
void compute_center_point_on_side(vms_vector &vp, const segment *sp, int side);
// The side of con_seg that leads to base_seg, -1 none.
int find_connect_side(const segment *base_seg, const segment *con_seg);
void extract_orient_from_segment(vms_matrix &m, const segment *seg);
void extract_forward_vector_from_segment(const segment *sp, vms_vector &vp);
void extract_right_vector_from_segment(const segment *sp, vms_vector &vp);
void extract_up_vector_from_segment(const segment *sp, vms_vector &vp);
void pick_random_point_in_seg(vms_vector &new_pos, int segnum);

// The distance from p0 to p1 through sides whose doorway flags share a bit with wid_flag, at
// most max_depth segments deep (-1 any); -1 without a path. Long answers are cached for 2.0 s.
fix find_connected_distance(const vms_vector &p0, int seg0, const vms_vector &p1, int seg1, int max_depth, int wid_flag);
fix find_connected_distance_segments(int seg0, int seg1, int depth, int wid_flag);
void flush_fcd_cache();

// Breadth-first depths from the start over the segments whose entry is nonzero; returns the
// last depth reached plus 1 (1 when the start is not included).
int set_segment_depths(int start_seg, uint8_t *segbuf);

// Side types and normals of every segment, of one, and of one side.
void validate_segment_all();
void validate_segment(segment *sp);
void validate_segment_side(segment *sp, int sidenum);
void create_walls_on_side(segment *sp, int sidenum);
void add_side_as_quad(segment *sp, int sidenum, const vms_vector &normal);
void add_side_as_2_triangles(segment *sp, int sidenum);
// The four vertex numbers sorted, and whether a normal through the lowest three must be
// negated to keep the side's winding.
void get_verts_for_normal(int va, int vb, int vc, int vd, int *v0, int *v1, int *v2, int *v3, int *negate_flag);
// Recomputes one side and gives it a base texture.
void validate_removable_wall(segment *sp, int sidenum, int tmap_num);

// The lava and water flags of the segments near lava and water.
void set_ambient_sound_flags();
