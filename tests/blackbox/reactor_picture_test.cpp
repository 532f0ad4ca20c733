// The first demonstration level from the data set's archive, drawn by the frame runner under a
// private X server with its scroll cameras moved half a cell short of the reactor's centre and
// the ship above the corridor there: the picture shows the reactor whole in the view's right half
// and a robot left of it. The same view with the reactor, or
// with the robots, taken away tells where each was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "desktop.h"
#include "harness.h"
#include "demodata.h"
#include "grid_builder.h"
#include "runner_mission.h"

namespace {

constexpr int W = 640, H = 480;
constexpr int Picture_frame = 10;

// Where two pictures differ: the bounding box of the pixels that changed and how many did.
struct difference {
	int left = W, right = -1, top = H, bottom = -1, pixels = 0;
	// Changed pixels outside the box [l, r] x [t, b].
	int outside = 0;
};

difference compare(const std::string &a, const std::string &b, int l = 0, int r = -1, int t = 0, int bt = -1)
{
	difference d;
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 3;
			if (a.compare(i, 3, b, i, 3) == 0)
				continue;
			++d.pixels;
			d.left = std::min(d.left, x);
			d.right = std::max(d.right, x);
			d.top = std::min(d.top, y);
			d.bottom = std::max(d.bottom, y);
			if (x < l || x > r || y < t || y > bt)
				++d.outside;
		}
	return d;
}

class ReactorPicture : public ::testing::Test {
protected:
	harness::sandbox box{"reactorpicture"};
	harness::xvfb screen;

	// The level at frame `Picture_frame` after `extra` ran before the first frame: its pixels, top
	// row first, the picture copied to the test output as `name`; the trace's lines into `lines`.
	std::string picture(const std::string &extra, const std::string &name,
	                    std::vector<frame_runner::trace_line> *lines = nullptr)
	{
		harness::run_options o;
		o.display = screen.display();
		o.timeout_seconds = 120;
		// The corridor's cell before the reactor's, numbered as the data set's writer numbers it.
		const std::string before_reactor = std::to_string(
		    qtools::parse_grid(qtools::demo_levels().front().description).segment_at({0, 0, 9}));
		const harness::run_result r = runner_mission::run_script(
		    box,
		    "mission q2\nseed 1\nrender " + std::to_string(Picture_frame) + "\nframes " +
		        std::to_string(Picture_frame + 1) + "\nscroll_to " + before_reactor + " 10\nplace viewer " +
		        before_reactor + " 10 17 199\n" + extra,
		    o);
		EXPECT_EQ(r.status, 0) << r.describe();
		if (lines)
			*lines = frame_runner::parse_trace(r.out);
		char file[32];
		std::snprintf(file, sizeof file, "frame%05d.png", Picture_frame);
		std::filesystem::copy_file(box.path(file), harness::output_path(name),
		                           std::filesystem::copy_options::overwrite_existing);
		std::string rgb;
		EXPECT_EQ(harness::run_command({"convert", box.path(file), "-depth", "8", "rgb:-"}, &rgb), 0);
		EXPECT_EQ(rgb.size(), static_cast<std::size_t>(W) * H * 3) << name;
		return rgb;
	}

	static long long removed(const std::vector<frame_runner::trace_line> &lines)
	{
		for (const frame_runner::trace_line &l : lines)
			if (l.kind == "event" && l.fields.at("cmd") == "remove")
				return l.number("removed");
		return -1;
	}
};

TEST_F(ReactorPicture, TheFirstLevelShowsItsReactorWithARobotBeside)
{
	std::vector<frame_runner::trace_line> lines;
	const std::string level = picture("", "demo_level_reactor.png", &lines);
	// The scroll held at the reactor: the cameras stay where the word put them.
	bool scrolled = false;
	for (const frame_runner::trace_line &l : lines)
		if (l.kind == "scroll" && l.number("rate") != 0)
			scrolled = true;
	EXPECT_FALSE(scrolled) << "the view moved on";

	std::vector<frame_runner::trace_line> without_lines;
	const std::string no_reactor = picture("remove reactor\n", "demo_level_without_reactor.png", &without_lines);
	EXPECT_EQ(removed(without_lines), 1);
	const difference reactor = compare(level, no_reactor);
	ASSERT_GT(reactor.pixels, 400) << "no reactor was drawn";
	// Half a cell (10 units) beyond the view's depth, and one object, not a changed view: wholly
	// in the right half, clear of the edge, above the status bar.
	EXPECT_GT(reactor.left, W / 2) << "columns " << reactor.left << " to " << reactor.right;
	EXPECT_LT(reactor.right, W - 1) << "columns " << reactor.left << " to " << reactor.right;
	EXPECT_LT(reactor.bottom, 369) << "rows " << reactor.top << " to " << reactor.bottom;

	const std::string no_robots = picture("remove robot\n", "demo_level_without_robots.png", &without_lines);
	EXPECT_GE(removed(without_lines), 2);
	const difference robots =
	    compare(level, no_robots, reactor.left, reactor.right, reactor.top, reactor.bottom);
	EXPECT_GT(robots.outside, 200) << "no robot drawn beside the reactor";
}

} // namespace
