// Frames per second of the program in play on the demonstration mission's first level, at
// 640 x 480 and 1920 x 1080, with its frame limit (200) in force: the program in a window of its
// own X server (Mesa's llvmpipe), a new game started from the main menu with keys as a player
// would, and the frames it shows counted by a library preloaded into it (swap_count_shim) over
// one-second windows after a few seconds of play. Beside it on the same server, in the same
// minute, a bare program's full-window 64 x 64-textured quad without a limit. Prints the
// smallest, median and largest second; not a test.
//   bench_play [seconds] [runs]
#include <SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bare_quad.h"
#include "desktop.h"
#include "figures.h"
#include "graphics/gr.h"
#include "graphics/ogl_video.h"
#include "harness.h"
#include "main/program.h"
#include "pilot_writer.h"
#include "util/args.h"
#include "util/config.h"

namespace {

using namespace std::chrono_literals;

struct screen_size {
	int w, h;
	const char *menu;  // the main menu's box at that size
};

// The frames the program has shown, read from the count the shim keeps.
class swap_count {
public:
	explicit swap_count(const std::string &path)
	{
		const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
		if (fd >= 0 && ftruncate(fd, sizeof(uint64_t)) == 0) {
			void *p = mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
			if (p != MAP_FAILED)
				count_ = static_cast<const std::atomic<uint64_t> *>(p);
		}
		if (fd >= 0)
			close(fd);
	}
	~swap_count()
	{
		if (count_)
			munmap(const_cast<std::atomic<uint64_t> *>(count_), sizeof(uint64_t));
	}
	swap_count(const swap_count &) = delete;
	swap_count &operator=(const swap_count &) = delete;
	bool ok() const { return count_ != nullptr; }
	uint64_t frames() const { return count_ ? count_->load(std::memory_order_relaxed) : 0; }

private:
	const std::atomic<uint64_t> *count_ = nullptr;
};

// Frames a second of the program in play, one figure per second; empty when it did not get
// into the game.
std::vector<double> program_fps(harness::desktop &d, const screen_size &s, int seconds)
{
	d.box.write_file("quelvor.cfg",
	                 "ResolutionX=" + std::to_string(s.w) + "\nResolutionY=" + std::to_string(s.h) + "\n");
	d.box.write_file("tester.plr", qtools::write_pilot_file(qtools::sample_pilot(), 24).bytes);
	const std::string counter = d.box.path("swaps.bin");
	swap_count swaps(counter);
	if (!swaps.ok()) {
		std::fprintf(stderr, "the frame count could not be mapped\n");
		return {};
	}
	harness::run_options o;
	o.display = d.screen.display();
	o.timeout_seconds = 120 + seconds;
	o.env["LD_PRELOAD"] = harness::build_dir() + "/bench/swap_count_shim.so";
	o.env["QBENCH_SWAPS"] = counter;
	d.program = d.box.start({"-window", "-debug", "-safelog", "-hogdir", harness::demo_data_dir(), "-pilot", "tester"}, o);
	const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
	if (auto r = d.main_menu(s.menu); !r) {
		std::fprintf(stderr, "no main menu: %s\n", r.message());
		return {};
	}
	if (auto r = d.new_game(size, ""); !r) {
		std::fprintf(stderr, "no game: %s\n", r.message());
		return {};
	}
	// Past the level's loading and the ship's arrival.
	std::this_thread::sleep_for(3s);
	std::vector<double> fps;
	for (int i = 0; i < seconds; ++i) {
		const uint64_t before = swaps.frames();
		const auto t0 = std::chrono::steady_clock::now();
		std::this_thread::sleep_for(1s);
		const uint64_t after = swaps.frames();
		fps.push_back(static_cast<double>(after - before) /
		              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	d.program->signal(SIGKILL);
	d.program.reset();
	return fps;
}

// The bare quad's rate in a window of the same size on the same server.
double bare_quad_fps(const harness::desktop &d, const screen_size &s)
{
	setenv("DISPLAY", d.screen.display().c_str(), 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	if (SDL_Init(SDL_INIT_VIDEO) < 0) {
		std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
		return 0;
	}
	gr_init(0);
	gr_set_mode(SM(s.w, s.h));
	static bool printed = false;
	if (!printed) {
		std::printf("renderer: %s (%s, %s)\n", gl_renderer, gl_vendor, gl_version);
		printed = true;
	}
	double fps = 0;
	{
		const bench::bare_quad quad;
		fps = quad.fps(600);
	}
	gr_close();
	SDL_Quit();
	return fps;
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
	const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
	GameArg.DbgBitsPerPixel = 32;
	GameArg.SysMaxFps = 0;
	GameCfg.VSync = 0;
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.WindowMode = 1;

	harness::desktop d{"benchplay", 1920, 1080};
	for (const screen_size &s : {screen_size{640, 480, "182x244"}, screen_size{1920, 1080, "424x518"}}) {
		std::vector<double> play, quad;
		for (int r = 0; r < runs; ++r) {
			const std::vector<double> f = program_fps(d, s, seconds);
			if (f.empty())
				return 1;
			play.insert(play.end(), f.begin(), f.end());
			quad.push_back(bare_quad_fps(d, s));
		}
		const bench::spread p = bench::spread_of(play), q = bench::spread_of(quad);
		std::printf("%dx%d, %d runs of %d seconds of play on the first level, limit 200 fps:\n", s.w, s.h, runs, seconds);
		std::printf("  the program: %s (%.0f %% of the bare quad)\n", bench::spread_text(p, 1, "fps").c_str(),
		            100.0 * p.median / q.median);
		std::printf("  1 full-window 64x64-textured quad, no limit: %s\n", bench::spread_text(q, 1, "fps").c_str());
	}
	return 0;
}
