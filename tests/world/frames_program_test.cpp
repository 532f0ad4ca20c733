// The headless frame runner, run as the program it is on the demonstration data with a mission
// of our own: its trace's form and hash, its refusals, and the scenario of a listener who walks
// past a looping sound while a door between them closes, checked frame by frame against the
// path-distance rule worked out here from the builder's own grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "harness.h"
#include "runner_mission.h"
#include "math/vecmat.h"
#include "mission_writer.h"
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
		harness::run_options o;
		o.timeout_seconds = 60;
		o.env = env;
		run_output out{runner_mission::run_script(box, script, o, options), {}, {}};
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
	// Frame 0's lines begin with its events, when it has any.
	std::size_t at = std::min(out.find("0 frame "), out.find("0 event "));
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

// The listener's walk: up the corridor at 30 units a second from frame 1, from the ship's start
// (the ship itself bobs in place as the game's frame moves it, so a light object listens: clutter
// would be drawn onto the scrolling play plane), past the room
// whose door is open until frame 110; a looping sound in the room with a reach of 160 (200 with
// the quarter, ten steps deep).
std::string walk_script(int room_seg, int door_seg, int door_side)
{
	return "mission scene\nframes 220\nframetime 0.0333\nseed 7\n"
	       "object bell light " + std::to_string(room_seg) + "\n" +
	       "open " + std::to_string(door_seg) + " " + std::to_string(door_side) + "\n" +
	       "link bell 32 1.0 160\n"
	       "object walker light 0 10 10 10\nviewer walker\n"
	       "at 1 velocity walker 0 0 30\n"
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
		ASSERT_TRUE(f.count("walker") && f.count("bell") && f.count("frame") && f.count("soundobj"));
		auto point = [](const frame_runner::trace_line *l) {
			return vms_vector{static_cast<fix>(l->number("x")), static_cast<fix>(l->number("y")),
			                  static_cast<fix>(l->number("z"))};
		};
		const bool door_open = frame < 110;
		const auto [volume, pan] =
			rule.heard(point(f["walker"]), static_cast<int>(f["walker"]->number("seg")), point(f["bell"]),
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
	EXPECT_EQ(lines.back(), "220 hash lines=2273 fnv1a=68a464bcb87730c7") << first.result.out;
}

} // namespace
