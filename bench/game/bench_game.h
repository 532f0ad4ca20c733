#pragma once
// What the game's benchmarks share: the thread's clock, the side-scrolling strip and starting the
// world on a mission of generated levels beside the demonstration data set.
#include <time.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "demodata.h"
#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "tests/fixtures/sound_recording.h"

namespace bench_game {

// Milliseconds this thread has run.
inline double thread_ms()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The strip of 1000 segments (two lanes of 500 cells along z), player starts every 60 cells of
// the play lane and the camera start facing -x across at it; larger mines add one layer of cells
// under the strip, joined to the play lane's head by one cell.
inline qtools::grid_level strip(int segments, int players = 1)
{
	constexpr int STRIP_SEGMENTS = 1000;
	const std::string last = std::to_string(STRIP_SEGMENTS / 2 - 1);
	std::string d = "cells 0 0 0.." + last + "\ncells 1 0 0.." + last + "\n";
	for (int p = 0; p < players; ++p)
		d += "object 0 0 " + std::to_string(p * 60) + " player id " + std::to_string(p) + "\n";
	d += "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n";
	qtools::grid_level g = qtools::parse_grid(d);
	const int filler = segments - STRIP_SEGMENTS - 1;
	if (filler > 0) {
		const int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(filler))));
		for (int n = 0; n < filler; ++n)
			g.add_cell({n % width - width / 2, -2, n / width});
		g.add_cell({0, -1, 0});
	}
	qtools::settle_level(g.level, qtools::complete_ham());
	return g;
}

// A level's bytes without the field list.
inline std::string level_bytes(const qtools::grid_level &g)
{
	qtools::level_options o;
	o.list_fields = false;
	return g.write(o).bytes;
}

// Writes the demonstration data set into the directory and the mission under its "missions",
// and starts the world on the mission's first level with the sounds recorded.
inline void start_world_on(const std::string &dir, const qtools::mission_package &m,
                           sound_test::recording_backend &recording)
{
	qtools::write_demo_data(dir);
	std::filesystem::create_directory(dir + "/missions");
	for (const qtools::hog_file &f : qtools::mission_package_files(m))
		std::ofstream(dir + "/missions/" + f.name, std::ios::binary) << f.data;
	frame_runner::start_options o;
	o.args = {"-hogdir", dir};
	o.write_dir = dir;
	o.mission = m.name;
	o.level = 1;
	o.recording = &recording;
	frame_runner::start_world(o);
}

} // namespace bench_game
