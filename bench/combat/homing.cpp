// The homing flight with nothing to home on: 100 homing missiles of the local ship among 1000
// objects (50 robots behind them, the rest clutter) in mines of about 100, 1000 and 9000
// segments that share the layout around the missiles. Each frame every missile looks for a
// target over the whole object table. Prints the logic time per frame (min, median and max of
// five rounds of 60 frames); not a test.
#include <physfs.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "main/program.h"
#include "world/bench_mine.h"
#include "combat/laser.h"
#include "data/weapon_info.h"
#include "figures.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;
using bench_mine::point;

constexpr int LENGTH = 12;
constexpr int CELL = 20;

struct mine_size {
	int y, z;
	int segments() const { return LENGTH * y * z; }
	std::string name() const { return "h" + std::to_string(segments()) + ".rl2"; }
};

constexpr mine_size SIZES[] = {{3, 3}, {9, 9}, {25, 30}};


} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-homing-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<qtools::hog_file> files;
	for (const mine_size &s : SIZES) {
		files.push_back({s.name(), bench_mine::block_level(LENGTH, s.y, s.z, CELL, 5)});
	}
	if (!bench_mine::mount_with_levels(dir, files))
		return 1;

	std::printf("%-10s %-8s %s\n", "segments", "objects", "homing logic per frame, 100 missiles");
	for (const mine_size &s : SIZES) {
		if (!bench_mine::read_level(s.name()))
			return 1;
		init_objects();
		Game_mode = 0;
		Difficulty_level = 2;
		FrameTime = F1_0 / 30;
		GameTime64 = 10 * F1_0;
		const int my = s.y / 2, mz = s.z / 2;
		const double cy = (my + 0.5) * CELL, cz = (mz + 0.5) * CELL;
		object &ship = *ConsoleObject;
		ship.pos = point(1.5 * CELL, cy, cz);
		ship.orient = vmd_identity_matrix;  // facing +z; the missiles fly along +x
		obj_relink(0, find_point_seg(ship.pos, -1));
		Players[0].ship_object = 0;
		d_srand(3);
		std::vector<int> missiles;
		// The missiles in the middle row, flying along +x; the robots behind them, at x 0.5 cells.
		const vms_vector along = {F1_0, 0, 0};
		for (int k = 0; k < 100; ++k) {
			const vms_vector p = point((2 + k % 9) * CELL + d_rand() % 9, cy + d_rand() % 9 - 4, cz + d_rand() % 9 - 4);
			const int n = Laser_create_new(along, p, find_point_seg(p, -1), 0, HOMING_ID, 0);
			if (n < 0)
				return 1;
			Objects[n].lifeleft = IMMORTAL_TIME;
			missiles.push_back(n);
		}
		for (int k = 0; k < 50; ++k) {
			const vms_vector p = point(0.5 * CELL, cy + d_rand() % 13 - 6, cz + d_rand() % 13 - 6);
			obj_create(OBJ_ROBOT, 0, find_point_seg(p, -1), p, nullptr, 3 * F1_0, CT_NONE, MT_NONE, RT_NONE);
		}
		while (num_objects < 1000) {
			const vms_vector p = point((d_rand() % (LENGTH * 100)) / 100.0 * CELL, (d_rand() % (s.y * 100)) / 100.0 * CELL,
			                           (d_rand() % (s.z * 100)) / 100.0 * CELL);
			const int seg = find_point_seg(p, -1);
			if (seg >= 0)
				obj_create(OBJ_CLUTTER, 0, seg, p, nullptr, F1_0, CT_NONE, MT_NONE, RT_NONE);
		}
		GameTime64 += F1_0;  // past the first eighth of a second
		std::vector<double> per_frame;
		int tracking = 0;
		for (int round = 0; round < 5; ++round) {
			const auto t = clock_type::now();
			for (int f = 0; f < 60; ++f) {
				GameTime64 += FrameTime;
				++d_tick_count;
				for (int n : missiles)
					Laser_do_weapon_sequence(&Objects[n]);
			}
			per_frame.push_back(nanoseconds_since(t) / 60 / 1e6);
		}
		for (int n : missiles)
			tracking += Objects[n].ctype.laser_info.track_goal >= 0;
		std::printf("%-10d %-8d %s (%d tracking)\n", s.segments(), num_objects,
		            bench::spread_text(bench::spread_of(per_frame), 3, "ms").c_str(), tracking);
	}
	PHYSFS_deinit();
	return 0;
}
