/*
 * Runs programs for tests and collects what they print. Every piped child goes through spawn, and
 * a thread running drain empties its two pipes while the caller polls for its exit against a
 * deadline. The thread must be joined before the collected strings are read. A sandbox supplies a
 * temporary directory with its own copy of the program and starts processes there, while xvfb
 * supplies a display whose name is passed on in the options. Destructors end whatever still runs
 * and remove the directory.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace harness {

std::string program_path()
{
	return Q_PROGRAM_PATH;
}
std::string build_dir()
{
	return Q_BUILD_DIR;
}
std::string source_dir()
{
	return Q_SOURCE_DIR;
}
std::string demo_data_dir()
{
	return std::string(Q_BUILD_DIR) + "/demodata";
}

std::string read_file(const std::string &path)
{
	// A file that cannot be opened yields an empty string, not an error, so a log can be polled
	// before the program has created it.
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
	fs::create_directories(fs::path(path).parent_path());
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	if (!f)
		throw std::runtime_error("cannot write " + path);
}

std::string run_result::describe() const
{
	std::ostringstream s;
	s << "status " << status << " signal " << signal << (timed_out ? " (timed out)" : "") << "\n--- stdout ---\n"
	  << out << "\n--- stderr ---\n"
	  << err << "\n--- gamelog.txt ---\n"
	  << log;
	return s.str();
}

static double now_seconds()
{
	using namespace std::chrono;
	// The steady clock keeps deadlines right when the system time is changed.
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads both pipes until both are closed.
static void drain(int out_fd, int err_fd, std::string *out, std::string *err)
{
	// Both pipes are watched together: reading one to its end first could leave the child blocked
	// on the other once that one is full.
	pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
	std::string *sinks[2] = {out, err};
	int open_count = 2;
	char buf[65536];
	while (open_count) {
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		for (int i = 0; i < 2; ++i) {
			// A hang-up also leads to a read, because data may still be buffered; only a read of 0
			// marks the end.
			if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			ssize_t n = read(fds[i].fd, buf, sizeof buf);
			if (n > 0) {
				sinks[i]->append(buf, static_cast<std::size_t>(n));
			} else if (n == 0 || errno != EINTR) {
				close(fds[i].fd);
				// poll skips negative descriptors, so the finished pipe no longer wakes the loop.
				fds[i].fd = -1;
				--open_count;
			}
		}
	}
}

// Starts argv in `dir` (empty: the current directory) with `env` added to the inherited
// environment. The caller gets the pid and the read ends of the pipes, which drain later closes.
static pid_t spawn(const std::string &dir, const std::vector<std::string> &argv,
                   const std::map<std::string, std::string> &env, int *out_fd, int *err_fd)
{
	int out_pipe[2], err_pipe[2];
	if (pipe(out_pipe) || pipe(err_pipe))
		throw std::runtime_error("pipe failed");
	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0) {
		// A process group of its own lets kill(-pid) reach the child's descendants as well.
		setpgid(0, 0);
		dup2(out_pipe[1], 1);
		dup2(err_pipe[1], 2);
		close(out_pipe[0]);
		close(out_pipe[1]);
		close(err_pipe[0]);
		close(err_pipe[1]);
		int devnull = open("/dev/null", O_RDONLY);
		if (devnull >= 0)
			dup2(devnull, 0);
		if (!dir.empty() && chdir(dir.c_str()) != 0)
			_exit(126);
		for (const auto &[k, v] : env)
			setenv(k.c_str(), v.c_str(), 1);
		std::vector<char *> args;
		for (const std::string &a : argv)
			args.push_back(const_cast<char *>(a.c_str()));
		args.push_back(nullptr);
		execvp(args[0], args.data());
		// _exit skips the exit handlers and stdio buffers copied from the test process. A failed
		// chdir shows as status 126, a failed exec as 127.
		_exit(127);
	}
	// While the parent held a write end open, drain would never see the end of that pipe.
	close(out_pipe[1]);
	close(err_pipe[1]);
	*out_fd = out_pipe[0];
	*err_fd = err_pipe[0];
	return pid;
}

static std::map<std::string, std::string> test_environment(const std::string &dir, const run_options &options)
{
	std::map<std::string, std::string> env = {
		{"HOME", dir},
		{"SDL_AUDIODRIVER", "dummy"},
		{"QUELVOR_NO_DIALOG", "1"},
		{"LIBGL_ALWAYS_SOFTWARE", "1"},
		{"GALLIUM_DRIVER", "llvmpipe"},
	};
	if (options.display.empty()) {
		env["SDL_VIDEODRIVER"] = "dummy";
		env["DISPLAY"] = "";
	} else {
		env["SDL_VIDEODRIVER"] = "x11";
		env["DISPLAY"] = options.display;
	}
	// The caller's variables go in last and so override any default above.
	for (const auto &[k, v] : options.env)
		env[k] = v;
	return env;
}

process::process(const std::string &dir, const std::string &exe, const std::vector<std::string> &args,
                 const run_options &options)
    : dir_(dir), timeout_(options.timeout_seconds)
{
	std::vector<std::string> argv = {exe};
	argv.insert(argv.end(), args.begin(), args.end());
	pid_ = spawn(dir, argv, test_environment(dir, options), &out_fd_, &err_fd_);
	// From here the thread owns both descriptors and writes out_ and err_, which wait reads only
	// after joining it.
	reader_ = std::thread(drain, out_fd_, err_fd_, &out_, &err_);
}

process::~process()
{
	// Killing the whole group closes the pipes its members hold, so the join below can finish.
	if (!reaped_) {
		kill(-pid_, SIGKILL);
		waitpid(pid_, &wstatus_, 0);
	}
	if (reader_.joinable())
		reader_.join();
}

void process::signal(int sig)
{
	// This signals the program alone, not its group.
	kill(pid_, sig);
}

bool process::running()
{
	if (reaped_)
		return false;
	// A finished child is reaped here, so its status is kept in wstatus_ and reaped_ stops later
	// calls from waiting for that pid again.
	pid_t r = waitpid(pid_, &wstatus_, WNOHANG);
	if (r == pid_) {
		reaped_ = true;
		return false;
	}
	return true;
}

run_result process::wait()
{
	// The time limit counts from this call, not from the start of the process.
	double deadline = now_seconds() + timeout_;
	while (!reaped_) {
		pid_t r = waitpid(pid_, &wstatus_, WNOHANG);
		if (r == pid_) {
			reaped_ = true;
			break;
		}
		if (now_seconds() > deadline) {
			timed_out_ = true;
			kill(-pid_, SIGKILL);
			waitpid(pid_, &wstatus_, 0);
			reaped_ = true;
			break;
		}
		usleep(5000);
	}
	// Children of the program (none expected) must not keep the pipes open.
	kill(-pid_, SIGKILL);
	if (reader_.joinable())
		reader_.join();
	run_result r;
	r.timed_out = timed_out_;
	// Exit and death by signal exclude each other, so at most one of the two fields is set here.
	if (WIFEXITED(wstatus_))
		r.status = WEXITSTATUS(wstatus_);
	if (WIFSIGNALED(wstatus_))
		r.signal = WTERMSIG(wstatus_);
	r.out = out_;
	r.err = err_;
	r.log = read_file(dir_ + "/gamelog.txt");
	return r;
}

static std::string make_temp_dir(const std::string &tag)
{
	const char *base = std::getenv("TMPDIR");
	std::string templ = std::string(base && *base ? base : "/tmp") + "/quelvor-" + tag + "-XXXXXX";
	// mkdtemp writes the final name into its argument and needs a terminated, writable buffer.
	std::vector<char> buf(templ.begin(), templ.end());
	buf.push_back(0);
	if (!mkdtemp(buf.data()))
		throw std::runtime_error("mkdtemp failed");
	return buf.data();
}

sandbox::sandbox(const std::string &tag)
{
	dir_ = make_temp_dir(tag);
	// A copy, not a link: the program finds its directory through /proc/self/exe.
	exe_ = dir_ + "/quelvor";
	fs::copy_file(program_path(), exe_);
	fs::permissions(exe_, fs::perms::owner_all, fs::perm_options::add);
}

sandbox::~sandbox()
{
	// Setting the variable to any value, even an empty one, keeps the directory.
	if (!std::getenv("Q_KEEP_SANDBOX")) {
		std::error_code ec;
		fs::remove_all(dir_, ec);
	} else {
		std::fprintf(stderr, "kept sandbox %s\n", dir_.c_str());
	}
}

void sandbox::write_file(const std::string &rel, const std::string &bytes) const
{
	harness::write_file(path(rel), bytes);
}

std::string sandbox::read_file(const std::string &rel) const
{
	return harness::read_file(path(rel));
}

bool sandbox::exists(const std::string &rel) const
{
	return fs::exists(path(rel));
}

run_result sandbox::run(const std::vector<std::string> &args, const run_options &options) const
{
	process p(dir_, exe_, args, options);
	if (options.quit_when_shown && !options.display.empty()) {
		using clock = std::chrono::steady_clock;
		const auto deadline = clock::now() + std::chrono::duration<double>(options.timeout_seconds);
		// The maximum time stands for "no window seen yet". Once one is found, SIGTERM follows 1.5
		// seconds later and is repeated every 5 seconds while the program runs.
		auto next_request = clock::time_point::max();
		while (p.running() && clock::now() < deadline) {
			if (next_request == clock::time_point::max()) {
				std::string found;
				if (run_command({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(p.pid())}, &found,
				                {{"DISPLAY", options.display}}, 10) == 0 && !found.empty())
					next_request = clock::now() + std::chrono::milliseconds(1500);
			} else if (clock::now() >= next_request) {
				p.signal(SIGTERM);
				next_request = clock::now() + std::chrono::seconds(5);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
	}
	return p.wait();
}

std::unique_ptr<process> sandbox::start(const std::vector<std::string> &args, const run_options &options) const
{
	return std::make_unique<process>(dir_, exe_, args, options);
}

xvfb::xvfb(int width, int height)
{
	int fds[2];
	if (pipe(fds))
		throw std::runtime_error("pipe failed");
	pid_ = fork();
	if (pid_ == 0) {
		close(fds[0]);
		int devnull = open("/dev/null", O_RDWR);
		dup2(devnull, 0);
		dup2(devnull, 1);
		dup2(devnull, 2);
		// Xvfb inherits this descriptor and writes its chosen display number there, so parallel
		// tests need not agree on numbers.
		std::string fd = std::to_string(fds[1]);
		std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
		// "-r": a held key repeats only as SDL repeats it. The server's own repeat reaches SDL as
		// release and press pairs, which it can tell from real ones only while both are queued.
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
		       "-noreset", "-r", static_cast<char *>(nullptr));
		_exit(127);
	}
	close(fds[1]);
	std::string number;
	char c;
	double deadline = now_seconds() + 20;
	pollfd p = {fds[0], POLLIN, 0};
	while (now_seconds() < deadline) {
		// The short poll lets the deadline be checked again about five times a second.
		if (poll(&p, 1, 200) > 0) {
			ssize_t n = read(fds[0], &c, 1);
			// The number ends at the newline, so "99\n" becomes ":99". If the server exits early
			// the read returns 0, and an empty number is reported below.
			if (n <= 0 || c == '\n')
				break;
			number += c;
		}
	}
	close(fds[0]);
	if (number.empty())
		throw std::runtime_error("Xvfb did not start");
	display_ = ":" + number;
}

xvfb::~xvfb()
{
	if (pid_ <= 0)
		return;
	// A server that does not go on SIGTERM within a few seconds (a loaded machine, a client
	// holding a grab) is killed, so no test program outlives its tests waiting on it.
	kill(pid_, SIGTERM);
	const double deadline = now_seconds() + 5;
	// waitpid returns 0 while the server still runs; any other result ends the loop.
	while (waitpid(pid_, nullptr, WNOHANG) == 0) {
		if (now_seconds() > deadline) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
			return;
		}
		usleep(10000);
	}
}

int run_command(const std::vector<std::string> &argv, std::string *out, const std::map<std::string, std::string> &env,
                double timeout_seconds)
{
	int out_fd, err_fd;
	pid_t pid = spawn("", argv, env, &out_fd, &err_fd);
	std::string o, e;
	std::thread reader(drain, out_fd, err_fd, &o, &e);
	int status = 0;
	double deadline = now_seconds() + timeout_seconds;
	for (;;) {
		pid_t r = waitpid(pid, &status, WNOHANG);
		if (r == pid)
			break;
		if (now_seconds() > deadline) {
			kill(-pid, SIGKILL);
			waitpid(pid, &status, 0);
			break;
		}
		usleep(2000);
	}
	reader.join();
	// Standard output comes first and standard error after it, an order that desktop::capture
	// relies on when it parses a picture.
	if (out)
		*out = o + e;
	// A command killed by a signal, including one that ran out of time, gives -1.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < deadline) {
		if (done())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	// One last check catches a condition met during the final sleep, and with a limit of zero it
	// is the only check.
	return done();
}

} // namespace harness
