// The 3D layer: clip codes, projection, window scale and zoom, rotation, instances, facing and
// rods, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "fatal.h"
#include "g3_recording.h"

namespace {

using g3_test::call_kind;
using g3_test::calls;

// One in 16.16 fixed point: raw 65536 stands for 1.0, so an expression such as ONE * 5 / 4 stays
// exact in integer arithmetic.
constexpr fix ONE = F1_0;

// Builds a fixed-point vector from decimals. The cast drops any remainder below 1/65536, so exact
// comparisons need values that are binary fractions, such as 10.5 or 0.125, and each must stay
// below 32768 to fit.
vms_vector v(double x, double y, double z)
{
	return {static_cast<fix>(x * 65536), static_cast<fix>(y * 65536), static_cast<fix>(z * 65536)};
}

// An object facing along world +x: its right is world -z.
constexpr vms_matrix facing_x{{0, 0, -ONE}, {0, ONE, 0}, {ONE, 0, 0}};

// Tests that neither open a canvas nor set a view depend on the base fixture's starting state: the
// viewer at the origin, unturned, and a canvas whose half width is 200.
class G3Layer : public g3_test::frame {};

struct code_case {
	vms_vector p;
	uint8_t codes;
};

// A point is off to the right when x > z and off to the left when x < -z, with y treated the same
// way, so a point exactly on the edge such as (10, 0, 10) gets no code. For (20, 20, -5), 20 > -5
// sets right and top, while 20 < 5 fails, so left and bottom stay clear.
TEST_F(G3Layer, ClipCodesAgainstTheViewPyramid)
{
	const code_case cases[] = {
		{v(0, 0, 0), 0},
		// Behind the viewer; x = 0 is both below -z and above z.
		{v(0, 0, -1), CC_BEHIND | CC_OFF_LEFT | CC_OFF_RIGHT | CC_OFF_BOT | CC_OFF_TOP},
		{v(10, 0, 10), 0},
		{v(10.5, 0, 10), CC_OFF_RIGHT},
		{v(-10.5, 0, 10), CC_OFF_LEFT},
		{v(0, 10.5, 10), CC_OFF_TOP},
		{v(0, -10.5, 10), CC_OFF_BOT},
		{v(20, 20, -5), CC_BEHIND | CC_OFF_RIGHT | CC_OFF_TOP},
		// -z of the most negative z would overflow 32 bits.
		{{0, 0, INT32_MIN}, CC_BEHIND | CC_OFF_LEFT | CC_OFF_RIGHT | CC_OFF_BOT | CC_OFF_TOP},
	};
	for (const code_case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.p));
		g3_point p{};
		// Starting with every flag set shows that rotation clears stale flags; a zeroed point
		// would pass even if they were left alone.
		p.flags = 0xff;
		EXPECT_EQ(g3_rotate_point(p, c.p), c.codes);
		EXPECT_EQ(p.codes, c.codes);
		EXPECT_EQ(p.flags, 0);
	}
}

struct projection_case {
	const char *name;
	vms_vector p;
	uint8_t flags;
	fix sx, sy;  // 0x5a5a where the projection must leave them
};

// Taking the case as a parameter makes each projection case a test of its own, reported under its
// name.
class G3Projection : public G3Layer, public testing::WithParamInterface<projection_case> {};

// The expected values follow sx = w/2 + x/z * w/2 and sy = h/2 - y/z * h/2, with screen y growing
// downwards. For (1, 1, 2) that is 320 + 160 = 480 and 240 - 120 = 120. At the eye z is 0 and no
// clip code is set, so the projection itself has to refuse the division.
TEST_P(G3Projection, OnA640By480Canvas)
{
	open(640, 480, ONE);
	const projection_case &c = GetParam();
	g3_point p{};
	p.pos = c.p;
	// The position is written directly, without a rotation, so the clip codes must be worked out
	// here before projecting.
	g3_code_point(p);
	// A recognisable filler makes it visible that a refused point keeps its old screen
	// coordinates.
	p.sx = p.sy = 0x5a5a;
	g3_project_point(p);
	EXPECT_EQ(p.flags, c.flags);
	EXPECT_EQ(p.sx, c.sx);
	EXPECT_EQ(p.sy, c.sy);
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Cases, G3Projection,
	testing::Values(projection_case{"centre", v(0, 0, 10), PF_PROJECTED, 320 * ONE, 240 * ONE},
	                projection_case{"up_right", v(1, 1, 2), PF_PROJECTED, 480 * ONE, 120 * ONE},
	                projection_case{"left_edge", v(-3, 1.5, 3), PF_PROJECTED, 0, 120 * ONE},
	                projection_case{"x_overflows", {100 * ONE, 0, 65}, PF_OVERFLOW, 0x5a5a, 0x5a5a},
	                projection_case{"y_overflows", {0, 100 * ONE, 65}, PF_OVERFLOW, 0x5a5a, 0x5a5a},
	                // The quotient 320.0 would fit, but the test counts a low word above 0x7fff.
	                projection_case{"refused_early", {1, 0, 1}, PF_OVERFLOW, 0x5a5a, 0x5a5a},
	                projection_case{"at_the_eye", v(0, 0, 0), PF_OVERFLOW, 0x5a5a, 0x5a5a},
	                projection_case{"behind", v(0, 0, -1), 0, 0x5a5a, 0x5a5a}),
	[](const testing::TestParamInfo<projection_case> &i) { return i.param.name; });

TEST_F(G3Layer, ProjectedPointIsNotProjectedAgain)
{
	g3_point p{};
	g3_rotate_point(p, v(1, 1, 2));
	g3_project_point(p);
	ASSERT_EQ(p.flags, PF_PROJECTED);
	// No projection of this point gives raw 7, so finding it afterwards proves that the second
	// call did no work.
	p.sx = 7;
	g3_project_point(p);
	EXPECT_EQ(p.sx, 7);
	g3_rotate_point(p, v(1, 1, 2));  // rotation clears the flag
	g3_project_point(p);
	// The half width is 200 here, so x/z = 1/2 gives 200 + 100 = 300.
	EXPECT_EQ(p.sx, 300 * ONE);
}

struct scale_case {
	int w, h;
	fix aspect;
	vms_vector window_scale;
};

// With s = aspect * h / w, x is scaled by s when s is below one, and y by 1/s when it is above, so
// no scale exceeds one. 640 by 480 at aspect 1 gives x = 0.75, or 0xc000; 400 by 400 at 5/4 gives
// y = 0.8, which truncates to 0xcccc.
TEST_F(G3Layer, WindowScaleFromCanvasAndScreenAspect)
{
	const scale_case cases[] = {
		{400, 400, ONE * 5 / 4, {ONE, 0xcccc, ONE}},
		{400, 400, ONE * 3 / 4, {0xc000, ONE, ONE}},
		{640, 480, ONE, {0xc000, ONE, ONE}},
		{400, 400, ONE, {ONE, ONE, ONE}},
	};
	for (const scale_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " aspect " << c.aspect);
		// Emptied each round so that the count below covers a single open.
		calls.clear();
		open(c.w, c.h, c.aspect);
		EXPECT_EQ(Window_scale, c.window_scale);
		EXPECT_EQ(Canvas_width, c.w);
		EXPECT_EQ(Canv_w2, c.w * ONE / 2);
		EXPECT_EQ(Canv_h2, c.h * ONE / 2);
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0].kind, call_kind::start_frame);
	}
	g3_end_frame();
	EXPECT_EQ(calls.back().kind, call_kind::end_frame);
}

struct zoom_case {
	fix aspect, zoom;
	vms_vector matrix_scale;
};

// Zoom above one divides the x and y scales by it, while zoom below one multiplies the z scale
// instead, which keeps every factor at or below one. The window scale is multiplied in: at aspect
// 5/4 and zoom 2, y is 0xcccc / 2 = 0x6666.
TEST_F(G3Layer, ZoomAndAspectScaleTheViewRows)
{
	const zoom_case cases[] = {
		{ONE, 2 * ONE, {ONE / 2, ONE / 2, ONE}},
		{ONE, ONE / 2, {ONE, ONE, ONE / 2}},
		{ONE, ONE, {ONE, ONE, ONE}},
		{ONE * 5 / 4, 2 * ONE, {ONE / 2, 0x6666, ONE}},
	};
	for (const zoom_case &c : cases) {
		SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << " zoom " << c.zoom);
		open(400, 400, c.aspect);
		g3_set_view_matrix(v(1, 2, 3), facing_x, c.zoom);
		EXPECT_EQ(Matrix_scale, c.matrix_scale);
		EXPECT_EQ(View_matrix.rvec, (vms_vector{0, 0, -c.matrix_scale.x}));
		EXPECT_EQ(View_matrix.uvec, (vms_vector{0, c.matrix_scale.y, 0}));
		EXPECT_EQ(View_matrix.fvec, (vms_vector{c.matrix_scale.z, 0, 0}));
		// The unscaled copy has to keep unit rows even though the view matrix is scaled.
		EXPECT_EQ(Unscaled_matrix.rvec, facing_x.rvec);
		EXPECT_EQ(View_zoom, c.zoom);
		EXPECT_EQ(View_position, v(1, 2, 3));
	}
}

// Rotation subtracts the view position and then takes the dot product with each view row. The
// point (11, 2, 3) is (10, 0, 0) from the viewer, which is 10 along the forward row; (1, 2, 13) is
// (0, 0, 10) away, which is -10 along the right row and has depth 0.
TEST_F(G3Layer, RotationIntoTheViewAndDepth)
{
	g3_set_view_matrix(v(1, 2, 3), facing_x, ONE);
	g3_point p{};
	EXPECT_EQ(g3_rotate_point(p, v(11, 2, 3)), 0);
	EXPECT_EQ(p.pos, v(0, 0, 10));
	EXPECT_EQ(g3_rotate_point(p, v(1, 2, 13)), CC_OFF_LEFT);
	EXPECT_EQ(p.pos, v(-10, 0, 0));
	EXPECT_EQ(g3_calc_point_depth(v(11, 2, 3)), 10 * ONE);
	EXPECT_EQ(g3_calc_point_depth(v(1, 2, 13)), 0);

	vms_vector d;
	g3_rotate_delta_vec(d, v(0, 0, 1));  // a direction: the view position does not count
	EXPECT_EQ(d, v(-1, 0, 0));

	g3_point q{};
	// Set beforehand to show that adding a delta drops the projected mark, since the old screen
	// position no longer belongs to the new point.
	q.flags = PF_PROJECTED;
	g3_rotate_point(p, v(11, 2, 3));
	EXPECT_EQ(g3_add_delta_vec(q, p, v(20, 0, 0)), CC_OFF_RIGHT);
	EXPECT_EQ(q.pos, v(20, 0, 10));
	EXPECT_EQ(q.flags, 0);
}

// Returns view coordinates, not world ones. The two agree only while the outer view sits unturned
// at the origin, which the instance tests rely on when they compare with world positions.
vms_vector rotated(const vms_vector &world)
{
	g3_point p{};
	g3_rotate_point(p, world);
	return p.pos;
}

// Each start must be paired with a done, in nested order, and each done must bring back the
// enclosing frame. A null matrix means a shift without a turn.
TEST_F(G3Layer, InstanceTranslatesAndRotatesModelPoints)
{
	g3_start_instance_matrix(v(1, 2, 3), nullptr);
	EXPECT_EQ(rotated(v(0, 0, 0)), v(1, 2, 3));
	EXPECT_EQ(rotated(v(1, 0, 0)), v(2, 2, 3));
	g3_done_instance();
	EXPECT_EQ(instance_depth, 0);
	EXPECT_EQ(View_position, v(0, 0, 0));

	// An object at (0, 0, 10) facing +x: one unit ahead of it is world (1, 0, 10), one unit to
	// its right world (0, 0, 9).
	g3_start_instance_matrix(v(0, 0, 10), &facing_x);
	EXPECT_EQ(rotated(v(0, 0, 1)), v(1, 0, 10));
	EXPECT_EQ(rotated(v(1, 0, 0)), v(0, 0, 9));
	// Nested: a part one unit ahead of the object, unturned.
	g3_start_instance_matrix(v(0, 0, 1), nullptr);
	EXPECT_EQ(instance_depth, 2);
	// The inner shift is measured along the outer object's axes: one unit ahead of an object
	// facing +x moves the part to world (1, 0, 10), not (0, 0, 11).
	EXPECT_EQ(rotated(v(0, 0, 0)), v(1, 0, 10));
	EXPECT_EQ(rotated(v(0, 1, 0)), v(1, 1, 10));
	g3_done_instance();
	EXPECT_EQ(rotated(v(0, 0, 0)), v(0, 0, 10));
	g3_done_instance();
	EXPECT_EQ(View_matrix.fvec, vmd_identity_matrix.fvec);
}

TEST_F(G3Layer, InstanceInsideATurnedView)
{
	// The view at (5, 0, 0) looks along +x; an object at (15, 0, 0): its point (0, 0, 1) is
	// world (15, 0, 1), 10 ahead and 1 to the left.
	g3_set_view_matrix(v(5, 0, 0), facing_x, ONE);
	g3_start_instance_matrix(v(15, 0, 0), &vmd_identity_matrix);
	EXPECT_EQ(rotated(v(0, 0, 1)), v(-1, 0, 10));
	g3_done_instance();
}

TEST_F(G3Layer, InstanceFromAngles)
{
	// A full turn is 0x10000 steps, so 0x4000 is 90 degrees. The expected points match those of
	// the facing_x matrix, and null angles again leave only the shift.
	const vms_angles quarter_turn{0, 0, 0x4000};
	g3_start_instance_angles(v(0, 0, 10), &quarter_turn);
	EXPECT_EQ(rotated(v(0, 0, 1)), v(1, 0, 10));
	EXPECT_EQ(rotated(v(1, 0, 0)), v(0, 0, 9));
	g3_done_instance();
	g3_start_instance_angles(v(0, 0, 10), nullptr);
	EXPECT_EQ(rotated(v(1, 0, 0)), v(1, 0, 10));
	g3_done_instance();
}

// Five shifts of one unit add up to x = 5, which shows that every level up to the limit takes
// effect. The limit is also written out in the expected message, so changing MAX_INSTANCE_DEPTH
// means changing the test.
TEST_F(G3Layer, InstancesNestFiveDeepAndNoFurther)
{
	for (int i = 0; i < MAX_INSTANCE_DEPTH; i++)
		g3_start_instance_matrix(v(1, 0, 0), nullptr);
	EXPECT_EQ(rotated(v(0, 0, 0)), v(5, 0, 0));
	EXPECT_EQ(fatal_message_of([] { g3_start_instance_matrix(v(1, 0, 0), nullptr); }),
	          "Error: 3D instances nested deeper than 5");
	// These leaves match the five accepted starts, so the one after them finds no instance to
	// leave.
	for (int i = 0; i < MAX_INSTANCE_DEPTH; i++)
		g3_done_instance();
	EXPECT_EQ(fatal_message_of([] { g3_done_instance(); }), "Error: 3D instance left that was not entered");
}

struct facing_case {
	vms_vector point, normal;
	int facing;
};

// A plane faces the viewer when the dot product of its normal with the vector from the plane's
// point to the viewer is above zero. For (3, 0, 0) with normal (-1, 0, 0) it is (-3)(-1) = 3; edge
// on it is 0, which counts as not facing.
TEST_F(G3Layer, NormalFacing)
{
	const facing_case cases[] = {
		{v(0, 0, 10), v(0, 0, -1), 1},
		{v(0, 0, 10), v(0, 0, 1), 0},
		{v(0, 0, 10), v(1, 0, 0), 0},  // edge on
		{v(3, 0, 0), v(-1, 0, 0), 1},
	};
	for (const facing_case &c : cases)
		EXPECT_EQ(g3_check_normal_facing(c.point, c.normal), c.facing)
			<< testing::PrintToString(c.point) << " " << testing::PrintToString(c.normal);

	// Inside an instance the view is in the model's frame: a model plane facing its own +z faces
	// the viewer once the object is turned round.
	const vms_matrix turned{{-ONE, 0, 0}, {0, ONE, 0}, {0, 0, -ONE}};
	// Half a turn about y puts the viewer at (0, 0, 10) in the model's frame, so the test value is
	// (10 - 1) * 1 = 9. In the unturned instance below the viewer is at (0, 0, -10), giving -11
	// and no facing.
	g3_start_instance_matrix(v(0, 0, 10), &turned);
	EXPECT_EQ(g3_check_normal_facing(v(0, 0, 1), v(0, 0, 1)), 1);
	g3_done_instance();
	g3_start_instance_matrix(v(0, 0, 10), nullptr);
	EXPECT_EQ(g3_check_normal_facing(v(0, 0, 1), v(0, 0, 1)), 0);
	g3_done_instance();
}

// A polygon is drawn, with result 0, when its corners run clockwise as seen by the viewer;
// otherwise the result is 255 and nothing reaches the recorder. These points go up and then right,
// which is clockwise.
TEST_F(G3Layer, CheckAndDrawByWindingOrPlane)
{
	g3_point pts[3] = {};
	g3_rotate_point(pts[0], v(0, 0, 10));
	g3_rotate_point(pts[1], v(0, 1, 10));
	g3_rotate_point(pts[2], v(1, 1, 10));
	g3_point *clockwise[3] = {&pts[0], &pts[1], &pts[2]};
	g3_point *anticlockwise[3] = {&pts[2], &pts[1], &pts[0]};

	EXPECT_EQ(g3_check_and_draw_poly(3, clockwise, nullptr, nullptr), 0);
	EXPECT_EQ(g3_check_and_draw_poly(3, anticlockwise, nullptr, nullptr), 255);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].kind, call_kind::poly);
	EXPECT_EQ(calls[0].points, (std::vector<vms_vector>{v(0, 0, 10), v(0, 1, 10), v(1, 1, 10)}));

	// A plane, when given, decides over the winding.
	const vms_vector toward = v(0, 0, -1), away = v(0, 0, 1), at = v(0, 0, 10);
	// Normal and point are passed together, and both orders of corners are tried against their
	// winding's own answer: the anticlockwise list is drawn and the clockwise one refused.
	EXPECT_EQ(g3_check_and_draw_poly(3, anticlockwise, &toward, &at), 0);
	EXPECT_EQ(g3_check_and_draw_poly(3, clockwise, &away, &at), 255);

	const g3_uvl uvls[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
	const g3_lrgb lights[3] = {{ONE, 0, 0}, {0, ONE, 0}, {0, 0, ONE}};
	grs_bitmap bm{};
	// The plane checks above recorded a further polygon, which must not count towards the textured
	// calls.
	calls.clear();
	EXPECT_EQ(g3_check_and_draw_tmap(3, anticlockwise, uvls, lights, &bm, nullptr, nullptr), 255);
	EXPECT_EQ(g3_check_and_draw_tmap(3, clockwise, uvls, lights, &bm, nullptr, nullptr), 0);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].kind, call_kind::tmap);
	EXPECT_EQ(calls[0].uvls, (std::vector<g3_uvl>(uvls, uvls + 3)));
	EXPECT_EQ(calls[0].lights, (std::vector<g3_lrgb>(lights, lights + 3)));
	// Bitmaps are compared by address, so an empty one is enough here.
	EXPECT_EQ(calls[0].bm, &bm);
}

// The call goes straight to the table entry with no facing check before it, and every argument
// must arrive unchanged, including the order of base and overlay and the orientation 3.
TEST_F(G3Layer, OverlayPolygonsGoThroughTheDrawingTable)
{
	g3_point pts[3] = {};
	g3_rotate_point(pts[0], v(0, 0, 10));
	g3_rotate_point(pts[1], v(0, 1, 10));
	g3_rotate_point(pts[2], v(1, 1, 10));
	g3_point *list[3] = {&pts[0], &pts[1], &pts[2]};
	const g3_uvl uvls[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
	const g3_lrgb lights[3] = {{ONE, 0, 0}, {0, ONE, 0}, {0, 0, ONE}};
	grs_bitmap base{}, overlay{};
	g3_draw.draw_tmap_2(3, list, uvls, lights, &base, &overlay, 3);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].kind, call_kind::tmap_2);
	EXPECT_EQ(calls[0].points, (std::vector<vms_vector>{v(0, 0, 10), v(0, 1, 10), v(1, 1, 10)}));
	EXPECT_EQ(calls[0].uvls, (std::vector<g3_uvl>(uvls, uvls + 3)));
	EXPECT_EQ(calls[0].lights, (std::vector<g3_lrgb>(lights, lights + 3)));
	EXPECT_EQ(calls[0].bm, &base);
	EXPECT_EQ(calls[0].overlay, &overlay);
	EXPECT_EQ(calls[0].orient, 3);
	// Putting the OpenGL table back puts its overlay drawer back with it.
	g3_set_draw_ops(nullptr);
	EXPECT_EQ(g3_draw.draw_tmap_2, &g3_draw_tmap_2);
}

// Makes a point already in view space, without rotation or clip coding: only the position is
// filled in, so the rod code cannot count on codes from here.
g3_point at(const vms_vector &p)
{
	g3_point r{};
	r.pos = p;
	return r;
}

struct rod_case {
	const char *name;
	fix zoom;
	std::vector<vms_vector> corners;
};

// Each width is laid off to both sides of the axis, so the bottom width of 0.5 gives x = -0.5 and
// 0.5. The ends are given in view space, so zoom changes only the widths and y stays at 1 and -1.
// Corners run from top left clockwise.
TEST_F(G3Layer, RodCornersLightAndTextureCoordinates)
{
	// An upright rod 10 ahead, a quarter wide at the top and half wide at the bottom: its corners
	// lie across it in the view plane. With zoom 2.0 the x scale of 0.5 narrows them.
	const rod_case cases[] = {
		{"unzoomed", ONE, {v(-0.25, 1, 10), v(0.25, 1, 10), v(0.5, -1, 10), v(-0.5, -1, 10)}},
		{"zoom 2", 2 * ONE, {v(-0.125, 1, 10), v(0.125, 1, 10), v(0.25, -1, 10), v(-0.25, -1, 10)}},
	};
	grs_bitmap bm{};
	for (const rod_case &c : cases) {
		SCOPED_TRACE(c.name);
		g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, c.zoom);
		calls.clear();
		EXPECT_EQ(g3_draw_rod_tmap(&bm, at(v(0, -1, 10)), ONE / 2, at(v(0, 1, 10)), ONE / 4, ONE / 2, ONE / 4, ONE), 0);
		ASSERT_EQ(calls.size(), 1u);
		const g3_test::draw_call &d = calls[0];
		EXPECT_EQ(d.kind, call_kind::tmap);
		EXPECT_EQ(d.bm, &bm);
		EXPECT_EQ(d.points, c.corners);
		// The single light value is the mean of the three colours, (32768 + 16384 + 65536) / 3 =
		// 38229 after truncation. The texture coordinates 0x200 and 0xfe00 lie 1/128 inside each
		// edge.
		const fix l = (ONE / 2 + ONE / 4 + ONE) / 3;
		EXPECT_EQ(d.uvls, (std::vector<g3_uvl>{{0x200, 0x200, l}, {0xfe00, 0x200, l}, {0xfe00, 0xfe00, l}, {0x200, 0xfe00, l}}));
		EXPECT_EQ(d.lights, std::vector<g3_lrgb>(4, g3_lrgb{ONE / 2, ONE / 4, ONE}));
	}
}

// The result is 1 for a rod that is skipped and 0 for one that is drawn. The first rod is behind
// the viewer; the second spans x = 29 to 31 at z = 10, wholly beyond the right edge where x = z.
TEST_F(G3Layer, RodWhollyOffScreenIsNotDrawn)
{
	grs_bitmap bm{};
	EXPECT_EQ(g3_draw_rod_tmap(&bm, at(v(0, -1, -5)), ONE, at(v(0, 1, -5)), ONE, ONE, ONE, ONE), 1);
	EXPECT_EQ(g3_draw_rod_tmap(&bm, at(v(30, -1, 10)), ONE, at(v(30, 1, 10)), ONE, ONE, ONE, ONE), 1);
	EXPECT_TRUE(calls.empty());
	// One end on screen is enough.
	EXPECT_EQ(g3_draw_rod_tmap(&bm, at(v(0, 0, 10)), ONE, at(v(30, 0, 10)), ONE, ONE, ONE, ONE), 0);
	EXPECT_EQ(calls.size(), 1u);
}

void other_tmap(grs_bitmap *, int, g3_point **) {}
void other_flat(int, const int *) {}
int other_line(fix, fix, fix, fix)
{
	return 0;
}

// Each null restores the default of its own slot, independently of the others, which is why the
// second call mixes a drawer with two nulls. The last call also leaves all three slots at their
// defaults.
TEST_F(G3Layer, SpecialRenderSetsTheSlotsAndNullRestoresThem)
{
	g3_set_special_render(draw_tmap_flat, other_flat, other_line);
	EXPECT_EQ(tmap_drawer_ptr, draw_tmap_flat);
	EXPECT_EQ(flat_drawer_ptr, other_flat);
	EXPECT_EQ(line_drawer_ptr, other_line);
	g3_set_special_render(other_tmap, nullptr, nullptr);
	EXPECT_EQ(tmap_drawer_ptr, other_tmap);
	EXPECT_EQ(flat_drawer_ptr, gr_upoly_tmap);
	EXPECT_EQ(line_drawer_ptr, gr_line);
	g3_set_special_render(nullptr, nullptr, nullptr);
	EXPECT_EQ(tmap_drawer_ptr, draw_tmap);
}

} // namespace
