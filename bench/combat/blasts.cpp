// Blast explosions on a generated mine of 1000 segments: 50 blasts a frame among 1000 robots, at
// a missile's radius of 20 units and at twice that, and a chain of 200 mines set off in one
// frame with its deepest recursion. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../world/bench_mine.h"
#include "combat/fireball.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "game/gameseq.h"
#include "figures.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "main/program.h"
#include "tests/fixtures/sound_recording.h"
#include "world/object_sounds.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;

vms_vector centre_of(int segnum)
{
	vms_vector p;
	compute_segment_center(p, &Segments[segnum]);
	return p;
}

void fill_with_robots(std::mt19937 &rng, int n)
{
	for (int i = 0; i < n; ++i) {
		const int segnum = static_cast<int>(rng() % static_cast<unsigned>(Highest_segment_index + 1));
		const int o = obj_create(OBJ_ROBOT, static_cast<uint8_t>(i % N_robot_types), segnum, centre_of(segnum), nullptr,
		                         F1_0, CT_NONE, MT_PHYSICS, RT_NONE);
		if (o >= 0) {
			Objects[o].shields = 30000 * F1_0;
			Objects[o].mtype.phys_info.mass = F1_0;
		}
	}
}

// The explosions a blast left are taken away so the table stays as it was.
void sweep_fireballs()
{
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == OBJ_FIREBALL || Objects[i].flags & OF_SHOULD_BE_DEAD)
			obj_delete(i);
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-blasts-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::grid_level g(20);
	for (int z = 0; z < 10; ++z)
		for (int y = 0; y < 10; ++y)
			for (int x = 0; x < 10; ++x)
				g.add_cell({x, y, z});
	qtools::level_options o;
	o.list_fields = false;
	if (!bench_mine::mount_with_levels(dir, {{"m1000.rl2", g.write(o).bytes}}) || !bench_mine::read_level("m1000.rl2"))
		return 1;
	init_objects();
	// The blasts' sounds go to a back end that keeps them.
	sound_test::recording_backend sound;
	digi_select_backend(&sound);
	FrameTime = F1_0 / 30;
	std::mt19937 rng(1);
	fill_with_robots(rng, 1000);
	std::printf("blasts: %d segments, %d objects\n", Highest_segment_index + 1, num_objects);

	for (const int radius : {20, 40}) {
		std::vector<double> frame_ms;
		for (int run = 0; run < 20; ++run) {
			const auto start = clock_type::now();
			for (int b = 0; b < 50; ++b) {
				const int segnum = static_cast<int>(rng() % static_cast<unsigned>(Highest_segment_index + 1));
				object_create_badass_explosion(nullptr, segnum, centre_of(segnum), F1_0, VCLIP_SMALL_EXPLOSION, 10 * F1_0,
				                               radius * F1_0, 50 * F1_0, -1);
			}
			frame_ms.push_back(nanoseconds_since(start) / 1e6);
			sweep_fireballs();
		}
		std::printf("50 blasts of radius %d per frame among 1000 robots: %s (at most 1 ms wanted)\n", radius,
		            bench::spread_text(bench::spread_of(frame_ms), 3, "ms").c_str());
	}

	// 200 mines 0.9 units apart along a row of cells, each blast strong enough to set off the
	// next one only: the chain recurses as deep as it is long.
	Weapon_info[PROXIMITY_ID].strength[Difficulty_level] = 20000 * F1_0;
	Weapon_info[PROXIMITY_ID].blast_radius = 2 * F1_0;
	std::vector<double> chain_ms;
	int deepest = 0;
	for (int run = 0; run < 10; ++run) {
		init_objects();
		std::vector<int> mines;
		for (int i = 0; i < 200; ++i) {
			vms_vector p = centre_of(0);
			p.x = 2 * F1_0 + i * (F1_0 * 9 / 10);
			const int segnum = find_point_seg(p, 0);
			const int m = obj_create(OBJ_WEAPON, PROXIMITY_ID, segnum < 0 ? 0 : segnum, p, nullptr, F1_0, CT_WEAPON,
			                         MT_PHYSICS, RT_NONE);
			if (m >= 0) {
				Objects[m].mtype.phys_info.mass = F1_0;
				Objects[m].ctype.laser_info.parent_num = -1;
				mines.push_back(m);
			}
		}
		const auto start = clock_type::now();
		Objects[mines[0]].flags |= OF_SHOULD_BE_DEAD;
		explode_badass_weapon(&Objects[mines[0]], Objects[mines[0]].pos);
		chain_ms.push_back(nanoseconds_since(start) / 1e6);
		int gone = 0;
		for (int m : mines)
			gone += Objects[m].flags & OF_SHOULD_BE_DEAD ? 1 : 0;
		deepest = std::max(deepest, gone);
	}
	std::printf("a chain of 200 mines in one frame: %s (at most 5 ms wanted), %d mines set off in turn, so a "
	            "recursion %d deep\n",
	            bench::spread_text(bench::spread_of(chain_ms), 3, "ms").c_str(), deepest, deepest);
	digi_select_backend(nullptr);
	std::filesystem::remove_all(dir);
	return 0;
}
