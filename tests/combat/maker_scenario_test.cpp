// A robot maker through the headless frame runner: the ship flies through the trigger that
// switches it on; the maker lines show it on with its lives and stock, the clip 10 explosion
// comes at its centre, then a robot of an allowed type that the morph lines show under morph
// control until the morph ends and hands it back to its AI; the run repeats to one hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "harness.h"
#include "level_settle.h"
#include "mission_writer.h"
#include "runner_mission.h"
#include "world/object.h"

namespace {

using frame_runner::trace_line;

class MakerScenario : public ::testing::Test {
protected:
	harness::sandbox box{"maker"};

	void SetUp() override
	{
		// The maker in cell 1 makes robots of types 3 and 5; the trigger on the side between
		// cells 3 and 4 switches it on.
		qtools::grid_level g = qtools::parse_grid("size 20\ncells 0..4 0 0\nmatcen 1 0 0 robots 3,5\n"
		                                          "trigger 3 0 0 +x matcen link 1 0 0 +x\nobject 3 0 0 player\n");
		qtools::settle_level(g.level, qtools::complete_ham());
		runner_mission::write(box, "maker", "Maker", {{"maker.rl2", &g}});
	}

	std::vector<trace_line> run(const std::string &script) const
	{
		const runner_mission::result r = runner_mission::run(box, "maker", script, 120);
		EXPECT_EQ(r.status, 0) << r.description;
		return r.lines;
	}
};

std::string text_of(const std::vector<trace_line> &lines)
{
	std::string s;
	for (const trace_line &l : lines)
		if (l.kind == "maker" || l.kind == "morph" || l.kind == "morphed" || l.kind == "made" || l.kind == "event") {
			s += std::to_string(l.frame) + " " + l.kind;
			for (const auto &[k, v] : l.fields)
				s += " " + k + "=" + v;
			s += "\n";
		}
	return s.substr(0, 6000);
}

TEST_F(MakerScenario, ItsTriggerSwitchesItOnAndARobotMorphsInThenGetsItsAi)
{
	// 30 frames a second, difficulty 1: four robots in stock, three lives.
	const std::string script = "frames 400\nseed 4\ndifficulty 1\nplayer shields 1000\n30 fly_through 3 2\n";
	const std::vector<trace_line> lines = run(script);
	SCOPED_TRACE(text_of(lines));
	int maker_seg = -1, on = -1, clip = -1, robot = -1, robot_frame = -1, morphs = 0, first_morph = -1, ended = -1,
	    light = -1;
	long long robot_id = -1;
	for (const trace_line &l : lines) {
		if (l.kind == "maker" && l.frame == 0) {
			maker_seg = static_cast<int>(l.number("seg"));
			EXPECT_EQ(l.number("enabled"), 0) << "off until its trigger";
		}
		if (l.kind == "maker" && l.number("enabled") == 1 && on < 0) {
			on = l.frame;
			EXPECT_EQ(l.number("lives"), 2) << "one of three switch-ons used";
			EXPECT_EQ(l.number("capacity"), 4 * 65536) << "difficulty + 3 robots";
			// Switched on before the frame's stations ran, which took a frame off.
			EXPECT_EQ(l.number("disable"), 28 * 65536 - 2184) << "30 - 2 x difficulty seconds";
			EXPECT_EQ(l.number("flag"), 1) << "the first robot at once";
		}
		if (l.kind == "made" && l.number("type") == OBJ_LIGHT && light < 0)
			light = l.frame;
		if (l.kind == "made" && l.number("type") == OBJ_FIREBALL && l.number("id") == 10 && clip < 0) {
			clip = l.frame;
			EXPECT_EQ(l.number("seg"), maker_seg) << "at the maker's centre";
		}
		if (l.kind == "made" && l.number("type") == OBJ_ROBOT && robot < 0) {
			robot = static_cast<int>(l.number("num"));
			robot_frame = l.frame;
			robot_id = l.number("id");
			EXPECT_EQ(l.number("seg"), maker_seg);
		}
		if (l.kind == "morph" && robot >= 0 && l.number("num") == robot) {
			++morphs;
			if (first_morph < 0)
				first_morph = l.frame;
			EXPECT_EQ(l.number("control"), CT_MORPH) << "frame " << l.frame;
		}
		if (l.kind == "morphed" && robot >= 0 && l.number("num") == robot && ended < 0) {
			ended = l.frame;
			EXPECT_EQ(l.number("control"), CT_AI) << "its AI back";
			EXPECT_EQ(l.number("movement"), MT_PHYSICS);
		}
	}
	ASSERT_GE(maker_seg, 0) << "the maker is traced from the first frame";
	EXPECT_EQ(on, 30) << "the frame of the crossing";
	EXPECT_EQ(light, on) << "its light comes on with it";
	ASSERT_EQ(clip, on) << "the clip of the first robot at once";
	ASSERT_GT(robot, 0) << "a robot is made";
	EXPECT_GT(robot_frame, clip) << "the robot comes out of the clip";
	EXPECT_TRUE(robot_id == 3 || robot_id == 5) << robot_id;
	EXPECT_EQ(first_morph, robot_frame) << "it starts morphing as it is made";
	ASSERT_GT(ended, first_morph) << "the morph ends within the run";
	EXPECT_EQ(morphs, ended - first_morph) << "a morph line every frame until the end";
	// The stock went down by the robot.
	long long capacity = -1;
	for (const trace_line &l : lines)
		if (l.kind == "maker" && l.frame <= robot_frame)
			capacity = l.number("capacity");
	EXPECT_EQ(capacity, 3 * 65536);

	auto hash = [](const std::vector<trace_line> &t) { return t.empty() ? std::string() : t.back().fields.at("fnv1a"); };
	EXPECT_EQ(hash(run(script)), hash(lines));
}

TEST_F(MakerScenario, WithoutItsTriggerItMakesNothing)
{
	const std::vector<trace_line> lines = run("frames 200\nseed 4\ndifficulty 1\n");
	for (const trace_line &l : lines) {
		EXPECT_FALSE(l.kind == "made" && l.number("type") == OBJ_ROBOT) << "frame " << l.frame;
		EXPECT_NE(l.kind, "morph");
		if (l.kind == "maker") {
			EXPECT_EQ(l.frame, 0) << "nothing changes";
		}
	}
}

} // namespace
