// The game's own frame run by the headless frame runner: a new game started on a mission of two
// short corridor levels, input given by frame, the trace repeated exactly, and a level file that
// cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame_runner.h"
#include "harness.h"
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
		box.write_file("script.txt", script);
		harness::run_options o;
		o.timeout_seconds = 120;
		harness::process p(box.dir(), build + "/tests/programs/tp_frames",
		                   {"script.txt", "-hogdir", harness::demo_data_dir()}, o);
		return p.wait();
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
