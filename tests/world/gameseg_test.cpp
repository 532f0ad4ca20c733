// Segment geometry on levels from the grid builder: where points lie against the grid's own
// answer, side types and normals, path distances and their cache, depths and the ambient flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "game/gameseq.h"
#include "game/gametime.h"
#include "mine_fixture.h"
#include "world/gameseg.h"
#include "world/mission.h"
#include "world/wall.h"

namespace {

constexpr fix F1 = 0x10000;

class Geometry : public mine_test::mine {
protected:
	void TearDown() override
	{
		GameTime64 = 0;
		Last_fcd_flush_time = 0;
		flush_fcd_cache();
		mine::TearDown();
	}
};

vms_vector at(fix x, fix y, fix z)
{
	return {x, y, z};
}

vms_vector units(double x, double y, double z)
{
	return {static_cast<fix>(x * F1), static_cast<fix>(y * F1), static_cast<fix>(z * F1)};
}

TEST_F(Geometry, PointsLieInTheCellTheGridSays)
{
	// A block with holes, vertex numbers shuffled: the walk meets dead ends and the fallback runs.
	qtools::grid_level g(20);
	g.seed = 11;
	for (int z = 0; z < 4; ++z)
		for (int y = 0; y < 5; ++y)
			for (int x = 0; x < 6; ++x)
				if ((x + 2 * y + 3 * z) % 7 != 0)
					g.add_cell({x, y, z});
	load_all(g);
	std::mt19937 rng(1234);
	const int64_t cell = 20LL * F1;
	std::uniform_int_distribution<int64_t> coord(-cell, 7 * cell);
	std::uniform_int_distribution<int> start(0, Highest_segment_index);
	int inside = 0, outside = 0;
	for (int n = 0; n < 10000;) {
		const std::array<int32_t, 3> p = {static_cast<int32_t>(coord(rng)), static_cast<int32_t>(coord(rng)),
		                                  static_cast<int32_t>(coord(rng))};
		// Points within the tolerance of a grid plane belong to both cells.
		bool near_plane = false;
		for (int32_t c : p) {
			const int64_t r = ((c % cell) + cell) % cell;
			near_plane |= r < 400 || r > cell - 400;
		}
		if (near_plane)
			continue;
		++n;
		const int expected = g.locate(p);
		(expected < 0 ? outside : inside) += 1;
		const vms_vector v = at(p[0], p[1], p[2]);
		ASSERT_EQ(find_point_seg(v, -1), expected) << p[0] << " " << p[1] << " " << p[2];
		ASSERT_EQ(find_point_seg(v, start(rng)), expected) << p[0] << " " << p[1] << " " << p[2];
	}
	EXPECT_GT(inside, 1500);
	EXPECT_GT(outside, 2000);
}

// The scan a point search from no segment stands for: the lowest segment whose centre mask is clear.
int scanned_segment(const vms_vector &p)
{
	for (int s = 0; s <= Highest_segment_index; ++s)
		if (get_seg_masks(p, s, 0, __FILE__, __LINE__).centermask == 0)
			return s;
	return -1;
}

// On a block of bent cells, with one folded inside out and one squashed flat, the spatial index
// gives the scan's answer inside, around and far outside the mine, and again once a vertex moved
// and its segment was remade.
TEST_F(Geometry, APointSearchFromNoSegmentAnswersAsTheScan)
{
	qtools::grid_level g(20);
	const auto present = [](int x, int y, int z) {
		return x >= 0 && x < 5 && y >= 0 && y < 4 && z >= 0 && z < 3 && (x + y + z) % 5 != 0;
	};
	for (int z = 0; z < 3; ++z)
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 5; ++x)
				if (present(x, y, z))
					g.add_cell({x, y, z});
	std::mt19937 rng(77);
	std::uniform_int_distribution<int32_t> bend(-5 * F1, 5 * F1);
	for (int z = 0; z <= 3; ++z)
		for (int y = 0; y <= 4; ++y)
			for (int x = 0; x <= 5; ++x) {
				const std::array<int32_t, 3> by = {bend(rng), bend(rng), bend(rng)};
				bool used = false;
				for (int c = 0; c < 8; ++c)
					used |= present(x - (c & 1), y - (c >> 1 & 1), z - (c >> 2 & 1));
				if (used)
					g.move_vertex({x, y, z}, by);
			}
	g.move_vertex({3, 2, 1}, {-35 * F1, 30 * F1, 0});  // folds the cells around it
	g.move_vertex({5, 4, 3}, {-20 * F1, 0, 0});        // flattens a corner cell
	load_all(g);
	const auto compare = [&](const char *when) {
		std::uniform_int_distribution<int32_t> coord(-10 * F1, 110 * F1);
		int inside = 0;
		for (int n = 0; n < 6000; ++n) {
			const vms_vector p = at(coord(rng), coord(rng), coord(rng));
			const int expected = scanned_segment(p);
			inside += expected >= 0;
			ASSERT_EQ(find_point_seg(p, -1), expected) << when << ": " << p.x << " " << p.y << " " << p.z;
		}
		EXPECT_GT(inside, 800) << when;
		for (int s = 0; s <= Highest_segment_index; ++s) {
			vms_vector c;
			compute_segment_center(c, &Segments[s]);
			ASSERT_EQ(find_point_seg(c, -1), scanned_segment(c)) << when << ": centre of " << s;
			// Just off the corners, where the faces' tolerance decides.
			for (int32_t v : Segments[s].verts)
				for (int k = 0; k < 8; ++k) {
					const vms_vector q = at(Vertices[v].x + (k & 1 ? 200 : -200), Vertices[v].y + (k & 2 ? 200 : -200),
					                        Vertices[v].z + (k & 4 ? 200 : -200));
					ASSERT_EQ(find_point_seg(q, -1), scanned_segment(q)) << when << ": by a corner of " << s;
				}
		}
		const vms_vector far = at(0x7fff0000, -0x7fff0000, 0x40000000);
		EXPECT_EQ(find_point_seg(far, -1), scanned_segment(far)) << when;
	};
	compare("as loaded");
	// Segment 0's corner pulled in far: what it held moves to its neighbours or out of the mine.
	Vertices[Segments[0].verts[0]].x += 12 * F1;
	Vertices[Segments[0].verts[0]].y += 12 * F1;
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (int32_t v : Segments[s].verts)
			if (v == Segments[0].verts[0])
				validate_segment(&Segments[s]);
	compare("after a vertex moved");
}

TEST_F(Geometry, ThePlaneToleranceAndTheSphereMasks)
{
	load_all(qtools::parse_grid("cells 0 0 0\n"));
	// 200 (raw) outside the -x side is still inside; 300 is not, and no other segment holds it.
	EXPECT_EQ(get_seg_masks(at(-200, 10 * F1, 10 * F1), 0, 0, __FILE__, __LINE__).centermask, 0);
	EXPECT_EQ(find_point_seg(at(-200, 10 * F1, 10 * F1), 0), 0);
	EXPECT_EQ(get_seg_masks(at(-300, 10 * F1, 10 * F1), 0, 0, __FILE__, __LINE__).centermask, 1);
	EXPECT_EQ(find_point_seg(at(-300, 10 * F1, 10 * F1), 0), -1);
	// A sphere whose centre is inside and whose radius reaches past +y (side 1).
	const segmasks m = get_seg_masks(units(10, 18, 10), 0, 3 * F1, __FILE__, __LINE__);
	EXPECT_EQ(m.centermask, 0);
	EXPECT_EQ(m.sidemask, 1 << 1);
	EXPECT_EQ(m.facemask, 1 << 2);  // a quad uses the first of its side's two bits
	// A sphere of a huge radius reaches past every side without overflowing.
	EXPECT_EQ(get_seg_masks(units(10, 10, 10), 0, 0x7fffffff, __FILE__, __LINE__).sidemask, 0x3f);
}

// Each axis-aligned side is one plane whose normal points into the cell.
TEST_F(Geometry, AxisAlignedSidesAreQuadsFacingIn)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..1 0 0\nseed 3\n");
	load_all(g);
	const vms_vector inward[6] = {{F1, 0, 0}, {0, -F1, 0}, {-F1, 0, 0}, {0, F1, 0}, {0, 0, -F1}, {0, 0, F1}};
	for (int s = 0; s < 2; ++s)
		for (int k = 0; k < 6; ++k) {
			const side &sd = Segments[s].sides[k];
			SCOPED_TRACE(std::to_string(s) + " " + std::to_string(k));
			EXPECT_EQ(sd.type, SIDE_IS_QUAD);
			for (const vms_vector &n : sd.normals) {
				EXPECT_EQ(n.x, inward[k].x);
				EXPECT_EQ(n.y, inward[k].y);
				EXPECT_EQ(n.z, inward[k].z);
			}
		}
	vms_matrix m;
	extract_orient_from_segment(m, &Segments[0]);
	EXPECT_EQ(m.rvec.x, F1);
	EXPECT_EQ(m.uvec.y, F1);
	EXPECT_EQ(m.fvec.z, F1);
	EXPECT_EQ(find_connect_side(&Segments[0], &Segments[1]), 0);
	EXPECT_EQ(find_connect_side(&Segments[1], &Segments[0]), 2);
}

// Over seeded moves of the shared side's corners, both cells split it along the same diagonal
// into the same planes, each facing its own cell.
TEST_F(Geometry, ASharedBentSideSplitsTheSameWayFromBothCells)
{
	std::mt19937 rng(99);
	std::uniform_int_distribution<int> offset(-3 * F1, 3 * F1);
	std::vector<qtools::hog_file> levels;
	for (int seed = 1; seed <= 40; ++seed) {
		qtools::grid_level g = qtools::parse_grid("cells 0..1 0 0\n");
		g.seed = static_cast<uint32_t>(seed);
		for (int y = 0; y <= 1; ++y)
			for (int z = 0; z <= 1; ++z)
				g.move_vertex({1, y, z}, {offset(rng), offset(rng) / 4, offset(rng) / 4});
		levels.push_back({"bent" + std::to_string(seed) + ".rl2", g.write().bytes});
	}
	mount(levels);
	int split = 0;
	for (int seed = 1; seed <= 40; ++seed) {
		SCOPED_TRACE(seed);
		ASSERT_EQ(read_mine("bent" + std::to_string(seed) + ".rl2"), 0);
		const side &a = Segments[0].sides[2], &b = Segments[1].sides[0];
		int na, nb, va[6], vb[6];
		create_abs_vertex_lists(&na, va, 0, 2, __FILE__, __LINE__);
		create_abs_vertex_lists(&nb, vb, 1, 0, __FILE__, __LINE__);
		ASSERT_EQ(na, nb);
		if (na == 1)
			continue;
		++split;
		for (int fa = 0; fa < 2; ++fa) {
			const std::set<int> face(va + 3 * fa, va + 3 * fa + 3);
			int match = -1;
			for (int fb = 0; fb < 2; ++fb)
				if (std::set<int>(vb + 3 * fb, vb + 3 * fb + 3) == face)
					match = fb;
			ASSERT_NE(match, -1) << "the cells split along different diagonals";
			EXPECT_EQ(a.normals[fa].x, -b.normals[match].x);
			EXPECT_EQ(a.normals[fa].y, -b.normals[match].y);
			EXPECT_EQ(a.normals[fa].z, -b.normals[match].z);
		}
	}
	EXPECT_GT(split, 20);
}

// A shared side bent outwards holds a point behind one face only (both faces needed), one bent
// inwards does not (either face is enough). A side without a neighbour is always split so that
// its segment stays convex.
TEST_F(Geometry, BentSidesCountPointsBehindOneFaceByTheirBend)
{
	// Vertex numbers in order of first use: the first cell's side +y, shared with the cell
	// above, is 0, 4, 7, 3, split along 0-7; the grid point 1 1 1 is its corner 1.
	struct bend_case {
		double lift, y;
		int centermask;
	};
	const bend_case cases[] = {{4, 21, 0}, {-4, 19, 1 << 1}};
	std::vector<qtools::hog_file> levels;
	for (const bend_case c : cases) {
		qtools::grid_level g = qtools::parse_grid("cells 0 0..1 0\n");
		g.move_vertex({1, 1, 1}, {0, static_cast<int32_t>(c.lift * F1), 0});
		levels.push_back({c.lift > 0 ? "out.rl2" : "in.rl2", g.write().bytes});
	}
	mount(levels);
	for (const bend_case c : cases) {
		SCOPED_TRACE(c.lift);
		ASSERT_EQ(read_mine(c.lift > 0 ? "out.rl2" : "in.rl2"), 0);
		ASSERT_EQ(Segments[0].sides[1].type, SIDE_IS_TRI_02);
		const segmasks m = get_seg_masks(units(17, c.y, 17), 0, 0, __FILE__, __LINE__);
		EXPECT_EQ(m.centermask, c.centermask);
		fix dists[6];
		EXPECT_EQ(get_side_dists(units(17, c.y, 17), 0, dists), c.centermask);
		EXPECT_LT(dists[1], 0);  // behind one face either way: that face's distance
	}
}

TEST_F(Geometry, ConnectedDistanceThroughOpenSidesAndAroundClosedDoors)
{
	// Row 0: a closed door between cells 1 and 2. Row 1 goes round it; cells 5 and 6 of row 0
	// are joined only through a door.
	qtools::grid_level g = qtools::parse_grid(R"(
		cells 0..6 0 0
		cells 0..4 1 0
		door 1 0 0 +x
		door 5 0 0 +x
	)");
	load_all(g);
	auto seg = [&](int x, int y) { return g.segment_at({x, y, 0}); };
	auto centre = [](int s) {
		vms_vector c;
		compute_segment_center(c, &Segments[s]);
		return c;
	};
	// Neighbours through an open side: the straight distance, one step.
	EXPECT_EQ(find_connected_distance(centre(seg(0, 0)), seg(0, 0), centre(seg(1, 0)), seg(1, 0), -1, WID_FLY_FLAG), 20 * F1);
	EXPECT_EQ(Connected_segment_distance, 1);
	// The closed door lets nothing fly through: the way round, four centres, 60 units, too short
	// for the cache.
	EXPECT_EQ(find_connected_distance(centre(seg(1, 0)), seg(1, 0), centre(seg(2, 0)), seg(2, 0), -1, WID_FLY_FLAG), 60 * F1);
	EXPECT_EQ(Connected_segment_distance, 4);
	for (const fcd_data &e : Fcd_cache)
		EXPECT_EQ(e.seg0, -1);
	// A door can be seen (drawn): with that bit the door's side counts.
	EXPECT_EQ(find_connected_distance(centre(seg(1, 0)), seg(1, 0), centre(seg(2, 0)), seg(2, 0), -1, WID_RENDER_FLAG), 20 * F1);
	// From row 1's end to row 0's far end: a long path, cached.
	const fix longer = find_connected_distance(centre(seg(4, 1)), seg(4, 1), centre(seg(0, 0)), seg(0, 0), -1, WID_FLY_FLAG);
	EXPECT_EQ(longer, 100 * F1);
	EXPECT_EQ(Connected_segment_distance, 6);
	EXPECT_EQ(Fcd_cache[0].seg0, seg(4, 1));
	EXPECT_EQ(Fcd_cache[0].dist, 100 * F1);
	// A depth limit of 3 ends the same search as failed.
	flush_fcd_cache();
	EXPECT_EQ(find_connected_distance(centre(seg(4, 1)), seg(4, 1), centre(seg(0, 0)), seg(0, 0), 3, WID_FLY_FLAG), -1);
	flush_fcd_cache();

	// Cells 5 and 6 behind their door: no path. Then 1000.0 from the cache until 2.0 seconds of
	// game time have passed since it was last flushed.
	const vms_vector p5 = centre(seg(5, 0)), p6 = centre(seg(6, 0));
	EXPECT_EQ(find_connected_distance(p5, seg(5, 0), p6, seg(6, 0), -1, WID_FLY_FLAG), -1);
	EXPECT_EQ(Connected_segment_distance, 1000);
	GameTime64 = 2 * F1;
	EXPECT_EQ(find_connected_distance(p5, seg(5, 0), p6, seg(6, 0), -1, WID_FLY_FLAG), 1000 * F1);
	EXPECT_EQ(Connected_segment_distance, 1000);
	GameTime64 = 2 * F1 + 1;
	EXPECT_EQ(find_connected_distance(p5, seg(5, 0), p6, seg(6, 0), -1, WID_FLY_FLAG), -1);
	// A flush time in the future flushes too.
	EXPECT_EQ(Last_fcd_flush_time, 2 * F1 + 1);
	GameTime64 = F1;
	EXPECT_EQ(find_connected_distance(p5, seg(5, 0), p6, seg(6, 0), -1, WID_FLY_FLAG), -1);
	EXPECT_EQ(Last_fcd_flush_time, F1);
	EXPECT_EQ(find_connected_distance(p5, seg(5, 0), p5, seg(5, 0), -1, WID_FLY_FLAG), 0);
	EXPECT_EQ(Connected_segment_distance, 0);
}

TEST_F(Geometry, DepthsOfTheIncludedSegments)
{
	load_all(qtools::parse_grid("cells 0..6 0 0\nexit 6 0 0 +x\n"));
	uint8_t depth[MAX_SEGMENTS] = {};
	for (int s = 0; s < 7; ++s)
		depth[s] = s == 5 ? 0 : 1;
	EXPECT_EQ(set_segment_depths(0, depth), 6);
	const uint8_t expected[7] = {1, 2, 3, 4, 5, 0, 1};  // 6 lies beyond the excluded 5
	for (int s = 0; s < 7; ++s)
		EXPECT_EQ(depth[s], expected[s]) << s;
	EXPECT_EQ(set_segment_depths(5, depth), 1);
	for (int s = 0; s < 7; ++s)
		depth[s] = 1;
	EXPECT_EQ(set_segment_depths(6, depth), 8);
}

// Lava marks the segments within exactly five steps; a closed door stops the water's marks.
TEST_F(Geometry, AmbientFlagsReachFiveStepsThroughWhatCanBeSeenPast)
{
	const std::string level = "cells 0..9 0 0\ntexture 0 0 0 -x " + std::to_string(mine_test::LAVA_TEXTURE) +
	                          "\ntexture 9 0 0 +x 7 " + std::to_string(mine_test::WATER_TEXTURE) + "\ndoor 7 0 0 +x\n";
	load_all(qtools::parse_grid(level));
	set_ambient_sound_flags();
	for (int s = 0; s < 10; ++s) {
		EXPECT_EQ((Segment2s[s].s2_flags & S2F_AMBIENT_LAVA) != 0, s <= 5) << s;
		EXPECT_EQ((Segment2s[s].s2_flags & S2F_AMBIENT_WATER) != 0, s >= 8) << s;
	}
	// Opened, the door lets the water's marks through to 9 - 5.
	Walls[0].flags |= WALL_DOOR_OPENED;
	Walls[1].flags |= WALL_DOOR_OPENED;
	set_ambient_sound_flags();
	for (int s = 0; s < 10; ++s)
		EXPECT_EQ((Segment2s[s].s2_flags & S2F_AMBIENT_WATER) != 0, s >= 4) << s;
}

TEST_F(Geometry, RandomPointsStayInTheirSegment)
{
	load_all(qtools::parse_grid("cells 0..2 0..1 0\nmove 1 1 0 3 2 0\nmove 2 1 1 -2 1 3\n"));
	d_rand_seed = 7;
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (int n = 0; n < 50; ++n) {
			vms_vector p;
			pick_random_point_in_seg(p, s);
			EXPECT_EQ(get_seg_masks(p, s, 0, __FILE__, __LINE__).centermask, 0) << s;
		}
}

// A cell squashed flat, and one collapsed to a point, divide by zero nowhere.
TEST_F(Geometry, FlatAndCollapsedCellsAreSafe)
{
	qtools::grid_level g = qtools::parse_grid("cells 0..2 0 0\ncells 5 0 0\n");
	for (int y = 0; y <= 1; ++y)
		for (int z = 0; z <= 1; ++z) {
			g.move_vertex({2, y, z}, {-20 * F1, 0, 0});
			for (int x = 5; x <= 6; ++x)
				g.move_vertex({x, y, z}, {(5 - x) * 20 * F1, -y * 20 * F1, -z * 20 * F1});
		}
	load_all(g);
	for (int s = 0; s < 4; ++s) {
		for (const side &sd : Segments[s].sides)
			EXPECT_TRUE(sd.type >= SIDE_IS_QUAD && sd.type <= SIDE_IS_TRI_13);
		vms_matrix m;
		extract_orient_from_segment(m, &Segments[s]);
		fix dists[6];
		get_side_dists(units(10, 10, 10), s, dists);
		vms_vector p;
		pick_random_point_in_seg(p, s);
		find_point_seg(p, s);
		find_connected_distance_segments(0, s, -1, WID_FLY_FLAG);
	}
	EXPECT_EQ(find_point_seg(units(10, 10, 10), -1), 0);
	EXPECT_EQ(find_point_seg(units(30, 10, 10), -1), 2);  // the flat cell 1 holds nothing
	EXPECT_EQ(find_point_seg(units(30, 10, 10), 1), 2);
}

TEST(GeometryOrder, VertsForNormalSortAndTellTheWinding)
{
	struct row {
		int in[4];
		int sorted[4];
		int negate;
	};
	// The negate flag holds when the two lowest, or the second and third, wind backwards.
	const row rows[] = {
		{{0, 1, 2, 3}, {0, 1, 2, 3}, 0}, {{3, 2, 1, 0}, {0, 1, 2, 3}, 1}, {{10, 4, 7, 1}, {1, 4, 7, 10}, 0},
		{{1, 7, 4, 10}, {1, 4, 7, 10}, 1},
		{{5, 9, 2, 32767}, {2, 5, 9, 32767}, 0}, {{9, 5, 2, 32767}, {2, 5, 9, 32767}, 1},
	};
	for (const row &r : rows) {
		int v[4], negate;
		get_verts_for_normal(r.in[0], r.in[1], r.in[2], r.in[3], &v[0], &v[1], &v[2], &v[3], &negate);
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(v[i], r.sorted[i]);
		EXPECT_EQ(negate, r.negate) << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
	}
}

TEST_F(Geometry, FatalMessagesNameWhatWasAsked)
{
	load_all(qtools::parse_grid("cells 0 0 0\n"));
	Current_level_num = 0;
	Segments[0].sides[4].type = 0;
	EXPECT_EQ(fatal_message_of([] { get_num_faces(&Segments[0].sides[4]); }), "Error: Illegal type = 0\n");
	int n, v[6];
	EXPECT_EQ(fatal_message_of([&] { create_all_vertnum_lists(&n, v, 0, 4); }),
	          "Error: Illegal side type (2), type = 0, segment # = 0, side # = 4\n Please report this bug.\n");
	EXPECT_EQ(fatal_message_of([&] { create_abs_vertex_lists(&n, v, 0, 4, "here.cpp", 12); }),
	          "Error: Illegal side type (3), type = 0, segment # = 0, side # = 4 caller:here.cpp:12\n Please report this bug.\n");
	EXPECT_EQ(fatal_message_of([] { get_seg_masks(at(1, 2, 3), 1, 4, "there.cpp", 34); }),
	          "Error: segnum == 1 (0) in get_seg_masks() \ncheckp: 1,2,3, rad: 4 \nfrom file: there.cpp, line: 34 \nMission:  "
	          "(0) \nPlease report this bug.\n");
	// With a mission loaded, its name.
	mission m{};
	std::snprintf(m.mission_name, sizeof m.mission_name, "%s", "Deep Shafts");
	Current_mission = &m;
	Current_level_num = 3;
	const std::string named = fatal_message_of([] { get_seg_masks(at(1, 2, 3), 1, 4, "there.cpp", 34); });
	Current_mission = nullptr;
	EXPECT_NE(named.find("\nMission: Deep Shafts (3) \n"), std::string::npos) << named;
	fix d[6];
	EXPECT_EQ(fatal_message_of([&] { get_side_dists(at(0, 0, 0), -1, d); }), "Error: segnum == -1 in get_seg_dists()");
}

} // namespace
