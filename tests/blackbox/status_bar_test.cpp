// The status bar in play on the demonstration mission, drawn by the frame runner on a private X
// server with Mesa's llvmpipe at 640 x 480 and 1024 x 768: its numbers, lamps, label and lives
// line in their colours; the energy number and bar after the laser fired (its shots made
// dear); the lives figure after the ship was crushed and a new one came. The frames are kept
// under the build tree's test output. And the status bar in the low layout at 640 x 480 with
// "-lowresgraphics", compared pixel for pixel with tests/view/golden/status_bar_low.png
// (Q_UPDATE_GOLDENS=1 writes it anew; a person looks at it).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "frame_runner.h"
#include "golden.h"
#include "harness.h"
#include "path_fixtures.h"
#include "runner_mission.h"

namespace {

struct picture {
	int w = 0, h = 0;
	std::string rgb;
	std::array<int, 3> at(int x, int y) const
	{
		const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
		return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
	}
	// How many pixels of the rectangle pass the test.
	int count(int x0, int y0, int x1, int y1, const std::function<bool(const std::array<int, 3> &)> &test) const
	{
		int n = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				n += test(at(x, y));
		return n;
	}
	bool same(const picture &o, int x0, int y0, int x1, int y1) const
	{
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				if (at(x, y) != o.at(x, y))
					return false;
		return true;
	}
};

class StatusBarPlay : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
	harness::sandbox box{"statusbar"};
	harness::xvfb screen{};

	std::string run(const std::string &script, const std::vector<std::string> &extra = {})
	{
		harness::run_options o;
		o.display = screen.display();
		o.timeout_seconds = 180;
		const harness::run_result r = runner_mission::run_script(box, script, o, extra);
		EXPECT_EQ(r.status, 0) << r.describe();
		return r.out;
	}
	picture frame(int n, int w, int h, const std::string &kept_as)
	{
		char name[32];
		std::snprintf(name, sizeof name, "frame%05d.png", n);
		picture p{w, h, {}};
		EXPECT_EQ(harness::run_command({"convert", box.path(name), "-depth", "8", "rgb:-"}, &p.rgb), 0) << name;
		EXPECT_EQ(p.rgb.size(), static_cast<std::size_t>(w) * h * 3) << name;
		const std::string kept = harness::build_dir() + "/test-output/";
		std::filesystem::create_directories(kept);
		std::filesystem::copy_file(box.path(name), kept + kept_as, std::filesystem::copy_options::overwrite_existing);
		return p;
	}
};

// Black rows from the top of a bar's column.
int black_rows(const picture &p, int x, int top, int limit)
{
	int n = 0;
	while (n < limit) {
		const auto v = p.at(x, top + n);
		if (v[0] + v[1] + v[2] > 30)
			break;
		++n;
	}
	return n;
}

TEST_P(StatusBarPlay, NumbersLampsLabelAndLivesFollowThePlayer)
{
	const auto [W, H] = GetParam();
	const std::string size = std::to_string(W) + "x" + std::to_string(H);
	// Energy 90 before the pick-up at frame 174; the laser fires from frame 51 to 95 at 10
	// units a shot. The scroll crushes the ship near frame 262; Enter brings the next one.
	std::string script = "mission q2\ncombat on\nframes 451\nframetime 0.0166626\nseed 5\nrender 50 " +
	                     std::to_string(W) + " " + std::to_string(H) +
	                     "\n0 weapon_field 0 energy_cost 10\n5 player energy 90\n51 hold fire_primary 1\n95 hold fire_primary 0\n";
	for (int f = 400; f < 445; f += 10)
		script += std::to_string(f) + " press 28\n";
	const std::string out = run(script);
	std::map<int, long long> energy, lives;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(out)) {
		if (l.kind == "player")
			energy[l.frame] = l.number("energy");
		else if (l.kind == "lives")
			lives[l.frame] = l.number("lives");
	}
	ASSERT_EQ(energy.at(50), 90 * 65536) << out.substr(0, 3000);
	ASSERT_LT(energy.at(100), 80 * 65536) << "the laser's shots cost energy";
	ASSERT_EQ(lives.at(50), 3);
	ASSERT_EQ(lives.at(450), 2) << "a death and a new ship";

	const picture before = frame(50, W, H, "status_bar_" + size + "_start.png");
	const picture fired = frame(100, W, H, "status_bar_" + size + "_fired.png");
	const picture reborn = frame(450, W, H, "status_bar_" + size + "_new_ship.png");
	// The high layout, scaled.
	auto X = [&](int v) { return static_cast<int>(v * (W / 640.0) + 0.5); };
	auto Y = [&](int v) { return static_cast<int>(v * (H / 480.0) + 0.5); };

	auto orange = [](const std::array<int, 3> &v) { return v[0] > 150 && v[0] > v[1] + 30 && v[1] > v[2] + 30; };
	auto bluish = [](const std::array<int, 3> &v) { return v[2] > v[0] + 20 && v[2] > 120 && v[2] < 200; };
	auto green = [](const std::array<int, 3> &v) { return v[1] > 120 && v[0] < 80 && v[2] < 80; };
	auto grey = [](const std::array<int, 3> &v) {
		return v[0] > 60 && std::abs(v[0] - v[1]) < 12 && std::abs(v[1] - v[2]) < 12;
	};
	// The energy number over its bar at a third of the width, the shield number above the
	// ring, the lives line at the right, the grey "AB" (no afterburner) under the energy bar.
	EXPECT_GT(before.count(X(180), Y(400), X(250), Y(445), orange), 5) << "energy number";
	EXPECT_GT(before.count(X(260), Y(365), X(305), Y(395), bluish), 5) << "shield number";
	EXPECT_GT(before.count(X(475), Y(445), X(536), Y(470), green), 20) << "lives label";
	EXPECT_GT(before.count(X(196), Y(450), X(230), Y(475), grey), 5) << "AB label";
	// Key lamps, all dark: blue, gold and red in that order down the left.
	const auto blue = before.at(X(44), Y(404)), gold = before.at(X(44), Y(436)), red = before.at(X(44), Y(468));
	EXPECT_GT(blue[2], blue[0]) << "blue lamp";
	EXPECT_GT(gold[0], gold[2]) << "gold lamp";
	EXPECT_GT(red[0], red[1] + 10) << "red lamp";

	// Energy 90 erases 6 of the bar's 60 rows; below 80, 12 or more.
	const int bar_x = X(200), bar_top = Y(381);
	EXPECT_EQ(black_rows(before, bar_x, bar_top, Y(60)), static_cast<int>(H / 480.0 * 6 + 0.5));
	EXPECT_GE(black_rows(fired, bar_x, bar_top, Y(60)), static_cast<int>(H / 480.0 * 12 + 0.5));
	EXPECT_FALSE(before.same(fired, X(180), Y(405), X(250), Y(445))) << "the energy number changed";

	// "x 2" became "x 1": the figure changed, the label did not.
	EXPECT_TRUE(before.same(reborn, X(475), Y(447), X(530), Y(465))) << "the label stays";
	EXPECT_FALSE(before.same(reborn, X(561), Y(447), X(613), Y(465))) << "the figure fell";
}

INSTANTIATE_TEST_SUITE_P(Sizes, StatusBarPlay, ::testing::Values(std::make_pair(640, 480), std::make_pair(1024, 768)),
                         [](const auto &info) {
	                         return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

class StatusBarGolden : public StatusBarPlay {};

TEST_F(StatusBarGolden, TheLowLayoutAt640x480IsTheOneLookedAt)
{
	const qtools::grid_level hall = qtools::long_hall().grid;
	runner_mission::write(box, "hall", "Hall", {{"hall.rl2", &hall}});
	run("mission hall\nrender 10\nframes 11\ncockpit 2\n0 player energy 40\n0 player shields 57\n0 player flags 10\n",
	    {"-lowresgraphics"});
	harness::expect_golden_frame(box.path("frame00010.png"), "status_bar_low");
}

} // namespace
