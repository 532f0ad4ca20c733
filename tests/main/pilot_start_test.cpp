// Start-up's pilot: until a pilot file is read, the settings are a new pilot's, never all zero.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/playsave.h"
#include "main/program.h"
#include "platform/key.h"
#include "util/args.h"
#include "util/vfs_fixture.h"

namespace {

// Each row is a different way to end up without a readable pilot; name becomes the last part of
// the test's name, and file matters just to the row whose option points at it.
struct pilot_case {
	const char *name;
	const char *pilot;  // "-pilot", or none
	bool file;          // "ace.plr" is there
};

void PrintTo(const pilot_case &c, std::ostream *os)
{
	*os << c.name;
}

class StartUpPilot : public vfs_test::vfs, public ::testing::WithParamInterface<pilot_case> {};

TEST_P(StartUpPilot, WithoutAPilotReadTheSettingsAreANewPilots)
{
	if (GetParam().file)
		put("ace.plr", "not a pilot file");
	// Starts from empty options, so nothing an earlier test set can steer the call.
	GameArg = game_args{};
	GameArg.SysPilotName = GetParam().pilot;
	// With zeroes here, a call that wrote nothing would fail the checks on 16, 1 and the name, so
	// the expected values must come from select_pilot_from_args.
	std::memset(&PlayerCfg, 0, sizeof PlayerCfg);
	select_pilot_from_args();
	EXPECT_EQ(PlayerCfg.KeySettings[0][0], KEY_UP);
	EXPECT_EQ(PlayerCfg.KeyboardSensitivity[0], 16);
	EXPECT_EQ(PlayerCfg.HighestLevelCount, 1);
	EXPECT_STREQ(PlayerCfg.GuidebotName, "GUIDE-BOT");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpPilot,
                         ::testing::Values(pilot_case{"no_pilot_option", nullptr, false},
                                           pilot_case{"pilot_file_missing", "ace", false},
                                           pilot_case{"pilot_file_unreadable", "ace", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
