/*
 * Keeps the SDL window, its OpenGL state and the screen record in step with the current video
 * mode. gr_init picks the flags and attributes, allocates the record and passes on to gr_set_mode,
 * which rebuilds the record and pixel buffer, opens the window through ogl_init_window and sets
 * the GL state up again. gr_toggle_fullscreen takes a shorter path when the size stays the same.
 * Both paths end in set_sdl_mode, where a failure ends the program unless gr_try_set_mode has
 * cleared the flag. gr_close resets the shared state so that gr_init can run again.
 */
#include "graphics/ogl_video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"

int gl_initialized = 0;
int gr_installed = 0;
uint32_t sdl_video_flags = SDL_OPENGL;
int linedotscale = 1;
const char *gl_vendor = "";
const char *gl_renderer = "";
const char *gl_version = "";
const char *gl_extensions = "";
float ogl_maxanisotropy = 0.0f;
gr_video_hooks_t gr_video_hooks;

// Owned here, one byte per pixel. gr_set_mode resizes it and hands it to the screen canvas;
// gr_close frees it.
static unsigned char *screen_pixels = nullptr;

static int bits_per_pixel()
{
	return GameArg.DbgBitsPerPixel;
}

static void remap_fonts()
{
	if (gr_video_hooks.remap_fonts)
		gr_video_hooks.remap_fonts();
}

void select_tmap(const char *) {}

int gr_check_mode(uint32_t mode)
{
	// SDL answers 0 for a mode it refuses, otherwise the nearest depth it offers, so use the
	// result as a truth value. It depends on whether the flags now ask for full screen.
	return SDL_VideoModeOK(static_cast<int>(SM_W(mode)), static_cast<int>(SM_H(mode)), bits_per_pixel(),
	                       sdl_video_flags);
}

int gr_list_modes(uint32_t modes[GR_MAX_MODES])
{
	SDL_Rect **list = SDL_ListModes(nullptr, SDL_OPENGL | SDL_FULLSCREEN);
	// SDL gives null when there are no modes and -1 when every size is allowed; neither can be
	// listed, so both count as none.
	if (!list || list == reinterpret_cast<SDL_Rect **>(-1))
		return 0;
	int count = 0;
	for (int i = 0; list[i] && count < GR_MAX_MODES; ++i) {
		const int w = list[i]->w, h = list[i]->h;
		// Both sizes must fit the 16-bit halves of a mode. A skipped entry takes no place in the
		// output.
		if (w > 65520 || h > 65520 || w < 320 || h < 200)
			continue;
		modes[count++] = SM(w, h);
	}
	return count;
}

void gr_set_attributes()
{
	// SDL reads these values when it sets a mode, so gr_init calls this before gr_set_mode.
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, GameCfg.VSync);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, GameCfg.Multisample ? 1 : 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, GameCfg.Multisample ? 4 : 0);
	ogl_smash_texture_list_internal();
	remap_fonts();
}

// Whether SDL failing to set a mode ends the program; gr_try_set_mode clears it for its call.
static bool mode_failure_is_fatal = true;

static bool set_sdl_mode(int w, int h)
{
	if (!SDL_SetVideoMode(w, h, bits_per_pixel(), sdl_video_flags)) {
		if (!mode_failure_is_fatal)
			return false;
		Error("Could not set %dx%dx%d opengl video mode: %s\n", w, h, bits_per_pixel(), SDL_GetError());
	}
	// The context may be a new one, whose texturing is off.
	GL_TEXTURE_2D_enabled = -1;
	// Some drivers (Mesa's software one under X) give a resized window's back buffer its new
	// size only at the next swap: one black frame brings it there before anything is drawn.
	dglClear(GL_COLOR_BUFFER_BIT);
	SDL_GL_SwapBuffers();
	return true;
}

int ogl_init_window(int w, int h)
{
	// Textures belong to the context, which the mode set below may replace, so they are dropped
	// while the old one is still there.
	if (gl_initialized)
		ogl_smash_texture_list_internal();
	SDL_WM_SetCaption("Quelvor Skarnation v0.0.3", "Quelvor II");
	// SDL wants the icon before the first SDL_SetVideoMode. If the file does not load, the window
	// simply opens without it.
	if (SDL_Surface *icon = SDL_LoadBMP("q2k-zorvane.bmp")) {
		SDL_WM_SetIcon(icon, nullptr);
		SDL_FreeSurface(icon);
	}
	if (!set_sdl_mode(w, h))
		return -1;
	// Whole divisions: 1920 by 1080 gives min(3, 2) = 2, while 320 by 200 gives 0, which is raised
	// to 1.
	linedotscale = std::max(1, std::min(w / 640, h / 480));
	gl_initialized = 1;
	return 0;
}

static const char *gl_string(GLenum name)
{
	// OpenGL returns null on an error, for example without a context; the empty string keeps the
	// string comparisons from meeting a null pointer.
	const GLubyte *s = dglGetString(name);
	return s ? reinterpret_cast<const char *>(s) : "";
}

// Whether a space-separated list holds the name as one of its entries.
static bool has_extension(const char *list, const char *name)
{
	// A match must start the list or follow a space, and end at a space or the end of the list. So
	// "GL_EXT_texture" is not found inside "GL_EXT_texture_filter_anisotropic".
	const std::size_t n = std::strlen(name);
	for (const char *p = list; (p = std::strstr(p, name)) != nullptr; p += n)
		if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
			return true;
	return false;
}

void ogl_get_verinfo()
{
	// These point into the driver's own storage, not to copies, and so are fetched again after a
	// mode set.
	gl_vendor = gl_string(GL_VENDOR);
	gl_renderer = gl_string(GL_RENDERER);
	gl_version = gl_string(GL_VERSION);
	gl_extensions = gl_string(GL_EXTENSIONS);
	con_printf(CON_VERBOSE, "OpenGL: vendor: %s\nOpenGL: renderer: %s\nOpenGL: version: %s\n", gl_vendor, gl_renderer,
	           gl_version);

	// The renderer names include a newline and are compared without regard to case, but the
	// version must match exactly. Switches are only turned off here, so they stay off after later
	// mode changes.
	if ((!strcasecmp(gl_renderer, "Mesa NVIDIA RIVA 1.0\n") || !strcasecmp(gl_renderer, "Mesa NVIDIA RIVA 1.2\n")) &&
	    !std::strcmp(gl_version, "1.2 Mesa 3.0")) {
		GameArg.DbgGlIntensity4Ok = 0;
		GameArg.DbgGlReadPixelsOk = 0;
		GameArg.DbgGlGetTexLevelParamOk = 0;
	}
	if (!std::strcmp(gl_vendor, "Matrox Graphics Inc."))
		GameArg.DbgGlIntensity4Ok = 0;

	// A TexFilt above 2 survives only with this extension; otherwise the configuration value
	// itself is lowered.
	if (has_extension(gl_extensions, "GL_EXT_texture_filter_anisotropic")) {
		dglGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &ogl_maxanisotropy);
		con_printf(CON_VERBOSE, "ogl_maxanisotropy:%f\n", static_cast<double>(ogl_maxanisotropy));
	} else if (GameCfg.TexFilt > 2) {
		GameCfg.TexFilt = 2;
	}
}

// The configuration's aspect is outside input: its products go through 128 bits, as fixdiv would
// saturate them.
static fix screen_aspect(int w, int h)
{
	// The factor 65536 makes the quotient 16.16 fixed point: 640 by 480 with aspect 3 and 4 gives
	// 640 * 3 * 65536 / (480 * 4) = 65536, which is 1.0.
	const __int128 num = static_cast<__int128>(w) * GameCfg.AspectX * 65536;
	const __int128 den = static_cast<__int128>(h) * GameCfg.AspectY;
	// A zero divisor gives the smallest positive fix, not 1.0.
	if (den == 0)
		return 1;
	const __int128 q = num / den;
	return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : static_cast<fix>(q);
}

int gr_set_mode(uint32_t mode)
{
	if (!mode || !grd_curscreen)
		return 0;
	int w = static_cast<int>(SM_W(mode)), h = static_cast<int>(SM_H(mode));
	// The fallback is not checked in turn; if SDL cannot set that either, set_sdl_mode finds out.
	if (!gr_check_mode(mode)) {
		con_printf(CON_URGENT, "Cannot set %ix%i. Fallback to 640x480\n", w, h);
		w = 640;
		h = 480;
		Game_screen_mode = mode = SM(w, h);
	}

	grs_screen &screen = *grd_curscreen;
	// This empties the canvas inside the record too, which is why gr_init fills in its canvas
	// defaults after calling here.
	screen = grs_screen{};
	screen.sc_mode = mode;
	screen.sc_w = static_cast<int16_t>(w);
	screen.sc_h = static_cast<int16_t>(h);
	screen.sc_aspect = screen_aspect(w, h);
	const std::size_t bytes = static_cast<std::size_t>(w) * h;
	auto *pixels = static_cast<unsigned char *>(std::realloc(screen_pixels, bytes));
	if (!pixels)
		Error("Not enough memory for current resolution");
	screen_pixels = pixels;
	// realloc keeps old bytes and leaves new ones undefined, so the whole buffer is blanked.
	std::memset(screen_pixels, 0, bytes);
	gr_init_canvas(&screen.sc_canvas, screen_pixels, BM_OGL, w, h);
	gr_set_current_canvas(nullptr);

	// The record and buffer already have the new size at this point, so after a failure they no
	// longer match the window.
	if (ogl_init_window(w, h))
		return -1;
	// The strings can be read only once a context exists, hence after the window.
	ogl_get_verinfo();

	// A new context starts with default state, so viewport, clear colour, projection and blending
	// are all set again.
	ogl_set_viewport(0, 0, w, h);
	dglClearColor(0.0f, 0.0f, 0.0f, 0.0f);
	ogl_ortho_2d();
	ogl_blend_normal();

	gr_palette_step_up(0, 0, 0);

	ogl_texbuf_resize(w, h);
	// Fonts are loaded for the new size before remap_fonts rebuilds them.
	if (gr_video_hooks.choose_game_fonts)
		gr_video_hooks.choose_game_fonts(w, h);
	remap_fonts();
	return 0;
}

int gr_try_set_mode(uint32_t mode)
{
	// The 640 by 480 fallback still applies; -1 comes only when SDL_SetVideoMode itself fails. The
	// flag is set back on either result, so later mode sets are fatal again.
	mode_failure_is_fatal = false;
	const int result = gr_set_mode(mode);
	mode_failure_is_fatal = true;
	return result;
}

int gr_init(uint32_t mode)
{
	if (gr_installed)
		return -1;
	ogl_init_load_library();

	sdl_video_flags = SDL_OPENGL;
	// Either the configuration or the command line is enough to ask for a window.
	if (!GameCfg.WindowMode && !GameArg.SysWindowed)
		sdl_video_flags |= SDL_FULLSCREEN;
	if (GameArg.SysNoBorders)
		sdl_video_flags |= SDL_NOFRAME;

	gr_set_attributes();
	ogl_init_texture_list_internal();

	// gr_set_mode does nothing without a record, so this comes first. With mode 0 the record stays
	// zeroed, and the texture buffer below is sized 256 by 128.
	grd_curscreen = static_cast<grs_screen *>(std::calloc(1, sizeof(grs_screen)));
	if (int result = gr_set_mode(mode))
		return result;

	grs_canvas &cv = grd_curscreen->sc_canvas;
	cv.cv_color = 0;
	cv.cv_fade_level = GR_FADE_OFF;
	cv.cv_blend_func = GR_BLEND_NORMAL;
	cv.cv_drawmode = 0;
	cv.cv_font = nullptr;
	cv.cv_font_fg_color = 0;
	cv.cv_font_bg_color = 0;
	gr_set_current_canvas(&cv);
	// Never smaller than the screen a mode set already sized it for.
	ogl_texbuf_resize(std::max<int>(grd_curscreen->sc_w, 256), std::max<int>(grd_curscreen->sc_h, 128));
	gr_installed = 1;
	return 0;
}

void gr_close()
{
	gr_palette_clear_tint();
	if (gl_initialized)
		ogl_smash_texture_list_internal();
	std::free(screen_pixels);
	screen_pixels = nullptr;
	std::free(grd_curscreen);
	grd_curscreen = nullptr;
	// The current canvas may lie inside the record just freed, so both pointers are cleared
	// together.
	grd_curcanv = nullptr;
	ogl_texbuf_free();
	if (ogl_rt_loaded)
		OpenGL_LoadLibrary(false);
	gl_initialized = 0;
	gr_installed = 0;
	// No real size equals -1, so the sizes remembered from the old window cannot match the next
	// one.
	last_width = last_height = -1;
	ogl_drop_vertex_caches();
}

int gr_check_fullscreen()
{
	return (sdl_video_flags & SDL_FULLSCREEN) ? 1 : 0;
}

int gr_toggle_fullscreen()
{
	// The flag is flipped first because the mode check below must ask about the new state. Before
	// a mode is set, only the flag and the configuration change.
	sdl_video_flags ^= SDL_FULLSCREEN;
	const int full = gr_check_fullscreen();
	if (gl_initialized) {
		if (!SDL_VideoModeOK(static_cast<int>(SM_W(Game_screen_mode)), static_cast<int>(SM_H(Game_screen_mode)),
		                     bits_per_pixel(), sdl_video_flags)) {
			con_printf(CON_URGENT, "Cannot set %ix%i. Fallback to 640x480\n", static_cast<int>(SM_W(Game_screen_mode)),
			           static_cast<int>(SM_H(Game_screen_mode)));
			Game_screen_mode = SM(640, 480);
		}
		const int w = static_cast<int>(SM_W(Game_screen_mode)), h = static_cast<int>(SM_H(Game_screen_mode));
		// A window of another size than the screen record needs the record rebuilt with it.
		if (w != SWIDTH || h != SHEIGHT)
			gr_set_mode(Game_screen_mode);
		else
			set_sdl_mode(w, h);
	}
	remap_fonts();
	// The short path through set_sdl_mode restores neither projection nor blending, so both are
	// set here.
	if (gl_initialized) {
		ogl_ortho_2d();
		ogl_blend_normal();
		ogl_smash_texture_list_internal();
	}
	// gr_init reads this setting, so a later start opens in the state chosen here.
	GameCfg.WindowMode = !full;
	return full;
}
