// A level start's paging and texture pre-cache on mines of 1000 and 9000 segments whose sides
// show every texture of the complete profile (its 200, the 60 animated ones with each of their
// frames, and overlays on every tenth side), at each texture filter, beside one bare textured
// quad's upload in the same run. Per mine and filter: paging, pre-cache and both together in
// milliseconds (smallest, median and largest of the runs; the level start's budget is 100 ms at
// filter 0), the textures on the card after it and the bitmap cache's flushes (0 when it fits).
// Uses $DISPLAY when set, else its own X server with Mesa's llvmpipe.
//   bench_paging [runs]
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/piggy.h"
#include "figures.h"
#include "graphics/gr.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "harness.h"
#include "main/program.h"
#include "util/args.h"
#include "util/config.h"
#include "view/precache.h"
#include "world/bench_mine.h"
#include "world/object.h"
#include "world/segment.h"

namespace {

constexpr int TEXTURES = 200;  // the complete profile's
constexpr int OVERLAY = 42;

struct mine_size {
	const char *name;
	int nx, ny, nz;
};
constexpr mine_size MINES[] = {{"m1000.rl2", 10, 10, 10}, {"m9000.rl2", 30, 30, 10}};

qtools::hog_file textured_mine(const mine_size &m)
{
	qtools::grid_level g(20);
	bench_mine::add_block(g, m.nx, m.ny, m.nz);
	int k = 0;
	for (int s = 0; s < m.nx * m.ny * m.nz; ++s)
		for (int d = 0; d < 6; ++d, ++k) {
			qtools::level_side &side = g.side(s, d);
			side.base = k % TEXTURES;
			side.overlay = k % 10 == 0 && side.base != OVERLAY ? OVERLAY : 0;
		}
	qtools::level_options o;
	o.list_fields = false;
	return {m.name, g.write(o).bytes};
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
	std::unique_ptr<harness::xvfb> server;
	if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
		server = std::make_unique<harness::xvfb>(1024, 768);
		setenv("DISPLAY", server->display().c_str(), 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		setenv("GALLIUM_DRIVER", "llvmpipe", 1);
	}
	setenv("SDL_VIDEODRIVER", "x11", 1);
	char dir_template[] = "/tmp/bench_paging_XXXXXX";
	if (!mkdtemp(dir_template)) {
		std::perror("mkdtemp");
		return 1;
	}
	std::vector<qtools::hog_file> levels;
	for (const mine_size &m : MINES)
		levels.push_back(textured_mine(m));
	if (!bench_mine::mount_with_levels(dir_template, levels)) {
		std::fprintf(stderr, "the data did not mount\n");
		return 1;
	}
	GameArg.DbgBitsPerPixel = 32;
	GameCfg.WindowMode = 1;
	if (SDL_Init(SDL_INIT_VIDEO) < 0) {
		std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
		return 1;
	}
	gr_init(0);
	gr_set_mode(SM(640, 480));
	std::printf("renderer: %s\n", gl_renderer);

	// The bare quad: one 64 x 64 upload.
	std::vector<uint8_t> quad_pixels(64 * 64);
	for (std::size_t i = 0; i < quad_pixels.size(); ++i)
		quad_pixels[i] = static_cast<uint8_t>(i % 254);
	grs_bitmap quad{};
	gr_init_bitmap(&quad, BM_LINEAR, 0, 0, 64, 64, 64, quad_pixels.data());
	std::vector<double> quad_ms;
	for (int r = 0; r < runs; ++r) {
		ogl_freebmtexture(&quad);
		const auto t = bench_mine::clock_type::now();
		ogl_loadbmtexture(&quad);
		dglFinish();
		quad_ms.push_back(bench_mine::nanoseconds_since(t) / 1e6);
	}
	std::printf("1 bare textured quad uploaded: %s\n", bench::spread_text(bench::spread_of(quad_ms), 3, "ms").c_str());

	for (const mine_size &m : MINES) {
		if (!bench_mine::read_level(m.name)) {
			std::fprintf(stderr, "%s was refused\n", m.name);
			return 1;
		}
		init_objects();
		std::printf("%s: %d segments\n", m.name, Num_segments);
		for (int filter = 0; filter <= 3; ++filter) {
			GameCfg.TexFilt = filter;
			std::vector<double> paging_ms, cache_ms, total_ms;
			int flushes = 0, textures = 0;
			for (int r = 0; r < runs; ++r) {
				ogl_smash_texture_list_internal();
				const int flushed = piggy_page_flushed;
				const auto t0 = bench_mine::clock_type::now();
				piggy_load_level_data();
				const double paged = bench_mine::nanoseconds_since(t0) / 1e6;
				const auto t1 = bench_mine::clock_type::now();
				ogl_cache_level_textures();
				dglFinish();
				const double cached = bench_mine::nanoseconds_since(t1) / 1e6;
				paging_ms.push_back(paged);
				cache_ms.push_back(cached);
				total_ms.push_back(paged + cached);
				// The level start empties the cache once on purpose.
				flushes = piggy_page_flushed - flushed - 1;
				textures = r_texcount;
			}
			std::printf("  filter %d: paging %s; pre-cache %s; together %s; %d textures, %d flushes past the level start's own\n", filter,
			            bench::spread_text(bench::spread_of(paging_ms), 1, "ms").c_str(),
			            bench::spread_text(bench::spread_of(cache_ms), 1, "ms").c_str(),
			            bench::spread_text(bench::spread_of(total_ms), 1, "ms").c_str(), textures, flushes);
		}
	}
	ogl_freebmtexture(&quad);
	gr_close();
	SDL_Quit();
	return 0;
}
