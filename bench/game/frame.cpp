// GameProcessFrame headless, on a draw event to the game window as the frame runner sends it,
// with 100 robots in the builder's long hall inside mines of 1000 and 9000 segments: the time of
// one frame. Prints its figures; not a test.
#include <stdlib.h>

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
	for (std::size_t k = 0; k < sizes.size(); ++k) {
		if (k)
			frame_runner::start_runner_game(halls.name, static_cast<int>(k) + 1, 1, F1_0 / 30);
		populate(fixtures[k]);
		std::vector<double> per_frame;
		for (int round = 0; round < ROUNDS; ++round) {
			const double t = thread_ms();
			for (int frame = 0; frame < FRAMES; ++frame) {
				frame_runner::game_frame(F1_0 / 30);
				recording.calls.clear();
			}
			per_frame.push_back((thread_ms() - t) / FRAMES);
		}
		const bench::spread sp = bench::spread_of(per_frame);
		std::printf("  (objects up to %d, game window %s, game time %.1f s)\n", Highest_object_index,
		            Game_wind ? "open" : "none", static_cast<double>(GameTime64) / F1_0);
		if (!k)
			first = sp.median;
		std::printf("  %d segments: %s", sizes[k], bench::spread_text(sp, 4, "ms").c_str());
		if (k)
			std::printf("; median %+.0f %% against %d", (sp.median / first - 1) * 100, sizes[0]);
		std::printf("\n");
	}
	std::filesystem::remove_all(dir);
	return 0;
}
