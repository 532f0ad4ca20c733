// The cast and the object update on mines of about 100, 1000 and 9000 segments that share the
// layout around the measured area: a block 12 cells long whose middle three by three rows are
// the same in every size. A ray along the middle row through 10 segments, a sphere along it, and
// object_move_all with 100 bouncing physics robots (no AI) and the ship in that area; and a
// crowded case, 100 robots packed into 20 segments of the smallest mine bumping each other
// through the collisions. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../figures.h"
#include "bench_mine.h"
#include "audio/digi.h"
#include "data/texmerge.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "world/collide.h"
#include "world/fvi.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_update.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;

constexpr int LENGTH = 12;
constexpr int CELL = 20;

struct mine_size {
	int y, z;  // the block is LENGTH x y x z; the measured rows are the middle three in y and z
	int segments() const { return LENGTH * y * z; }
	std::string name() const { return "m" + std::to_string(segments()) + ".rl2"; }
};

constexpr mine_size SIZES[] = {{3, 3}, {9, 9}, {25, 30}};

vms_vector point(double x, double y, double z)
{
	return {static_cast<fix>(x * F1_0), static_cast<fix>(y * F1_0), static_cast<fix>(z * F1_0)};
}

// Nanoseconds per cast, best of five rounds.
double time_cast(const vms_vector &p0, int seg, const vms_vector &p1, fix rad, int *segs)
{
	fvi_query fq{&p0, &p1, seg, rad, -1, nullptr, FQ_GET_SEGLIST};
	fvi_info hit{};
	double best = 1e300;
	for (int round = 0; round < 5; ++round) {
		const auto t = clock_type::now();
		for (int i = 0; i < 2000; ++i)
			find_vector_intersection(&fq, &hit);
		best = std::min(best, nanoseconds_since(t) / 2000);
	}
	*segs = hit.n_segs;
	return best;
}

// Collisions make sounds: they go nowhere.
class silent_backend final : public digi_backend {
public:
	int init() override { return 0; }
	void close() override {}
	void reset() override {}
	void set_channel_volume(int, fix) override {}
	void set_channel_pan(int, int) override {}
	int start_sound(short, fix, int, int, int, int, int) override { return -1; }
	void stop_sound(int) override {}
	void end_sound(int) override {}
	int is_sound_playing(int) override { return 0; }
	int is_channel_playing(int) override { return 0; }
	void stop_all_channels() override {}
	void set_digi_volume(fix) override {}
};

} // namespace

int main()
{
	silent_backend silent;
	digi_select_backend(&silent);
	char tmpl[] = "/tmp/q-bench-physics-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<qtools::hog_file> files;
	for (const mine_size &s : SIZES) {
		qtools::grid_level g(CELL);
		g.seed = 5;
		for (int z = 0; z < s.z; ++z)
			for (int y = 0; y < s.y; ++y)
				for (int x = 0; x < LENGTH; ++x)
					g.add_cell({x, y, z});
		qtools::level_options o;
		o.list_fields = false;
		files.push_back({s.name(), g.write(o).bytes});
	}
	if (!bench_mine::mount_with_levels(dir, files))
		return 1;
	texmerge_init(10);

	std::printf("%-10s %18s %18s %22s\n", "segments", "ray, 10 segments", "sphere, 10 segs", "object_move_all, 101");
	for (const mine_size &s : SIZES) {
		if (!bench_mine::read_level(s.name()))
			return 1;
		// The middle row's cells in y and z; the ray runs from the middle of cell 1 to that of 11.
		const int my = s.y / 2, mz = s.z / 2;
		const double cy = (my + 0.5) * CELL, cz = (mz + 0.5) * CELL;
		const int start = find_point_seg(point(1.5 * CELL, cy, cz), -1);
		int ray_segs = 0, sphere_segs = 0;
		const double ray_ns = time_cast(point(1.5 * CELL, cy, cz), start, point(11.5 * CELL, cy + 3, cz - 2), 0, &ray_segs);
		const double sphere_ns =
		    time_cast(point(1.5 * CELL, cy, cz), start, point(11.5 * CELL, cy + 3, cz - 2), 4 * F1_0, &sphere_segs);

		// 100 bouncing robots and the ship in the three by three rows about the middle one.
		init_objects();
		d_srand(7);
		auto random_point = [&](int k) {
			return point((0.5 + k % LENGTH) * CELL + (d_rand() % 9 - 4), (my - 1 + k / LENGTH % 3 + 0.5) * CELL + (d_rand() % 9 - 4),
			             (mz - 1 + k / (3 * LENGTH) % 3 + 0.5) * CELL + (d_rand() % 9 - 4));
		};
		for (int k = 0; k < 100; ++k) {
			const vms_vector p = random_point(k);
			const int n = obj_create(OBJ_ROBOT, 0, find_point_seg(p, -1), p, nullptr, 3 * F1_0, CT_NONE, MT_PHYSICS, RT_NONE);
			if (n < 0)
				return 1;
			physics_info &pi = Objects[n].mtype.phys_info;
			pi.mass = 4 * F1_0;
			pi.flags = PF_BOUNCE;
			pi.velocity = point(d_rand() % 61 - 30, d_rand() % 61 - 30, d_rand() % 61 - 30);
		}
		object &ship = *ConsoleObject;
		ship.pos = random_point(50);
		ship.orient = vmd_identity_matrix;
		ship.control_type = CT_NONE;
		obj_relink(0, find_point_seg(ship.pos, -1));
		ship.mtype.phys_info.velocity = point(25, 5, 0);
		FrameTime = F1_0 / 30;
		for (int f = 0; f < 60; ++f)  // settle
			object_move_all();
		double move_ns = 1e300;
		for (int round = 0; round < 5; ++round) {
			const auto t = clock_type::now();
			for (int f = 0; f < 100; ++f) {
				object_move_all();
				GameTime64 += FrameTime;
			}
			move_ns = std::min(move_ns, nanoseconds_since(t) / 100);
		}
		std::printf("%-10d %9.2f us (%2d) %9.2f us (%2d) %15.3f ms/frame\n", Num_segments, ray_ns / 1000, ray_segs,
		            sphere_ns / 1000, sphere_segs, move_ns / 1e6);
	}

	// The crowd: 100 robots in the middle row's first 10 cells and the row above them, each of
	// them meeting others every frame.
	if (!bench_mine::read_level(SIZES[0].name()))
		return 1;
	{
		init_objects();
		d_srand(11);
		const mine_size &s = SIZES[0];
		const int my = s.y / 2, mz = s.z / 2;
		std::vector<int> crowd_segments;
		for (int k = 0; k < 100; ++k) {
			const int cell = k % 20;
			const vms_vector p = point((0.5 + cell % 10) * CELL + (d_rand() % 13 - 6), (my + cell / 10 + 0.5) * CELL + (d_rand() % 13 - 6),
			                           (mz + 0.5) * CELL + (d_rand() % 13 - 6));
			const int seg = find_point_seg(p, -1);
			const int n = seg < 0 ? -1 : obj_create(OBJ_ROBOT, 0, seg, p, nullptr, 3 * F1_0, CT_NONE, MT_PHYSICS, RT_NONE);
			if (n < 0)
				return 1;
			if (std::find(crowd_segments.begin(), crowd_segments.end(), seg) == crowd_segments.end())
				crowd_segments.push_back(seg);
			object &robot = Objects[n];
			robot.shields = 1000000 * F1_0;  // bumps hurt: none may die during the runs
			physics_info &pi = robot.mtype.phys_info;
			pi.mass = 4 * F1_0;
			pi.flags = PF_BOUNCE;
			pi.velocity = point(d_rand() % 41 - 20, d_rand() % 41 - 20, d_rand() % 41 - 20);
		}
		object &ship = *ConsoleObject;
		ship.pos = point(10.5 * CELL, (my + 0.5) * CELL, (mz + 0.5) * CELL);
		ship.control_type = CT_NONE;
		obj_relink(0, find_point_seg(ship.pos, -1));
		FrameTime = F1_0 / 30;
		std::vector<double> per_frame_ms;
		for (int round = 0; round < 7; ++round) {
			const auto t = clock_type::now();
			for (int f = 0; f < 100; ++f) {
				object_move_all();
				GameTime64 += FrameTime;
			}
			per_frame_ms.push_back(nanoseconds_since(t) / 100 / 1e6);
		}
		std::printf("crowded: 100 robots in %zu segments, object_move_all %s\n", crowd_segments.size(),
		            bench::spread_text(bench::spread_of(per_frame_ms), 3, "ms/frame").c_str());
	}
	digi_select_backend(nullptr);
	texmerge_close();
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
