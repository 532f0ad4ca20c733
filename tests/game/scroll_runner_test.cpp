// The side-scrolling mode on the headless frame runner: a new game on strips of two lanes along
// z (the play lane at grid x 0, the camera lane beside it at x 1 with the camera start at its
// head), frames of 1092 (0.0166626 s) and a fixed seed; the trace's scroll lines are what is checked, the
// on-screen ratio against a floating-point recomputation from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "mission_writer.h"

namespace {

constexpr int LENGTH = 40;
constexpr double UNIT = 65536.0;

// Player starts 0 to 7 along the play lane, the camera start facing -x, and what the case adds.
std::string strip(const std::string &extra)
{
	std::string d = "cells 0 0 0.." + std::to_string(LENGTH - 1) + "\ncells 1 0 0.." + std::to_string(LENGTH - 1) + "\n";
	for (int p = 0; p < 8; ++p)
		d += "object 0 0 " + std::to_string(p) + " player id " + std::to_string(p) + "\n";
	d += "object 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n";
	return d + extra;
}

std::string level_file(const std::string &description)
{
	qtools::grid_level g = qtools::parse_grid(description);
	qtools::settle_level(g.level, qtools::complete_ham());
	return g.write().bytes;
}

double quick_dist(double ax, double ay, double az, double bx, double by, double bz)
{
	double d[3] = {std::fabs(ax - bx), std::fabs(ay - by), std::fabs(az - bz)};
	std::sort(d, d + 3);
	return d[2] + 0.375 * d[1] + 0.1875 * d[0];
}

// The ratio the next frame's pushbox test sees: the pushbox then stands at the ship's x and y
// and the master camera's z.
double oracle_ratio(const frame_runner::trace_line &s)
{
	auto n = [&](const char *k) { return static_cast<double>(s.number(k)); };
	const double p = quick_dist(n("cx"), n("cy"), n("cz"), n("sx"), n("sy"), n("mz"));
	const double d = quick_dist(n("cx"), n("cy"), n("cz"), n("sx"), n("sy"), n("sz"));
	return d <= 0 || d * d <= p * p ? 0 : std::sqrt(d * d - p * p) / d * UNIT;
}

class ScrollRunner : public ::testing::Test {
protected:
	harness::sandbox box{"scrollrunner"};

	void SetUp() override
	{
		std::filesystem::create_directory(box.path("missions"));
		const std::string plain = strip(""), blocked = strip("wall 0 0 5 +z closed\n"),
		                  triggers = strip("trigger 1 0 3 +z open_door\ntrigger 1 0 6 +z open_door\n"
		                                   "trigger 1 0 7 +z open_door\ntrigger 0 0 4 +z open_door\n"),
		                  reactor = strip("cells -1 0 8\nobject -1 0 8 reactor\n");
		add_mission("strip", {{"camera_type", "1"}, {"camera_speed", "20"}, {"escape_sequence_speed", "35"}}, {40, 5},
		            {plain, blocked, triggers, reactor});
		add_mission("follow", {{"camera_type", "0"}}, {}, {blocked});
		add_mission("still", {{"camera_speed", "0"}}, {}, {plain, plain});
	}

	void add_mission(const std::string &name, std::vector<std::pair<std::string, std::string>> settings,
	                 std::vector<int> rates, const std::vector<std::string> &levels)
	{
		qtools::mission_package p;
		p.name = name;
		p.mission.title = name;
		for (std::size_t i = 0; i < levels.size(); ++i) {
			const std::string file = name + std::to_string(i + 1) + ".rl2";
			p.mission.levels.push_back(file);
			p.archive.push_back({file, level_file(levels[i])});
		}
		p.companion.settings = std::move(settings);
		p.companion.cam_triggers = std::move(rates);
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	struct run_output {
		harness::run_result result;
		std::map<int, frame_runner::trace_line> scroll, frame;
		std::vector<frame_runner::trace_line> hud;
	};

	run_output run(const std::string &mission, int level, int frames, const std::string &commands = "",
	               const std::string &build = harness::build_dir()) const
	{
		harness::run_options o;
		o.timeout_seconds = 200;
		const std::string script = "mission " + mission + "\nlevel " + std::to_string(level) + "\nframes " +
		                           std::to_string(frames) + "\nframetime 0.0166626\nseed 5\n" + commands;
		run_output r{runner_mission::run_script(box, script, o, {}, build), {}, {}, {}};
		for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.result.out))
			if (l.kind == "scroll")
				r.scroll[l.frame] = l;
			else if (l.kind == "frame")
				r.frame[l.frame] = l;
			else if (l.kind == "hud")
				r.hud.push_back(l);
		return r;
	}

	static std::vector<std::string> hud_texts(const run_output &r)
	{
		std::vector<std::string> out;
		for (const frame_runner::trace_line &l : r.hud)
			out.push_back(l.fields.at("text"));
		return out;
	}
};

TEST_F(ScrollRunner, WithoutInputTheMasterHoldsItsSpeedAndTheShipAndViewGoAlong)
{
	const run_output r = run("strip", 1, 600);
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	ASSERT_EQ(r.scroll.size(), 600u) << r.result.out;
	const frame_runner::trace_line &first = r.scroll.at(0);
	const long long x_plane = first.number("sx");
	for (const auto &[n, s] : r.scroll) {
		SCOPED_TRACE("frame " + std::to_string(n) + "\n" + r.result.out.substr(0, 4000));
		EXPECT_EQ(s.number("state"), 1);
		EXPECT_EQ(s.number("dead"), 0);
		EXPECT_NEAR(s.number("sx"), x_plane, 0.05 * UNIT) << "the ship stays on the play plane";
		EXPECT_NEAR(s.number("cz"), s.number("mz"), 0.5 * UNIT) << "the player's camera follows the master";
		if (n >= 300) {
			const double step = (s.number("mz") - r.scroll.at(n - 1).number("mz")) / UNIT;
			EXPECT_NEAR(step, 0.712, 0.712 * 0.02);
		}
	}
	const frame_runner::trace_line &last = r.scroll.at(599);
	EXPECT_GT(last.number("sz") - first.number("sz"), 350 * UNIT) << "the ship travels with the scroll";
}

TEST_F(ScrollRunner, ABlockedShipIsCrushedTheFrameAfterItsRatioPassesTheLimit)
{
	const run_output r = run("strip", 2, 600);
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	int crush = -1;
	for (const auto &[n, f] : r.frame)
		if (crush < 0 && f.number("shields") < 0)
			crush = n;
	ASSERT_GT(crush, 0) << r.result.out.substr(0, 6000);
	int past = -1;
	for (const auto &[n, s] : r.scroll)
		if (past < 0 && oracle_ratio(s) > 51999)
			past = n;
	EXPECT_EQ(crush, past + 1) << "the oracle's ratio " << oracle_ratio(r.scroll.at(past)) << " after frame "
	                           << past << ", " << oracle_ratio(r.scroll.at(past - 1)) << " before it";
	EXPECT_LT(r.scroll.at(crush - 1).number("sz"), 120 * UNIT) << "held by the block at the end of cell 5";

	const run_output follow = run("follow", 1, 600);
	ASSERT_EQ(follow.result.status, 0) << follow.result.describe();
	for (const auto &[n, f] : follow.frame)
		ASSERT_GE(f.number("shields"), 0) << "frame " << n << ": following never crushes";
	EXPECT_EQ(follow.scroll.at(599).number("state"), 0);
}

TEST_F(ScrollRunner, TriggerWallsOnTheCameraLaneSwitchTheRateInOrder)
{
	const run_output r = run("strip", 3, 500);
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	// The lane's trigger sides at z 80, 140 and 160 units; cameras start at the head (z 10).
	std::vector<std::pair<int, long long>> changes;  // frame, new rate
	long long rate = r.scroll.at(0).number("rate");
	EXPECT_EQ(rate, 20);
	for (const auto &[n, s] : r.scroll)
		if (s.number("rate") != rate) {
			rate = s.number("rate");
			changes.push_back({n, rate});
		}
	ASSERT_EQ(changes.size(), 2u) << r.result.out.substr(0, 6000);
	EXPECT_EQ(changes[0].second, 40);
	EXPECT_EQ(changes[1].second, 5);
	EXPECT_GE(r.scroll.at(changes[0].first).number("mz"), 80 * UNIT);
	EXPECT_LT(r.scroll.at(changes[0].first - 1).number("mz"), 80 * UNIT + UNIT);
	EXPECT_GE(r.scroll.at(changes[1].first).number("mz"), 140 * UNIT);
	EXPECT_GE(r.scroll.at(499).number("mz"), 160 * UNIT) << "the third wall is passed and changes nothing";
	// From the log: the trace shows a frame's newest HUD line, and a checkpoint may come after.
	auto logged = [&](const std::string &text) {
		std::size_t n = 0;
		for (std::size_t at = r.result.out.find(text); at != std::string::npos; at = r.result.out.find(text, at + 1))
			n += r.result.out.compare(at, text.size() + 1, text + "\n") == 0;
		return n;
	};
	EXPECT_EQ(logged("] level scroll rate changed to: 40"), 1u);
	EXPECT_EQ(logged("] level scroll rate changed to: 5"), 1u);
}

TEST_F(ScrollRunner, ALiveReactorStopsTheScrollAtTheViewAndItsDeathGivesTheEscapeSpeed)
{
	// The live reactor fires at the ship meanwhile: shields enough to outlive it.
	const run_output r = run("strip", 4, 400, "player shields 20000\n300 destroy_reactor\n");
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	int stop = -1;
	for (const auto &[n, s] : r.scroll)
		if (stop < 0 && s.number("rate") == 0)
			stop = n;
	ASSERT_GT(stop, 0) << r.result.out.substr(0, 6000);
	// The reactor stands at z 170: the view reached it in the frame before the stop.
	EXPECT_GE(r.scroll.at(stop - 1).number("cz"), 170 * UNIT);
	EXPECT_LT(r.scroll.at(stop - 2).number("cz"), 170 * UNIT);
	EXPECT_EQ(r.scroll.at(299).number("rate"), 0);
	EXPECT_EQ(r.scroll.at(300).number("rate"), 35);
	EXPECT_EQ(r.scroll.at(399).number("rate"), 35) << "a dead reactor stops nothing";
	EXPECT_GT(r.scroll.at(399).number("mz"), r.scroll.at(300).number("mz"));
}

TEST_F(ScrollRunner, TheRateAndZoomKeys)
{
	std::string keys = "10 press PGUP\n11 press PGUP\n12 press PGUP\n";
	for (int f = 20; f < 97; ++f)
		keys += std::to_string(f) + " press PGUP\n";
	keys += "100 press PGUP\n110 press END\n120 down PAD-\n160 up PAD-\n170 press HOME\n";
	const run_output r = run("strip", 1, 180, keys);
	ASSERT_EQ(r.result.status, 0) << r.result.describe();
	EXPECT_EQ(r.scroll.at(12).number("rate"), 23);
	const std::vector<std::string> h = hud_texts(r);
	EXPECT_NE(std::find(h.begin(), h.end(), "level_scroll_rate_changed_to:_23"), h.end());
	EXPECT_EQ(r.scroll.at(99).number("rate"), 100);
	EXPECT_NE(std::find(h.begin(), h.end(), "invalid_scroll_rate:_101"), h.end());
	EXPECT_EQ(r.scroll.at(100).number("rate"), 100);
	EXPECT_EQ(r.scroll.at(110).number("rate"), 20) << "End: the mission's default";
	// Zooming moves the player's camera along x; Home puts it back at the master's depth.
	EXPECT_GT(std::llabs(r.scroll.at(160).number("cx") - r.scroll.at(160).number("mx")), UNIT);
	EXPECT_EQ(r.scroll.at(170).number("cx"), r.scroll.at(170).number("mx"));

	const run_output still = run("still", 1, 30, "10 press END\n");
	ASSERT_EQ(still.result.status, 0) << still.result.describe();
	EXPECT_EQ(still.scroll.at(0).number("rate"), 0) << "a default of 0 starts still";
	EXPECT_EQ(still.scroll.at(10).number("rate"), 10) << "and End then gives 10";
}

// The release and sanitizer trees run the crush to the same trace, the mode's fixed-point
// arithmetic included. Runs where both trees are built side by side.
TEST_F(ScrollRunner, TheOtherBuildTreeGivesTheSameScrollTrace)
{
	const std::filesystem::path here = std::filesystem::weakly_canonical(harness::build_dir());
	const std::string other = (here.parent_path() / (here.filename() == "release" ? "sanitize" : "release")).string();
	if (!std::filesystem::exists(other + "/tests/programs/tp_frames"))
		GTEST_SKIP() << "no tree at " << other;
	const run_output a = run("strip", 2, 300), b = run("strip", 2, 300, "", other);
	ASSERT_EQ(a.result.status, 0) << a.result.describe();
	ASSERT_EQ(b.result.status, 0) << b.result.describe();
	ASSERT_EQ(a.scroll.size(), 300u);
	for (const auto &[n, line] : a.scroll)
		ASSERT_EQ(b.scroll.at(n).fields, line.fields) << "frame " << n;
}

} // namespace
