// The game's own frame run by the headless frame runner: a new game started on a mission of two
// short corridor levels, input given by frame, the trace repeated exactly, and a level file that
// cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "harness.h"
#include "runner_mission.h"
#include "mission_writer.h"
#include "path_fixtures.h"

namespace {

class GameRunner : public ::testing::Test {
protected:
	harness::sandbox box{"gamerunner"};

	// "corridors": level 1 the bent corridor, level 2 the long hall, with a companion file.
	void SetUp() override
	{
		std::filesystem::create_directory(box.path("missions"));
		qtools::mission_package p;
		p.name = "corridors";
		p.mission.title = "Corridors";
		p.mission.levels = {"bent.rl2", "room.rl2"};
		p.companion.settings = {{"camera_state", "0"}};
		p.archive = {{"bent.rl2", qtools::bent_corridor().grid.write().bytes},
		             {"room.rl2", qtools::long_hall().grid.write().bytes}};
		for (const qtools::hog_file &f : qtools::mission_package_files(p))
			box.write_file("missions/" + f.name, f.data);

		// "cut": level 1 cut in half, level 2 whole but with its mine placed past the file's end.
		qtools::mission_package cut;
		cut.name = "cut";
		cut.mission.title = "Cut";
		cut.mission.levels = {"half.rl2", "past.rl2"};
		const std::string whole = qtools::side_room().grid.write().bytes;
		std::string past = whole;
		for (int i = 8; i < 12; ++i)  // the mine's offset, little-endian
			past[i] = i == 11 ? '\x7f' : '\xff';
		cut.archive = {{"half.rl2", whole.substr(0, whole.size() / 2)}, {"past.rl2", past}};
		for (const qtools::hog_file &f : qtools::mission_package_files(cut))
			box.write_file("missions/" + f.name, f.data);
	}

	harness::run_result run(const std::string &script, const std::string &build = harness::build_dir()) const
	{
		harness::run_options o;
		o.timeout_seconds = 120;
		return runner_mission::run_script(box, script, o, {}, build);
	}

	static std::map<int, frame_runner::trace_line> frames_of(const std::string &out)
	{
		std::map<int, frame_runner::trace_line> by_frame;
		for (const frame_runner::trace_line &l : frame_runner::parse_trace(out))
			if (l.kind == "frame")
				by_frame[l.frame] = l;
		return by_frame;
	}
};

TEST_F(GameRunner, AHeldKeypad3MovesRightAtTheFullRateAndTheSameRunRepeatsExactly)
{
	// 0.05 s frames; keypad 3 (move right) held from frame 5 to frame 9.
	const std::string script = "mission corridors\nframes 14\nframetime 0.05\nseed 3\n5 down PAD3\n9 up PAD3\n";
	const harness::run_result r = run(script);
	ASSERT_EQ(r.status, 0) << r.describe();
	const auto frames = frames_of(r.out);
	ASSERT_EQ(frames.size(), 14u) << r.out;
	constexpr fix ft = 3277;  // 0.05 s
	for (const auto &[n, f] : frames) {
		SCOPED_TRACE("frame " + std::to_string(n) + "\n" + r.out);
		EXPECT_EQ(f.number("frametime"), ft);
		EXPECT_EQ(f.number("lives"), 3);
		EXPECT_EQ(f.number("shields"), 100 * F1_0);
		// Sensitivity 16 starts the ramp at 65537/65536 of the frame: the limit of one frame.
		EXPECT_EQ(f.number("horizontal"), n >= 5 && n < 9 ? ft : 0);
		EXPECT_EQ(f.number("vertical"), 0);
		EXPECT_EQ(f.number("heading"), 0);
	}
	EXPECT_EQ(frames.at(4).number("vz"), 0);
	EXPECT_GT(frames.at(5).number("vz"), 0) << "the press moves the ship in its own frame";
	EXPECT_GT(frames.at(9).number("vz"), frames.at(6).number("vz")) << r.out;
	EXPECT_GT(frames.at(13).number("z"), frames.at(5).number("z")) << r.out;
	EXPECT_NE(r.out.find("5 event cmd=down a0=PAD3 consumed=0"), std::string::npos) << r.out;

	const harness::run_result again = run(script);
	EXPECT_EQ(frame_runner::trace_text(again.out), frame_runner::trace_text(r.out)) << "the same script and seed twice";
	EXPECT_NE(frame_runner::trace_text(r.out).find(" hash "), std::string::npos);
}

// Commands that wait for the play: the first frame before which their condition holds (from their
// own frame on), once, N frames later with +N; one whose condition never holds never runs. And the
// height word brings the ship to a height and holds it without overshooting.
TEST_F(GameRunner, WhenCommandsFollowTheShipAndHeightHoldsIt)
{
	// The demonstration level's corridor, the ship pushing ahead of the scroll.
	const std::string head = "mission q2\ncombat on\nframes 40\nframetime 0.05\nseed 3\nthrust 1\n";
	const harness::run_result first = run(head);
	ASSERT_EQ(first.status, 0) << first.describe();
	const auto plain = frames_of(first.out);
	ASSERT_GT(plain.at(11).number("z"), plain.at(10).number("z"));
	// Between where the ship is after frame 10 and after frame 9, in units.
	const double bound = (plain.at(10).number("z") + plain.at(9).number("z")) / 2.0 / F1_0;
	const std::string z = "z > " + std::to_string(bound);
	const double y0 = plain.at(0).number("y") / double(F1_0);
	const harness::run_result r =
	    run(head + "when " + z + " thrust 0\nwhen " + z + " +3 thrust 0.5\n25 when " + z + " turn 0 0\n" +
	        "when " + z + " and reactor_dead thrust 1\n" + "height " + std::to_string(y0 + 3) + "\n");
	ASSERT_EQ(r.status, 0) << r.describe();
	std::map<std::string, std::vector<int>> ran;
	for (const frame_runner::trace_line &l : frame_runner::parse_trace(r.out))
		if (l.kind == "event" && l.fields.count("when"))
			ran[l.fields.at("cmd") + " " + l.fields.at("a0") + " " + l.fields.at("when")].push_back(l.frame);
	const std::string w = "z_>_" + std::to_string(bound);
	EXPECT_EQ(ran["thrust 0 " + w], std::vector<int>{11}) << r.out;
	EXPECT_EQ(ran["thrust 0.5 " + w + "_+3"], std::vector<int>{14});
	EXPECT_EQ(ran["turn 0 " + w], std::vector<int>{25}) << "already true at its frame";
	EXPECT_EQ(ran.count("thrust 1 " + w + "_and_reactor_dead"), 0u) << "the reactor lives: it never runs";

	const auto held = frames_of(r.out);
	const fix target = static_cast<fix>((y0 + 3) * F1_0);
	fix highest = 0;
	for (const auto &[n, f] : held)
		highest = std::max<fix>(highest, f.number("y"));
	EXPECT_NEAR(held.at(39).number("y"), target, F1_0 / 2) << "at the height";
	EXPECT_LT(highest, target + F1_0 / 2) << "without overshooting it";
}

TEST_F(GameRunner, AWhenLineWithoutACommandOrOnASettingStopsTheRun)
{
	struct bad_line {
		const char *line, *says;
	} const cases[] = {
	    {"when z > 3\n", "line 3: when ...: no command"},
	    {"when height 3\n", "line 3: when reactor_dead|x|y|z"},
	    {"when reactor_dead frames 9\n", "line 3: a setting cannot wait: frames"},
	    {"when y < 2 +x thrust 1\n", "line 3: "},
	};
	for (const bad_line &c : cases) {
		const harness::run_result r = run(std::string("mission corridors\nframes 3\n") + c.line);
		EXPECT_EQ(r.status, 2) << c.line << r.describe();
		EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << r.describe();
	}
}

// The release and the sanitizer trees give the same trace: the guard against undefined behaviour
// in the fixed-point world. Runs where both trees are built side by side.
TEST_F(GameRunner, TheOtherBuildTreeGivesTheSameTrace)
{
	const std::filesystem::path here = std::filesystem::weakly_canonical(harness::build_dir());
	const std::string other = (here.parent_path() / (here.filename() == "release" ? "sanitize" : "release")).string();
	if (!std::filesystem::exists(other + "/tests/programs/tp_frames"))
		GTEST_SKIP() << "no tree at " << other;
	const std::string script = "mission corridors\nframes 40\nseed 9\n3 down PAD3\n20 press PGUP\n25 up PAD3\n"
	                           "26 mouse 5 -3\n30 joyaxis 2 100\n";
	const harness::run_result a = run(script), b = run(script, other);
	ASSERT_EQ(a.status, 0) << a.describe();
	ASSERT_EQ(b.status, 0) << b.describe();
	EXPECT_EQ(frame_runner::trace_text(b.out), frame_runner::trace_text(a.out));
}

TEST_F(GameRunner, ALevelThatCannotBeReadEndsTheProgram)
{
	const harness::run_result half = run("mission cut\nframes 1\n");
	EXPECT_EQ(half.status, 1) << half.describe();
	EXPECT_EQ(frames_of(half.out).size(), 0u);
	const harness::run_result past = run("mission cut\nlevel 2\nframes 1\n");
	EXPECT_EQ(past.status, 1) << past.describe();
	EXPECT_NE((past.out + past.err).find("Couldn't load level file <past.rl2>, error = 2"), std::string::npos)
	    << past.describe();
}

TEST_F(GameRunner, ABadInputLineStopsTheRunWithItsNumber)
{
	const harness::run_result r = run("mission corridors\nframes 3\n\n2 down NOSUCHKEY\n");
	EXPECT_EQ(r.status, 2) << r.describe();
	EXPECT_NE(r.err.find("line 4: no key NOSUCHKEY"), std::string::npos) << r.describe();
}

} // namespace
