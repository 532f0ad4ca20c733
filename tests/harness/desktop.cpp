/*
 * Starts a program on a private X display and steers it by sending keys and then waiting for lines
 * in its log. A start method comes first, since it fills the program pointer that focus reads;
 * main_menu then stores the menu's size and, through focus, the window id. new_game checks against
 * that menu size, and capture takes its picture of that window. Failures come back as assertion
 * results with the relevant log or tool output, so a test can print them.
 */
#include "desktop.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "mission_writer.h"
#include "pilot_writer.h"

namespace harness {

using namespace std::chrono_literals;

std::string window_activated(const std::string &size)
{
	return "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions " + size;
}
std::string window_deactivated(const std::string &size)
{
	return "Sending event EVENT_WINDOW_DEACTIVATED to window of dimensions " + size;
}
std::string window_closed(const std::string &size)
{
	return "Sending event EVENT_WINDOW_CLOSE to window of dimensions " + size;
}

std::string output_path(const std::string &name)
{
	const std::string dir = build_dir() + "/test-output/";
	std::filesystem::create_directories(dir);
	return dir + name;
}

desktop::desktop(const std::string &tag, int width, int height) : box(tag), screen(width, height) {}

desktop::~desktop()
{
	// The kill comes before the members go. They are destroyed in reverse order of declaration:
	// the process is reaped first, then the X server stops, then the sandbox goes.
	if (program && program->running())
		program->signal(SIGKILL);
}

void desktop::start_program(const std::vector<std::string> &extra, double timeout_seconds)
{
	// The pilot file has to be in place before the program starts, because -pilot names it on the
	// command line.
	box.write_file("tester.plr", qtools::write_pilot_file(qtools::sample_pilot(), 24).bytes);
	run_options o;
	o.display = screen.display();
	o.timeout_seconds = timeout_seconds;
	std::vector<std::string> args = {"-window", "-debug", "-safelog", "-hogdir", demo_data_dir(), "-pilot", "tester"};
	args.insert(args.end(), extra.begin(), extra.end());
	program = box.start(args, o);
}

void desktop::start_runner(const qtools::mission_package &mission, const std::string &script, double timeout_seconds)
{
	std::filesystem::create_directories(box.path("missions"));
	// Mission files and script are written before the process is created, so the runner finds them
	// at once.
	for (const qtools::hog_file &f : qtools::mission_package_files(mission))
		box.write_file("missions/" + f.name, f.data);
	box.write_file("script.txt", script);
	run_options o;
	o.display = screen.display();
	o.timeout_seconds = timeout_seconds;
	program = std::make_unique<process>(box.dir(), build_dir() + "/tests/programs/tp_frames",
	                                    std::vector<std::string>{"script.txt", "-hogdir", demo_data_dir(), "-window", "-debug", "-safelog"}, o);
}

::testing::AssertionResult desktop::wait_for(const std::string &text, std::chrono::milliseconds limit,
                                             std::size_t since) const
{
	// The log file is read afresh at each poll. While it is still shorter than `since`, find
	// reports no match and the wait goes on.
	if (wait_until([&] { return log().find(text, since) != std::string::npos; }, limit))
		return ::testing::AssertionSuccess();
	// The offset is clamped because substr throws when it starts past the end of the string.
	return ::testing::AssertionFailure() << "no \"" << text << "\" in the log after byte " << since << ":\n"
	                                     << log().substr(std::min(since, log().size()));
}

int desktop::xdo(const std::vector<std::string> &args, std::string *out) const
{
	std::vector<std::string> argv = {"xdotool"};
	argv.insert(argv.end(), args.begin(), args.end());
	std::string text;
	// Twenty seconds bound the --sync calls, which otherwise wait for as long as the window does
	// not appear.
	const int status = run_command(argv, &text, {{"DISPLAY", screen.display()}}, 20);
	if (out)
		*out = text;
	return status;
}

::testing::AssertionResult desktop::focus()
{
	std::string out;
	if (xdo({"search", "--sync", "--onlyvisible", "--pid", std::to_string(program->pid())}, &out) != 0)
		return ::testing::AssertionFailure() << "no window of the program: " << out;
	// xdotool prints one window id a line; the first is taken. Without a newline, find gives npos
	// and the whole text is used.
	window_ = out.substr(0, out.find('\n'));
	if (xdo({"windowfocus", "--sync", window_}) != 0)
		return ::testing::AssertionFailure() << "cannot focus window " << window_;
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult desktop::main_menu(const std::string &menu_size)
{
	menu_ = menu_size;
	if (auto r = wait_for(window_activated(menu_size), 30s); !r)
		return r;
	return focus();
}

::testing::AssertionResult desktop::new_game(const std::string &game_size, const std::string &difficulty_size)
{
	// The log's length is noted before the key is sent, so activations logged earlier cannot
	// satisfy the waits below.
	const std::size_t since = log().size();
	if (xdo({"key", "Return"}) != 0)
		return ::testing::AssertionFailure() << "xdotool failed";
	if (auto r = wait_for(window_activated(difficulty_size), 30s, since); !r)
		return r << "\n(the difficulty menu)";
	// The menu reads keys once its first frame is up.
	std::this_thread::sleep_for(300ms);
	// A second mark, after the difficulty menu appeared, ties the game window's activation to this
	// key press.
	const std::size_t chosen = log().size();
	if (xdo({"key", "Return"}) != 0)
		return ::testing::AssertionFailure() << "xdotool failed";
	if (auto r = wait_for(window_activated(game_size), 30s, chosen); !r)
		return r << "\n(the game window)";
	if (auto r = wait_for(": first frame", 30s, since); !r)
		return r << "\n(frames running)";
	const std::string l = log();
	// The inner find locates the game window's activation, and the outer one searches only from
	// there. Menu activations before that point are therefore allowed; one after it fails the
	// test.
	if (l.find(window_activated(menu_), l.find(window_activated(game_size), chosen)) != std::string::npos)
		return ::testing::AssertionFailure() << "the menu came back in front while the game plays:\n" << l.substr(since);
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult desktop::capture(picture &out, const std::string &png) const
{
	const std::string file = png.empty() ? box.path("capture.png") : png;
	std::string text;
	if (run_command({"import", "-window", window_, file}, &text, {{"DISPLAY", screen.display()}}) != 0)
		return ::testing::AssertionFailure() << "import failed: " << text;
	// PPM: "P6\nW H\n255\n" then the pixels; anything the tool says on standard error follows them.
	std::string ppm;
	if (run_command({"convert", file, "-depth", "8", "ppm:-"}, &ppm) != 0)
		return ::testing::AssertionFailure() << "convert failed: " << ppm.substr(0, 200);
	int w = 0, h = 0, max = 0, used = 0;
	// %n stores how many characters were consumed and is not counted in the result, hence 3. For
	// "P6\n640 480\n255\n" used becomes 14, and the increment below moves it to 15, the first
	// pixel byte.
	if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255 || w <= 0 || h <= 0)
		return ::testing::AssertionFailure() << "not a picture: " << ppm.substr(0, 40);
	++used;  // the one white-space byte after the maximum
	// The cast makes the whole product a size_t: 640x480 gives 921600 bytes.
	const std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
	// Only too few bytes are an error, since error text may follow the pixels; substr below cuts
	// it off.
	if (ppm.size() < used + bytes)
		return ::testing::AssertionFailure() << "short picture: " << ppm.size() << " bytes for " << w << "x" << h;
	out.width = w;
	out.height = h;
	out.rgb = ppm.substr(used, bytes);
	return ::testing::AssertionSuccess();
}

} // namespace harness
