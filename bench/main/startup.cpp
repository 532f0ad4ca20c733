// Start-up on the demonstration data set: the time from the start of the process to the main
// menu's first frame, and the process's peak memory at that frame, with the title pictures
// (each holds the screen for a second on purpose) and without them; then, without titles, with
// the menu's music and with -nomusic, and a bare SDL and OpenGL program that shows one textured
// frame, all run in turn so each round sees the same machine. With music the resident memory is
// read again once the soundfont is in. Each run is a fresh process (this program again, with
// "child" or "bare"); the first flip after the bitmap archive is open is the menu's first frame.
// Uses $DISPLAY when set, else its own X server. Prints the smallest, median and largest figure
// of the runs; not a test.
//   bench_startup [runs]
#include <GL/gl.h>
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

#include "audio/midisynth.h"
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
bool with_music = false;

long resident_kib()
{
	long pages = 0, resident = 0;
	if (FILE *f = std::fopen("/proc/self/statm", "r")) {
		if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
			resident = 0;
		std::fclose(f);
	}
	return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double menu_at = 0;
long menu_peak_kib = 0;

// "seconds peak-KiB resident-KiB" on the result pipe.
void report_line(double at, long peak, long resident)
{
	char line[96];
	const int n = std::snprintf(line, sizeof line, "%.6f %ld %ld\n", at, peak, resident);
	if (write(result_fd, line, static_cast<std::size_t>(n)) != n)
		std::_Exit(3);
}

void flip_and_report()
{
	gr_flip();
	static bool reported = false;
	if (reported || !Pigfile_initialized)
		return;
	if (menu_at == 0) {
		menu_at = monotonic_seconds();
		rusage usage{};
		getrusage(RUSAGE_SELF, &usage);
		menu_peak_kib = usage.ru_maxrss;
	}
	// The menu's music is the program's once its font is in; ten seconds at most.
	if (with_music && !midi_synth_ready() && monotonic_seconds() < menu_at + 10)
		return;
	reported = true;
	report_line(menu_at, menu_peak_kib, resident_kib());
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
}

// The program's start-up in this process, writing into `dir`, reporting on `fd`.
int child(const char *dir, const char *hogdir, int fd, const char *music)
{
	result_fd = fd;
	with_music = std::string(music) == "music";
	PHYSFS_init(nullptr);
	PHYSFS_setWriteDir(dir);
	event_set_flip(flip_and_report);
	// The title movie would add its own three seconds.
	char prog[] = "quelvor", window[] = "-window", nomovies[] = "-nomovies", hog[] = "-hogdir", nomusic[] = "-nomusic";
	std::string hogdir_arg = hogdir;
	char *argv[] = {prog, window, nomovies, hog, hogdir_arg.data(), nomusic, nullptr};
	const bool plain = std::string(music) == "plain";
	if (with_music) {
		if (FILE *f = std::fopen((std::string(dir) + "/quelvor.cfg").c_str(), "w")) {
			std::fputs("MusicType=1\nMusicVolume=8\n", f);
			std::fclose(f);
		}
	}
	return SDL_main(with_music || plain ? 5 : 6, argv);
}

// A bare SDL and OpenGL program: a 640x480 window showing one full-window 64x64-textured quad.
int bare(int fd)
{
	result_fd = fd;
	if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(640, 480, 0, SDL_OPENGL))
		return 2;
	std::vector<uint32_t> pixels(64 * 64);
	for (std::size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = ((i / 64 + i % 64) & 8) ? 0xff8040c0u : 0xff204080u;
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	glEnable(GL_TEXTURE_2D);
	glClear(GL_COLOR_BUFFER_BIT);
	glBegin(GL_QUADS);
	glTexCoord2f(0, 0), glVertex2f(-1, -1);
	glTexCoord2f(1, 0), glVertex2f(1, -1);
	glTexCoord2f(1, 1), glVertex2f(1, 1);
	glTexCoord2f(0, 1), glVertex2f(-1, 1);
	glEnd();
	SDL_GL_SwapBuffers();
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	report_line(monotonic_seconds(), usage.ru_maxrss, resident_kib());
	SDL_Quit();
	return 0;
}

struct measurement {
	double seconds;
	long peak_kib;
	long resident_kib;
};

// `mode`: "music", "nomusic" or "plain" (the program as configured: no music file) for the
// program, "bare" for the bare program.
bool run_once(const std::string &self, const std::string &hogdir, const std::string &display, const char *mode,
              measurement &m)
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
		if (std::string(mode) == "bare")
			execl(self.c_str(), self.c_str(), "bare", fd.c_str(), static_cast<char *>(nullptr));
		else
			execl(self.c_str(), self.c_str(), "child", tmpl, hogdir.c_str(), fd.c_str(), mode, static_cast<char *>(nullptr));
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
	if (std::sscanf(out.c_str(), "%lf %ld %ld", &at, &m.peak_kib, &m.resident_kib) != 3 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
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

struct series {
	const char *label;
	const char *mode;
	std::string hogdir;
	std::vector<double> ms_to_menu, peak_mib, resident_mib;
	bool failed = false;
};

// The runs of every series in turn, round after round.
void report(std::vector<series> &all, const std::string &self, const std::string &display, int runs)
{
	for (int i = 0; i < runs; ++i)
		for (series &s : all) {
			measurement m{};
			if (s.failed || !run_once(self, s.hogdir, display, s.mode, m)) {
				s.failed = true;
				continue;
			}
			s.ms_to_menu.push_back(m.seconds * 1e3);
			s.peak_mib.push_back(m.peak_kib / 1024.0);
			s.resident_mib.push_back(m.resident_kib / 1024.0);
		}
	for (const series &s : all) {
		if (s.failed) {
			std::printf("%-24s a run failed\n", s.label);
			continue;
		}
		std::printf("%-24s to the first frame: %s; peak memory then %s; resident at the end %s\n", s.label,
		            bench::spread_text(bench::spread_of(s.ms_to_menu), 1, "ms").c_str(),
		            bench::spread_text(bench::spread_of(s.peak_mib), 1, "MiB").c_str(),
		            bench::spread_text(bench::spread_of(s.resident_mib), 1, "MiB").c_str());
	}
}

double median_of(const std::vector<double> &v)
{
	return v.empty() ? 0 : bench::spread_of(v).median;
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	if (argc == 6 && std::string(argv[1]) == "child")
		return child(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
	if (argc == 3 && std::string(argv[1]) == "bare")
		return bare(std::atoi(argv[2]));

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
	std::vector<series> all;
	all.push_back({"with title pictures", "plain", harness::demo_data_dir()});
	all.push_back({"without title pictures", "plain", without});
	all.push_back({"menu music", "music", without});
	all.push_back({"-nomusic", "nomusic", without});
	all.push_back({"bare SDL and OpenGL", "bare", ""});
	report(all, self, display, runs);
	if (!all[2].failed && !all[3].failed && !all[4].failed)
		std::printf("medians: music against -nomusic %.2f times to the first frame; resident with music %.1f MiB "
		            "over the bare program (-nomusic %.1f)\n",
		            median_of(all[2].ms_to_menu) / median_of(all[3].ms_to_menu),
		            median_of(all[2].resident_mib) - median_of(all[4].resident_mib),
		            median_of(all[3].resident_mib) - median_of(all[4].resident_mib));
	std::filesystem::remove_all(without);
	return 0;
}
