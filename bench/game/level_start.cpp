// A level start and a new ship on the side-scrolling strip of 1000 segments (two lanes along z,
// player starts along the play lane, the camera start at the camera lane's head): StartNewLevel
// as the frame runner starts a game (a fixed frame time, so without the loading box's one-second
// hold), and a new ship at the last checkpoint as a death's end gives it. Prints its figures; not
// a test.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_game.h"
#include "figures.h"
#include "game/checkpoint.h"
#include "game/gameseq.h"
#include "game/player_stats.h"
#include "main/program.h"

namespace {

constexpr int ROUNDS = 7;
constexpr int NEW_SHIPS = 200;

} // namespace

int main()
{
	install_layer_hooks();
	char tmpl[] = "/tmp/q-bench-level-start-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::mission_package m;
	m.name = "strip";
	m.mission.title = "Strip";
	m.mission.levels = {"strip.rl2"};
	m.archive = {{"strip.rl2", bench_game::level_bytes(bench_game::strip(1000, 8))}};
	m.companion.settings = {{"camera_type", "1"}, {"camera_speed", "20"}};
	sound_test::recording_backend recording;
	bench_game::start_world_on(dir, m, recording);

	std::vector<double> starts, ships;
	for (int round = 0; round < ROUNDS; ++round) {
		double t = bench_game::thread_ms();
		frame_runner::start_runner_game(m.name, 1, 1, 1092);
		starts.push_back(bench_game::thread_ms() - t);
		recording.calls.clear();
		last_checkpoint = static_cast<uint8_t>(round % NumNetPlayerPositions);
		t = bench_game::thread_ms();
		for (int i = 0; i < NEW_SHIPS; ++i) {
			init_player_stats_new_ship(Player_num);
			StartLevel(1);
		}
		ships.push_back((bench_game::thread_ms() - t) / NEW_SHIPS);
		recording.calls.clear();
	}
	std::printf("The side-scrolling strip of 1000 segments, %d rounds; the time the thread ran\n", ROUNDS);
	std::printf("  StartNewGame at level 1 (StartNewLevel without the one-second hold): %s\n",
	            bench::spread_text(bench::spread_of(starts), 2, "ms").c_str());
	std::printf("  a new ship at a checkpoint (init_player_stats_new_ship, StartLevel (1)): %s\n",
	            bench::spread_text(bench::spread_of(ships), 4, "ms").c_str());
	std::filesystem::remove_all(dir);
	return 0;
}
