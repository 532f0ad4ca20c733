// The game window's close leaves every nested event loop by LeaveEvents. Closed from the
// shut-down's close loop or from inside a modal menu, it still lets the program end as usual:
// status 0 and a complete log (tp_leave_events).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "harness.h"

namespace {

struct leave_case {
	const char *where;
	const char *expected_in_log;  // beside the end, what shows the path was taken
};

void PrintTo(const leave_case &c, std::ostream *os)
{
	*os << c.where;
}

class LeaveEvents : public ::testing::TestWithParam<leave_case> {};

TEST_P(LeaveEvents, ProgramEndsWithStatusZeroAndItsWholeLog)
{
	harness::sandbox box("leave");
	const std::string exe = box.path("tp_leave_events");
	// A copy: the program writes its log beside itself.
	std::filesystem::copy_file(harness::build_dir() + "/tests/programs/tp_leave_events", exe);
	harness::process p(box.dir(), exe, {GetParam().where}, {});
	const harness::run_result r = p.wait();
	EXPECT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.log.find("game window closed"), std::string::npos) << r.log;
	EXPECT_NE(r.log.find(GetParam().expected_in_log), std::string::npos) << r.log;
	EXPECT_NE(r.log.find("windows left: 0"), std::string::npos) << r.log;
	EXPECT_NE(r.log.find("ended\r\n"), std::string::npos) << r.describe();
}

INSTANTIATE_TEST_SUITE_P(Closed, LeaveEvents,
                         ::testing::Values(leave_case{"shutdown", "windows left: 0"},
                                           // The menu outlives its abandoned wait and answers in the main loop.
                                           leave_case{"modal", "menu answers"}),
                         [](const auto &info) { return std::string(info.param.where); });

} // namespace
