// Movie speed: frames per second decoding 640 x 480 movies of our writer in memory (8-bit and
// 16-bit, a quarter of the blocks painted and the rest copied, and the demonstration set's
// title movie), and of whole playback to the screen (PlayMovie on llvmpipe, no sleeping), with
// the frame blit alone through one texture updated in place and through a new texture each time.
// Uses $DISPLAY when set, else its own X server.
//   bench_mve_play [frames]
#include <SDL.h>
#include <physfs.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/digi.h"
#include "demodata.h"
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
#include "movie/movie.h"
#include "movie/mveplay.h"
#include "mve_writer.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A read position in a movie held in memory. It only points at the bytes, so the string must
// outlive the stream, and pos must not pass its size.
struct memory_stream {
	const std::string *bytes;
	std::size_t pos;
};

// Reads all or nothing: 1 when count bytes were copied, 0 with the position unmoved when fewer
// remain. With 10 bytes and pos at 8, a request for 4 finds 2 left and returns 0. Comparing with
// the remainder avoids a sum that could wrap.
int read_memory(void *stream, void *buf, unsigned count)
{
	auto *s = static_cast<memory_stream *>(stream);
	if (s->bytes->size() - s->pos < count)
		return 0;
	std::memcpy(buf, s->bytes->data() + s->pos, count);
	s->pos += count;
	return 1;
}

// A clock in microseconds that moves only when somebody sleeps on it. A sleep of 66 ms adds 66,000
// and returns at once, so a wait for the next frame takes no real time while the player still sees
// time pass.
uint64_t fake_now = 0;
const mve_clock no_sleep = {[] { return fake_now; }, [](uint32_t ms) { fake_now += ms * 1000ull; }};

// Describes a test movie for write_mve to encode, with three quarters of the blocks copied. The
// palette is 256 colours of three bytes, each set to 20; the colours do not matter to the timing
// of a decode that shows nothing.
qtools::mve_movie mixed(bool sixteen, int frames)
{
	qtools::mve_movie m;
	m.width = 640;
	m.height = 480;
	m.truecolor = sixteen;
	m.mode = qtools::mve_encoding_mode::coverage;
	m.coverage_frames = frames;
	m.copy_share = 0.75;
	m.palette.assign(768, 20);
	return m;
}

// Decoded frames per second, the movie played from memory as often as needed for the frames.
double decode_fps(const std::string &bytes, int frames)
{
	// The decoder's callbacks and clock are settings that outlast this call, so they are set here
	// on every use. No show or palette callback is given, which keeps drawing out of the figure.
	MVE_ioCallbacks(read_memory);
	MVE_sfCallbacks(nullptr);
	MVE_palCallbacks(nullptr);
	MVE_sndInit(-1);
	MVE_setClock(&no_sleep);
	int done = 0;
	const auto start = clock_type::now();
	// A movie shorter than the request is opened again from its start. A 60-frame movie asked for
	// 600 frames is played ten times, and the openings count in the time.
	while (done < frames) {
		memory_stream s{&bytes, 0};
		if (MVE_rmPrepMovie(&s, -1, -1, 0))
			return 0;
		// Counts the frames of this pass alone. A pass that yields none would repeat for ever, so
		// it ends the measurement with 0.
		int n = 0;
		// The total is tested first, so no frame is decoded beyond those asked for.
		while (done < frames && MVE_rmStepMovie() == 0) {
			++n;
			++done;
		}
		MVE_rmEndMovie();
		if (n == 0)
			return 0;
	}
	return done / std::chrono::duration<double>(clock_type::now() - start).count();
}

// The frame blit alone: a 640 x 480 picture to the whole screen, n times, flipped each time.
double blit_fps(int n, bool kept)
{
	std::vector<uint8_t> pixels(640 * 480);
	grs_bitmap bm;
	gr_init_bitmap(&bm, BM_LINEAR, 0, 0, 640, 480, 640, pixels.data());
	// Used when kept is true, but taken and freed in both cases.
	ogl_texture *tex = ogl_get_free_texture();
	ogl_init_texture(tex, 0, 0, 0);
	gr_set_current_canvas(nullptr);
	const auto start = clock_type::now();
	for (int i = 0; i < n; ++i) {
		// Changes every 61st pixel, 5037 of the 307,200, by an amount that depends on the frame.
		// Successive pictures differ without the cost of refilling the whole buffer.
		for (std::size_t k = 0; k < pixels.size(); k += 61)
			pixels[k] = static_cast<uint8_t>(i + k);
		if (kept)
			ogl_ubitblt_kept(SWIDTH, SHEIGHT, 0, 0, &bm, &grd_curcanv->cv_bitmap, 0, tex);
		else
			ogl_ubitblt_i(SWIDTH, SHEIGHT, 0, 0, 640, 480, 0, 0, &bm, &grd_curcanv->cv_bitmap, 0);
		gr_flip();
	}
	const double fps = n / std::chrono::duration<double>(clock_type::now() - start).count();
	ogl_freetexture(tex);
	return fps;
}

// A frame of one bare textured quad over the middle of the view, flipped: the cost of a frame
// itself, n times.
double bare_quad_fps(int n, grs_bitmap *bm)
{
	// Texture corners in the same order as the positions in the frame below, from upper left
	// clockwise. The two lists must be kept in step or the picture is twisted.
	const g3_uvl uvls[4] = {{0, 0, F1_0}, {F1_0, 0, F1_0}, {F1_0, F1_0, F1_0}, {0, F1_0, F1_0}};
	const g3_lrgb lights[4] = {{F1_0, F1_0, F1_0}, {F1_0, F1_0, F1_0}, {F1_0, F1_0, F1_0}, {F1_0, F1_0, F1_0}};
	gr_set_current_canvas(nullptr);
	auto frame = [&] {
		g3_start_frame();
		g3_set_view_matrix(vmd_zero_vector, vmd_identity_matrix, F1_0);
		g3_point corners[4];
		g3_point *list[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
		// The corners lie one unit from the view axis at a depth of ten, so the quad is centred
		// and in front of the viewer.
		constexpr fix z = 10 * F1_0;
		const vms_vector at[4] = {{-F1_0, F1_0, z}, {F1_0, F1_0, z}, {F1_0, -F1_0, z}, {-F1_0, -F1_0, z}};
		for (int k = 0; k < 4; ++k)
			g3_rotate_point(corners[k], at[k]);
		g3_draw_tmap(4, list, uvls, lights, bm);
		g3_end_frame();
		gr_flip();
	};
	frame();  // uploads
	const auto start = clock_type::now();
	for (int i = 0; i < n; ++i)
		frame();
	return n / std::chrono::duration<double>(clock_type::now() - start).count();
}

int flips = 0;
void counting_flip()
{
	++flips;
	gr_flip();
}

} // namespace

int main(int argc, char **argv)
{
	install_layer_hooks();
	// Zero, a negative number or text that is not a number becomes 1, so later divisions by counts
	// and medians have something to work on. The second argument, the number of runs, is treated
	// alike.
	const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
	const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
	std::FILE *out = stdout;
	auto spread = [](const std::vector<double> &v, const char *unit) {
		return bench::spread_text(bench::spread_of(v), 1, unit);
	};

	// Decoding is measured before a display is opened, so this part needs no screen.
	std::fprintf(out, "movie decoding, %d frames each, one core, %d runs:\n", frames, runs);
	for (bool sixteen : {false, true}) {
		const std::string bytes = qtools::write_mve(mixed(sixteen, 60)).bytes;
		std::vector<double> fps;
		for (int r = 0; r < runs; ++r)
			fps.push_back(decode_fps(bytes, frames));
		// At 15 frames a second, a median of 1500 is 100 times real time.
		std::fprintf(out, "  640x480 %2d-bit, 3/4 of the blocks copied: %s (median %.0f x real time at 15 fps)\n",
		             sixteen ? 16 : 8, spread(fps, "frames/s").c_str(), bench::spread_of(fps).median / 15);
	}
	const std::vector<qtools::demo_movie> demo = qtools::demo_movies();
	// Kept for the playback part, which writes these same bytes out as intro.mve.
	const std::string intro = qtools::write_mve(demo[0].movie).bytes;
	std::vector<double> intro_fps;
	for (int r = 0; r < runs; ++r)
		intro_fps.push_back(decode_fps(intro, frames));
	std::fprintf(out, "  the title movie (640x480 8-bit, lossless): %s (median %.0f x real time)\n",
	             spread(intro_fps, "frames/s").c_str(), bench::spread_of(intro_fps).median / 15);

	// Declared outside the condition so that the server lives to the end of main, after SDL has
	// closed its window.
	std::unique_ptr<harness::xvfb> server;
	// An empty DISPLAY counts as unset. Software rendering is forced only on our own server; on a
	// given display the renderer is whatever that offers, which is why its name is printed.
	if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
		server = std::make_unique<harness::xvfb>(1024, 768);
		setenv("DISPLAY", server->display().c_str(), 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		setenv("GALLIUM_DRIVER", "llvmpipe", 1);
	}
	setenv("SDL_VIDEODRIVER", "x11", 1);
	// No command line or configuration file is read here, so the settings are filled in by hand,
	// before gr_init and gr_set_mode run.
	GameArg.DbgBitsPerPixel = 32;
	GameArg.DbgGlIntensity4Ok = GameArg.DbgGlLuminance4Alpha4Ok = GameArg.DbgGlRGBA2Ok = 1;
	GameArg.DbgGlReadPixelsOk = GameArg.DbgGlGetTexLevelParamOk = 1;
	GameArg.SoundDisabled = 1;
	GameArg.GfxHiresMovies = 1;
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.WindowMode = 1;
	if (SDL_Init(SDL_INIT_VIDEO) < 0) {
		std::fprintf(out, "SDL: %s\n", SDL_GetError());
		return 1;
	}
	gr_init(0);
	gr_set_mode(SM(640, 480));
	std::fprintf(out, "playback to the screen, 640x480, renderer %s, %d runs:\n", gl_renderer, runs);
	const int blits = std::min(frames, 300);
	std::vector<uint8_t> quad_pixels(64 * 64);
	// The remainder keeps the pixels within 0 to 253, so indices 254 and 255 do not occur. Pixel
	// 64, for example, is (448 + 1) % 254 = 195.
	for (std::size_t i = 0; i < quad_pixels.size(); ++i)
		quad_pixels[i] = static_cast<uint8_t>((i * 7 + i / 64) % 254);
	grs_bitmap quad;
	gr_init_bitmap(&quad, BM_LINEAR, 0, 0, 64, 64, 64, quad_pixels.data());
	std::vector<double> quad_fps, kept_fps, new_fps;
	// The three kinds take turns within each round, so a slow spell of the machine falls on all of
	// them and not on one.
	for (int r = 0; r < runs; ++r) {
		quad_fps.push_back(bare_quad_fps(blits, &quad));
		kept_fps.push_back(blit_fps(blits, true));
		new_fps.push_back(blit_fps(blits, false));
	}
	std::fprintf(out, "  a bare textured quad:                     %s\n", spread(quad_fps, "frames/s").c_str());
	std::fprintf(out, "  frame blit, one texture updated in place: %s\n", spread(kept_fps, "frames/s").c_str());
	std::fprintf(out, "  frame blit, a new texture each frame:     %s\n", spread(new_fps, "frames/s").c_str());

	char dir[] = "/tmp/q-bench-movie-XXXXXX";
	// The directory is both the write directory and a mounted one, because PhysFS does not search
	// its write directory when it opens files for reading.
	if (!mkdtemp(dir) || !PHYSFS_init(argv[0]) || !PHYSFS_setWriteDir(dir) || !PHYSFS_mount(dir, nullptr, 1))
		return 1;
	if (PHYSFS_File *f = PHYSFS_openWrite("intro.mve")) {
		PHYSFS_writeBytes(f, intro.data(), intro.size());
		PHYSFS_close(f);
	}
	digi_select_system(SDLMIXER_SYSTEM);
	key_init();
	mouse_init();
	set_default_handler([](const event_record *) { return 0; });
	event_set_flip(counting_flip);
	// Playback is paced by the made-up clock, while the time measured below comes from the real
	// one.
	MVE_setClock(&no_sleep);
	std::vector<double> play_fps;
	for (int r = 0; r < runs; ++r) {
		int played = 0;
		flips = 0;
		const auto start = clock_type::now();
		// Movies are played whole, so the count may pass the request, and the rate divides by the
		// frames played. Were the movie 250 frames long, 600 asked would mean three plays and 750
		// counted.
		while (played < frames) {
			// A movie that did not play to its end would still be counted at full length, so any
			// other result stops the program.
			if (PlayMovie("intro", 1) != MOVIE_PLAYED_FULL)
				return 1;
			played += qtools::DEMO_INTRO_FRAMES;
		}
		play_fps.push_back(played / std::chrono::duration<double>(clock_type::now() - start).count());
	}
	// The quad again after the movies, in the same window at the same size.
	std::vector<double> quad_after;
	for (int r = 0; r < runs; ++r)
		quad_after.push_back(bare_quad_fps(blits, &quad));
	std::fprintf(out, "  PlayMovie of the title movie:             %s (median %.1f x its 15 frames/s)\n",
	             spread(play_fps, "frames/s").c_str(), bench::spread_of(play_fps).median / 15);
	std::fprintf(out, "  a bare textured quad after it:            %s\n", spread(quad_after, "frames/s").c_str());
	// The texture is released while the OpenGL context still exists, so this has to come before
	// gr_close.
	ogl_freebmtexture(&quad);
	key_close();
	PHYSFS_deinit();
	// Removed after PHYSFS_deinit, when PhysFS no longer has the directory mounted.
	std::filesystem::remove_all(dir);
	gr_close();
	SDL_Quit();
	return 0;
}
