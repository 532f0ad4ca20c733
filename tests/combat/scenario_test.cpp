// Combat scenarios through the headless frame runner on a mission of our own: the local ship
// fires with the controls held, the trace records what was made and removed; a run repeats to
// one hash, and fire rates agree across frame lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

class Scenario : public ::testing::Test {
protected:
	harness::sandbox box{"combat"};

	// The mission "arena": a hall of 6 x 6 cells with the player's start in the last one.
	void SetUp() override
	{
		qtools::grid_level g = qtools::parse_grid("size 20\ncells 0..5 0..5 0\n");
		g.add_object(static_cast<int>(g.level.segments.size()) - 1, qtools::grid_object(4));
		qtools::settle_level(g.level, qtools::complete_ham());
		qtools::mission_package p;
		p.name = "arena";
		p.mission.title = "Arena";
		p.mission.levels = {"arena.rl2"};
		p.archive = {{"arena.rl2", g.write().bytes}};
		std::filesystem::create_directory(box.path("missions"));
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);
	}

	struct result {
		int status;
		std::string out;
		std::vector<frame_runner::trace_line> lines;
	};

	result run(const std::string &script) const
	{
		harness::run_options o;
		o.timeout_seconds = 120;
		const harness::run_result r = runner_mission::run_script(box, "mission arena\ncombat on\n" + script, o);
		return {r.status, r.out, frame_runner::parse_trace(r.out)};
	}

	static int made(const result &r, int type, int id)
	{
		int n = 0;
		for (const frame_runner::trace_line &l : r.lines)
			n += l.kind == "made" && l.number("type") == type && l.number("id") == id;
		return n;
	}

	static std::string hash(const result &r)
	{
		for (const frame_runner::trace_line &l : r.lines)
			if (l.kind == "hash")
				return l.fields.at("fnv1a");
		return "";
	}
};

TEST_F(Scenario, ASkarnedGaussShotLivesItsLifeAndTheRunRepeats)
{
	const std::string script = "frames 160\nseed 9\nplayer primaries 0x3ff\nplayer rounds 500\nplayer skarned 1\n"
	                           "select primary 6\nhold fire_primary 1\nat 2 hold fire_primary 0\n";
	const result a = run(script);
	ASSERT_EQ(a.status, 0) << a.out;
	EXPECT_EQ(made(a, 5, 32), 51);
	int removed = 0;
	for (const frame_runner::trace_line &l : a.lines)
		removed += l.kind == "removed" && l.number("id") == 32;
	EXPECT_EQ(removed, 51) << "every shot's life ends within the run";
	const result b = run(script);
	EXPECT_EQ(hash(a), hash(b));
	EXPECT_FALSE(hash(a).empty());
}

TEST_F(Scenario, FireRatesOverTwoSecondsAgreeAtShortAndLongFrames)
{
	for (const char *slot : {"0", "1"}) {
		const std::string common = std::string("player primaries 0x3ff\nplayer rounds 2000\nplayer energy 100\nselect primary ") +
		                           slot + "\nhold fire_primary 1\n";
		const result at30 = run("frames 60\nframetime 0.0333333\n" + common);
		const result at120 = run("frames 240\nframetime 0.00833333\n" + common);
		ASSERT_EQ(at30.status, 0) << at30.out;
		ASSERT_EQ(at120.status, 0) << at120.out;
		const int id = slot[0] == '0' ? 0 : 11;
		EXPECT_GT(made(at30, 5, id), 4) << slot;
		// Between allowed frames nothing fires, so at short frames the pause reset costs a fast
		// weapon part of a frame per shot.
		EXPECT_NEAR(made(at30, 5, id), made(at120, 5, id), std::max(1.0, made(at30, 5, id) * 0.12)) << slot;
	}
}

TEST_F(Scenario, AFlareShowsInTheTraceWithItsEnergy)
{
	const result r = run("frames 3\nplayer energy 50\nat 1 tap flare\n");
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(made(r, 5, 9), 1);
	bool player_line = false;
	for (const frame_runner::trace_line &l : r.lines)
		if (l.kind == "player" && l.frame == 2)
			player_line = l.number("energy") < 50 * 65536;
	EXPECT_TRUE(player_line) << "the flare's energy";
}

TEST_F(Scenario, BadCombatWordsAreRefused)
{
	for (const char *bad : {"player nothing 3\n", "select primary 12\n", "difficulty 9\n", "tap weapon_key 11\n"}) {
		const result r = run(std::string("frames 1\n") + bad);
		EXPECT_NE(r.status, 0) << bad;
	}
}

} // namespace
