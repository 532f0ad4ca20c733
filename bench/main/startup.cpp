// Start-up on the demonstration data set: the time from the start of the process to the main
// menu's first frame, and the process's peak memory at that frame, with the title pictures
// (each holds the screen for a second on purpose) and without them. Each run is a fresh process
// (this program again, with "child"); the first flip after the bitmap archive is open is the
// menu's first frame. Uses $DISPLAY when set, else its own X server. Prints the smallest, median
// and largest figure of the runs; not a test.
//   bench_startup [runs]
#include <SDL.h>
#include <fcntl.h>
#include <physfs.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demodata.h"
#include "figures.h"
#include "graphics/ogl_screen.h"
#include "harness.h"
#include "data/piggy.h"
#include "main/program.h"
#include "platform/event.h"

namespace {

double monotonic_seconds()
{
	timespec t{};
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

int result_fd = -1;

void flip_and_report()
{
	gr_flip();
	static bool reported = false;
	if (reported || !Pigfile_initialized)
		return;
	reported = true;
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	char line[96];
	const int n = std::snprintf(line, sizeof line, "%.6f %ld\n", monotonic_seconds(), usage.ru_maxrss);
	if (write(result_fd, line, static_cast<std::size_t>(n)) != n)
		std::_Exit(3);
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
}

// The program's start-up in this process, writing into `dir`, reporting on `fd`.
int child(const char *dir, const char *hogdir, int fd)
{
	result_fd = fd;
	PHYSFS_init(nullptr);
	PHYSFS_setWriteDir(dir);
	event_set_flip(flip_and_report);
	// The title movie would add its own three seconds.
	char prog[] = "quelvor", window[] = "-window", nomovies[] = "-nomovies", hog[] = "-hogdir";
	std::string hogdir_arg = hogdir;
	char *argv[] = {prog, window, nomovies, hog, hogdir_arg.data(), nullptr};
	return SDL_main(5, argv);
}

struct measurement {
	double seconds;
	long peak_kib;
};

bool run_once(const std::string &self, const std::string &hogdir, const std::string &display, measurement &m)
{
	char tmpl[] = "/tmp/q-bench-XXXXXX";
	if (!mkdtemp(tmpl))
		return false;
	int fds[2];
	if (pipe(fds))
		return false;
	const double start = monotonic_seconds();
	const pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		const int devnull = open("/dev/null", O_WRONLY);
		dup2(devnull, 1);
		dup2(devnull, 2);
		setenv("DISPLAY", display.c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		const std::string fd = std::to_string(fds[1]);
		execl(self.c_str(), self.c_str(), "child", tmpl, hogdir.c_str(), fd.c_str(), static_cast<char *>(nullptr));
		_exit(127);
	}
	close(fds[1]);
	std::string out;
	char buf[128];
	for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
		out.append(buf, static_cast<std::size_t>(n));
	close(fds[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	std::filesystem::remove_all(tmpl);
	double at = 0;
	if (std::sscanf(out.c_str(), "%lf %ld", &at, &m.peak_kib) != 2 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return false;
	m.seconds = at - start;
	return true;
}

// The built set without its title pictures.
std::string set_without_titles()
{
	const qtools::demo_manifest m = qtools::make_demo_manifest();
	std::vector<std::string> titles;
	for (const qtools::demo_picture &p : m.pictures)
		if (p.kind == qtools::demo_picture_kind::title || p.kind == qtools::demo_picture_kind::logo)
			titles.push_back(p.name);
	std::vector<qtools::hog_file> files;
	for (qtools::hog_file &f : qtools::demo_archive_files(m))
		if (std::find(titles.begin(), titles.end(), f.name) == titles.end())
			files.push_back(std::move(f));
	char tmpl[] = "/tmp/q-bench-data-XXXXXX";
	if (!mkdtemp(tmpl))
		return "";
	qtools::write_hog(std::string(tmpl) + "/quelvor2.hog", files);
	return tmpl;
}

void report(const char *label, const std::string &self, const std::string &hogdir, const std::string &display, int runs)
{
	std::vector<measurement> ms;
	for (int i = 0; i < runs; ++i) {
		measurement m{};
		if (!run_once(self, hogdir, display, m)) {
			std::printf("%-22s a run failed\n", label);
			return;
		}
		ms.push_back(m);
	}
	std::vector<double> ms_to_menu, peak_mib;
	for (const measurement &m : ms) {
		ms_to_menu.push_back(m.seconds * 1e3);
		peak_mib.push_back(m.peak_kib / 1024.0);
	}
	std::printf("%-22s to the menu's first frame: %s; peak memory %s\n", label,
	            bench::spread_text(bench::spread_of(ms_to_menu), 1, "ms").c_str(),
	            bench::spread_text(bench::spread_of(peak_mib), 1, "MiB").c_str());
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	if (argc == 5 && std::string(argv[1]) == "child")
		return child(argv[2], argv[3], std::atoi(argv[4]));

	const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	std::unique_ptr<harness::xvfb> server;
	const char *env_display = std::getenv("DISPLAY");
	std::string display = env_display && *env_display ? env_display : "";
	if (display.empty()) {
		server = std::make_unique<harness::xvfb>();
		display = server->display();
	}
	const std::string self = std::filesystem::canonical("/proc/self/exe").string();
	const std::string without = set_without_titles();
	std::printf("start-up on the demonstration data set, %d runs each, display %s\n", runs, display.c_str());
	report("with title pictures", self, harness::demo_data_dir(), display, runs);
	report("without title pictures", self, without, display, runs);
	std::filesystem::remove_all(without);
	return 0;
}
