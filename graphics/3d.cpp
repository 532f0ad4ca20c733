/*
 * Turns world positions into canvas positions in 16.16 fixed point and hands visible polygons to
 * the g3_draw table. A frame begins with g3_start_frame, which measures the canvas;
 * g3_set_view_matrix then builds the scaled View_matrix from that, so the order matters. Points
 * pass through rotation, clip coding and projection, each step leaving its result in the g3_point
 * for the next. Instances temporarily replace the shared View_position and View_matrix, and each
 * start needs its matching g3_done_instance.
 */
#include "graphics/3d.h"

#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "util/error.h"

vms_vector View_position;
vms_matrix View_matrix;
vms_matrix Unscaled_matrix;
fix View_zoom;
vms_vector Window_scale, Matrix_scale;
int Canvas_width, Canvas_height;
fix Canv_w2, Canv_h2;

g3_instance_context instance_stack[MAX_INSTANCE_DEPTH];
int instance_depth;

tmap_drawer_fn tmap_drawer_ptr = draw_tmap;
flat_drawer_fn flat_drawer_ptr = gr_upoly_tmap;
line_drawer_fn line_drawer_ptr = gr_line;

static g3_point rod_points[4];
static g3_point *rod_point_list[4] = {&rod_points[0], &rod_points[1], &rod_points[2], &rod_points[3]};
// 1/128 in from the edges, so that filtering does not pull in the far side of the texture.
static const g3_uvl rod_uvl_corners[4] = {{0x200, 0x200, 0}, {0xfe00, 0x200, 0}, {0xfe00, 0xfe00, 0}, {0x200, 0xfe00, 0}};
// Like rod_points, these are refilled by each g3_draw_rod_tmap call.
static g3_uvl uvl_list[4];
static g3_lrgb lrgb_list[4];

void g3_start_frame()
{
	Canvas_width = grd_curcanv->cv_bitmap.bm_w;
	Canvas_height = grd_curcanv->cv_bitmap.bm_h;
	// A shift by 15 gives half the size in 16.16: 640 becomes 320.0.
	Canv_w2 = static_cast<fix>(static_cast<uint32_t>(Canvas_width) << 15);
	Canv_h2 = static_cast<fix>(static_cast<uint32_t>(Canvas_height) << 15);

	// The larger scale stays at 1.0 and the other shrinks, so no coordinate grows. With sc_aspect
	// 1.0 on a 640 by 480 canvas, s is 0.75: x is scaled by 0.75 and y is kept.
	fix s = fixmuldiv(grd_curscreen->sc_aspect, Canvas_height, Canvas_width);
	if (s > F1_0)
		Window_scale = {F1_0, fixdiv(F1_0, s), F1_0};
	else
		Window_scale = {s, F1_0, F1_0};

	g3_draw.start_frame();
}

void g3_end_frame()
{
	g3_draw.end_frame();
}

void g3_set_view_matrix(const vms_vector &view_pos, const vms_matrix &view_matrix, fix zoom)
{
	View_zoom = zoom;
	View_position = view_pos;
	View_matrix = view_matrix;
	Unscaled_matrix = view_matrix;

	// Zoom changes the ratio of x and y to z, again with factors of at most 1.0. Zoom 0.5 halves
	// z, which doubles x / z and magnifies; zoom 2.0 halves x and y instead.
	Matrix_scale = Window_scale;
	if (zoom <= F1_0) {
		Matrix_scale.z = fixmul(Matrix_scale.z, zoom);
	} else {
		fix s = fixdiv(F1_0, zoom);
		Matrix_scale.x = fixmul(Matrix_scale.x, s);
		Matrix_scale.y = fixmul(Matrix_scale.y, s);
	}
	// Scaling the rows puts the edges of the view at x = z and y = z, which is what the plain
	// comparisons in g3_code_point rely on.
	vm_vec_scale(View_matrix.rvec, Matrix_scale.x);
	vm_vec_scale(View_matrix.uvec, Matrix_scale.y);
	vm_vec_scale(View_matrix.fvec, Matrix_scale.z);
}

uint8_t g3_code_point(g3_point &p)
{
	// In 64 bits, so that -z cannot overflow.
	const int64_t x = p.pos.x, y = p.pos.y, z = p.pos.z;
	uint8_t cc = 0;
	if (x > z)
		cc |= CC_OFF_RIGHT;
	if (y > z)
		cc |= CC_OFF_TOP;
	if (x < -z)
		cc |= CC_OFF_LEFT;
	if (y < -z)
		cc |= CC_OFF_BOT;
	// A point behind the viewer can carry opposite codes at once: x = 0, z = -5 is both off right
	// and off left.
	if (z < 0)
		cc |= CC_BEHIND;
	p.codes = cc;
	return cc;
}

uint8_t g3_rotate_point(g3_point &dest, const vms_vector &src)
{
	vms_vector t;
	vm_vec_sub(t, src, View_position);
	vm_vec_rotate(dest.pos, t, View_matrix);
	// Clears PF_PROJECTED too; left set, it would make g3_project_point keep the sx and sy of the
	// old position.
	dest.flags = 0;
	return g3_code_point(dest);
}

// a * b / c, unless the quotient might not fit in 32 bits. The test doubles the high word of the
// product's magnitude and adds 1 when its low word exceeds 0x7fff; comparing with 0x7fff and not
// 0x7fffffff makes it refuse a little early, which keeps every accepted quotient in range.
static bool checkmuldiv(fix &r, fix a, fix b, fix c)
{
	const int64_t q = int64_t{a} * b;
	const uint64_t mag = q < 0 ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
	const uint32_t low = static_cast<uint32_t>(mag);
	const int64_t high = static_cast<int64_t>(mag >> 32);
	// A c of zero or less is refused as well, since the left side is never negative; this keeps
	// the division below from dividing by zero. With a = 1.0 and b = 320.0 the high word is 320,
	// so c must exceed 640: at 641 the quotient is 2144133439, while 640 would give 2147483648,
	// one too many.
	if (high * 2 + (low > 0x7fff ? 1 : 0) >= c)
		return false;
	r = static_cast<fix>(q / c);
	return true;
}

void g3_project_point(g3_point &p)
{
	if ((p.flags & PF_PROJECTED) || (p.codes & CC_BEHIND))
		return;
	fix tx, ty;
	if (checkmuldiv(tx, p.pos.x, Canv_w2, p.pos.z) && checkmuldiv(ty, p.pos.y, Canv_h2, p.pos.z)) {
		// A point at x = z lands on the right edge, at twice Canv_w2. The y term is subtracted
		// because view space has y up and the canvas has y down.
		p.sx = static_cast<fix>(static_cast<uint32_t>(Canv_w2) + static_cast<uint32_t>(tx));
		p.sy = static_cast<fix>(static_cast<uint32_t>(Canv_h2) - static_cast<uint32_t>(ty));
		p.flags |= PF_PROJECTED;
	} else {
		p.flags |= PF_OVERFLOW;
	}
}

void g3_rotate_delta_vec(vms_vector &dest, const vms_vector &src)
{
	// Turns an offset without subtracting View_position, so g3_add_delta_vec can add the result to
	// a point that is already rotated.
	vm_vec_rotate(dest, src, View_matrix);
}

uint8_t g3_add_delta_vec(g3_point &dest, const g3_point &src, const vms_vector &delta)
{
	vm_vec_add(dest.pos, src.pos, delta);
	dest.flags = 0;
	return g3_code_point(dest);
}

fix g3_calc_point_depth(const vms_vector &pnt)
{
	vms_vector t;
	// Uses the scaled forward row, so the depth includes the zoom, like the z from
	// g3_rotate_point.
	return vm_vec_dotprod(vm_vec_sub(t, pnt, View_position), View_matrix.fvec);
}

void g3_start_instance_matrix(const vms_vector &pos, const vms_matrix *orient)
{
	if (instance_depth >= MAX_INSTANCE_DEPTH)
		Error("3D instances nested deeper than %d", MAX_INSTANCE_DEPTH);
	instance_stack[instance_depth++] = {View_matrix, View_position};

	// Moves the viewer into the object's frame instead of moving the object's points into the
	// world. From here on, points and normals passed in must be in object coordinates.
	vms_vector t;
	vm_vec_sub(t, View_position, pos);
	if (orient) {
		vm_vec_rotate(View_position, t, *orient);
		vms_matrix transposed;
		vm_copy_transpose_matrix(transposed, *orient);
		vm_matrix_x_matrix(View_matrix, transposed, View_matrix);
	} else {
		View_position = t;
	}
}

void g3_start_instance_angles(const vms_vector &pos, const vms_angles *angles)
{
	if (!angles) {
		// Null angles still save the view, so g3_done_instance is needed here too.
		g3_start_instance_matrix(pos, nullptr);
		return;
	}
	vms_matrix m;
	vm_angles_2_matrix(m, *angles);
	g3_start_instance_matrix(pos, &m);
}

void g3_done_instance()
{
	if (instance_depth <= 0)
		Error("3D instance left that was not entered");
	--instance_depth;
	// Copying the saved view back, rather than undoing the rotation, leaves no rounding error
	// behind.
	View_matrix = instance_stack[instance_depth].m;
	View_position = instance_stack[instance_depth].p;
}

int g3_check_normal_facing(const vms_vector &v, const vms_vector &norm)
{
	vms_vector t;
	// Only the sign counts; a plane seen exactly edge-on gives 0 and is not facing.
	return vm_vec_dotprod(vm_vec_sub(t, View_position, v), norm) > 0;
}

static bool do_facing_check(g3_point **pointlist, const vms_vector *norm, const vms_vector *pnt)
{
	if (norm && pnt)
		return g3_check_normal_facing(*pnt, *norm);
	// The points are in view space with the viewer at the origin, so a normal facing the viewer
	// has a negative product with a point of the polygon. This path needs at least three rotated
	// points.
	vms_vector perp;
	vm_vec_perp(perp, pointlist[0]->pos, pointlist[1]->pos, pointlist[2]->pos);
	return vm_vec_dotprod(perp, pointlist[1]->pos) < 0;
}

int g3_check_and_draw_poly(int nv, g3_point **pointlist, const vms_vector *norm, const vms_vector *pnt)
{
	if (!do_facing_check(pointlist, norm, pnt))
		return 255;
	g3_draw.draw_poly(nv, pointlist);
	return 0;
}

int g3_check_and_draw_tmap(int nv, g3_point **pointlist, const g3_uvl *uvl_list, const g3_lrgb *light_rgb,
                           grs_bitmap *bm, const vms_vector *norm, const vms_vector *pnt)
{
	if (!do_facing_check(pointlist, norm, pnt))
		return 255;
	g3_draw.draw_tmap(nv, pointlist, uvl_list, light_rgb, bm);
	return 0;
}

void g3_set_special_render(tmap_drawer_fn tmap_drawer, flat_drawer_fn flat_drawer, line_drawer_fn line_drawer)
{
	tmap_drawer_ptr = tmap_drawer ? tmap_drawer : draw_tmap;
	flat_drawer_ptr = flat_drawer ? flat_drawer : gr_upoly_tmap;
	line_drawer_ptr = line_drawer ? line_drawer : gr_line;
}

// The offset of a rod's corners from one of its ends: across the rod, in the view plane.
static vms_vector rod_offset(const vms_vector &rod_norm, fix width)
{
	vms_vector delta;
	vm_vec_copy_scale(delta, rod_norm, width);
	delta.z = 0;
	return delta;
}

int g3_draw_rod_tmap(grs_bitmap *bm, const g3_point &bot_point, fix bot_width, const g3_point &top_point,
                     fix top_width, fix r, fix g, fix b)
{
	// Worked out without the aspect and zoom scaling, so that the rod keeps its width on screen.
	vms_vector delta_vec, top, rod_norm;
	vm_vec_sub(delta_vec, bot_point.pos, top_point.pos);
	delta_vec.x = fixdiv(delta_vec.x, Matrix_scale.x);
	delta_vec.y = fixdiv(delta_vec.y, Matrix_scale.y);
	vm_vec_normalize(delta_vec);
	top = top_point.pos;
	vm_vec_normalize(top);
	// The cross product is at right angles to both the rod and the line of sight to its top, which
	// turns the quad towards the viewer.
	vm_vec_crossprod(rod_norm, delta_vec, top);
	vm_vec_normalize(rod_norm);
	rod_norm.x = fixmul(rod_norm.x, Matrix_scale.x);
	rod_norm.y = fixmul(rod_norm.y, Matrix_scale.y);

	const vms_vector top_offset = rod_offset(rod_norm, top_width);
	const vms_vector bot_offset = rod_offset(rod_norm, bot_width);
	// The corners go round the quad, in step with rod_uvl_corners; plus then minus at both ends
	// would cross its sides.
	vm_vec_add(rod_points[0].pos, top_point.pos, top_offset);
	vm_vec_sub(rod_points[1].pos, top_point.pos, top_offset);
	vm_vec_sub(rod_points[2].pos, bot_point.pos, bot_offset);
	vm_vec_add(rod_points[3].pos, bot_point.pos, bot_offset);

	uint8_t codes_and = 0xff;
	for (g3_point &p : rod_points)
		codes_and &= g3_code_point(p);
	// A bit survives the AND only if all four corners lie beyond the same edge, so a rod crossing
	// the view is still drawn.
	if (codes_and)
		return 1;
	for (g3_point &p : rod_points)
		p.flags = 0;

	const fix average = static_cast<fix>((int64_t{r} + g + b) / 3);
	for (int i = 0; i < 4; i++) {
		uvl_list[i] = {rod_uvl_corners[i].u, rod_uvl_corners[i].v, average};
		lrgb_list[i] = {r, g, b};
	}
	g3_draw.draw_tmap(4, rod_point_list, uvl_list, lrgb_list, bm);
	return 0;
}
