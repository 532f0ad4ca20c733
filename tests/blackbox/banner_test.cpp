// The start-up banner takes its two lines from the game text table.
#include <gtest/gtest.h>

#include "harness.h"
#include "text_startup_data.h"

namespace {

class Banner : public ::testing::TestWithParam<bool> {};

TEST_P(Banner, ShowsEntries11And532OfTheTextTable)
{
	harness::sandbox box("banner");
	std::vector<std::string> lines = tools::numbered_text_lines(644);
	lines[11] = "Banner line \\tone";
	lines[532] = "Banner line two \\\\ with a backslash";
	put_startup_data(box, lines, GetParam());
	harness::run_result r = box.run({"-norun"});
	EXPECT_EQ(r.status, 0) << r.describe();
	const std::string banner = "Quelvor Skarnation v0.0.3";
	std::size_t at = r.out.find(banner);
	ASSERT_NE(at, std::string::npos) << r.describe();
	// The banner's own line (with the build date), then the two entries.
	const std::string entries = "Banner line \tone\nBanner line two \\ with a backslash\n";
	std::size_t next = r.out.find('\n', at);
	ASSERT_NE(next, std::string::npos) << r.describe();
	EXPECT_EQ(r.out.substr(next + 1, entries.size()), entries) << r.describe();
	EXPECT_NE(r.log.find("Banner line two \\ with a backslash"), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Forms, Banner, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "scrambled" : "plain"); });

TEST(Banner, WithoutATextTableStartUpEndsAtItsMessage)
{
	harness::sandbox box("notext");
	box.write_file("quelvor2.hog", "DHF");
	harness::run_result r = box.run({});
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find(text_table_missing), std::string::npos) << r.describe();
	EXPECT_EQ(r.out.find("Quelvor Skarnation v0.0.3"), std::string::npos) << r.describe();
}

TEST(Banner, MalformedTextTableEndsStartUpWithItsMessage)
{
	harness::sandbox box("shorttext");
	put_startup_data(box, tools::numbered_text_lines(643));
	harness::run_result r = box.run({});
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find("Error: Not enough strings in text file - expecting 649, found 643"), std::string::npos)
		<< r.describe();
}

} // namespace
