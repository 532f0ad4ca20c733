// The ray and sphere cast on builder mines: seeded rays and spheres in a corridor against a
// model computed in double precision here; the cases the cast must get right as one table
// (one segment, sliding at the radius, doors, the grate's holes and bars, a grazed vertex, robot
// against robot, an end in no segment, points against walls); the steps with their refusals;
// the sphere-in-wall test; and a hash of 1,000 seeded casts that every build must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "combat/laser.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "fatal.h"
#include "game/gametime.h"
#include "flight_fixture.h"
#include "world/collide.h"
#include "world/fvi.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/wall.h"

namespace {

using namespace flight_test;

class Cast : public flight_test::world {};

// The corridor of the seeded casts: ten cells of 20 units along x.
constexpr double CELL = 20, LENGTH = 200;

struct oracle_hit {
	bool wall;
	dvec point;
	int side;  // the wall's side
	int seg;   // the cell the point lies in
	int side_seg_near;  // a neighbouring cell whose coplanar face lies within the radius, else seg
	bool ambiguous;  // near a cell boundary, two walls at once, or the end within the plane tolerance
};

// Where a sphere of radius r moving from p0 to p1 meets the corridor's walls: where its centre
// leaves the box shrunk by r.
oracle_hit corridor_oracle(const dvec &p0, const dvec &p1, double r)
{
	const double lo[3] = {r, r, r}, hi[3] = {LENGTH - r, CELL - r, CELL - r};
	const double a[3] = {p0.x, p0.y, p0.z}, b[3] = {p1.x, p1.y, p1.z};
	// The side whose plane bounds each axis at its low and high end.
	static const int low_side[3] = {0, 3, 5}, high_side[3] = {2, 1, 4};
	double t_best = 1, t_second = 2;
	int side = -1;
	for (int k = 0; k < 3; ++k) {
		const double d = b[k] - a[k];
		double t = 2;
		int s = -1;
		if (d < 0 && b[k] < lo[k]) {
			t = (lo[k] - a[k]) / d;
			s = low_side[k];
		} else if (d > 0 && b[k] > hi[k]) {
			t = (hi[k] - a[k]) / d;
			s = high_side[k];
		}
		if (t < t_best) {
			t_second = t_best;
			t_best = t;
			side = s;
		} else if (t < t_second)
			t_second = t;
	}
	oracle_hit h{};
	h.wall = side != -1;
	h.point = h.wall ? dvec{a[0] + (b[0] - a[0]) * t_best, a[1] + (b[1] - a[1]) * t_best, a[2] + (b[2] - a[2]) * t_best} : p1;
	h.side = side;
	h.seg = std::clamp(static_cast<int>(std::floor(h.point.x / CELL)), 0, 9);
	const double frac = h.point.x / CELL - std::floor(h.point.x / CELL);
	// The face of the next cell in the same plane counts the sphere as touching its edge.
	h.side_seg_near = h.seg;
	if (frac * CELL < r + 0.01)
		h.side_seg_near = std::max(h.seg - 1, 0);
	else if ((1 - frac) * CELL < r + 0.01)
		h.side_seg_near = std::min(h.seg + 1, 9);
	const double len = dist(p0, p1);
	// Where the engine's plane tolerance (250 raw) or rounding could tell otherwise.
	double nearest_plane = 1e9;
	for (int k = 0; k < 3; ++k)
		nearest_plane = std::min({nearest_plane, std::fabs(b[k] - lo[k]), std::fabs(b[k] - hi[k])});
	h.ambiguous = (frac * CELL < 0.01 || (1 - frac) * CELL < 0.01) || (h.wall && (t_second - t_best) * len < 0.01) ||
	              nearest_plane < 0.01;
	return h;
}

TEST_F(Cast, SeededRaysAndSpheresInACorridorMeetTheWallsWhereTheModelSays)
{
	build("size 20\ncells 0..9 0 0\n");
	std::mt19937 rng(21);
	std::uniform_real_distribution<double> unit(0, 1);
	int checked = 0, walls = 0;
	for (int i = 0; i < 1000; ++i) {
		const double r = i % 2 ? 0 : 0.5 + 3.5 * unit(rng);
		const double m = r + 0.05;
		const dvec p0{m + (LENGTH - 2 * m) * unit(rng), m + (CELL - 2 * m) * unit(rng), m + (CELL - 2 * m) * unit(rng)};
		// Mostly along the corridor, some across it; up to 120 units long.
		const double len = 1 + 119 * unit(rng);
		dvec d{unit(rng) - 0.5, (unit(rng) - 0.5) * 0.6, (unit(rng) - 0.5) * 0.6};
		const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
		const dvec p1{p0.x + d.x / n * len, p0.y + d.y / n * len, p0.z + d.z / n * len};
		const vms_vector f0 = at(p0.x, p0.y, p0.z), f1 = at(p1.x, p1.y, p1.z);
		const oracle_hit o = corridor_oracle(of(f0), of(f1), to_units(units(r)));
		const int start = static_cast<int>(p0.x / CELL);
		const fvi_info h = cast(f0, start, f1, units(r), -1, FQ_GET_SEGLIST);
		SCOPED_TRACE(testing::Message() << "cast " << i << " from " << p0.x << "," << p0.y << "," << p0.z << " to " << p1.x
		                                << "," << p1.y << "," << p1.z << " radius " << r);
		if (o.ambiguous)
			continue;
		++checked;
		walls += o.wall;
		ASSERT_EQ(h.hit_type, o.wall ? HIT_WALL : HIT_NONE);
		ASSERT_LT(dist(of(h.hit_pnt), o.point), 1.0 / 256);
		ASSERT_EQ(h.hit_seg, o.seg);
		// The segments passed, in order along the corridor.
		ASSERT_GE(h.n_segs, 1);
		const int step = o.seg >= start ? 1 : -1;
		ASSERT_EQ(h.n_segs, std::abs(o.seg - start) + 1);
		for (int k = 0; k < h.n_segs; ++k)
			ASSERT_EQ(h.seglist[k], start + step * k);
		if (o.wall) {
			ASSERT_EQ(h.hit_side, o.side);
			ASSERT_TRUE(h.hit_side_seg == o.seg || h.hit_side_seg == o.side_seg_near) << h.hit_side_seg;
			// The normal of a side points into its segment.
			const vms_vector &nrm = Segments[h.hit_side_seg].sides[o.side].normals[0];
			EXPECT_EQ(h.hit_wallnorm.x, nrm.x);
			EXPECT_EQ(h.hit_wallnorm.y, nrm.y);
			EXPECT_EQ(h.hit_wallnorm.z, nrm.z);
		}
	}
	EXPECT_GT(checked, 900);
	EXPECT_GT(walls, 300);
	EXPECT_LT(walls, checked - 100);
}

constexpr const char *CORRIDOR = "size 20\ncells 0..9 0 0\n";
// A 2 x 2 x 2 block without its far cell: the walls around the missing cell meet in a vertex
// that points into the mine at (20, 20, 20), along edges that point into it too.
constexpr const char *BLOCK7 = "size 20\ncells 0..1 0..1 0\ncells 0..1 0 1\ncells 0 1 1\n";

struct cast_case {
	const char *name;
	const char *level;
	std::function<void()> run;
};

void PrintTo(const cast_case &c, std::ostream *os)
{
	*os << c.name;
}

void expect_at(const vms_vector &p, double x, double y, double z)
{
	EXPECT_LT(dist(of(p), {x, y, z}), 1.0 / 256) << to_units(p.x) << " " << to_units(p.y) << " " << to_units(p.z);
}

const cast_case cast_cases[] = {
	{"OneSegment", CORRIDOR,
	 [] {
		 const fvi_info h = Cast::cast(at(5, 5, 5), 0, at(15, 12, 18), 0, -1, FQ_GET_SEGLIST);
		 EXPECT_EQ(h.hit_type, HIT_NONE);
		 EXPECT_EQ(h.hit_seg, 0);
		 expect_at(h.hit_pnt, 15, 12, 18);
		 ASSERT_EQ(h.n_segs, 1);
		 EXPECT_EQ(h.seglist[0], 0);
	 }},
	{"SlidesAlongAWallAtTheRadius", CORRIDOR,
	 [] {
		 // At the radius, and 200 raw closer (within the plane tolerance of 250): no hit.
		 for (fix y : {units(2), units(2) - 200}) {
			 const fix z = units(10);
			 const fvi_info h = Cast::cast({units(5), y, z}, 0, {units(55), y, z}, units(2));
			 EXPECT_EQ(h.hit_type, HIT_NONE) << y;
			 EXPECT_EQ(h.hit_seg, 2);
		 }
		 // Ending a hundredth below the radius touches the floor.
		 const fvi_info h = Cast::cast(at(5, 2, 10), 0, at(55, 1.99, 10), units(2));
		 EXPECT_EQ(h.hit_type, HIT_WALL);
		 EXPECT_EQ(h.hit_side, 3);
	 }},
	{"ClosedAndOpenDoor", "size 20\ncells 0..9 0 0\ndoor 1 0 0 +x\n",
	 [] {
		 const int w = Segments[1].sides[2].wall_num;
		 ASSERT_EQ(Walls[w].type, WALL_DOOR);
		 fvi_info h = Cast::cast(at(30, 10, 10), 1, at(70, 10, 10), 0);
		 EXPECT_EQ(h.hit_type, HIT_WALL);
		 EXPECT_EQ(h.hit_side, 2);
		 EXPECT_EQ(h.hit_side_seg, 1);
		 EXPECT_EQ(h.hit_seg, 1);
		 expect_at(h.hit_pnt, 40, 10, 10);
		 EXPECT_EQ(h.hit_wallnorm.x, -F1_0);
		 EXPECT_EQ(h.hit_wallnorm.y, 0);
		 Walls[w].flags |= WALL_DOOR_OPENED;
		 h = Cast::cast(at(30, 10, 10), 1, at(70, 10, 10), 0);
		 EXPECT_EQ(h.hit_type, HIT_NONE);
		 EXPECT_EQ(h.hit_seg, 3);
	 }},
	{"GrateHolesPassAndBarsStop", "size 20\ncells 0..9 0 0\nwall 0 0 0 +x closed\ntexture 0 0 0 +x 20\n",
	 [] {
		 ASSERT_EQ(Walls[Segments[0].sides[2].wall_num].type, WALL_CLOSED);
		 ASSERT_EQ(Segments[0].sides[2].tmap_num, mine_test::TRANSPARENT_TEXTURE);
		 // Texel column 4 and row 4 lie between bars; column 8 is a bar.
		 const vms_vector hole = Cast::point_at_uv(0, 2, 4.5 / 64, 4.5 / 64);
		 const vms_vector bar = Cast::point_at_uv(0, 2, 8.5 / 64, 4.5 / 64);
		 auto through = [](const vms_vector &p, int flags) {
			 return Cast::cast({p.x - units(10), p.y, p.z}, 0, {p.x + units(10), p.y, p.z}, 0, -1, flags);
		 };
		 EXPECT_EQ(through(hole, FQ_TRANSPOINT).hit_type, HIT_NONE);
		 EXPECT_EQ(through(hole, FQ_TRANSPOINT).hit_seg, 1);
		 EXPECT_EQ(through(hole, 0).hit_type, HIT_WALL);
		 EXPECT_EQ(through(bar, FQ_TRANSPOINT).hit_type, HIT_WALL);
		 EXPECT_EQ(through(bar, FQ_TRANSWALL).hit_type, HIT_NONE);
		 // A super-transparent overlay: its middle (254) is cut through the base, its frame stops.
		 Segments[0].sides[2].tmap_num = 1;
		 Segments[0].sides[2].tmap_num2 = mine_test::SUPER_TRANSPARENT_TEXTURE;
		 EXPECT_EQ(through(Cast::point_at_uv(0, 2, 0.5, 0.5), FQ_TRANSPOINT).hit_type, HIT_NONE);
		 EXPECT_EQ(through(Cast::point_at_uv(0, 2, 0.5, 0.5 / 64), FQ_TRANSPOINT).hit_type, HIT_WALL);
	 }},
	{"AGrazedVertexIsNoHitAnEdgeIs", BLOCK7,
	 [] {
		 // Near the vertex: within the radius of it and of the planes of the three walls, but
		 // beside every face.
		 fvi_info h = Cast::cast(at(10, 17, 17), 0, at(19.6, 19.6, 19.6), units(2.5));
		 EXPECT_EQ(h.hit_type, HIT_NONE);
		 EXPECT_EQ(h.hit_seg, 0);
		 // The same approach to the middle of an edge of the missing cell.
		 h = Cast::cast(at(10, 17, 30), find_point_seg(at(10, 17, 30), 0), at(19.6, 19.6, 30), units(2.5));
		 EXPECT_EQ(h.hit_type, HIT_WALL);
	 }},
	{"ARobotIsNotStoppedByARobot", CORRIDOR,
	 [] {
		 const int a = Cast::place(OBJ_ROBOT, 0, at(10, 10, 10), units(2.5));
		 const int b = Cast::place(OBJ_ROBOT, 0, at(30, 10, 10), units(2.5));
		 fvi_info h = Cast::cast(at(10, 10, 10), 0, at(50, 10, 10), units(2.5), a, FQ_CHECK_OBJS);
		 EXPECT_EQ(h.hit_type, HIT_NONE);
		 // A player's ship on the same path meets the robot where the two spheres touch.
		 obj_delete(a);
		 const int p = Cast::place(OBJ_PLAYER, 0, at(10, 10, 10), units(2.5));
		 h = Cast::cast(at(10, 10, 10), 0, at(50, 10, 10), units(2.5), p, FQ_CHECK_OBJS);
		 EXPECT_EQ(h.hit_type, HIT_OBJECT);
		 EXPECT_EQ(h.hit_object, b);
		 const double reach = to_units(check_vector_to_object(h.hit_pnt, at(10, 10, 10), at(50, 10, 10), units(2.5),
		                                                       &Objects[b], &Objects[p]));
		 EXPECT_NEAR(reach, 20 - (Robot_info[0].attack_type ? 2.5 * 3 / 4 : 2.5) - 2.5, 1.0 / 256);
	 }},
	{"AShotPassesItsParent", CORRIDOR,
	 [] {
		 const int r = Cast::place(OBJ_ROBOT, 0, at(30, 10, 10), units(2.5));
		 const int w = Cast::place(OBJ_WEAPON, 0, at(10, 10, 10), units(1));
		 Objects[w].ctype.laser_info.parent_type = OBJ_ROBOT;
		 Objects[w].ctype.laser_info.parent_num = static_cast<int16_t>(r);
		 Objects[w].ctype.laser_info.parent_signature = Objects[r].signature;
		 EXPECT_EQ(Cast::cast(at(10, 10, 10), 0, at(50, 10, 10), units(1), w, FQ_CHECK_OBJS).hit_type, HIT_NONE);
		 Objects[w].ctype.laser_info.parent_signature = Objects[r].signature + 1;  // the slot's next incarnation
		 EXPECT_EQ(Cast::cast(at(10, 10, 10), 0, at(50, 10, 10), units(1), w, FQ_CHECK_OBJS).hit_type, HIT_OBJECT);
	 }},
	{"AHitKeepsTheSideWhoseNormalItGives", "size 20\ncells 0 0 0..2\n",
	 [] {
		 // The +x wall of the middle cell is met first; through the open +z side the next cell's
		 // floor is met farther on, and must not leave its side behind.
		 const fvi_info h = Cast::cast(at(17, 10, 30), 1, at(22, 10 - 25 * 8.0 / 15, 55), units(2));
		 EXPECT_EQ(h.hit_type, HIT_WALL);
		 EXPECT_EQ(h.hit_side, 2);
		 EXPECT_EQ(h.hit_side_seg, 1);
		 EXPECT_EQ(h.hit_seg, 1);
		 EXPECT_EQ(h.hit_wallnorm.x, -F1_0);
		 expect_at(h.hit_pnt, 18, 10 - 5 * 8.0 / 15, 35);
	 }},
	{"AnEndInNoSegment", "size 20\ncells 0 0 0\ncells 2 0 0\n",
	 [] {
		 // The first cell's +x side leads to a cell that does not touch it: the gap between lies
		 // in no segment, and no wall stands in the way.
		 Segments[0].children[2] = 1;
		 Segments[1].children[0] = 0;
		 const fvi_info h = Cast::cast(at(10, 10, 10), 0, at(30, 10, 10), units(1));
		 EXPECT_EQ(h.hit_type, HIT_NONE);
		 EXPECT_EQ(h.hit_seg, -1);
	 }},
	{"FireballsAndHostagesMeetWallsAsPoints", CORRIDOR,
	 [] {
		 for (uint8_t type : {OBJ_FIREBALL, OBJ_HOSTAGE, OBJ_ROBOT}) {
			 const int o = Cast::place(type, 0, at(10, 10, 10), units(3));
			 // Down to 1 unit above the floor: a sphere of 3 reaches into it, a point does not.
			 const fvi_info h = Cast::cast(at(10, 10, 10), 0, at(10, 1, 10), units(3), o);
			 EXPECT_EQ(h.hit_type, type == OBJ_ROBOT ? HIT_WALL : HIT_NONE) << int{type};
			 expect_at(h.hit_pnt, 10, type == OBJ_ROBOT ? 3 : 1, 10);
			 obj_delete(o);
		 }
	 }},
};

class CastCase : public Cast, public ::testing::WithParamInterface<cast_case> {};

TEST_P(CastCase, Holds)
{
	build(GetParam().level);
	park_console();
	GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Cases, CastCase, ::testing::ValuesIn(cast_cases),
                         [](const ::testing::TestParamInfo<cast_case> &i) { return std::string(i.param.name); });

TEST_F(Cast, TextureCoordinatesOfAHitPointFollowTheSidesCorners)
{
	// A wall keeps the side's coordinates in the level; a sloped cell's sides are parallelograms.
	build("size 20\ncells 0..2 0 0\nslope x 1 2 8\nwall 0 0 0 +x closed\nwall 1 0 0 +x closed\n");
	const struct {
		int seg, side;
		double u, v;
	} rows[] = {{0, 2, 0.5, 0.5}, {0, 2, 0.1, 0.9}, {0, 2, 4.5 / 64, 60.5 / 64}, {1, 2, 0.25, 0.75}, {1, 3, 0.3, 0.6},
	            {1, 1, 0.9, 0.2}, {0, 2, -0.25, 1.5}};
	for (const auto &r : rows) {
		fix u = -1, v = -1, l = -1;
		find_hitpoint_uv(&u, &v, &l, point_at_uv(r.seg, r.side, r.u, r.v), r.seg, r.side, 0);
		EXPECT_NEAR(to_units(u), r.u, 1.0 / 2048) << r.seg << " " << r.side << " " << r.u << " " << r.v;
		EXPECT_NEAR(to_units(v), r.v, 1.0 / 2048) << r.seg << " " << r.side << " " << r.u << " " << r.v;
		EXPECT_EQ(l, Segments[r.seg].sides[r.side].uvls[0].l);  // every corner carries the cell's light
	}
	// A segment outside the mine, and a face whose corners lie on one line, give 0.
	fix u = -1, v = -1;
	find_hitpoint_uv(&u, &v, nullptr, at(20, 10, 10), Highest_segment_index + 1, 2, 0);
	EXPECT_EQ(u, 0);
	EXPECT_EQ(v, 0);
	const segment &seg = Segments[0];
	Vertices[seg.verts[Side_to_verts[2][2]]] = Vertices[seg.verts[Side_to_verts[2][1]]];
	u = v = -1;
	find_hitpoint_uv(&u, &v, nullptr, at(20, 10, 10), 0, 2, 0);
	EXPECT_EQ(u, 0);
	EXPECT_EQ(v, 0);
}

TEST_F(Cast, ATextureWithoutPixelsOrSizeIsSolid)
{
	build("size 20\ncells 0..1 0 0\nwall 0 0 0 +x closed\ntexture 0 0 0 +x 20\n");
	const vms_vector hole = point_at_uv(0, 2, 4.5 / 64, 4.5 / 64);
	ASSERT_EQ(check_trans_wall(hole, 0, 2, 0), 1);
	grs_bitmap &bm = GameBitmaps[Textures[mine_test::TRANSPARENT_TEXTURE].index];
	for (auto [w, h] : {std::pair{0, 64}, std::pair{64, 0}}) {
		const int16_t keep_w = bm.bm_w, keep_h = bm.bm_h;
		bm.bm_w = static_cast<int16_t>(w);
		bm.bm_h = static_cast<int16_t>(h);
		EXPECT_EQ(check_trans_wall(hole, 0, 2, 0), 0) << w << "x" << h;
		bm.bm_w = keep_w;
		bm.bm_h = keep_h;
	}
	// Without merge entries an overlaid side has no merged picture: solid.
	Segments[0].sides[2].tmap_num2 = mine_test::SUPER_TRANSPARENT_TEXTURE;
	texmerge_init(0);
	EXPECT_EQ(check_trans_wall(point_at_uv(0, 2, 0.5, 0.5), 0, 2, 0), 0);
}

TEST_F(Cast, FaceTestsOnSegmentMinusOneAreFatal)
{
	build(CORRIDOR);
	vms_vector out;
	const vms_vector p0 = at(10, 10, 10), p1 = at(30, 10, 10);
	EXPECT_EQ(fatal_message_of([&] { check_line_to_face(out, p0, p1, -1, 2, 0, 4, 0); }),
	          "Error: segnum == -1 in check_line_to_face()");
	EXPECT_EQ(fatal_message_of([&] { special_check_line_to_face(out, p0, p1, -1, 2, 0, 4, 0); }),
	          "Error: segnum == -1 in special_check_line_to_face()");
	EXPECT_EQ(fatal_message_of([&] { sphere_intersects_wall(p0, -1, units(1), nullptr, nullptr, nullptr); }),
	          "Error: segnum == -1 in sphere_intersects_wall()");
}

TEST_F(Cast, BadStartsAreReportedAsSuch)
{
	build(CORRIDOR);
	fvi_info h = cast(at(10, 10, 10), Highest_segment_index + 1, at(30, 10, 10), 0);
	EXPECT_EQ(h.hit_type, HIT_BAD_P0);
	EXPECT_EQ(h.hit_seg, 0);
	EXPECT_EQ(h.hit_side_seg, -1);
	h = cast(at(30, 10, 10), 0, at(50, 10, 10), 0);  // the start lies in segment 1
	EXPECT_EQ(h.hit_type, HIT_BAD_P0);
	EXPECT_EQ(h.hit_seg, 0);
	expect_at(h.hit_pnt, 30, 10, 10);
}

TEST_F(Cast, ASphereReachesIntoWallsThroughOpenSidesOnly)
{
	build("size 20\ncells 0..2 0 0\ncells 2 1 0\n");
	park_console();
	struct row {
		double x, y, z, size;
		int hit, seg, side;
	};
	const row rows[] = {
		{10, 1.5, 10, 2, 1, 0, 3},   // into the floor
		{19, 10, 10, 2, 0, -1, -1},  // into the next cell only
		{35, 10, 1, 2, 1, 1, 5},     // the -z wall of its own cell
		{39, 10, 1, 2, 1, 2, 5},     // the next cell's, reached first through the open side
		{21, 19, 10, 3, 1, 0, 1},    // the previous cell's ceiling, through the open side first
		{19, 19, 10, 3, 1, 0, 1},    // its own ceiling, before the open side
		{45, 19, 10, 3, 0, -1, -1},  // up into the cell above: open
	};
	for (const row &r : rows) {
		const int o = place(OBJ_ROBOT, 0, at(r.x, r.y, r.z), units(r.size));
		int seg = -1, side = -1, face = -1;
		for (int twice = 0; twice < 2; ++twice)  // the visited list is cleared each time
			EXPECT_EQ(object_intersects_wall_d(&Objects[o], &seg, &side, &face), r.hit) << r.x << " " << r.y << " " << r.z;
		EXPECT_EQ(object_intersects_wall(&Objects[o]), r.hit);
		if (r.hit) {
			EXPECT_EQ(seg, r.seg);
			EXPECT_EQ(side, r.side);
			EXPECT_EQ(face, 0);
		}
		obj_delete(o);
	}
}

// A sphere whose centre lies in a face's plane beyond one of its edges touches the edge exactly
// when the centre lies within its radius of it; past the edge's ends only a corner is near,
// which counts as no touch. Seeded centres on both sides of the radius, near and far.
TEST_F(Cast, ASphereBesideAFaceTouchesItsEdgeOnlyWithinItsRadius)
{
	build("size 20\ncells 0 0 0\n");
	constexpr int FLOOR = 3;
	int num_faces, vertex_list[6];
	create_abs_vertex_lists(&num_faces, vertex_list, 0, FLOOR, __FILE__, __LINE__);
	ASSERT_EQ(num_faces, 1);
	std::mt19937 rng(11);
	std::uniform_real_distribution<double> unit(0, 1);
	int touched = 0, missed = 0;
	for (int i = 0; i < 4000; ++i) {
		const double rad = 0.25 + 4.75 * unit(rng);
		// Beyond the +x edge (x = 20), up to ten radii out, along it or past its ends.
		const double out = rad * 10 * unit(rng) * unit(rng), along = -5 + 30 * unit(rng);
		const int itype = check_sphere_to_face(at(20 + out, 0, along), 0, FLOOR, 0, 4, units(rad), vertex_list);
		const bool beside = along > 0.01 && along < 19.99, past_ends = along < -0.01 || along > 20.01;
		if (beside && out < rad - 0.01) {
			EXPECT_EQ(itype, IT_EDGE) << out << " from the edge, radius " << rad;
			++touched;
		} else if (past_ends || out > rad + 0.01) {
			EXPECT_EQ(itype, IT_NONE) << out << " from the edge at " << along << ", radius " << rad;
			++missed;
		}
	}
	EXPECT_GT(touched, 500);
	EXPECT_GT(missed, 500);
}

// A level of bends, slopes, a door, a grate and robots, and 1,000 casts from it, hashed: every
// build, with every compiler, must give the same bits.
TEST_F(Cast, SeededCastsHashTheSameInEveryBuild)
{
	build("size 20\ncells 0..5 0 0\ncells 2..3 1 0\ncells 5 1..2 0\ncells 0 0 1..2\nslope z 1 3 6\nmove 4 1 0 2 -3 1\n"
	      "wall 1 0 0 +x door\nwall 3 0 0 +x closed\ntexture 3 0 0 +x 20\n");
	park_console();
	d_srand(4321);
	for (int i = 0; i < 12; ++i) {
		const int seg = d_rand() % (Highest_segment_index + 1);
		vms_vector c;
		compute_segment_center(c, &Segments[seg]);
		place(i % 3 ? OBJ_ROBOT : OBJ_POWERUP, 0, c, units(1.5 + (d_rand() % 4)));
	}
	uint64_t hash = 1469598103934665603ull;
	auto mix = [&hash](int64_t v) {
		for (int b = 0; b < 8; ++b) {
			hash ^= static_cast<uint64_t>(v >> (8 * b)) & 0xff;
			hash *= 1099511628211ull;
		}
	};
	for (int i = 0; i < 1000; ++i) {
		const int seg = d_rand() % (Highest_segment_index + 1);
		vms_vector p0, p1;
		pick_random_point_in_seg(p0, seg);
		p1 = {p0.x + (d_rand() - 16384) * 200, p0.y + (d_rand() - 16384) * 100, p0.z + (d_rand() - 16384) * 200};
		const fix rad = i % 3 == 0 ? 0 : d_rand() * 8;
		const int flags = (i % 5 == 0 ? FQ_CHECK_OBJS : 0) | (i % 7 == 0 ? FQ_TRANSPOINT : 0) | FQ_GET_SEGLIST;
		const fvi_info h = cast(p0, seg, p1, rad, -1, flags);
		for (int64_t v : {int64_t{h.hit_type}, int64_t{h.hit_pnt.x}, int64_t{h.hit_pnt.y}, int64_t{h.hit_pnt.z},
		                  int64_t{h.hit_seg}, int64_t{h.hit_side}, int64_t{h.hit_side_seg}, int64_t{h.hit_object},
		                  int64_t{h.hit_wallnorm.x}, int64_t{h.hit_wallnorm.y}, int64_t{h.hit_wallnorm.z}, int64_t{h.n_segs}})
			mix(v);
		for (int k = 0; k < h.n_segs; ++k)
			mix(h.seglist[k]);
	}
	// A deliberate change of the cast changes this value; a difference between builds is a fault.
	EXPECT_EQ(hash, 0x1000bbc4dfc09de4u) << std::hex << hash;
}

} // namespace
