// The mine test program, run as a separate process on a writer-made archive: it prints the mine
// the level's manifest lists and the segments the grid says hold the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "level_listing.h"
#include "mine_fixture.h"

namespace {

// The lines of the program's listing, without the log lines around them.
std::string listing_lines(const std::string &out)
{
	std::istringstream in(out);
	std::string kept;
	for (std::string line; std::getline(in, line);)
		for (const char *p : {"vertices ", "vertex ", "segments ", "segment ", "side ", "point "})
			if (line.rfind(p, 0) == 0) {
				kept += line + "\n";
				break;
			}
	return kept;
}

std::vector<qtools::hog_file> data_files(const std::string &level_name, const std::string &level)
{
	const qtools::ham_data d = qtools::complete_ham();
	return {{"quelvor2.ham", qtools::write_ham(d).bytes},
	        {"quelvor2.s22", qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes},
	        {"groupa.pig", qtools::write_pig(qtools::referenced_bitmaps(d)).bytes},
	        {level_name, level}};
}

class MineProgram : public ::testing::Test {
protected:
	std::string dir;
	void SetUp() override
	{
		char tmpl[] = "/tmp/q-mine-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override { std::filesystem::remove_all(dir); }

	int run(const std::vector<std::string> &args, std::string *out)
	{
		std::vector<std::string> argv = {harness::build_dir() + "/tests/programs/tp_mine"};
		argv.insert(argv.end(), args.begin(), args.end());
		return harness::run_command(argv, out);
	}
};

TEST_F(MineProgram, PrintsTheManifestsMineAndTheGridsSegments)
{
	// Shuffled vertex numbers, a bent shared side, an exit, a door, specials.
	const qtools::grid_level g = qtools::parse_grid(R"(
		seed 21
		cells 0..3 0 0
		cells 1..2 1 0
		cells 2 1 1
		move 2 1 1 1.5 0.5 0
		exit 3 0 0 +x
		door 0 0 0 +x clip 1
		special 3 0 0 energy
		matcen 2 1 1
		light 1..2 1 0 0.75
	)");
	const qtools::level_result r = g.write();
	qtools::write_hog(dir + "/data.hog", data_files("grid.rl2", r.bytes));
	std::vector<std::string> args = {dir + "/data.hog", "grid.rl2"};
	std::string expected = r.mine;
	const int32_t U = 0x10000;
	const std::array<int32_t, 3> points[] = {{10 * U, 10 * U, 10 * U}, {75 * U, 5 * U, 19 * U}, {30 * U, 30 * U, 5 * U},
	                                          {50 * U, 25 * U, 30 * U}, {-U, 10 * U, 10 * U},   {90 * U, 10 * U, 10 * U}};
	for (const auto &p : points) {
		for (int32_t c : p)
			args.push_back(std::to_string(c));
		expected += "point " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
		            std::to_string(g.locate(p)) + "\n";
	}
	std::string out;
	ASSERT_EQ(run(args, &out), 0) << out;
	EXPECT_EQ(listing_lines(out), expected);
}

TEST_F(MineProgram, ARefusedMineEndsWithItsConsoleLine)
{
	qtools::level_options o;
	o.overrides = {{"segment[0].children[2]", 40}};
	qtools::write_hog(dir + "/data.hog", data_files("bad.rl2", qtools::parse_grid("cells 0..1 0 0\n").write(o).bytes));
	std::string out;
	EXPECT_EQ(run({dir + "/data.hog", "bad.rl2"}, &out), 2);
	EXPECT_NE(out.find("bad.rl2: mine refused: segment 0 side 2: child 40"), std::string::npos) << out;
}

// The demonstration set as the program reads it: the mission list, the mission's levels and its
// companion settings, and each level whole, as the set's manifest lists them.
TEST_F(MineProgram, PrintsTheDemonstrationMissionAndItsLevelsAsTheManifestListsThem)
{
	const std::string hog = harness::demo_data_dir() + "/quelvor2.hog";
	const std::string manifest = harness::read_file(harness::demo_data_dir() + "/manifest.txt");
	const std::size_t mission_at = manifest.find("mission q2\n");
	ASSERT_NE(mission_at, std::string::npos) << "no mission in the manifest";
	const std::size_t companion_at = manifest.find("\ncompanion ", mission_at) + 1;
	std::string out;
	ASSERT_EQ(run({hog, "-missions"}, &out), 0) << out;
	EXPECT_NE(out.find(manifest.substr(mission_at, companion_at - mission_at) + "companion "), std::string::npos)
	    << "the mission, its levels and secret levels\n" << out;
	// Each companion line the set gives is among the settings in force, in order.
	std::istringstream lines(manifest.substr(companion_at, manifest.find("levelfile ", companion_at) - companion_at));
	std::size_t at = out.find("companion ");
	for (std::string line; std::getline(lines, line);) {
		at = out.find(line + "\n", at);
		ASSERT_NE(at, std::string::npos) << line << "\n" << out;
	}

	int levels = 0;
	for (std::size_t l = manifest.find("levelfile "); l != std::string::npos; ++levels) {
		const std::size_t next = manifest.find("\nlevelfile ", l + 1);
		const std::size_t movie = manifest.find("\nmovie ", l + 1);
		const std::size_t end = std::min(next, movie);
		const std::string block = manifest.substr(l, end == std::string::npos ? std::string::npos : end + 1 - l);
		const std::string name = block.substr(10, block.find(' ', 10) - 10);
		SCOPED_TRACE(name);
		std::string level;
		ASSERT_EQ(run({hog, "-level", name}, &level), 0) << level;
		EXPECT_EQ(mine_test::comparable_manifest(level), mine_test::comparable_manifest(block.substr(block.find('\n') + 1)));
		l = next == std::string::npos ? next : next + 1;
	}
	EXPECT_EQ(levels, 4);
}

} // namespace
