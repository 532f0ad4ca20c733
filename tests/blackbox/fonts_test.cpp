// The game fonts at start-up, through the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "hog_writer.h"
#include "text_startup_data.h"

namespace {

// The main archive of the start-up files without those whose names end in `suffix`.
std::string archive_without(const std::string &suffix)
{
	std::vector<qtools::hog_file> files;
	// The length test must come first: for a name shorter than the suffix the unsigned subtraction
	// would wrap and compare would throw. With "h.fnt", "ah.fnt" matches from position 1 and is
	// left out, while "a.fnt" stays.
	for (const qtools::hog_file &f : startup_files())
		if (f.name.size() < suffix.size() || f.name.compare(f.name.size() - suffix.size(), suffix.size(), suffix) != 0)
			files.push_back(f);
	return qtools::hog_archive(files);
}

TEST(GameFontsAtStartup, WithoutAnyFontFileStartUpEndsAtItsMessage)
{
	harness::sandbox box("nofonts");
	box.write_file("quelvor2.hog", archive_without(".fnt"));
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun"}, on_display(screen));
	// Both the status and the message are checked, so a start-up that fails for another reason
	// does not pass.
	EXPECT_EQ(r.status, 1) << r.describe();
	EXPECT_NE(r.err.find("Error: no gamefont found for 640x480\n"), std::string::npos) << r.describe();
}

TEST(GameFontsAtStartup, LowResolutionFilesAloneServeAnyScreen)
{
	harness::sandbox box("lowfonts");
	box.write_file("quelvor2.hog", archive_without("h.fnt"));
	harness::xvfb screen;
	harness::run_result r = box.run({"-norun", "-verbose"}, on_display(screen));
	EXPECT_EQ(r.status, 0) << r.describe();
	// A zero status alone would not show a font that failed to open and was passed over, so the
	// log is searched as well.
	EXPECT_EQ(r.log.find("Can't open font file"), std::string::npos) << r.log;
}

} // namespace
