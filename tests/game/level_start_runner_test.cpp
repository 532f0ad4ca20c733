// The level start on the headless frame runner: the checksum LoadLevel takes equals the one the
// writer library works out from the level's own records, on a level of our own and on the
// demonstration mission's first level from the data set's archive; and the local player record
// comes through LoadLevel byte for byte. A level started is the pilot's highest of the mission
// when above it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "demodata.h"
#include "frame_runner.h"
#include "grid_builder.h"
#include "harness.h"
#include "runner_mission.h"
#include "level_checksum.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "pilot_writer.h"

namespace {

// Something of everything the sum reads: a branch, an exit, a door whose clip gives the side its
// texture, overlays with rotation bits, corner lights that lose bits to the file's shifts, and
// objects in several segments (the head of each list is the last one linked).
constexpr const char *CHECKED = R"(
	size 20
	cells 0..3 0 0
	cells 1 1 0
	light 0..3 0 0 0.7
	light 1 1 0 0.33
	texture 0 0 0 -x 3 7
	texture 2 0 0 -y 5 16392
	door 1 0 0 +x clip 1
	wall 2 0 0 +x illusion
	exit 3 0 0 +x
	object 0 0 0 player
	object 2 0 0 powerup id 1 vclip_num 51
	object 2 0 0 powerup id 2 vclip_num 52
	object 1 1 0 robot id 0 model_num 0
)";

class LevelLoad : public ::testing::Test {
protected:
	harness::sandbox box{"levelstart"};
	qtools::level_data checked;

	void SetUp() override
	{
		const qtools::demo_manifest demo = qtools::make_demo_manifest();
		qtools::grid_level g = qtools::parse_grid(CHECKED);
		qtools::settle_level(g.level, demo.game_data);
		checked = g.build();
		qtools::mission_package p;
		p.name = "start";
		p.mission.title = "Start";
		p.mission.levels = {"start.rl2"};
		p.archive = {{"start.rl2", g.write().bytes}};
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	// The event line of the script's load_level.
	frame_runner::trace_line load_level(const std::string &mission) const
	{
		harness::run_options o;
		o.timeout_seconds = 120;
		const harness::run_result r =
		    runner_mission::run_script(box, "mission " + mission + "\nframes 2\n1 load_level 1\n", o);
		EXPECT_EQ(r.status, 0) << r.describe();
		for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out))
			if (l.kind == "event" && l.fields.at("cmd") == "load_level")
				return l;
		ADD_FAILURE() << "no load_level event\n" << r.out.substr(0, 4000);
		return {};
	}
};

TEST_F(LevelLoad, TheChecksumIsTheWriterLibrarysSum)
{
	const frame_runner::trace_line own = load_level("start");
	ASSERT_FALSE(own.fields.empty());
	EXPECT_EQ(own.number("checksum"), qtools::level_checksum(checked));

	// The demonstration mission's first level, worked out from its description and the data
	// set's game data as the data set was made.
	const qtools::demo_manifest demo = qtools::make_demo_manifest();
	qtools::grid_level g = qtools::parse_grid(qtools::demo_levels()[0].description);
	qtools::settle_level(g.level, demo.game_data);
	const uint16_t expected = qtools::level_checksum(g.build());
	EXPECT_NE(expected, qtools::level_checksum(checked)) << "two mines, two sums";
	const frame_runner::trace_line first = load_level("q2");
	ASSERT_FALSE(first.fields.empty());
	EXPECT_EQ(first.number("checksum"), expected);
}

// LoadLevel keeps the whole record: nothing it does may change a byte of it, padding included
// (the runner fills every byte with a pattern first).
TEST_F(LevelLoad, ThePlayerRecordComesThroughLoadLevelByteForByte)
{
	for (const char *mission : {"start", "q2"}) {
		SCOPED_TRACE(mission);
		const frame_runner::trace_line l = load_level(mission);
		ASSERT_FALSE(l.fields.empty());
		const std::string &before = l.fields.at("before"), &after = l.fields.at("after");
		ASSERT_GT(before.size(), 100u);
		ASSERT_EQ(before.size(), after.size());
		for (std::size_t i = 0; i < before.size(); i += 2)
			EXPECT_EQ(after.substr(i, 2), before.substr(i, 2)) << "byte " << i / 2;
	}
}

// The highest levels of a pilot file of version 19 or later: their count at byte 19, then ten
// bytes each, the mission's short name with its NUL and the level.
std::map<std::string, int> highest_levels(const std::string &plr)
{
	std::map<std::string, int> out;
	if (plr.size() < 21)
		return out;
	const int count = static_cast<uint8_t>(plr[19]) | static_cast<uint8_t>(plr[20]) << 8;
	for (int i = 0; i < count && 21 + 10 * (i + 1) <= static_cast<int>(plr.size()); ++i) {
		const std::string entry = plr.substr(21 + 10 * static_cast<std::size_t>(i), 10);
		out[entry.substr(0, entry.find('\0'))] = static_cast<uint8_t>(entry[9]);
	}
	return out;
}

struct highest_case {
	const char *name;
	std::vector<std::pair<std::string, int>> before;
	std::map<std::string, int> after;
};

void PrintTo(const highest_case &c, std::ostream *os)
{
	*os << c.name;
}

class LevelStartPilot : public LevelLoad, public ::testing::WithParamInterface<highest_case> {};

TEST_P(LevelStartPilot, KeepsTheHighestLevelInThePilotFile)
{
	const highest_case &c = GetParam();
	qtools::pilot_values pilot = qtools::sample_pilot();
	pilot.highest = c.before;
	box.write_file("ace.plr", qtools::write_pilot_file(pilot, 24).bytes);
	harness::run_options o;
	o.timeout_seconds = 120;
	const harness::run_result r = runner_mission::run_script(box, "mission start\nframes 1\n", o, {"-pilot", "ace"});
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_EQ(highest_levels(box.read_file("ace.plr")), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelStartPilot,
    ::testing::Values(highest_case{"a_new_mission_gets_an_entry", {{"other", 5}}, {{"other", 5}, {"start", 1}}},
                      highest_case{"a_higher_level_stays", {{"start", 3}}, {{"start", 3}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
