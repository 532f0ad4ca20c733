#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "util/console.h"
#include "util/error.h"

namespace {

std::vector<std::string> printed;
void record_print(const char *text)
{
	printed.push_back(text);
}

const console_buffer &newest()
{
	return con_buffer[CON_LINES_MAX - 1];
}

TEST(Error, ShowsTheTextLogsItCriticalAndEndsWithStatusOne)
{
	printed.clear();
	error_init(record_print, nullptr);
	int status = -1;
	set_error_exit([](int s) { throw s; });
	try {
		Error("bad %s number %d", "table", 7);
	} catch (int s) {
		status = s;
	}
	set_error_exit(nullptr);
	error_init(nullptr, nullptr);
	EXPECT_EQ(status, 1);
	ASSERT_EQ(printed.size(), 1u);
	EXPECT_EQ(printed[0], "Error: bad table number 7");
	EXPECT_STREQ(newest().line, "\nError: bad table number 7");
	EXPECT_EQ(newest().level, CON_CRITICAL);
}

TEST(Error, LongTextIsCutAtTheMessageBuffer)
{
	std::string msg = fatal_message_of([] { Error("%s", std::string(1000, 'x').c_str()); });
	EXPECT_EQ(msg.size(), MAX_MSG_LEN - 1);
	EXPECT_EQ(msg.substr(0, 8), "Error: x");
}

TEST(Error, ExitMessageLongerThanItsBufferIsFatal)
{
	std::string long_text(300, 'y');
	EXPECT_EQ(fatal_message_of([&] { set_exit_message("%s", long_text.c_str()); }),
	          "Error: Message too long in set_exit_message (len=300, max=256)");
	EXPECT_EQ(fatal_message_of([&] { error_init(nullptr, "%s", long_text.c_str()); }),
	          "Error: Message too long in error_init (len=300, max=256)");
	EXPECT_EQ(set_exit_message("%s", std::string(256, 'z').c_str()), 256);
}

TEST(Warning, BeforeAnyOutputIsInstalledGoesToTheLogAsUrgent)
{
	clear_warn_func();
	Warning("low on %s", "memory");
	EXPECT_STREQ(newest().line, "Warning: low on memory");
	EXPECT_EQ(newest().level, CON_URGENT);
}

TEST(Warning, GoesThroughTheInstalledOutput)
{
	printed.clear();
	set_warn_func(record_print);
	Warning("%d left", 3);
	clear_warn_func();
	ASSERT_EQ(printed.size(), 1u);
	EXPECT_EQ(printed[0], "Warning: 3 left");
}

TEST(Assert, FailingConditionIsFatal)
{
	EXPECT_EQ(fatal_message_of([] { _Assert(0, "x > 0", "file.cpp", 12); }),
	          "Error: Assertion failed: x > 0, file file.cpp, line 12");
	EXPECT_EQ(fatal_message_of([] { _Assert(1, "x > 0", "file.cpp", 12); }), "");
}

// A fatal error while a menu is in front deactivates it before the box and activates it after.
std::vector<int> menu_events;
int menu_handler(window *, const event_record *ev, void *)
{
	menu_events.push_back(ev->type);
	return 0;
}

TEST(MessageBox, FrontWindowIsDeactivatedAroundTheBox)
{
	window *w = window_create(nullptr, 0, 0, 320, 200, menu_handler, nullptr);
	menu_events.clear();
	testing::internal::CaptureStderr();
	msgbox_error("Error: something");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Sorry, a critical error has occurred."), std::string::npos);
	EXPECT_NE(err.find("Error: something"), std::string::npos);
	EXPECT_EQ(menu_events, (std::vector<int>{EVENT_WINDOW_DEACTIVATED, EVENT_WINDOW_ACTIVATED}));

	testing::internal::CaptureStderr();
	msgbox_warning("Warning: careful");
	err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Attention!"), std::string::npos);
	EXPECT_NE(err.find("Warning: careful"), std::string::npos);
	window_close(w);
}

} // namespace
