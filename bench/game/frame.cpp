// GameProcessFrame headless, on a draw event to the game window as the frame runner sends it,
// with 100 robots in the builder's long hall inside mines of 1000 and 9000 segments, and on the
// side-scrolling strip (two lanes along z, the camera start at the camera lane's head) of 1000
// and 9000 segments with the mode's driver scrolling at 60 frames a second: the time of one
// frame. Prints its figures; not a test.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "demodata.h"
#include "figures.h"
#include "frame_runner.h"
#include "ham_writer.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "path_fixtures.h"
#include "tests/fixtures/sound_recording.h"
#include "game/game.h"
#include "game/gametime.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace {

constexpr int FRAMES = 300;
constexpr int ROUNDS = 5;
constexpr int ROBOTS = 100;

double thread_ms()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The robots in the hall, thinking and under physics as a level's robots are.
void populate(const qtools::path_fixture &f)
{
	std::mt19937 rng(5);
	for (int i = 0; i < ROBOTS; ++i) {
		const int seg = f.grid.segment_at({static_cast<int>(rng() % 5) - 2, 0, static_cast<int>(rng() % 20)});
		vms_vector c;
		compute_segment_center(c, &Segments[seg]);
		if (obj_create(OBJ_ROBOT, 0, seg, c, nullptr, 4 * F1_0, CT_AI, MT_PHYSICS, RT_NONE) < 0)
			std::fprintf(stderr, "robot %d not made\n", i);
	}
}

// The strip of 1000 segments (two lanes of 500 cells), the ship's start and the camera start
// facing -x across at the play lane; larger mines add one layer of cells under the strip, joined
// to the play lane's head by one cell, as the halls' mines have theirs.
qtools::grid_level strip(int segments)
{
	constexpr int STRIP_SEGMENTS = 1000;
	const std::string last = std::to_string(STRIP_SEGMENTS / 2 - 1);
	qtools::grid_level g = qtools::parse_grid("cells 0 0 0.." + last + "\ncells 1 0 0.." + last +
	                                          "\nobject 0 0 0 player\n"
	                                          "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n");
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

// The robots along the play lane ahead of the ship.
void populate_strip(const qtools::grid_level &g)
{
	std::mt19937 rng(5);
	for (int i = 0; i < ROBOTS; ++i) {
		const int seg = g.segment_at({0, 0, 1 + static_cast<int>(rng() % 40)});
		vms_vector c;
		compute_segment_center(c, &Segments[seg]);
		if (obj_create(OBJ_ROBOT, 0, seg, c, nullptr, 4 * F1_0, CT_AI, MT_PHYSICS, RT_NONE) < 0)
			std::fprintf(stderr, "robot %d not made\n", i);
	}
}

} // namespace

int main()
{
	char tmpl[] = "/tmp/q-bench-frame-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::write_demo_data(dir);
	std::vector<int> sizes = {1000, 9000};
	std::vector<qtools::path_fixture> fixtures;
	qtools::mission_package halls;
	halls.name = "halls";
	halls.mission.title = "Halls";
	for (const int n : sizes) {
		fixtures.push_back(qtools::in_mine(qtools::long_hall(), n));
		qtools::level_options o;
		o.list_fields = false;
		const std::string file = "hall" + std::to_string(n) + ".rl2";
		halls.mission.levels.push_back(file);
		halls.archive.push_back({file, fixtures.back().grid.write(o).bytes});
	}
	std::vector<qtools::grid_level> strips;
	for (const int n : sizes) {
		strips.push_back(strip(n));
		qtools::level_options o;
		o.list_fields = false;
		const std::string file = "side" + std::to_string(n) + ".rl2";
		halls.mission.levels.push_back(file);
		halls.archive.push_back({file, strips.back().write(o).bytes});
	}
	halls.companion.settings = {{"camera_type", "1"}, {"camera_speed", "20"}};
	std::filesystem::create_directory(dir + "/missions");
	for (const qtools::hog_file &f : qtools::mission_package_files(halls))
		std::ofstream(dir + "/missions/" + f.name, std::ios::binary) << f.data;

	sound_test::recording_backend recording;
	frame_runner::start_options o;
	o.args = {"-hogdir", dir};
	o.write_dir = dir;
	o.mission = halls.name;
	o.level = 1;
	o.recording = &recording;
	frame_runner::start_world(o);

	std::printf("GameProcessFrame on a draw event, %d robots, %d rounds of %d frames of 1/30 s; the time the thread "
	            "ran per frame\n",
	            ROBOTS, ROUNDS, FRAMES);
	double first = 0;
	for (std::size_t k = 0; k < 2 * sizes.size(); ++k) {
		const bool scrolling = k >= sizes.size();
		const std::size_t which = k % sizes.size();
		const fix frame_time = scrolling ? 1092 : F1_0 / 30;
		if (k)
			frame_runner::start_runner_game(halls.name, static_cast<int>(k) + 1, 1, frame_time);
		if (scrolling)
			populate_strip(strips[which]);
		else
			populate(fixtures[which]);
		if (scrolling && which == 0)
			std::printf("The side-scrolling strip, frames of 1/60 s, the camera scrolling at rate 20:\n");
		std::vector<double> per_frame;
		for (int round = 0; round < ROUNDS; ++round) {
			const double t = thread_ms();
			for (int frame = 0; frame < FRAMES; ++frame) {
				frame_runner::game_frame(frame_time);
				recording.calls.clear();
			}
			per_frame.push_back((thread_ms() - t) / FRAMES);
		}
		const bench::spread sp = bench::spread_of(per_frame);
		std::printf("  (objects up to %d, game window %s, game time %.1f s)\n", Highest_object_index,
		            Game_wind ? "open" : "none", static_cast<double>(GameTime64) / F1_0);
		if (which == 0)
			first = sp.median;
		std::printf("  %d segments: %s", sizes[which], bench::spread_text(sp, 4, "ms").c_str());
		if (which)
			std::printf("; median %+.0f %% against %d", (sp.median / first - 1) * 100, sizes[0]);
		std::printf("\n");
	}
	std::filesystem::remove_all(dir);
	return 0;
}
