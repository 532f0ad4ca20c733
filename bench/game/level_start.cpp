// A level start and a new ship on the side-scrolling strip of 1000 segments (two lanes along z,
// player starts along the play lane, the camera start at the camera lane's head): StartNewLevel
// as the frame runner starts a game (a fixed frame time, so without the loading box's one-second
// hold), and a new ship at the last checkpoint as a death's end gives it. Prints its figures; not
// a test.
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demodata.h"
#include "figures.h"
#include "frame_runner.h"
#include "ham_writer.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "tests/fixtures/sound_recording.h"
#include "game/checkpoint.h"
#include "game/gameseq.h"

namespace {

constexpr int ROUNDS = 7;
constexpr int NEW_SHIPS = 200;

double thread_ms()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string strip_level()
{
	std::string d = "cells 0 0 0..499\ncells 1 0 0..499\n";
	for (int p = 0; p < 8; ++p)
		d += "object 0 0 " + std::to_string(p * 60) + " player id " + std::to_string(p) + "\n";
	d += "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n";
	qtools::grid_level g = qtools::parse_grid(d);
	qtools::settle_level(g.level, qtools::complete_ham());
	qtools::level_options o;
	o.list_fields = false;
	return g.write(o).bytes;
}

} // namespace

int main()
{
	char tmpl[] = "/tmp/q-bench-level-start-XXXXXX";
	if (!mkdtemp(tmpl))
		return 1;
	const std::string dir = tmpl;
	qtools::write_demo_data(dir);
	qtools::mission_package m;
	m.name = "strip";
	m.mission.title = "Strip";
	m.mission.levels = {"strip.rl2"};
	m.archive = {{"strip.rl2", strip_level()}};
	m.companion.settings = {{"camera_type", "1"}, {"camera_speed", "20"}};
	std::filesystem::create_directory(dir + "/missions");
	for (const qtools::hog_file &f : qtools::mission_package_files(m))
		std::ofstream(dir + "/missions/" + f.name, std::ios::binary) << f.data;

	sound_test::recording_backend recording;
	frame_runner::start_options o;
	o.args = {"-hogdir", dir};
	o.write_dir = dir;
	o.mission = m.name;
	o.level = 1;
	o.recording = &recording;
	frame_runner::start_world(o);

	std::vector<double> starts, ships;
	for (int round = 0; round < ROUNDS; ++round) {
		double t = thread_ms();
		frame_runner::start_runner_game(m.name, 1, 1, 1092);
		starts.push_back(thread_ms() - t);
		recording.calls.clear();
		last_checkpoint = static_cast<uint8_t>(round % NumNetPlayerPositions);
		t = thread_ms();
		for (int i = 0; i < NEW_SHIPS; ++i) {
			init_player_stats_new_ship(Player_num);
			StartLevel(1);
		}
		ships.push_back((thread_ms() - t) / NEW_SHIPS);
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
