// Frames per second of the OpenGL back end: N textured polygons, or N bitmaps, a frame, each
// frame flipped, at 640 x 480 and 1920 x 1080, beside a frame of one bare textured quad, the
// cost of a frame itself, in the same run. Each figure is the smallest, median and largest of
// several runs of a number of frames. Uses $DISPLAY when set, else its own X server.
//   bench_ogl_draw [N] [frames] [runs]
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "figures.h"
#include "graphics/3d.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "harness.h"
#include "main/program.h"
#include "util/args.h"
#include "util/config.h"

namespace {

// Holds the pixels together with the bitmap made over them, so that both last as long as the
// drawing that uses them.
struct picture {
	std::vector<uint8_t> data;
	grs_bitmap bm{};
	picture(int w, int h) : data(static_cast<std::size_t>(w) * h)
	{
		// The remainder keeps the indices in 0 to 253, so 254 and 255 do not occur. The i / w term
		// shifts the pattern by one more per row: at width 64, pixel 64 gets (448 + 1) % 254 =
		// 195.
		for (std::size_t i = 0; i < data.size(); ++i)
			data[i] = static_cast<uint8_t>((i * 7 + i / w) % 254);
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, data.data());
	}
};

// N small textured quads spread over the view at depth 10.
void draw_polygons(int n, grs_bitmap *bm)
{
	g3_start_frame();
	g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, F1_0);
	const g3_uvl uvls[4] = {{0, 0, F1_0}, {F1_0, 0, F1_0}, {F1_0, F1_0, F1_0}, {0, F1_0, F1_0}};
	const g3_lrgb lights[4] = {{F1_0, F1_0, F1_0}, {F1_0, F1_0, F1_0}, {F1_0, F1_0, F1_0}, {F1_0, F1_0, F1_0}};
	g3_point corners[4];
	g3_point *list[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
	for (int i = 0; i < n; ++i) {
		// x runs from -12 to 11 and y from -8 to 7 in whole units; quad 1 lands at (1, -7). The
		// places repeat after 48 quads, so a larger N piles quads on the same spots at equal
		// depth.
		const fix x = ((i * 37) % 24 - 12) * F1_0, y = ((i * 17) % 16 - 8) * F1_0, z = 10 * F1_0;
		const vms_vector at[4] = {{x, y + F1_0, z}, {x + F1_0, y + F1_0, z}, {x + F1_0, y, z}, {x, y, z}};
		for (int k = 0; k < 4; ++k)
			g3_rotate_point(corners[k], at[k]);
		g3_draw_tmap(4, list, uvls, lights, bm);
	}
	g3_end_frame();
}

void draw_bitmaps(int n, grs_bitmap *bm)
{
	// The remainder leaves room for a 32-pixel sprite at its own size: at 640 wide, x stays within
	// 0 to 607, and sprite 12 starts at 636 % 608 = 28.
	for (int i = 0; i < n; ++i)
		ogl_ubitmapm_cs((i * 53) % (SWIDTH - 32), (i * 29) % (SHEIGHT - 32), 0, 0, bm, -1, F1_0);
}

// Times whole runs, not single frames: 100 frames in 0.5 s give one figure of 200. As these are
// rates, the smallest figure is the slowest run.
std::string frames_per_second(int runs, int frames, void (*draw)(int, grs_bitmap *), int n, grs_bitmap *bm)
{
	// Done before the clock starts, so the first use of the bitmap stays out of the figures.
	draw(n, bm);  // uploads
	gr_flip();
	std::vector<double> fps;
	for (int r = 0; r < runs; ++r) {
		const auto start = std::chrono::steady_clock::now();
		for (int f = 0; f < frames; ++f) {
			draw(n, bm);
			gr_flip();
		}
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		fps.push_back(frames / seconds);
	}
	return bench::spread_text(bench::spread_of(fps), 1, "fps");
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
	const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
	// At least one run, even for an argument that atoi reads as 0.
	const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
	// Declared at this level so that the server outlives SDL_Quit.
	std::unique_ptr<harness::xvfb> server;
	// An empty DISPLAY counts as unset. The software renderer is forced only on the own server,
	// whose screen is larger than the largest mode measured.
	if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
		server = std::make_unique<harness::xvfb>(2048, 1152);
		setenv("DISPLAY", server->display().c_str(), 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		setenv("GALLIUM_DRIVER", "llvmpipe", 1);
	}
	// Must precede SDL_Init, which reads it to choose the video driver.
	setenv("SDL_VIDEODRIVER", "x11", 1);

	GameArg.DbgBitsPerPixel = 32;
	GameArg.DbgGlIntensity4Ok = GameArg.DbgGlLuminance4Alpha4Ok = GameArg.DbgGlRGBA2Ok = 1;
	GameArg.DbgGlReadPixelsOk = GameArg.DbgGlGetTexLevelParamOk = 1;
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.WindowMode = 1;
	if (SDL_Init(SDL_INIT_VIDEO) < 0) {
		std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
		return 1;
	}
	gr_init(0);
	// Components stay within 0 to 63.
	for (int i = 0; i < 256 * 3; ++i)
		gr_palette[i] = static_cast<uint8_t>((i * 13) % 64);
	gr_palette_load(gr_palette);

	picture texture(64, 64), sprite(32, 32);
	bool printed = false;
	for (uint32_t mode : {SM(640, 480), SM(1920, 1080)}) {
		gr_set_mode(mode);
		// Waits for the first mode, as OpenGL can name its renderer only once a context exists.
		if (!printed) {
			std::printf("renderer: %s (%s, %s)\n", gl_renderer, gl_vendor, gl_version);
			printed = true;
		}
		std::printf("%ux%u, %d runs of %d frames:\n", SM_W(mode), SM_H(mode), runs, frames);
		std::printf("  1 bare textured quad:   %s\n", frames_per_second(runs, frames, draw_polygons, 1, &texture.bm).c_str());
		std::printf("  %d textured polygons: %s\n", n, frames_per_second(runs, frames, draw_polygons, n, &texture.bm).c_str());
		std::printf("  %d bitmaps:           %s\n", n, frames_per_second(runs, frames, draw_bitmaps, n, &sprite.bm).c_str());
	}
	// Textures are released before gr_close and SDL_Quit, while OpenGL is still up.
	ogl_freebmtexture(&texture.bm);
	ogl_freebmtexture(&sprite.bm);
	gr_close();
	SDL_Quit();
	return 0;
}
