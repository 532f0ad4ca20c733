// The demonstration mission's first level flown as a newcomer would, on the headless frame runner,
// with the keys the README gives and nothing else: keypad 3 (forward) and Ctrl (fire) held from
// the start, Z (down) once the floor opens under the corridor, and A (up) once the block is
// behind. Flying that way the ship lives through 15 s of game time; flying forward alone it is
// crushed against the block, so the block is real and the way round is what saves it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "frame_runner.h"
#include "harness.h"
#include "runner_mission.h"

namespace {

constexpr long long UNIT = 65536;
// 15 s at the runner's fixed frame time of 1/30 s.
constexpr int FRAMES = 450;
// The corridor spans y 0 to 20; the cells below it open at z 20 and the block stands at z 100.
constexpr long long BLOCK_Z = 100 * UNIT;

const char *const Forward = "at 1 down PAD3\nat 1 down LCTRL\n";
const char *const Round = "when z > 30 down Z\nwhen y < -6 up Z\n"
                          "when z > 103 up PAD3\nwhen z > 103 down A\n"
                          "when y > 8 up A\nwhen y > 8 down PAD3\n";

struct flight_case {
	const char *name;
	bool goes_round;
};

class Newcomer : public ::testing::TestWithParam<flight_case> {
protected:
	harness::sandbox box{"newcomer"};
};

TEST_P(Newcomer, GoingRoundTheBlockSurvivesAndDriftingIntoItDoesNot)
{
	const runner_mission::result r = runner_mission::run(
	    box, "q2", "frames " + std::to_string(FRAMES) + "\nseed 2\n" + Forward + (GetParam().goes_round ? Round : ""));
	ASSERT_EQ(r.status, 0) << r.description;
	std::map<int, frame_runner::trace_line> scroll;
	for (const frame_runner::trace_line &l : r.lines)
		if (l.kind == "scroll")
			scroll[l.frame] = l;
	ASSERT_EQ(scroll.size(), static_cast<std::size_t>(FRAMES));

	int died = -1;
	long long lowest = 0, furthest = scroll.at(0).number("sz");
	for (const auto &[f, l] : scroll) {
		if (died < 0 && l.number("dead"))
			died = f;
		lowest = std::min(lowest, l.number("sy"));
		furthest = std::max(furthest, l.number("sz"));
	}
	EXPECT_LT(scroll.at(0).number("sz"), 0) << "the start lies in the open stretch before the level's first cells";
	if (!GetParam().goes_round) {
		ASSERT_GT(died, 0) << "a ship that only flies forward is crushed";
		EXPECT_LT(furthest, BLOCK_Z) << "it never gets past the block";
		return;
	}
	EXPECT_EQ(died, -1) << "the ship dies at frame " << died;
	EXPECT_LT(lowest, -5 * UNIT) << "it went down into the cells below";
	EXPECT_GT(furthest, BLOCK_Z + 60 * UNIT) << "and on past the block";
	EXPECT_GT(scroll.at(FRAMES - 1).number("sy"), 0) << "back up in the corridor";
}

INSTANTIATE_TEST_SUITE_P(Flights, Newcomer,
                         ::testing::Values(flight_case{"ForwardOnly", false}, flight_case{"ForwardThenRound", true}),
                         [](const ::testing::TestParamInfo<flight_case> &i) { return std::string(i.param.name); });

} // namespace
