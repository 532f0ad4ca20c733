// The game logic of frames with the robot AI running: 100 robots of mixed types and behaviours,
// a third of them about the ship's route and the rest anywhere, on mines of about 1000 and 9000 segments that share the layout around the play area, the ship
// on a scripted route through it, 3600 frames at 1/30 s: the AI's frame set-up, the object
// update (each robot's AI and move), the spreading of events. Prints the mean and 99th percentile
// per frame over three runs, the counters of rays, searched segments and paths, and the time to
// spread 1024 events. Not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "figures.h"
#include "main/program.h"
#include "world/bench_mine.h"
#include "combat/ai.h"
#include "combat/aipath.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "tests/fixtures/sound_recording.h"
#include "world/object_sounds.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_update.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;
using bench_mine::point;

constexpr int LENGTH = 12;
constexpr int CELL = 20;
constexpr int FRAMES = 3600;

struct mine_size {
	int y, z;
	int segments() const { return LENGTH * y * z; }
	std::string name() const { return "a" + std::to_string(segments()) + ".rl2"; }
};

constexpr mine_size SIZES[] = {{9, 9}, {25, 30}};


struct run_result {
	double mean_ms, p99_ms;
	ai_path_counters counters;
};

// One run of the frames; the robots are placed anew from the same seed.
bool run_frames(const mine_size &s, run_result &out)
{
	init_objects();
	d_srand(7);
	GameTime64 = 0;
	reset_tick_count();
	const int my = s.y / 2, mz = s.z / 2;
	auto area_point = [&](int k) {
		return point((0.5 + k % LENGTH) * CELL + (d_rand() % 9 - 4), (my - 1 + k / LENGTH % 3 + 0.5) * CELL + (d_rand() % 9 - 4),
		             (mz - 1 + k / (3 * LENGTH) % 3 + 0.5) * CELL + (d_rand() % 9 - 4));
	};
	const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 19, 25};
	const int behaviors[] = {AIB_NORMAL, AIB_STILL, AIB_STATION, AIB_RUN_FROM, AIB_SNIPE, AIB_BEHIND, AIB_FOLLOW};
	object &ship = *ConsoleObject;
	ship.pos = point(0.5 * CELL, (my + 0.5) * CELL, (mz + 0.5) * CELL);
	ship.orient = vmd_identity_matrix;
	ship.control_type = CT_NONE;
	ship.movement_type = MT_NONE;
	obj_relink(0, find_point_seg(ship.pos, -1));
	Point_segs_free_ptr = Point_segs;
	init_robots_for_level();
		for (int k = 0; k < 100; ++k) {
		// Spread over the whole mine, a third of them in the rows the route runs through.
		vms_vector p;
		if (k % 3 == 0)
			p = area_point(k);
		else {
			const int seg = (d_rand() * 32768 + d_rand()) % (Highest_segment_index + 1);
			compute_segment_center(p, &Segments[seg]);
		}
		const int id = ids[k % 12];
		const int n = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), find_point_seg(p, -1), p, nullptr, 3 * F1_0, CT_AI,
		                         MT_PHYSICS, RT_POLYOBJ);
		if (n < 0)
			return false;
		object &o = Objects[n];
		o.rtype.pobj_info.model_num = Robot_info[id].model_num;
		o.shields = Robot_info[id].strength;
		o.mtype.phys_info.mass = Robot_info[id].mass;
		o.mtype.phys_info.drag = Robot_info[id].drag;
		o.ctype.ai_info.behavior = static_cast<uint8_t>(behaviors[k % 7]);
		o.ctype.ai_info.hide_segment = o.segnum;
	}
	init_ai_objects();
	init_ai_for_ship();
	Ai_path_counters = {};
	FrameTime = F1_0 / 30;
	std::vector<double> frame_ns;
	frame_ns.reserve(FRAMES);
	for (int f = 0; f < FRAMES; ++f) {
		// The route: along the middle row and back, 10 s each way, bobbing across the rows.
		const double t = (f % 600) / 600.0;
		const double along = t < 0.5 ? t * 2 : 2 - t * 2;
		const vms_vector p = point((0.5 + along * (LENGTH - 1)) * CELL, (my + 0.5) * CELL + ((f / 45) % 3 - 1) * 6,
		                           (mz + 0.5) * CELL);
		const int seg = find_point_seg(p, ship.segnum);
		if (seg >= 0) {
			ship.pos = p;
			if (seg != ship.segnum)
				obj_relink(0, seg);
		}
		const auto start = clock_type::now();
		GameTime64 += FrameTime;
		calc_d_tick();
		init_ai_frame();
		object_move_all();
		do_ai_frame_all();
		frame_ns.push_back(nanoseconds_since(start));
	}
	double sum = 0;
	for (double v : frame_ns)
		sum += v;
	std::sort(frame_ns.begin(), frame_ns.end());
	out.mean_ms = sum / FRAMES / 1e6;
	out.p99_ms = frame_ns[FRAMES * 99 / 100] / 1e6;
	out.counters = Ai_path_counters;
	return true;
}

// Nanoseconds to spread a full queue of events over the mine.
double time_events()
{
	std::vector<double> v;
	for (int round = 0; round < 5; ++round) {
		d_srand(3);
		for (int i = 0; i < MAX_AWARENESS_EVENTS; ++i) {
			Awareness_events[i].segnum = static_cast<int16_t>(d_rand() % (Highest_segment_index + 1));
			Awareness_events[i].type = static_cast<int16_t>(1 + d_rand() % 4);
		}
		Num_awareness_events = MAX_AWARENESS_EVENTS;
		const auto t = clock_type::now();
		set_player_awareness_all();
		v.push_back(nanoseconds_since(t));
	}
	return bench::spread_of(v).median;
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-ai-XXXXXX";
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
	sound_test::recording_backend recording;
	digi_select_backend(&recording);
	digi_init_sounds();
	std::printf("100 robots, %d frames of 1/30 s; per frame over three runs\n", FRAMES);
	double first_mean = 0;
	for (const mine_size &s : SIZES) {
		if (!bench_mine::read_level(s.name()))
			return 1;
		std::vector<double> means, p99s;
		run_result r{};
		for (int run = 0; run < 3; ++run) {
			if (!run_frames(s, r))
				return 1;
			means.push_back(r.mean_ms);
			p99s.push_back(r.p99_ms);
		}
		const bench::spread m = bench::spread_of(means);
		if (!first_mean)
			first_mean = m.median;
		std::printf("%5d segments: mean %s; p99 %s\n", Num_segments, bench::spread_text(m, 3, "ms").c_str(),
		            bench::spread_text(bench::spread_of(p99s), 3, "ms").c_str());
		std::printf("               rays %ld, searched segments %ld, paths %ld per run; %.0f%% of the first mine's mean\n",
		            r.counters.rays, r.counters.searched_segments, r.counters.paths_made, 100 * m.median / first_mean);
		std::printf("               1024 events spread in %.3f ms\n", time_events() / 1e6);
	}
	digi_select_backend(nullptr);
	texmerge_close();
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
