// The cast and the object update on mines of about 100, 1000 and 9000 segments that share the
// layout around the measured area: a block 12 cells long whose middle three by three rows are
// the same in every size. A ray along the middle row through 10 segments, a sphere along it, and
// object_move_all with 100 bouncing physics robots (no AI) and the ship in that area; and a
// crowded case, 100 robots packed into 20 segments of each mine bumping each other through the
// collisions. Sounds go to a back end that plays nothing. Each figure is the smallest, median and
// largest of five runs; the aims (a ray through 10 segments within 10 us, object_move_all within
// 0.25 ms a frame on the 1000-segment mine, the crowd too, each within 20 % across the sizes) are
// judged on the medians. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/digi.h"
#include "bench_mine.h"
#include "data/texmerge.h"
#include "figures.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "main/program.h"
#include "world/fvi.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_update.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;
using bench_mine::point;

constexpr int LENGTH = 12;
constexpr int CELL = 20;

struct mine_size {
	int y, z;  // the block is LENGTH x y x z; the measured rows are the middle three in y and z
	int segments() const { return LENGTH * y * z; }
	std::string name() const { return "m" + std::to_string(segments()) + ".rl2"; }
};

constexpr mine_size SIZES[] = {{3, 3}, {9, 9}, {25, 30}};

constexpr int RUNS = 5;

// Nanoseconds per cast, one figure per run.
std::vector<double> time_cast(const vms_vector &p0, int seg, const vms_vector &p1, fix rad, int *segs)
{
	fvi_query fq{&p0, &p1, seg, rad, -1, nullptr, FQ_GET_SEGLIST};
	fvi_info hit{};
	std::vector<double> ns;
	for (int round = 0; round < RUNS; ++round) {
		const auto t = clock_type::now();
		for (int i = 0; i < 2000; ++i)
			find_vector_intersection(&fq, &hit);
		ns.push_back(nanoseconds_since(t) / 2000);
	}
	*segs = hit.n_segs;
	return ns;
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

// Milliseconds of object_move_all a frame, one figure per run of 100 frames.
std::vector<double> time_moves()
{
	std::vector<double> ms;
	for (int round = 0; round < RUNS; ++round) {
		const auto t = clock_type::now();
		for (int f = 0; f < 100; ++f) {
			object_move_all();
			GameTime64 += FrameTime;
		}
		ms.push_back(nanoseconds_since(t) / 100 / 1e6);
	}
	return ms;
}

// The crowd: 100 robots in 10 cells of the middle row and the 10 beside them, each meeting others
// every frame; the ship parked at the row's end. Returns how many segments they started in (0 when
// one could not be placed).
std::size_t place_crowd(int my, int mz)
{
	init_objects();
	d_srand(11);
	std::vector<int> segments;
	for (int k = 0; k < 100; ++k) {
		const int cell = k % 20;
		const vms_vector p = point((0.5 + cell % 10) * CELL + (d_rand() % 13 - 6),
		                           (my + cell / 10 + 0.5) * CELL + (d_rand() % 13 - 6), (mz + 0.5) * CELL + (d_rand() % 13 - 6));
		const int seg = find_point_seg(p, -1);
		const int n = seg < 0 ? -1 : obj_create(OBJ_ROBOT, 0, seg, p, nullptr, 3 * F1_0, CT_NONE, MT_PHYSICS, RT_NONE);
		if (n < 0)
			return 0;
		if (std::find(segments.begin(), segments.end(), seg) == segments.end())
			segments.push_back(seg);
		object &robot = Objects[n];
		robot.shields = 30000 * F1_0;  // bumps hurt: none may die during the runs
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
	return segments.size();
}

struct figures {
	int segments;
	bench::spread ray, sphere, move, crowd;
};

// Within 20 % of the first mine's median, as "yes" or how far off.
std::string within_20(double value, double base)
{
	const double off = (value / base - 1) * 100;
	char text[64];
	std::snprintf(text, sizeof text, "%s (%+.0f %%)", off >= -20 && off <= 20 ? "yes" : "no", off);
	return text;
}

} // namespace

int main()
{
	install_layer_hooks();
	silent_backend silent;
	digi_select_backend(&silent);
	char tmpl[] = "/tmp/q-bench-physics-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<qtools::hog_file> files;
	for (const mine_size &s : SIZES) {
		files.push_back({s.name(), bench_mine::block_level(LENGTH, s.y, s.z, CELL, 5)});
	}
	if (!bench_mine::mount_with_levels(dir, files))
		return 1;
	texmerge_init(10);

	std::vector<figures> all;
	for (const mine_size &s : SIZES) {
		if (!bench_mine::read_level(s.name()))
			return 1;
		// The middle row's cells in y and z; the ray runs from the middle of cell 1 to that of 11.
		const int my = s.y / 2, mz = s.z / 2;
		const double cy = (my + 0.5) * CELL, cz = (mz + 0.5) * CELL;
		const int start = find_point_seg(point(1.5 * CELL, cy, cz), -1);
		int ray_segs = 0, sphere_segs = 0;
		const std::vector<double> ray_ns =
		    time_cast(point(1.5 * CELL, cy, cz), start, point(11.5 * CELL, cy + 3, cz - 2), 0, &ray_segs);
		const std::vector<double> sphere_ns =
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
		const std::vector<double> move_ms = time_moves();
		const std::size_t crowd_segments = place_crowd(my, mz);
		if (!crowd_segments)
			return 1;
		const std::vector<double> crowd_ms = time_moves();
		std::vector<double> ray_us, sphere_us;
		for (double v : ray_ns)
			ray_us.push_back(v / 1000);
		for (double v : sphere_ns)
			sphere_us.push_back(v / 1000);
		const figures f{Num_segments, bench::spread_of(ray_us), bench::spread_of(sphere_us), bench::spread_of(move_ms),
		                bench::spread_of(crowd_ms)};
		std::printf("%d segments, %d runs each:\n", f.segments, RUNS);
		std::printf("  ray through %d segments:    %s\n", ray_segs, bench::spread_text(f.ray, 2, "us").c_str());
		std::printf("  sphere through %d segments: %s\n", sphere_segs, bench::spread_text(f.sphere, 2, "us").c_str());
		std::printf("  object_move_all, 100 robots and the ship: %s a frame\n", bench::spread_text(f.move, 3, "ms").c_str());
		std::printf("  object_move_all, 100 robots crowded into %zu segments: %s a frame\n", crowd_segments,
		            bench::spread_text(f.crowd, 3, "ms").c_str());
		all.push_back(f);
	}
	const figures &base = all[1];  // the 1000-segment mine
	std::printf("aims, on the medians:\n");
	for (const figures &f : all) {
		std::printf("  %d segments: ray within 10 us %s; object_move_all within 0.25 ms %s, crowded %s", f.segments,
		            f.ray.median <= 10 ? "yes" : "no", f.move.median <= 0.25 ? "yes" : "no",
		            f.crowd.median <= 0.25 ? "yes" : "no");
		if (&f != &base)
			std::printf("; against 1000 segments, ray within 20 %% %s, object_move_all within 20 %% %s, crowded %s",
			            within_20(f.ray.median, base.ray.median).c_str(), within_20(f.move.median, base.move.median).c_str(),
			            within_20(f.crowd.median, base.crowd.median).c_str());
		std::printf("\n");
	}
	digi_select_backend(nullptr);
	texmerge_close();
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
