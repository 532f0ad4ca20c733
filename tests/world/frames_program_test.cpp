// The headless frame runner, run as the program it is on the demonstration data with a mission
// of our own: its trace's form and hash, its refusals, and the scenario of a listener who walks
// past a looping sound while a door between them closes, checked frame by frame against the
// path-distance rule worked out here from the builder's own grid.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "harness.h"
#include "level_settle.h"
#include "math/vecmat.h"
#include "mission_writer.h"
#include "world/object.h"
#include "world/wall.h"
#include "path_fixtures.h"

namespace {

constexpr fix F1 = 0x10000;

struct run_output {
	harness::run_result result;
	std::vector<frame_runner::trace_line> lines;
	std::string trace;  // the trace's lines alone
};

class FramesProgram : public ::testing::Test {
protected:
	harness::sandbox box{"frames"};
	qtools::path_fixture level = qtools::side_room();

	// The mission "scene" with the side room as its one level.
	void SetUp() override
	{
		qtools::mission_package p;
		p.name = "scene";
		p.mission.title = "Scene";
		p.mission.levels = {"room.rl2"};
		p.archive = {{"room.rl2", level.grid.write().bytes}};
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	int seg(const std::string &spot) const { return level.grid.segment_at(level.spots.at(spot)); }

	run_output run(const std::string &script, const std::vector<std::string> &options = {},
	               const std::map<std::string, std::string> &env = {}) const
	{
		box.write_file("script.txt", script);
		harness::run_options o;
		o.timeout_seconds = 60;
		o.env = env;
		std::vector<std::string> args = {"script.txt", "-hogdir", harness::demo_data_dir()};
		args.insert(args.end(), options.begin(), options.end());
		harness::process p(box.dir(), harness::build_dir() + "/tests/programs/tp_frames", args, o);
		run_output out{p.wait(), {}, {}};
		out.lines = frame_runner::parse_trace(out.result.out);
		for (const frame_runner::trace_line &l : out.lines) {
			out.trace += std::to_string(l.frame) + " " + l.kind;
			for (const auto &[k, v] : l.fields)
				out.trace += " " + k + "=" + v;
			out.trace += "\n";
		}
		return out;
	}
};

// The trace as printed: its lines from the first frame on.
std::vector<std::string> printed_lines(const std::string &out)
{
	std::vector<std::string> lines;
	std::size_t at = out.find("0 frame ");
	while (at != std::string::npos && at < out.size()) {
		const std::size_t end = out.find('\n', at);
		lines.push_back(out.substr(at, end - at));
		at = end == std::string::npos ? end : end + 1;
	}
	return lines;
}

uint64_t fnv1a(const std::vector<std::string> &lines)
{
	uint64_t h = 0xcbf29ce484222325ull;
	for (const std::string &l : lines)
		for (const unsigned char c : l + "\n") {
			h ^= c;
			h *= 0x100000001b3ull;
		}
	return h;
}

TEST_F(FramesProgram, EveryLineHasOneFormAndTheLastHashesTheRest)
{
	const run_output r = run("mission scene\nframes 3\nobject bell clutter " + std::to_string(seg("beside")) +
	                         "\nlink bell 32 1.0 160\nat 2 kill bell\n");
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	const std::vector<std::string> lines = printed_lines(r.result.out);
	ASSERT_GE(lines.size(), 2u) << r.result.describe();
	for (const std::string &l : lines) {
		int frame = -1, used = 0;
		char kind[32];
		ASSERT_EQ(std::sscanf(l.c_str(), "%d %31s %n", &frame, kind, &used), 2) << l;
		EXPECT_GE(frame, 0) << l;
		EXPECT_LE(frame, 3) << l;
		for (std::size_t p = static_cast<std::size_t>(used); p < l.size();) {
			const std::size_t end = std::min(l.find(' ', p), l.size());
			const std::string word = l.substr(p, end - p);
			EXPECT_NE(word.find('='), std::string::npos) << "in " << l;
			EXPECT_NE(word.find('='), 0u) << "in " << l;
			p = end + 1;
		}
	}
	char expected[64];
	std::vector<std::string> body(lines.begin(), lines.end() - 1);
	std::snprintf(expected, sizeof expected, "3 hash lines=%zu fnv1a=%016llx", body.size(),
	              static_cast<unsigned long long>(fnv1a(body)));
	EXPECT_EQ(lines.back(), expected);
	// What the little script did, in its frames.
	EXPECT_NE(r.result.out.find("0 event cmd=link a0=bell a1=32 a2=1.0 a3=160 result="), std::string::npos);
	EXPECT_NE(r.result.out.find("0 sound op=start_sound sound=32 "), std::string::npos);
	EXPECT_NE(r.result.out.find("2 event cmd=kill a0=bell\n2 sound op=stop_sound channel="), std::string::npos);
	EXPECT_EQ(r.result.out.find("2 soundobj"), std::string::npos);
}

TEST_F(FramesProgram, RefusesAScriptItCannotRun)
{
	const std::pair<std::string, std::string> scripts[] = {
		{"mission scene\nwarp 3\n", "line 2: no command warp"},
		{"mission scene\nframes\n", "line 2: usage: frames N"},
		{"mission scene\nplace nobody 0\n", "line 2: no object nobody"},
		{"mission scene\nopen 99999 0\n", "line 2: no segment 99999"},
	};
	for (const auto &[script, message] : scripts) {
		const run_output r = run(script);
		EXPECT_EQ(r.result.status, 2) << script << r.result.describe();
		EXPECT_NE(r.result.err.find(message), std::string::npos) << script << r.result.describe();
	}
	const run_output none = run("mission nowhere\n");
	EXPECT_EQ(none.result.status, 1) << none.result.describe();
	EXPECT_NE(none.result.out.find("Error: The runner has no mission nowhere"), std::string::npos) << none.result.describe();
}

TEST_F(FramesProgram, SoundsCanGoToTheDevice)
{
	// The plain back end on SDL's disk driver: its channels, no recorded calls. The frames run
	// far faster than the device plays, so what the capture holds is not checked here.
	const run_output r = run("mission scene\nsound device\nframes 30\nobject bell clutter " + std::to_string(seg("beside")) +
	                             "\nlink bell 32 1.0 160\n",
	                         {"-nosdlmixer"},
	                         {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", box.path("capture.raw")}, {"SDL_DISKAUDIODELAY", "0"}});
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	EXPECT_NE(r.result.log.find("Using plain old SDL audio"), std::string::npos) << r.result.describe();
	EXPECT_EQ(r.result.out.find(" sound op="), std::string::npos) << "no recording back end";
	EXPECT_NE(r.result.out.find("29 soundobj entry=0 signature=0 flags=21 volume=26215 pan=32768 channel=0"), std::string::npos)
		<< r.result.out;
	EXPECT_TRUE(box.exists("capture.raw"));
}

// The listener's walk, moved by the script alone: up the corridor at 30 units a second from frame 1, past the room
// whose door is open until frame 110; a looping sound in the room with a reach of 160 (200 with
// the quarter, ten steps deep).
std::string walk_script(int room_seg, int door_seg, int door_side)
{
	return "mission scene\nframes 220\nframetime 0.0333\nseed 7\nhold viewer\n"
	       "object bell clutter " + std::to_string(room_seg) + "\n" +
	       "open " + std::to_string(door_seg) + " " + std::to_string(door_side) + "\n" +
	       "link bell 32 1.0 160\n"
	       "at 1 velocity viewer 0 0 30\n"
	       "at 110 close " + std::to_string(door_seg) + " " + std::to_string(door_side) + "\n";
}

// The path-distance rule from the grid: the distance along the centres of the shortest way,
// neighbours through an open side and one segment taken straight, long answers kept for two
// seconds of game time per pair of segments.
class listener_rule {
public:
	listener_rule(const qtools::path_fixture &f, fix reach) : f_(f), reach_(reach) {}

	// Volume and pan of a sound at p1 in seg1 heard from p0 in seg0, facing +z with +x right.
	std::pair<fix, int> heard(const vms_vector &p0, int seg0, const vms_vector &p1, int seg1, bool door_open, fix64 now)
	{
		const double dx = (p1.x - p0.x) / 65536.0, dy = (p1.y - p0.y) / 65536.0, dz = (p1.z - p0.z) / 65536.0;
		const double straight = std::sqrt(dx * dx + dy * dy + dz * dz);
		if (straight * F1 >= reach_)
			return {0, 0};
		const fix path = path_distance(p0, seg0, p1, seg1, door_open, now);
		if (path < 0)
			return {0, 0};
		const fix volume = F1 - static_cast<fix>((static_cast<int64_t>(path) << 16) / reach_);
		if (volume <= 0)
			return {0, 0};
		const double c = straight > 0 ? dx / straight : 0;
		return {volume, std::min(static_cast<int>((1.0 + c) / 2 * 65536), 0xFFFF)};
	}

private:
	const qtools::path_fixture &f_;
	fix reach_;
	std::map<std::pair<int, int>, fix> cache_;
	fix64 flushed_ = 0;

	vms_vector centre(int seg) const
	{
		const auto c = f_.grid.centre(seg);
		return {c[0], c[1], c[2]};
	}

	fix path_distance(const vms_vector &p0, int seg0, const vms_vector &p1, int seg1, bool door_open, fix64 now)
	{
		std::vector<qtools::grid_side_ref> blocked;
		if (!door_open)
			blocked.push_back(f_.doors.at("door"));
		const std::vector<int> way = shortest_way(seg0, seg1, blocked);
		if (way.size() == 1 || way.size() == 2)
			return vm_vec_dist_quick(p0, p1);
		if (flushed_ + 2 * F1 < now || now < flushed_) {
			cache_.clear();
			flushed_ = now;
		}
		if (auto it = cache_.find({seg0, seg1}); it != cache_.end())
			return it->second;
		// The search stops at the first segment ten deep: a way of ten steps or more is not found,
		// one of nine may or may not be, which the walk keeps clear of.
		if (way.empty() || way.size() > 10)
			return -1;
		EXPECT_NE(way.size(), 10u) << "a way of nine steps";
		// The sound's end first, as the walk back through the parents has it.
		int64_t d = vm_vec_dist_quick(p1, centre(way[way.size() - 2])) + vm_vec_dist_quick(p0, centre(way[1]));
		for (std::size_t i = 1; i + 2 < way.size(); ++i)
			d += vm_vec_dist_quick(centre(way[i]), centre(way[i + 1]));
		if (d > 80 * F1)
			cache_[{seg0, seg1}] = static_cast<fix>(d);
		return static_cast<fix>(d);
	}

	// The segments of the shortest way from one to the other, both ends included; empty none.
	std::vector<int> shortest_way(int from, int to, const std::vector<qtools::grid_side_ref> &blocked) const
	{
		std::map<int, int> parent{{from, from}};
		std::deque<int> queue{from};
		while (!queue.empty()) {
			const int s = queue.front();
			queue.pop_front();
			if (s == to)
				break;
			for (int side = 0; side < 6; ++side) {
				const int n = f_.grid.neighbour(s, side);
				bool shut = false;
				for (const qtools::grid_side_ref &b : blocked) {
					const int at = f_.grid.segment_at(b.cell);
					shut |= (at == s && b.side == side) || (at == n && b.side == qtools::grid_opposite_side(side));
				}
				if (n < 0 || shut || parent.count(n))
					continue;
				parent[n] = s;
				queue.push_back(n);
			}
		}
		if (!parent.count(to))
			return {};
		std::vector<int> way{to};
		while (way.back() != from)
			way.push_back(parent[way.back()]);
		return {way.rbegin(), way.rend()};
	}
};

TEST_F(FramesProgram, TheListenerPassesASoundWhileADoorCloses)
{
	const qtools::grid_side_ref door = level.doors.at("door");
	const run_output r = run(walk_script(seg("room"), level.grid.segment_at(door.cell), door.side));
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	SCOPED_TRACE("the trace:\n" + r.result.out);

	listener_rule rule(level, 200 * F1);
	std::map<int, std::map<std::string, const frame_runner::trace_line *>> by_frame;
	for (const frame_runner::trace_line &l : r.lines)
		if (l.kind == "frame" || l.kind == "soundobj")
			by_frame[l.frame][l.kind] = &l;
		else if (l.kind == "object")
			by_frame[l.frame][l.fields.at("name")] = &l;
	ASSERT_EQ(by_frame.size(), 220u);

	int through_door = 0, round_door = 0;
	fix last_volume = -1;
	for (int frame = 0; frame < 220; ++frame) {
		SCOPED_TRACE("frame " + std::to_string(frame));
		auto &f = by_frame[frame];
		ASSERT_TRUE(f.count("viewer") && f.count("bell") && f.count("frame") && f.count("soundobj"));
		auto point = [](const frame_runner::trace_line *l) {
			return vms_vector{static_cast<fix>(l->number("x")), static_cast<fix>(l->number("y")),
			                  static_cast<fix>(l->number("z"))};
		};
		const bool door_open = frame < 110;
		const auto [volume, pan] =
			rule.heard(point(f["viewer"]), static_cast<int>(f["viewer"]->number("seg")), point(f["bell"]),
			           static_cast<int>(f["bell"]->number("seg")), door_open, f["frame"]->number("time"));
		const frame_runner::trace_line &s = *f["soundobj"];
		EXPECT_NEAR(s.number("volume"), volume, 2);
		EXPECT_NEAR(s.number("pan"), pan, 8);
		EXPECT_EQ(s.number("channel") >= 0, volume > 0) << "a channel while it is heard";
		if (volume > 0)
			(door_open ? through_door : round_door) += 1;
		if (frame == 110) {
			EXPECT_LT(volume, last_volume) << "the closing door lengthens the way round";
		}
		last_volume = volume;
	}
	// Heard all the way: through the door, then round it.
	EXPECT_EQ(through_door, 110);
	EXPECT_EQ(round_door, 110);
}

TEST_F(FramesProgram, TheWalksTraceIsTheRecordedOne)
{
	const qtools::grid_side_ref door = level.doors.at("door");
	const std::string script = walk_script(seg("room"), level.grid.segment_at(door.cell), door.side);
	const run_output first = run(script), second = run(script);
	ASSERT_EQ(first.result.status, 0) << first.result.describe();
	// The trace lines; the log lines before them carry the wall-clock time.
	EXPECT_EQ(printed_lines(first.result.out), printed_lines(second.result.out)) << "the same run twice";
	// The hash of this build's trace, the same from every tree and compiler. When the trace
	// changes on purpose, look at it (it is printed below) and take the new hash.
	const std::vector<std::string> lines = printed_lines(first.result.out);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.back(), "220 hash lines=1381 fnv1a=77aab80c787e8eff") << first.result.out;
}

// Flights of the ship through builder levels of a mission of our own, its controls scripted.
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

	harness::run_result run(const std::string &script) const
	{
		box.write_file("script.txt", script);
		harness::run_options o;
		o.timeout_seconds = 120;
		harness::process p(box.dir(), harness::build_dir() + "/tests/programs/tp_frames",
		                   {"script.txt", "-hogdir", harness::demo_data_dir()}, o);
		return p.wait();
	}

	// The ship's moving lines by frame.
	static std::map<int, frame_runner::trace_line> ship_by_frame(const std::vector<frame_runner::trace_line> &lines)
	{
		std::map<int, frame_runner::trace_line> out;
		for (const frame_runner::trace_line &l : lines)
			if (l.kind == "moving" && l.number("type") == 4)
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
// exactly, and its trace hash is the recorded one, the same from every tree and compiler.
TEST_F(FlightProgram, AFlightAmongBouncingRobotsHasTheRecordedHash)
{
	std::string script = "mission flights\nlevel 2\nframes 600\nseed 3\nthrust 0.8\nat 200 turn 0.1 0.05 0\n";
	for (int k = 0; k < 100; ++k) {
		const int cell = 4 + k % 26;  // cells 4 to 29 along z, the four rows in turn
		const int seg = levels[1].segment_at({k / 26 % 2, k / 52 % 2, cell});
		const std::string name = "r" + std::to_string(k);
		script += "object " + name + " robot " + std::to_string(seg) + "\n";
		script += "physics " + name + " " + std::to_string(k % 7 * 9 - 22) + " " + std::to_string(k % 5 * 11 - 22) + " " +
		          std::to_string(k % 3 * 13 - 13) + " bounce\n";
	}
	const harness::run_result first = run(script), second = run(script);
	ASSERT_EQ(first.status, 0) << first.describe();
	EXPECT_EQ(printed_lines(first.out), printed_lines(second.out)) << "the same run twice";
	const std::vector<frame_runner::trace_line> lines = frame_runner::parse_trace(first.out);
	int robots_moving = 0;
	for (const frame_runner::trace_line &l : lines)
		robots_moving += l.frame == 599 && l.kind == "moving" && l.number("type") == OBJ_ROBOT;
	EXPECT_EQ(robots_moving, 100) << "every robot still bounces at the end";
	const std::size_t at = first.out.rfind("600 hash ");
	ASSERT_NE(at, std::string::npos);
	// When the trace changes on purpose, look at it and take the new hash.
	EXPECT_EQ(first.out.substr(at), "600 hash lines=122002 fnv1a=efd34f706a3f8222\n");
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
		else if (l.kind == "moving" && l.number("type") == 4 && crossed_trigger < 0 && l.number("seg") == 2)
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

} // namespace
