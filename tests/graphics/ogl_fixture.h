#pragma once
// OpenGL in the test process: a private X server (Mesa's llvmpipe), SDL on it, the graphics
// layer started with a window. Pixels are read back from the back buffer before any flip, with
// the top left of the screen at (0, 0).
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "harness.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"

namespace ogl_test {

struct rgb {
	int r, g, b;
	bool operator==(const rgb &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const rgb &c)
{
	return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The settings a first run has, with a window instead of full screen.
inline void default_settings()
{
	GameArg = game_args{};
	GameArg.DbgBitsPerPixel = 32;
	GameArg.DbgGlIntensity4Ok = GameArg.DbgGlLuminance4Alpha4Ok = GameArg.DbgGlRGBA2Ok = 1;
	GameArg.DbgGlReadPixelsOk = GameArg.DbgGlGetTexLevelParamOk = 1;
	GameCfg = game_config{};
	GameCfg.AspectX = 3;
	GameCfg.AspectY = 4;
	GameCfg.WindowMode = 1;
	Game_screen_mode = SM(640, 480);
	std::memset(con_buffer, 0, sizeof con_buffer);
}

// Palette entry i of both palettes: a colour whose 6-bit components tell i apart.
inline void fill_palettes()
{
	for (int i = 0; i < 256; ++i) {
		gr_palette[i * 3] = static_cast<uint8_t>(i % 64);
		gr_palette[i * 3 + 1] = static_cast<uint8_t>((i / 64) * 16);
		gr_palette[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
	}
	gr_palette_load(gr_palette);
}

// How many kept log lines read exactly so (the log keeps a line without its final line feed),
// and the level of the last of them.
inline int logged(const std::string &text, int *level = nullptr)
{
	int n = 0;
	for (const console_buffer &line : con_buffer)
		if (text == line.line) {
			++n;
			if (level)
				*level = line.level;
		}
	return n;
}

// The 8-bit colour a 6-bit palette component is drawn with.
inline int shade(int component)
{
	return (component * 255 + 31) / 63;
}

// The test process's X server, large enough for a 1920 by 1080 window, and SDL on it; both stay
// up to the end of the process (quitting SDL unloads the driver, whose leaks the sanitizer could
// then no longer tell from ours).
constexpr int SERVER_W = 2048, SERVER_H = 1152;

inline void start_sdl()
{
	static harness::xvfb server(SERVER_W, SERVER_H);
	static bool started = false;
	if (started)
		return;
	setenv("DISPLAY", server.display().c_str(), 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	setenv("GALLIUM_DRIVER", "llvmpipe", 1);
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
	started = true;
}

// A plain bitmap over pixels of its own, given row by row (missing ones are 0); its texture goes
// with it.
struct picture {
	std::vector<uint8_t> data;
	grs_bitmap bm{};
	picture(int w, int h, std::vector<uint8_t> pixels, int flags = 0) : data(std::move(pixels))
	{
		data.resize(static_cast<std::size_t>(w) * h);
		gr_init_bitmap(&bm, BM_LINEAR, 0, 0, w, h, w, data.data());
		gr_set_bitmap_flags(&bm, flags);
	}
	~picture() { ogl_freebmtexture(&bm); }
	picture(const picture &) = delete;
	picture &operator=(const picture &) = delete;
};

// n pixels first, first + 1, ..., wrapping before the two see-through indices.
inline std::vector<uint8_t> counting(int n, int first)
{
	std::vector<uint8_t> p(static_cast<std::size_t>(n));
	for (int i = 0; i < n; ++i)
		p[i] = static_cast<uint8_t>((first + i) % 254);
	return p;
}

class screen : public ::testing::Test {
protected:
	// Starts graphics with a window of w by h.
	void start(int w = 640, int h = 480)
	{
		default_settings();
		start_sdl();
		ASSERT_EQ(gr_init(0), 0);
		gr_set_mode(SM(w, h));
		dglClear(GL_COLOR_BUFFER_BIT);
		fill_palettes();
	}

	void SetUp() override { start(); }
	void TearDown() override { gr_close(); }

	// The back buffer, top row first, 4 bytes a pixel.
	static std::vector<uint8_t> read_screen()
	{
		const int w = SWIDTH, h = SHEIGHT;
		std::vector<uint8_t> bottom_up(static_cast<std::size_t>(w) * h * 4), top_down(bottom_up.size());
		dglReadBuffer(GL_BACK);
		dglPixelStorei(GL_PACK_ALIGNMENT, 1);
		dglReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
		const std::size_t row = static_cast<std::size_t>(w) * 4;
		for (int y = 0; y < h; ++y)
			std::copy_n(bottom_up.data() + (h - 1 - y) * row, row, top_down.data() + y * row);
		return top_down;
	}

	static rgb pixel(int x, int y)
	{
		uint8_t p[4] = {};
		dglReadBuffer(GL_BACK);
		dglReadPixels(x, SHEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
		return {p[0], p[1], p[2]};
	}

	// The screen colour of a palette index.
	static rgb screen_color(int index)
	{
		return {shade(gr_current_pal[index * 3]), shade(gr_current_pal[index * 3 + 1]),
		        shade(gr_current_pal[index * 3 + 2])};
	}

	// The colour a texel of a palette index shows: each 6-bit component times 4.
	static rgb texel_color(int index, const uint8_t *pal = gr_palette)
	{
		return {pal[index * 3] * 4, pal[index * 3 + 1] * 4, pal[index * 3 + 2] * 4};
	}

	// The pixels of a rectangle that are not black, row by row.
	static std::vector<std::pair<int, int>> lit_pixels(int x0, int y0, int x1, int y1)
	{
		const std::vector<uint8_t> s = read_screen();
		std::vector<std::pair<int, int>> lit;
		for (int y = y0; y <= y1; ++y)
			for (int x = x0; x <= x1; ++x) {
				const uint8_t *p = s.data() + (static_cast<std::size_t>(y) * SWIDTH + x) * 4;
				if (p[0] || p[1] || p[2])
					lit.emplace_back(x, y);
			}
		return lit;
	}
};

} // namespace ogl_test
