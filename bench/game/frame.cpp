// GameProcessFrame headless, on a draw event to the game window as the frame runner sends it,
// with 100 robots in the builder's long hall inside mines of 1000 and 9000 segments, and on the
// side-scrolling strip (two lanes along z, the camera start at the camera lane's head) of 1000
// and 9000 segments with the mode's driver scrolling at 60 frames a second: the time of one
// frame. Prints its figures; not a test.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_game.h"
#include "figures.h"
#include "path_fixtures.h"
#include "game/game.h"
#include "game/gametime.h"
#include "main/program.h"
#include "world/gameseg.h"
#include "world/object.h"

namespace {

constexpr int FRAMES = 300;
constexpr int ROUNDS = 5;
constexpr int ROBOTS = 100;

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
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-frame-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	std::vector<int> sizes = {1000, 9000};
	std::vector<qtools::path_fixture> fixtures;
	qtools::mission_package halls;
	halls.name = "halls";
	halls.mission.title = "Halls";
	for (const int n : sizes) {
		fixtures.push_back(qtools::in_mine(qtools::long_hall(), n));
		const std::string file = "hall" + std::to_string(n) + ".rl2";
		halls.mission.levels.push_back(file);
		halls.archive.push_back({file, bench_game::level_bytes(fixtures.back().grid)});
	}
	std::vector<qtools::grid_level> strips;
	for (const int n : sizes) {
		strips.push_back(bench_game::strip(n));
		const std::string file = "side" + std::to_string(n) + ".rl2";
		halls.mission.levels.push_back(file);
		halls.archive.push_back({file, bench_game::level_bytes(strips.back())});
	}
	halls.companion.settings = {{"camera_type", "1"}, {"camera_speed", "20"}};
	sound_test::recording_backend recording;
	bench_game::start_world_on(dir, halls, recording);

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
			const double t = bench_game::thread_ms();
			for (int frame = 0; frame < FRAMES; ++frame) {
				frame_runner::game_frame(frame_time);
				recording.calls.clear();
			}
			per_frame.push_back((bench_game::thread_ms() - t) / FRAMES);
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
