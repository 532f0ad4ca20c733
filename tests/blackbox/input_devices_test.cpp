// Real keyboard and mouse input: a private X server, xdotool pressing keys and moving and clicking
// the mouse on a small SDL program (tp_input_window) whose recording window prints what reached it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

bool starts_with(const std::string &s, const std::string &prefix)
{
	return s.compare(0, prefix.size(), prefix) == 0;
}

// The event line without its time stamp.
std::string event_part(const std::string &line)
{
	std::string::size_type t = line.find(" t=");
	return t == std::string::npos ? line : line.substr(0, t);
}

class input_session {
public:
	explicit input_session(const std::vector<std::string> &args, const std::string &pointer = "600 500")
	    : box_("input")
	{
		xdo("mousemove " + pointer);
		harness::run_options options;
		options.display = x_.display();
		options.timeout_seconds = 60;
		proc_ = std::make_unique<harness::process>(box_.dir(), harness::build_dir() + "/tests/programs/tp_input_window",
		                                           args, options);
		started_ = wait_for([](const std::vector<std::string> &l) {
			for (const std::string &s : l)
				if (s == "ready")
					return true;
			return false;
		});
		if (!started_)
			return;
		std::string out;
		harness::run_command({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(proc_->pid())}, &out, env(), 20);
		window_ = split_lines(out).empty() ? "" : split_lines(out).front();
		if (!window_.empty())
			xdo("windowfocus --sync " + window_);
	}

	~input_session()
	{
		if (proc_ && proc_->running()) {
			proc_->signal(SIGTERM);
			proc_->wait();
		}
	}

	bool ready() const { return started_ && !window_.empty(); }
	const std::string &window_id() const { return window_; }

	// One xdotool command line, words separated by spaces.
	bool xdo(const std::string &command)
	{
		std::vector<std::string> argv = {"xdotool"};
		std::istringstream in(command);
		for (std::string w; in >> w;)
			argv.push_back(w);
		std::string out;
		int status = harness::run_command(argv, &out, env(), 20);
		EXPECT_EQ(status, 0) << command << ": " << out;
		return status == 0;
	}

	std::vector<std::string> log_lines() const { return split_lines(harness::read_file(box_.path("input.log"))); }

	bool wait_for(const std::function<bool(const std::vector<std::string> &)> &done, double seconds = 10)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (done(log_lines()))
				return true;
			std::this_thread::sleep_for(20ms);
		}
		return false;
	}

	bool wait_for_count(const std::string &prefix, size_t count)
	{
		return wait_for([&](const std::vector<std::string> &lines) {
			size_t n = 0;
			for (const std::string &l : lines)
				n += starts_with(l, prefix);
			return n >= count;
		});
	}

	// Flushes the key state and the buttons in the program and waits for its state line.
	std::string flushed_state()
	{
		size_t before = lines_with("state ").size();
		proc_->signal(SIGUSR1);
		EXPECT_TRUE(wait_for_count("state ", before + 1));
		auto states = lines_with("state ");
		return states.size() > before ? states[before] : "";
	}

	void signal(int sig) { proc_->signal(sig); }

	// Ends the program and returns its log.
	std::vector<std::string> finish()
	{
		proc_->signal(SIGTERM);
		harness::run_result r = proc_->wait();
		EXPECT_EQ(r.status, 0) << r.describe();
		return log_lines();
	}

	std::vector<std::string> lines_with(const std::string &prefix) const
	{
		std::vector<std::string> out;
		for (const std::string &l : log_lines())
			if (starts_with(l, prefix))
				out.push_back(l);
		return out;
	}

private:
	std::map<std::string, std::string> env() const { return {{"DISPLAY", x_.display()}}; }

	harness::xvfb x_;
	harness::sandbox box_;
	std::unique_ptr<harness::process> proc_;
	bool started_ = false;
	std::string window_;
};

// Parameterised cases print and name themselves by their `what`.
template <class Case>
    requires requires(Case c) { c.what; }
void PrintTo(const Case &c, std::ostream *os)
{
	*os << c.what;
}

constexpr auto case_name = [](const auto &info) { return std::string(info.param.what); };

std::vector<std::string> events_of(const std::vector<std::string> &lines)
{
	std::vector<std::string> out;
	for (const std::string &l : lines)
		if (starts_with(l, "event "))
			out.push_back(event_part(l));
	return out;
}

bool contains(const std::vector<std::string> &lines, const std::string &line)
{
	for (const std::string &l : lines)
		if (l == line)
			return true;
	return false;
}

TEST(input_devices, typed_keys_arrive_with_flags_and_characters)
{
	input_session s({"-debug"});
	ASSERT_TRUE(s.ready());
	s.xdo("key shift+a");
	s.xdo("type z!1");
	s.xdo("key shift+Escape alt+Return alt+KP_Enter");
	ASSERT_TRUE(s.wait_for_count("event EVENT_KEY_RELEASE key=156", 1));
	std::vector<std::string> lines = s.finish();

	const std::vector<std::string> expected = {
	    "event EVENT_KEY_COMMAND key=298 char=255", "event EVENT_KEY_COMMAND key=286 char=65",
	    "event EVENT_KEY_RELEASE key=42",           "event EVENT_KEY_RELEASE key=30",
	    "event EVENT_KEY_COMMAND key=44 char=122",  "event EVENT_KEY_RELEASE key=44",
	    "event EVENT_KEY_COMMAND key=298 char=255", "event EVENT_KEY_COMMAND key=258 char=33",
	    "event EVENT_KEY_RELEASE key=42",           "event EVENT_KEY_RELEASE key=2",
	    "event EVENT_KEY_COMMAND key=2 char=49",    "event EVENT_KEY_RELEASE key=2",
	    "event EVENT_KEY_COMMAND key=298 char=255", "event EVENT_KEY_COMMAND key=257 char=255",
	    "event EVENT_KEY_RELEASE key=42",           "event EVENT_KEY_RELEASE key=1",
	    "event EVENT_KEY_COMMAND key=568 char=255", "event EVENT_KEY_COMMAND key=540 char=255",
	    "event EVENT_KEY_RELEASE key=56",           "event EVENT_KEY_RELEASE key=28",
	    "event EVENT_KEY_COMMAND key=568 char=255", "event EVENT_KEY_COMMAND key=668 char=255",
	    "event EVENT_KEY_RELEASE key=56",           "event EVENT_KEY_RELEASE key=156",
	};
	EXPECT_EQ(events_of(lines), expected);
	EXPECT_TRUE(contains(lines, "Sending event EVENT_KEY_COMMAND:     SHIFT A"));
	EXPECT_TRUE(contains(lines, "Sending event EVENT_KEY_COMMAND:    ALT  PAD ENTER"));
	EXPECT_TRUE(contains(lines, "Sending event EVENT_KEY_RELEASE:      LSHFT"));
	EXPECT_TRUE(contains(lines, "state pressed= last=156 repeat=1 buttons=0 pos=0,0,0 delta=0,0,0"));
}

struct hold_case {
	const char *what;
	std::vector<std::string> args;
	const char *key;   // xdotool's name
	int keycode;       // of its EVENT_KEY_COMMAND
	bool repeats;
};

class input_hold : public ::testing::TestWithParam<hold_case> {};

TEST_P(input_hold, holding_a_key_repeats_after_the_delay)
{
	const hold_case &c = GetParam();
	input_session s(c.args);
	ASSERT_TRUE(s.ready());
	const std::string command = "event EVENT_KEY_COMMAND key=" + std::to_string(c.keycode) + " ";
	s.xdo(std::string("keydown ") + c.key);
	// The hold counts from the press the program saw, however late a busy machine brings it.
	ASSERT_TRUE(s.wait_for_count(command, 1));
	std::this_thread::sleep_for(1500ms);
	s.xdo(std::string("keyup ") + c.key);
	ASSERT_TRUE(s.wait_for_count("event EVENT_KEY_RELEASE", 1));
	std::vector<unsigned> times;
	unsigned released = 0;
	auto time_of = [](const std::string &l) { return static_cast<unsigned>(std::stoul(l.substr(l.find(" t=") + 3))); };
	for (const std::string &l : s.finish()) {
		if (starts_with(l, "event EVENT_KEY_RELEASE")) {
			EXPECT_EQ(released, 0u) << "one release: " << l;
			released = time_of(l);
		}
		if (!starts_with(l, "event EVENT_KEY_COMMAND"))
			continue;
		EXPECT_TRUE(starts_with(l, command)) << l;
		EXPECT_EQ(released, 0u) << "a command after the release: " << l;
		times.push_back(time_of(l));
	}
	if (!c.repeats) {
		EXPECT_EQ(times.size(), 1u);
		return;
	}
	// The press, the first repeat after 400 ms (SDL waits one interval more), then one every
	// 50 ms. A busy machine may bring any of them late, never early: the first repeat has a
	// lower bound only, and the repeats are counted against what 50 ms allow rather than timed
	// one by one (a late one shortens the gap to the next).
	ASSERT_GE(times.size(), 4u);
	EXPECT_GE(times[1] - times[0], 400u);
	const double mean = static_cast<double>(times.back() - times[1]) / static_cast<double>(times.size() - 2);
	EXPECT_LE(mean, 100.0);
	EXPECT_LE(times.size() - 2, (released - times[1]) / 50 + 1) << "more repeats than 50 ms allow";
}

INSTANTIATE_TEST_SUITE_P(keys, input_hold,
                         ::testing::Values(hold_case{"letter", {}, "x", 45, true},
                                           hold_case{"letter_without_repeat", {"-norepeat"}, "x", 45, false},
                                           // SDL repeats it; as a lock key it must not repeat here.
                                           hold_case{"scroll_lock", {}, "Scroll_Lock", 70, false}),
                         case_name);

struct lock_case {
	const char *what;
	std::vector<std::string> args;
	const char *key;
	int keynum;
	bool sticky;
};

class input_lock : public ::testing::TestWithParam<lock_case> {};

TEST_P(input_lock, lock_keys_follow_the_lock_unless_not_sticky)
{
	const lock_case &c = GetParam();
	input_session s(c.args);
	ASSERT_TRUE(s.ready());
	const std::string command = "event EVENT_KEY_COMMAND key=" + std::to_string(c.keynum) + " ";
	const std::string release = "event EVENT_KEY_RELEASE key=" + std::to_string(c.keynum);

	s.xdo(std::string("key ") + c.key);
	ASSERT_TRUE(s.wait_for_count(command, 1));
	std::string on = s.flushed_state();
	s.xdo(std::string("key ") + c.key);
	ASSERT_TRUE(s.wait_for_count(command, c.sticky ? 1 : 2));
	ASSERT_TRUE(s.wait_for_count(release, c.sticky ? 1 : 2));
	std::string off = s.flushed_state();
	std::vector<std::string> events = events_of(s.finish());

	const std::string pressed = "state pressed=" + std::to_string(c.keynum) + " ";
	const std::string command_line = command + "char=255";
	if (c.sticky) {
		// Switched on: pressed, and kept through the flush; switched off: released.
		EXPECT_TRUE(starts_with(on, pressed)) << on;
		EXPECT_EQ(events, (std::vector<std::string>{command_line, release}));
	} else {
		EXPECT_TRUE(starts_with(on, "state pressed= ")) << on;
		EXPECT_EQ(events, (std::vector<std::string>{command_line, release, command_line, release}));
	}
	EXPECT_TRUE(starts_with(off, "state pressed= ")) << off;
}

INSTANTIATE_TEST_SUITE_P(keys, input_lock,
                         ::testing::Values(lock_case{"caps_lock", {}, "Caps_Lock", 58, true},
                                           lock_case{"num_lock", {}, "Num_Lock", 69, true},
                                           lock_case{"caps_lock_not_sticky", {"-nostickykeys"}, "Caps_Lock", 58, false},
                                           lock_case{"num_lock_not_sticky", {"-nostickykeys"}, "Num_Lock", 69, false}),
                         case_name);

TEST(input_devices, mouse_motion_buttons_double_clicks_and_wheel)
{
	input_session s({"-debug"});
	ASSERT_TRUE(s.ready());
	s.xdo("mousemove --window " + s.window_id() + " 100 100");
	ASSERT_TRUE(s.wait_for_count("event EVENT_MOUSE_MOVED", 1));
	s.xdo("mousemove_relative 7 3");
	ASSERT_TRUE(s.wait_for_count("event EVENT_MOUSE_MOVED", 2));
	// Clicks of one button more than 0.2 s apart, so that only the pair is a double click. The
	// program times a click when it handles it: each next one waits until the last was handled.
	const std::pair<const char *, size_t> clicks[] = {{"click 1", 1}, {"click --repeat 2 --delay 80 1", 2}, {"click 3", 1},
	                                                  {"click 2", 1},   {"click 4", 1},                        {"click 5", 1}};
	size_t ups = 0;
	for (const auto &[c, n] : clicks) {
		s.xdo(c);
		ups += n;
		ASSERT_TRUE(s.wait_for_count("event EVENT_MOUSE_BUTTON_UP", ups)) << c;
		std::this_thread::sleep_for(300ms);
	}
	std::vector<std::string> lines = s.finish();

	const std::vector<std::string> expected = {
	    // Entering the window from outside: SDL's first motion runs from its origin.
	    "event EVENT_MOUSE_MOVED d=100,100,0",
	    "event EVENT_MOUSE_MOVED d=7,3,0",
	    "event EVENT_MOUSE_BUTTON_DOWN button=0",
	    "event EVENT_MOUSE_BUTTON_UP button=0",
	    "event EVENT_MOUSE_BUTTON_DOWN button=0",
	    "event EVENT_MOUSE_BUTTON_UP button=0",
	    "event EVENT_MOUSE_BUTTON_DOWN button=0",
	    "event EVENT_MOUSE_DOUBLE_CLICKED button=0",
	    "event EVENT_MOUSE_BUTTON_UP button=0",
	    "event EVENT_MOUSE_BUTTON_DOWN button=1",
	    "event EVENT_MOUSE_BUTTON_UP button=1",
	    "event EVENT_MOUSE_BUTTON_DOWN button=2",
	    "event EVENT_MOUSE_BUTTON_UP button=2",
	    "event EVENT_MOUSE_MOVED d=0,0,100",
	    "event EVENT_MOUSE_BUTTON_DOWN button=3",
	    "event EVENT_MOUSE_BUTTON_UP button=3",
	    "event EVENT_MOUSE_MOVED d=0,0,-100",
	    "event EVENT_MOUSE_BUTTON_DOWN button=4",
	    "event EVENT_MOUSE_BUTTON_UP button=4",
	};
	EXPECT_EQ(events_of(lines), expected);
	EXPECT_TRUE(contains(lines, "Sending event EVENT_MOUSE_DOUBLE_CLICKED, button 0, coords 107,103"));
	EXPECT_TRUE(contains(lines, "Sending event EVENT_MOUSE_BUTTON_DOWN, button 3, coords 107,103,100"));
	EXPECT_TRUE(contains(lines, "Sending event EVENT_MOUSE_BUTTON_UP, button 4, coords 107,103,0"));
	EXPECT_TRUE(contains(lines, "state pressed= last=0 repeat=1 buttons=0 pos=107,103,0 delta=107,103,0"));
}

struct grab_case {
	const char *what;
	const char *pointer;     // where the pointer is when the program starts
	std::vector<const char *> before;  // xdotool commands before the grab
	size_t moves_counted;    // of the three movements after the grab
};

class input_grab : public ::testing::TestWithParam<grab_case> {};

// Grabbing pulls an outside pointer into the window; SDL reports that pull as motion, and again
// with the first real movement. Neither may reach the game as a turn of the view.
TEST_P(input_grab, grab_start_brings_no_jump)
{
	const grab_case &c = GetParam();
	input_session s({}, c.pointer);
	ASSERT_TRUE(s.ready());
	for (const char *cmd : c.before) {
		s.xdo(cmd);
		std::this_thread::sleep_for(200ms);
	}
	s.signal(SIGUSR2);
	ASSERT_TRUE(s.wait_for_count("focus grab=1", 1));
	std::this_thread::sleep_for(300ms);
	s.flushed_state();  // the deltas count from here
	// Each counted movement is waited for; nothing shows that a lost one arrived.
	auto moved_since_grab = [](const std::vector<std::string> &lines) {
		size_t n = 0;
		bool grabbed = false;
		for (const std::string &l : lines) {
			grabbed |= l == "focus grab=1";
			n += grabbed && starts_with(l, "event EVENT_MOUSE_MOVED");
		}
		return n;
	};
	const size_t lost = 3 - c.moves_counted;
	for (size_t i = 0; i < 3; ++i) {
		s.xdo("mousemove_relative 10 5");
		if (i < lost)
			std::this_thread::sleep_for(150ms);
		else
			ASSERT_TRUE(s.wait_for([&](const std::vector<std::string> &l) { return moved_since_grab(l) >= i + 1 - lost; }));
	}
	std::vector<std::string> lines = s.finish();

	std::vector<std::string> moved;
	bool grabbed = false;
	for (const std::string &l : lines) {
		grabbed |= l == "focus grab=1";
		if (grabbed && starts_with(l, "event EVENT_MOUSE_MOVED"))
			moved.push_back(l);
	}
	EXPECT_EQ(moved, std::vector<std::string>(c.moves_counted, "event EVENT_MOUSE_MOVED d=10,5,0"));
	std::string state = s.lines_with("state ").back();
	std::string delta = "delta=" + std::to_string(10 * c.moves_counted) + "," + std::to_string(5 * c.moves_counted) + ",0";
	EXPECT_NE(state.find(delta), std::string::npos) << state;
}

// From outside, SDL's first real movement after the grab carries the pull and is lost with it.
INSTANTIATE_TEST_SUITE_P(mouse, input_grab,
                         ::testing::Values(grab_case{"pointer_inside", "50 60", {}, 3},
                                           grab_case{"pointer_outside", "600 500", {}, 2},
                                           grab_case{"pointer_left_the_window", "600 500",
                                                     {"mousemove 100 100", "mousemove 600 500"}, 2}),
                         case_name);

} // namespace
