// The program's files from the outside: the configuration file it writes at shut-down, the
// argument file it reads, and the search path it builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "hog_writer.h"
#include "text_startup_data.h"
#include "util/default_config.h"

namespace {

// A sandbox holding a main archive with only what start-up reads, and a display for its window,
// with which start-up runs through to the end.
struct game_dir : harness::sandbox {
	harness::xvfb screen;

	game_dir() : harness::sandbox("files") { write_file("quelvor2.hog", qtools::hog_archive(startup_files())); }

	// A failed exit status is recorded with EXPECT, so the run's result still goes back to the
	// caller and its own checks on the log or the written files are reported too.
	harness::run_result run_ok(const std::vector<std::string> &args = {}) const
	{
		harness::run_result r = run(args, to_main_menu(screen));
		EXPECT_EQ(r.status, 0) << r.describe();
		return r;
	}
};

TEST(ProgramFiles, FirstRunWritesTheDefaultConfigurationAndTheNextKeepsIt)
{
	game_dir dir;
	dir.run_ok();
	EXPECT_EQ(dir.read_file("quelvor.cfg"), default_config_file);
	// The second start finds the file the first one wrote, so equality here shows that reading and
	// writing back loses and reorders nothing.
	dir.run_ok();
	EXPECT_EQ(dir.read_file("quelvor.cfg"), default_config_file);
}

TEST(ProgramFiles, ConfigurationIsReadAtStartAndWrittenBackWithTheCurrentPilot)
{
	game_dir dir;
	std::string cfg = default_config_file;
	// Replaces one line's value in place. The leading newline in the search anchors the key to a
	// line start, and the +1 steps past it; with "MusicType" and "3" the whole line becomes
	// "MusicType=3". The key must be present and not on the first line: otherwise npos + 1 wraps
	// to 0 and the first line is overwritten.
	auto set = [&cfg](const std::string &key, const std::string &value) {
		std::size_t at = cfg.find("\n" + key + "=") + 1;
		std::size_t end = cfg.find('\n', at);
		cfg.replace(at, end - at, key + "=" + value);
	};
	set("MusicType", "3");
	set("GammaLevel", "6");
	set("CMLevelMusicPath", "/srv/music");
	set("ResolutionX", "800");
	set("ResolutionY", "600");
	set("GrabInput", "0");
	set("LastPlayer", "Ghost");
	// The extra key goes only into the file, not into cfg, so the comparison below also requires
	// that an unknown key is dropped on writing.
	dir.write_file("quelvor.cfg", "Unknown=1\n" + cfg);
	dir.run_ok();
	set("LastPlayer", "");  // no pilot was chosen in this run
	EXPECT_EQ(dir.read_file("quelvor.cfg"), cfg);
}

TEST(ProgramFiles, ArgumentFileOptionsCountLikeTypedOnes)
{
	const char *marker = "PHYSFS: Checking supported archive types.";
	game_dir plain;
	EXPECT_EQ(plain.run_ok().log.find(marker), std::string::npos);
	game_dir typed;
	EXPECT_NE(typed.run_ok({"-DEBUG"}).log.find(marker), std::string::npos);
	game_dir from_file;
	// The option stands on the second line and in another case than the typed one, so the marker
	// appears only if later lines are read and case is ignored.
	from_file.write_file("q2k.ini", "-nosound\n-Debug\n");
	EXPECT_NE(from_file.run_ok().log.find(marker), std::string::npos);
}

// The search-path elements of the last listing in the log, in order.
std::vector<std::string> last_search_path(const std::string &log)
{
	std::vector<std::string> path;
	std::istringstream lines(log);
	const std::string tail = "] is in the Search Path.";
	for (std::string line; std::getline(lines, line);) {
		// Each listing's heading discards the elements gathered so far, which leaves the last
		// listing's; a log without one gives an empty vector.
		if (line.find("PHYSFS: Listing contents of Search Path.") != std::string::npos)
			path.clear();
		std::size_t open = line.find("PHYSFS: [");
		std::size_t close = line.find(tail);
		// "PHYSFS: [" is 9 characters long: in "PHYSFS: [/a/] is in the Search Path." open is 0
		// and close 12, so 3 characters from position 9 give "/a/".
		if (open != std::string::npos && close != std::string::npos)
			path.push_back(line.substr(open + 9, close - open - 9));
	}
	return path;
}

TEST(ProgramFiles, AddOnArchivesComeFirstThenWriteDirectoryHogdirDataAndMainArchive)
{
	harness::sandbox dir("order");
	harness::sandbox shared("shared");
	harness::xvfb screen;
	std::filesystem::create_directories(dir.path("data"));
	std::filesystem::create_directories(dir.path("demos"));
	std::filesystem::remove(shared.exe());
	// The main archive lies only under data, so start-up can succeed only once that directory is
	// searched.
	qtools::write_hog(dir.path("data/quelvor2.hog"), startup_files());
	qtools::write_hog(dir.path("extra.qka"), {{"extra.txt", "x"}});
	qtools::write_hog(dir.path("demos/show.qka"), {{"show.dem", "d"}});
	harness::run_result r = dir.run({"-debug", "-hogdir", shared.dir() + "/"}, to_main_menu(screen));
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("PHYSFS: Added " + dir.path("extra.qka") + " to Search Path"), std::string::npos) << r.log;
	EXPECT_NE(r.log.find("PHYSFS: Added " + dir.path("demos/show.qka") + " to demos/"), std::string::npos) << r.log;
	EXPECT_NE(r.log.find("Game content updated!"), std::string::npos);
	// The comparison is exact in order and spelling: the write directory and the hogdir carry a
	// trailing slash, data does not.
	std::vector<std::string> expected = {dir.path("demos/show.qka"), dir.path("extra.qka"), dir.dir() + "/",
	                                     shared.dir() + "/", dir.path("data"), dir.path("data/quelvor2.hog")};
	EXPECT_EQ(last_search_path(r.log), expected) << r.log;
}

} // namespace
