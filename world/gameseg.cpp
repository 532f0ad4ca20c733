/*
 * Answers geometric questions about the mine: which segment holds a point, which faces a sphere
 * crosses, how long the way between two points is, and how a side splits into flat faces. Point
 * tests compare signed distances to the face planes, negative meaning outside, and take each
 * plane's point from a cache filled on demand. Remaking a side drops its entry, so sides must be
 * remade after a vertex moves. The walks through neighbouring segments use static lists and visit
 * marks, so one kind of walk must not start inside another of its kind. The last part spreads lava
 * and water sound flags to nearby segments.
 */
#include "world/gameseg.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "data/gamedata.h"
#include "platform/game_clock.h"
#include "util/console.h"
#include "util/error.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/segment_grid.h"
#include "world/wall.h"

// Each row lists a side's corners in winding order, which decides where its normal points. The int
// table below and the copy in make_abs_corner_table hold the same values and must change with it.
const int8_t Side_to_verts[MAX_SIDES_PER_SEGMENT][4] = {
	{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4}, {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0},
};
const int Side_to_verts_int[MAX_SIDES_PER_SEGMENT][4] = {
	{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4}, {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0},
};
// The pairs are 0-2, 1-3 and 4-5, so looking up twice gives the first side again.
const int8_t Side_opposite[MAX_SIDES_PER_SEGMENT] = {2, 3, 0, 1, 5, 4};

// A seg0 of -1 marks a free entry.
fcd_data Fcd_cache[FCD_CACHE_SIZE] = {{-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0},
                                      {-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}};
int Fcd_index = 0;
fix64 Last_fcd_flush_time = 0;
// Second result of find_connected_distance: 0 within one segment, 1 for open neighbours, otherwise
// the number of points on the path, or 1000 when none was found.
int Connected_segment_distance = 0;
// While nonzero, find_point_seg answers from the walk alone and skips the wider searches.
int Doing_lighting_hack_flag = 0;

namespace {

constexpr int MAX_LOC_POINT_SEGS = 64;
constexpr fix MIN_CACHE_FCD_DIST = 80 * F1_0;
constexpr int AMBIENT_SEGMENT_DEPTH = 5;
constexpr int WBACK = 4, WFRONT = 5, WLEFT = 0, WRIGHT = 2, WTOP = 1, WBOTTOM = 3;

// Visits are marked with a stamp: a new walk takes the next stamp instead of clearing the table.
class visit_marks {
public:
	void start()
	{
		// Stamp 0 is what untouched entries hold, so when the counter wraps the table is cleared
		// and counting resumes at 1. For the same reason start() must come before the first
		// seen().
		if (++stamp_ == 0) {
			std::fill(std::begin(mark_), std::end(mark_), 0u);
			stamp_ = 1;
		}
	}
	bool seen(int seg) const { return mark_[seg] == stamp_; }
	void mark(int seg) { mark_[seg] = stamp_; }

private:
	uint32_t mark_[MAX_SEGMENTS] = {};
	uint32_t stamp_ = 0;
};

// One table per kind of walk, so that a walk of one kind does not disturb the marks of another.
visit_marks trace_visits, fcd_visits, depth_visits, ambient_marks;

int segnum_of(const segment *sp)
{
	return static_cast<int>(sp - Segments);
}

// Negative child values stand for something other than a segment and must not be used as an index.
bool is_child(int16_t c)
{
	return c >= 0;
}

const vms_vector &vertex_of(const segment *sp, int side, int corner)
{
	return Vertices[sp->verts[Side_to_verts[side][corner]]];
}

// The mean of n vertex positions of a segment, summed without wrapping.
vms_vector mean_of(const segment *sp, const int8_t *positions, int n)
{
	int64_t s[3] = {0, 0, 0};
	for (int i = 0; i < n; ++i) {
		const vms_vector &v = Vertices[sp->verts[positions[i]]];
		s[0] += v.x;
		s[1] += v.y;
		s[2] += v.z;
	}
	return {static_cast<fix>(s[0] / n), static_cast<fix>(s[1] / n), static_cast<fix>(s[2] / n)};
}

// The sum of the end side's four vertices minus the start side's, times 1/4.
void extract_vector_from_segment(const segment *sp, vms_vector &vp, int start, int end)
{
	// 64-bit sums keep the differences from wrapping. A quarter of the sum is the mean of the end
	// side minus the mean of the start side.
	int64_t s[3] = {0, 0, 0};
	for (int i = 0; i < 4; ++i) {
		const vms_vector &e = vertex_of(sp, end, i), &b = vertex_of(sp, start, i);
		s[0] += static_cast<int64_t>(e.x) - b.x;
		s[1] += static_cast<int64_t>(e.y) - b.y;
		s[2] += static_cast<int64_t>(e.z) - b.z;
	}
	vp = {static_cast<fix>(s[0] / 4), static_cast<fix>(s[1] / 4), static_cast<fix>(s[2] / 4)};
}

// Negation in unsigned arithmetic is defined for the smallest value too, which stays as it is.
vms_vector negated(const vms_vector &v)
{
	return {static_cast<fix>(0u - static_cast<uint32_t>(v.x)), static_cast<fix>(0u - static_cast<uint32_t>(v.y)),
	        static_cast<fix>(0u - static_cast<uint32_t>(v.z))};
}

// The normal of a face through three vertex numbers, oriented as their order winds.
vms_vector triangle_normal(int a, int b, int c)
{
	int v0, v1, v2, v3, negate;
	// 32767 fills the fourth place so that it sorts last. The normal is computed from the vertices
	// in ascending order, so both segments of a shared face get the same rounding and differ only
	// in sign.
	get_verts_for_normal(a, b, c, 32767, &v0, &v1, &v2, &v3, &negate);
	vms_vector n;
	vm_vec_normal(n, Vertices[v0], Vertices[v1], Vertices[v2]);
	return negate ? negated(n) : n;
}

// Distances near zero count as zero. With a tolerance of 250, 251 gives 1, -251 still gives 0 and
// -252 gives -1.
int sign_of(fix d)
{
	if (d > PLANE_DIST_TOLERANCE)
		return 1;
	if (d < -(PLANE_DIST_TOLERANCE + 1))
		return -1;
	return 0;
}

// Whether a split side bends outwards from the segment, and its reference vertex.
bool side_pokes_out(const side &s, const int vertex_list[6], int &vertnum)
{
	// Entries 0 and 2 are the ends of the diagonal, 1 and 4 the corners off it. One off-corner is
	// measured against the plane of the other face: in front of it, the side bulges outwards. The
	// lower-numbered off-corner is used, which is the same one seen from either segment.
	vertnum = std::min(vertex_list[0], vertex_list[2]);
	fix dist;
	if (vertex_list[4] < vertex_list[1])
		dist = vm_dist_to_plane(Vertices[vertex_list[4]], s.normals[0], Vertices[vertnum]);
	else
		dist = vm_dist_to_plane(Vertices[vertex_list[1]], s.normals[1], Vertices[vertnum]);
	return dist > PLANE_DIST_TOLERANCE;
}

// Takes 64 bits so that callers can subtract a radius from a distance without wrapping. A distance
// of exactly minus the tolerance is not behind.
bool behind(int64_t dist)
{
	return dist < -PLANE_DIST_TOLERANCE;
}

} // namespace

void get_side_verts(int vertlist[4], int segnum, int sidenum)
{
	for (int i = 0; i < 4; ++i)
		vertlist[i] = Segments[segnum].verts[Side_to_verts[sidenum][i]];
}

int get_num_faces(const side *sidep)
{
	switch (sidep->type) {
	case SIDE_IS_QUAD:
		return 1;
	case SIDE_IS_TRI_02:
	case SIDE_IS_TRI_13:
		return 2;
	default:
		Error("Illegal type = %i\n", sidep->type);
	}
}

// The faces of a side as corners; false for a type no side may have.
static bool corner_lists(int type, int *num_faces, int corners[6])
{
	// Two groups of three corners, one per face. In both splits entries 1 and 4 are the corners
	// off the diagonal, which side_pokes_out and create_walls_on_side rely on. A quad uses the
	// first four; the last two are filler.
	static const int quad[6] = {0, 1, 2, 3, 0, 0}, tri02[6] = {0, 1, 2, 2, 3, 0}, tri13[6] = {3, 0, 1, 1, 2, 3};
	const int *from;
	switch (type) {
	case SIDE_IS_QUAD:
		*num_faces = 1;
		from = quad;
		break;
	case SIDE_IS_TRI_02:
		*num_faces = 2;
		from = tri02;
		break;
	case SIDE_IS_TRI_13:
		*num_faces = 2;
		from = tri13;
		break;
	default:
		return false;
	}
	std::copy(from, from + 6, corners);
	return true;
}

// Gives corner numbers 0 to 3 within the side; create_abs_vertex_lists gives indexes into Vertices
// instead.
void create_all_vertnum_lists(int *num_faces, int vertnums[6], int segnum, int sidenum)
{
	const int type = Segments[segnum].sides[sidenum].type;
	if (!corner_lists(type, num_faces, vertnums))
		Error("Illegal side type (2), type = %i, segment # = %i, side # = %i\n Please report this bug.\n", type, segnum,
		      sidenum);
}

namespace {

// For each side type (quad, split 0-2, split 1-3) and side, the positions in the segment's
// vertex list of the six face corners, so that the hot paths need no corner lookup per call.
struct abs_corner_table {
	int8_t at[3][MAX_SIDES_PER_SEGMENT][6];
};

constexpr abs_corner_table make_abs_corner_table()
{
	// The rows follow the order quad, split 0-2, split 1-3 that abs_corners_of assumes. For side 0
	// split 1-3, corners 3,0,1,1,2,3 turn into segment positions 3,7,6,6,2,3.
	constexpr int corners[3][6] = {{0, 1, 2, 3, 0, 0}, {0, 1, 2, 2, 3, 0}, {3, 0, 1, 1, 2, 3}};
	constexpr int8_t side_verts[MAX_SIDES_PER_SEGMENT][4] = {
		{7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4}, {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0},
	};
	abs_corner_table t{};
	for (int type = 0; type < 3; ++type)
		for (int side = 0; side < MAX_SIDES_PER_SEGMENT; ++side)
			for (int i = 0; i < 6; ++i)
				t.at[type][side][i] = side_verts[side][corners[type][i]];
	return t;
}

constexpr abs_corner_table Abs_corners = make_abs_corner_table();

// The corner positions of a side, null for a type no side may have.
const int8_t *abs_corners_of(int type, int sidenum)
{
	// A type below SIDE_IS_QUAD wraps to a huge number, so one comparison rejects both ends. It
	// needs the three side types to be consecutive values.
	const unsigned k = static_cast<unsigned>(type) - SIDE_IS_QUAD;
	return k < 3 ? Abs_corners.at[k][sidenum] : nullptr;
}

} // namespace

void create_abs_vertex_lists(int *num_faces, int vertices[6], int segnum, int sidenum, const char *calling_file,
                             int calling_linenum)
{
	const segment &seg = Segments[segnum];
	const int type = seg.sides[sidenum].type;
	const int8_t *at = abs_corners_of(type, sidenum);
	if (!at)
		Error("Illegal side type (3), type = %i, segment # = %i, side # = %i caller:%s:%i\n Please report this bug.\n", type,
		      segnum, sidenum, calling_file, calling_linenum);
	*num_faces = type == SIDE_IS_QUAD ? 1 : 2;
	// For a quad entries 4 and 5 repeat corner 0, so callers use only the first four.
	for (int i = 0; i < 6; ++i)
		vertices[i] = seg.verts[at[i]];
}

namespace {

// What the point tests need of a side, kept from one use to the next: its faces' plane point
// and whether a split side bends outwards. Sides are remade only by validate_segment_side,
// which drops the entry; an entry made for another side type is made again.
struct side_plane {
	vms_vector point;
	int8_t type;  // the side type the entry was made for, 0: none
	bool convex;
	uint8_t axes[2];  // each face's projection axes, i | j << 2
};

// The two axes a face is tested on, and the one dropped: the normal's largest.
int projection_axes(const vms_vector &norm, int &i, int &j)
{
	static constexpr int ij_table[3][2] = {
		{2, 1},  // x: z, y
		{0, 2},  // y: x, z
		{1, 0},  // z: y, x
	};
	// Dropping the largest component projects the face onto the plane where it keeps the most
	// area. The absolute values are taken in 64 bits because the smallest 32-bit value has no
	// positive twin.
	const int64_t tx = std::abs(int64_t{norm.x}), ty = std::abs(int64_t{norm.y}), tz = std::abs(int64_t{norm.z});
	int biggest;
	if (tx > ty)
		biggest = tx > tz ? 0 : 2;
	else
		biggest = ty > tz ? 1 : 2;
	i = ij_table[biggest][0];
	j = ij_table[biggest][1];
	const fix along = biggest == 0 ? norm.x : biggest == 1 ? norm.y : norm.z;
	// Swapping the axes for a normal that points the negative way keeps the winding of the
	// projected face the same. A normal of (0, -1, 0) drops y and turns the pair 0, 2 into 2, 0.
	if (along <= 0)
		std::swap(i, j);
	return biggest;
}

uint8_t packed_axes(const vms_vector &norm)
{
	int i, j;
	projection_axes(norm, i, j);
	return static_cast<uint8_t>(i | j << 2);
}

// Static storage starts at zero and type 0 means no entry, so each side is filled in at its first
// use.
side_plane Side_planes[MAX_SEGMENTS][MAX_SIDES_PER_SEGMENT];

// A ball around each face of a side, made with its plane entry: every point of the face lies
// inside it. Single precision, the radius grown by the rounding of the centre.
struct face_ball {
	float x, y, z, r;
};

face_ball Face_balls[MAX_SEGMENTS][MAX_SIDES_PER_SEGMENT][2];

void make_face_balls(int segnum, int sidenum)
{
	int num_faces, vertex_list[6];
	create_abs_vertex_lists(&num_faces, vertex_list, segnum, sidenum, __FILE__, __LINE__);
	// A quad is one face of four vertices; a split side has two faces of three, the second
	// starting at entry 3.
	const int nv = num_faces == 1 ? 4 : 3;
	for (int f = 0; f < num_faces; ++f) {
		double c[3] = {0, 0, 0};
		for (int k = 0; k < nv; ++k) {
			const vms_vector &v = Vertices[vertex_list[f * 3 + k]];
			c[0] += v.x;
			c[1] += v.y;
			c[2] += v.z;
		}
		for (double &x : c)
			x /= nv;
		// The centre is the mean of the corners and the radius reaches the farthest one. A ball is
		// convex, so it then holds the whole face.
		double r = 0;
		for (int k = 0; k < nv; ++k) {
			const vms_vector &v = Vertices[vertex_list[f * 3 + k]];
			r = std::max(r, std::sqrt((v.x - c[0]) * (v.x - c[0]) + (v.y - c[1]) * (v.y - c[1]) + (v.z - c[2]) * (v.z - c[2])));
		}
		// Far from the origin the face tests' 32-bit differences wrap: such a ball answers nothing.
		constexpr double far = 1 << 29;
		const bool near = std::abs(c[0]) + r < far && std::abs(c[1]) + r < far && std::abs(c[2]) + r < far;
		// Centre coordinates below 2^29 round by at most 16 when stored as float, which the added
		// 1024 (1/64 unit) covers. A radius of -1 marks a ball that beyond_face must not use.
		Face_balls[segnum][sidenum][f] = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
		                                  near ? static_cast<float>(r * (1 + 1e-5) + 1024) : -1.0f};
	}
}

[[noreturn]] void illegal_side(int type, int segnum, int sidenum)
{
	Error("Illegal side type (3), type = %i, segment # = %i, side # = %i caller:%s:%i\n Please report this bug.\n", type,
	      segnum, sidenum, __FILE__, __LINE__);
}

side_plane make_side_plane(const segment &seg, int segnum, int sidenum)
{
	const side &s = seg.sides[sidenum];
	const int8_t *at = abs_corners_of(s.type, sidenum);
	if (!at)
		illegal_side(s.type, segnum, sidenum);
	side_plane p{{}, s.type, false, {packed_axes(s.normals[0]), packed_axes(s.normals[1])}};
	int vertnum;
	if (s.type != SIDE_IS_QUAD) {
		// Only corners 0, 1, 2 and 4 of the two faces are needed.
		const int vertex_list[6] = {seg.verts[at[0]], seg.verts[at[1]], seg.verts[at[2]], 0, seg.verts[at[4]], 0};
		// For a split side the reference vertex is an end of the diagonal, which lies on both
		// faces, so one point serves both planes.
		p.convex = side_pokes_out(s, vertex_list, vertnum);
	} else
		vertnum = std::min(std::min<int>(seg.verts[at[0]], seg.verts[at[1]]), std::min<int>(seg.verts[at[2]], seg.verts[at[3]]));
	p.point = Vertices[vertnum];
	return p;
}

const side_plane &side_plane_of(const segment &seg, int segnum, int sidenum)
{
	side_plane &p = Side_planes[segnum][sidenum];
	// The balls are remade together with the plane, which is why beyond_face can use them after
	// calling this.
	if (p.type == 0 || p.type != seg.sides[sidenum].type) {
		p = make_side_plane(seg, segnum, sidenum);
		make_face_balls(segnum, sidenum);
	}
#ifndef NDEBUG
	else {
		// Whatever moved a vertex must have remade its sides.
		const side_plane fresh = make_side_plane(seg, segnum, sidenum);
		assert(fresh.point.x == p.point.x && fresh.point.y == p.point.y && fresh.point.z == p.point.z &&
		       fresh.convex == p.convex && fresh.axes[0] == p.axes[0] && fresh.axes[1] == p.axes[1]);
	}
#endif
	return p;
}

void forget_side_plane(int segnum, int sidenum)
{
	// Each change of a side also tells the segment grid to forget. validate_segment_all therefore
	// builds the grid only after the last side is done.
	segment_grid_forget();
	if (segnum >= 0 && segnum < MAX_SEGMENTS)
		Side_planes[segnum][sidenum].type = 0;
}

} // namespace

int side_face_axes(int segnum, int sidenum, int facenum, int &i, int &j)
{
	const uint8_t a = side_plane_of(Segments[segnum], segnum, sidenum).axes[facenum];
	i = a & 3;
	j = a >> 2;
	// The axes 0, 1 and 2 add up to 3, so the remainder is the dropped one. A packed 6 gives i = 2
	// and j = 1, with x dropped.
	return 3 - i - j;
}

const vms_vector &side_plane_point(int segnum, int sidenum)
{
	return side_plane_of(Segments[segnum], segnum, sidenum).point;
}

// A cheap early rejection: true means the face is farther from p than reach, false only means that
// the exact test has to decide. The reach must not be negative, since the limit is squared.
bool beyond_face(const vms_vector &p, int segnum, int sidenum, int facenum, fix reach)
{
	// Called for its effect: it makes sure the ball of this face exists.
	side_plane_of(Segments[segnum], segnum, sidenum);
	const face_ball &b = Face_balls[segnum][sidenum][facenum];
	// The shifted unsigned comparison accepts -2^29 up to but not including 2^29.
	const auto near = [](fix v) { return static_cast<uint32_t>(v) + (1u << 29) < (1u << 30); };
	if (b.r < 0 || !near(p.x) || !near(p.y) || !near(p.z))
		return false;
	const double dx = p.x - b.x, dy = p.y - b.y, dz = p.z - b.z;
	// An eighth of a unit and 1/512 of the radius are added, so a borderline case falls to the
	// exact test. Comparing squares saves the root.
	const double limit = b.r + static_cast<double>(reach) + F1_0 / 8 + b.r / 512;
	return dx * dx + dy * dy + dz * dz > limit * limit;
}

segmasks get_seg_masks(const vms_vector &checkp, int segnum, fix rad, const char *calling_file, int calling_linenum)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		Error("segnum == %i (%i) in get_seg_masks() \ncheckp: %i,%i,%i, rad: %i \nfrom file: %s, line: %i \nMission: %s (%i) "
		      "\nPlease report this bug.\n",
		      segnum, Highest_segment_index, checkp.x, checkp.y, checkp.z, rad, calling_file, calling_linenum,
		      Current_mission ? Current_mission->mission_name : "", Current_level_num);
	const segment &seg = Segments[segnum];
	// facemask has two bits per side for faces the sphere crosses, sidemask one per side for sides
	// it crosses, and centermask one per side for sides the centre is beyond. A centermask of 0
	// means the point is inside.
	segmasks masks{0, 0, 0};
	int facebit = 1, sidebit = 1;
	for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn, sidebit <<= 1) {
		const side &s = seg.sides[sn];
		const side_plane &plane = side_plane_of(seg, segnum, sn);
		if (s.type != SIDE_IS_QUAD) {
			int side_count = 0, center_count = 0;
			for (int fn = 0; fn < 2; ++fn, facebit <<= 1) {
				const fix dist = vm_dist_to_plane(checkp, s.normals[fn], plane.point);
				if (behind(dist))
					++center_count;
				// With the centre 3 units inside and a radius of 5 the result is -2: the face is
				// crossed although the centre is not beyond it. A radius of 0 makes both tests
				// equal.
				if (behind(static_cast<int64_t>(dist) - rad)) {
					masks.facemask = static_cast<int16_t>(masks.facemask | facebit);
					++side_count;
				}
			}
			// When the side bulges outwards, being behind one plane is enough to be outside. When
			// it folds inwards, the space behind one plane may still belong to the segment, so
			// both are needed.
			const int need = plane.convex ? 1 : 2;
			if (side_count >= need)
				masks.sidemask = static_cast<uint8_t>(masks.sidemask | sidebit);
			if (center_count >= need)
				masks.centermask = static_cast<uint8_t>(masks.centermask | sidebit);
		} else {
			const fix dist = vm_dist_to_plane(checkp, s.normals[0], plane.point);
			if (behind(dist))
				masks.centermask = static_cast<uint8_t>(masks.centermask | sidebit);
			if (behind(static_cast<int64_t>(dist) - rad)) {
				masks.facemask = static_cast<int16_t>(masks.facemask | facebit);
				masks.sidemask = static_cast<uint8_t>(masks.sidemask | sidebit);
			}
			// A quad still uses up two bits, so that the faces of side n are at bits 2n and 2n + 1
			// for any mix of side types.
			facebit <<= 2;
		}
	}
	return masks;
}

int get_face_mask(const vms_vector &checkp, int segnum, fix rad, int faces)
{
	const segment &seg = Segments[segnum];
	int mask = 0;
	for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn) {
		// The face bits are laid out as in facemask: face 1 of side 3 is bit 7. Sides nobody asked
		// about are skipped before their plane is fetched.
		const int bits = faces >> (2 * sn) & 3;
		if (!bits)
			continue;
		const side &s = seg.sides[sn];
		const side_plane &plane = side_plane_of(seg, segnum, sn);
		for (int fn = 0; fn < (s.type == SIDE_IS_QUAD ? 1 : 2); ++fn)
			if (bits & 1 << fn && behind(static_cast<int64_t>(vm_dist_to_plane(checkp, s.normals[fn], plane.point)) - rad))
				mask |= 1 << (2 * sn + fn);
	}
	return mask;
}

// Returns the same mask as centermask, and for each side the distance behind it, which is zero or
// negative.
uint8_t get_side_dists(const vms_vector &checkp, int segnum, fix side_dists[6])
{
	if (segnum < 0 || segnum > Highest_segment_index)
		Error("segnum == %i in get_seg_dists()", segnum);
	const segment &seg = Segments[segnum];
	uint8_t mask = 0;
	for (int sn = 0, sidebit = 1; sn < MAX_SIDES_PER_SEGMENT; ++sn, sidebit <<= 1) {
		const side &s = seg.sides[sn];
		const side_plane &plane = side_plane_of(seg, segnum, sn);
		side_dists[sn] = 0;
		if (s.type != SIDE_IS_QUAD) {
			int center_count = 0;
			int64_t sum = 0;
			for (int fn = 0; fn < 2; ++fn) {
				const fix dist = vm_dist_to_plane(checkp, s.normals[fn], plane.point);
				if (behind(dist)) {
					++center_count;
					sum += dist;
				}
			}
			// Behind both faces, the mean is used: -4 and -2 give -3. Behind only one, that
			// distance stands alone, even when a side folded inwards does not set its bit.
			if (center_count == 2)
				sum /= 2;
			if (center_count >= (plane.convex ? 1 : 2))
				mask = static_cast<uint8_t>(mask | sidebit);
			side_dists[sn] = static_cast<fix>(sum);
		} else {
			const fix dist = vm_dist_to_plane(checkp, s.normals[0], plane.point);
			if (behind(dist)) {
				mask = static_cast<uint8_t>(mask | sidebit);
				side_dists[sn] = dist;
			}
		}
	}
	return mask;
}

// Walks from oldsegnum towards p0 and returns the segment that holds it, or -1. At each segment it
// leaves through the side the point is farthest behind and backs up when no side is left. With a
// recursion_count above 0 the marks of the previous walk stay in force.
int trace_segs(const vms_vector &p0, int oldsegnum, int recursion_count)
{
	// The search goes depth first as deep as the mine has segments: each step on the path is a
	// frame of this list instead of a call.
	struct frame {
		int segnum;
		int depth;
		uint8_t centermask;
		fix side_dists[6];
	};
	static frame frames[MAX_SEGMENTS + 1];
	int top = 0;

	// Enters a segment: its answer when the point is inside, else -2 to go on with its frame.
	auto enter = [&](int segnum, int depth) -> int {
		if (depth >= Num_segments) {
			con_printf(CON_DEBUG, "trace_segs: Segment not found\n");
			return -1;
		}
		if (depth == 0)
			trace_visits.start();
		// Entering a segment once per walk keeps the walk from circling around loops of the mine.
		if (trace_visits.seen(segnum))
			return -1;
		trace_visits.mark(segnum);
		frame &f = frames[top];
		f.segnum = segnum;
		f.depth = depth;
		f.centermask = get_side_dists(p0, segnum, f.side_dists);
		if (f.centermask == 0)
			return segnum;
		++top;
		return -2;
	};

	int r = enter(oldsegnum, recursion_count);
	if (r != -2)
		return r;
	while (top > 0) {
		frame &f = frames[top - 1];
		const segment &seg = Segments[f.segnum];
		int biggest_side = -1;
		fix biggest_val = 0;
		// Only sides the point is beyond and that lead to a segment qualify; the most negative
		// distance wins.
		for (int sn = 0, bit = 1; sn < MAX_SIDES_PER_SEGMENT; ++sn, bit <<= 1)
			if ((f.centermask & bit) && is_child(seg.children[sn]) && f.side_dists[sn] < biggest_val) {
				biggest_val = f.side_dists[sn];
				biggest_side = sn;
			}
		if (biggest_side == -1) {
			--top;
			continue;
		}
		// Zero is not below the starting biggest_val, so this side is not picked again when the
		// walk comes back to this frame.
		f.side_dists[biggest_side] = 0;
		r = enter(seg.children[biggest_side], f.depth + 1);
		// Both negative answers continue the loop: -2 has put a new frame on top, and -1 tries the
		// next side of the same one.
		if (r >= 0)
			return r;
	}
	return -1;
}

// Tries the cheapest way first: a walk from the caller's guess, with -1 for no guess, then the
// grid, then a scan of all segments.
int find_point_seg(const vms_vector &p, int segnum)
{
	if (segnum != -1) {
		const int found = trace_segs(p, segnum, 0);
		if (found != -1)
			return found;
	}
	if (Doing_lighting_hack_flag)
		return -1;
	const int indexed = segment_grid_find(p);
	// -2 means the grid has no answer and the scan must decide; any other result is final,
	// including -1 for a point in no segment.
	if (indexed != -2)
		return indexed;
	for (int s = 0; s <= Highest_segment_index; ++s)
		if (get_seg_masks(p, s, 0, __FILE__, __LINE__).centermask == 0)
			return s;
	return -1;
}

void compute_segment_center(vms_vector &vp, const segment *sp)
{
	static const int8_t all[8] = {0, 1, 2, 3, 4, 5, 6, 7};
	vp = mean_of(sp, all, 8);
}

// On a side that is not flat this mean can lie off both of its faces.
void compute_center_point_on_side(vms_vector &vp, const segment *sp, int side)
{
	vp = mean_of(sp, Side_to_verts[side], 4);
}

// The side returned belongs to con_seg, not to base_seg, so the order of the arguments matters.
int find_connect_side(const segment *base_seg, const segment *con_seg)
{
	const int base = segnum_of(base_seg);
	for (int s = 0; s < MAX_SIDES_PER_SEGMENT; ++s)
		if (con_seg->children[s] == base)
			return s;
	return -1;
}

void extract_forward_vector_from_segment(const segment *sp, vms_vector &vp)
{
	extract_vector_from_segment(sp, vp, WFRONT, WBACK);
}

void extract_right_vector_from_segment(const segment *sp, vms_vector &vp)
{
	extract_vector_from_segment(sp, vp, WLEFT, WRIGHT);
}

void extract_up_vector_from_segment(const segment *sp, vms_vector &vp)
{
	extract_vector_from_segment(sp, vp, WBOTTOM, WTOP);
}

void extract_orient_from_segment(vms_matrix &m, const segment *seg)
{
	vms_vector fvec, uvec;
	extract_forward_vector_from_segment(seg, fvec);
	extract_up_vector_from_segment(seg, uvec);
	// The right vector is not measured but follows from the other two, so the matrix is
	// orthonormal even when the segment is skewed.
	vm_vector_2_matrix(m, fvec, &uvec, nullptr);
}

void pick_random_point_in_seg(vms_vector &new_pos, int segnum)
{
	compute_segment_center(new_pos, &Segments[segnum]);
	// d_rand stays below 32768, so the product shifted by 15 gives 0 to 7: 20000 * 8 >> 15 is 4.
	const int vnum = (d_rand() * MAX_VERTICES_PER_SEGMENT) >> 15;
	vms_vector vec2;
	vm_vec_sub(vec2, Vertices[Segments[segnum].verts[vnum]], new_pos);
	vm_vec_scale(vec2, d_rand());  // less than half the way
	vm_vec_add2(new_pos, vec2);
}

void flush_fcd_cache()
{
	Fcd_index = 0;
	for (fcd_data &e : Fcd_cache)
		e.seg0 = -1;
}

static void add_to_fcd_cache(int seg0, int seg1, int depth, fix dist)
{
	// Only ways longer than 80 units are stored, overwriting the oldest slot in turn. An entry
	// knows the segments but not the points, so a hit returns the distance measured for earlier
	// points. A short result clears the stored entry for its pair.
	if (dist > MIN_CACHE_FCD_DIST) {
		Fcd_cache[Fcd_index] = {seg0, seg1, depth, dist};
		Fcd_index = (Fcd_index + 1) % FCD_CACHE_SIZE;
		return;
	}
	for (fcd_data &e : Fcd_cache)
		if (e.seg0 == seg0 && e.seg1 == seg1)
			e.seg0 = -1;
}

fix find_connected_distance(const vms_vector &p0, int seg0, const vms_vector &p1, int seg1, int max_depth, int wid_flag)
{
	// Deeper requests are cut to 62; -1 passes through and means no limit.
	if (max_depth > MAX_LOC_POINT_SEGS - 2)
		max_depth = MAX_LOC_POINT_SEGS - 2;

	if (seg0 == seg1) {
		Connected_segment_distance = 0;
		return vm_vec_dist_quick(p0, p1);
	}
	// Neighbours are measured directly only if the side between them lets through what wid_flag
	// asks. Otherwise the search looks for a way around.
	if (const int conn_side = find_connect_side(&Segments[seg0], &Segments[seg1]); conn_side != -1)
		if (side_doorway_flags(seg1, conn_side) & wid_flag) {
			Connected_segment_distance = 1;
			return vm_vec_dist_quick(p0, p1);
		}

	// Entries live for at most about two seconds of game time, as doors may open or close
	// meanwhile. A clock that ran backwards also empties the cache.
	if (Last_fcd_flush_time + 2 * F1_0 < GameTime64 || GameTime64 < Last_fcd_flush_time) {
		flush_fcd_cache();
		Last_fcd_flush_time = GameTime64;
	}
	for (const fcd_data &e : Fcd_cache)
		if (e.seg0 == seg0 && e.seg1 == seg1) {
			Connected_segment_distance = e.csd;
			return e.dist;
		}

	struct seg_seg {
		int start, end;
	};
	// Each entry holds a segment and the one it was reached from, so the queue doubles as the list
	// of parents. A segment is queued at most once, so MAX_SEGMENTS entries are enough.
	static seg_seg seg_queue[MAX_SEGMENTS];
	static int depth[MAX_SEGMENTS];
	int qtail = 0, qhead = 0, cur_seg = seg0, cur_depth = 0;
	bool found = false;
	fcd_visits.start();
	fcd_visits.mark(seg0);
	for (;;) {
		if (cur_seg == seg1) {
			found = true;
			break;
		}
		bool stop = false;
		const segment &cur = Segments[cur_seg];
		for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT && !stop; ++sn) {
			const int this_seg = cur.children[sn];
			// Only segments are entered, whatever bits the mask asks for. Most neighbours were
			// seen already, which is cheaper to ask than what the side lets through.
			if (!is_child(static_cast<int16_t>(this_seg)) || fcd_visits.seen(this_seg))
				continue;
			if (!((cur.sides[sn].wall_num == -1 ? WID_NO_WALL : wall_is_doorway(cur_seg, sn)) & wid_flag))
				continue;
			seg_queue[qtail] = {cur_seg, this_seg};
			// Marked when queued, not when taken off, or two neighbours could queue it twice.
			fcd_visits.mark(this_seg);
			depth[qtail++] = cur_depth + 1;
			if (max_depth != -1) {
				// Queuing a segment at the limit ends the search without success. With a limit of
				// 5, seg1 at depth 3 ends it at once; at depth 4 it must be taken off the queue
				// before some segment of depth 5 goes on.
				if (depth[qtail - 1] == max_depth)
					stop = true;
				// Found at this depth it is taken off the queue before any segment reaches
				// the limit: the search ends here with the same path.
				else if (this_seg == seg1 && depth[qtail - 1] <= max_depth - 2) {
					found = true;
					stop = true;
				}
			} else if (this_seg == seg1) {
				found = true;
				stop = true;
			}
		}
		if (stop || qhead >= qtail)
			break;
		cur_seg = seg_queue[qhead].end;
		cur_depth = depth[qhead];
		++qhead;
	}
	if (!found) {
		Connected_segment_distance = 1000;
		add_to_fcd_cache(seg0, seg1, Connected_segment_distance, 1000 * F1_0);
		return -1;
	}

	// Back from seg1 to seg0 through the parents: seg1's centre first, seg0's last.
	static vms_vector points[MAX_SEGMENTS + 1];
	int num_points = 0;
	// The search may have queued more segments after seg1, so its entry is looked for from the
	// end.
	int at = qtail;
	while (--at >= 0 && seg_queue[at].end != seg1) {
	}
	while (at >= 0) {
		compute_segment_center(points[num_points++], &Segments[seg_queue[at].end]);
		const int parent = seg_queue[at].start;
		if (parent == seg0)
			break;
		// A parent was queued before its child, so the index only moves down and the whole path
		// takes one pass.
		while (--at >= 0 && seg_queue[at].end != parent) {
		}
	}
	compute_segment_center(points[num_points++], &Segments[seg0]);

	if (num_points == 1) {
		Connected_segment_distance = num_points;
		return vm_vec_dist_quick(p0, p1);
	}
	// The end centres are replaced by the real points. With four points the sum is p1 to
	// points[1], p0 to points[2], and points[1] to points[2].
	int64_t dist = vm_vec_dist_quick(p1, points[1]);
	dist += vm_vec_dist_quick(p0, points[num_points - 2]);
	for (int i = 1; i < num_points - 2; ++i)
		dist += vm_vec_dist_quick(points[i], points[i + 1]);
	const fix total = static_cast<fix>(std::min<int64_t>(dist, INT32_MAX));
	Connected_segment_distance = num_points;
	add_to_fcd_cache(seg0, seg1, num_points, total);
	return total;
}

fix find_connected_distance_segments(int seg0, int seg1, int depth, int wid_flag)
{
	vms_vector p0, p1;
	compute_segment_center(p0, &Segments[seg0]);
	compute_segment_center(p1, &Segments[seg1]);
	return find_connected_distance(p0, seg0, p1, seg1, depth, wid_flag);
}

// On entry a nonzero segbuf value means the segment may be entered; on return each one reached
// holds its depth, the start being 1. A corridor of three segments gets 1, 2, 3 and the result is
// 4. A start that is closed off gives 1.
int set_segment_depths(int start_seg, uint8_t *segbuf)
{
	if (segbuf[start_seg] == 0)
		return 1;
	static int queue[MAX_SEGMENTS];
	static int depth[MAX_SEGMENTS];
	int head = 0, tail = 0;
	depth_visits.start();
	queue[tail++] = start_seg;
	depth_visits.mark(start_seg);
	depth[start_seg] = 1;
	segbuf[start_seg] = 1;
	int last = 1;
	while (head < tail) {
		const int cur = queue[head++];
		last = depth[cur];
		for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn) {
			const int child = Segments[cur].children[sn];
			// Segments already numbered are still nonzero in segbuf, so only the marks tell them
			// from those not reached yet.
			if (!is_child(static_cast<int16_t>(child)) || !segbuf[child] || depth_visits.seen(child))
				continue;
			depth_visits.mark(child);
			depth[child] = last + 1;
			segbuf[child] = static_cast<uint8_t>(last + 1);
			queue[tail++] = child;
		}
	}
	return last + 1;
}

void get_verts_for_normal(int va, int vb, int vc, int vd, int *v0, int *v1, int *v2, int *v3, int *negate_flag)
{
	// w follows where each vertex stood before sorting. The flag is set when two neighbours among
	// the lowest three run backwards in the original winding: 5, 9, 7 sorts to positions 0, 2, 1,
	// and the step from 2 to 1 means the normal has to be negated.
	int v[4] = {va, vb, vc, vd}, w[4] = {0, 1, 2, 3};
	for (int i = 1; i < 4; ++i)
		for (int j = 0; j < i; ++j)
			if (v[j] > v[i]) {
				std::swap(v[j], v[i]);
				std::swap(w[j], w[i]);
			}
	*v0 = v[0];
	*v1 = v[1];
	*v2 = v[2];
	*v3 = v[3];
	*negate_flag = (w[0] + 3) % 4 == w[1] || (w[1] + 3) % 4 == w[2];
}

void add_side_as_quad(segment *sp, int sidenum, const vms_vector &normal)
{
	side &s = sp->sides[sidenum];
	s.type = SIDE_IS_QUAD;
	// Both normals are set, so code that reads the second one of a quad finds a valid direction.
	s.normals[0] = s.normals[1] = normal;
}

void add_side_as_2_triangles(segment *sp, int sidenum)
{
	side &s = sp->sides[sidenum];
	int v[4];
	for (int i = 0; i < 4; ++i)
		v[i] = sp->verts[Side_to_verts[sidenum][i]];
	const vms_vector &A = Vertices[v[0]], &B = Vertices[v[1]], &C = Vertices[v[2]], &D = Vertices[v[3]];
	if (!is_child(sp->children[sidenum])) {
		// A wall of the mine is split so that the segment stays convex.
		vms_vector norm, vec;
		vm_vec_normal(norm, A, B, C);
		vm_vec_sub(vec, D, B);
		// Tells on which side of the plane through A, B and C the corner D lies, and so which
		// diagonal to fold along. The normals are stored in the face order of the corner tables:
		// for split 1-3, face 0 is D, A, B.
		if (vm_vec_dotprod(norm, vec) >= 0) {
			s.type = SIDE_IS_TRI_02;
			vm_vec_normal(s.normals[0], A, B, C);
			vm_vec_normal(s.normals[1], A, C, D);
		} else {
			s.type = SIDE_IS_TRI_13;
			vm_vec_normal(s.normals[0], A, B, D);
			vm_vec_normal(s.normals[1], B, C, D);
		}
		return;
	}
	// A shared side: both segments split it along the same diagonal with the same planes.
	const int lowest = static_cast<int>(std::min_element(v, v + 4) - v);
	// The diagonal starts at the lowest vertex number. The neighbour lists the same four vertices
	// in another order and so arrives at the same diagonal.
	if (lowest == 0 || lowest == 2) {
		s.type = SIDE_IS_TRI_02;
		s.normals[0] = triangle_normal(v[0], v[1], v[2]);
		s.normals[1] = triangle_normal(v[2], v[3], v[0]);
	} else {
		s.type = SIDE_IS_TRI_13;
		s.normals[0] = triangle_normal(v[3], v[0], v[1]);
		s.normals[1] = triangle_normal(v[1], v[2], v[3]);
	}
}

void create_walls_on_side(segment *sp, int sidenum)
{
	// The cached plane must go before the side changes, because the new type may equal the old one
	// and would not reveal the stale entry.
	forget_side_plane(segnum_of(sp), sidenum);
	const int vm0 = sp->verts[Side_to_verts[sidenum][0]], vm1 = sp->verts[Side_to_verts[sidenum][1]],
	          vm2 = sp->verts[Side_to_verts[sidenum][2]], vm3 = sp->verts[Side_to_verts[sidenum][3]];
	int v0, v1, v2, v3, negate;
	get_verts_for_normal(vm0, vm1, vm2, vm3, &v0, &v1, &v2, &v3, &negate);
	vms_vector vn;
	vm_vec_normal(vn, Vertices[v0], Vertices[v1], Vertices[v2]);
	// The plane goes through the three lowest-numbered vertices and the fourth is measured against
	// it: within the tolerance the side is flat and becomes a quad. Its sign plays no part, so vn
	// can be turned around afterwards.
	const fix dist_to_plane = vm_dist_to_plane(Vertices[v3], vn, Vertices[v0]);
	if (negate)
		vn = negated(vn);
	if (std::abs(static_cast<int64_t>(dist_to_plane)) > PLANE_DIST_TOLERANCE) {
		add_side_as_2_triangles(sp, sidenum);
		// A split whose faces bend the same way on both diagonals' tests stays split.
		int num_faces, vertex_list[6];
		create_abs_vertex_lists(&num_faces, vertex_list, segnum_of(sp), sidenum, __FILE__, __LINE__);
		const side &s = sp->sides[sidenum];
		const int vertnum = std::min(vertex_list[0], vertex_list[2]);
		const int s0 = sign_of(vm_dist_to_plane(Vertices[vertex_list[1]], s.normals[1], Vertices[vertnum]));
		const int s1 = sign_of(vm_dist_to_plane(Vertices[vertex_list[4]], s.normals[0], Vertices[vertnum]));
		// Each corner off the diagonal was measured against the other face. Equal signs that are
		// not zero confirm a real fold; otherwise the split just made is overwritten below by a
		// quad with the common normal.
		if (s0 != 0 && s0 == s1)
			return;
	}
	add_side_as_quad(sp, sidenum, vn);
}

void validate_segment_side(segment *sp, int sidenum)
{
	const int16_t old_tmap = sp->sides[sidenum].tmap_num;
	create_walls_on_side(sp, sidenum);
	sp->sides[sidenum].tmap_num = old_tmap;
}

void validate_segment(segment *sp)
{
	for (int side = 0; side < MAX_SIDES_PER_SEGMENT; ++side)
		validate_segment_side(sp, side);
}

void validate_segment_all()
{
	for (int s = 0; s <= Highest_segment_index; ++s)
		validate_segment(&Segments[s]);
	// Built once at the end, since remaking any side drops the grid.
	segment_grid_build();
}

void validate_removable_wall(segment *sp, int sidenum, int tmap_num)
{
	create_walls_on_side(sp, sidenum);
	sp->sides[sidenum].tmap_num = static_cast<int16_t>(tmap_num);
}

static bool texture_has(int tmap, uint8_t flag)
{
	// The range test comes first, as texture numbers from a level are used as an index here.
	return tmap >= 0 && tmap < MAX_TEXTURES && (TmapInfo[tmap].flags & flag);
}

// Marks what lies within `depth` steps through sides that can be seen past, depth first.
static void ambient_mark_bfs(int segnum, int depth)
{
	struct step {
		int segnum, depth;
	};
	// Pending steps in the order the depth-first walk takes them: at most six per step of the
	// path, which the depth keeps to seven steps.
	static step pending[64];
	int n = 0;
	pending[n++] = {segnum, depth};
	while (n > 0) {
		const step st = pending[--n];
		if (st.depth < 0)
			continue;
		// The starting segment is let through even if an earlier start has marked it, or sources
		// close to each other would not spread.
		if (st.segnum != segnum && ambient_marks.seen(st.segnum))
			continue;
		ambient_marks.mark(st.segnum);
		// Pushed last side first, so the first side is walked first.
		for (int sn = MAX_SIDES_PER_SEGMENT - 1; sn >= 0; --sn) {
			const segment &seg = Segments[st.segnum];
			const int child = seg.children[sn];
			if (!is_child(static_cast<int16_t>(child)))
				continue;
			if (seg.sides[sn].wall_num != -1 && !(wall_is_doorway(st.segnum, sn) & WID_RENDPAST_FLAG))
				continue;
			// A segment seen once is not walked again, even if it is reached later with more steps
			// left. The push order therefore affects which segments end up marked.
			if (!ambient_marks.seen(child))
				pending[n++] = {child, st.depth - 1};
		}
	}
}

static void set_ambient_sound_flags_common(uint8_t tmi_bit, uint8_t s2f_bit)
{
	ambient_marks.start();
	for (int i = 0; i <= Highest_segment_index; ++i) {
		// The old flag is removed first, so only what the textures of this level show counts as a
		// source.
		Segment2s[i].s2_flags = static_cast<uint8_t>(Segment2s[i].s2_flags & ~s2f_bit);
		const segment &seg = Segments[i];
		for (int j = 0; j < MAX_SIDES_PER_SEGMENT; ++j) {
			const side &s = seg.sides[j];
			// A texture counts only where it can be seen: on a side without a neighbour, or on one
			// with a wall. The mask keeps the low 14 bits of the overlay, which are its texture
			// number.
			if ((texture_has(s.tmap_num, tmi_bit) || texture_has(s.tmap_num2 & 0x3fff, tmi_bit)) &&
			    (!is_child(seg.children[j]) || s.wall_num != -1)) {
				Segment2s[i].s2_flags = static_cast<uint8_t>(Segment2s[i].s2_flags | s2f_bit);
				break;
			}
		}
	}
	// Spreading writes only marks, and the flags are set in a loop of their own. Otherwise a
	// segment reached from one source would become a source itself, and the sound would spread
	// beyond its depth.
	for (int i = 0; i <= Highest_segment_index; ++i)
		if (Segment2s[i].s2_flags & s2f_bit)
			ambient_mark_bfs(i, AMBIENT_SEGMENT_DEPTH);
	for (int i = 0; i <= Highest_segment_index; ++i)
		if (ambient_marks.seen(i))
			Segment2s[i].s2_flags = static_cast<uint8_t>(Segment2s[i].s2_flags | s2f_bit);
}

void set_ambient_sound_flags()
{
	// Each call takes a new stamp, so lava and water spread independently and a segment may carry
	// both flags.
	set_ambient_sound_flags_common(TMI_VOLATILE, S2F_AMBIENT_LAVA);
	set_ambient_sound_flags_common(TMI_WATER, S2F_AMBIENT_WATER);
}
