// The program on the demonstration data set, run as a user would: every file of the set is
// either needed (left out, start-up stops with its own message) or has a fallback that takes
// its place, and the whole start-up runs on it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demodata.h"
#include "harness.h"

namespace {

using namespace std::chrono_literals;

const qtools::demo_manifest &manifest()
{
	static const qtools::demo_manifest m = qtools::make_demo_manifest();
	return m;
}

const std::vector<qtools::hog_file> &demo_files()
{
	static const std::vector<qtools::hog_file> files = qtools::demo_archive_files(manifest());
	return files;
}

const std::string &demo_file(const std::string &name)
{
	for (const qtools::hog_file &f : demo_files())
		if (f.name == name)
			return f.data;
	throw std::invalid_argument("no such file in the set: " + name);
}

harness::run_options on_display(const harness::xvfb &server)
{
	harness::run_options options;
	options.display = server.display();
	options.timeout_seconds = 60;
	return options;
}

// Runs until the program ends by itself, or asks it to quit once start-up is through.
harness::run_result run_through_startup(const harness::sandbox &box, const std::vector<std::string> &args,
                                        const harness::xvfb &screen)
{
	std::unique_ptr<harness::process> p = box.start(args, on_display(screen));
	const auto deadline = std::chrono::steady_clock::now() + 40s;
	while (p->running() && std::chrono::steady_clock::now() < deadline) {
		if (box.read_file("gamelog.txt").find("Running game...") != std::string::npos) {
			p->signal(SIGTERM);
			break;
		}
		std::this_thread::sleep_for(20ms);
	}
	return p->wait();
}

struct removal_case {
	const char *name;
	std::vector<std::string> removed;                          // files of the set left out
	std::vector<std::pair<std::string, std::string>> added;   // fallbacks put in their place
	const char *message;                                       // on standard error when start-up stops
	std::string archive = "quelvor2.hog";
};

void PrintTo(const removal_case &c, std::ostream *os)
{
	*os << c.name;
}

std::vector<removal_case> removal_cases()
{
	const std::vector<std::string> all_fonts = {"font1-1.fnt", "font1-1h.fnt", "font2-1.fnt", "font2-1h.fnt", "font2-2.fnt",
	                                            "font2-2h.fnt", "font2-3.fnt", "font2-3h.fnt", "font3-1.fnt", "font3-1h.fnt"};
	const std::vector<std::string> hires_fonts = {"font1-1h.fnt", "font2-1h.fnt", "font2-2h.fnt", "font2-3h.fnt", "font3-1h.fnt"};
	const std::vector<std::string> lowres_fonts = {"font1-1.fnt", "font2-1.fnt", "font2-2.fnt", "font2-3.fnt", "font3-1.fnt"};
	std::vector<std::string> pictures;
	for (const qtools::demo_picture &p : manifest().pictures)
		pictures.push_back(p.name);
	return {
		{"text_table", {"quelvor.tex"}, {}, "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB"},
		{"text_table_scrambled", {"quelvor.tex"}, {{"quelvor.txb", qtools::demo_text_table(manifest(), true)}}, nullptr},
		{"palettes", {"default.256", "groupa.256"}, {},
		 "Error: Can open neither palette file <default.256> nor default palette file <groupa.256>.\n"},
		{"default_palette", {"default.256"}, {}, nullptr},
		{"other_palettes", {"groupa.256", "credits.256"}, {}, nullptr},
		{"fonts", all_fonts, {}, "Error: no gamefont found for 640x480\n"},
		{"hires_fonts", hires_fonts, {}, nullptr},
		{"lowres_fonts", lowres_fonts, {}, nullptr},
		{"pictures", pictures, {}, nullptr},
		{"game_data", {"quelvor2.ham"}, {}, "Error: Cannot open ham file\n"},
		// The demo game data plays the 11 kHz sounds.
		{"demo_game_data", {"quelvor2.ham", "quelvor2.s22"}, {{"q2demo.ham", demo_file("quelvor2.ham")}}, nullptr},
		{"sounds", {"quelvor2.s22"}, {}, "Error: Cannot open sound file: quelvor2.s22\n"},
		{"low_rate_sounds", {"quelvor2.s11"}, {}, nullptr},
		{"bitmaps", {"groupa.pig"}, {}, "Error: Cannot load required file <groupa.pig>"},
		{"demo_bitmaps", {"groupa.pig"}, {{"q2demo.pig", demo_file("groupa.pig")}}, nullptr},
		{"main_archive", {}, {}, nullptr, "q2demo.hog"},
	};
}

class DemoDataRemoved : public ::testing::TestWithParam<removal_case> {};

TEST_P(DemoDataRemoved, StopsWithItsMessageOrTakesTheFallback)
{
	const removal_case &c = GetParam();
	std::vector<qtools::hog_file> files;
	for (const qtools::hog_file &f : demo_files())
		if (std::find(c.removed.begin(), c.removed.end(), f.name) == c.removed.end())
			files.push_back(f);
	for (const auto &[name, bytes] : c.added)
		files.push_back({name, bytes});
	harness::sandbox box("demoremoved");
	box.write_file(c.archive, qtools::hog_archive(files));
	harness::xvfb screen;
	harness::run_result r = run_through_startup(box, {"-window", "-debug"}, screen);
	ASSERT_FALSE(r.timed_out) << r.describe();
	if (c.message) {
		EXPECT_EQ(r.status, 1) << r.describe();
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.describe();
		EXPECT_EQ(r.log.find("Running game..."), std::string::npos) << r.log;
	} else {
		EXPECT_EQ(r.status, 0) << r.describe();
		EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.describe();
		EXPECT_NE(r.log.find("Running game..."), std::string::npos) << r.log;
		// The texts are ours whichever files stood in.
		EXPECT_NE(r.log.find(manifest().texts[11]), std::string::npos) << r.log;
	}
}

INSTANTIATE_TEST_SUITE_P(Files, DemoDataRemoved, ::testing::ValuesIn(removal_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DemoData, EveryFileOfTheSetIsLeftOutByARemovalCase)
{
	std::set<std::string> covered;
	for (const removal_case &c : removal_cases())
		covered.insert(c.removed.begin(), c.removed.end());
	for (const qtools::hog_file &f : demo_files())
		EXPECT_TRUE(covered.count(f.name)) << f.name << " has no case";
}

TEST(DemoData, NorunStopsAfterTheGameDataOnTheBuiltSet)
{
	harness::sandbox box("demonorun");
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun", "-debug", "-window", "-hogdir", harness::demo_data_dir()}, on_display(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("Doing gamedata_init..."), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("Initializing texture caching system"), std::string::npos) << r.log;
	EXPECT_FALSE(box.exists("quelvor.cfg"));
}

} // namespace
