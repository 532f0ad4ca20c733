// A boss through the headless frame runner on a mission of our own: the ship fires on it down a
// corridor, it spews robots when hit, dies in its roll, and its death destroys the reactor: the
// countdown starts and the locked exit door opens. The run repeats to one hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "runner_mission.h"
#include "record_writer.h"

namespace {

// The complete data's robot types by a field's value.
std::vector<int> types_where(const std::string &field, int value)
{
	const qtools::ham_data d = qtools::complete_ham();
	const qtools::record_layout l = qtools::robot_info_layout();
	std::vector<int> out;
	for (std::size_t i = 0; i < d.robots.size(); ++i)
		if (qtools::get_value(d.robots[i], l, field) == value)
			out.push_back(static_cast<int>(i));
	return out;
}

class BossScenario : public ::testing::Test {
protected:
	harness::sandbox box{"boss"};
	int boss_type = types_where("boss_flag", 21).at(0);

	void SetUp() override
	{
		const std::string id = std::to_string(boss_type);
		qtools::grid_level g = qtools::parse_grid(
		    "size 20\ncells 1 0 0\ncells 0 0 1..5\ncells 0 0 0\ncells 0 0 6\n"
		    "object 0 0 4 robot id " + id + " model_num " + id + "\n"
		    "door 0 0 5 +z clip 0 locked\nreactor_link 0 0 5 +z\n"
		    "object 1 0 0 powerup id 33 vclip_num 51 orient[0] 0 orient[2] 1 orient[6] -1 orient[8] 0\n");
		g.add_object(static_cast<int>(g.level.segments.size()) - 2, qtools::grid_object(4));
		qtools::settle_level(g.level, qtools::complete_ham());
		runner_mission::write(box, "bossy", "Bossy", {{"boss.rl2", &g}, {"after.rl2", &g}});
	}

	runner_mission::result run(const std::string &script) const { return runner_mission::run(box, "bossy", script); }
};

TEST_F(BossScenario, ShotItSpewsDiesInItsRollAndItsDeathStartsTheCountdown)
{
	const std::string script = "frames 900\nseed 4\ndifficulty 0\nplayer shields 5000\nface viewer 0 0 1\n"
	                           "hold fire_primary 1\n";
	const runner_mission::result r = run(script);
	ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
	std::set<long long> spewed;
	int first_spew = -1;
	int boss_removed = -1, first_second = -1, door_opened = -1;
	std::string hash;
	for (const frame_runner::trace_line &l : r.lines) {
		if (l.kind == "made" && l.number("type") == 2) {
			spewed.insert(l.number("id"));
			if (first_spew < 0)
				first_spew = l.frame;
		}
		if (l.kind == "removed" && l.number("type") == 2 && l.number("id") == boss_type && boss_removed < 0)
			boss_removed = l.frame;
		if (l.kind == "sound" && l.fields.at("op") == "start_sound" && l.number("sound") == 114 && first_second < 0)
			first_second = l.frame;
		if (l.kind == "door" && door_opened < 0)
			door_opened = l.frame;
		if (l.kind == "hash")
			hash = l.fields.at("fnv1a");
	}
	// Boss kind 21 spews types 38 and 40 when hit by energy.
	EXPECT_FALSE(spewed.empty());
	for (long long id : spewed)
		EXPECT_TRUE(id == 38 || id == 40) << id;
	// None before the gate interval (4.0 s at difficulty 0) has passed since the game began.
	EXPECT_GE(first_spew, 4 * 30);
	ASSERT_GE(boss_removed, 0) << "the boss dies";
	ASSERT_GE(door_opened, 0) << "the end of its roll opens the exit door";
	ASSERT_GE(first_second, 0) << "and starts the countdown";
	// It explodes 1/4 s after its roll ends; the countdown's first second passes 7/8 s after.
	EXPECT_GT(boss_removed, door_opened);
	EXPECT_LE(boss_removed, door_opened + 30 / 4 + 6);
	EXPECT_NEAR((first_second - door_opened) / 30.0, 0.875, 0.1);
	EXPECT_EQ(hash, [&] {
		for (const frame_runner::trace_line &l : run(script).lines)
			if (l.kind == "hash")
				return l.fields.at("fnv1a");
		return std::string();
	}());
}

} // namespace
