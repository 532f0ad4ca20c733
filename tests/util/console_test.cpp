/*
 * Checks the three places a console message reaches: standard output, the con_buffer array and the
 * log file. LogFile opens gamelog.txt in a temporary write directory, and its tests read it back
 * through log(), which closes it first. The other tests look at captured output and at the buffer,
 * where new messages enter at the end and push older ones towards index 0.
 */
#include <gtest/gtest.h>

#include <physfs.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <cstring>
#include <string>

#include "harness.h"
#include "util/args.h"
#include "util/console.h"

namespace {

// Counts back from the end of the array: entry(0) is the newest message, entry(1) the one before
// it.
const console_buffer &entry(int from_newest)
{
	return con_buffer[CON_LINES_MAX - 1 - from_newest];
}

// A log file in a fresh write directory; the tests read it back after con_close.
class LogFile : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The process id keeps test programs running at the same time out of each other's
		// directory.
		dir = std::filesystem::temp_directory_path() / ("quelvor-log-" + std::to_string(::getpid()));
		std::filesystem::create_directories(dir);
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(dir.c_str()));
		GameArg = game_args{};
		con_init();
		ASSERT_TRUE(con_log_open());
	}
	void TearDown() override
	{
		// The log is closed while PhysicsFS is still running, since the file belongs to it. After
		// a test that called log() this is a second close.
		con_close();
		PHYSFS_deinit();
		std::filesystem::remove_all(dir);
	}
	// Closing first gets buffered text onto the disk. Call it after the last message of a test,
	// because the log is not opened again.
	std::string log()
	{
		con_close();
		return harness::read_file((dir / "gamelog.txt").string());
	}
	std::filesystem::path dir;
};

TEST_F(LogFile, LineFeedBecomesCarriageReturnLineFeedBehindTheTimeStamp)
{
	testing::internal::CaptureStdout();
	con_printf(CON_NORMAL, "%s\n", "abc");
	// The three outputs differ in the line end: a line feed here, none in the buffer, and carriage
	// return plus line feed in the log.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "abc\n");
	EXPECT_STREQ(entry(0).line, "abc");
	EXPECT_TRUE(std::regex_match(log(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] abc\r\n")));
}

TEST_F(LogFile, MessageWithoutLineEndContinuesTheLogLine)
{
	con_printf(CON_NORMAL, "one");
	con_printf(CON_NORMAL, "two\n");
	// The time stamp belongs to the message and not to the line, so a second one appears in the
	// middle of it.
	EXPECT_TRUE(std::regex_match(log(), std::regex("\\d\\d:\\d\\d:\\d\\d one\\d\\d:\\d\\d:\\d\\d two\r\n")));
}

TEST_F(LogFile, InnerLineFeedsStayAsTheyAre)
{
	con_printf(CON_NORMAL, "\nx\ny\n");
	// Just the final line feed is turned into CR LF; the ones before it stay bare and get no time
	// stamp.
	EXPECT_TRUE(std::regex_match(log(), std::regex("\\d\\d:\\d\\d:\\d\\d \nx\ny\r\n")));
}

TEST_F(LogFile, MessagesAboveTheVerbosityGoNowhere)
{
	// The marker has to remain the newest entry, which proves that the dropped messages did not
	// enter the buffer either.
	con_printf(CON_NORMAL, "marker\n");
	testing::internal::CaptureStdout();
	con_printf(CON_VERBOSE, "verbose\n");
	con_printf(CON_DEBUG, "debug\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_STREQ(entry(0).line, "marker");
	EXPECT_EQ(log().find("verbose"), std::string::npos);
}

struct level_case {
	int verbosity;
	int level;
	bool kept;
};

class Verbosity : public ::testing::TestWithParam<level_case> {};

TEST_P(Verbosity, KeepsLevelsUpToTheVerbosity)
{
	const level_case &c = GetParam();
	GameArg.DbgVerbosity = c.verbosity;
	// Puts a known text in the newest entry. Without it, a "probe" left by an earlier case would
	// look like one that was kept.
	con_printf(CON_NORMAL, "before");
	testing::internal::CaptureStdout();
	con_printf(c.level, "probe");
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out == "probe", c.kept);
	EXPECT_EQ(std::string(entry(0).line) == "probe", c.kept);
	GameArg.DbgVerbosity = 0;
}

// Verbosity 0 keeps levels up to CON_NORMAL, 1 adds CON_VERBOSE and 2 adds CON_DEBUG.
INSTANTIATE_TEST_SUITE_P(Levels, Verbosity,
                         ::testing::Values(level_case{0, CON_CRITICAL, true}, level_case{0, CON_HUD, true},
                                           level_case{0, CON_NORMAL, true}, level_case{0, CON_VERBOSE, false},
                                           level_case{1, CON_VERBOSE, true}, level_case{1, CON_DEBUG, false},
                                           level_case{2, CON_DEBUG, true}));

struct strip_case {
	const char *in;
	const char *out;
};

class ControlBytes : public ::testing::TestWithParam<strip_case> {};

TEST_P(ControlBytes, AreStrippedEverywhere)
{
	testing::internal::CaptureStdout();
	con_printf(CON_NORMAL, "%s", GetParam().in);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().out);
	EXPECT_STREQ(entry(0).line, GetParam().out);
}

// Bytes 1 and 2 take the following byte with them, byte 3 goes alone and byte 4 stays. A code at
// the very end has no following byte to take. The literals are split because "\x01A" would be read
// as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(Codes, ControlBytes,
                         ::testing::Values(strip_case{"\x01" "Ared", "red"}, strip_case{"a\x02" "Bb", "ab"},
                                           strip_case{"under\x03line", "underline"},
                                           strip_case{"\x03\x03x", "x"}, strip_case{"end\x01", "end"},
                                           strip_case{"\x04kept", "\x04kept"}));

TEST(ConsoleBuffer, OneHundredTwentyNinthMessagePushesOutTheFirst)
{
	GameArg = game_args{};
	testing::internal::CaptureStdout();
	// Messages m0 to m128 are one more than the buffer holds, so m0 drops out and m1 moves to
	// index 0.
	for (int i = 0; i < 129; ++i)
		con_printf(CON_NORMAL, "m%d\n", i);
	testing::internal::GetCapturedStdout();
	EXPECT_STREQ(con_buffer[0].line, "m1");
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1].line, "m128");
}

TEST(ConsoleBuffer, OverlongTextIsCutAtTheLineBuffer)
{
	GameArg = game_args{};
	std::string big(5000, 'q');
	testing::internal::CaptureStdout();
	con_printf(CON_NORMAL, "%s", big.c_str());
	// One less than the line buffer, which leaves room for the terminating null; output and buffer
	// are cut alike.
	EXPECT_EQ(testing::internal::GetCapturedStdout().size(), static_cast<std::size_t>(CON_LINE_LENGTH - 1));
	EXPECT_EQ(std::strlen(entry(0).line), static_cast<std::size_t>(CON_LINE_LENGTH - 1));
}

} // namespace
