/*
 * Checks how fatal errors, warnings and failed assertions are worded, logged, shown and ended.
 * Tests that stay in the process replace the exit, print, warning or dialog function with a
 * recorder and put the old state back afterwards, because these are global. Endings that really
 * leave the process run in a forked child, whose exit status and standard error come back through
 * a pipe.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fatal.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "util/console.h"
#include "util/error.h"

namespace {

// Global because record_print is handed over as a plain function pointer and has no other place to
// store text; tests clear it before use.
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
	// Throwing the status unwinds out of Error before the process ends, so the test can look at
	// what was printed and logged.
	set_error_exit([](int s) { throw s; });
	try {
		Error("bad %s number %d", "table", 7);
	} catch (int s) {
		status = s;
	}
	// Both functions are reset before the first check, so a failing ASSERT cannot leave the
	// throwing exit in place for later tests.
	set_error_exit(nullptr);
	error_init(nullptr, nullptr);
	EXPECT_EQ(status, 1);
	ASSERT_EQ(printed.size(), 1u);
	EXPECT_EQ(printed[0], "Error: bad table number 7");
	// The logged text starts with a line feed that the printed text lacks.
	EXPECT_STREQ(newest().line, "\nError: bad table number 7");
	EXPECT_EQ(newest().level, CON_CRITICAL);
}

TEST(Error, LongTextIsCutAtTheMessageBuffer)
{
	std::string msg = fatal_message_of([] { Error("%s", std::string(1000, 'x').c_str()); });
	// The prefix "Error: " counts towards the buffer, and one place goes to the terminating null.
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
	// Exactly 256 characters still fit, and the call returns that length; the 300 above are
	// refused rather than cut.
	EXPECT_EQ(set_exit_message("%s", std::string(256, 'z').c_str()), 256);
}

TEST(Warning, BeforeAnyOutputIsInstalledGoesToTheLogAsUrgent)
{
	// With no warning output installed, the text goes to the console buffer, where the checks
	// below find it.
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
	// An empty result means that no fatal error was raised.
	EXPECT_EQ(fatal_message_of([] { _Assert(1, "x > 0", "file.cpp", 12); }), "");
}

// A fatal error while a menu is in front deactivates it before the box and activates it after.
std::vector<int> menu_events;
// Records the types of the events the window gets; returning 0 leaves each event unhandled.
int menu_handler(window *, const event_record *ev, void *)
{
	menu_events.push_back(ev->type);
	return 0;
}

// The box a user sees: caption and text, between the front window's deactivation and activation.
constexpr int DIALOG_SHOWN = -1;
std::vector<std::string> dialogs;
// Also adds DIALOG_SHOWN to menu_events, so one list gives the order of window events and box.
void record_dialog(const char *caption, const char *text, int fatal)
{
	dialogs.push_back(std::string(caption) + "|" + text + "|" + std::to_string(fatal));
	menu_events.push_back(DIALOG_SHOWN);
}

TEST(MessageBox, FrontWindowIsDeactivatedAroundTheBox)
{
	window *w = window_create(nullptr, 0, 0, 320, 200, menu_handler, nullptr);
	// Cleared after the window exists, because creating it may already have sent events to the
	// handler.
	menu_events.clear();
	dialogs.clear();
	msgbox_set_dialog(record_dialog);
	testing::internal::CaptureStderr();
	msgbox_error("Error: something");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Sorry, a critical error has occurred.\nError: something"), std::string::npos) << err;
	EXPECT_EQ(menu_events, (std::vector<int>{EVENT_WINDOW_DEACTIVATED, DIALOG_SHOWN, EVENT_WINDOW_ACTIVATED}));

	// A warning is shown and logged at the urgent level.
	std::memset(con_buffer, 0, sizeof con_buffer);
	testing::internal::CaptureStderr();
	msgbox_warning("Warning: careful");
	err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Attention!\nWarning: careful"), std::string::npos) << err;
	EXPECT_STREQ(newest().line, "Warning: careful");
	EXPECT_EQ(newest().level, CON_URGENT);
	// The last field is the fatal flag: 1 for the error, 0 for the warning.
	EXPECT_EQ(dialogs, (std::vector<std::string>{"Sorry, a critical error has occurred.|Error: something|1",
	                                             "Attention!|Warning: careful|0"}));
	// Later tests must not reach this recorder, so it is removed before the window closes.
	msgbox_set_dialog(nullptr);
	window_close(w);
}

// How a child process that ran `body` ended: its exit status (-1 for a signal) and standard error.
struct ending {
	int status;
	std::string err;
};

// Forks, sends the child's standard error into a pipe and collects it until the child ends. A
// status of -2 means that the pipe could not be made. A body that returns normally gives 0, which
// keeps it apart from the 1 of a fatal error.
template <class F> ending run_in_child(F body)
{
	int fds[2];
	if (pipe(fds) != 0)
		return {-2, "pipe failed"};
	// Text still buffered at the fork would exist in both processes and could be printed twice.
	std::fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		dup2(fds[1], STDERR_FILENO);
		// Keeps the child's normal output out of the test report. Status 3 marks a failure of this
		// setup, and _exit skips the exit-time steps inherited from the parent.
		if (FILE *quiet = std::freopen("/dev/null", "w", stdout); !quiet)
			_exit(3);
		close(fds[0]);
		close(fds[1]);
		body();
		std::exit(0);
	}
	// The parent must drop its writing end, or the read loop would never see the end of the
	// stream.
	close(fds[1]);
	std::string err;
	char buf[4096];
	// Read everything before waiting: a child that fills the pipe blocks until someone reads, and
	// waitpid would then never return.
	for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
		err.append(buf, static_cast<std::size_t>(n));
	close(fds[0]);
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, err};
}

void say_exit_path_ran()
{
	std::fputs("exit path ran\n", stderr);
}

struct ending_case {
	const char *name;
	void (*body)();
	std::vector<const char *> in_order;  // on standard error, in this order
	bool exit_path_runs;                 // the exit-time steps registered before the error
};

// GoogleTest calls this to show the parameter; the name is more useful than the raw bytes of the
// struct.
void PrintTo(const ending_case &c, std::ostream *os)
{
	*os << c.name;
}

class FatalEnding : public ::testing::TestWithParam<ending_case> {};

TEST_P(FatalEnding, EndsWithStatusOneAndTheTextOnStandardError)
{
	const ending_case &c = GetParam();
	const ending e = run_in_child([&] {
		// Exit-time steps run in reverse order of registration. This one is registered before the
		// body's own steps and so runs after them; an Error in one of those that ends the process
		// at once keeps it from running.
		std::atexit(say_exit_path_ran);
		c.body();
	});
	EXPECT_EQ(e.status, 1) << e.err;
	std::size_t at = 0;
	for (const char *text : c.in_order) {
		// Each search starts where the previous text was found, so the texts must appear in the
		// listed order.
		at = e.err.find(text, at);
		ASSERT_NE(at, std::string::npos) << "\"" << text << "\" in order in:\n" << e.err;
	}
	EXPECT_EQ(e.err.find("exit path ran") != std::string::npos, c.exit_path_runs) << e.err;
}

INSTANTIATE_TEST_SUITE_P(
	Paths, FatalEnding,
	::testing::Values(
		ending_case{"plain", [] { Error("first"); }, {}, true},
		// The output of the first message raises a second one: the first was logged before it was
		// shown, and the second ends the process at once.
		ending_case{"raised_while_the_first_is_shown",
		            [] {
			            error_init([](const char *) {
				            // Reads the newest console entry from inside the print function, which
				            // shows that the message was logged before it was shown.
				            std::fprintf(stderr, "logged [%s]\n", con_buffer[CON_LINES_MAX - 1].line);
				            Error("second");
			            });
			            Error("first");
		            },
		            {"logged [\nError: first]", "Error: second"},
		            false},
		// An exit-time step that fails does not enter exit again.
		ending_case{"raised_during_exit",
		            [] {
			            std::atexit([] { Error("while exiting"); });
			            // Has to come before std::exit, so that the Error raised by the exit step
			            // finds the process already marked as exiting.
			            error_set_exiting();
			            std::exit(0);
		            },
		            {"Error: while exiting"},
		            false},
		ending_case{"raised_by_an_exit_step_of_the_first",
		            [] {
			            std::atexit([] { Error("second"); });
			            Error("first");
		            },
		            {"Error: second"},
		            false},
		// Another thread never runs the exit path, which would wait for that same thread.
		ending_case{"raised_on_another_thread", [] { std::thread([] { Error("from a thread"); }).join(); },
		            {"Error: from a thread"}, false}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
