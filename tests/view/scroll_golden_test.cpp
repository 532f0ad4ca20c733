// Golden frames of the side-scrolling mode: the frame runner draws the player's camera's view of
// a strip on a private X server with Mesa's llvmpipe at frame 300 (1092 a frame, fixed seed), as
// the mode leaves it and after the zoom key was held; each is compared pixel for pixel with its
// PNG under tests/view/golden (make_goldens.sh writes them anew: a person looks at them), a
// difference image kept on failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame_runner.h"
#include "golden.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "runner_mission.h"

namespace {

// The play lane at grid x 0, the camera lane beside it with the camera start at its head facing
// -x; a lit strip with a marked floor every fifth cell, so that the view shows how far it went.
std::string strip()
{
	std::string d = "size 20\ncells 0 0 0..39\ncells 1 0 0..39\nlight 0..1 0 0..39 0.8\ntexture 0..1 0 0..39 all 1\n";
	for (int z = 0; z < 40; z += 5)
		d += "texture 0 0 " + std::to_string(z) + " -y 3\ntexture 0 0 " + std::to_string(z) + " -x 5\n";
	d += "object 0 0 0 player id 0\nobject 1 0 0 powerup id 33 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n";
	return d;
}

struct golden_case {
	const char *name;
	const char *commands;
	bool zoomed;  // the player's camera away from the master's depth
};

void PrintTo(const golden_case &c, std::ostream *os)
{
	*os << c.name;
}

class ScrollGolden : public ::testing::TestWithParam<golden_case> {
protected:
	harness::sandbox box{"scrollgolden"};
	harness::xvfb screen;

	void SetUp() override
	{
		qtools::grid_level g = qtools::parse_grid(strip());
		qtools::settle_level(g.level, qtools::complete_ham());
		qtools::mission_package p;
		p.name = "strip";
		p.mission.title = "Strip";
		p.mission.levels = {"strip.rl2"};
		p.archive = {{"strip.rl2", g.write().bytes}};
		p.companion.settings = {{"camera_type", "1"}, {"camera_speed", "20"}};
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}
};

TEST_P(ScrollGolden, TheViewAtFrame300IsTheOneLookedAt)
{
	const golden_case &c = GetParam();
	harness::run_options o;
	o.display = screen.display();
	o.timeout_seconds = 120;
	const harness::run_result r = runner_mission::run_script(
	    box, std::string("mission strip\nframes 301\nframetime 0.0166626\nseed 5\nrender 300\ncockpit 3\n") + c.commands,
	    o);
	ASSERT_EQ(r.status, 0) << r.describe();
	// The view is the scrolling one: the player's camera has moved on by then.
	bool moved = false, zoomed = false;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out))
		if (l.kind == "scroll" && l.frame == 300) {
			moved = l.number("state") == 1 && l.number("cz") > 150 * 65536;
			zoomed = l.number("cx") != l.number("mx");
		}
	EXPECT_TRUE(moved) << r.out.substr(0, 3000);
	EXPECT_EQ(zoomed, c.zoomed);

	harness::expect_golden_frame(box.path("frame00300.png"), c.name);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScrollGolden,
                         ::testing::Values(golden_case{"scroll_300", "", false},
                                           // The zoom key held for the last half second moves the camera out along x.
                                           golden_case{"scroll_300_zoomed", "270 down PAD-\n", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
