// The object table next to full, in a mine of 1000 segments: creating a shot (with the signature
// search over every object) and deleting one, per operation; a refused creation when the table is
// full; the sweep of flagged objects; free_object_slots on a table of shots. Each figure is the
// smallest, median and largest of five runs. Prints its figures; not a test.
#include <physfs.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_mine.h"
#include "figures.h"
#include "grid_builder.h"
#include "main/program.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace {

using bench_mine::clock_type;
using bench_mine::nanoseconds_since;
using bench_mine::read_level;


int create_shot(std::mt19937 &rng)
{
	const int segnum = static_cast<int>(rng() % static_cast<unsigned>(Highest_segment_index + 1));
	vms_vector p;
	compute_segment_center(p, &Segments[segnum]);
	return obj_create(OBJ_WEAPON, 3, segnum, p, nullptr, F1_0, CT_WEAPON, MT_PHYSICS, RT_LASER);
}

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-objects-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::grid_level g(20);
	bench_mine::add_block(g, 10, 10, 10);
	qtools::level_options o;
	o.list_fields = false;
	const std::string level = g.write(o).bytes;
	if (!PHYSFS_init(nullptr) || !PHYSFS_setWriteDir(dir.c_str()) || !PHYSFS_mount(dir.c_str(), nullptr, 1))
		return 1;
	if (PHYSFS_File *f = PHYSFS_openWrite("m1000.rl2")) {
		PHYSFS_writeBytes(f, level.data(), level.size());
		PHYSFS_close(f);
	}
	NumTextures = 200;
	if (!read_level("m1000.rl2"))
		return 1;
	std::printf("object table next to full, %d segments\n", Highest_segment_index + 1);

	std::mt19937 rng(7);
	constexpr int BATCH = 64, ROUNDS = 400, RUNS = 5;
	init_objects();
	while (num_objects < MAX_OBJECTS - BATCH)
		create_shot(rng);
	std::vector<double> create_ns, delete_ns, refuse_ns, sweep_ns, free_ns;
	std::vector<int> made;
	const double ops = static_cast<double>(BATCH) * ROUNDS;
	for (int run = 0; run < RUNS; ++run) {
		double create = 0, destroy = 0, refuse = 0;
		for (int round = 0; round < ROUNDS; ++round) {
			made.clear();
			auto t = clock_type::now();
			for (int i = 0; i < BATCH; ++i)
				made.push_back(create_shot(rng));
			create += nanoseconds_since(t);
			t = clock_type::now();
			for (int i = 0; i < BATCH; ++i)
				if (create_shot(rng) != -1)
					return 1;
			refuse += nanoseconds_since(t);
			std::shuffle(made.begin(), made.end(), rng);
			t = clock_type::now();
			for (int n : made)
				obj_delete(n);
			destroy += nanoseconds_since(t);
		}
		create_ns.push_back(create / ops);
		refuse_ns.push_back(refuse / ops);
		delete_ns.push_back(destroy / ops);

		// Flagged objects swept at the start of an update.
		double sweep = 0;
		for (int round = 0; round < ROUNDS; ++round) {
			made.clear();
			for (int i = 0; i < BATCH; ++i)
				made.push_back(create_shot(rng));
			for (int n : made)
				Objects[n].flags |= OF_SHOULD_BE_DEAD;
			const auto t = clock_type::now();
			obj_delete_all_that_should_be_dead();
			sweep += nanoseconds_since(t);
		}
		sweep_ns.push_back(sweep / ops);

		// The clean-up the update runs above 1330 objects; each call flags 20 shots, deleted after.
		double freed = 0;
		for (int round = 0; round < ROUNDS; ++round) {
			while (num_objects < MAX_OBJECTS)
				create_shot(rng);
			const auto t = clock_type::now();
			free_object_slots(1330);
			freed += nanoseconds_since(t);
			obj_delete_all_that_should_be_dead();
		}
		free_ns.push_back(freed / ROUNDS);
		while (num_objects > MAX_OBJECTS - BATCH)
			obj_delete(Highest_object_index);
	}
	auto row = [](const char *what, const std::vector<double> &v) {
		std::printf("  %-26s %s\n", what, bench::spread_text(bench::spread_of(v), 0, "ns").c_str());
	};
	std::printf("%d runs each\n", RUNS);
	row("obj_create of a shot", create_ns);
	row("obj_create, table full", refuse_ns);
	row("obj_delete", delete_ns);
	row("sweep, per deleted object", sweep_ns);
	row("free_object_slots(1330)", free_ns);

	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
