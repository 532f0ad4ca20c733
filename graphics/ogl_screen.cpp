/*
 * Finishes each frame and keeps the screen palette. gr_flip ties the parts together: gathered
 * polygons are flushed, statistics drawn, the tint added over the picture, a waiting screenshot
 * read back, then the buffers are swapped. gr_palette_step_up leaves the tint in shared variables
 * that ogl_do_palfx reads at the flip, and save_screen_shot likewise leaves a request for the flip
 * to carry out.
 */
#include "graphics/ogl_screen.h"

#include <SDL.h>
#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"

uint8_t gr_current_pal[256 * 3];
int ogl_brightness_r, ogl_brightness_g, ogl_brightness_b;
float last_r, last_g, last_b;
int do_pal_step;
screen_hooks_t screen_hooks;

static int savenum = 0;
// A screenshot asked for and waiting for the next flip, and whether it is silent.
static bool shot_pending = false;
static int shot_silent = 0;

void gr_palette_load(const uint8_t *pal)
{
	for (int i = 0; i < 256 * 3; ++i)
		gr_current_pal[i] = pal[i] > 63 ? 63 : pal[i];
	gr_palette_step_up(0, 0, 0);
	init_computed_colors();
}

void gr_palette_step_up(int r, int g, int b)
{
	// With gamma 4, a step of 10 gives 14, or 14/63 = 0.22 of full intensity; a step of -10 gives
	// -6, held at 0, because the additive tint cannot darken. do_pal_step looks at the raw inputs,
	// so a negative step still counts as a tint though it may add nothing.
	const int gamma = gr_palette_gamma;
	ogl_brightness_r = std::max(r + gamma, 0);
	ogl_brightness_g = std::max(g + gamma, 0);
	ogl_brightness_b = std::max(b + gamma, 0);
	last_r = static_cast<float>(ogl_brightness_r) / 63.0f;
	last_g = static_cast<float>(ogl_brightness_g) / 63.0f;
	last_b = static_cast<float>(ogl_brightness_b) / 63.0f;
	do_pal_step = r || g || b || gamma;
}

void gr_palette_clear_tint()
{
	ogl_brightness_r = ogl_brightness_g = ogl_brightness_b = 0;
	last_r = last_g = last_b = 0.0f;
	do_pal_step = 0;
}

void ogl_do_palfx()
{
	// Comes before the early return, so texturing is off after the call whether or not a tint was
	// drawn.
	ogl_set_texturing(false);
	if (!do_pal_step)
		return;
	dglEnable(GL_BLEND);
	// Adds the tint to what is on the screen: a channel at 100 with a tint of 14/63 becomes about
	// 157, and sums stop at 255.
	dglBlendFunc(GL_ONE, GL_ONE);
	const GLfloat vertices[8] = {0, 0, 0, 1, 1, 1, 1, 0};
	const ogl_rgba c{last_r, last_g, last_b, 1.0f};
	const ogl_rgba colors[4] = {c, c, c, c};
	ogl_draw_arrays(GL_TRIANGLE_FAN, 4, 2, vertices, colors);
	// Puts back the usual alpha blending, which the additive function would otherwise replace for
	// whatever is drawn next.
	dglBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ogl_texture_stats()
{
	if (!screen_hooks.draw_render_stats)
		return;
	int used = 0, usedrgba = 0, usedrgb = 0, usedidx = 0, usedother = 0;
	long truebytes = 0, databytes = 0;
	for (const ogl_texture &t : ogl_texture_list) {
		if (!t.handle)
			continue;
		++used;
		if (t.format == GL_RGBA)
			++usedrgba;
		else if (t.format == GL_RGB)
			++usedrgb;
		else if (t.format == GL_COLOR_INDEX)
			++usedidx;
		else
			++usedother;
		truebytes += t.bytes_allocated;
		databytes += t.bytes;
	}
	GLint idx = 0, r = 0, g = 0, b = 0, a = 0, depth = 0;
	GLboolean doublebuffer = GL_FALSE;
	dglGetIntegerv(GL_INDEX_BITS, &idx);
	dglGetIntegerv(GL_RED_BITS, &r);
	dglGetIntegerv(GL_GREEN_BITS, &g);
	dglGetIntegerv(GL_BLUE_BITS, &b);
	dglGetIntegerv(GL_ALPHA_BITS, &a);
	dglGetIntegerv(GL_DEPTH_BITS, &depth);
	dglGetBooleanv(GL_DOUBLEBUFFER, &doublebuffer);
	const int buffers = doublebuffer ? 2 : 1;
	// An RGBA visual has no index bits: its pixels are its channels.
	const int bpp = idx ? idx : r + g + b + a;
	// At 640 x 480 with two 32-bit buffers the colour size is 307200 * 2 * 32 / 8 bytes = 2400K; a
	// single 24-bit depth buffer adds 900K.
	const long pixels = static_cast<long>(SWIDTH) * SHEIGHT;
	const long colorsize = pixels * buffers * bpp / 8;
	const long depthsize = pixels * depth / 8;

	char lines[4][128];
	std::snprintf(lines[0], sizeof lines[0], "%i flat %i tex %i sprites %i bitmaps", r_polyc, r_tpolyc, r_bitmapc,
	              r_ubitbltc);
	std::snprintf(lines[1], sizeof lines[1], "%i(%i,%i,%i,%i) %iK(%iK wasted) (%i postcachedtex)", used, usedrgba,
	              usedrgb, usedidx, usedother, static_cast<int>(truebytes / 1024),
	              static_cast<int>((truebytes - databytes) / 1024), r_texcount - r_cachedtexcount);
	std::snprintf(lines[2], sizeof lines[2], "%ibpp(r%i,g%i,b%i,a%i)x%i=%iK depth%i=%iK", bpp, r, g, b, a, buffers,
	              static_cast<int>(colorsize / 1024), depth, static_cast<int>(depthsize / 1024));
	std::snprintf(lines[3], sizeof lines[3], "total=%iK",
	              static_cast<int>((colorsize + depthsize + truebytes) / 1024));
	const char *const text[4] = {lines[0], lines[1], lines[2], lines[3]};
	screen_hooks.draw_render_stats(text);
}

void write_bmp(const char *savename, int w, int h)
{
	// Polygons still gathered are not in the frame buffer yet and would be absent from the
	// picture.
	ogl_flush_polys();
	std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
	dglPixelStorei(GL_PACK_ALIGNMENT, 1);
	dglReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	// Bottom row first, as the file's origin is its bottom left corner.
	std::vector<uint8_t> file(18 + static_cast<std::size_t>(w) * h * 3);
	// The 18-byte TGA header: type 2 is uncompressed true colour, and sizes are stored low byte
	// first, so a width of 640 becomes 128, 2. The bytes left at zero mean no colour map and no
	// identification field.
	file[2] = 2;
	file[12] = static_cast<uint8_t>(w & 0xFF);
	file[13] = static_cast<uint8_t>(w >> 8);
	file[14] = static_cast<uint8_t>(h & 0xFF);
	file[15] = static_cast<uint8_t>(h >> 8);
	file[16] = 24;
	for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
		// TGA keeps a pixel as blue, green, red; the alpha read back is dropped.
		file[18 + i * 3] = rgba[i * 4 + 2];
		file[18 + i * 3 + 1] = rgba[i * 4 + 1];
		file[18 + i * 3 + 2] = rgba[i * 4];
	}
	PHYSFS_File *f = PHYSFSX_openWriteBuffered(savename);
	if (!f) {
		con_printf(CON_URGENT, "Could not create TGA file to dump screenshot!");
		return;
	}
	PHYSFS_writeBytes(f, file.data(), file.size());
	PHYSFS_close(f);
}

void save_screen_shot(int silent)
{
	if (!GameArg.DbgGlReadPixelsOk) {
		if (!silent && screen_hooks.hud_message)
			screen_hooks.hud_message(1, "glReadPixels not supported on your configuration");
		return;
	}
	if (!gl_initialized)
		return;
	// One request is held at a time: a second call before the flip still yields one file and
	// replaces the silent setting.
	shot_pending = true;
	shot_silent = silent;
}

// Runs in the flip with the finished frame still in the back buffer.
static void take_screen_shot(int silent)
{
	if (screen_hooks.stop_time)
		screen_hooks.stop_time();
	if (!PHYSFSX_exists("screenshots", 1))
		PHYSFS_mkdir("screenshots");
	char savename[64];
	int number;
	// savenum carries on from the last shot, so the files already passed are not tested again in
	// this run.
	do {
		number = savenum++;
		std::snprintf(savename, sizeof savename, "%sscrn%04d.tga", "screenshots/", number);
	} while (PHYSFSX_exists(savename, 1));
	if (!silent && screen_hooks.hud_message) {
		const char *saved = screen_hooks.game_text ? screen_hooks.game_text(204) : nullptr;
		char message[128];
		std::snprintf(message, sizeof message, "%s 'scrn%04d.tga'", saved ? saved : "", number);
		screen_hooks.hud_message(1, message);
	}
	dglReadBuffer(GL_BACK);
	write_bmp(savename, SWIDTH, SHEIGHT);
	if (screen_hooks.start_time)
		screen_hooks.start_time();
}

void gr_flip()
{
	if (!gl_initialized)
		return;
	ogl_flush_polys();
	if (GameArg.DbgRenderStats)
		ogl_texture_stats();
	// The tint goes over the statistics too, and comes before the screenshot so that the saved
	// picture has the same brightness as the screen.
	ogl_do_palfx();
	if (shot_pending) {
		shot_pending = false;
		take_screen_shot(shot_silent);
	}
	SDL_GL_SwapBuffers();
	// After a swap the new back buffer's contents are undefined, so the next frame starts from a
	// cleared one.
	dglClear(GL_COLOR_BUFFER_BIT);
}
