// Joysticks as SDL reads them from Linux joystick devices: named pipes stand in for the devices
// (the preloaded joystick shim answers the driver's queries), the test writes js_event records
// into them, and the small SDL program tp_input_window prints the flat names and the events that
// reached its window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/joystick.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

using namespace std::chrono_literals;

struct device {
	int axes, buttons;  // as the driver reports them; a hat takes two of the axes
	std::string name;
};

class joystick_session {
public:
	explicit joystick_session(const std::vector<device> &devices) : box_("joystick")
	{
		std::string paths;
		harness::run_options options;
		options.timeout_seconds = 30;
		for (std::size_t i = 0; i < devices.size(); ++i) {
			const std::string path = box_.path("js" + std::to_string(i));
			EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
			// Held open for writing, so that SDL's opens do not wait for a writer.
			fds_.push_back(open(path.c_str(), O_RDWR));
			paths += (i ? ":" : "") + path;
			options.env["QSHIM_JOY" + std::to_string(i)] =
				std::to_string(devices[i].axes) + " " + std::to_string(devices[i].buttons) + " " + devices[i].name;
		}
		options.env["SDL_JOYSTICK_DEVICE"] = paths;
		options.env["LD_PRELOAD"] = harness::build_dir() + "/tests/shims/joystick_shim.so";
		proc_ = std::make_unique<harness::process>(box_.dir(), harness::build_dir() + "/tests/programs/tp_input_window",
		                                           std::vector<std::string>{"-joystick", "-debug"}, options);
		ready_ = wait_for_line("ready");
	}

	~joystick_session()
	{
		for (int fd : fds_)
			close(fd);
		if (proc_->running()) {
			proc_->signal(SIGTERM);
			proc_->wait();
		}
	}

	bool ready() const { return ready_; }

	void axis(int device, int number, int value) { send(device, JS_EVENT_AXIS, number, value); }
	void button(int device, int number, bool down) { send(device, JS_EVENT_BUTTON, number, down); }

	std::vector<std::string> lines() const
	{
		std::vector<std::string> out;
		std::istringstream in(box_.read_file("input.log"));
		for (std::string l; std::getline(in, l);)
			out.push_back(l);
		return out;
	}

	std::vector<std::string> lines_with(const std::string &prefix) const
	{
		std::vector<std::string> out;
		for (const std::string &l : lines())
			if (l.rfind(prefix, 0) == 0)
				out.push_back(l);
		return out;
	}

	bool wait_for_line(const std::string &line)
	{
		const auto deadline = std::chrono::steady_clock::now() + 10s;
		while (std::chrono::steady_clock::now() < deadline) {
			for (const std::string &l : lines())
				if (l == line)
					return true;
			std::this_thread::sleep_for(10ms);
		}
		return false;
	}

	// The events before the marker: a button press that the case makes last and waits for.
	std::vector<std::string> events_until_marker(int device, int marker_button, const std::string &marker_line)
	{
		button(device, marker_button, true);
		EXPECT_TRUE(wait_for_line(marker_line)) << log();
		std::vector<std::string> out;
		for (const std::string &l : lines_with("event ")) {
			if (l == marker_line)
				break;
			out.push_back(l);
		}
		return out;
	}

	std::string log() const { return box_.read_file("input.log"); }

private:
	void send(int device, int type, int number, int value)
	{
		js_event e{static_cast<__u32>(++time_), static_cast<__s16>(value), static_cast<__u8>(type), static_cast<__u8>(number)};
		EXPECT_EQ(write(fds_[static_cast<std::size_t>(device)], &e, sizeof e), static_cast<ssize_t>(sizeof e));
	}

	harness::sandbox box_;
	std::vector<int> fds_;
	std::unique_ptr<harness::process> proc_;
	bool ready_ = false;
	int time_ = 0;
};

// Two axes, a hat on the driver's axes 2 and 3, and the given buttons.
device pad(int buttons)
{
	return {4, buttons, "Analog 2-axis " + std::to_string(buttons) + "-button 1-hat"};
}

TEST(Joystick, TwoJoysticksShareFlatRangesOfAxesAndButtonsWithNames)
{
	joystick_session s({pad(0), pad(2)});
	ASSERT_TRUE(s.ready()) << s.log();
	const std::vector<std::string> expected_names = {
		"axis 0 J1 A1", "axis 1 J1 A2", "axis 2 J2 A1", "axis 3 J2 A2",
		"button 0 J1 H1\x82", "button 1 J1 H1\x7f", "button 2 J1 H1\x80", "button 3 J1 H1\x81",
		"button 4 J2 B1", "button 5 J2 B2",
		"button 6 J2 H1\x82", "button 7 J2 H1\x7f", "button 8 J2 H1\x80", "button 9 J2 H1\x81"};
	std::vector<std::string> names = s.lines_with("axis ");
	for (const std::string &b : s.lines_with("button "))
		names.push_back(b);
	EXPECT_EQ(names, expected_names) << s.log();
	const std::string log = s.log();
	for (const char *line : {"sdl-joystick: found 2 joysticks\n", "sdl-joystick 1: Analog 2-axis 2-button 1-hat\n",
	                         "sdl-joystick: 2 buttons\n", "sdl-joystick: 4 axes (total)\n", "sdl-joystick: 10 buttons (total)\n"})
		EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

TEST(Joystick, AxesSendWholeStepsButtonsAndHatsSendTheirChanges)
{
	joystick_session s({pad(0), pad(2)});
	ASSERT_TRUE(s.ready()) << s.log();
	s.axis(1, 1, 255);     // still 0 after the division
	s.axis(1, 1, 256);     // 1
	s.axis(1, 1, 300);     // still 1
	s.axis(1, 1, -32768);  // -128
	s.button(1, 1, true);
	s.button(1, 1, false);
	// SDL reads the first joystick's events before the second's: wait before the next device.
	ASSERT_TRUE(s.wait_for_line("event EVENT_JOYSTICK_BUTTON_UP button=5")) << s.log();
	s.axis(0, 3, -32767);  // hat up
	s.axis(0, 2, 32767);   // hat up and right: only right goes down
	s.axis(0, 3, 0);       // right alone: up goes up
	const std::vector<std::string> expected = {
		"event EVENT_JOYSTICK_MOVED axis=3 value=1",    "event EVENT_JOYSTICK_MOVED axis=3 value=-128",
		"event EVENT_JOYSTICK_BUTTON_DOWN button=5",    "event EVENT_JOYSTICK_BUTTON_UP button=5",
		"event EVENT_JOYSTICK_BUTTON_DOWN button=0",    "event EVENT_JOYSTICK_BUTTON_DOWN button=1",
		"event EVENT_JOYSTICK_BUTTON_UP button=0"};
	EXPECT_EQ(s.events_until_marker(1, 0, "event EVENT_JOYSTICK_BUTTON_DOWN button=4"), expected) << s.log();
}

TEST(Joystick, AJoystickWithTooManyAxesUsesTheFirst128AndWarnsOnce)
{
	joystick_session s({{200, 1, "Wide stick"}});
	ASSERT_TRUE(s.ready()) << s.log();
	const std::string log = s.log();
	// A warning, not a plain log line: the program shows it in a message box.
	const std::string warning = "Warning: sdl-joystick: found 200 axes, only 128 supported.\n";
	ASSERT_NE(log.find(warning), std::string::npos) << log;
	EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos) << log;
	EXPECT_NE(log.find("sdl-joystick: 128 axes (total)\n"), std::string::npos) << log;
	const std::vector<std::string> axes = s.lines_with("axis ");
	ASSERT_EQ(axes.size(), 128u);
	EXPECT_EQ(axes.back(), "axis 127 J1 A128");
	// Axis 150 of the stick has no flat number: nothing is sent for it.
	s.axis(0, 150, 20000);
	s.axis(0, 127, 20000);
	EXPECT_EQ(s.events_until_marker(0, 0, "event EVENT_JOYSTICK_BUTTON_DOWN button=0"),
	          std::vector<std::string>{"event EVENT_JOYSTICK_MOVED axis=127 value=78"})
		<< s.log();
}

} // namespace
