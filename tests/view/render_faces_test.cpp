// Sides, faces, the drawing passes and the object lists of the mine renderer, through the
// recording table.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/cntrlcen.h"
#include "combat/weapon.h"
#include "data/robot.h"
#include "front/playsave.h"
#include "game/cheats.h"
#include "game/endlevel.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "world/palette_flash.h"
#include "platform/timer.h"
#include "render_fixture.h"
#include "util/args.h"
#include "view/game_frame.h"
#include "view/objrender.h"
#include "world/lighting.h"

namespace {

using namespace render_test;
using g3_test::call_kind;
using g3_test::draw_call;

class faces : public view {
protected:
	void TearDown() override
	{
		Control_center_destroyed = 0;
		Seismic_tremor_magnitude = 0;
		Difficulty_level = 0;
		flash_scale = F1;
		PlayerCfg = {};
		cheats = {};
		Endlevel_sequence = 0;
		PaletteBlueAdd = 0;
		GameArg.DbgNewTexMerge = 1;
		view::TearDown();
	}

	vms_vector centre(int segnum) const
	{
		vms_vector c;
		compute_segment_center(c, &Segments[segnum]);
		return c;
	}

	// A robot of type 0 with its model at a point of a segment.
	static int robot_at(int segnum, const vms_vector &pos)
	{
		const int n = obj_create(OBJ_ROBOT, 0, segnum, pos, nullptr, 3 * F1, CT_AI, MT_PHYSICS, RT_POLYOBJ);
		if (n >= 0)
			Objects[n].rtype.pobj_info.model_num = Robot_info[0].model_num;
		return n;
	}

	// Textured faces drawn with a texture.
	std::vector<draw_call> faces_of(int texture) const
	{
		std::vector<draw_call> r;
		for (const draw_call &c : g3_test::calls)
			if ((c.kind == call_kind::tmap || c.kind == call_kind::tmap_2) && texture_of(c.bm) == texture)
				r.push_back(c);
		return r;
	}
};

TEST_F(faces, WhichSidesAreDrawn)
{
	load_description("cells 0..4 0 0\n" + side_textures("0..4 0 0") + "exit 0 0 0 -y\n"
	                 "wall 1 0 0 +x closed\nwall 2 0 0 +x open\nwall 3 0 0 +x illusion\n",
	                 "0 0 0");
	struct row {
		const char *name;
		int segnum, side;
		bool drawn;
	};
	const row rows[] = {
		{"no neighbour, no wall record", 0, 0, true},
		{"the outside of the mine", 0, 3, false},
		{"open to the next cell", 0, 2, false},
		{"a closed wall", 1, 2, true},
		{"an open wall", 2, 2, false},
		{"an illusion", 3, 2, true},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		begin_view(centre(r.segnum));
		render_side(r.segnum, r.side);
		g3_end_frame();
		const std::vector<draw_call> f = faces_of(SIDE_TEXTURE + r.side);
		EXPECT_EQ(f.size(), r.drawn ? 1u : 0u);
		if (r.drawn && !f.empty()) {
			EXPECT_EQ(f[0].points.size(), 4u);
		}
	}
	// A quad is drawn whenever the eye is not behind it, on its plane too.
	begin_view(units(0, 10, 10));
	render_side(0, 0);
	EXPECT_EQ(faces_of(SIDE_TEXTURE).size(), 1u);
	begin_view(units(-0.5, 10, 10));
	render_side(0, 0);
	EXPECT_EQ(faces_of(SIDE_TEXTURE).size(), 0u);
}

TEST_F(faces, ATriangulatedSideSeenEdgeOnDrawsTheTriangleThatFacesTheEye)
{
	// The corner at grid point (1, 0, 1) raised: the floor is no longer flat.
	load_description("cells 0 0 0\n" + side_textures("0 0 0") + "move 1 0 1 0 4 0\n", "0 0 0");
	const side &floor = Segments[0].sides[3];
	ASSERT_TRUE(floor.type == SIDE_IS_TRI_02 || floor.type == SIDE_IS_TRI_13);
	int v[4];
	get_side_verts(v, 0, 3);
	const bool tri02 = floor.type == SIDE_IS_TRI_02;
	const vms_vector &from = Vertices[v[tri02 ? 0 : 1]];
	// Along the difference of the normals the eye lies in front of the first triangle's plane and
	// behind the second's, and the other way round.
	vms_vector d;
	vm_vec_sub(d, floor.normals[0], floor.normals[1]);
	vm_vec_normalize(d);
	struct row {
		const char *name;
		fix along;
		std::vector<std::vector<int>> triangles;  // corners of the side
	};
	const std::vector<int> first = tri02 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 3};
	const std::vector<int> second = tri02 ? std::vector<int>{0, 2, 3} : std::vector<int>{1, 2, 3};
	const row rows[] = {
		{"only the first faces the eye", 5 * F1, {first}},
		{"only the second faces the eye", -5 * F1, {second}},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vms_vector eye;
		vm_vec_scale_add(eye, from, d, r.along);
		begin_view(eye);
		render_side(0, 3);
		const std::vector<draw_call> f = faces_of(SIDE_TEXTURE + 3);
		ASSERT_EQ(f.size(), r.triangles.size());
		for (std::size_t t = 0; t < f.size(); ++t) {
			std::vector<vms_vector> want;
			for (int c : r.triangles[t])
				want.push_back(Segment_points[v[c]].pos);
			EXPECT_EQ(f[t].points, want);
			EXPECT_EQ(f[t].uvls[0].u, floor.uvls[r.triangles[t][0]].u);
		}
	}
	// From inside the cell both are drawn, the first first.
	begin_view(centre(0));
	render_side(0, 3);
	EXPECT_EQ(faces_of(SIDE_TEXTURE + 3).size(), 2u);
}

TEST_F(faces, ACloakedWallIsABlackSilhouetteAtItsCloakValueAndNeverTextured)
{
	load_description("cells 0 0 0..2\ntexture 0 0 1 +z 43\nwall 0 0 1 +z cloaked cloak_value 10\n", "0 0 0");
	place_viewer(10, 10, 10);
	draw();
	EXPECT_TRUE(faces_of(43).empty());
	std::vector<float> alphas;
	for (const draw_call &c : drawn(call_kind::poly)) {
		EXPECT_EQ(c.fade, 10);
		EXPECT_EQ(c.blend, GR_BLEND_NORMAL);
		EXPECT_EQ(c.color, Clear_window_color);
		alphas.push_back(c.alpha);
	}
	// The whole mine's pass, pass 1 under the strict test, pass 3.
	EXPECT_EQ(alphas, (std::vector<float>{0.02f, 0.8f, 0.02f}));
	// The transparency is back to opaque for what follows.
	EXPECT_EQ(canvas.cv_fade_level, GR_FADE_OFF);
	ASSERT_FALSE(faces_of(SIDE_TEXTURE).empty() && drawn(call_kind::tmap).empty());
	EXPECT_EQ(drawn(call_kind::tmap).back().fade, GR_FADE_OFF);
}

TEST_F(faces, PassesDrawAroundAGrateInOrder)
{
	// A grate between cells 1 and 2, a robot beyond it in cell 3, looking down the corridor.
	load_description("cells 0 0 0..3\ntexture 0 0 1 +z 40\ntexture 0 0 3 +z 44\nwall 0 0 1 +z closed\n", "0 0 0");
	place_viewer(10, 10, 10);
	const int robot = robot_at(3, units(10, 10, 70));
	ASSERT_NE(robot, -1);
	draw();
	// What the sequence shows: alpha changes, the grate, the far wall (44) and the robot's
	// polygons (no texture of the mine).
	std::string seq;
	for (const draw_call &c : g3_test::calls) {
		if (c.kind == call_kind::alpha_ref) {
			seq += c.alpha > 0.5f ? "[strict]" : "[normal]";
			continue;
		}
		if (c.kind != call_kind::tmap && c.kind != call_kind::poly)
			continue;
		const int t = c.kind == call_kind::tmap ? texture_of(c.bm) : -1;
		const char *what = t == GRATE_TEXTURE ? "grate" : t == 44 ? "far" : t == -1 ? "robot" : nullptr;
		if (what && (seq.size() < 5 || seq.compare(seq.size() - std::strlen(what) - 1, std::string::npos, std::string(what) + " ")))
			seq += std::string(what) + " ";
	}
	// The whole mine in number order (the grate's cell before the far wall's), the objects of the
	// whole-mine pass, then pass 1 far to near with the grate under the strict test, the objects,
	// and the grate again.
	EXPECT_EQ(seq, "grate far robot far [strict]grate [normal]robot grate ");
}

TEST_F(faces, NeverExpandedWindowsAreBlackened)
{
	load_description("cells 0 0 0..5\n", "0 0 0");
	place_viewer(10, 10, 10);
	Render_depth = 2;
	Clear_window = 2;
	draw();
	ASSERT_LT(first_terminal_seg, N_render_segs);
	const int black = Clear_window_color;
	ASSERT_NE(black, 77);
	// Positions 0 and 1 were expanded, 2 and 3 were not: the window of 2 holds that of 3.
	EXPECT_EQ(first_terminal_seg, 2);
	const render_rect w = render_windows[2];
	EXPECT_EQ(pixel(w.left, w.top), black);
	EXPECT_EQ(pixel(w.right, w.bot), black);
	EXPECT_EQ(pixel((w.left + w.right) / 2, (w.top + w.bot) / 2), black);
	EXPECT_EQ(pixel(w.left - 1, w.top), 77);
	EXPECT_EQ(pixel(0, 0), 77);

	// Clear_window 1 clears the whole canvas first.
	std::fill(pixels.begin(), pixels.end(), 77);
	Clear_window = 1;
	draw();
	EXPECT_EQ(pixel(0, 0), black);
	EXPECT_EQ(pixel(W - 1, H - 1), black);
}

TEST_F(faces, TexturesOutsideTheTableAndOverlays)
{
	load_description("cells 0 0 0\n", "0 0 0");
	int v[4];
	get_side_verts(v, 0, 0);
	const uvl *uvls = Segments[0].sides[0].uvls;
	struct row {
		const char *name;
		int base, overlay;
		int drawn_base;
		int drawn_overlay;  // -1: no overlay drawn
		int orient;
	};
	const row rows[] = {
		{"a plain face", 7, 0, 7, -1, 0},
		{"a base past the table", NumTextures, 0, 0, -1, 0},
		{"a negative base", -3, 0, 0, -1, 0},
		{"an overlay past the table", 7, 0x3fff, 7, -1, 0},
		{"an overlay turned twice", 7, 0x8000 | PLAIN_OVERLAY_TEXTURE, 7, PLAIN_OVERLAY_TEXTURE, 2},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		Segments[0].sides[0].tmap_num = static_cast<int16_t>(r.base);
		begin_view(centre(0));
		render_face(0, 0, 4, v, r.base, r.overlay, uvls, WID_WALL);
		ASSERT_EQ(g3_test::calls.size(), 1u);
		const draw_call &c = g3_test::calls[0];
		EXPECT_EQ(texture_of(c.bm), r.drawn_base);
		if (r.drawn_overlay < 0) {
			EXPECT_EQ(c.kind, call_kind::tmap);
		} else {
			EXPECT_EQ(c.kind, call_kind::tmap_2);
			EXPECT_EQ(texture_of(c.overlay), r.drawn_overlay);
			EXPECT_EQ(c.orient, r.orient);
		}
		// The side keeps a base texture that can be drawn.
		EXPECT_EQ(Segments[0].sides[0].tmap_num, r.drawn_base);
	}
}

TEST_F(faces, AdditiveFacesAndOutlines)
{
	load_description("cells 0 0 0\n", "0 0 0");
	int v[4];
	get_side_verts(v, 0, 0);
	const uvl *uvls = Segments[0].sides[0].uvls;
	for (int alpha : {0, 1}) {
		SCOPED_TRACE(alpha);
		PlayerCfg.AlphaEffects = alpha;
		begin_view(centre(0));
		render_face(0, 0, 4, v, ADDITIVE_TEXTURE, 0, uvls, WID_WALL);
		const std::vector<draw_call> t = drawn(call_kind::tmap);
		ASSERT_EQ(t.size(), 1u);
		EXPECT_EQ(t[0].blend, alpha ? GR_BLEND_ADDITIVE_C : GR_BLEND_NORMAL);
		EXPECT_EQ(canvas.cv_blend_func, GR_BLEND_NORMAL);
	}
	cheats.outlines = 1;
	begin_view(centre(0));
	render_face(0, 0, 4, v, 7, 0, uvls, WID_WALL);
	const std::vector<draw_call> lines = drawn(call_kind::line);
	ASSERT_EQ(lines.size(), 4u);
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(lines[i].points[0], Segment_points[v[i]].pos);
		EXPECT_EQ(lines[i].points[1], Segment_points[v[(i + 1) % 4]].pos);
		EXPECT_EQ(lines[i].color, gr_find_closest_color(70, 70, 70));
	}
}

// The light of a face's corners: static light 0.5 everywhere, dynamic light on corner 0.
TEST_F(faces, CornerLightByFlashTremorAndDynamicLight)
{
	load_description("cells 0 0 0\nlight 0 0 0 0.5\n", "0 0 0");
	int v[4];
	get_side_verts(v, 0, 0);
	const uvl *uvls = Segments[0].sides[0].uvls;
	ASSERT_EQ(uvls[0].l, F1 / 2);
	struct row {
		const char *name;
		int reactor_destroyed;
		fix tremor;
		int dyn_color;
		fix scale;
		g3_lrgb dynamic;  // on corner 0
		fix uvl_l0, uvl_l1;
		g3_lrgb color0, color1;
	};
	const fix Q = F1 / 4, H = F1 / 2;
	const row rows[] = {
		{"static light alone", 0, 0, 0, Q, {0, 0, 0}, H, H, {H, H, H}, {H, H, H}},
		{"the flash does nothing by itself", 0, 0, 1, Q, {0, 0, 0}, H, H, {H, H, H}, {H, H, H}},
		{"reactor destroyed", 1, 0, 0, H, {0, 0, 0}, Q, Q, {Q, Q, Q}, {Q, Q, Q}},
		{"reactor destroyed, coloured light: red stays at three quarters", 1, 0, 1, H, {0, 0, 0}, Q, Q,
		 {3 * F1 / 8, Q, Q}, {3 * F1 / 8, Q, Q}},
		{"tremor", 0, F1 / 10, 1, H, {0, 0, 0}, Q, Q, {Q, Q, Q}, {Q, Q, Q}},
		{"dynamic light adds by channel and by its mean, at most 1.0", 0, 0, 0, Q, {F1, 0, F1 / 4}, H + 5 * F1 / 12,
		 H, {F1, H, 3 * F1 / 4}, {H, H, H}},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		Control_center_destroyed = r.reactor_destroyed;
		Seismic_tremor_magnitude = r.tremor;
		PlayerCfg.DynLightColor = r.dyn_color;
		flash_scale = r.scale;
		for (int i = 0; i < 4; ++i)
			Dynamic_light[v[i]] = i == 0 ? r.dynamic : g3_lrgb{0, 0, 0};
		begin_view(centre(0));
		render_face(0, 0, 4, v, 7, 0, uvls, WID_WALL);
		const std::vector<draw_call> t = drawn(call_kind::tmap);
		ASSERT_EQ(t.size(), 1u);
		EXPECT_NEAR(t[0].uvls[0].l, r.uvl_l0, 1);
		EXPECT_NEAR(t[0].uvls[1].l, r.uvl_l1, 1);
		EXPECT_EQ(t[0].lights[0], r.color0);
		EXPECT_EQ(t[0].lights[1], r.color1);
	}
}

TEST_F(faces, TheFlashByEventAndDifficulty)
{
	struct row {
		const char *name;
		int reactor, difficulty;
		fix tremor;
		int blue_add, endlevel;
		fix low, high;  // the range flash_scale sweeps
	};
	const row rows[] = {
		{"reactor destroyed", 1, 1, 0, 0, 0, 0, F1},
		{"reactor destroyed, easiest level: never below three quarters", 1, 0, 0, 0, 0, 3 * F1 / 4, F1},
		{"tremor", 0, 1, F1 / 8, 0, 0, F1 / 2, F1},
		{"nothing happening", 0, 1, 0, 0, 0, 12345, 12345},
		{"the screen whiting out", 1, 1, 0, 11, 0, 12345, 12345},
		{"the exit sequence", 1, 1, 0, 0, 1, 12345, 12345},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		Control_center_destroyed = r.reactor;
		Difficulty_level = r.difficulty;
		Seismic_tremor_magnitude = r.tremor;
		PaletteBlueAdd = r.blue_add;
		Endlevel_sequence = r.endlevel;
		flash_scale = 12345;
		FrameTime = F1 / 30;
		fix low = INT32_MAX, high = INT32_MIN;
		for (int frame = 0; frame < 600; ++frame) {
			flash_frame();
			low = std::min(low, flash_scale);
			high = std::max(high, flash_scale);
		}
		EXPECT_GE(low, r.low);
		EXPECT_LE(high, r.high);
		// A full swing: within 2 % of both ends.
		EXPECT_LE(low - r.low, F1 / 50);
		EXPECT_LE(r.high - high, F1 / 50);
	}
}

TEST_F(faces, ShotsOverlappingAnObjectSortAfterIt)
{
	load_description("cells 0 0 0\n", "0 0 0");
	auto make = [&](uint8_t type, uint8_t id) {
		const int n = obj_create(type, id, 0, centre(0), nullptr, 2 * F1, CT_NONE, MT_NONE, RT_NONE);
		EXPECT_NE(n, -1);
		return n;
	};
	const int robot = make(OBJ_ROBOT, 0), weapon = make(OBJ_WEAPON, 1), fireball = make(OBJ_FIREBALL, 5),
	          fireball95 = make(OBJ_FIREBALL, 95), powerup = make(OBJ_POWERUP, 1);
	struct row {
		const char *name;
		int a;
		fix dist_a;
		int b;
		fix dist_b;
		int sign;  // of sort_func(a, b)
	};
	const row rows[] = {
		{"apart, by distance", weapon, 20 * F1, robot, 10 * F1, 1},
		{"a shot overlapping a robot goes first", weapon, 12 * F1, robot, 10 * F1, -1},
		{"a robot overlapping a shot goes last", robot, 10 * F1, weapon, 12 * F1, 1},
		{"an explosion counts as a shot", fireball, 12 * F1, powerup, 10 * F1, -1},
		{"fireball 95 overlapping a robot: by distance", fireball95, 12 * F1, robot, 10 * F1, 1},
		{"a robot overlapping fireball 95: by distance", robot, 10 * F1, fireball95, 12 * F1, -1},
		{"a shot overlapping a fireball: by distance", weapon, 12 * F1, fireball95, 10 * F1, 1},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		const sort_item a{r.a, r.dist_a}, b{r.b, r.dist_b};
		const int s = sort_func(&a, &b);
		EXPECT_EQ((s > 0) - (s < 0), r.sign);
	}
}

TEST_F(faces, APositionKeepsNinetyNineObjectsAndDebrisAndFireballsGiveWay)
{
	load_description("cells 0 0 0\n", "0 0 0");
	struct row {
		const char *name;
		int debris;        // how many of the first hundred are debris, at the far end
		uint8_t last_type;  // the hundredth object
		bool last_kept;
	};
	const row rows[] = {
		{"robots only: the hundredth is dropped", 0, OBJ_ROBOT, false},
		{"a robot takes the place of debris", 1, OBJ_ROBOT, true},
		{"nearer debris takes the place of farther debris", 1, OBJ_DEBRIS, true},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		reset_objects(1);
		obj_relink_all();
		// A segment's objects are walked newest first: the hundredth walked, the nearest of all,
		// is made first, then 99 from 19 units away to nearer.
		const vms_vector c = centre(0);
		Viewer_eye = {c.x, c.y, 0};
		const vms_vector nearest{c.x, c.y, F1};
		const int last = obj_create(r.last_type, 0, 0, nearest, nullptr, F1 / 100, CT_NONE, MT_NONE, RT_NONE);
		ASSERT_NE(last, -1);
		for (int i = 0; i < 99; ++i) {
			const uint8_t type = i < r.debris ? OBJ_DEBRIS : OBJ_ROBOT;
			const vms_vector p{c.x, c.y, 19 * F1 - i * (F1 / 8)};
			ASSERT_NE(obj_create(type, 0, 0, p, nullptr, F1 / 100, CT_NONE, MT_NONE, RT_NONE), -1);
		}
		// The search's list: segment 0 alone; the player's ship stays out of it.
		Objects[0].flags |= OF_ATTACHED;
		N_render_segs = 1;
		Render_list[0] = 0;
		build_object_lists(1);
		Objects[0].flags &= ~OF_ATTACHED;
		std::vector<int> chain;
		for (int list = 0, i = 0, steps = 0; steps < 200; ++steps) {
			const int e = render_obj_list[list][i];
			if (e == -1)
				break;
			if (e < -1) {
				list = -e;
				i = 0;
				continue;
			}
			chain.push_back(e);
			++i;
		}
		ASSERT_EQ(chain.size(), 99u);
		EXPECT_EQ(std::count(chain.begin(), chain.end(), last), r.last_kept ? 1 : 0);
		// Far to near.
		for (std::size_t i = 1; i < chain.size(); ++i)
			EXPECT_GE(vm_vec_dist(Objects[chain[i - 1]].pos, Viewer_eye), vm_vec_dist(Objects[chain[i]].pos, Viewer_eye)) << i;
	}
}

TEST_F(faces, DrawnRobotsAreRecordedOncePerDrawingAndTheRecordHalvesAtFifty)
{
	load_description("cells 0 0 0..2\n", "0 0 0");
	place_viewer(10, 10, 5);
	const int robot = robot_at(1, units(10, 10, 30));
	ASSERT_NE(robot, -1);
	const fix64 before = timer_query();
	draw();
	const window_rendered_data &w = Window_rendered_data[0];
	const std::vector<int16_t> recorded(w.rendered_objects, w.rendered_objects + w.num_objects);
	// The whole mine's pass and the object pass: the robot and the ship twice each.
	EXPECT_EQ(std::count(recorded.begin(), recorded.end(), robot), 2);
	EXPECT_EQ(std::count(recorded.begin(), recorded.end(), 0), 2);
	// Paging textures in moves the clock on; the record holds the clock of the set-up.
	EXPECT_GE(w.time, before);
	EXPECT_LE(w.time, timer_query());
	EXPECT_EQ(w.viewer, Viewer);

	// The set-up leaves the record's list alone.
	Window_rendered_data[2].num_objects = 7;
	update_rendered_data(2, &Objects[robot], 1, 4);
	EXPECT_EQ(Window_rendered_data[2].viewer, &Objects[robot]);
	EXPECT_EQ(Window_rendered_data[2].rear_view, 1);
	EXPECT_EQ(Window_rendered_data[2].user, 4);
	EXPECT_EQ(Window_rendered_data[2].num_objects, 7);

	// 51 drawings: the 51st halves the record to its first 25 and comes after them.
	Window_rendered_data[1].num_objects = 0;
	for (int i = 0; i < 50; ++i)
		Window_rendered_data[1].rendered_objects[i] = static_cast<int16_t>(1000 + i);
	Window_rendered_data[1].num_objects = 50;
	do_render_object(robot, 1);
	EXPECT_EQ(Window_rendered_data[1].num_objects, 26);
	EXPECT_EQ(Window_rendered_data[1].rendered_objects[24], 1024);
	EXPECT_EQ(Window_rendered_data[1].rendered_objects[25], robot);
}

TEST_F(faces, AnObjectLinkedToItselfIsUnlinkedAndNotDrawnAndAttachedOnesAreDrawn)
{
	load_description("cells 0 0 0..2\n", "0 0 0");
	place_viewer(10, 10, 5);
	const int robot = robot_at(1, units(10, 10, 30));
	begin_view(Viewer->pos);
	Objects[robot].next = static_cast<int16_t>(robot);
	do_render_object(robot, 0);
	EXPECT_EQ(Objects[robot].next, -1);
	EXPECT_TRUE(g3_test::calls.empty() || drawn(call_kind::tmap).empty());

	const int boom = obj_create(OBJ_FIREBALL, 0, 1, units(10, 10, 30), nullptr, F1, CT_EXPLOSION, MT_NONE, RT_POLYOBJ);
	ASSERT_NE(boom, -1);
	Objects[boom].rtype.pobj_info.model_num = Robot_info[0].model_num;
	obj_attach(&Objects[robot], &Objects[boom]);
	begin_view(Viewer->pos);
	do_render_object(robot, 0);
	const std::size_t both = drawn(call_kind::tmap).size();
	begin_view(Viewer->pos);
	render_object(&Objects[robot]);
	EXPECT_EQ(both, 2 * drawn(call_kind::tmap).size());
}

TEST_F(faces, BadSideAndRenderTypesAreFatal)
{
	load_description("cells 0 0 0\n", "0 0 0");
	begin_view(centre(0));
	Segments[0].sides[0].type = 4;
	EXPECT_EQ(fatal_message_of([] { render_side(0, 0); }),
	          "Error: Illegal side type in render_side, type = 4, segment # = 0, side # = 0\n");
	Viewer->render_type = 8;
	EXPECT_EQ(fatal_message_of([] { render_object(Viewer); }), "Error: Unknown render_type <8>");
	Viewer->render_type = RT_POLYOBJ;
}

} // namespace

namespace {

TEST_F(faces, AHeadlessViewDrawsNothingYetRecordsWhatItSaw)
{
	load_description("cells 0 0 0..3\n", "0 0 0");
	place_viewer(10, 10, 5);
	const int robot = robot_at(2, units(10, 10, 50));
	ASSERT_NE(robot, -1);
	grs_canvas *const before = grd_curcanv;
	render_headless_view();
	// The recording table was put aside for the frame and is back.
	EXPECT_TRUE(g3_test::calls.empty());
	EXPECT_EQ(grd_curcanv, before);
	EXPECT_EQ(g3_draw.draw_tmap, g3_test::recording_ops.draw_tmap);
	EXPECT_EQ(N_render_segs, 4);
	const window_rendered_data &w = Window_rendered_data[0];
	EXPECT_EQ(w.viewer, Viewer);
	EXPECT_EQ(std::count(w.rendered_objects, w.rendered_objects + w.num_objects, robot), 2);
	EXPECT_EQ(Automap_visited[3], 1);
}

} // namespace
