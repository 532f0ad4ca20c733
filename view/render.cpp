/*
 * Draws the mine and its objects as seen from the player's camera. render_frame sets the eye and
 * view matrix and passes the start segment to render_mine, whose search spreads through portals
 * and fills Render_list from the start outwards, then draws the whole mine by number. Objects are
 * next hung on list positions and sorted, and three passes walk the list backwards: sides,
 * objects, see-through walls again. Vertices are rotated once per view by a frame tag, so
 * render_start_frame must come before the first rotate_list and after the view matrix is set.
 */
#include "view/render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "combat/cntrlcen.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/texmerge.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "util/error.h"
#include "view/automap.h"
#include "view/game_frame.h"
#include "view/objrender.h"
#include "world/cheat_flags.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/lighting.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/palette_flash.h"
#include "world/wall.h"

// Render_list, Seg_depth, render_windows and processed share one index, the position in the
// search; an entry of -1 holds no segment.
int16_t Render_list[MAX_RENDER_SEGS];
int16_t Seg_depth[MAX_RENDER_SEGS];
render_rect render_windows[MAX_RENDER_SEGS];
int N_render_segs = 0;
// The way back from a segment to its position in Render_list, -1 while it is not listed.
int16_t render_pos[MAX_SEGMENTS];
// The search sets 1 for a listed segment; a drawing pass sets 0xff once it has dealt with one, so
// the marks must be cleared between passes.
uint8_t visited[MAX_SEGMENTS];
uint8_t processed[MAX_RENDER_SEGS];
// From this position to the end of the list, segments did not have all their portals followed.
int first_terminal_seg = 0;
int Render_depth = MAX_RENDER_SEGS;
fix Render_zoom = 0x9000;
// 1 clears the whole canvas before drawing; 2 fills just the windows of the terminal segments.
int Clear_window = 2;
int Clear_window_color = -1;
vms_vector Viewer_eye;
int Rear_view = 0;
g3_point Segment_points[MAX_VERTICES];
uint32_t Rotated_last[MAX_VERTICES];
// Starts at the largest value so that the first frame wraps to 0 and takes the path that clears
// the stamps.
uint32_t framecount = UINT32_MAX;
// The two local corners that a pair of sides shares, smaller first; -1 for a side with itself or
// its opposite.
int16_t Two_sides_to_edge[6][6][2];
// The two sides that meet along an edge, looked up by its two local corners in either order.
int32_t Edge_to_sides[8][8][2];

// Lists below MAX_RENDER_SEGS belong to the position of the same number; the rest are spares for
// overflow. An entry of 0 or more is an object, -1 ends the chain, and any other negative entry
// links to the list of its positive value.
int16_t render_obj_list[MAX_OBJ_LISTS][OBJS_PER_SEG];
sort_item sort_list[SORT_LIST_SIZE];
int n_sort_items = 0;
fix flash_scale = F1_0;
fix Flash_rate = F1_0;
static fixang flash_ang = 0;
// The clock time that must pass before dynamic light is worked out again.
fix64 dynlight_time = 0;

// Both edge tables follow from the corners of each side.
static bool make_edge_tables()
{
	for (auto &a : Two_sides_to_edge)
		for (auto &b : a)
			b[0] = b[1] = -1;
	for (auto &a : Edge_to_sides)
		for (auto &b : a)
			b[0] = b[1] = -1;
	for (int a = 0; a < 6; ++a)
		for (int b = 0; b < 6; ++b) {
			// Opposite sides have no corner in common, so their entries stay at -1.
			if (a == b || b == Side_opposite[a])
				continue;
			int shared[2], n = 0;
			for (int i = 0; i < 4; ++i)
				for (int j = 0; j < 4; ++j)
					if (Side_to_verts[a][i] == Side_to_verts[b][j] && n < 2)
						shared[n++] = Side_to_verts[a][i];
			if (n == 2) {
				Two_sides_to_edge[a][b][0] = static_cast<int16_t>(std::min(shared[0], shared[1]));
				Two_sides_to_edge[a][b][1] = static_cast<int16_t>(std::max(shared[0], shared[1]));
			}
		}
	for (int s = 0; s < 6; ++s)
		for (int i = 0; i < 4; ++i) {
			// Entered both ways round, since callers do not know in which order an edge's corners
			// come.
			const int u = Side_to_verts[s][i], v = Side_to_verts[s][(i + 1) % 4];
			for (auto [p, q] : {std::pair{u, v}, std::pair{v, u}}) {
				int32_t *e = Edge_to_sides[p][q];
				// Sides come in rising order, so the first stored is the smaller.
				if (e[0] == -1)
					e[0] = s;
				else
					e[1] = s;
			}
		}
	return true;
}
// Fills the tables during static initialisation, so no start-up call is needed; Side_to_verts and
// Side_opposite must hold their values by then.
static const bool edge_tables_made = make_edge_tables();

static int black_color()
{
	// Looked up once and kept; setting it back to -1 forces a new lookup.
	if (Clear_window_color == -1)
		Clear_window_color = gr_find_closest_color(0, 0, 0);
	return Clear_window_color;
}

static bool is_segment(int child)
{
	return child >= 0 && child <= Highest_segment_index;
}

// Rotation and projection of the mine's vertices.

void render_start_frame()
{
	// Raising the tag makes all the rotated points stale at once, without touching them.
	++framecount;
	if (framecount == 0) {
		// After a wrap an old stamp could match a new tag and pass off a stale point as fresh, so
		// the stamps go to 0 and counting restarts at 1.
		std::memset(Rotated_last, 0, sizeof Rotated_last);
		framecount = 1;
	}
}

// The vertex displaced by the warped-vertices cheat, each axis by a sine of the clock.
static vms_vector warped(const vms_vector &v)
{
	const float t = static_cast<float>(game_clock_now()) / 65536.0f;
	// The shift is at most one unit either way. It depends on the coordinate as well as the time,
	// so neighbouring vertices move differently.
	auto wobble = [](float phase, fix c) {
		return static_cast<fix>(std::trunc(std::sin(phase + static_cast<float>(c) / 65536.0f) * 65536.0f));
	};
	return {v.x + wobble(2.0f * t, v.x), v.y + wobble(3.0f * t, v.y), v.z + wobble(5.0f * t, v.z)};
}

// Returns the AND of the points' codes in the high byte and their OR in the low one. A high byte
// other than 0 means that all points lie beyond the same edge, so callers test the result shifted
// right by 8.
int rotate_list(int nv, const int *pointnumlist)
{
	uint8_t codes_and = 0xff, codes_or = 0;
	for (int i = 0; i < nv; ++i) {
		const int pnum = pointnumlist[i];
		g3_point &p = Segment_points[pnum];
		// Vertices shared by several segments are rotated just once; a point stamped with this
		// frame's tag is used as it is.
		if (Rotated_last[pnum] != framecount) {
			if (cheats.warped_vertices)
				g3_rotate_point(p, warped(Vertices[pnum]));
			else
				g3_rotate_point(p, Vertices[pnum]);
			Rotated_last[pnum] = framecount;
		}
		codes_and &= p.codes;
		codes_or |= p.codes;
	}
	return codes_and << 8 | codes_or;
}

// The points must have been rotated for this frame. One that cannot be projected stays without the
// flag, which the portal search checks.
void project_list(int nv, const int *pointnumlist)
{
	for (int i = 0; i < nv; ++i) {
		g3_point &p = Segment_points[pointnumlist[i]];
		if (!(p.flags & PF_PROJECTED))
			g3_project_point(p);
	}
}

// Bits 1, 2, 4 and 8 stand for left, right, top and bottom, and a point on the border counts as
// outside. In a window from 0, 0 to 319, 199 the point 0, 100 gives 1 and 400, 250 gives 2 + 8 =
// 10.
int code_window_point(fix x, fix y, const render_rect &w)
{
	int code = 0;
	if (x <= w.left)
		code |= 1;
	if (x >= w.right)
		code |= 2;
	if (y <= w.top)
		code |= 4;
	if (y >= w.bot)
		code |= 8;
	return code;
}

// The order of a segment's portals.

int find_seg_side(int segnum, const int *edge_verts, int notside)
{
	const segment &seg = Segments[segnum];
	int pos[2] = {-1, -1};
	// Turns the edge's mine-wide vertex numbers into the segment's own corner numbers, which
	// Edge_to_sides needs.
	for (int k = 0; k < 2; ++k)
		for (int i = 0; i < 8; ++i)
			if (seg.verts[i] == edge_verts[k]) {
				pos[k] = i;
				break;
			}
	if (pos[0] == -1 || pos[1] == -1)
		return -1;
	const int32_t *sides = Edge_to_sides[pos[0]][pos[1]];
	// One of the two sides at the edge is the portal we came through; the answer is the other.
	return sides[0] == notside ? sides[1] : sides[0];
}

// For two sides of a segment that share an edge, steps through each portal and finds the child's
// side that meets that edge next to the portal. It hands back that side's normals and a point on
// it, or returns 0 if the link is missing. Both children must be real segments, which the search
// checks beforehand.
int find_joining_side_norms(vms_vector *norm0_0, vms_vector *norm0_1, vms_vector *norm1_0, vms_vector *norm1_1,
                            vms_vector **pnt0, vms_vector **pnt1, int segnum, int s0, int s1)
{
	const segment &seg = Segments[segnum];
	const int16_t *corners = Two_sides_to_edge[s0][s1];
	if (corners[0] < 0)
		return 0;
	const int edge_verts[2] = {seg.verts[corners[0]], seg.verts[corners[1]]};
	const int children[2] = {seg.children[s0], seg.children[s1]};
	int edge_side[2];
	for (int k = 0; k < 2; ++k) {
		const int back = find_connect_side(&seg, &Segments[children[k]]);
		if (back == -1)
			return 0;
		edge_side[k] = find_seg_side(children[k], edge_verts, back);
		if (edge_side[k] == -1)
			return 0;
	}
	vms_vector *norms[2][2] = {{norm0_0, norm0_1}, {norm1_0, norm1_1}};
	vms_vector **pnts[2] = {pnt0, pnt1};
	for (int k = 0; k < 2; ++k) {
		segment &child = Segments[children[k]];
		const side &sd = child.sides[edge_side[k]];
		*norms[k][0] = sd.normals[0];
		*norms[k][1] = sd.normals[1];
		// The point must lie on both triangles of the side: a 1-3 split has corner 1 in both, a
		// 0-2 split has corner 0.
		const int corner = sd.type == SIDE_IS_TRI_13 ? 1 : 0;
		*pnts[k] = &Vertices[child.verts[Side_to_verts[edge_side[k]][corner]]];
	}
	return 1;
}

// Returns 1 if s1 should come before s0, -1 if s0 should stay ahead, and 0 when the geometry does
// not decide.
int compare_children(int segnum, int s0, int s1)
{
	if (Side_opposite[s0] == s1)
		return 0;
	vms_vector n0_0, n0_1, n1_0, n1_1, *pnt0, *pnt1;
	if (!find_joining_side_norms(&n0_0, &n0_1, &n1_0, &n1_1, &pnt0, &pnt1, segnum, s0, s1))
		return 0;
	// A negative product puts the eye behind that plane; one triangle facing away is enough for
	// the whole side.
	auto faces_away = [](const vms_vector &a, const vms_vector &b, const vms_vector &p) {
		vms_vector d;
		vm_vec_sub(d, Viewer_eye, p);
		return vm_vec_dotprod(a, d) < 0 || vm_vec_dotprod(b, d) < 0;
	};
	const bool away0 = faces_away(n0_0, n0_1, *pnt0), away1 = faces_away(n1_0, n1_1, *pnt1);
	if (away0 && !away1)
		return 1;
	if (away1 && !away0)
		return -1;
	return 0;
}

void sort_seg_children(int segnum, int n_children, int *child_list)
{
	if (n_children <= 0)
		return;
	bool made_change = true;
	// The comparison gives no full order and might go round in circles, so the passes are capped
	// at the number of children.
	for (int pass = 0; made_change && pass < n_children; ++pass) {
		made_change = false;
		for (int i = 0; i < n_children - 1; ++i)
			for (int j = i + 1; j < n_children; ++j)
				if (child_list[i] != -1 && child_list[j] != -1 &&
				    compare_children(segnum, child_list[i], child_list[j]) == 1) {
					std::swap(child_list[i], child_list[j]);
					made_change = true;
				}
	}
}

// The search.

void build_segment_list(int start_seg_num, int window_num)
{
	// Searches outwards level by level from the start segment, which must be valid. A portal
	// narrows the window of what is seen through it, and a segment whose portal misses the window
	// is not listed by that way.
	for (int s = 0; s <= Highest_segment_index; ++s) {
		visited[s] = 0;
		render_pos[s] = -1;
	}
	std::memset(processed, 0, sizeof processed);

	Render_list[0] = static_cast<int16_t>(start_seg_num);
	Seg_depth[0] = 0;
	render_pos[start_seg_num] = 0;
	visited[start_seg_num] = 1;
	render_windows[0] = {0, 0, static_cast<int16_t>(GWIDTH - 1), static_cast<int16_t>(GHEIGHT - 1)};

	// lcnt counts the entries so far; ecnt marks where the level being expanded ends.
	int lcnt = 1, ecnt = 1;
	first_terminal_seg = 0;
	bool full = false;
	for (int l = 0; l < Render_depth && !full; ++l) {
		first_terminal_seg = ecnt;
		// Starts from 0 on each level because an earlier entry whose window grew has its processed
		// mark cleared and must be expanded again.
		for (int scnt = 0; scnt < ecnt && !full; ++scnt) {
			if (processed[scnt])
				continue;
			processed[scnt] = 1;
			const int segnum = Render_list[scnt];
			if (segnum == -1)
				continue;
			// A copy, since the entry in the table can be widened while its children are handled.
			const render_rect check_w = render_windows[scnt];
			segment &seg = Segments[segnum];

			int child_list[MAX_SIDES_PER_SEGMENT];
			int n_children = 0;
			rotate_list(MAX_VERTICES_PER_SEGMENT, seg.verts);
			for (int c = 0; c < MAX_SIDES_PER_SEGMENT; ++c) {
				if (!is_segment(seg.children[c]))
					continue;
				// A wall that cannot be seen past ends the search here; a side without a wall is
				// open.
				if (seg.sides[c].wall_num != -1 && !(wall_is_doorway(segnum, c) & WID_RENDPAST_FLAG))
					continue;
				uint8_t codes_and = 0xff;
				for (int k = 0; k < 4; ++k)
					codes_and &= Segment_points[seg.verts[Side_to_verts[c][k]]].codes;
				if (codes_and & CC_BEHIND)
					continue;
				child_list[n_children++] = c;
			}
			sort_seg_children(segnum, n_children, child_list);
			if (n_children)
				project_list(MAX_VERTICES_PER_SEGMENT, seg.verts);

			for (int c = 0; c < n_children; ++c) {
				const int siden = child_list[c];
				const int ch = seg.children[siden];
				bool projected = true;
				uint8_t codes_and_3d = 0xff;
				int codes_and_2d = 0xff;
				int min_x = 32767, max_x = -32767, min_y = 32767, max_y = -32767;
				for (int k = 0; k < 4; ++k) {
					const g3_point &p = Segment_points[seg.verts[Side_to_verts[siden][k]]];
					if (!(p.flags & PF_PROJECTED)) {
						projected = false;
						break;
					}
					const int x = f2i(p.sx), y = f2i(p.sy);
					codes_and_3d &= p.codes;
					codes_and_2d &= code_window_point(x, y, check_w);
					min_x = std::min(min_x, x);
					max_x = std::max(max_x, x);
					min_y = std::min(min_y, y);
					max_y = std::max(max_y, y);
				}
				// Skipped when all four corners lie beyond one edge of the screen or of the
				// parent's window. Corners beyond different edges may still span it.
				if (projected && (codes_and_3d || codes_and_2d))
					continue;

				// The slot past the last entry serves as scratch until lcnt is raised. It is
				// within the table because the search stops when the list is full.
				render_rect &new_w = render_windows[lcnt];
				if (projected) {
					// The child's window is the overlap of the portal's bounds and the parent's: a
					// portal from 100 to 400 within 0 to 319 gives 100 to 319.
					new_w.left = static_cast<int16_t>(std::max<int>(check_w.left, min_x));
					new_w.right = static_cast<int16_t>(std::min<int>(check_w.right, max_x));
					new_w.top = static_cast<int16_t>(std::max<int>(check_w.top, min_y));
					new_w.bot = static_cast<int16_t>(std::min<int>(check_w.bot, max_y));
				} else {
					// With a corner that has no screen position the bounds are unknown, so the
					// child gets the parent's full window: perhaps too large, but not too small.
					new_w = check_w;
				}

				// A segment keeps a single place in the list. Seen through a second portal, its
				// window grows to cover both: 100 to 200 joined with 150 to 260 becomes 100 to
				// 260. It is then expanded again, as more may be visible through it.
				if (const int rp = render_pos[ch]; rp != -1) {
					render_rect &old_w = render_windows[rp];
					if (new_w.left < old_w.left || new_w.top < old_w.top || new_w.right > old_w.right ||
					    new_w.bot > old_w.bot) {
						old_w.left = std::min(old_w.left, new_w.left);
						old_w.top = std::min(old_w.top, new_w.top);
						old_w.right = std::max(old_w.right, new_w.right);
						old_w.bot = std::max(old_w.bot, new_w.bot);
						Render_list[lcnt] = -1;
						processed[rp] = 0;
					}
					continue;
				}

				render_pos[ch] = static_cast<int16_t>(lcnt);
				Render_list[lcnt] = static_cast<int16_t>(ch);
				Seg_depth[lcnt] = static_cast<int16_t>(l);
				++lcnt;
				visited[ch] = 1;
				if (lcnt >= MAX_RENDER_SEGS) {
					// Not all portals of the entry in hand were followed, so the terminal segments
					// start there.
					first_terminal_seg = scnt;
					full = true;
					break;
				}
			}
		}
		ecnt = lcnt;
	}
	N_render_segs = lcnt;

	// The whole mine, in number order: the side-scrolling camera sees much that the search
	// from its segment does not reach.
	for (int s = 0; s <= Highest_segment_index; ++s)
		render_segment(s, window_num);
	// Objects go by number here too, without sorting; render_object turns free slots away.
	for (int o = 0; o <= Highest_object_index; ++o)
		do_render_object(o, window_num);
}

// Setting up a view.

void update_rendered_data(int window_num, object *viewer, int rear_view_flag, int user)
{
	if (window_num < 0 || window_num >= MAX_RENDERED_WINDOWS)
		return;
	window_rendered_data &w = Window_rendered_data[window_num];
	w.time = game_clock_now();
	w.viewer = viewer;
	w.rear_view = rear_view_flag;
	w.user = user;
}

// Nothing starts the exit sequence yet, so there is no outside view to draw.
void render_endlevel_frame(fix) {}

// Prepares one view and draws it. The eye offset moves the camera sideways, and window_num picks
// the record of what was drawn.
void render_frame(fix eye_offset, int window_num)
{
	if (Endlevel_sequence) {
		render_endlevel_frame(eye_offset);
		return;
	}
	// Views with a negative offset are not recorded, so a pair with offsets of opposite sign
	// enters the demo once.
	if (Newdemo_state == ND_STATE_RECORDING && eye_offset >= 0) {
		if (RenderingType == 0)
			newdemo_record_start_frame(FrameTime);
		if (RenderingType != 255)
			newdemo_record_viewer_object(Viewer);
	}

	start_lighting_frame(Viewer);
	g3_start_frame();

	player &local = Players[Player_num];
	// A spectator who is not flying free takes the direction of the watched ship; without a valid
	// ship the viewer keeps its own.
	if ((local.spectator_flags & PLAYER_FLAGS_SPECTATING) && !in_free) {
		const int ship = piggy_num >= 0 && piggy_num < MAX_PLAYER_SLOTS ? Players[piggy_num].ship_object : -1;
		if (ship >= 0 && ship < MAX_OBJECTS)
			Viewer->orient = Objects[ship].orient;
	}

	// The view is drawn from the player's camera, never from Viewer's own position.
	const object &eye = Objects[local.sub_camera];
	Viewer_eye = eye.pos;
	vms_matrix view = eye.orient;
	// A positive offset moves the eye to the right, a negative one to the left.
	if (eye_offset)
		vm_vec_scale_add2(Viewer_eye, view.rvec, eye_offset);

	// The eye may be in another segment than Viewer, whose segment is the search's starting hint
	// and the fallback.
	int start_seg_num = find_point_seg(Viewer_eye, Viewer->segnum);
	if (start_seg_num == -1)
		start_seg_num = Viewer->segnum;

	if (Rear_view && Viewer == ConsoleObject) {
		// The head turned half round.
		constexpr vms_angles behind{0, 0, 0x7fff};
		// 0x7fff is just short of half of a 0x10000 turn. The turn is applied to Viewer's
		// orientation and replaces the camera's, while the eye's position stays.
		vms_matrix head;
		vm_angles_2_matrix(head, behind);
		vm_matrix_x_matrix(view, Viewer->orient, head);
	}
	g3_set_view_matrix(Viewer_eye, view, Render_zoom);

	if (Clear_window == 1)
		gr_clear_canvas(black_color());

	// A viewer outside the mine has no segment to start from.
	if (is_segment(start_seg_num))
		render_mine(start_seg_num, eye_offset, window_num);
	g3_end_frame();
}

// The object lists.

void add_obj_to_seglist(int objnum, int listnum)
{
	int checkn = listnum;
	int i = 0;
	for (;;) {
		// Stops at the first negative entry, which is the chain's end or a link to the next list.
		while (i < OBJS_PER_SEG && render_obj_list[checkn][i] >= 0)
			++i;
		if (i >= OBJS_PER_SEG)
			return;
		const int e = render_obj_list[checkn][i];
		if (e == -1)
			break;
		checkn = -e;
		if (checkn >= MAX_OBJ_LISTS)
			return;
		i = 0;
	}
	// An object needs a slot for itself and one for the end mark, so the last slot of a list takes
	// just an end mark or a link.
	if (i < OBJS_PER_SEG - 1) {
		render_obj_list[checkn][i] = static_cast<int16_t>(objnum);
		render_obj_list[checkn][i + 1] = -1;
		return;
	}
	// A spare list is free while its first entry is -1. Number 600, say, would be linked as -600.
	// When none is free the object is left out of the chain.
	for (int lnum = MAX_RENDER_SEGS; lnum < MAX_OBJ_LISTS; ++lnum)
		if (render_obj_list[lnum][0] == -1) {
			render_obj_list[checkn][i] = static_cast<int16_t>(-lnum);
			render_obj_list[lnum][0] = static_cast<int16_t>(objnum);
			render_obj_list[lnum][1] = -1;
			return;
		}
}

// Sorts near to far; build_object_lists writes the result back in reverse, so what sorts as nearer
// is drawn later.
int sort_func(const void *va, const void *vb)
{
	const sort_item &a = *static_cast<const sort_item *>(va);
	const sort_item &b = *static_cast<const sort_item *>(vb);
	const fix delta = a.dist - b.dist;
	const object &obj_a = Objects[a.objnum], &obj_b = Objects[b.objnum];
	// Objects further apart in depth than their sizes together go by distance alone. Sizes 4 and 2
	// at distances 30 and 33 differ by 3, less than 6, and so go on to the rules below.
	if (std::llabs(int64_t{delta}) >= int64_t{obj_a.size} + obj_b.size)
		return delta;
	// Overlapping: a shot goes after what it overlaps, so it is drawn over it.
	auto is_shot = [](const object &o) { return o.type == OBJ_WEAPON || (o.type == OBJ_FIREBALL && o.id != 95); };
	auto weapon_or_fireball = [](const object &o) { return o.type == OBJ_WEAPON || o.type == OBJ_FIREBALL; };
	if (is_shot(obj_a) && !weapon_or_fireball(obj_b))
		return -1;
	if (!is_shot(obj_a) && is_shot(obj_b))
		return 1;
	return delta;
}

// The next entry of a position's chain: its list and slot advanced past links; false at the end.
static bool chain_next(int &list, int &i)
{
	// The bound on steps ends the walk even if links form a loop.
	for (int steps = 0; steps < MAX_OBJ_LISTS; ++steps) {
		if (i >= OBJS_PER_SEG)
			return false;
		const int e = render_obj_list[list][i];
		if (e >= 0)
			return true;
		if (e == -1 || -e >= MAX_OBJ_LISTS)
			return false;
		list = -e;
		i = 0;
	}
	return false;
}

void build_object_lists(int n_segs)
{
	// One end mark per list is enough: it empties a position's list and marks a spare as free.
	for (auto &l : render_obj_list)
		l[0] = -1;

	for (int nn = 0; nn < n_segs; ++nn) {
		const int segnum = Render_list[nn];
		if (segnum == -1)
			continue;
		for (int objnum = Segments[segnum].objects; objnum != -1; objnum = Objects[objnum].next) {
			object &obj = Objects[objnum];
			// Attached objects are left out because do_render_object draws them along with the
			// object that carries them.
			if (obj.type == OBJ_NONE || (obj.flags & OF_ATTACHED))
				continue;
			int lp = nn;
			if (obj.type != OBJ_CNTRLCEN && !(obj.type == OBJ_ROBOT && obj.id == 65)) {
				// An object reaching into a nearer listed segment is drawn with it.
				const int sidemask = get_seg_masks(obj.pos, obj.segnum, obj.size, __FILE__, __LINE__).sidemask;
				int cur = obj.segnum;
				for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn) {
					if (!(sidemask & 1 << sn))
						continue;
					const int child = Segments[cur].children[sn];
					if (!is_segment(child))
						continue;
					// A wall that cannot be flown through keeps the object from moving to the
					// segment behind it.
					if (Segments[cur].sides[sn].wall_num != -1 && !(wall_is_doorway(cur, sn) & WID_FLY_FLAG))
						continue;
					// Looks only at earlier positions, which the passes draw later, so an object
					// never moves towards the end of the list.
					for (int i = lp - 1; i >= 0; --i)
						if (Render_list[i] == child) {
							cur = child;
							lp = i;
						}
				}
			}
			add_obj_to_seglist(objnum, lp);
		}
	}

	for (int nn = 0; nn < n_segs; ++nn) {
		if (Render_list[nn] == -1)
			continue;
		n_sort_items = 0;
		int list = nn, i = 0;
		while (chain_next(list, i)) {
			const int t = render_obj_list[list][i++];
			const fix dist = vm_vec_dist(Objects[t].pos, Viewer_eye);
			if (n_sort_items < SORT_LIST_SIZE - 1) {
				sort_list[n_sort_items++] = {t, dist};
				continue;
			}
			// Full: debris and fireballs give way.
			for (int ii = 0; ii < n_sort_items; ++ii) {
				const object &kept = Objects[sort_list[ii].objnum];
				if (kept.type != OBJ_DEBRIS && kept.type != OBJ_FIREBALL)
					continue;
				// Just the first debris or fireball in the list is considered. It gives way to an
				// object of another type, or to a nearer one of its own; otherwise the new object
				// is dropped.
				if (Objects[t].type != kept.type || dist < sort_list[ii].dist)
					sort_list[ii] = {t, dist};
				break;
			}
		}
		std::qsort(sort_list, static_cast<std::size_t>(n_sort_items), sizeof sort_list[0], sort_func);

		// Back into the chain far to near; what was dropped falls off its end.
		list = nn;
		i = 0;
		int written = 0;
		for (int k = n_sort_items - 1; k >= 0; --k) {
			// The old entries and links are still in place, so the same walk finds the slots to
			// overwrite.
			if (!chain_next(list, i))
				break;
			render_obj_list[list][i++] = static_cast<int16_t>(sort_list[k].objnum);
			++written;
		}
		// Slot i follows the last item written; it is never past the fifth.
		if (written == n_sort_items && i < OBJS_PER_SEG)
			render_obj_list[list][i] = -1;
	}
}

// Sides and faces.

static grs_bitmap *texture_bitmap(int tmap)
{
	const bitmap_index bi = Textures[tmap];
	piggy_bitmap_page_in(bi);
	return &GameBitmaps[bi.index < MAX_BITMAP_FILES ? bi.index : 0];
}

void draw_outline(int nverts, g3_point **pointlist)
{
	gr_setcolor(gr_find_closest_color(70, 70, 70));
	for (int i = 0; i < nverts - 1; ++i)
		g3_draw.draw_line(pointlist[i], pointlist[i + 1]);
	g3_draw.draw_line(pointlist[nverts - 1], pointlist[0]);
}

static void reset_transparency()
{
	if (grd_curcanv->cv_fade_level != GR_FADE_OFF || grd_curcanv->cv_blend_func != GR_BLEND_NORMAL)
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
}

// Draws one face of up to 8 corners, the size of the local arrays: picks its bitmaps, joins
// static, flashing and dynamic light at each corner, and draws one or two layers.
void render_face(int segnum, int sidenum, int nv, const int *vp, int tmap1, int tmap2, const uvl *uvlp, int wid_flags)
{
	g3_uvl uvl_copy[8];
	g3_lrgb dyn_light[8];
	g3_point *pointlist[8];
	fix static_light[8];
	for (int i = 0; i < nv; ++i) {
		uvl_copy[i] = {uvlp[i].u, uvlp[i].v, uvlp[i].l};
		static_light[i] = uvlp[i].l;
		dyn_light[i] = {uvlp[i].l, uvlp[i].l, uvlp[i].l};
		pointlist[i] = &Segment_points[vp[i]];
	}

	side &sd = Segments[segnum].sides[sidenum];
	if (wid_flags & WID_CLOAKED_FLAG) {
		// A cloaked wall is a black silhouette, never a texture.
		gr_settransblend(Walls[sd.wall_num].cloak_value, GR_BLEND_NORMAL);
		gr_setcolor(black_color());
		g3_draw.draw_poly(nv, pointlist);
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
		return;
	}

	// Numbers outside the texture table draw texture 0; a bad overlay draws none.
	if (tmap1 < 0 || tmap1 >= NumTextures) {
		// The side itself is changed too, so the bad number is gone for later frames.
		sd.tmap_num = 0;
		tmap1 = 0;
	}
	// The low 14 bits are the texture number and the top two go to draw_tmap_2 separately: 0x4005
	// is texture 5 with the value 1.
	const int overlay = tmap2 & 0x3fff;
	if (tmap2 != 0 && overlay >= NumTextures)
		tmap2 = 0;

	grs_bitmap *bm = nullptr, *bm2 = nullptr;
	// Cleared first so that it reports just the page-ins below. There are two tries at most, even
	// if the cache is emptied again.
	piggy_page_flushed = 0;
	for (int tries = 0; tries < 2; ++tries) {
		bm = texture_bitmap(tmap1);
		bm2 = nullptr;
		if (tmap2 != 0)
			bm2 = texture_bitmap(overlay);
		// A page-in that emptied the cache dropped the one before it.
		if (!piggy_page_flushed)
			break;
		piggy_page_flushed = 0;
	}
	if (bm2 && (!GameArg.DbgNewTexMerge || (bm2->bm_flags & BM_FLAG_SUPER_TRANSPARENT))) {
		// If no merged picture comes back, both bitmaps stay set and are drawn as two layers.
		if (grs_bitmap *merged = texmerge_get_cached_bitmap(tmap1, tmap2)) {
			bm = merged;
			bm2 = nullptr;
		}
	}

	const bool flashing = Control_center_destroyed || Seismic_tremor_magnitude;
	for (int i = 0; i < nv; ++i) {
		const g3_lrgb &dyn = Dynamic_light[vp[i]];
		fix l = static_light[i];
		if (flashing)
			l = fixmul(flash_scale, l);
		// The single light value takes the average of the three dynamic colours: static 0.5 at
		// flash 0.5 with 0.3, 0.3 and 0.6 gives 0.25 + 0.4 = 0.65.
		l += static_cast<fix>((int64_t{dyn.r} + dyn.g + dyn.b) / 3);
		uvl_copy[i].l = std::min(l, F1_0);

		g3_lrgb &c = dyn_light[i];
		if (Seismic_tremor_magnitude) {
			c.r = c.g = c.b = fixmul(static_light[i], flash_scale);
		} else if (Control_center_destroyed) {
			c.g = c.b = fixmul(static_light[i], flash_scale);
			// With coloured light on, red does not drop below 0.75 of the static light while green
			// and blue follow the flash, so walls turn red as it dims. A tremor takes precedence
			// and dims all three alike.
			c.r = PlayerCfg.DynLightColor ? fixmul(static_light[i], std::max<fix>(flash_scale, 0xc000)) : c.g;
		}
		c.r = std::min(c.r + dyn.r, F1_0);
		c.g = std::min(c.g + dyn.g, F1_0);
		c.b = std::min(c.b + dyn.b, F1_0);
	}

	if (PlayerCfg.AlphaEffects && (TmapInfo[tmap1].eclip_num == 2 || TmapInfo[tmap1].eclip_num == 78))
		gr_settransblend(GR_FADE_OFF, GR_BLEND_ADDITIVE_C);

	if (bm2)
		g3_draw.draw_tmap_2(nv, pointlist, uvl_copy, dyn_light, bm, bm2, (tmap2 >> 14) & 3);
	else
		g3_draw.draw_tmap(nv, pointlist, uvl_copy, dyn_light, bm);
	// Comes before the outline so that its lines are drawn with the normal blend.
	reset_transparency();

	if (cheats.outlines)
		draw_outline(nv, pointlist);
}

void render_side(int segnum, int sidenum)
{
	segment &seg = Segments[segnum];
	const side &sd = seg.sides[sidenum];
	const int child = seg.children[sidenum];
	int wid_flags = WID_WALL;
	// A side with no child is solid and drawn as a wall. One with a child needs a wall that is
	// rendered; open passages and the exit draw nothing.
	if (child != segment_none) {
		if (child == segment_exit || sd.wall_num == -1)
			return;
		wid_flags = wall_is_doorway(segnum, sidenum);
		if (!(wid_flags & WID_RENDER_FLAG))
			return;
	}

	int vertnum_list[4];
	get_side_verts(vertnum_list, segnum, sidenum);
	const vms_vector &normal0 = sd.normals[0], &normal1 = sd.normals[1];
	switch (sd.type) {
	case SIDE_IS_QUAD: {
		vms_vector to_eye;
		vm_vec_sub(to_eye, Viewer_eye, Vertices[vertnum_list[0]]);
		// The quad is flat, so one corner is enough to tell which side of it the eye is on.
		if (vm_vec_dotprod(to_eye, normal0) >= 0)
			render_face(segnum, sidenum, 4, vertnum_list, sd.tmap_num, sd.tmap_num2, sd.uvls, wid_flags);
		break;
	}
	case SIDE_IS_TRI_02:
	case SIDE_IS_TRI_13: {
		// The starting corner belongs to both triangles, so one direction to the eye serves both
		// normals.
		const int from = sd.type == SIDE_IS_TRI_02 ? 0 : 1;
		vms_vector to_eye;
		vm_vec_normalized_dir_quick(to_eye, Viewer_eye, Vertices[vertnum_list[from]]);
		const fix e0 = vm_vec_dotprod(to_eye, normal0), e1 = vm_vec_dotprod(to_eye, normal1);
		auto triangle = [&](int a, int b, int c) {
			const int verts[3] = {vertnum_list[a], vertnum_list[b], vertnum_list[c]};
			const uvl uvls[3] = {sd.uvls[a], sd.uvls[b], sd.uvls[c]};
			render_face(segnum, sidenum, 3, verts, sd.tmap_num, sd.tmap_num2, uvls, wid_flags);
		};
		// The first normal belongs to 0-1-2 or 0-1-3 and the second to 0-2-3 or 1-2-3, depending
		// on the split. The triangles are tested apart because one may face the eye while the
		// other does not.
		if (sd.type == SIDE_IS_TRI_02) {
			if (e0 >= 0)
				triangle(0, 1, 2);
			if (e1 >= 0)
				triangle(0, 2, 3);
		} else {
			if (e1 >= 0)
				triangle(1, 2, 3);
			if (e0 >= 0)
				triangle(0, 1, 3);
		}
		break;
	}
	default:
		Error("Illegal side type in render_side, type = %i, segment # = %i, side # = %i\n", sd.type, segnum, sidenum);
	}
}

void render_segment(int segnum, int)
{
	segment &seg = Segments[segnum];
	// Skipped when all eight corners are beyond the same edge of the view; such a segment is not
	// marked on the map either.
	if (rotate_list(MAX_VERTICES_PER_SEGMENT, seg.verts) >> 8)
		return;
	if (Viewer->type != OBJ_ROBOT)
		Automap_visited[segnum] = 1;
	for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn)
		render_side(segnum, sn);
}

// Objects.

void do_render_object(int objnum, int window_num)
{
	object &obj = Objects[objnum];
	if (Newdemo_state == ND_STATE_PLAYBACK && (DemoDoingLeft == 6 || DemoDoingRight == 6) && obj.type == OBJ_PLAYER)
		return;

	if (obj.type == OBJ_ROBOT || obj.type == OBJ_PLAYER) {
		window_rendered_data &w = Window_rendered_data[window_num];
		// When the record is full its count is halved, and new objects overwrite the second half.
		if (w.num_objects >= MAX_RENDERED_OBJECTS)
			w.num_objects /= 2;
		w.rendered_objects[w.num_objects++] = static_cast<int16_t>(objnum);
	}

	// An object linked to itself would hold a walk of its segment's list forever, so the link is
	// cut and the object left out this time.
	if (obj.next == objnum) {
		obj.next = -1;
		return;
	}

	render_object(&obj);
	// Attached explosions; the chain is the world's, so it is walked at most once round the table.
	for (int n = obj.attached_obj, steps = 0; n >= 0 && n < MAX_OBJECTS && steps < MAX_OBJECTS;
	     n = Objects[n].ctype.expl_info.next_attach, ++steps)
		render_object(&Objects[n]);
}

// The passes.

// The sides of a segment seen through under the strict alpha test: see-through walls and
// cloaked ones between two segments.
static bool see_through_wall(int segnum, int sidenum)
{
	const segment &seg = Segments[segnum];
	if (!is_segment(seg.children[sidenum]) || seg.sides[sidenum].wall_num == -1)
		return false;
	const int wid = wall_is_doorway(segnum, sidenum);
	// The first two are compared with the whole flag word, so an extra flag rules them out;
	// cloaked walls need just their one flag.
	return wid == WID_TRANS_WALL || wid == WID_TRANSILLUSORY_WALL || (wid & WID_CLOAKED_FLAG);
}

// Pass 1 draws every side, the see-through walls under the strict test; pass 3 only those.
static void draw_segments_far_to_near(bool see_through_only)
{
	for (int nn = N_render_segs - 1; nn >= 0; --nn) {
		const int segnum = Render_list[nn];
		if (segnum == -1 || visited[segnum] == 0xff)
			continue;
		segment &seg = Segments[segnum];
		if (!(rotate_list(MAX_VERTICES_PER_SEGMENT, seg.verts) >> 8)) {
			if (Viewer->type != OBJ_ROBOT)
				Automap_visited[segnum] = 1;
			for (int sn = 0; sn < MAX_SIDES_PER_SEGMENT; ++sn) {
				if (see_through_wall(segnum, sn)) {
					// The higher threshold lets just the nearly opaque parts through in this pass.
					// The last pass draws the wall again at the usual 0.02, after the objects, so
					// that its fainter parts blend over them.
					if (!see_through_only)
						g3_draw.set_alpha_ref(0.8f);
					render_side(segnum, sn);
					if (!see_through_only)
						g3_draw.set_alpha_ref(0.02f);
				} else if (!see_through_only) {
					render_side(segnum, sn);
				}
			}
		}
		// Marked even when it was off screen, so it is not tested again in this pass.
		visited[segnum] = 0xff;
	}
}

static void clear_visited()
{
	if (Highest_segment_index >= 0)
		std::memset(visited, 0, static_cast<std::size_t>(Highest_segment_index) + 1);
}

void render_mine(int start_seg_num, fix eye_offset, int window_num)
{
	Window_rendered_data[window_num].num_objects = 0;
	// Must come before the search: points stamped during the previous view were rotated with
	// another matrix.
	render_start_frame();
	build_segment_list(start_seg_num, window_num);
	build_object_lists(N_render_segs);

	// A view with a positive eye offset uses the light worked out before it.
	if (eye_offset <= 0 && game_clock_now() > dynlight_time) {
		// Recomputed at most 60 times a second, however many views are drawn.
		dynlight_time = game_clock_now() + 0x444;
		set_dynamic_light(Render_list, N_render_segs);
	}

	// Nothing is listed beyond these segments, so their windows are filled with black before the
	// passes draw over them.
	if (Clear_window == 2 && first_terminal_seg < N_render_segs) {
		gr_setcolor(black_color());
		for (int i = first_terminal_seg; i < N_render_segs; ++i)
			if (Render_list[i] != -1) {
				const render_rect &w = render_windows[i];
				gr_rect(w.left, w.top, w.right, w.bot);
			}
	}

	draw_segments_far_to_near(false);
	// Without this the object pass would take all the segments for done and draw nothing.
	clear_visited();

	for (int nn = N_render_segs - 1; nn >= 0; --nn) {
		const int segnum = Render_list[nn];
		if (segnum == -1 || visited[segnum] == 0xff)
			continue;
		visited[segnum] = 0xff;
		int list = nn, i = 0;
		while (chain_next(list, i))
			do_render_object(render_obj_list[list][i++], window_num);
	}
	clear_visited();

	draw_segments_far_to_near(true);
}

void flash_frame()
{
	if (!Control_center_destroyed && !Seismic_tremor_magnitude)
		return;
	// The scale stays where it was during the exit sequence or a strong blue flash.
	if (Endlevel_sequence || PaletteBlueAdd > 10)
		return;
	if (Seismic_tremor_magnitude) {
		// A tremor speeds up the flicker. Strengths below 1.0 count 16 times: 0.25 becomes 4.0,
		// and with 1.0 added the angle turns 5 times as fast as by Flash_rate alone.
		fix added = std::abs(Seismic_tremor_magnitude);
		if (added < F1_0)
			added *= 16;
		flash_ang = static_cast<fixang>(flash_ang + fixmul(Flash_rate, fixmul(FrameTime, added + F1_0)));
		fix_fastsincos(flash_ang, &flash_scale, nullptr);
		// Maps the sine from -1.0 to 1.0 onto 0.5 to 1.0, so a tremor never darkens the walls by
		// more than half.
		flash_scale = (flash_scale + 3 * F1_0) / 4;
	} else {
		// A full turn is 0x10000, the same as one second in fix, so a Flash_rate of 1.0 gives one
		// cycle a second; the angle wraps by itself.
		flash_ang = static_cast<fixang>(flash_ang + fixmul(Flash_rate, FrameTime));
		fix_fastsincos(flash_ang, &flash_scale, nullptr);
		flash_scale = (flash_scale + F1_0) / 2;
		// The sine now covers 0 to 1.0; on the lowest difficulty it is squeezed into 0.75 to 1.0,
		// a much milder flicker.
		if (Difficulty_level == 0)
			flash_scale = (flash_scale + 3 * F1_0) / 4;
	}
}

// Stand-ins until the automap is built.
int Automap_active = 0;
void automap_clear_visited() {}
