// The start-up banner takes its two lines from the game text table.
#include <gtest/gtest.h>

#include "harness.h"
#include "text_startup_data.h"

namespace {

// Runs the whole program in a sandbox with a text table written by the test and looks at its exit
// status, output and log. The parameter chooses whether the table is plain or scrambled, and in or
// beside the archive; the banner must come out the same in all four cases. Two further tests leave
// the table out or make it too short and expect status 1 with a message.
struct banner_case {
	const char *name;
	bool scrambled, in_archive;
};

class Banner : public ::testing::TestWithParam<banner_case> {};

TEST_P(Banner, ShowsEntries11And532OfTheTextTable)
{
	harness::sandbox box("banner");
	// Numbered lines make a wrong index show up as a wrong text.
	std::vector<std::string> lines = qtools::numbered_text_lines(644);
	// The file holds a backslash and a t here, which the program must print as a tab; the doubled
	// backslash of entry 532 must come out single.
	lines[11] = "Banner line \\tone";
	lines[532] = "Banner line two \\\\ with a backslash";
	put_startup_data(box, lines, GetParam().scrambled, GetParam().in_archive);
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun"}, on_display(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	const std::string banner = "Quelvor Skarnation v0.0.3";
	std::size_t at = r.out.find(banner);
	ASSERT_NE(at, std::string::npos) << r.describe();
	// The banner's own line (with the build date), then the two entries.
	const std::string entries = "Banner line \tone\nBanner line two \\ with a backslash\n";
	// Skips to the end of the version line, as the build date in it changes.
	std::size_t next = r.out.find('\n', at);
	ASSERT_NE(next, std::string::npos) << r.describe();
	EXPECT_EQ(r.out.substr(next + 1, entries.size()), entries) << r.describe();
	EXPECT_NE(r.log.find("Banner line two \\ with a backslash"), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Tables, Banner,
                         ::testing::Values(banner_case{"plain_beside_the_archive", false, false},
                                           banner_case{"scrambled_beside_the_archive", true, false},
                                           banner_case{"plain_in_the_archive", false, true},
                                           banner_case{"scrambled_in_the_archive", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Banner, WithoutATextTableStartUpEndsAtItsMessage)
{
	harness::sandbox box("notext");
	// Nothing follows the three letters, so the archive holds no text table, and none is put
	// beside it.
	box.write_file("quelvor2.hog", "DHF");
	harness::run_result r = box.run({});
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find(text_table_missing), std::string::npos) << r.describe();
	EXPECT_EQ(r.out.find("Quelvor Skarnation v0.0.3"), std::string::npos) << r.describe();
}

TEST(Banner, MalformedTextTableEndsStartUpWithItsMessage)
{
	harness::sandbox box("shorttext");
	put_startup_data(box, qtools::numbered_text_lines(643));
	// Run without a display: start-up must stop at the table before it needs one.
	harness::run_result r = box.run({});
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find("Error: Not enough strings in text file - expecting 649, found 643"), std::string::npos)
		<< r.describe();
}

} // namespace
