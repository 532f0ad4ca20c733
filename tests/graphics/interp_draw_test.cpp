// Drawing model byte code: the assembler's models walked by the interpreter, looked at through
// the recorded drawing calls.
#include <gtest/gtest.h>

#include <functional>

#include "fatal.h"
#include "graphics/palette.h"
#include "interp_model.h"

namespace {

using g3_test::call_kind;
using g3_test::calls;
using interp_test::bytes_of;
using interp_test::mv;
using interp_test::vv;
using qtools::mvec;
using qtools::muvl;

// Numbers are 16.16 fixed point, so 0x10000 is 1, 0x4000 a quarter and 0xb505 about 0.7071.
constexpr fix ONE = F1_0;
// The viewer stands at the origin and looks along +z, so a face ahead is seen when its normal
// points along -z.
const mvec toward_viewer = mv(0, 0, -1);

// A unit square 10 ahead, corners 0 to 3 going clockwise as the viewer sees them.
qtools::model_stream square_points()
{
	return qtools::model_stream().define_points({mv(0, 0, 10), mv(0, 1, 10), mv(1, 1, 10), mv(1, 0, 10)});
}

// Each vertex gets its own u and v, so a mixed-up order shows in the recorded calls. The l of 0x77
// is a marker: if it is still there after a draw, no light was stored.
std::vector<muvl> uvls(int n)
{
	std::vector<muvl> r;
	for (int i = 0; i < n; i++)
		r.push_back({i * 0x1000, 0x10000 - i, 0x77});
	return r;
}

// The l of uvl i of the textured polygon at byte op.
fix stored_l(const std::vector<uint8_t> &code, std::size_t op, int nv, int i)
{
	// The uvls start at 32 + 2 x (nv & ~1), which is 36 for 3 vertices and 40 for 4 or 5, since
	// the vertex list is padded. Each uvl is 12 bytes with l in the last four. For the triangle at
	// 52, l of uvl 0 is at 52 + 36 + 8 = 96.
	const std::size_t at = op + 32 + 2 * static_cast<std::size_t>(nv & ~1) + 12 * static_cast<std::size_t>(i) + 8;
	// The bytes are joined low one first. The top byte is made unsigned before the shift, so that
	// a negative light does not shift into the sign bit of an int.
	return static_cast<fix>(code[at] | code[at + 1] << 8 | code[at + 2] << 16 | static_cast<uint32_t>(code[at + 3]) << 24);
}

class InterpDraw : public interp_test::model {};

TEST_F(InterpDraw, ModelOfOnlyEndDrawsNothing)
{
	std::vector<uint8_t> code = checked(qtools::model_stream());
	ASSERT_EQ(code.size(), 2u);
	EXPECT_EQ(draw(code), 1);
	EXPECT_TRUE(calls.empty());
}

TEST_F(InterpDraw, OperationSizesAndVertexOrder)
{
	const qtools::assembled_model m = qtools::assemble(
		square_points()
			.flat_polygon(mv(0, 0, 10), toward_viewer, 0x7c00, {3, 0, 1})
			.flat_polygon(mv(0, 0, 10), toward_viewer, 0x03e0, {0, 1, 2, 3})
			.textured_polygon(mv(0, 0, 10), toward_viewer, 1, {1, 2, 3}, uvls(3))
			.textured_polygon(mv(0, 0, 10), toward_viewer, 2, {2, 3, 0, 1}, uvls(4)));
	// 4 + 12 x 4; 32 + 2 x 2; 32 + 2 x 4 with padding; 32 + 2 x 2 + 12 x 3; 32 + 2 x 4 + 12 x 4.
	std::vector<uint32_t> offsets;
	for (const qtools::op_record &op : m.manifest.ops)
		offsets.push_back(op.offset);
	// The last offset, 288, is the end operation, whose two bytes bring the size to 290.
	EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 52, 88, 128, 200, 288}));
	EXPECT_EQ(m.manifest.size, 290u);

	EXPECT_EQ(m.manifest.flat_polygons, 2);
	EXPECT_EQ(m.manifest.textured_polygons, 2);
	EXPECT_EQ(m.manifest.points, 4);
	std::vector<uint8_t> code = checked(m);
	EXPECT_EQ(draw(code), 1);
	const vms_vector c0 = vv(0, 0, 10), c1 = vv(0, 1, 10), c2 = vv(1, 1, 10), c3 = vv(1, 0, 10);
	ASSERT_EQ(calls.size(), 4u);
	EXPECT_EQ(calls[0].kind, call_kind::poly);
	// Corners come out in the order of the polygon's vertex list, starting with its first entry,
	// and are not sorted by point number.
	EXPECT_EQ(calls[0].points, (std::vector<vms_vector>{c3, c0, c1}));
	EXPECT_EQ(calls[1].kind, call_kind::poly);
	EXPECT_EQ(calls[1].points, (std::vector<vms_vector>{c0, c1, c2, c3}));
	EXPECT_EQ(calls[2].kind, call_kind::tmap);
	EXPECT_EQ(calls[2].points, (std::vector<vms_vector>{c1, c2, c3}));
	EXPECT_EQ(calls[2].bm, textures[1]);
	EXPECT_EQ(calls[3].points, (std::vector<vms_vector>{c2, c3, c0, c1}));
	EXPECT_EQ(calls[3].bm, textures[2]);
	ASSERT_EQ(calls[3].uvls.size(), 4u);
	// Uvls go with the place in the vertex list, not with the point number: uvl 3 belongs to the
	// fourth vertex, which is point 1, so u is 3 x 0x1000.
	EXPECT_EQ(calls[3].uvls[3].u, 0x3000);
	EXPECT_EQ(calls[3].uvls[3].v, 0x10000 - 3);
}

struct light_case {
	const char *name;
	mvec point, normal;
	g3_lrgb model_light;
	g3_lrgb expected;  // none drawn when r < 0
};

TEST_F(InterpDraw, TexturedPolygonLightFromItsAngleToTheView)
{
	// The light is the model light times 1/4 + 3/4 of the cosine between the normal and the
	// direction back to the viewer. Edge on the cosine is 0, so {1/2, 1, 1/4} becomes {1/8, 1/4,
	// 1/16}. Oblique gives 16384 + 34755 = 51139, which is 0xc7c3. Whether a face is seen is
	// decided apart from this, by the side of its plane the viewer is on: the edge on face passes
	// because its plane is at x = 1 and faces -x.
	const light_case cases[] = {
		// Face on: a quarter plus three quarters.
		{"face on", mv(0, 0, 10), toward_viewer, {ONE / 2, ONE, ONE / 4}, {ONE / 2, ONE, ONE / 4}},
		// Edge on (to the view's forward row) yet facing the viewer: a quarter.
		{"edge on", mv(1, 0, 10), mv(-1, 0, 0), {ONE / 2, ONE, ONE / 4}, {ONE / 8, ONE / 4, ONE / 16}},
		// Turned by 45 degrees: 0.25 + 3 x 0xb505 / 4.
		{"oblique", mv(0, 0, 10), {-0xb505, 0, -0xb505}, {ONE, ONE, ONE}, {0xc7c3, 0xc7c3, 0xc7c3}},
		{"facing away", mv(0, 0, 10), mv(0, 0, 1), {ONE, ONE, ONE}, {-1, 0, 0}},
	};
	for (const light_case &c : cases) {
		SCOPED_TRACE(c.name);
		calls.clear();
		// The byte code is built afresh for each case because drawing writes the light into it.
		std::vector<uint8_t> code =
			checked(square_points().textured_polygon(c.point, c.normal, 0, {0, 1, 2}, uvls(3)));
		draw(code, {}, c.model_light);
		if (c.expected.r < 0) {
			EXPECT_TRUE(calls.empty());
			// A polygon that is not drawn keeps its old l, so the marker is still in place.
			EXPECT_EQ(stored_l(code, 52, 3, 0), 0x77);
			continue;
		}
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0].lights, std::vector<g3_lrgb>(3, c.expected));
		// The single l is the mean of the three colours: 0x8000 + 0x10000 + 0x4000 is 114688, and
		// a third of that is 38229. It goes both to the drawing call and back into the byte code.
		const fix l = static_cast<fix>((int64_t{c.expected.r} + c.expected.g + c.expected.b) / 3);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(calls[0].uvls[static_cast<std::size_t>(i)].l, l);
			EXPECT_EQ(stored_l(code, 52, 3, i), l);
		}
	}
}

TEST_F(InterpDraw, GlowLightsOnlyTheNextTexturedPolygon)
{
	auto tex = [](uint16_t t) {
		return qtools::model_stream().textured_polygon(mv(0, 0, 10), toward_viewer, t, {0, 1, 2}, uvls(3));
	};
	// The flat polygon between glow 1 and texture 0 does not use the glow up. Texture 0 takes it,
	// texture 1 is back to the model light, and glow 0 then holds for texture 2.
	std::vector<uint8_t> code = checked(square_points()
	                                        .glow(1)
	                                        .flat_polygon(mv(0, 0, 10), toward_viewer, 0, {0, 1, 2})
	                                        .append(tex(0))
	                                        .append(tex(1))
	                                        .glow(0)
	                                        .append(tex(2)));
	// A glow operation holds an index into this array, so glow 1 means 0x28000. That is 2.5, and
	// it is expected unchanged in the light: glow values are not cut down to 1.
	const fix glows[] = {0x1234, 0x28000};
	draw(code, {}, {ONE, ONE, ONE}, glows);
	std::vector<g3_test::draw_call> t = drawn(call_kind::tmap);
	ASSERT_EQ(t.size(), 3u);
	EXPECT_EQ(t[0].lights[0], (g3_lrgb{0x28000, 0x28000, 0x28000}));
	EXPECT_EQ(t[0].uvls[0].l, 0x28000);
	EXPECT_EQ(t[1].lights[0], (g3_lrgb{ONE, ONE, ONE}));
	EXPECT_EQ(t[2].lights[0], (g3_lrgb{0x1234, 0x1234, 0x1234}));

	// Without glow values the glow operations do nothing.
	calls.clear();
	// No glow array is given here, which is allowed. An array that is given but too short is
	// fatal, as IndicesBeyondWhatTheCallerGaveAreFatal shows.
	draw(code);
	for (const g3_test::draw_call &c : drawn(call_kind::tmap))
		EXPECT_EQ(c.lights[0], (g3_lrgb{ONE, ONE, ONE}));
}

struct sort_case {
	const char *name;
	mvec normal;
	std::vector<int> order;  // textures: front half 0, back half 1, after the sort normal 2
};

TEST_F(InterpDraw, SortNormalDrawsTheHalfBeyondItsPlaneFirst)
{
	// The plane lies at z = 5 and the viewer at 0. With the normal along -z the viewer is on the
	// front side, so the back half goes first and the front half is painted over it. Turning the
	// normal round swaps the halves. Texture 2 comes last both times, as the walk goes on behind
	// the sort normal once both halves are done.
	const sort_case cases[] = {
		{"viewer on the front side", toward_viewer, {1, 0, 2}},
		{"viewer on the back side", mv(0, 0, 1), {0, 1, 2}},
	};
	auto half = [](uint16_t t) {
		return qtools::model_stream().textured_polygon(mv(0, 0, 10), toward_viewer, t, {0, 1, 2}, uvls(3));
	};
	for (const sort_case &c : cases) {
		SCOPED_TRACE(c.name);
		calls.clear();
		std::vector<uint8_t> code =
			checked(square_points().sort_normal(c.normal, mv(0, 0, 5), half(0), half(1)).append(half(2)));
		draw(code);
		EXPECT_EQ(drawn_textures(), c.order);
	}
}

struct sub_object_case {
	const char *name;
	std::vector<vms_angles> angles;
	std::vector<vms_vector> outer, inner;
};

TEST_F(InterpDraw, SubObjectsSitAtTheirOffsetsTurnedByTheirAngles)
{
	// The body at (0, 0, 5) in the model, a part of it at (0, 1, 0) in the body. With a quarter
	// turn of heading the body's +x points along the model's -z and its +z along +x.
	const mvec plane = mv(0, 0, 0), normal = mv(1, 0, -1);
	// The part fills points 3 to 5 and leaves the body's 0 to 2 as they are. Its polygon's normal,
	// (1, 0, -1), becomes (-1, 0, -1) under the quarter turn, so it faces the viewer in both cases
	// below.
	qtools::model_stream part = qtools::model_stream()
	                                .define_points_from(3, {mv(0, 0, 0), mv(1, 0, 0), mv(0, 0, 1)})
	                                .flat_polygon(plane, normal, 0, {3, 4, 5});
	qtools::model_stream body = qtools::model_stream()
	                                .define_points({mv(1, 0, 0), mv(0, 0, 1), mv(0, 1, 0)})
	                                .flat_polygon(plane, normal, 0, {0, 1, 2})
	                                .sub_object(0, mv(0, 1, 0), part);
	const qtools::assembled_model m = qtools::assemble(qtools::model_stream().sub_object(1, mv(0, 0, 5), body));
	// Two sub-objects give three records, because record 0 is the model itself. The parent numbers
	// index this same list.
	ASSERT_EQ(m.manifest.sub_objects.size(), 3u);
	const qtools::sub_object_record &b = m.manifest.sub_objects[1], &p = m.manifest.sub_objects[2];
	EXPECT_EQ(b.parent, 0);
	EXPECT_EQ(p.parent, 1);
	EXPECT_EQ(p.animation, 0);
	EXPECT_EQ(b.animation, 1);
	auto vec = [](mvec a) { return vms_vector{a.x, a.y, a.z}; };
	// The bounds of a sub-object are in its own coordinates, without the offset at which it sits.
	EXPECT_EQ(vec(b.min), vv(0, 0, 0));
	EXPECT_EQ(vec(b.max), vv(1, 1, 1));
	EXPECT_EQ(vec(p.max), vv(1, 0, 1));
	// The part's own position only: (0, 1, 0) + (1, 0, 1), not its parent's (0, 0, 5) too.
	EXPECT_EQ(vec(m.manifest.min), vv(0, 0, 0));
	// The 6 comes from the body, whose largest corner (1, 1, 1) is moved by its offset (0, 0, 5).
	EXPECT_EQ(vec(m.manifest.max), vv(1, 1, 6));
	std::vector<uint8_t> code = checked(m);

	// Animation numbers pick the angles: entry 1 turns the body by 0x4000, a quarter turn, and
	// entry 0 leaves the part unturned within it. The body's point (1, 0, 0) turns to (0, 0, -1)
	// and moves to (0, 0, 4). The part inherits the turn, so its (1, 0, 0) starts from (0, 1, 5)
	// and lands on (0, 1, 4). With no angles at all the sub-objects are only moved.
	const sub_object_case cases[] = {
		{"turned",
		 {{0, 0, 0}, {0, 0, 0x4000}},
		 {vv(0, 0, 4), vv(1, 0, 5), vv(0, 1, 5)},
		 {vv(0, 1, 5), vv(0, 1, 4), vv(1, 1, 5)}},
		{"no angles", {}, {vv(1, 0, 5), vv(0, 0, 6), vv(0, 1, 5)}, {vv(0, 1, 5), vv(1, 1, 5), vv(0, 1, 6)}},
	};
	for (const sub_object_case &c : cases) {
		SCOPED_TRACE(c.name);
		calls.clear();
		draw(code, c.angles);
		ASSERT_EQ(calls.size(), 2u);
		EXPECT_EQ(calls[0].points, c.outer);
		EXPECT_EQ(calls[1].points, c.inner);
		// Each sub-object changes the view for its own stream, and it must be restored afterwards.
		// A depth other than 0 would mean that a start and its end did not pair up.
		EXPECT_EQ(instance_depth, 0);
		EXPECT_EQ(View_position, vmd_zero_vector);
	}
}

TEST_F(InterpDraw, RodFromPointBToPointA)
{
	std::vector<uint8_t> code =
		checked(qtools::model_stream().rod(2, mv(0, 1, 10), 0x2000, mv(0, -1, 10), 0x4000));
	// The model light is set to a half on purpose: at full light the check below could not tell
	// whether the rod ignores it.
	draw(code, {}, {ONE / 2, ONE / 2, ONE / 2});
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].bm, textures[2]);
	// Top (a) a quarter wide, bottom (b) half wide.
	EXPECT_EQ(calls[0].points, (std::vector<vms_vector>{{-0x2000, ONE, 10 * ONE}, {0x2000, ONE, 10 * ONE},
	                                                    {0x4000, -ONE, 10 * ONE}, {-0x4000, -ONE, 10 * ONE}}));
	// The model light does not reach rods.
	EXPECT_EQ(calls[0].lights, std::vector<g3_lrgb>(4, g3_lrgb{ONE, ONE, ONE}));
	EXPECT_EQ(calls[0].uvls[0].l, ONE);

	// Widths are the low 16 bits, sign-extended: 0x8000 is -0.5 and turns the corners round.
	code = checked(qtools::model_stream().rod(0, mv(0, 1, 10), 0x8000, mv(0, -1, 10), 0x4000));
	calls.clear();
	draw(code);
	ASSERT_EQ(calls.size(), 1u);
	// The first corner lies at minus the width from point a, and minus -0x8000 is +0x8000, so it
	// lands on the right instead of the left.
	EXPECT_EQ(calls[0].points[0], (vms_vector{0x8000, ONE, 10 * ONE}));
}

// A box seen from outside shows the faces toward the viewer and no others, by their planes in
// the plain walk and by their windings in the morphing walk.
struct box_view {
	const char *name;
	vms_vector eye;
	std::vector<int> faces;  // -z, +z, -x, +x, -y, +y
};

TEST_F(InterpDraw, BoxShowsTheFacesTowardTheViewer)
{
	const mvec lo = mv(-1, -1, -1), hi = mv(1, 1, 1);
	// Texture numbers start at 0 and rise by one per face, so the list of drawn textures is also
	// the list of faces drawn.
	std::vector<uint8_t> code = checked(qtools::box(lo, hi, {true, 0}));
	std::vector<vms_vector> corners;
	// Bits 0, 1 and 2 of the corner number choose high or low x, y and z, so corner 5 is (1, -1,
	// 1). This has to be the box's own numbering, since the morphing walk puts these points in
	// place of the model's.
	for (int c = 0; c < 8; c++)
		corners.push_back({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});

	const box_view views[] = {
		{"from -z", vv(0, 0, -10), {0}},
		{"from +x", vv(10, 0, 0), {3}},
		{"from +y", vv(0, 10, 0), {5}},
		{"from a corner", vv(-10, -10, -10), {0, 2, 4}},
		{"from the opposite corner", vv(10, 10, 10), {1, 3, 5}},
	};
	for (const box_view &b : views) {
		SCOPED_TRACE(b.name);
		vms_matrix m;
		vms_vector forward;
		// The view direction runs from the eye to the origin, so the box is in the middle of the
		// view from each position.
		vm_vec_sub(forward, vmd_zero_vector, b.eye);
		vm_vector_2_matrix(m, forward, nullptr, nullptr);
		g3_set_view_matrix(b.eye, m, ONE);

		calls.clear();
		draw(code);
		EXPECT_EQ(drawn_textures(), b.faces);

		calls.clear();
		g3_draw_morphing_model(code.data(), textures, {}, {ONE, ONE, ONE}, corners);
		std::vector<int> twice;
		// The morphing walk splits each four-cornered face into two triangles, so faces {0, 2, 4}
		// are expected as textures 0, 0, 2, 2, 4, 4.
		for (int f : b.faces)
			twice.insert(twice.end(), {f, f});
		EXPECT_EQ(drawn_textures(), twice);
	}
}

TEST_F(InterpDraw, MorphingPentagonIsAFanOfTrianglesWithTheirOwnUvls)
{
	// The byte code's own points lie far off; the caller's make a pentagon 10 ahead, clockwise
	// as the viewer sees it.
	const std::vector<vms_vector> np = {vv(0, 2, 10), vv(2, 0.5, 10), vv(1, -2, 10), vv(-1, -2, 10), vv(-2, 0.5, 10)};
	std::vector<mvec> far_points(5, mv(100, 100, -100));
	const std::vector<muvl> pentagon_uvls = uvls(5);
	qtools::model_stream s;
	s.define_points(far_points).textured_polygon(mv(0, 0, 10), toward_viewer, 3, {0, 1, 2, 3, 4}, pentagon_uvls);
	std::vector<uint8_t> code = checked(s);

	g3_draw_morphing_model(code.data(), textures, {}, {ONE / 2, ONE / 2, ONE / 2}, np);
	ASSERT_EQ(calls.size(), 3u);
	// All triangles share vertex 0, and n corners give n - 2 of them, here 3.
	const int tri[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
	for (int k = 0; k < 3; k++) {
		SCOPED_TRACE(k);
		std::vector<vms_vector> pts;
		std::vector<g3_uvl> tuv;
		for (int i : tri[k]) {
			pts.push_back(np[static_cast<std::size_t>(i)]);
			const muvl &t = pentagon_uvls[static_cast<std::size_t>(i)];
			// The expected l is the 0x77 from the byte code: in this walk the light travels in the
			// lights of the call and the uvls pass through as they are.
			tuv.push_back({t.u, t.v, t.l});
		}
		EXPECT_EQ(calls[static_cast<std::size_t>(k)].kind, call_kind::tmap);
		EXPECT_EQ(calls[static_cast<std::size_t>(k)].points, pts);
		EXPECT_EQ(calls[static_cast<std::size_t>(k)].uvls, tuv);
		EXPECT_EQ(calls[static_cast<std::size_t>(k)].lights, std::vector<g3_lrgb>(3, g3_lrgb{ONE / 2, ONE / 2, ONE / 2}));
		EXPECT_EQ(calls[static_cast<std::size_t>(k)].bm, textures[3]);
	}
	// The light is not written back into the byte code.
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(stored_l(code, 4 + 12 * 5, 5, i), 0x77);
}

TEST_F(InterpDraw, MorphingTrianglesFaceTheViewerEachOnTheirOwn)
{
	// A quad bent so that its second triangle winds away; drawn from points 2 on.
	const std::vector<vms_vector> np = {vv(0, 0, 10), vv(0, 1, 10), vv(1, 1, 10), vv(0, 2, 10)};
	qtools::model_stream s;
	// The definition starts at point 2, yet it takes the caller's points from np[0] on, so
	// vertices 2 to 5 are np[0] to np[3]. The polygon's stored normal faces the viewer throughout.
	// The second triangle, np[0], np[2], np[3], is still dropped because it runs counterclockwise,
	// so here the winding decides.
	s.define_points_from(2, std::vector<mvec>(4, mv(0, 0, 0))).flat_polygon(mv(0, 0, 10), toward_viewer, 0, {2, 3, 4, 5});
	std::vector<uint8_t> code = checked(s);
	g3_draw_morphing_model(code.data(), textures, {}, {ONE, ONE, ONE}, np);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].kind, call_kind::poly);
	EXPECT_EQ(calls[0].points, (std::vector<vms_vector>{np[0], np[1], np[2]}));
}

TEST_F(InterpDraw, MorphingModelDrawsSubObjectsWhole)
{
	// The sub-object's points are its own.
	qtools::model_stream body = square_points().textured_polygon(mv(0, 0, 10), toward_viewer, 1, {0, 1, 2}, uvls(3));
	qtools::model_stream s;
	s.define_points({mv(0, 0, 0)}).sub_object(0, mv(0, 0, 1), body);
	std::vector<uint8_t> code = checked(s);
	// One point is enough, as it stands for the single point of the outer model. The body defines
	// four, and they must come from the byte code: its z of 10 plus the offset of 1 gives the 11
	// expected below.
	const std::vector<vms_vector> np = {vv(50, 50, 50)};
	g3_draw_morphing_model(code.data(), textures, {}, {ONE, ONE, ONE}, np);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].points, (std::vector<vms_vector>{vv(0, 0, 11), vv(0, 1, 11), vv(1, 1, 11)}));
	EXPECT_EQ(calls[0].lights[0], (g3_lrgb{ONE, ONE, ONE}));
	EXPECT_EQ(instance_depth, 0);
}

// A grey palette with pure red at 10, green at 20 and blue at 30.
constexpr uint16_t RED = 0x7c00, GREEN = 0x03e0, BLUE = 0x001f;

void primary_palette()
{
	// All entries start as the same grey, and then one component of three entries is raised from
	// 32 to 62. Each of the three test colours thus has one nearest entry. The computed colours
	// are set up last, when the whole palette is in place.
	for (int i = 0; i < 256; i++)
		for (int c = 0; c < 3; c++)
			gr_palette[3 * i + c] = 32;
	gr_palette[3 * 10] = 62;
	gr_palette[3 * 20 + 1] = 62;
	gr_palette[3 * 30 + 2] = 62;
	init_computed_colors();
}

// This stream defines no points. It has to be joined to one that has already defined points 0 to
// 2.
qtools::model_stream flat(uint16_t rgb15, mvec normal = toward_viewer)
{
	return qtools::model_stream().flat_polygon(mv(0, 0, 10), normal, rgb15, {0, 1, 2});
}

TEST_F(InterpDraw, FlatPolygonsTakeTheNearestPaletteColour)
{
	primary_palette();
	std::vector<uint8_t> code = checked(square_points().append(flat(RED)).append(flat(BLUE)));
	draw(code);
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[0].color, 10);
	EXPECT_EQ(calls[1].color, 30);

	calls.clear();
	// Three points suffice although the byte code defines four, because both polygons use just 0
	// to 2.
	const std::vector<vms_vector> np = {vv(0, 0, 10), vv(0, 1, 10), vv(1, 1, 10)};
	g3_draw_morphing_model(code.data(), textures, {}, {ONE, ONE, ONE}, np);
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[1].color, 30);
}

struct color_case {
	const char *name;
	qtools::model_stream model;
	int color;
};

TEST_F(InterpDraw, ColourOfTheLastFacingFlatPolygon)
{
	primary_palette();
	const mvec away = mv(0, 0, 1);
	const qtools::model_stream textured_only =
		qtools::model_stream().textured_polygon(mv(0, 0, 10), toward_viewer, 0, {0, 1, 2}, uvls(3));
	// A flat polygon that faces the viewer replaces the colour found so far, and one facing away
	// leaves it alone. A sort normal goes down a single half, the one on the viewer's side, and
	// that half's answer replaces the earlier colour even when it is 0: red's 10 is lost when the
	// near half has just a textured polygon. A flat polygon behind the sort normal can still
	// replace that.
	const color_case cases[] = {
		{"no flat polygon", square_points().append(textured_only), 0},
		{"the last one facing", square_points().append(flat(RED)).append(flat(GREEN)).append(flat(BLUE, away)), 20},
		{"the near half of a sort normal",
		 square_points().append(flat(RED)).sort_normal(toward_viewer, mv(0, 0, 5), flat(GREEN), flat(BLUE)), 20},
		{"the far half when the plane faces away",
		 square_points().append(flat(RED)).sort_normal(away, mv(0, 0, 5), flat(GREEN), flat(BLUE)), 30},
		{"a near half without one gives 0",
		 square_points().append(flat(RED)).sort_normal(toward_viewer, mv(0, 0, 5), textured_only, flat(BLUE)), 0},
		{"the walk goes on after the sort normal",
		 square_points().sort_normal(toward_viewer, mv(0, 0, 5), flat(GREEN), flat(BLUE)).append(flat(RED)), 10},
		{"sub-objects are skipped", square_points().append(flat(RED)).sub_object(0, mv(0, 0, 0), square_points().append(flat(BLUE))), 10},
	};
	for (const color_case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> code = checked(c.model);
		EXPECT_EQ(g3_poly_get_color(code.data()), c.color);
	}
	// Asking for the colour walks the model without drawing.
	EXPECT_TRUE(calls.empty());
}

struct scan_case {
	const char *name;
	qtools::model_stream model;
	int highest;
};

TEST_F(InterpDraw, TextureScanFindsTheHighestTexturedPolygon)
{
	auto tex = [](uint16_t t) {
		return qtools::model_stream().textured_polygon(mv(0, 0, 10), toward_viewer, t, {0, 1, 2}, uvls(3));
	};
	// A box takes six textures in a row, so one starting at 2 ends at 7. Both halves of a sort
	// normal count, whichever side the viewer is on.
	const scan_case cases[] = {
		{"flat box", qtools::box(mv(-1, -1, -1), mv(1, 1, 1), {false, 0x1f}), -1},
		{"textured box", qtools::box(mv(-1, -1, -1), mv(1, 1, 1), {true, 2}), 7},
		{"rods do not count", qtools::model_stream().rod(7, mv(0, 1, 10), 1, mv(0, 0, 10), 1), -1},
		{"inside sort normals and sub-objects",
		 square_points().append(tex(1)).sort_normal(toward_viewer, mv(0, 0, 5), tex(2), tex(5)).sub_object(
			 0, mv(0, 0, 0), square_points().append(tex(3))),
		 5},
		{"in a sub-object", square_points().append(tex(1)).sub_object(0, mv(0, 0, 0), square_points().append(tex(6))), 6},
	};
	for (const scan_case &c : cases) {
		SCOPED_TRACE(c.name);
		const qtools::assembled_model m = qtools::assemble(c.model);
		EXPECT_EQ(m.manifest.highest_texture, c.highest);
		std::vector<uint8_t> code = checked(m);
		// The 99 shows that the scan sets the number itself, also to -1 when there is no textured
		// polygon. A leftover value would fail the check.
		highest_texture_num = 99;
		g3_init_polygon_model(code.data());
		EXPECT_EQ(highest_texture_num, c.highest);
	}
}

TEST_F(InterpDraw, UnknownOpcodeIsFatalInEveryWalk)
{
	// Past the validator's door only by a caller that skipped it; every walk still stops.
	std::vector<uint8_t> code = bytes_of(qtools::assemble(square_points().raw(9, "")).bytes);
	// There is a point for each of the four the model defines, so the unknown opcode is what stops
	// the morphing walk.
	const std::vector<vms_vector> np(4);
	const std::function<void()> walks[] = {
		[&] { draw(code); },
		[&] { g3_draw_morphing_model(code.data(), textures, {}, {ONE, ONE, ONE}, np); },
		[&] { g3_init_polygon_model(code.data()); },
		[&] { g3_poly_get_color(code.data()); },
	};
	// The text is the validator's reason for the same damage with "Error: " in front.
	for (const auto &walk : walks)
		EXPECT_EQ(fatal_message_of(walk), "Error: invalid polygon model\n");
}

// The four numbers are how many entries the caller supplies, not indices, so the highest usable
// index is one less.
struct caller_case {
	const char *name;
	qtools::model_stream model;
	int textures, angles, glows, points;
	const char *message;
};

TEST_F(InterpDraw, IndicesBeyondWhatTheCallerGaveAreFatal)
{
	auto tex = [](uint16_t t) {
		return qtools::model_stream().textured_polygon(mv(0, 0, 10), toward_viewer, t, {0, 1, 2}, uvls(3));
	};
	// These models are within the validator's limits, and what fails is the smaller amount given
	// at draw time. The animation and glow cases give a few entries instead of none, because an
	// empty list is accepted. In the last case the square fills points 0 to 3 of a buffer of 4, so
	// vertex 4 is the first one beyond it.
	const caller_case cases[] = {
		{"texture", square_points().append(tex(2)), 2, 0, 0, 1000,
		 "Error: polygon model texture 2 beyond the 2 given\n"},
		{"rod texture", qtools::model_stream().rod(3, mv(0, 1, 10), 1, mv(0, 0, 10), 1), 1, 0, 0, 1000,
		 "Error: polygon model texture 3 beyond the 1 given\n"},
		{"animation", qtools::model_stream().sub_object(4, mv(0, 0, 0), qtools::model_stream()), 1, 2, 0, 1000,
		 "Error: polygon model animation 4 beyond the 2 angles given\n"},
		{"glow", qtools::model_stream().glow(3), 1, 0, 1, 1000, "Error: polygon model glow 3 beyond the 1 values given\n"},
		{"points defined", square_points(), 1, 0, 0, 3, "Error: polygon model points 0 to 3 beyond the buffer of 3\n"},
		{"vertex", square_points().flat_polygon(mv(0, 0, 10), toward_viewer, 0, {0, 1, 4}), 1, 0, 0, 4,
		 "Error: polygon model point 4 beyond the buffer of 4\n"},
	};
	for (const caller_case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> code = checked(c.model);
		const std::vector<vms_angles> angles(static_cast<std::size_t>(c.angles));
		const std::vector<fix> glows(static_cast<std::size_t>(c.glows));
		// The buffer is the same for all cases, and just the size announced for it changes. This
		// has to come before the draw, which checks points against that size.
		g3_set_interp_points(points.data(), c.points);
		EXPECT_EQ(fatal_message_of([&] {
			g3_draw_polygon_model(code.data(), std::span<grs_bitmap *const>(textures, static_cast<std::size_t>(c.textures)),
			                      angles, {ONE, ONE, ONE}, glows);
		}),
		          c.message);
	}
}

} // namespace
