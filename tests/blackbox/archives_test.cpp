// What start-up needs of the game data, sound and bitmap archives, run as a user would: the
// archive chosen by the sample rate, the demo bitmap archive, and the message of each missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "text_startup_data.h"

namespace {

struct archive_case {
	const char *name;
	std::vector<std::string> left_out;       // of the usual start-up files
	std::vector<qtools::hog_file> added;
	std::vector<std::string> args;
	int status;
	const char *message;  // expected on standard error, or null
};

void PrintTo(const archive_case &c, std::ostream *os)
{
	*os << c.name;
}

std::string sounds_at(const char *name)
{
	return qtools::write_sound_archive({{name, qtools::numbered_tone(3, 64)}}).bytes;
}

std::vector<archive_case> archive_cases()
{
	const std::string pig = qtools::write_pig({{.name = "demo", .width = 1, .height = 1, .pixels = {7}}}).bytes;
	return {
		{"everything_there", {}, {}, {}, 0, nullptr},
		{"no_game_data", {"quelvor2.ham"}, {}, {}, 1, "Error: Cannot open ham file\n"},
		// The demo data plays its sounds at 11 kHz.
		{"demo_game_data_without_11k_sounds", {"quelvor2.ham"}, {{"q2demo.ham", game_data_header()}}, {}, 1,
		 "Error: Cannot open sound file: quelvor2.s11\n"},
		{"demo_game_data_with_11k_sounds", {"quelvor2.ham", "quelvor2.s22"},
		 {{"q2demo.ham", game_data_header()}, {"quelvor2.s11", sounds_at("at11")}}, {}, 0, nullptr},
		{"no_sound_archive", {"quelvor2.s22"}, {}, {}, 1, "Error: Cannot open sound file: quelvor2.s22\n"},
		{"11k_without_its_archive", {}, {}, {"-sound11k"}, 1, "Error: Cannot open sound file: quelvor2.s11\n"},
		{"11k_with_its_archive", {"quelvor2.s22"}, {{"quelvor2.s11", sounds_at("at11")}}, {"-sound11k"}, 0, nullptr},
		{"no_bitmap_archive", {"groupa.pig"}, {}, {}, 1, "Error: Cannot load required file <groupa.pig>"},
		{"no_bitmap_archive_needed_before_norun", {"groupa.pig"}, {}, {"-norun"}, 0, nullptr},
		{"demo_bitmap_archive", {"groupa.pig"}, {{"q2demo.pig", pig}}, {}, 0, nullptr},
		{"bitmap_archive_of_another_kind", {"groupa.pig"}, {{"groupa.pig", "TPIG" + std::string(8, '\0')}}, {}, 1,
		 "Error: Cannot load required file <groupa.pig>"},
	};
}

class StartupArchives : public ::testing::TestWithParam<archive_case> {};

TEST_P(StartupArchives, StartUpNeedsThem)
{
	const archive_case &c = GetParam();
	std::vector<qtools::hog_file> files;
	for (const qtools::hog_file &f : startup_files())
		if (std::find(c.left_out.begin(), c.left_out.end(), f.name) == c.left_out.end())
			files.push_back(f);
	files.insert(files.end(), c.added.begin(), c.added.end());
	harness::sandbox box("archives");
	box.write_file("quelvor2.hog", qtools::hog_archive(files));
	harness::xvfb screen;
	// "-norun" ends by itself: a quit request could arrive after SDL has let go of the signal.
	const bool ends_itself = std::find(c.args.begin(), c.args.end(), "-norun") != c.args.end();
	harness::run_result r = box.run(c.args, c.status == 0 && !ends_itself ? to_main_menu(screen) : on_display(screen));
	EXPECT_EQ(r.status, c.status) << r.describe();
	if (c.message) {
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.describe();
		EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
	}
	EXPECT_NE(r.out.find("loading ham: quelvor2.ham"), std::string::npos) << r.describe();
}

INSTANTIATE_TEST_SUITE_P(Files, StartupArchives, ::testing::ValuesIn(archive_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// The complete game data with archives of what it refers to, as a demonstration set holds them.
TEST(StartupCompleteData, StartsWithEveryTableFilled)
{
	const qtools::ham_data d = qtools::complete_ham();
	std::vector<qtools::hog_file> files;
	for (const qtools::hog_file &f : startup_files())
		if (f.name != "quelvor2.ham" && f.name != "quelvor2.s22" && f.name != "groupa.pig")
			files.push_back(f);
	files.push_back({"quelvor2.ham", qtools::write_ham(d).bytes});
	files.push_back({"quelvor2.s22", qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes});
	files.push_back({"groupa.pig", qtools::write_pig(qtools::referenced_bitmaps(d)).bytes});
	harness::sandbox box("complete");
	box.write_file("quelvor2.hog", qtools::hog_archive(files));
	harness::xvfb screen;
	harness::run_result r = box.run({"-debug"}, to_main_menu(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.out.find("loading ham: quelvor2.ham"), std::string::npos) << r.describe();
	EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.describe();
}

} // namespace
