// The portal search: lists, depths and windows of small mines worked out by hand or by
// portal_search.py over the builder's manifest, the vertex cache and its stamps, the tables of
// shared edges, the eye and the rear view.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/cheats.h"
#include "harness.h"
#include "platform/timer.h"
#include "render_fixture.h"
#include "game/game.h"
#include "game/gameseq.h"

namespace {

using namespace render_test;

// What portal_search.py finds for the current viewer over the level's manifest.
struct oracle_result {
	std::vector<int> segments, depths;
	std::vector<render_rect> windows;
	int first_terminal = -1;
	std::vector<int> grown;
};

class search : public view {
protected:
	oracle_result oracle(int start, int depth = MAX_RENDER_SEGS)
	{
		const std::string manifest = root + "level.manifest";
		std::ofstream(manifest) << written.manifest();
		const object &eye = *Viewer;
		auto units = [](fix f) { return std::to_string(f / 65536.0); };
		std::vector<std::string> argv = {"/usr/bin/python3", harness::source_dir() + "/tests/view/portal_search.py", manifest,
		                                 std::to_string(start), units(eye.pos.x), units(eye.pos.y), units(eye.pos.z)};
		for (const vms_vector *row : {&eye.orient.rvec, &eye.orient.uvec, &eye.orient.fvec})
			for (fix c : {row->x, row->y, row->z})
				argv.push_back(units(c));
		for (const std::string &a : {std::to_string(W), std::to_string(H), std::to_string(Render_zoom / 65536.0), std::to_string(depth)})
			argv.push_back(a);
		std::string out;
		EXPECT_EQ(harness::run_command(argv, &out), 0) << out;
		oracle_result r;
		std::istringstream in(out);
		for (std::string word; in >> word;) {
			if (word == "pos") {
				int p, seg, d;
				render_rect w;
				in >> p >> seg >> d >> w.left >> w.top >> w.right >> w.bot;
				r.segments.push_back(seg);
				r.depths.push_back(d);
				r.windows.push_back(w);
			} else if (word == "first_terminal") {
				in >> r.first_terminal;
			} else if (word == "grown") {
				int seg;
				in >> seg;
				r.grown.push_back(seg);
			} else {
				std::string rest;
				std::getline(in, rest);
			}
		}
		return r;
	}

	// The engine's lists as the oracle gives them; windows may differ by a pixel where the
	// fixed-point projection rounds the other way.
	void expect_as_oracle(const oracle_result &o)
	{
		ASSERT_EQ(listed(), o.segments);
		EXPECT_EQ(depths(), o.depths);
		EXPECT_EQ(first_terminal_seg, o.first_terminal);
		for (std::size_t i = 0; i < o.windows.size(); ++i) {
			const render_rect &e = render_windows[i], &w = o.windows[i];
			EXPECT_TRUE(std::abs(e.left - w.left) <= 1 && std::abs(e.top - w.top) <= 1 && std::abs(e.right - w.right) <= 1 &&
			            std::abs(e.bot - w.bot) <= 1)
				<< "position " << i << " segment " << o.segments[i] << ": " << e << ", oracle " << w;
		}
	}
};

// The projection of a square portal of half size 10 straight ahead at distance d: the window
// of the segment behind it.
render_rect ahead(double d)
{
	const double half = 10 * 200 / (0.5625 * d);
	return {static_cast<int16_t>(std::floor(200 - half)), static_cast<int16_t>(std::floor(200 - half)),
	        static_cast<int16_t>(std::floor(200 + half)), static_cast<int16_t>(std::floor(200 + half))};
}

void expect_window(const render_rect &got, const render_rect &want)
{
	EXPECT_TRUE(std::abs(got.left - want.left) <= 1 && std::abs(got.top - want.top) <= 1 &&
	            std::abs(got.right - want.right) <= 1 && std::abs(got.bot - want.bot) <= 1)
		<< got << ", want " << want;
}

TEST_F(search, StraightCorridorListsEveryCellWithShrinkingWindows)
{
	load_description("cells 0 0 0..9\n", "0 0 0");
	place_viewer(10, 10, 10);
	draw();
	EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	// The start and what its own portals show share level 0.
	EXPECT_EQ(depths(), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
	EXPECT_EQ(first_terminal_seg, 10);
	// The first portal is 10 ahead, wider than the view.
	expect_window(window_of(0), {0, 0, 399, 399});
	expect_window(window_of(1), {0, 0, 399, 399});
	for (int k = 2; k < 10; ++k) {
		SCOPED_TRACE(k);
		expect_window(window_of(k), ahead(20 * k - 10));
	}
}

TEST_F(search, LBendShowsTheFirstCellRoundTheCornerOnly)
{
	// Cells 0 to 4 along +z, then 5 to 7 along +x from the last.
	load_description("cells 0 0 0..4\ncells 1..3 0 4\n", "0 0 0");
	place_viewer(10, 10, 10);
	draw();
	EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
	EXPECT_EQ(depths(), (std::vector<int>{0, 0, 1, 2, 3, 4}));
	// Round the corner: the portal x = 20 from 70 to 90 ahead, cut by cell 4's window. Cell 6's
	// portal at x = 40 lies wholly right of that window.
	expect_window(window_of(4), ahead(70));
	const render_rect corner{static_cast<int16_t>(std::floor(200 + 2000 / (0.5625 * 90))), ahead(70).top, ahead(70).right,
	                         ahead(70).bot};
	expect_window(window_of(5), corner);
	EXPECT_EQ(render_pos[6], -1);
}

TEST_F(search, ASegmentReachedAgainWithMoreWindowIsExpandedAgain)
{
	// Two layers of cells round the start, looking up and to the left: cells 6 and 8 are reached a
	// second time after their expansion, through portals that show more of them; only the second
	// expansion of cell 8 lists cell 2 below it.
	load_description("cells 1 0 0\ncells 0 0 0\ncells 1 0 2\ncells 0 1 0\ncells 1 1 0\ncells 0 1 1\ncells 1 1 1\n"
	                 "cells 0 1 2\ncells 1 1 2\ncells 2 1 2\n",
	                 "1 0 0");
	place_viewer(30.3, 9.7, 3.3, {-0x1000, 0, -0x1800});
	draw();
	const oracle_result o = oracle(0);
	ASSERT_FALSE(o.grown.empty()) << "the case no longer grows a window";
	expect_as_oracle(o);
	for (int seg : o.grown)
		EXPECT_EQ(std::count(Render_list, Render_list + N_render_segs, seg), 1) << seg;
	EXPECT_NE(render_pos[2], -1);
}

TEST_F(search, ALatticeOfSixHundredStopsAtFiveHundred)
{
	load_description("cells 0..9 0..5 0..9\n", "0 0 0");
	place_viewer(3.3, 4.1, 2.7, {-0x1000, 0, 0x2000});
	draw();
	ASSERT_EQ(N_render_segs, MAX_RENDER_SEGS);
	expect_as_oracle(oracle(0));
	// The search stopped expanding the position that found the last entry: a neighbour of it.
	const segment &stopped = Segments[Render_list[first_terminal_seg]];
	EXPECT_NE(std::find(stopped.children, stopped.children + 6, Render_list[MAX_RENDER_SEGS - 1]), stopped.children + 6);
	EXPECT_LT(first_terminal_seg, MAX_RENDER_SEGS - 1);
}

TEST_F(search, PortalsAcrossTheEyePlaneInheritTheWholeWindow)
{
	// The eye near the back of cell 0: the side portals to cells 1 and 2 lie partly behind it.
	load_description("cells 1 0 0\ncells 0 0 0\ncells 2 0 0\ncells 1 0 1\n", "1 0 0");
	place_viewer(30.3, 10.2, 1.7);
	draw();
	const oracle_result o = oracle(0);
	expect_as_oracle(o);
	expect_window(window_of(1), {0, 0, 399, 399});
	expect_window(window_of(2), {0, 0, 399, 399});
}

TEST_F(search, NoSearchLevelsListOnlyTheStart)
{
	load_description("cells 0 0 0..3\n", "0 0 0");
	place_viewer(10, 10, 10);
	Render_depth = 0;
	draw();
	EXPECT_EQ(listed(), std::vector<int>{0});
	EXPECT_EQ(first_terminal_seg, 0);
	Render_depth = 1;
	draw();
	EXPECT_EQ(listed(), (std::vector<int>{0, 1}));
	EXPECT_EQ(first_terminal_seg, 1);
}

TEST_F(search, AnEyeOutsideTheMineSearchesFromTheViewersSegmentAndTheMineIsStillDrawn)
{
	// Two corridors side by side with a gap between them; the ship in the first one's cell 2.
	load_description("cells 0 0 0..5\ncells 3 0 0..5\n", "0 0 0");
	place_viewer(10, 10, 50);
	// The camera outside the mine, between the two, looking down them.
	const int cam = obj_create(OBJ_CAMERA, 0, Viewer->segnum, Viewer->pos, nullptr, F1, CT_NONE, MT_NONE, RT_NONE);
	ASSERT_NE(cam, -1);
	Objects[cam].pos = {40 * F1, 10 * F1, -30 * F1};
	Players[0].sub_camera = static_cast<uint8_t>(cam);
	draw();
	Players[0].sub_camera = 0;
	EXPECT_EQ(Viewer_eye, Objects[cam].pos);
	ASSERT_GE(N_render_segs, 1);
	EXPECT_EQ(Render_list[0], 2);
	// The search never reaches the second corridor; the pass over the whole mine draws it.
	for (int seg = 6; seg < 12; ++seg)
		EXPECT_EQ(render_pos[seg], -1) << seg;
	int second_corridor_faces = 0;
	for (const g3_test::draw_call &c : drawn(g3_test::call_kind::tmap))
		second_corridor_faces += std::all_of(c.points.begin(), c.points.end(), [](const vms_vector &p) { return p.x > 0; });
	EXPECT_GE(second_corridor_faces, 4);
	EXPECT_EQ(Automap_visited[11], 1);
}

TEST_F(search, RearViewTurnsTheMatrixNotTheEye)
{
	load_description("cells 0 0 0..5\n", "0 0 0");
	place_viewer(10, 10, 50);
	Rear_view = 1;
	draw();
	Rear_view = 0;
	EXPECT_EQ(Viewer_eye, Viewer->pos);
	// Looking back along -z: the cells behind are listed, those ahead are not.
	EXPECT_EQ(View_matrix.fvec.z < 0, true);
	EXPECT_EQ(Render_list[0], 2);
	EXPECT_NE(render_pos[0], -1);
	EXPECT_EQ(render_pos[4], -1);
}

// The vertex cache: points are rotated once per frame stamp, also across the stamp's wrap.
class vertex_cache : public view {
protected:
	void SetUp() override
	{
		view::SetUp();
		load_description("cells 0 0 0\n", "0 0 0");
		g3_start_frame();
	}
	void TearDown() override
	{
		framecount = UINT32_MAX;
		view::TearDown();
	}
	static void look_from(fix z)
	{
		g3_set_view_matrix({0, 0, z}, vmd_identity_matrix, F1);
	}
	// Rotates vertex 0 and gives its view depth.
	static fix depth_of_vertex0()
	{
		const int v = 0;
		rotate_list(1, &v);
		return Segment_points[0].pos.z;
	}
};

TEST_F(vertex_cache, AVertexIsRotatedOncePerStamp)
{
	struct row {
		const char *name;
		uint32_t stamp_before;   // framecount before render_start_frame
		uint32_t vertex_stamp;   // what Rotated_last[0] holds then
	};
	const row rows[] = {
		{"an ordinary frame", 41, 41},
		{"the first frame", UINT32_MAX, UINT32_MAX},
		// A stale stamp equal to the one after the wrap must not pass for a fresh one.
		{"the wrap", UINT32_MAX, 1},
	};
	const fix z0 = Vertices[0].z;
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		framecount = r.stamp_before;
		Rotated_last[0] = r.vertex_stamp;
		render_start_frame();
		EXPECT_NE(framecount, 0u);
		look_from(-10 * F1);
		EXPECT_EQ(depth_of_vertex0(), z0 + 10 * F1);
		// Within the stamp the point stays as rotated, wherever the view moves.
		look_from(-20 * F1);
		EXPECT_EQ(depth_of_vertex0(), z0 + 10 * F1);
		render_start_frame();
		EXPECT_EQ(depth_of_vertex0(), z0 + 20 * F1);
	}
}

TEST_F(vertex_cache, CodesOfTheListAreAndedHighAndOredLow)
{
	framecount = 5;
	render_start_frame();
	// The cell's vertices span x and y from 0 to 20 and z from 0 to 20; from z = -1 looking
	// +z, the far corners lie beyond the side planes, the near ones too, none behind.
	look_from(-F1);
	const segment &s = Segments[0];
	const int codes = rotate_list(8, s.verts);
	uint8_t a = 0xff, o = 0;
	for (int v : s.verts) {
		a &= Segment_points[v].codes;
		o |= Segment_points[v].codes;
	}
	EXPECT_EQ(codes, a << 8 | o);
	EXPECT_EQ(o & CC_BEHIND, 0);
	EXPECT_NE(o & (CC_OFF_RIGHT | CC_OFF_TOP), 0);
	EXPECT_EQ(rotate_list(0, s.verts), 0xff00);
	// From beyond the far side every vertex is behind.
	look_from(100 * F1);
	render_start_frame();
	EXPECT_EQ(rotate_list(8, s.verts) >> 8 & CC_BEHIND, CC_BEHIND);
}

TEST_F(vertex_cache, WarpedVerticesWobbleByASineOfTheClock)
{
	cheats.warped_vertices = 1;
	render_start_frame();
	look_from(0);
	const int v = 0;
	rotate_list(1, &v);
	cheats.warped_vertices = 0;
	const float t = static_cast<float>(timer_query()) / 65536.0f;
	const vms_vector &p = Vertices[0];
	auto gain = [](float phase, fix c) {
		return static_cast<fix>(std::trunc(std::sin(phase + static_cast<float>(c) / 65536.0f) * 65536.0f));
	};
	// The clock moves between the two readings by at most a little, so compare within a unit.
	EXPECT_NEAR(Segment_points[0].pos.x, p.x + gain(2 * t, p.x), F1);
	EXPECT_NEAR(Segment_points[0].pos.z, p.z + gain(5 * t, p.z), F1);
	EXPECT_NE(Segment_points[0].pos, p);
}

TEST(EdgeTables, FollowFromTheCornersOfEachSide)
{
	EXPECT_EQ(Two_sides_to_edge[0][1][0], 3);
	EXPECT_EQ(Two_sides_to_edge[0][1][1], 7);
	EXPECT_EQ(Edge_to_sides[0][1][0], 2);
	EXPECT_EQ(Edge_to_sides[0][1][1], 5);
	auto on_side = [](int s, int c) { return std::find(Side_to_verts[s], Side_to_verts[s] + 4, c) != Side_to_verts[s] + 4; };
	auto joined_on = [](int s, int u, int v) {
		for (int i = 0; i < 4; ++i)
			if ((Side_to_verts[s][i] == u && Side_to_verts[s][(i + 1) % 4] == v) ||
			    (Side_to_verts[s][i] == v && Side_to_verts[s][(i + 1) % 4] == u))
				return true;
		return false;
	};
	for (int a = 0; a < 6; ++a)
		for (int b = 0; b < 6; ++b) {
			const int16_t *e = Two_sides_to_edge[a][b];
			if (a == b || Side_opposite[a] == b) {
				EXPECT_EQ(e[0], -1);
				continue;
			}
			EXPECT_LT(e[0], e[1]);
			EXPECT_TRUE(joined_on(a, e[0], e[1]) && joined_on(b, e[0], e[1])) << a << " " << b;
		}
	for (int u = 0; u < 8; ++u)
		for (int v = 0; v < 8; ++v) {
			const int32_t *s = Edge_to_sides[u][v];
			int sides = 0;
			for (int k = 0; k < 6; ++k)
				sides += joined_on(k, u, v);
			if (sides == 0) {
				EXPECT_EQ(s[0], -1);
				continue;
			}
			EXPECT_EQ(sides, 2);
			EXPECT_LT(s[0], s[1]);
			EXPECT_TRUE(joined_on(s[0], u, v) && joined_on(s[1], u, v) && on_side(s[0], u)) << u << " " << v;
		}
}

} // namespace
