// The object table next to full, in a mine of 1000 segments: creating a shot (with the signature
// search over every object) and deleting one, per operation; a refused creation when the table is
// full; the sweep of flagged objects; free_object_slots on a table of shots. Prints its figures;
// not a test.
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
#include "grid_builder.h"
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
	char tmpl[] = "/tmp/q-bench-objects-XXXXXX";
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
	constexpr int BATCH = 64, ROUNDS = 2000;
	init_objects();
	while (num_objects < MAX_OBJECTS - BATCH)
		create_shot(rng);
	double create_ns = 0, delete_ns = 0, refuse_ns = 0;
	std::vector<int> made;
	for (int round = 0; round < ROUNDS; ++round) {
		made.clear();
		auto t = clock_type::now();
		for (int i = 0; i < BATCH; ++i)
			made.push_back(create_shot(rng));
		create_ns += nanoseconds_since(t);
		t = clock_type::now();
		for (int i = 0; i < BATCH; ++i)
			if (create_shot(rng) != -1)
				return 1;
		refuse_ns += nanoseconds_since(t);
		std::shuffle(made.begin(), made.end(), rng);
		t = clock_type::now();
		for (int n : made)
			obj_delete(n);
		delete_ns += nanoseconds_since(t);
	}
	const double ops = static_cast<double>(BATCH) * ROUNDS;
	std::printf("  obj_create of a shot     %8.0f ns\n", create_ns / ops);
	std::printf("  obj_create, table full   %8.0f ns\n", refuse_ns / ops);
	std::printf("  obj_delete               %8.0f ns\n", delete_ns / ops);

	// Flagged objects swept at the start of an update.
	double sweep_ns = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		made.clear();
		for (int i = 0; i < BATCH; ++i)
			made.push_back(create_shot(rng));
		for (int n : made)
			Objects[n].flags |= OF_SHOULD_BE_DEAD;
		const auto t = clock_type::now();
		obj_delete_all_that_should_be_dead();
		sweep_ns += nanoseconds_since(t);
	}
	std::printf("  sweep, per deleted object %7.0f ns\n", sweep_ns / ops);

	// The clean-up the update runs above 1330 objects; each call flags 20 shots, deleted after.
	double free_ns = 0;
	for (int round = 0; round < ROUNDS; ++round) {
		while (num_objects < MAX_OBJECTS)
			create_shot(rng);
		const auto t = clock_type::now();
		free_object_slots(1330);
		free_ns += nanoseconds_since(t);
		obj_delete_all_that_should_be_dead();
	}
	std::printf("  free_object_slots(1330)  %8.0f ns per call\n", free_ns / ROUNDS);

	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
	return 0;
}
