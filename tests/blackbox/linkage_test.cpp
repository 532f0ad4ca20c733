// The program reaches OpenGL only through the entry points it loads by name: it is not linked
// against the OpenGL library and calls no OpenGL function directly (GLU, which it links, may).
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "harness.h"

namespace {

TEST(Linkage, ProgramCallsOpenGLOnlyThroughItsTable)
{
	std::string needed;
	ASSERT_EQ(harness::run_command({"readelf", "-d", harness::program_path()}, &needed), 0);
	EXPECT_NE(needed.find("[libGLU.so.1]"), std::string::npos) << needed;
	EXPECT_EQ(needed.find("[libGL.so"), std::string::npos) << needed;

	std::string undefined;
	ASSERT_EQ(harness::run_command({"nm", "-u", "-P", harness::program_path()}, &undefined), 0);
	std::istringstream lines(undefined);
	const std::regex gl_call("^gl[A-Z].*");
	int glu = 0;
	for (std::string line; std::getline(lines, line);) {
		const std::string symbol = line.substr(0, line.find(' '));
		EXPECT_FALSE(std::regex_match(symbol, gl_call)) << symbol;
		glu += symbol.rfind("glu", 0) == 0;
	}
	EXPECT_GT(glu, 0) << "mipmaps and the perspective come from GLU";
}

} // namespace
