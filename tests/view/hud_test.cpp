// Messages for the player: the console-only class, the queue and its duplicate check.
#include <gtest/gtest.h>

#include <string>

#include "util/console.h"
#include "view/hud.h"

namespace {

std::string newest_console_line()
{
	return con_buffer[CON_LINES_MAX - 1].line;
}

class Hud : public ::testing::Test {
protected:
	void SetUp() override { HUD_nmessages = 0; }
};

TEST_F(Hud, ConsoleClassAloneGoesToTheConsoleOnly)
{
	EXPECT_NE(HUD_init_message(HM_CONSOLE, "loading %s", "data"), 0);
	EXPECT_EQ(HUD_nmessages, 0);
	EXPECT_EQ(newest_console_line(), "loading data");
	// With other bits it is a message for the screen.
	EXPECT_NE(HUD_init_message(HM_CONSOLE | HM_DEFAULT, "shown"), 0);
	ASSERT_EQ(HUD_nmessages, 1);
	EXPECT_STREQ(HUD_messages[0].message, "shown");
}

TEST_F(Hud, DuplicateCheckLeavesOutAnEqualStoredMessage)
{
	EXPECT_NE(HUD_init_message(HM_DEFAULT, "Door locked %d", 1), 0);
	EXPECT_NE(HUD_init_message(HM_DEFAULT, "Door locked 1"), 0);
	EXPECT_EQ(HUD_init_message(HM_DEFAULT | HM_MAYDUPL, "Door locked %d", 1), 0);
	EXPECT_NE(HUD_init_message(HM_DEFAULT | HM_MAYDUPL, "Door locked %d", 2), 0);
	EXPECT_EQ(HUD_nmessages, 3);
}

TEST_F(Hud, AFullListDropsItsOldestAndLongMessagesAreCut)
{
	for (int i = 0; i < HUD_MAX_NUM_STOR + 2; ++i)
		HUD_init_message(HM_DEFAULT, "message %d", i);
	ASSERT_EQ(HUD_nmessages, HUD_MAX_NUM_STOR);
	EXPECT_STREQ(HUD_messages[0].message, "message 2");
	EXPECT_EQ(std::string(HUD_messages[HUD_MAX_NUM_STOR - 1].message), "message " + std::to_string(HUD_MAX_NUM_STOR + 1));

	HUD_init_message(HM_DEFAULT, "%s", std::string(400, 'x').c_str());
	EXPECT_EQ(std::string(HUD_messages[HUD_MAX_NUM_STOR - 1].message), std::string(HUD_MESSAGE_LENGTH, 'x'));
}

} // namespace
