// The demonstration mission's later levels on the headless frame runner, without input and with
// the robots fighting: each level finds its camera start, the ship starts alive beside the
// master camera and the scroll carries it along the corridor. The second and third levels run
// from the data set's archive; the secret level, which a new game cannot start on, runs as the
// only level of a mission made of its own description and the mission's scroll settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "demodata.h"
#include "frame_runner.h"
#include "ham_writer.h"
#include "harness.h"
#include "mission_writer.h"
#include "runner_mission.h"

namespace {

constexpr long long UNIT = 65536;
constexpr int FRAMES = 300;
// Until the first robot stands in the corridor's way: without fire, the ship stuck behind a
// robot is crushed by the scroll later on.
constexpr int FREE_FRAMES = 60;

struct level_case {
	const char *name;
	const char *mission;
	int level;
};

class DemoLevelsScroll : public ::testing::TestWithParam<level_case> {
protected:
	harness::sandbox box{"demolevels"};

	void SetUp() override
	{
		std::filesystem::create_directory(box.path("missions"));
		const qtools::demo_level secret = qtools::demo_levels().back();
		qtools::mission_package p;
		p.name = "undertow";
		p.mission.title = "undertow";
		p.mission.levels.push_back(secret.file);
		p.archive.push_back({secret.file, qtools::demo_level_file(secret, qtools::complete_ham()).bytes});
		p.companion = qtools::demo_companion();
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}
};

TEST_P(DemoLevelsScroll, TheShipStartsAliveBesideTheMasterAndTheScrollCarriesIt)
{
	harness::run_options o;
	o.timeout_seconds = 200;
	const harness::run_result r = runner_mission::run_script(
	    box,
	    std::string("mission ") + GetParam().mission + "\nlevel " + std::to_string(GetParam().level) +
	        "\ncombat on\nframes " + std::to_string(FRAMES) + "\nseed 2\n",
	    o, {"-debug"});
	ASSERT_EQ(r.status, 0) << r.describe();
	SCOPED_TRACE(r.out.substr(0, 3000));
	EXPECT_EQ(r.out.find("No camera object found"), std::string::npos);

	std::map<int, frame_runner::trace_line> scroll;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out))
		if (l.kind == "scroll")
			scroll[l.frame] = l;
	ASSERT_EQ(scroll.size(), static_cast<std::size_t>(FRAMES));

	const frame_runner::trace_line &first = scroll.at(0), &later = scroll.at(FREE_FRAMES);
	EXPECT_EQ(first.number("state"), 1) << "scrolling from the start";
	for (int n = 0; n <= FREE_FRAMES; ++n)
		ASSERT_EQ(scroll.at(n).number("dead"), 0) << "the ship dies at frame " << n;
	// The camera start looks across at the corridor from the lane's head, a cell (20 units) to +x.
	EXPECT_NEAR(first.number("mx") - first.number("sx"), 20 * UNIT, 2 * UNIT);
	EXPECT_NEAR(first.number("mz"), first.number("sz"), 2 * UNIT) << "the ship starts beside the master";
	EXPECT_NEAR(first.number("cz"), first.number("mz"), UNIT / 2) << "the player's camera is with the master";
	EXPECT_GT(later.number("mz") - first.number("mz"), 40 * UNIT) << "the master moves along the corridor";
	EXPECT_GT(later.number("sz") - first.number("sz"), 40 * UNIT) << "and the ship goes along";
}

INSTANTIATE_TEST_SUITE_P(Levels, DemoLevelsScroll,
                         ::testing::Values(level_case{"Second", "q2", 2}, level_case{"Third", "q2", 3},
                                           level_case{"Secret", "undertow", 1}),
                         [](const ::testing::TestParamInfo<level_case> &i) { return std::string(i.param.name); });

} // namespace
