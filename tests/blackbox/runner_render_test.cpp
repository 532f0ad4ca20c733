// The frame runner's pictures under a private X server with Mesa's llvmpipe: a HUD message
// posted by the script shows centred in the view's top rows from its frame on, drawn messages
// age by the runner's fixed frame time, and one
// composed frame (the view, the status bar, four HUD lines) is compared pixel for pixel with
// tests/view/golden/composed.png (Q_UPDATE_GOLDENS=1 writes it anew; a person looks at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "golden.h"
#include "harness.h"
#include "mission_writer.h"
#include "path_fixtures.h"
#include "runner_mission.h"

namespace {

constexpr int W = 640, H = 480;

class RunnerRender : public ::testing::Test {
protected:
	harness::sandbox box{"runnerrender"};
	harness::xvfb screen;

	void SetUp() override
	{
		const qtools::grid_level hall = qtools::long_hall().grid;
		runner_mission::write(box, "hall", "Hall", {{"hall.rl2", &hall}});
	}
	// Runs the script; the trace.
	std::string run(const std::string &script)
	{
		harness::run_options o;
		o.display = screen.display();
		o.timeout_seconds = 60;
		const harness::run_result r = runner_mission::run_script(box, script, o);
		EXPECT_EQ(r.status, 0) << r.describe();
		return r.out;
	}
	// A written picture's pixels, top row first, 8-bit RGB.
	std::string pixels(const std::string &name)
	{
		std::string rgb;
		EXPECT_EQ(harness::run_command({"convert", box.path(name), "-depth", "8", "rgb:-"}, &rgb), 0) << name;
		EXPECT_EQ(rgb.size(), static_cast<std::size_t>(W) * H * 3) << name;
		return rgb;
	}
};

TEST_F(RunnerRender, AScriptedHudMessageShowsCentredInTheTopRowsFromItsFrame)
{
	// Past the 3 s of what the level's start posted.
	const std::string script = "mission hall\nrender 95\nframes 96\ncockpit 2\n";
	const std::string before = (run(script), pixels("frame00095.png"));
	const std::string trace = run(script + "95 message Hello there, pilot\n");
	std::vector<int> pictured;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(trace))
		if (l.kind == "picture") {
			pictured.push_back(l.frame);
			char name[32];
			std::snprintf(name, sizeof name, "frame%05d.png", l.frame);
			EXPECT_EQ(l.fields.at("file"), name);
		}
	ASSERT_EQ(pictured, (std::vector<int>{0, 95}));
	const std::string at = pixels("frame00095.png");
	ASSERT_EQ(before.size(), at.size());
	// The same run without the message: what changed is the message.
	int left = W, right = -1, top = H, bottom = -1;
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 3;
			if (before.compare(i, 3, at, i, 3) == 0)
				continue;
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
		}
	ASSERT_GE(right, 0) << "nothing was drawn";
	EXPECT_LE(std::abs((left + right) - (W - 1)), 3) << "centred: columns " << left << " to " << right;
	EXPECT_GE(top, 1);
	EXPECT_LT(bottom, 30) << "in the top rows";
	EXPECT_GT(right - left, 60) << "the whole line";
}

TEST_F(RunnerRender, DrawnMessagesAgeByTheFixedFrameTime)
{
	// Three seconds at a tenth of a second a frame: the message of frame 40 goes in frame 69,
	// the one of frame 45 in frame 74 (what the level's start posted is gone by frame 40).
	const std::string trace = run("mission hall\nrender 1000\nframetime 0.1\nframes 80\n40 message One\n45 message Two\n");
	std::vector<std::string> changes;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(trace))
		if (l.kind == "hud" && l.frame >= 40)
			changes.push_back(std::to_string(l.frame) + " " + l.fields.at("count") + " " + l.fields.at("text"));
	EXPECT_EQ(changes, (std::vector<std::string>{"40 1 One", "45 2 Two", "69 1 Two"})) << trace;
}

TEST_F(RunnerRender, TheComposedFrameIsTheGoldenOne)
{
	run("mission hall\nrender 10\nframes 11\ncockpit 2\n"
	    "3 message Hello there, pilot\n4 message Second line\n5 message The third\n6 message A fourth, longer line here\n");
	harness::expect_golden_frame(box.path("frame00010.png"), "composed");
}

} // namespace
