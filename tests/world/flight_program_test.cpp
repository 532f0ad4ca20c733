// Flights through the headless frame runner on builder levels of a mission of our own, the
// ship's controls scripted: sides crossed in order, robots bouncing to one trace, a trigger that
// opens a door which closes by itself, and sides set off by the script's fly_through and shoot.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "runner_mission.h"
#include "level_settle.h"
#include "math/fix.h"
#include "mission_writer.h"
#include "world/door.h"
#include "world/object.h"
#include "world/wall.h"

namespace {

// Where two long traces part: the first line that differs in each, or nothing when they agree.
std::string first_difference(const std::string &a, const std::string &b)
{
	std::size_t at = 0;
	while (at < a.size() && at < b.size() && a[at] == b[at])
		++at;
	if (at == a.size() && at == b.size())
		return "";
	const auto line = [at](const std::string &t) {
		const std::size_t start = at == 0 ? 0 : t.rfind('\n', at - 1) + 1;
		return t.substr(start, t.find('\n', start) - start);
	};
	return line(a) + "\n  against\n" + line(b);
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
		// 4: a corridor of eight cells: a blastable wall at the end of cell 6, a plain closed wall
		// between cells 3 and 4 that a trigger between cells 1 and 2 opens, a lamp above cell 2.
		level("cells 0 0 0..7\nobject 0 0 0 player\nwall 0 0 6 +z blastable clip 0\nwall 0 0 3 +z closed\n"
		      "trigger 0 0 1 +z open_wall link 0 0 3 +z\nlamp 0 0 2 +y 1.0\n"),
		// 5: a corridor of eight cells with rooms beside cell 3 behind a door on either side, and
		// cell 5 with a waterfall on its right and a lavafall above.
		level("cells 1 0 0..7\ncells 0 0 3\ncells 2 0 3\nobject 1 0 0 player\ndoor 1 0 3 +x clip 0\n"
		      "door 1 0 3 -x clip 0\ncells 2 0 5\ncells 1 1 5\nwall 1 0 5 +x illusion\nwall 1 0 5 +y illusion\n"
		      "texture 1 0 5 +x 3\ntexture 1 0 5 +y 5\n"),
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
		harness::run_options o;
		o.timeout_seconds = 120;
		return runner_mission::run_script(box, script, o, {}, build);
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

// Full thrust down the corridor: every frame the ship's centre lies in the cell its segment is, it
// passes from cell to neighbouring cell, never back; it reaches the corridor's end and stays inside.
TEST_F(FlightProgram, TheShipCrossesSidesInOrderAndStaysInside)
{
	const harness::run_result r =
		run("mission flights\nlevel 1\nframes 240\nthrust 1.0\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out.substr(0, 20000));
	const qtools::grid_level &g = levels[0];
	const std::map<int, frame_runner::trace_line> ship = ship_by_frame(frame_runner::parse_trace(r.out));
	ASSERT_GE(ship.size(), 200u) << "the ship moves";
	int seg = 0, crossed = 0;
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
	}
	EXPECT_EQ(crossed, 9) << "every side of the corridor crossed once";
	EXPECT_EQ(seg, 9);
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
	const std::string trace = frame_runner::trace_text(first.out);
	EXPECT_EQ(first_difference(frame_runner::trace_text(second.out), trace), "") << "the same run twice";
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
	EXPECT_EQ(first_difference(frame_runner::trace_text(there.out), trace), "") << "the other build tree";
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

// Lines of one kind, in order.
std::vector<frame_runner::trace_line> lines_of(const std::string &out, const std::string &kind)
{
	std::vector<frame_runner::trace_line> found;
	for (frame_runner::trace_line &l : frame_runner::parse_trace(out))
		if (l.kind == kind)
			found.push_back(std::move(l));
	return found;
}

// The blastable wall at the end of cell 6 (a 5-frame clip, textures 100 to 104) takes three shots
// of 30.0: each shows the highest frame i for which the hit points are below 100.0 x (5 - i) / 5,
// and below 20.0 the wall is blasted and shows its last frame; the side beyond shows the same.
// A fourth shot changes nothing.
TEST_F(FlightProgram, AShotWallShowsItsFramesAndBlasts)
{
	const harness::run_result r =
		run("mission flights\nlevel 4\nframes 7\nat 2 shoot 6 4 30\nat 3 shoot 6 4 30\nat 4 shoot 6 4 30\nat 5 shoot 6 4 30\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out);
	const struct {
		int frame;
		long long hps, flags, overlay;
	} expected[] = {
		{0, 100 * F1_0, 0, 0},
		{2, 70 * F1_0, 0, 101},
		{3, 40 * F1_0, 0, 102},
		{4, 10 * F1_0, WALL_BLASTED, 104},
	};
	for (const int seg : {6, 7}) {
		std::vector<frame_runner::trace_line> walls;
		for (const frame_runner::trace_line &l : lines_of(r.out, "wall"))
			if (l.number("seg") == seg)
				walls.push_back(l);
		ASSERT_EQ(walls.size(), std::size(expected)) << "segment " << seg;
		for (std::size_t i = 0; i < walls.size(); ++i) {
			EXPECT_EQ(walls[i].frame, expected[i].frame);
			EXPECT_EQ(walls[i].number("hps"), expected[i].hps);
			EXPECT_EQ(walls[i].number("flags") & WALL_BLASTED, expected[i].flags);
			EXPECT_EQ(walls[i].number("tmap"), expected[i].overlay);
		}
	}
	for (const frame_runner::trace_line &l : lines_of(r.out, "event"))
		EXPECT_EQ(l.number("result"), WHP_BLASTABLE) << "frame " << l.frame;
}

// Flying through the trigger between cells 1 and 2 cloaks the closed wall between cells 3 and 4:
// in the frame of the crossing the wall starts cloaking; for half a second its corners darken, then
// its cloak value rises to full, and a second after the crossing it is open; the ship flies on
// through it.
TEST_F(FlightProgram, AFlightThroughATriggerCloaksAWallOpen)
{
	const harness::run_result r = run("mission flights\nlevel 4\nframes 90\nthrust 1.0\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out.substr(0, 30000));
	int crossed = -1, beyond = -1;
	for (const auto &[frame, l] : ship_by_frame(frame_runner::parse_trace(r.out))) {
		if (crossed < 0 && l.number("seg") == 2)
			crossed = frame;
		if (beyond < 0 && l.number("seg") == 4)
			beyond = frame;
	}
	ASSERT_GT(crossed, 0) << "the ship crossed the trigger";
	std::vector<frame_runner::trace_line> wall;
	for (const frame_runner::trace_line &l : lines_of(r.out, "wall"))
		if (l.number("seg") == 3 && l.frame > 0)
			wall.push_back(l);
	ASSERT_FALSE(wall.empty());
	EXPECT_EQ(wall.front().frame, crossed);
	EXPECT_EQ(wall.front().number("state"), WALL_DOOR_CLOAKING);
	EXPECT_EQ(wall.front().number("cloak"), 0);
	long long cloak = 0;
	int first_rise = -1, opened = -1;
	for (const frame_runner::trace_line &l : wall) {
		EXPECT_GE(l.number("cloak"), cloak) << "frame " << l.frame;
		if (first_rise < 0 && l.number("cloak") > 0)
			first_rise = l.frame;
		cloak = l.number("cloak");
		if (opened < 0 && l.number("type") == WALL_OPEN)
			opened = l.frame;
	}
	EXPECT_EQ(cloak, 31);
	EXPECT_NEAR(first_rise - crossed, 15, 1) << "the corners first, for half a second";
	EXPECT_NEAR(opened - crossed, 30, 1) << "open after one second";
	EXPECT_GT(beyond, opened) << "the ship flew through the opened wall";
}

// The lamp above cell 2 breaks under a shot into its destroyed texture; a second shot at the broken
// lamp breaks nothing.
TEST_F(FlightProgram, AShotBreaksALampOnce)
{
	const harness::run_result r = run("mission flights\nlevel 4\nframes 4\nat 1 shoot 2 1\nat 2 shoot 2 1\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	const std::vector<frame_runner::trace_line> shots = lines_of(r.out, "event"), sides = lines_of(r.out, "side");
	ASSERT_EQ(shots.size(), 2u) << r.out;
	EXPECT_EQ(shots[0].number("broke"), 1);
	EXPECT_EQ(shots[1].number("broke"), 0);
	ASSERT_EQ(sides.size(), 1u) << r.out;
	EXPECT_EQ(sides[0].frame, 1);
	EXPECT_EQ(sides[0].number("seg"), 2);
	EXPECT_EQ(sides[0].number("side"), 1);
	EXPECT_EQ(sides[0].number("tmap2"), 100) << "the lamp's texture 180 broken";
}

// The ship rams a robot that physics moves, resting in cell 2: both are hurt in the frame of the
// ram, the robot-hit sound plays once, and the robot flies off ahead of the ship.
TEST_F(FlightProgram, ARammedRobotIsHurtAndKnockedAway)
{
	const harness::run_result r =
		run("mission flights\nlevel 5\nframes 40\nthrust 1.0\nobject bot robot 2\nphysics bot 0 0 0\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out.substr(0, 30000));
	std::map<int, frame_runner::trace_line> bot, ship;
	for (frame_runner::trace_line &l : lines_of(r.out, "object"))
		if (l.fields.at("name") == "bot")
			bot[l.frame] = l;
	for (frame_runner::trace_line &l : lines_of(r.out, "frame"))
		ship[l.frame] = l;
	int rammed = -1;
	for (int f = 1; f < 40 && rammed < 0; ++f)
		if (bot.at(f).number("shields") < bot.at(f - 1).number("shields"))
			rammed = f;
	ASSERT_GT(rammed, 0) << "the robot was hurt";
	EXPECT_LT(ship.at(rammed).number("shields"), ship.at(rammed - 1).number("shields")) << "the ship too";
	EXPECT_EQ(bot.at(39).number("shields"), bot.at(rammed).number("shields")) << "hurt once";
	EXPECT_GT(bot.at(39).number("z"), bot.at(rammed - 1).number("z") + 5 * F1_0) << "knocked ahead";
	int hit_sounds = 0;
	for (const frame_runner::trace_line &l : lines_of(r.out, "sound"))
		hit_sounds += l.fields.at("op") == "start_sound" && l.number("sound") == 17 && l.frame == rammed;
	EXPECT_EQ(hit_sounds, 1);
}

// Two robots fly into the doors on either side of cell 3: the door-opening kind (id 7) opens the
// one it hits, with the door's sound; a robot of another kind leaves the other door shut.
TEST_F(FlightProgram, OnlyADoorOpeningRobotOpensADoor)
{
	const harness::run_result r = run("mission flights\nlevel 5\nframes 30\nobject opener robot 3\nset opener id 7\n"
	                                  "physics opener 30 0 0\nobject plain robot 3 30 15 70\nphysics plain -30 0 0\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out);
	int opened = -1;
	for (const frame_runner::trace_line &l : lines_of(r.out, "wall")) {
		const bool other_door = (l.number("seg") == 3 && l.number("side") == 0) || (l.number("seg") == 8 && l.number("side") == 2);
		EXPECT_FALSE(l.frame > 0 && other_door) << "the other door moved, frame " << l.frame;
		if (l.number("seg") == 3 && l.number("side") == 2 && l.number("state") == WALL_DOOR_OPENING && opened < 0)
			opened = l.frame;
	}
	ASSERT_GT(opened, 0) << "the +x door opened";
	bool sound = false;
	for (const frame_runner::trace_line &l : lines_of(r.out, "sound"))
		sound |= l.frame == opened && l.fields.at("op") == "start_sound" && l.number("sound") == 140;
	EXPECT_TRUE(sound) << "the door's opening sound";
}

// A small ship in cell 5 against its edge, where a waterfall on the right and a lavafall above both
// reach into its sphere: the hiss of the first side found (the lavafall, side 1) starts once and
// loops, the lava burns the ship every frame, and when the ship moves into the cell's middle the
// hiss stops and the burning ends.
TEST_F(FlightProgram, TheLavafallHissStartsOnceAndStopsWhenTheShipLeaves)
{
	const harness::run_result r = run("mission flights\nlevel 5\nframes 20\nset viewer size 3\nplace viewer 5 38.5 18.5 105\n"
	                                  "physics viewer 0 0 10\nat 10 physics viewer -30 -30 0\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out);
	std::vector<std::pair<int, std::string>> calls;
	for (const frame_runner::trace_line &l : lines_of(r.out, "sound"))
		calls.push_back({l.frame, l.fields.at("op") + (l.fields.count("sound") ? " " + l.fields.at("sound") : "")});
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[0], (std::pair<int, std::string>{0, "start_sound 150"}));
	EXPECT_EQ(calls[1].second, "stop_sound");
	const int left = calls[1].first;
	EXPECT_GT(left, 10);
	EXPECT_LT(left, 14) << "soon after the ship turned to the middle";
	std::map<int, long long> shields;
	for (const frame_runner::trace_line &l : lines_of(r.out, "frame"))
		shields[l.frame] = l.number("shields");
	for (int f = 1; f < 20; ++f) {
		if (f < left) {
			EXPECT_LT(shields.at(f), shields.at(f - 1)) << "burnt in frame " << f;
		} else if (f > left) {
			EXPECT_EQ(shields.at(f), shields.at(f - 1)) << "no longer burnt in frame " << f;
		}
	}
}

// The hooks' lines: a HUD message with its class (the bomb toggle without bombs, through the
// control reading's weapon and item step), and in a network game the door-open message a blasted
// wall sends.
TEST_F(FlightProgram, HudMessagesAndNetworkSendsAreTraced)
{
	const harness::run_result r = run("mission flights\nlevel 4\nframes 3\nat 1 tap toggle_bomb\nat 1 gamemode 4\n"
	                                  "at 1 shoot 6 4 30\nat 1 shoot 6 4 30\nat 1 shoot 6 4 30\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	const std::vector<frame_runner::trace_line> messages = lines_of(r.out, "message"), sends = lines_of(r.out, "net");
	ASSERT_EQ(messages.size(), 1u) << r.out;
	EXPECT_EQ(messages[0].frame, 1);
	EXPECT_EQ(messages[0].number("class"), 1);
	EXPECT_EQ(messages[0].fields.at("text"), "No_bombs_available!");
	ASSERT_EQ(sends.size(), 1u) << r.out;
	EXPECT_EQ(sends[0].fields.at("msg"), "multi_send_door_open");
	EXPECT_EQ(sends[0].fields.at("args"), "6,4," + std::to_string(WALL_BLASTED));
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
