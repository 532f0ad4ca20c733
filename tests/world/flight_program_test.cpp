// Flights through the headless frame runner on builder levels of a mission of our own, the
// ship's controls scripted: sides crossed in order, robots bouncing to one trace, a trigger that
// opens a door which closes by itself, and sides set off by the script's fly_through and shoot.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "math/fix.h"
#include "mission_writer.h"
#include "world/object.h"
#include "world/wall.h"

namespace {

// The trace's lines, without the console's time-stamped ones between them.
std::string trace_of(const std::string &out)
{
	std::string t;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(out)) {
		t += std::to_string(l.frame) + " " + l.kind;
		for (const auto &[k, v] : l.fields)
			t += " " + k + "=" + v;
		t += "\n";
	}
	return t;
}

class FlightProgram : public ::testing::Test {
protected:
	harness::sandbox box{"flights"};
	// 1: a corridor of ten cells along +z; 2: a block two by two cells wide and thirty long;
	// 3: a corridor of eight cells with a room beside cell 4 behind a self-closing door, which a
	// trigger on the corridor's side between cells 1 and 2 opens.
	std::vector<qtools::grid_level> levels = {
		level("cells 0 0 0..9\nobject 0 0 0 player\n"),
		level("cells 0..1 0..1 0..29\nobject 0 0 0 player\n"),
		level("cells 0 0 0..7\ncells 1 0 4\nobject 0 0 0 player\ndoor 0 0 4 +x auto clip 0\n"
		      "trigger 0 0 1 +z open_door link 0 0 4 +x\n"),
	};

	static qtools::grid_level level(const std::string &description)
	{
		qtools::grid_level g = qtools::parse_grid(description);
		qtools::settle_level(g.level, qtools::complete_ham());
		return g;
	}

	void SetUp() override
	{
		qtools::mission_package p;
		p.name = "flights";
		p.mission.title = "Flights";
		for (std::size_t i = 0; i < levels.size(); ++i) {
			const std::string file = "flight" + std::to_string(i + 1) + ".rl2";
			p.mission.levels.push_back(file);
			p.archive.push_back({file, levels[i].write().bytes});
		}
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	harness::run_result run(const std::string &script, const std::string &build = harness::build_dir()) const
	{
		box.write_file("script.txt", script);
		harness::run_options o;
		o.timeout_seconds = 120;
		harness::process p(box.dir(), build + "/tests/programs/tp_frames",
		                   {"script.txt", "-hogdir", harness::demo_data_dir()}, o);
		return p.wait();
	}

	// The ship's moving lines by frame.
	static std::map<int, frame_runner::trace_line> ship_by_frame(const std::vector<frame_runner::trace_line> &lines)
	{
		std::map<int, frame_runner::trace_line> out;
		for (const frame_runner::trace_line &l : lines)
			if (l.kind == "moving" && l.number("type") == OBJ_PLAYER)
				out[l.frame] = l;
		return out;
	}
};

// Full thrust down the corridor, a turn to the right on the way: every frame the ship's centre
// lies in the cell its segment is, it passes from cell to neighbouring cell, never back, and the
// turn gives its velocity a sideways part; it reaches the corridor's end and stays inside.
TEST_F(FlightProgram, TheShipCrossesSidesInOrderAndStaysInside)
{
	const harness::run_result r =
		run("mission flights\nlevel 1\nframes 240\nthrust 1.0\nat 30 turn 0 0.25\nat 36 turn 0 0\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out.substr(0, 20000));
	const qtools::grid_level &g = levels[0];
	const std::map<int, frame_runner::trace_line> ship = ship_by_frame(frame_runner::parse_trace(r.out));
	ASSERT_GE(ship.size(), 200u) << "the ship moves";
	int seg = 0, crossed = 0;
	bool sideways = false;
	for (const auto &[frame, l] : ship) {
		const int now = static_cast<int>(l.number("seg"));
		const std::array<int32_t, 3> p{static_cast<int32_t>(l.number("x")), static_cast<int32_t>(l.number("y")),
		                               static_cast<int32_t>(l.number("z"))};
		EXPECT_EQ(g.locate(p), now) << "frame " << frame << ": the centre lies outside its segment";
		if (now != seg) {
			EXPECT_EQ(g.neighbour(seg, 4), now) << "frame " << frame << ": from " << seg << " not to the next cell";
			++crossed;
			seg = now;
		}
		sideways |= frame > 30 && l.number("vx") != 0;
	}
	EXPECT_EQ(crossed, 9) << "every side of the corridor crossed once";
	EXPECT_EQ(seg, 9);
	EXPECT_TRUE(sideways) << "the turn changed the ship's course";
}

// The ship flown down the block with 100 robots bouncing about it for 600 frames: the run repeats
// exactly, and gives the same trace from the other build tree where it is built beside this one
// (the guard against undefined behaviour in the fixed-point world).
TEST_F(FlightProgram, AFlightAmongBouncingRobotsGivesOneTrace)
{
	std::string script = "mission flights\nlevel 2\nframes 600\nseed 3\nthrust 0.8\nat 200 turn 0.1 0.05 0\n";
	for (int k = 0; k < 100; ++k) {
		const int cell = 4 + k % 26;  // cells 4 to 29 along z, the four rows in turn
		const int seg = levels[1].segment_at({k / 26 % 2, k / 52 % 2, cell});
		const std::string name = "r" + std::to_string(k);
		script += "object " + name + " robot " + std::to_string(seg) + "\n";
		script += "set " + name + " shields 30000\n";  // rammed and bumped, none dies
		script += "physics " + name + " " + std::to_string(k % 7 * 9 - 22) + " " + std::to_string(k % 5 * 11 - 22) + " " +
		          std::to_string(k % 3 * 13 - 13) + " bounce\n";
	}
	const harness::run_result first = run(script), second = run(script);
	ASSERT_EQ(first.status, 0) << first.describe();
	const std::string trace = trace_of(first.out);
	EXPECT_EQ(trace_of(second.out), trace) << "the same run twice";
	// Each robot's velocity turns back at least once: it bounced off a wall or another body. The
	// robots meeting the ship stop where they are, as the physics has it.
	std::map<long long, std::array<long long, 3>> last;
	std::map<long long, int> turned;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(first.out)) {
		if (l.kind != "moving" || l.number("type") != OBJ_ROBOT)
			continue;
		const std::array<long long, 3> v{l.number("vx"), l.number("vy"), l.number("vz")};
		const auto it = last.find(l.number("num"));
		if (it != last.end())
			for (int i = 0; i < 3; ++i)
				turned[l.number("num")] += (it->second[i] > 0 && v[i] < 0) || (it->second[i] < 0 && v[i] > 0);
		last[l.number("num")] = v;
	}
	EXPECT_EQ(last.size(), 100u) << "every robot moves";
	int bounced = 0;
	for (const auto &[num, n] : turned)
		bounced += n > 0;
	EXPECT_EQ(bounced, 100) << "every robot bounced";
	EXPECT_NE(trace.find("600 hash "), std::string::npos);

	const std::filesystem::path here = std::filesystem::weakly_canonical(harness::build_dir());
	const std::string other = (here.parent_path() / (here.filename() == "release" ? "sanitize" : "release")).string();
	if (!std::filesystem::exists(other + "/tests/programs/tp_frames"))
		GTEST_SKIP() << "no tree at " << other;
	const harness::run_result there = run(script, other);
	ASSERT_EQ(there.status, 0) << there.describe();
	EXPECT_EQ(trace_of(there.out), trace) << "the other build tree";
}

// The ship flies through the trigger that opens the room's door, and on down the corridor; the door
// opens over its clip with its sound, waits, and once nothing is in the doorway closes by itself
// with its sound.
TEST_F(FlightProgram, ATriggerOpensADoorWhichClosesByItself)
{
	const harness::run_result r = run("mission flights\nlevel 3\nframes 330\nthrust 0.5\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out.substr(0, 30000));
	const qtools::grid_level &g = levels[2];
	const int door_seg = g.segment_at({0, 0, 4});
	const std::vector<frame_runner::trace_line> lines = frame_runner::parse_trace(r.out);
	// The door wall's states in order with the frame each began, and the frames of sound starts.
	std::vector<std::pair<int, long long>> states;
	std::vector<int> sound_frames;
	int crossed_trigger = -1;
	for (const frame_runner::trace_line &l : lines) {
		if (l.kind == "wall" && l.number("seg") == door_seg && l.number("side") == 2 &&
		    (states.empty() || states.back().second != l.number("state")))
			states.push_back({l.frame, l.number("state")});
		else if (l.kind == "sound" && l.fields.at("op") == "start_sound")
			sound_frames.push_back(l.frame);
		else if (l.kind == "moving" && l.number("type") == OBJ_PLAYER && crossed_trigger < 0 && l.number("seg") == 2)
			crossed_trigger = l.frame;
	}
	ASSERT_GT(crossed_trigger, 0) << "the ship reached the cell beyond the trigger";
	const std::vector<long long> expected = {WALL_DOOR_CLOSED, WALL_DOOR_OPENING, WALL_DOOR_WAITING, WALL_DOOR_CLOSING,
	                                         WALL_DOOR_CLOSED};
	ASSERT_EQ(states.size(), expected.size());
	for (std::size_t i = 0; i < expected.size(); ++i)
		EXPECT_EQ(states[i].second, expected[i]) << "state " << i;
	EXPECT_EQ(states[1].first, crossed_trigger) << "the door starts opening in the frame the ship crosses";
	// At 30 frames a second: the 5-frame, 1.0 s clip is open at its last frame, after 0.8 s; the
	// door starts closing 5.0 s after it started opening, and closes over 0.8 s again.
	EXPECT_NEAR(states[2].first - states[1].first, 24, 1);
	EXPECT_NEAR(states[3].first - states[1].first, 150, 1);
	EXPECT_NEAR(states[4].first - states[3].first, 24, 1);
	ASSERT_EQ(sound_frames.size(), 2u) << "the opening and the closing sound";
	EXPECT_EQ(sound_frames[0], states[1].first);
	EXPECT_EQ(sound_frames[1], states[3].first + 1) << "the close sound with the first frame of the closing motion";
}

// The script's ways to set off a side, on the corridor with the room's door (the trigger between
// cells 1 and 2, the door on cell 4's +x side): flying through the trigger's side and shooting the
// door itself open the door in the frame of the command; a shot at the trigger's bare side breaks
// nothing there and so sets nothing off.
TEST_F(FlightProgram, FlyingThroughOrShootingASideSetsItOff)
{
	const qtools::grid_level &g = levels[2];
	const std::string trigger_side = std::to_string(g.segment_at({0, 0, 1})) + " 4";
	const std::string door_side = std::to_string(g.segment_at({0, 0, 4})) + " 2";
	const struct {
		std::string command;
		long long result;
		int opened;  // the frame the door starts opening, -1 never
	} cases[] = {
		{"fly_through " + trigger_side, 1, 5},
		{"shoot " + trigger_side, WHP_NOT_SPECIAL, -1},
		{"shoot " + door_side, WHP_DOOR, 5},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.command);
		const harness::run_result r = run("mission flights\nlevel 3\nframes 8\nat 5 " + c.command + "\n");
		ASSERT_EQ(r.status, 0) << r.describe();
		int opened = -1;
		long long result = -99;
		for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out)) {
			if (l.kind == "event")
				result = l.number("result");
			else if (l.kind == "wall" && l.number("state") == WALL_DOOR_OPENING && opened < 0)
				opened = l.frame;
		}
		EXPECT_EQ(result, c.result);
		EXPECT_EQ(opened, c.opened) << r.out;
	}
}

TEST_F(FlightProgram, BadFlightWordsAreRefused)
{
	const std::pair<std::string, std::string> scripts[] = {
		{"thrust 1.5\n", "not -1.0 to 1.0: 1.5"},
		{"turn 0\n", "usage: turn"},
		{"physics viewer 1 2 3 sideways\n", "physics ends in bounce or nothing"},
		{"puppet nobody\n", "no object nobody"},
		{"rand 32768\n", "not 0 to 32767"},
		{"set viewer colour 3\n", "no object field colour"},
	};
	for (const auto &[line, message] : scripts) {
		const harness::run_result r = run("mission flights\nframes 1\n" + line);
		EXPECT_EQ(r.status, 2) << line << r.describe();
		EXPECT_NE(r.err.find(message), std::string::npos) << line << r.describe();
	}
}

// The scripted draw: whatever the state before, d_rand's next draw is the value.
TEST(ScriptedRand, TheNextDrawIsTheValue)
{
	for (const unsigned seed : {1u, 99u})
		for (const int v : {0, 1, 12345, 16384, 32767}) {
			SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(v));
			d_srand(seed);
			d_rand();
			frame_runner::set_next_rand(v);
			EXPECT_EQ(d_rand(), v);
		}
	d_srand(1);
}

} // namespace
