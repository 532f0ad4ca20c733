#include "graphics/ogl_video.h"

#include <cstdlib>

#include "graphics/gr.h"
#include "util/config.h"

// The screen record exists without a window until the OpenGL window is built.
static grs_screen screen;
static unsigned char *screen_pixels = nullptr;
static int fullscreen = 0;

int gr_init()
{
	grd_curscreen = &screen;
	gr_set_current_canvas(nullptr);
	return 0;
}

void gr_close()
{
	std::free(screen_pixels);
	screen_pixels = nullptr;
	grd_curscreen = nullptr;
	grd_curcanv = nullptr;
}

int gr_set_mode(uint32_t mode)
{
	int w = static_cast<int>(SM_W(mode)), h = static_cast<int>(SM_H(mode));
	std::free(screen_pixels);
	screen_pixels = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(w) * h, 1));
	gr_init_canvas(&screen.sc_canvas, screen_pixels, BM_OGL, w, h);
	screen.sc_mode = mode;
	screen.sc_w = static_cast<int16_t>(w);
	screen.sc_h = static_cast<int16_t>(h);
	screen.sc_aspect = static_cast<fix>((static_cast<int64_t>(w) << 16) / (h ? h : 1));
	grd_curscreen = &screen;
	gr_set_current_canvas(nullptr);
	return 0;
}

int gr_check_fullscreen()
{
	return fullscreen;
}

int gr_toggle_fullscreen()
{
	return fullscreen;
}

void select_tmap(const char *) {}
