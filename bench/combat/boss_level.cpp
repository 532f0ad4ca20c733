// A level start on a generated mine of 9000 segments (12 by 25 by 30 cells) with a boss at one
// end: the level read through the level loader, then the AI's set-up, which makes the boss's
// gate and teleport lists by a breadth-first search with the fit test. The AI's share against
// the budget of 10 ms of the level's 100 ms. Prints its figures; not a test.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/ai.h"
#include "combat/boss.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "figures.h"
#include "game/gametime.h"
#include "grid_builder.h"
#include "level_settle.h"
#include "main/program.h"
#include "world/bench_mine.h"
#include "world/gamesave.h"
#include "world/object.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;

constexpr int ROUNDS = 7;
constexpr int NX = 12, NY = 25, NZ = 30;

std::string boss_level(int boss_type)
{
	qtools::grid_level g(20);
	g.seed = 3;
	bench_mine::add_block(g, NX, NY, NZ);
	qtools::level_record robot = qtools::grid_object(2);
	robot.set("id", boss_type).set("model_num", boss_type);
	g.add_object(g.segment_at({NX - 1, NY - 1, NZ - 1}), robot);
	g.add_object(0, qtools::grid_object(4));
	qtools::settle_level(g.level, qtools::complete_ham());
	qtools::level_options o;
	o.list_fields = false;
	return g.write(o).bytes;
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-boss-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	// The boss of the first kind in the complete data.
	const qtools::ham_data d = qtools::complete_ham();
	int boss_type = -1;
	{
		const qtools::record_layout l = qtools::robot_info_layout();
		for (std::size_t i = 0; i < d.robots.size() && boss_type < 0; ++i)
			if (qtools::get_value(d.robots[i], l, "boss_flag") == BOSS_FLAG_FIRST_KIND)
				boss_type = static_cast<int>(i);
	}
	if (boss_type < 0)
		return 1;
	if (!bench_mine::mount_with_levels(dir, {{"boss.rl2", boss_level(boss_type)}}))
		return 1;
	texmerge_init(10);
	std::vector<double> loads, setups, lists;
	int gate = 0, teleport = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		init_objects();
		auto t = clock_type::now();
		if (load_level("boss.rl2") != 0)
			return 1;
		loads.push_back(nanoseconds_since(t) / 1e6);
		GameTime64 = 0;
		t = clock_type::now();
		init_robots_for_level();
		init_ai_objects();
		setups.push_back(nanoseconds_since(t) / 1e6);
		gate = Num_boss_gate_segs;
		teleport = Num_boss_teleport_segs;
		t = clock_type::now();
		init_boss_segments();
		lists.push_back(nanoseconds_since(t) / 1e6);
	}
	const bench::spread load = bench::spread_of(loads), setup = bench::spread_of(setups);
	std::printf("A level start on %d segments with a boss (gate list %d, teleport list %d), %d rounds\n", Num_segments,
	            gate, teleport, ROUNDS);
	std::printf("  level load: %s (budget 100 ms)\n", bench::spread_text(load, 2, "ms").c_str());
	std::printf("  AI set-up with both boss lists: %s; %s the 10 ms budget\n", bench::spread_text(setup, 3, "ms").c_str(),
	            setup.median <= 10 ? "within" : "over");
	std::printf("  both boss lists alone: %s\n", bench::spread_text(bench::spread_of(lists), 3, "ms").c_str());
	texmerge_close();
	piggy_close();
	gamedata_close();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
