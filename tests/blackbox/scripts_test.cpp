// ./scripts/play as a new user runs it on a fresh clone: it builds the program and the
// demonstration data set only, then starts the program on that set. The build and the package
// manager are stood in for by commands that note how they were called.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

void write_command(const std::string &path, const std::string &script)
{
	harness::write_file(path, "#!/bin/sh\n" + script);
	ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

TEST(PlayScript, BuildsOnlyTheProgramAndTheDemonstrationDataThenStartsOnThem)
{
	harness::sandbox box("play");
	fs::create_directories(box.path("clone"));
	fs::copy(harness::source_dir() + "/scripts", box.path("clone/scripts"), fs::copy_options::recursive);
	const std::string clone = box.path("clone");
	// Every package is there; cmake notes its arguments, and its build writes a program that
	// notes its own.
	write_command(box.path("bin/dpkg-query"), "echo 'install ok installed'\n");
	write_command(box.path("bin/cmake"), "echo \"$*\" >> '" + box.path("cmake.calls") + "'\n"
	                                     "case \"$1\" in --build) mkdir -p build/release/demodata\n"
	                                     "  printf '#!/bin/sh\\necho \"$*\" > \"$0.args\"\\n' > build/release/quelvor\n"
	                                     "  chmod +x build/release/quelvor;; esac\n");
	std::string out;
	const int status = harness::run_command(
		{clone + "/scripts/play", "-window"}, &out,
		{{"PATH", box.path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")}});
	ASSERT_EQ(status, 0) << out;
	const std::string calls = box.read_file("cmake.calls");
	EXPECT_NE(calls.find("-DQ_TESTS=OFF -DQ_BENCH=OFF"), std::string::npos) << calls;
	EXPECT_NE(calls.find("--build build/release -j "), std::string::npos) << calls;
	EXPECT_NE(calls.find(" --target quelvor demodata\n"), std::string::npos) << calls;
	EXPECT_EQ(harness::read_file(clone + "/build/release/quelvor.args"),
	          "-hogdir " + clone + "/build/release/demodata -window\n");
}

} // namespace
