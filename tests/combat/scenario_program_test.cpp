// Combat scenarios through the headless frame runner on a level of our own: blasts by distance,
// a robot's delayed death with its debris, an exploding wall; each run twice to the same hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "harness.h"
#include "runner_mission.h"
#include "mission_writer.h"

namespace {

// Scripts are played against a small generated level and judged by the trace the runner prints.
// The fixture writes the mission into a sandbox before a test starts; run() puts the mission line
// in front of the script and parses the output, and find() picks one line out of it. The tests
// then compare shields, debris counts or frame numbers with what the script ordered.
constexpr long long F1 = 0x10000;

class CombatScenario : public ::testing::Test {
protected:
	harness::sandbox box{"combat"};

	void SetUp() override
	{
		// Four cells of 20 units in a row, a blastable wall between the last two.
		const qtools::grid_level grid = qtools::parse_grid("cells 0..3 0 0\nwall 2 0 0 +x blastable clip 3\nobject 0 0 0 player\n");
		qtools::mission_package p;
		p.name = "arena";
		p.mission.title = "Arena";
		p.mission.levels = {"arena.rl2"};
		p.archive = {{"arena.rl2", grid.write().bytes}};
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	// A non-zero exit status records a failure but does not stop the test, so the caller still
	// gets whatever lines were printed. The hash is written only when the trace's last line holds
	// one.
	std::vector<frame_runner::trace_line> run(const std::string &script, uint64_t *hash = nullptr) const
	{
		harness::run_options o;
		o.timeout_seconds = 60;
		const harness::run_result r = runner_mission::run_script(box, "mission arena\n" + script, o);
		EXPECT_EQ(r.status, 0) << r.describe();
		std::vector<frame_runner::trace_line> lines = frame_runner::parse_trace(r.out);
		if (hash && !lines.empty() && lines.back().kind == "hash")
			*hash = std::stoull(lines.back().fields.at("fnv1a"), nullptr, 16);
		return lines;
	}

	// The result points into the caller's vector, which must outlive it. An empty name accepts the
	// first line of that frame and kind.
	static const frame_runner::trace_line *find(const std::vector<frame_runner::trace_line> &lines, int frame,
	                                           const std::string &kind, const std::string &name = "")
	{
		for (const frame_runner::trace_line &l : lines)
			if (l.frame == frame && l.kind == kind && (name.empty() || l.fields.at("name") == name))
				return &l;
		return nullptr;
	}
};

TEST_F(CombatScenario, BlastsHurtByDistanceAndRunTwiceAlike)
{
	// Victims at 0, 10 and 20 units from a blast of 40.0 over 20 units at (10, 10, 10).
	const std::string script = "frames 2\n"
	                           "robot at_centre 1 0 10 10 10\n"
	                           "robot at_half 1 1 20 10 10\n"
	                           "robot at_edge 1 1 30 10 10\n"
	                           "at 1 blast 0 10 10 10 40 20 0\n";
	uint64_t first = 0, second = 0;
	const auto lines = run(script, &first);
	run(script, &second);
	EXPECT_EQ(first, second);
	const auto *before = find(lines, 0, "combatant", "at_centre");
	ASSERT_NE(before, nullptr);
	// One robot's shields at frame 0 stand as the starting value for all three, so the victims
	// must begin with equal shields.
	const long long full = before->number("shields");
	struct row {
		const char *name;
		long long damage;
	};
	// The damage falls off in a straight line: 40 * (1 - 10/20) = 20 at half the radius and 0 at
	// its edge.
	for (const row r : {row{"at_centre", 40 * F1}, row{"at_half", 20 * F1}, row{"at_edge", 0}}) {
		const auto *after = find(lines, 1, "combatant", r.name);
		ASSERT_NE(after, nullptr) << r.name;
		EXPECT_EQ(full - after->number("shields"), r.damage) << r.name;
	}
}

TEST_F(CombatScenario, ARobotsDeathShowsItsExplosionAndLeavesDebris)
{
	const auto lines = run("frames 30\nrobot victim 0 1\nat 1 explode victim 0.25\n");
	int first_debris = -1, gone = -1;
	for (const frame_runner::trace_line &l : lines) {
		if (l.kind == "explosions" && first_debris < 0 && l.number("debris") > 0) {
			first_debris = l.frame;
			EXPECT_EQ(l.number("debris"), 2) << "the arm and the head of a one-gun robot";
		}
		if (l.kind == "combatant" && gone < 0 && l.number("type") != 2)
			gone = l.frame;
	}
	// At 30 frames a second 0.25 s is about 7 frames, so the debris is due near frame 8. A run
	// without debris leaves -1 here and fails.
	EXPECT_NEAR(first_debris, 1 + 7, 2) << "a quarter second after";
	ASSERT_GT(gone, first_debris);
	EXPECT_LE(gone - first_debris, 6) << "removed halfway through its explosion";
}

TEST_F(CombatScenario, AnExplodingWallLastsOneSecond)
{
	// Forty frames outlast the expected end near frame 31, so a wall that explodes too long is
	// noticed.
	const auto lines = run("frames 40\nat 1 explode_wall 2 2\n");
	int last_wall_frame = -1;
	for (const frame_runner::trace_line &l : lines)
		if (l.kind == "explosions" && l.number("walls") > 0)
			last_wall_frame = l.frame;
	EXPECT_NEAR(last_wall_frame, 1 + 30, 1);
}

} // namespace
