// The game logic of frames with the special robots about: 100 robots on a mine of about 1000
// segments, among them a boss, a guide-bot and a thief, and a robot maker kept producing; the
// ship on a scripted route through the middle rows, 1800 frames at 1/30 s: the AI's frame
// set-up, the object update (each robot's AI and move), the makers and stations, the spreading
// of events. Prints the mean and the largest frame over three runs against the budget of
// 0.5 ms, and what the maker made. Not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/matcen.h"
#include "combat/morph.h"
#include "combat/thief.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "figures.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "level_settle.h"
#include "main/program.h"
#include "tests/fixtures/sound_recording.h"
#include "world/bench_mine.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/object_update.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;

constexpr int LENGTH = 12, ROWS = 9, CELL = 20;
constexpr int FRAMES = 1800;
constexpr int BOSS = 17, GUIDE_BOT = 33, THIEF = 35;
constexpr double BUDGET_MS = 0.5;

int cell_index(int x, int y, int z)
{
	return x + LENGTH * (y + ROWS * z);
}

vms_vector point(double x, double y, double z)
{
	return {static_cast<fix>(x * F1_0), static_cast<fix>(y * F1_0), static_cast<fix>(z * F1_0)};
}

struct run_result {
	double mean_ms, max_ms;
	int made;  // robots in the mine at the end less those at the start
};

int robots_in_mine()
{
	int n = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		n += Objects[i].type == OBJ_ROBOT;
	return n;
}

// The maker on for good: enabled with lives to spare whenever it runs dry.
void keep_maker_going()
{
	for (int s = 0; s <= Highest_segment_index; ++s)
		if (Segment2s[s].special == SEGMENT_IS_ROBOTMAKER) {
			const int st = RobotCenters[Segment2s[s].matcen_num].fuelcen_num;
			if (!Station[st].enabled) {
				Station[st].lives = 3;
				trigger_matcen(s);
				Station[st].disable_time = 0;
				Station[st].capacity = 100 * F1_0;
			}
		}
}

bool run_frames(run_result &out, bool special)
{
	init_objects();
	int result = -1;
	result = load_level("special.rl2");
	if (result != 0 || !ConsoleObject)
		return false;
	d_srand(7);
	GameTime64 = 0;
	reset_tick_count();
	const int my = ROWS / 2, mz = ROWS / 2;
	object &ship = *ConsoleObject;
	ship.pos = point(0.5 * CELL, (my + 0.5) * CELL, (mz + 0.5) * CELL);
	ship.orient = vmd_identity_matrix;
	ship.control_type = CT_NONE;
	ship.movement_type = MT_NONE;
	obj_relink(objnum_of(&ship), find_point_seg(ship.pos, -1));
	Point_segs_free_ptr = Point_segs;
	init_robots_for_level();
	const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 19, 25};
	const int behaviors[] = {AIB_NORMAL, AIB_STILL, AIB_STATION, AIB_RUN_FROM, AIB_SNIPE, AIB_BEHIND, AIB_FOLLOW};
	for (int k = 0; k < 100; ++k) {
		// The three special robots in the middle rows near the route, the rest anywhere.
		int id = ids[k % 12], seg;
		if (k < 3) {
			if (special)
				id = k == 0 ? BOSS : k == 1 ? GUIDE_BOT : THIEF;
			seg = cell_index(3 + 3 * k, my, mz);
		} else
			seg = (d_rand() * 32768 + d_rand()) % (Highest_segment_index + 1);
		vms_vector p;
		compute_segment_center(p, &Segments[seg]);
		const int n = obj_create(OBJ_ROBOT, static_cast<uint8_t>(id), seg, p, nullptr, 3 * F1_0, CT_AI, MT_PHYSICS,
		                         RT_POLYOBJ);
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
	init_morphs();
	init_all_matcens();
	init_thief_for_level();
	FrameTime = F1_0 / 30;
	const int robots_before = robots_in_mine();
	std::vector<double> frame_ns;
	frame_ns.reserve(FRAMES);
	for (int f = 0; f < FRAMES; ++f) {
		const double t = (f % 600) / 600.0;
		const double along = t < 0.5 ? t * 2 : 2 - t * 2;
		const vms_vector p = point((0.5 + along * (LENGTH - 1)) * CELL, (my + 0.5) * CELL + ((f / 45) % 3 - 1) * 6,
		                           (mz + 0.5) * CELL);
		const int seg = find_point_seg(p, ship.segnum);
		if (seg >= 0) {
			ship.pos = p;
			if (seg != ship.segnum)
				obj_relink(objnum_of(&ship), seg);
		}
		if (special)
			keep_maker_going();
		const auto start = clock_type::now();
		GameTime64 += FrameTime;
		calc_d_tick();
		init_ai_frame();
		object_move_all();
		fuelcen_update_all();
		do_ai_frame_all();
		frame_ns.push_back(nanoseconds_since(start));
	}
	double sum = 0;
	for (double v : frame_ns)
		sum += v;
	out.mean_ms = sum / FRAMES / 1e6;
	out.max_ms = *std::max_element(frame_ns.begin(), frame_ns.end()) / 1e6;
	out.made = robots_in_mine() - robots_before;
	return true;
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-special-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::grid_level g(CELL);
	g.seed = 5;
	for (int z = 0; z < ROWS; ++z)
		for (int y = 0; y < ROWS; ++y)
			for (int x = 0; x < LENGTH; ++x)
				g.add_cell({x, y, z});
	// The maker beside the route, making the two first robot types.
	g.add_matcen(cell_index(LENGTH / 2, ROWS / 2 + 1, ROWS / 2), qtools::level_record().set("robot_flags", 0x3));
	g.add_object(cell_index(0, ROWS / 2, ROWS / 2), qtools::grid_object(4));
	qtools::settle_level(g.level, qtools::complete_ham());
	if (!bench_mine::mount_with_levels(dir, {{"special.rl2", g.write().bytes}}))
		return 1;
	texmerge_init(10);
	sound_test::recording_backend recording;
	digi_select_backend(&recording);
	digi_init_sounds();
	Difficulty_level = 2;
	std::printf("100 robots on %d segments, %d frames of 1/30 s; logic per frame over three runs (budget %.1f ms)\n",
	            LENGTH * ROWS * ROWS, FRAMES, BUDGET_MS);
	for (const bool special : {true, false}) {
		std::vector<double> means, maxes;
		run_result r{};
		for (int run = 0; run < 3; ++run) {
			if (!run_frames(r, special))
				return 1;
			means.push_back(r.mean_ms);
			maxes.push_back(r.max_ms);
		}
		const bench::spread m = bench::spread_of(means);
		std::printf("%s\n  mean %s (%s the budget)\n",
		            special ? "with a boss, a guide-bot, a thief and a robot maker kept going:"
		                    : "the same robots with three ordinary ones in their place, the maker idle:",
		            bench::spread_text(m, 4, "ms").c_str(), m.max <= BUDGET_MS ? "within" : "over");
		std::printf("  largest frame %s; robots at the end less at the start %d\n",
		            bench::spread_text(bench::spread_of(maxes), 3, "ms").c_str(), r.made);
	}
	digi_select_backend(nullptr);
	texmerge_close();
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
