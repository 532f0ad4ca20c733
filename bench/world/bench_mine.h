#pragma once
// What the world's benchmarks share: a clock, the game data with its archives in one HOG beside
// the levels a benchmark builds, and reading a level's mine from the file layer.
#include <physfs.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/sound_archive.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "hog_writer.h"
#include "math/vecmat.h"
#include "sound_writer.h"
#include "util/physfsx.h"
#include "world/gamesave.h"
#include "world/mine.h"

namespace bench_mine {

using clock_type = std::chrono::steady_clock;

inline double nanoseconds_since(clock_type::time_point start)
{
	return std::chrono::duration<double, std::nano>(clock_type::now() - start).count();
}

// A block of cells x0..x0+nx-1 by ny by nz from (x0, y0, 0).
inline void add_block(qtools::grid_level &g, int nx, int ny, int nz, int x0 = 0, int y0 = 0)
{
	for (int z = 0; z < nz; ++z)
		for (int y = y0; y < y0 + ny; ++y)
			for (int x = x0; x < x0 + nx; ++x)
				g.add_cell({x, y, z});
}

// A point given in units.
inline vms_vector point(double x, double y, double z)
{
	return {static_cast<fix>(x * F1_0), static_cast<fix>(y * F1_0), static_cast<fix>(z * F1_0)};
}

// The bytes of a level that is one block of nx by ny by nz cells, without the field list.
inline std::string block_level(int nx, int ny, int nz, int cell, int seed)
{
	qtools::grid_level g(cell);
	g.seed = seed;
	add_block(g, nx, ny, nz);
	qtools::level_options o;
	o.list_fields = false;
	return g.write(o).bytes;
}

// Reads the mine section of a level as the level loader does; false when it was refused.
inline bool read_level(const std::string &name)
{
	PHYSFSX_file f(PHYSFSX_openReadBuffered(name.c_str()));
	PHYSFSX_readInt(f.get());
	Gamesave_current_version = PHYSFSX_readInt(f.get());
	const int mine_offset = PHYSFSX_readInt(f.get());
	std::snprintf(Gamesave_current_filename, sizeof Gamesave_current_filename, "%s", name.c_str());
	return PHYSFSX_fseek(f.get(), mine_offset, 0) == 0 && load_mine_data_compiled(f.get()) == 0;
}

// Writes "mines.hog" in the directory with the complete game data, its sounds and bitmaps and
// the levels; mounts it and loads the game data and the bitmap archive. False on a failure.
inline bool mount_with_levels(const std::string &dir, const std::vector<qtools::hog_file> &levels)
{
	const qtools::ham_data d = qtools::complete_ham();
	std::vector<qtools::hog_file> files = {
		{"quelvor2.ham", qtools::write_ham(d).bytes},
		{"quelvor2.s22", qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes},
		{"groupa.pig", qtools::write_pig(qtools::referenced_bitmaps(d)).bytes},
	};
	files.insert(files.end(), levels.begin(), levels.end());
	qtools::write_hog(dir + "/mines.hog", files);
	if (!PHYSFS_init(nullptr) || !PHYSFS_mount((dir + "/mines.hog").c_str(), nullptr, 1))
		return false;
	piggy_init_tables();
	piggy_init_sound_tables();
	gamedata_init();
	piggy_init_pigfile("groupa.pig");
	return true;
}

} // namespace bench_mine
