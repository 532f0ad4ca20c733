#pragma once
// Black-box test harness: runs the built program from a fresh temporary directory (its write
// directory) with a time limit and collects its exit status, output and log; starts a private
// X server for tests that need a display.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace harness {

// The built program and the build and source trees, as the build system passed them.
std::string program_path();
std::string build_dir();
std::string source_dir();
// The demonstration data set the build wrote ("quelvor2.hog" and its "manifest.txt").
std::string demo_data_dir();

struct run_result {
	int status = -1;        // exit status, or -1 when killed by a signal
	int signal = 0;         // the signal that ended it, if any
	bool timed_out = false;
	std::string out, err;   // standard output and standard error
	std::string log;        // "gamelog.txt" after the run
	std::string describe() const;  // everything above, for a failing test's message
};

struct run_options {
	std::map<std::string, std::string> env;  // added to the fixed test environment
	double timeout_seconds = 30;
	std::string display;                     // X display to use; empty runs without one
	// Asks the program to quit (SIGTERM, as a window manager's close would) once its window has
	// been up a moment, and again every few seconds: a request that comes before the main menu
	// can be flushed with the menu's first input.
	bool quit_when_shown = false;
};

// A running program; output is collected in the background.
class process {
public:
	process(const std::string &dir, const std::string &exe, const std::vector<std::string> &args,
	        const run_options &options);
	~process();
	process(const process &) = delete;
	process &operator=(const process &) = delete;
	pid_t pid() const { return pid_; }
	void signal(int sig);
	// Waits for the end, killing the program when the time limit passes.
	run_result wait();
	// Whether the program is still running.
	bool running();

private:
	std::string dir_;
	pid_t pid_ = -1;
	int out_fd_ = -1, err_fd_ = -1;
	std::string out_, err_;
	std::thread reader_;
	double timeout_;
	bool reaped_ = false;
	int wstatus_ = 0;
	bool timed_out_ = false;
};

// A fresh directory holding a copy of the program; removed at the end unless Q_KEEP_SANDBOX is set.
class sandbox {
public:
	explicit sandbox(const std::string &tag = "run");
	~sandbox();
	sandbox(const sandbox &) = delete;
	sandbox &operator=(const sandbox &) = delete;

	const std::string &dir() const { return dir_; }
	std::string path(const std::string &rel) const { return dir_ + "/" + rel; }
	std::string exe() const { return exe_; }
	void write_file(const std::string &rel, const std::string &bytes) const;
	std::string read_file(const std::string &rel) const;
	bool exists(const std::string &rel) const;

	run_result run(const std::vector<std::string> &args, const run_options &options = {}) const;
	std::unique_ptr<process> start(const std::vector<std::string> &args, const run_options &options = {}) const;

private:
	std::string dir_, exe_;
};

// A private X server (Xvfb) on a display of its own, with Mesa's software renderer.
class xvfb {
public:
	explicit xvfb(int width = 1024, int height = 768);
	~xvfb();
	xvfb(const xvfb &) = delete;
	xvfb &operator=(const xvfb &) = delete;
	const std::string &display() const { return display_; }

private:
	pid_t pid_ = -1;
	std::string display_;
};

// Runs a command (no shell) and returns its exit status; its output goes to `out` when given.
int run_command(const std::vector<std::string> &argv, std::string *out = nullptr,
                const std::map<std::string, std::string> &env = {}, double timeout_seconds = 30);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

// Polls every 20 ms until done() holds or the limit passes; done()'s last answer.
bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace harness
