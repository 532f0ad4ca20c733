/*
 * Finds what a sphere moving from p0 to p1 meets first: a wall face, an object or nothing.
 * find_vector_intersection checks the start and resets the shared globals; fvi_sub then tests one
 * segment's objects and faces and calls itself for the segments behind passable sides, keeping the
 * nearest hit. A face test first finds where the sphere touches the plane, then compares that
 * point with the face's edges in a projection. segs_visited and the fvi_hit_ globals carry state
 * through the recursion, so two searches must not overlap. sphere_intersects_wall uses the same
 * visited list for a sphere at rest.
 */
#include "world/fvi.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "graphics/rle.h"
#include "util/error.h"
#include "world/cheat_flags.h"
#include "world/collide.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/segment.h"
#include "world/wall.h"

int16_t segs_visited[MAX_SEGS_VISITED];
int n_segs_visited = 0;
int fvi_nest_count = 0;
int fvi_hit_seg = -1, fvi_hit_seg2 = -1, fvi_hit_side = -1, fvi_hit_side_seg = -1, fvi_hit_object = -1;
// Set when a wall is struck and not reset between searches, so it means something only after
// HIT_WALL.
vms_vector wall_norm;

namespace {

// The two axes a face is projected on, by the normal's largest axis.
constexpr int ij_table[3][2] = {
	{2, 1},  // x: z, y
	{0, 2},  // y: x, z
	{1, 0},  // z: y, x
};

constexpr fix vms_vector::*Axes[3] = {&vms_vector::x, &vms_vector::y, &vms_vector::z};

fix component(const vms_vector &v, int axis)
{
	return v.*Axes[axis];
}

// 32-bit differences wrap, as the vector operations do.
fix wrap_sub(fix a, fix b)
{
	return static_cast<fix>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

fix64 abs64(int64_t v)
{
	return v < 0 ? -v : v;
}

// The mask must not be 0, as nothing else ends the loop; callers return on 0 beforehand. Binary
// 0110 gives 1.
int first_bit(int mask)
{
	int n = 0;
	while (!(mask & 1 << n))
		++n;
	return n;
}

// Corner nv is corner 0 again.
const vms_vector &face_vertex(const int *vertex_list, int facenum, int nv, int corner)
{
	// A face's entries start at facenum * 3: a second triangle begins at entry 3, and its corner 3
	// wraps to entry 3 again. A four-cornered face is face 0 and fills entries 0 to 3.
	return Vertices[vertex_list[facenum * 3 + (corner >= nv ? corner - nv : corner)]];
}

// The first edge of a face that a point lies outside of, from the face test's mask: its ends,
// its unit direction and its length.
struct face_edge {
	const vms_vector *start, *end;
	vms_vector dir;
	fix len;
};

face_edge first_outside_edge(int edgemask, const int *vertex_list, int facenum, int nv)
{
	const int edgenum = first_bit(edgemask);
	face_edge e{&face_vertex(vertex_list, facenum, nv, edgenum), &face_vertex(vertex_list, facenum, nv, edgenum + 1), {}, 0};
	vm_vec_sub(e.dir, *e.end, *e.start);
	e.len = vm_vec_normalize(e.dir);
	return e;
}

} // namespace

int obj_in_list(int objnum, const int *obj_list)
{
	if (!obj_list)
		return 0;
	for (; *obj_list != -1; ++obj_list)
		if (*obj_list == objnum)
			return 1;
	return 0;
}

int find_plane_line_intersection(vms_vector &newp, const vms_vector &plane_pnt, const vms_vector &plane_norm,
                                 const vms_vector &p0, const vms_vector &p1, fix rad)
{
	vms_vector d, w;
	vm_vec_sub(d, p1, p0);
	vm_vec_sub(w, p0, plane_pnt);
	// num is the distance of p0 from the plane less the radius, den the distance the path covers
	// towards the plane, so num / den is the fraction of the path at which the sphere touches.
	// Start 10.0 above, end 10.0 below, rad 2.0: 8 / 20 = 0.4, and newp lies 2.0 above the plane.
	const int64_t num = static_cast<int64_t>(vm_vec_dotprod(plane_norm, w)) - rad;
	const int64_t den = -static_cast<int64_t>(vm_vec_dotprod(plane_norm, d));
	if (den == 0)
		return 0;
	// A fraction above 1 puts the contact beyond p1. A negative one passes, as when the start is
	// already nearer the plane than rad; newp then lies behind p0. The divisions by 32768 keep the
	// fraction within a fix.
	if (den > 0 && (num > den || (-num) / 32768 >= den))
		return 0;
	if (den < 0 && num < den)
		return 0;
	if (abs64(num) / 32768 >= abs64(den))
		return 0;
	// Within the refusals above both fit a fix.
	vm_vec_scale2(d, static_cast<fix>(num), static_cast<fix>(den));
	vm_vec_add(newp, p0, d);
	return 1;
}

namespace {

// Whether a point lies so far from the line of a face's edge, seen on the face's projection
// plane, that the exact edge test cannot find it within reach: distances only shrink in the
// projection, and the margin is far above that test's rounding. Spares the test's square roots
// for most faces a ray passes by.
bool beyond_edge(const vms_vector &pnt, const vms_vector &v0, const vms_vector &v1, int segnum, int sidenum, int facenum,
                 fix rad)
{
	int i, j;
	const int k = side_face_axes(segnum, sidenum, facenum, i, j);
	const int64_t ei = int64_t{component(v1, i)} - component(v0, i), ej = int64_t{component(v1, j)} - component(v0, j),
	              ek = int64_t{component(v1, k)} - component(v0, k);
	const int64_t ci = int64_t{component(pnt, i)} - component(v0, i), cj = int64_t{component(pnt, j)} - component(v0, j),
	              ck = int64_t{component(pnt, k)} - component(v0, k);
	// Where a difference would wrap, the exact test's results are its own.
	constexpr int64_t limit = int64_t{1} << 30;
	for (const int64_t d : {ei, ej, ek, ci, cj, ck})
		if (d <= -limit || d >= limit)
			return false;
	const double e2 = static_cast<double>(ei) * ei + static_cast<double>(ej) * ej;
	if (e2 == 0)
		return false;
	// cross divided by the projected edge's length is the point's distance from the edge line;
	// comparing squares avoids the root. Doubles are used because the square can near 2^122. For
	// rad 1.0 and an edge of 20.0 along one axis, reach is 1.0 + 0.125 + 0.039, about 1.164.
	const double cross = static_cast<double>(ci) * ej - static_cast<double>(cj) * ei;
	const double length_bound = static_cast<double>(std::abs(ei) + std::abs(ej) + std::abs(ek));
	const double reach = static_cast<double>(rad) + F1_0 / 8 + length_bound / 512;
	return cross * cross > reach * reach * e2;
}

} // namespace

int check_point_to_face(const vms_vector &checkp, int segnum, int sidenum, int facenum, int nv, const int *vertex_list)
{
	int i, j;
	side_face_axes(segnum, sidenum, facenum, i, j);

	const fix vms_vector::*const ai = Axes[i], vms_vector::*const aj = Axes[j];
	const fix check_i = checkp.*ai, check_j = checkp.*aj;
	// A set bit means the point lies outside that edge; 0 in the end means it lies inside the face
	// or on its border. For an edge from (0, 0) to (10, 0) in i and j, the point (3, 2) gives 0 <
	// 20 and sets the bit; (3, -2) gives 0 < -20 and does not.
	int edgemask = 0;
	const vms_vector *corner[4];
	for (int c = 0; c < nv; ++c)
		corner[c] = &Vertices[vertex_list[facenum * 3 + c]];
	for (int edge = 0; edge < nv; ++edge) {
		const vms_vector &v0 = *corner[edge];
		const vms_vector &v1 = *corner[edge + 1 == nv ? 0 : edge + 1];
		const int64_t ei = wrap_sub(v1.*ai, v0.*ai);
		const int64_t ej = wrap_sub(v1.*aj, v0.*aj);
		const int64_t ci = wrap_sub(check_i, v0.*ai);
		const int64_t cj = wrap_sub(check_j, v0.*aj);
		// c.i e.j - c.j e.i < 0, compared so that no difference of products can overflow.
		if (ci * ej < cj * ei)
			edgemask |= 1 << edge;
	}
	return edgemask;
}

static int sphere_to_edge(const vms_vector &pnt, int edgemask, const int *vertex_list, int facenum, int nv, fix rad);

int check_sphere_to_face(const vms_vector &pnt, int segnum, int sidenum, int facenum, int nv, fix rad,
                         const int *vertex_list)
{
	// Only the projection is tested, so a point over the face counts as IT_FACE however far from
	// the plane it is. Callers must first make sure the plane is within reach, by the plane
	// intersection or by the face mask.
	const int edgemask = check_point_to_face(pnt, segnum, sidenum, facenum, nv, vertex_list);
	if (edgemask == 0)
		return IT_FACE;
	const int edgenum = first_bit(edgemask);
	// With NDEBUG a verdict of the quick test ends the matter; other builds run the exact test as
	// well and assert that it finds nothing either.
	const bool far = beyond_edge(pnt, face_vertex(vertex_list, facenum, nv, edgenum),
	                             face_vertex(vertex_list, facenum, nv, edgenum + 1), segnum, sidenum, facenum, rad);
#ifdef NDEBUG
	if (far)
		return IT_NONE;
#endif
	const int itype = sphere_to_edge(pnt, edgemask, vertex_list, facenum, nv, rad);
	assert(!far || itype == IT_NONE);
	return itype;
}

// The exact test of a sphere whose centre lies outside a face against the first edge it lies
// outside of.
static int sphere_to_edge(const vms_vector &pnt, int edgemask, const int *vertex_list, int facenum, int nv, fix rad)
{
	const face_edge e = first_outside_edge(edgemask, vertex_list, facenum, nv);
	const vms_vector &v0 = *e.start, &v1 = *e.end, &edgevec = e.dir;
	const fix edgelen = e.len;
	vms_vector checkvec;
	vm_vec_sub(checkvec, pnt, v0);
	const fix d = vm_vec_dotprod(edgevec, checkvec);
	if (static_cast<int64_t>(d) + rad < 0 || static_cast<int64_t>(d) - rad > edgelen)
		return IT_NONE;
	int itype = IT_POINT;
	vms_vector closest;
	if (d < 0)
		closest = v0;
	else if (d > edgelen)
		closest = v1;
	else {
		itype = IT_EDGE;
		vm_vec_scale_add(closest, v0, edgevec, d);
	}
	// A sphere that reaches only an end of the edge is reported as IT_NONE: with an edge of 10.0
	// and d = -1.0 the closest point is v0, and the result is none at any distance. Between the
	// ends it is IT_EDGE.
	if (vm_vec_dist(pnt, closest) <= rad)
		return itype == IT_POINT ? IT_NONE : itype;
	return IT_NONE;
}

int check_line_to_face(vms_vector &newp, const vms_vector &p0, const vms_vector &p1, int segnum, int sidenum, int facenum,
                       int nv, fix rad)
{
	if (segnum == -1)
		Error("segnum == -1 in check_line_to_face()");
	const vms_vector &norm = Segments[segnum].sides[sidenum].normals[facenum];
	if (!find_plane_line_intersection(newp, side_plane_point(segnum, sidenum), norm, p0, p1, rad))
		return IT_NONE;
	// newp is the sphere's centre at contact and is what the caller gets. The face test needs the
	// touching point on the plane instead, rad back along the normal: a centre 2.0 above with rad
	// 2.0 gives height 0.
	vms_vector checkp = newp;
	if (rad != 0)
		vm_vec_scale_add2(checkp, norm, -rad);
	// Most planes a long ray crosses it crosses far from their faces.
	const bool far = beyond_face(checkp, segnum, sidenum, facenum, rad);
#ifdef NDEBUG
	if (far)
		return IT_NONE;
#endif
	int num_faces, vertex_list[6];
	create_abs_vertex_lists(&num_faces, vertex_list, segnum, sidenum, __FILE__, __LINE__);
	const int itype = check_sphere_to_face(checkp, segnum, sidenum, facenum, nv, rad, vertex_list);
	assert(!far || itype == IT_NONE);
	return itype;
}

fix calc_det_value(const vms_matrix &det)
{
	const int64_t v = static_cast<int64_t>(fixmul(det.rvec.x, fixmul(det.uvec.y, det.fvec.z))) -
	                  fixmul(det.rvec.x, fixmul(det.uvec.z, det.fvec.y)) - fixmul(det.rvec.y, fixmul(det.uvec.x, det.fvec.z)) +
	                  fixmul(det.rvec.y, fixmul(det.uvec.z, det.fvec.x)) + fixmul(det.rvec.z, fixmul(det.uvec.x, det.fvec.y)) -
	                  fixmul(det.rvec.z, fixmul(det.uvec.y, det.fvec.x));
	return static_cast<fix>(v);
}

int check_line_to_line(fix *t1, fix *t2, const vms_vector &p1, const vms_vector &v1, const vms_vector &p2,
                       const vms_vector &v2)
{
	vms_matrix det;
	// Finds where two endless lines come nearest: t1 along v1 from p1, t2 along v2 from p2. For p1
	// at the origin, v1 = x, p2 = (3, -2, 5) and v2 = y the cross product is z, t1 = 3 and t2 = 2,
	// which are the points (3, 0, 0) and (3, 0, 5).
	vm_vec_crossprod(det.fvec, v1, v2);
	const fix cross_mag2 = vm_vec_dotprod(det.fvec, det.fvec);
	if (cross_mag2 == 0) {
		*t1 = *t2 = 0;
		return 0;
	}
	vm_vec_sub(det.rvec, p2, p1);
	det.uvec = v2;
	*t1 = fixdiv(calc_det_value(det), cross_mag2);
	det.uvec = v1;
	*t2 = fixdiv(calc_det_value(det), cross_mag2);
	return 1;
}

int special_check_line_to_face(vms_vector &newp, const vms_vector &p0, const vms_vector &p1, int segnum, int sidenum,
                               int facenum, int nv, fix rad)
{
	if (segnum == -1)
		Error("segnum == -1 in special_check_line_to_face()");
	int num_faces, vertex_list[6];
	create_abs_vertex_lists(&num_faces, vertex_list, segnum, sidenum, __FILE__, __LINE__);
	// A start that lies over the face leaves the matter to the ordinary test. For any other, the
	// path is compared with the first edge the start is outside of, as two lines.
	const int edgemask = check_point_to_face(p0, segnum, sidenum, facenum, nv, vertex_list);
	if (edgemask == 0)
		return check_line_to_face(newp, p0, p1, segnum, sidenum, facenum, nv, rad);

	const face_edge e = first_outside_edge(edgemask, vertex_list, facenum, nv);
	const vms_vector &edge_v0 = *e.start, &edge_vec = e.dir;
	const fix edge_len = e.len;
	vms_vector move_vec;
	vm_vec_sub(move_vec, p1, p0);
	const fix move_len = vm_vec_normalize(move_vec);
	fix edge_t, move_t;
	// Both directions have been normalized, so the results are distances along the edge and along
	// the path. For parallel lines both come back 0, and the start of the edge is compared with
	// the start of the path.
	check_line_to_line(&edge_t, &move_t, edge_v0, edge_vec, p0, move_vec);
	if (move_t < 0 || static_cast<int64_t>(move_t) > static_cast<int64_t>(move_len) + rad)
		return IT_NONE;
	const fix edge_t2 = std::clamp(edge_t, 0, edge_len);
	const fix move_t2 = std::min(move_t, move_len);
	vms_vector closest_point_edge, closest_point_move;
	vm_vec_scale_add(closest_point_edge, edge_v0, edge_vec, edge_t2);
	vm_vec_scale_add(closest_point_move, p0, move_vec, move_t2);
	const fix closest_dist = vm_vec_dist(closest_point_edge, closest_point_move);
	// A graze is let through: a hit needs the distance to be under 3/4 of the radius, so below 3.0
	// for rad 4.0. newp is the path's nearest point moved back by rad, which can put it behind p0.
	if (static_cast<int64_t>(closest_dist) * 20 < static_cast<int64_t>(rad) * 15) {
		vm_vec_scale_add(newp, p0, move_vec, move_t2 - rad);
		return IT_EDGE;
	}
	return IT_NONE;
}

fix check_vector_to_sphere_1(vms_vector &intp, const vms_vector &p0, const vms_vector &p1, const vms_vector &sphere_pos,
                             fix sphere_rad)
{
	vms_vector d, dn, w;
	vm_vec_sub(d, p1, p0);
	vm_vec_sub(w, sphere_pos, p0);
	dn = d;
	const fix mag_d = vm_vec_copy_normalize(dn, d);
	// A path of no length can hit only where it stands: the result is the start's distance to the
	// centre, if that is under the radius.
	if (mag_d == 0) {
		const fix int_dist = vm_vec_mag(w);
		intp = p0;
		return int_dist < sphere_rad ? int_dist : 0;
	}
	const fix w_dist = vm_vec_dotprod(dn, w);
	if (w_dist < 0 || static_cast<int64_t>(w_dist) > static_cast<int64_t>(mag_d) + sphere_rad)
		return 0;
	vms_vector closest_point;
	vm_vec_scale_add(closest_point, p0, dn, w_dist);
	const fix dist = vm_vec_dist(closest_point, sphere_pos);
	if (dist >= sphere_rad)
		return 0;
	// Half the chord that the path's line cuts from the sphere. Radius 5.0 and dist 3.0 give 4.0;
	// with the centre 10.0 along the path the sphere is entered at 6.0.
	const fix shorten = fix_sqrt(fixmul(sphere_rad, sphere_rad) - fixmul(dist, dist));
	const fix int_dist = w_dist - shorten;
	if (int_dist > mag_d || int_dist < 0) {
		// The path starts inside the sphere.
		intp = p0;
		// A result of 0 would mean a miss, so the smallest positive fix reports the hit.
		return 1;
	}
	vm_vec_scale_add(intp, p0, dn, int_dist);
	return int_dist;
}

// Whether an object fired by a player is meant, in a cooperative game: those pass ships closely.
static bool coop_player_shot(const object *obj)
{
	return (Game_mode & GAME_MODE_COOP) && obj->type == OBJ_WEAPON && obj->ctype.laser_info.parent_type == OBJ_PLAYER;
}

static bool contact_attacker(const object *obj)
{
	return obj->type == OBJ_ROBOT && obj->id < MAX_ROBOT_TYPES && Robot_info[obj->id].attack_type;
}

fix check_vector_to_object(vms_vector &intp, const vms_vector &p0, const vms_vector &p1, fix rad, const object *obj,
                           const object *otherobj)
{
	fix size = obj->size;
	if (contact_attacker(obj))
		size = static_cast<fix>(static_cast<int64_t>(size) * 3 / 4);
	if (otherobj && obj->type == OBJ_PLAYER && (otherobj->type == OBJ_PLAYER || coop_player_shot(otherobj)))
		size /= 2;
	// Widening the target by rad lets the moving sphere be treated as a point. A contact attacker
	// of size 8.0 counts as 6.0, so with rad 2.0 the line is tested against 8.0.
	return check_vector_to_sphere_1(intp, p0, p1, obj->pos, size + rad);
}

void find_hitpoint_uv(fix *u, fix *v, fix *l, const vms_vector &pnt, int segnum, int sidenum, int facenum)
{
	if (segnum < 0 || segnum > Highest_segment_index) {
		*u = *v = 0;
		if (l)
			*l = 0;
		return;
	}
	const segment &seg = Segments[segnum];
	const side &s = seg.sides[sidenum];
	int num_faces, corners[6];
	create_all_vertnum_lists(&num_faces, corners, segnum, sidenum);
	const int c0 = corners[facenum * 3], c1 = corners[facenum * 3 + 1], c2 = corners[facenum * 3 + 2];
	const vms_vector &norm = s.normals[facenum];
	// Dropping the axis along which the normal is largest keeps the projected triangle from
	// shrinking towards a line, where den would be 0.
	const fix64 t[3] = {abs64(norm.x), abs64(norm.y), abs64(norm.z)};
	int biggest = 0;
	if (t[1] > t[biggest])
		biggest = 1;
	if (t[2] > t[biggest])
		biggest = 2;
	const int i = ij_table[biggest][0], j = ij_table[biggest][1];

	const vms_vector &p0 = Vertices[seg.verts[Side_to_verts[sidenum][c0]]];
	const vms_vector &p1 = Vertices[seg.verts[Side_to_verts[sidenum][c1]]];
	const vms_vector &p2 = Vertices[seg.verts[Side_to_verts[sidenum][c2]]];
	// The point as corner 1 + k0 (corner 0 - corner 1) + k1 (corner 2 - corner 1), on two axes.
	const int64_t a_i = wrap_sub(component(p0, i), component(p1, i)), a_j = wrap_sub(component(p0, j), component(p1, j));
	const int64_t b_i = wrap_sub(component(p2, i), component(p1, i)), b_j = wrap_sub(component(p2, j), component(p1, j));
	const int64_t c_i = wrap_sub(component(pnt, i), component(p1, i)), c_j = wrap_sub(component(pnt, j), component(p1, j));
	const __int128 den = static_cast<__int128>(a_i) * b_j - static_cast<__int128>(a_j) * b_i;
	if (den == 0) {
		*u = *v = 0;
		if (l)
			*l = 0;
		return;
	}
	auto ratio = [den](__int128 num) {
		// The scaling to a fix is done before the division so that the fraction survives; num can
		// already need 64 bits, hence the 128. The clamp holds back points far outside a thin
		// triangle.
		const __int128 k = num * 65536 / den;
		return static_cast<fix>(std::clamp<__int128>(k, INT32_MIN, INT32_MAX));
	};
	// Corner 1 at (0, 0), corner 0 at (10, 0), corner 2 at (0, 10) and the point (5, 2) give den
	// 100, k0 = 50 / 100 = 0.5 and k1 = 20 / 100 = 0.2.
	const fix k0 = ratio(static_cast<__int128>(c_i) * b_j - static_cast<__int128>(c_j) * b_i);
	const fix k1 = ratio(static_cast<__int128>(a_i) * c_j - static_cast<__int128>(a_j) * c_i);
	auto lerp = [&](fix f0, fix f1, fix f2) {
		return static_cast<fix>(static_cast<int64_t>(f1) + fixmul(k0, wrap_sub(f0, f1)) + fixmul(k1, wrap_sub(f2, f1)));
	};
	*u = lerp(s.uvls[c0].u, s.uvls[c1].u, s.uvls[c2].u);
	*v = lerp(s.uvls[c0].v, s.uvls[c1].v, s.uvls[c2].v);
	if (l)
		*l = lerp(s.uvls[c0].l, s.uvls[c1].l, s.uvls[c2].l);
}

int check_trans_wall(const vms_vector &pnt, int segnum, int sidenum, int facenum)
{
	const side &s = Segments[segnum].sides[sidenum];
	fix u, v;
	find_hitpoint_uv(&u, &v, nullptr, pnt, segnum, sidenum, facenum);
	grs_bitmap *bm;
	if (s.tmap_num2 != 0)
		bm = texmerge_get_cached_bitmap(s.tmap_num, s.tmap_num2);
	else {
		const int index = s.tmap_num >= 0 && s.tmap_num < MAX_TEXTURES ? Textures[s.tmap_num].index : 0;
		const int bmi = index < MAX_BITMAP_FILES ? index : 0;
		piggy_bitmap_page_in({static_cast<uint16_t>(bmi)});
		bm = &GameBitmaps[bmi];
	}
	if (!bm)
		return 0;
	if (bm->bm_flags & BM_FLAG_RLE)
		bm = rle_expand_texture(bm);
	if (bm->bm_w <= 0 || bm->bm_h <= 0 || !bm->bm_data)
		return 0;
	// Coordinates run past 1.0 where a texture repeats, and the remainder brings them back: u =
	// 1.25 on a width of 64 is 80, then 16. A u of -0.25 becomes -16 and, taken as unsigned, 48.
	const uint32_t bmx = static_cast<uint32_t>((static_cast<int64_t>(u) * bm->bm_w) >> 16) % static_cast<uint32_t>(bm->bm_w);
	const uint32_t bmy = static_cast<uint32_t>((static_cast<int64_t>(v) * bm->bm_h) >> 16) % static_cast<uint32_t>(bm->bm_h);
	return bm->bm_data[bmy * static_cast<uint32_t>(bm->bm_rowsize) + bmx] == 255;
}

// What a side lets a path through, for the moving object.
static int side_passage(int objnum, int segnum, int sidenum)
{
	// With the cheat on, the player's own object passes each side that has a segment behind it,
	// whatever wall stands there; a side without one and the exit do not become passable.
	if (objnum == objnum_of(ConsoleObject) && cheats.ghostphysics) {
		const int child = Segments[segnum].children[sidenum];
		if (child == segment_none)
			return WID_WALL;
		if (child == segment_exit)
			return WID_EXTERNAL;
		return WID_NO_WALL;
	}
	return side_doorway_flags(segnum, sidenum);
}

static void append_segs(int *seglist, int *n_segs, const int *from, int n_from)
{
	for (int i = 0; i < n_from && *n_segs < MAX_FVI_SEGS - 1; ++i)
		seglist[(*n_segs)++] = from[i];
}

// Whether an object passes walls as a point.
static bool passes_walls_as_point(int16_t thisobjnum)
{
	return thisobjnum >= 0 && !CollisionResult[Objects[thisobjnum].type][OBJ_WALL];
}

// start_facemask: the start's face mask in this segment when the caller has it, else -1.
static int fvi_sub(vms_vector &intp, int &ints, const vms_vector &p0, int startseg, const vms_vector &p1, fix rad,
                   int16_t thisobjnum, const int *ignore_obj_list, int flags, int *seglist, int *n_segs, int entry_seg,
                   int start_facemask = -1)
{
	const segment &seg = Segments[startseg];
	int hit_type = HIT_NONE;
	int hit_seg = -1, hit_none_seg = -1;
	int hit_none_n_segs = 0;
	int hit_none_seglist[MAX_FVI_SEGS];
	vms_vector closest_hit_point{}, hit_point;
	fix closest_d = 0x7fffffff;

	if (flags & FQ_GET_SEGLIST)
		seglist[0] = startseg;
	*n_segs = 1;
	const bool outermost = fvi_nest_count == 0;
	++fvi_nest_count;

	const object *thisobj = thisobjnum >= 0 ? &Objects[thisobjnum] : nullptr;
	if (flags & FQ_CHECK_OBJS) {
		for (int objnum = seg.objects; objnum != -1; objnum = Objects[objnum].next) {
			const object &obj = Objects[objnum];
			// The table first: it is the cheapest test and turns most objects away.
			if (thisobj && !CollisionResult[thisobj->type][obj.type] && !CollisionResult[obj.type][thisobj->type])
				continue;
			if (obj.flags & OF_SHOULD_BE_DEAD || objnum == thisobjnum || obj_in_list(objnum, ignore_obj_list) ||
			    laser_are_related(objnum, thisobjnum))
				continue;
			if (flags & FQ_IGNORE_POWERUPS && (obj.type == OBJ_CAMERA || obj.type == OBJ_POWERUP))
				continue;
			// check_vector_to_object shrinks the target and this shrinks the mover, so both count.
			// Two ships of 4.0 meet at 2.0 + 2.0 = 4.0 between centres instead of 8.0.
			fix fudged_rad = rad;
			if (thisobj) {
				if (thisobj->type == OBJ_ROBOT && obj.type == OBJ_ROBOT)
					continue;
				if (contact_attacker(thisobj))
					fudged_rad = static_cast<fix>(static_cast<int64_t>(rad) * 3 / 4);
				if (thisobj->type == OBJ_PLAYER && (obj.type == OBJ_PLAYER || coop_player_shot(&obj)))
					fudged_rad = rad / 2;
			}
			const fix d = check_vector_to_object(hit_point, p0, p1, fudged_rad, &obj, thisobj);
			if (d && d < closest_d) {
				fvi_hit_object = objnum;
				closest_d = d;
				closest_hit_point = hit_point;
				hit_type = HIT_OBJECT;
			}
		}
	}

	// Objects that do not collide with walls pass them as points.
	if (passes_walls_as_point(thisobjnum))
		rad = 0;

	// The objects above were tested with the full radius; faces may use 0 from here. A face's bit
	// is 2 * sidenum + face, set where the sphere at the path's end reaches through that face's
	// plane; centermask is 0 when the end itself lies in this segment.
	const segmasks masks = get_seg_masks(p1, startseg, rad, __FILE__, __LINE__);
	const int endmask = masks.facemask;
	if (masks.centermask == 0)
		hit_none_seg = startseg;
	// Where the end lies inside every face no face is crossed: the start's masks are not needed.
	int startmask = 0;
	if (endmask != 0)
		startmask = start_facemask >= 0 ? start_facemask : get_face_mask(p0, startseg, rad, endmask);

	for (int sidenum = 0; endmask != 0 && sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
		// The masks checked every side's type: a side the end is not behind is passed by.
		if (!(endmask >> (2 * sidenum) & 3) || seg.children[sidenum] == entry_seg)
			continue;
		const int num_faces = get_num_faces(&seg.sides[sidenum]);
		const int nv = num_faces == 1 ? 4 : 3;
		for (int face = 0; face < num_faces; ++face) {
			const int bit = 1 << (2 * sidenum + face);
			if (!(endmask & bit))
				continue;
			// A start already touching or behind the plane has no proper crossing to find, so such
			// a face is tested by its edges instead.
			const int face_hit_type = startmask & bit
			                              ? special_check_line_to_face(hit_point, p0, p1, startseg, sidenum, face, nv, rad)
			                              : check_line_to_face(hit_point, p0, p1, startseg, sidenum, face, nv, rad);
			if (!face_hit_type)
				continue;
			const int wid_flag = side_passage(thisobjnum, startseg, sidenum);
			const bool see_through = (wid_flag & WID_RENDER_FLAG) && (wid_flag & WID_RENDPAST_FLAG);
			// A side that can be flown through lets the path on. A see-through one does so under
			// FQ_TRANSWALL, or under FQ_TRANSPOINT if the texture is transparent at the very point
			// hit.
			if ((wid_flag & WID_FLY_FLAG) ||
			    (see_through && ((flags & FQ_TRANSWALL) ||
			                     ((flags & FQ_TRANSPOINT) && check_trans_wall(hit_point, startseg, sidenum, face))))) {
				const int newsegnum = seg.children[sidenum];
				if (std::find(segs_visited, segs_visited + n_segs_visited, newsegnum) != segs_visited + n_segs_visited)
					continue;
				segs_visited[n_segs_visited++] = static_cast<int16_t>(newsegnum);
				if (n_segs_visited >= MAX_SEGS_VISITED)
					goto quit_looking;
				// What the recursion reports for a hit farther than ours must not stay.
				const vms_vector save_wall_norm = wall_norm;
				const int save_hit_objnum = fvi_hit_object, save_hit_side = fvi_hit_side,
				          save_hit_side_seg = fvi_hit_side_seg, save_hit_seg2 = fvi_hit_seg2;
				vms_vector sub_hit_point;
				int sub_hit_seg;
				int temp_seglist[MAX_FVI_SEGS], temp_n_segs;
				// The whole path is handed on rather than the rest of it, so that hits in
				// different segments are measured from the same p0. startseg as entry_seg stops
				// the call from turning back.
				const int sub_hit_type = fvi_sub(sub_hit_point, sub_hit_seg, p0, newsegnum, p1, rad, thisobjnum,
				                                 ignore_obj_list, flags, temp_seglist, &temp_n_segs, startseg);
				const fix sub_d = sub_hit_type != HIT_NONE ? vm_vec_dist(sub_hit_point, p0) : 0;
				const bool nearer = sub_hit_type != HIT_NONE && sub_d < closest_d;
				if (nearer) {
					closest_d = sub_d;
					closest_hit_point = sub_hit_point;
					hit_type = sub_hit_type;
					if (sub_hit_seg != -1)
						hit_seg = sub_hit_seg;
					if (flags & FQ_GET_SEGLIST)
						append_segs(seglist, n_segs, temp_seglist, temp_n_segs);
				} else {
					wall_norm = save_wall_norm;
					fvi_hit_object = save_hit_objnum;
					fvi_hit_side = save_hit_side;
					fvi_hit_side_seg = save_hit_side_seg;
					fvi_hit_seg2 = save_hit_seg2;
					if (sub_hit_type == HIT_NONE) {
						if (sub_hit_seg != -1)
							hit_none_seg = sub_hit_seg;
						if (flags & FQ_GET_SEGLIST) {
							// Kept aside, since it joins the list only if this segment ends up
							// without a hit.
							std::copy(temp_seglist, temp_seglist + temp_n_segs, hit_none_seglist);
							hit_none_n_segs = temp_n_segs;
						}
					}
				}
			} else {
				const fix d = vm_vec_dist(hit_point, p0);
				if (d < closest_d) {
					closest_d = d;
					closest_hit_point = hit_point;
					hit_type = HIT_WALL;
					wall_norm = seg.sides[sidenum].normals[face];
					// At contact the centre of a wide sphere can lie in a neighbour of the segment
					// whose wall it touches. Then hit_seg is not set here, and fvi_hit_seg2
					// remembers the wall's segment.
					if (get_seg_masks(hit_point, startseg, rad, __FILE__, __LINE__).centermask == 0)
						hit_seg = startseg;
					else
						fvi_hit_seg2 = startseg;
					fvi_hit_side = sidenum;
					fvi_hit_side_seg = startseg;
				}
			}
		}
	}

quit_looking:
	if (hit_type == HIT_NONE) {
		intp = p1;
		ints = hit_none_seg;
		// An inner call that neither hit anything nor found the end was a dead end; with a count
		// of 0 its caller adds no segments for it.
		if (hit_none_seg == -1 && !outermost)
			*n_segs = 0;
		else if (flags & FQ_GET_SEGLIST)
			append_segs(seglist, n_segs, hit_none_seglist, hit_none_n_segs);
	} else {
		intp = closest_hit_point;
		if (hit_seg != -1)
			ints = hit_seg;
		else
			ints = fvi_hit_seg2 != -1 ? fvi_hit_seg2 : hit_none_seg;
	}
	return hit_type;
}

int find_vector_intersection(const fvi_query *fq, fvi_info *hit_data)
{
	fvi_hit_seg = fvi_hit_side = fvi_hit_object = fvi_hit_side_seg = -1;
	const vms_vector &p0 = *fq->p0;
	hit_data->n_segs = 0;
	// The start's masks as the first segment's test needs them: the centre mask is the same at any
	// radius.
	const fix wall_rad = passes_walls_as_point(fq->thisobjnum) ? 0 : fq->rad;
	segmasks start_masks{0, 0, 0};
	if (fq->startseg >= 0 && fq->startseg <= Highest_segment_index)
		start_masks = get_seg_masks(p0, fq->startseg, wall_rad, __FILE__, __LINE__);
	if (fq->startseg < 0 || fq->startseg > Highest_segment_index || start_masks.centermask != 0) {
		// A start outside its segment gives no search. hit_seg is 0 for a number out of range,
		// which keeps it usable as an index; hit_wallnorm is not written.
		const bool in_mine = fq->startseg >= 0 && fq->startseg <= Highest_segment_index;
		hit_data->hit_type = HIT_BAD_P0;
		hit_data->hit_pnt = p0;
		hit_data->hit_seg = in_mine ? fq->startseg : 0;
		hit_data->hit_side = 0;
		hit_data->hit_object = 0;
		hit_data->hit_side_seg = -1;
		return HIT_BAD_P0;
	}

	segs_visited[0] = static_cast<int16_t>(fq->startseg);
	n_segs_visited = 1;
	fvi_nest_count = 0;
	fvi_hit_seg2 = -1;
	vms_vector hit_pnt;
	int hit_seg2;
	// The start's mask goes in as unsigned because fvi_sub takes a negative one as not given.
	const int hit_type = fvi_sub(hit_pnt, hit_seg2, p0, fq->startseg, *fq->p1, fq->rad, fq->thisobjnum,
	                             fq->ignore_obj_list, fq->flags, hit_data->seglist, &hit_data->n_segs, -2,
	                             static_cast<uint16_t>(start_masks.facemask));
	int hit_seg;
	// Without a hit the search ended in a segment that it found holds the end.
	if (hit_seg2 != -1 &&
	    (hit_type == HIT_NONE || get_seg_masks(hit_pnt, hit_seg2, 0, __FILE__, __LINE__).centermask == 0))
		hit_seg = hit_seg2;
	else
		hit_seg = find_point_seg(hit_pnt, fq->startseg);
	if (hit_seg == -1 && hit_type == HIT_WALL && fvi_hit_seg2 != -1 &&
	    get_seg_masks(hit_pnt, fvi_hit_seg2, 0, __FILE__, __LINE__).centermask == 0)
		hit_seg = fvi_hit_seg2;

	if (hit_seg == -1) {
		// A point cast finds a segment where the sphere's end lay in none.
		vms_vector new_hit_pnt;
		int new_hit_seg2;
		int temp_seglist[MAX_FVI_SEGS], temp_n_segs;
		fvi_sub(new_hit_pnt, new_hit_seg2, p0, fq->startseg, *fq->p1, 0, fq->thisobjnum, fq->ignore_obj_list, fq->flags,
		        temp_seglist, &temp_n_segs, -2);
		if (new_hit_seg2 != -1) {
			hit_seg = new_hit_seg2;
			hit_pnt = new_hit_pnt;
		}
	}

	if (hit_seg != -1 && fq->flags & FQ_GET_SEGLIST) {
		// Where there is room the list is made to end at hit_seg: it is appended unless already
		// last, then the list is cut at its first place. 4, 7, 9 with hit_seg 7 becomes 4, 7, 9, 7
		// and then 4, 7.
		if (hit_data->n_segs < MAX_FVI_SEGS - 1 &&
		    (hit_data->n_segs == 0 || hit_data->seglist[hit_data->n_segs - 1] != hit_seg))
			hit_data->seglist[hit_data->n_segs++] = hit_seg;
		for (int i = 0; i < hit_data->n_segs; ++i)
			if (hit_data->seglist[i] == hit_seg) {
				hit_data->n_segs = i + 1;
				break;
			}
	}

	hit_data->hit_type = hit_type;
	hit_data->hit_pnt = hit_pnt;
	hit_data->hit_seg = hit_seg;
	hit_data->hit_side = fvi_hit_side;
	hit_data->hit_side_seg = fvi_hit_side_seg;
	hit_data->hit_object = fvi_hit_object;
	hit_data->hit_wallnorm = wall_norm;
	return hit_type;
}

int sphere_intersects_wall(const vms_vector &pnt, int segnum, fix rad, int *hseg, int *hside, int *hface)
{
	if (segnum == -1)
		Error("segnum == -1 in sphere_intersects_wall()");
	// A sphere reaching through more segments than the list holds stops the search there.
	if (n_segs_visited >= MAX_SEGS_VISITED)
		return 0;
	segs_visited[n_segs_visited++] = static_cast<int16_t>(segnum);
	const int facemask = get_seg_masks(pnt, segnum, rad, __FILE__, __LINE__).facemask;
	if (facemask == 0)
		return 0;
	const segment &seg = Segments[segnum];
	for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
		// get_seg_masks has checked every side's type: a side the sphere does not reach is skipped.
		if (!(facemask & 3 << (2 * sidenum)))
			continue;
		int num_faces, vertex_list[6];
		create_abs_vertex_lists(&num_faces, vertex_list, segnum, sidenum, __FILE__, __LINE__);
		const int nv = num_faces == 1 ? 4 : 3;
		for (int face = 0; face < num_faces; ++face) {
			if (!(facemask & 1 << (2 * sidenum + face)))
				continue;
			if (!check_sphere_to_face(pnt, segnum, sidenum, face, nv, rad, vertex_list))
				continue;
			const int child = seg.children[sidenum];
			if (std::find(segs_visited, segs_visited + n_segs_visited, child) != segs_visited + n_segs_visited)
				continue;
			// Only a side without a segment behind it (a negative child) counts as a wall here;
			// wall records such as doors are not asked. The three outputs may be null and are
			// written just for a hit.
			if (child < 0) {
				if (hseg)
					*hseg = segnum;
				if (hside)
					*hside = sidenum;
				if (hface)
					*hface = face;
				return 1;
			}
			if (sphere_intersects_wall(pnt, child, rad, hseg, hside, hface))
				return 1;
		}
	}
	return 0;
}

int object_intersects_wall(const object *objp)
{
	return object_intersects_wall_d(objp, nullptr, nullptr, nullptr);
}

int object_intersects_wall_d(const object *objp, int *hseg, int *hside, int *hface)
{
	// Must be cleared before each search: sphere_intersects_wall adds to the list, skips what is
	// in it and stops once it is full.
	n_segs_visited = 0;
	return sphere_intersects_wall(objp->pos, objp->segnum, objp->size, hseg, hside, hface);
}
