// Frames per second of the mine renderer on the side-scrolling strip: the eye flies down the
// camera lane at scroll rate 20 looking across at the play lane, which holds 100 robots, with the
// frame limiter off, at 640 x 480 and 1920 x 1080, beside a bare program's frame in the same run:
// one full-window 64 x 64-textured quad (bench/bare_quad.h). Every rate is also given as a share
// of the quad's. Per strip and screen: frames per second (smallest, median and largest of the
// runs), frame times at the 50th, 95th and 99th percentile, faces, draw calls and listed segments
// a frame, textures uploaded after the warm-up, and allocations a frame (the engine alone in the
// headless view, and with OpenGL, whose driver allocates too); on the 1000-segment strip also the
// game window's whole frame with the status bar and four HUD lines. Uses $DISPLAY when set, else
// its own X server with Mesa's llvmpipe.
//   bench_render [measured frames] [runs]
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/gamefont.h"
#include "data/robot.h"
#include "font_file.h"
#include "front/playsave.h"
#include "game/screen.h"
#include "graphics/font.h"
#include "main/program.h"
#include "view/hud.h"
#include "bare_quad.h"
#include "figures.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "graphics/3d.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "harness.h"
#include "level_settle.h"
#include "strip_builder.h"
#include "util/args.h"
#include "util/config.h"
#include "view/game_frame.h"
#include "view/render.h"
#include "world/bench_mine.h"
#include "world/gameseg.h"
#include "world/object.h"

// Every allocation of the process is counted: operator new goes through malloc.
static std::atomic<long> allocations{0};

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *malloc(size_t n)
{
	allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(n);
}
void *calloc(size_t n, size_t s)
{
	allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_calloc(n, s);
}
void *realloc(void *p, size_t n)
{
	allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_realloc(p, n);
}
}

namespace {

constexpr int WARM_UP = 200;
constexpr fix SCROLL_RATE = 20 * F1_0;  // units a second
constexpr fix STEP_TIME = F1_0 / 60;    // the game time a frame moves the eye by
// Cells small enough that the longest strip stays within the range of fix.
constexpr int CELL = 15;
constexpr int ROBOTS = 100;

// Faces drawn, counted on their way to OpenGL, and OpenGL's draw calls.
long faces = 0;
long draw_calls = 0;
decltype(dglDrawArrays) real_draw_arrays = nullptr;

void count_draw_calls()
{
	if (real_draw_arrays)
		return;
	real_draw_arrays = dglDrawArrays;
	dglDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
		++draw_calls;
		real_draw_arrays(mode, first, count);
	};
}
g3_draw_ops counting_ops;

void install_counting(const g3_draw_ops &inner)
{
	static g3_draw_ops forward;
	forward = inner;
	counting_ops = inner;
	counting_ops.draw_poly = [](int nv, g3_point **p) {
		++faces;
		forward.draw_poly(nv, p);
	};
	counting_ops.draw_tmap = [](int nv, g3_point **p, const g3_uvl *u, const g3_lrgb *l, grs_bitmap *bm) {
		++faces;
		forward.draw_tmap(nv, p, u, l, bm);
	};
	counting_ops.draw_tmap_2 = [](int nv, g3_point **p, const g3_uvl *u, const g3_lrgb *l, grs_bitmap *b0, grs_bitmap *b1,
	                              int o) {
		++faces;
		forward.draw_tmap_2(nv, p, u, l, b0, b1, o);
	};
	g3_set_draw_ops(&counting_ops);
}

std::string strip_name(int segments)
{
	return "s" + std::to_string(segments) + ".rl2";
}

qtools::hog_file make_strip(int segments)
{
	qtools::strip_options o;
	o.length = segments / 2;
	o.cell_size = CELL;
	o.play.base = {1, 2, 3, 4, 5, 6};
	o.play.overlay = {0, 0, 0, 0, 42, 0};
	o.camera.base = {7, 8, 9, 10, 11, 12};
	o.objects.push_back({qtools::strip_lane::camera, 0, qtools::grid_object(4)});
	for (int r = 0; r < ROBOTS; ++r) {
		qtools::level_record robot = qtools::grid_object(2);
		robot.set("id", r % 4);
		o.objects.push_back({qtools::strip_lane::play, r * o.length / ROBOTS, robot});
	}
	qtools::grid_level g = qtools::strip_level(o);
	qtools::settle_level(g.level, qtools::complete_ham());
	return {strip_name(segments), g.write().bytes};
}

// The eye at a frame: down the camera lane's middle, looking +z across at the play lane.
void place_eye(int frame)
{
	object &eye = *Viewer;
	const fix64 along = static_cast<fix64>(SCROLL_RATE) * STEP_TIME * frame >> 16;
	eye.pos = {static_cast<fix>(CELL * F1_0 / 2 + along), CELL * F1_0 / 2, -CELL * F1_0 / 2};
	eye.orient = vmd_identity_matrix;
	const int seg = find_point_seg(eye.pos, eye.segnum);
	if (seg != -1 && seg != eye.segnum)
		obj_relink(objnum_of(&eye), seg);
}

void render_view()
{
	update_rendered_data(0, Viewer, 0, 0);
	render_frame(0, 0);
}

double percentile(std::vector<double> v, double p)
{
	std::sort(v.begin(), v.end());
	return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

struct figures {
	std::vector<double> fps;
	std::vector<double> frame_ms;
	long faces = 0, segs = 0, calls = 0;
	long frames = 0;
};

// Runs of warm-up and measured frames; each frame drawn by draw(frame) and flipped.
template <class F>
figures measure(int runs, int frames, F draw)
{
	figures f;
	for (int r = 0; r < runs; ++r) {
		for (int i = 0; i < WARM_UP; ++i) {
			draw(i);
			gr_flip();
		}
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < frames; ++i) {
			const auto t0 = std::chrono::steady_clock::now();
			faces = 0;
			draw_calls = 0;
			draw(WARM_UP + i);
			gr_flip();
			f.frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
			f.faces += faces;
			f.calls += draw_calls;
			f.segs += N_render_segs;
			++f.frames;
		}
		f.fps.push_back(frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	return f;
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1800;
	const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
	std::unique_ptr<harness::xvfb> server;
	if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
		server = std::make_unique<harness::xvfb>(2048, 1152);
		setenv("DISPLAY", server->display().c_str(), 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		setenv("GALLIUM_DRIVER", "llvmpipe", 1);
	}
	setenv("SDL_VIDEODRIVER", "x11", 1);

	char dir_template[] = "/tmp/bench_render_XXXXXX";
	if (!mkdtemp(dir_template)) {
		std::perror("mkdtemp");
		return 1;
	}
	const std::string dir = dir_template;
	const int strips[] = {250, 1000, 4000};
	std::vector<qtools::hog_file> levels;
	for (int s : strips)
		levels.push_back(make_strip(s));
	if (!bench_mine::mount_with_levels(dir, levels)) {
		std::fprintf(stderr, "the game data could not be mounted\n");
		return 1;
	}

	// The HUD's small font, from the writer, beside the data.
	{
		const std::string font = qtools::write_font_file(qtools::design_font(qtools::font_kind::proportional));
		std::ofstream(dir + "/small.fnt", std::ios::binary).write(font.data(), static_cast<std::streamsize>(font.size()));
	}
	if (!PHYSFS_mount(dir.c_str(), nullptr, 1)) {
		std::fprintf(stderr, "the font could not be mounted\n");
		return 1;
	}

	GameArg.DbgBitsPerPixel = 32;
	GameArg.DbgGlIntensity4Ok = GameArg.DbgGlLuminance4Alpha4Ok = GameArg.DbgGlRGBA2Ok = 1;
	GameArg.DbgGlReadPixelsOk = GameArg.DbgGlGetTexLevelParamOk = 1;
	GameArg.SysMaxFps = 0;
	GameCfg.VSync = 0;
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.WindowMode = 1;
	if (SDL_Init(SDL_INIT_VIDEO) < 0) {
		std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
		return 1;
	}
	gr_init(0);
	count_draw_calls();
	for (int i = 0; i < 256 * 3; ++i)
		gr_palette[i] = static_cast<uint8_t>((i * 13) % 64);
	gr_palette_load(gr_palette);

	Gamefonts[GFONT_SMALL] = gr_init_font("small.fnt");
	FNTScaleX = FNTScaleY = 1.0f;

	bool printed = false;
	for (uint32_t mode : {SM(640, 480), SM(1920, 1080)}) {
		gr_set_mode(mode);
		if (!printed) {
			std::printf("renderer: %s (%s, %s)\n", gl_renderer, gl_vendor, gl_version);
			printed = true;
		}
		std::printf("%ux%u, %d runs of %d frames after %d of warm-up, limiter off:\n", SM_W(mode), SM_H(mode), runs, frames,
		            WARM_UP);
		// The bare program's frame flips itself.
		std::vector<double> quad_runs;
		{
			const bench::bare_quad quad;
			for (int r = 0; r < runs; ++r)
				quad_runs.push_back(quad.fps(frames, WARM_UP));
		}
		const double quad_fps = bench::spread_of(quad_runs).median;
		std::printf("  1 full-window 64x64-textured quad (a bare program's frame): %s\n",
		            bench::spread_text(bench::spread_of(quad_runs), 1, "fps").c_str());

		for (int s : strips) {
			init_objects();
			if (load_level(strip_name(s).c_str()) != 0) {
				std::fprintf(stderr, "the strip of %d segments was refused\n", s);
				return 1;
			}
			const int ship = obj_find_first_of_type(OBJ_PLAYER);
			ConsoleObject = Viewer = &Objects[ship];
			Players[Player_num].sub_camera = static_cast<uint8_t>(ship);
			for (int i = 0; i <= Highest_object_index; ++i)
				if (Objects[i].type == OBJ_ROBOT || Objects[i].type == OBJ_PLAYER)
					Objects[i].rtype.pobj_info.model_num = Robot_info[Objects[i].type == OBJ_ROBOT ? Objects[i].id : 0].model_num;
			install_counting(g3_ogl_draw_ops);

			int uploaded_at_warm_up = -1;
			const figures f = measure(runs, frames, [&](int frame) {
				if (frame == WARM_UP && uploaded_at_warm_up < 0)
					uploaded_at_warm_up = r_texcount;
				gr_set_current_canvas(nullptr);
				place_eye(frame);
				render_view();
			});
			const int uploads = r_texcount - uploaded_at_warm_up;

			// Allocations a frame, once through OpenGL and once through the table that draws
			// nothing (the engine alone).
			const int alloc_frames = 100;
			long before = allocations.load();
			for (int i = 0; i < alloc_frames; ++i) {
				gr_set_current_canvas(nullptr);
				place_eye(WARM_UP + i);
				render_view();
				gr_flip();
			}
			const double with_gl = static_cast<double>(allocations.load() - before) / alloc_frames;
			before = allocations.load();
			for (int i = 0; i < alloc_frames; ++i) {
				place_eye(WARM_UP + i);
				render_headless_view();
			}
			const double engine = static_cast<double>(allocations.load() - before) / alloc_frames;
			g3_set_draw_ops(nullptr);

			// The game window's whole frame on the same strip: the view under the status bar
			// with its art, four HUD lines, the overlays and the cockpit windows.
			figures whole;
			if (s == 1000) {
				Game_screen_mode = mode;
				Screen_mode = SCREEN_GAME;
				PlayerCfg.CockpitMode[0] = PlayerCfg.CockpitMode[1] = COCKPIT_MODE_STATUS_BAR;
				init_cockpit();
				HUD_clear_messages();
				for (const char *line : {"Hello there, pilot", "Second line", "The third", "A fourth, longer line here"})
					HUD_init_message(HUD_MSG_GENERAL, "%s", line);
				install_counting(g3_ogl_draw_ops);
				whole = measure(runs, frames, [&](int frame) {
					FrameTime = 0;  // the lines stay
					place_eye(frame);
					game_render_frame();
				});
				g3_set_draw_ops(nullptr);
				if (HUD_nmessages != 4)
					std::fprintf(stderr, "the HUD lines went: %d left\n", HUD_nmessages);
			}

			const bench::spread sp = bench::spread_of(f.fps);
			std::printf("  strip of %d segments, %d robots: %s (%.0f %% of the quad)\n", s, ROBOTS,
			            bench::spread_text(sp, 1, "fps").c_str(), 100.0 * sp.median / quad_fps);
			if (!whole.fps.empty()) {
				const bench::spread ws = bench::spread_of(whole.fps);
				std::printf("    whole game_render_frame (status bar, 4 HUD lines): %s (%.0f %% of the quad); "
				            "frame time p50 %.2f, p99 %.2f ms; %.0f draw calls a frame\n",
				            bench::spread_text(ws, 1, "fps").c_str(), 100.0 * ws.median / quad_fps,
				            percentile(whole.frame_ms, 0.5), percentile(whole.frame_ms, 0.99),
				            static_cast<double>(whole.calls) / static_cast<double>(whole.frames));
			}
			std::printf("    frame time p50 %.2f, p95 %.2f, p99 %.2f ms (the quad's %.2f ms); %.0f faces in %.0f draw "
			            "calls, %.1f segments listed a frame\n",
			            percentile(f.frame_ms, 0.5), percentile(f.frame_ms, 0.95), percentile(f.frame_ms, 0.99),
			            1000.0 / quad_fps, static_cast<double>(f.faces) / static_cast<double>(f.frames),
			            static_cast<double>(f.calls) / static_cast<double>(f.frames),
			            static_cast<double>(f.segs) / static_cast<double>(f.frames));
			std::printf("    textures uploaded after the warm-up: %d; allocations a frame: %.2f by the engine, %.2f "
			            "with OpenGL\n",
			            uploads, engine, with_gl);
		}
	}
	gr_close();
	SDL_Quit();
	std::filesystem::remove_all(dir);
	return 0;
}
