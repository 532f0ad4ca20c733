/*
 * Creates and frees bitmaps and canvases, and draws pixels, lines, boxes and rectangles on the
 * current canvas. Drawing goes through grd_curcanv, which must be set first, and takes its colour
 * and fade level from there. The bitmap type picks the path: BM_OGL calls the ogl_ functions,
 * while BM_LINEAR writes palette bytes into memory. Sub-bitmaps and sub-canvases share their
 * parent's pixels, so they have free functions of their own and must not outlive the parent's
 * buffer.
 */
#include "graphics/gr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics/g3_draw.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"

grs_canvas *grd_curcanv = nullptr;
grs_screen *grd_curscreen = nullptr;

// Own buffers leave room for compressing a bitmap in place.
static unsigned char *alloc_pixels(int w, int h)
{
	// A 64 by 64 bitmap gets 66 * 64 + 4 = 4228 bytes rather than 4096. calloc clears them, so a
	// new bitmap is filled with colour 0.
	std::size_t size = static_cast<std::size_t>(w + 2) * static_cast<std::size_t>(h) + 4;
	return static_cast<unsigned char *>(std::calloc(size, 1));
}

// Overwrites the data and texture pointers without freeing them, so a bitmap that still owns
// either must be released first. Sizes and positions are narrowed to 16 bits.
void gr_init_bitmap(grs_bitmap *bm, int type, int x, int y, int w, int h, int rowsize, unsigned char *data)
{
	bm->bm_x = static_cast<int16_t>(x);
	bm->bm_y = static_cast<int16_t>(y);
	bm->bm_w = static_cast<int16_t>(w);
	bm->bm_h = static_cast<int16_t>(h);
	bm->bm_type = static_cast<uint8_t>(type);
	bm->bm_flags = 0;
	bm->bm_rowsize = static_cast<int16_t>(rowsize);
	bm->bm_data = data;
	bm->bm_parent = nullptr;
	bm->gltexture = nullptr;
}

// The buffer is sized from w and h alone, so rowsize has to fit within that; the callers here pass
// w.
void gr_init_bitmap_alloc(grs_bitmap *bm, int type, int x, int y, int w, int h, int rowsize)
{
	gr_init_bitmap(bm, type, x, y, w, h, rowsize, alloc_pixels(w, h));
}

void gr_init_bitmap_data(grs_bitmap *bm)
{
	bm->bm_data = nullptr;
	bm->bm_parent = nullptr;
	bm->gltexture = nullptr;
}

grs_bitmap *gr_create_bitmap(int w, int h)
{
	auto *bm = static_cast<grs_bitmap *>(std::calloc(1, sizeof(grs_bitmap)));
	gr_init_bitmap_alloc(bm, BM_LINEAR, 0, 0, w, h, w);
	return bm;
}

// The bitmap takes the caller's buffer as it is. gr_free_bitmap would pass that buffer to
// std::free, so it must come from malloc or calloc if the bitmap is to be freed that way.
grs_bitmap *gr_create_bitmap_raw(int w, int h, unsigned char *data)
{
	auto *bm = static_cast<grs_bitmap *>(std::calloc(1, sizeof(grs_bitmap)));
	gr_init_bitmap(bm, BM_LINEAR, 0, 0, w, h, w, data);
	return bm;
}

// The view is a snapshot: flags, texture and data pointer are copied now, and later changes to the
// parent's do not reach it. The rectangle is not checked against the parent's size.
grs_bitmap *gr_init_sub_bitmap(grs_bitmap *bm, grs_bitmap *parent, int x, int y, int w, int h)
{
	// Positions add up through nested views: x = 5 in a parent at bm_x = 10 gives 15.
	bm->bm_x = static_cast<int16_t>(parent->bm_x + x);
	bm->bm_y = static_cast<int16_t>(parent->bm_y + y);
	bm->bm_w = static_cast<int16_t>(w);
	bm->bm_h = static_cast<int16_t>(h);
	bm->bm_type = parent->bm_type;
	bm->bm_flags = parent->bm_flags;
	bm->bm_rowsize = parent->bm_rowsize;
	bm->gltexture = parent->gltexture;
	bm->bm_parent = parent;
	// Rows are stepped by the parent's rowsize, not by w: with a rowsize of 320, the view at (10,
	// 2) starts 650 bytes in. A parent without pixels gives a view without pixels.
	bm->bm_data = parent->bm_data ? parent->bm_data + static_cast<long>(y) * parent->bm_rowsize + x : nullptr;
	return bm;
}

grs_bitmap *gr_create_sub_bitmap(grs_bitmap *parent, int x, int y, int w, int h)
{
	auto *bm = static_cast<grs_bitmap *>(std::calloc(1, sizeof(grs_bitmap)));
	return gr_init_sub_bitmap(bm, parent, x, y, w, h);
}

// Frees only the structure, as the pixels belong to the parent.
void gr_free_sub_bitmap(grs_bitmap *bm)
{
	std::free(bm);
}

// Not for a sub-bitmap, whose bm_data points into the parent's buffer. Clearing the pointer makes
// a second call harmless to the pixels, since std::free accepts null.
void gr_free_bitmap_data(grs_bitmap *bm)
{
	ogl_freebmtexture(bm);
	std::free(bm->bm_data);
	bm->bm_data = nullptr;
}

void gr_free_bitmap(grs_bitmap *bm)
{
	if (!bm)
		return;
	gr_free_bitmap_data(bm);
	std::free(bm);
}

// The old buffer is not freed, so its owner must keep another pointer to it.
void gr_set_bitmap_data(grs_bitmap *bm, unsigned char *data)
{
	// New pixels must never meet the texture made from the old ones.
	ogl_freebmtexture(bm);
	bm->bm_data = data;
}

// Replaces the whole flag byte, unlike gr_set_transparent, which touches a single flag.
void gr_set_bitmap_flags(grs_bitmap *bm, int flags)
{
	bm->bm_flags = static_cast<uint8_t>(flags);
}

void gr_set_transparent(grs_bitmap *bm, int on)
{
	if (on)
		bm->bm_flags |= BM_FLAG_TRANSPARENT;
	else
		bm->bm_flags &= static_cast<uint8_t>(~BM_FLAG_TRANSPARENT);
}

static void canvas_default_state(grs_canvas *cv)
{
	cv->cv_color = 0;
	cv->cv_fade_level = GR_FADE_OFF;
	cv->cv_blend_func = GR_BLEND_NORMAL;
	cv->cv_drawmode = 0;
	cv->cv_font = nullptr;
	cv->cv_font_fg_color = 0;
	cv->cv_font_bg_color = 0;
}

grs_canvas *gr_create_canvas(int w, int h)
{
	auto *cv = static_cast<grs_canvas *>(std::calloc(1, sizeof(grs_canvas)));
	gr_init_bitmap_alloc(&cv->cv_bitmap, BM_LINEAR, 0, 0, w, h, w);
	canvas_default_state(cv);
	return cv;
}

void gr_init_canvas(grs_canvas *cv, unsigned char *data, int type, int w, int h)
{
	gr_init_bitmap(&cv->cv_bitmap, type, 0, 0, w, h, w, data);
	canvas_default_state(cv);
}

// Unlike a new canvas, a sub-canvas inherits the parent's colour, fade, blend and font settings.
// They are copies, so changing them on one does not affect the other.
grs_canvas *gr_init_sub_canvas(grs_canvas *cv, grs_canvas *parent, int x, int y, int w, int h)
{
	gr_init_sub_bitmap(&cv->cv_bitmap, &parent->cv_bitmap, x, y, w, h);
	cv->cv_color = parent->cv_color;
	cv->cv_fade_level = parent->cv_fade_level;
	cv->cv_blend_func = parent->cv_blend_func;
	cv->cv_drawmode = parent->cv_drawmode;
	cv->cv_font = parent->cv_font;
	cv->cv_font_fg_color = parent->cv_font_fg_color;
	cv->cv_font_bg_color = parent->cv_font_bg_color;
	return cv;
}

grs_canvas *gr_create_sub_canvas(grs_canvas *parent, int x, int y, int w, int h)
{
	auto *cv = static_cast<grs_canvas *>(std::calloc(1, sizeof(grs_canvas)));
	return gr_init_sub_canvas(cv, parent, x, y, w, h);
}

void gr_free_canvas(grs_canvas *cv)
{
	if (!cv)
		return;
	gr_free_bitmap_data(&cv->cv_bitmap);
	std::free(cv);
}

void gr_free_sub_canvas(grs_canvas *cv)
{
	std::free(cv);
}

void gr_set_current_canvas(grs_canvas *cv)
{
	// Null selects the screen's canvas, or leaves no current canvas when there is no screen; the
	// drawing functions do not check for that.
	grd_curcanv = cv ? cv : (grd_curscreen ? &grd_curscreen->sc_canvas : nullptr);
}

void gr_setcolor(int color)
{
	grd_curcanv->cv_color = static_cast<int16_t>(color);
}

void gr_settransblend(int fade_level, int blend_func)
{
	// The canvas must hold the new values before set_blending is called, as that call applies the
	// current canvas's settings.
	grd_curcanv->cv_fade_level = fade_level;
	grd_curcanv->cv_blend_func = static_cast<uint8_t>(blend_func);
	g3_draw.set_blending();
}

void gr_clear_canvas(int color)
{
	// The given colour stays the canvas's colour afterwards. Rectangle edges are inclusive, hence
	// the - 1.
	gr_setcolor(color);
	gr_rect(0, 0, GWIDTH - 1, GHEIGHT - 1);
}

static unsigned char *pixel_at(const grs_bitmap &bm, int x, int y)
{
	return bm.bm_data + static_cast<long>(y) * bm.bm_rowsize + x;
}

// Has no bounds check, so on a memory canvas a point outside would write outside the row or the
// buffer; gr_pixel tests the point first.
void gr_upixel(int x, int y)
{
	grs_bitmap &bm = grd_curcanv->cv_bitmap;
	switch (bm.bm_type) {
	case BM_OGL:
		ogl_upixelc(x, y, grd_curcanv->cv_color);
		break;
	case BM_LINEAR:
		*pixel_at(bm, x, y) = static_cast<unsigned char>(grd_curcanv->cv_color);
		break;
	default:
		break;
	}
}

void gr_pixel(int x, int y)
{
	if (x < 0 || y < 0 || x >= GWIDTH || y >= GHEIGHT)
		return;
	gr_upixel(x, y);
}

void gr_bm_pixel(grs_bitmap *bm, int x, int y, int color)
{
	if (x < 0 || y < 0 || x >= bm->bm_w || y >= bm->bm_h)
		return;
	switch (bm->bm_type) {
	case BM_OGL:
		ogl_upixelc(x + bm->bm_x, y + bm->bm_y, color);
		break;
	case BM_LINEAR:
		*pixel_at(*bm, x, y) = static_cast<unsigned char>(color);
		break;
	default:
		break;
	}
}

// Draws nothing on a memory canvas; gr_rect handles both types.
void gr_urect(int left, int top, int right, int bot)
{
	if (grd_curcanv->cv_bitmap.bm_type == BM_OGL)
		ogl_urect(left, top, right, bot);
}

void gr_rect(int left, int top, int right, int bot)
{
	switch (grd_curcanv->cv_bitmap.bm_type) {
	case BM_OGL:
		ogl_urect(left, top, right, bot);
		break;
	case BM_LINEAR:
		// gr_scanline does the clipping and fading of each row, so the rectangle may reach past
		// the canvas. Nothing is drawn when top is below bot.
		for (int y = top; y <= bot; ++y)
			gr_scanline(left, right, y);
		break;
	default:
		break;
	}
}

// On the screen canvas the byte buffer is written although it is never shown.
void gr_scanline(int x1, int x2, int y)
{
	const grs_canvas &cv = *grd_curcanv;
	const grs_bitmap &bm = cv.cv_bitmap;
	if (bm.bm_type != BM_LINEAR && bm.bm_type != BM_OGL)
		return;
	if (y < 0 || y >= bm.bm_h)
		return;
	if (x1 > x2)
		std::swap(x1, x2);
	if (x1 >= bm.bm_w || x2 < 0)
		return;
	if (x1 < 0)
		x1 = 0;
	if (x2 >= bm.bm_w)
		x2 = bm.bm_w - 1;
	unsigned char *row = pixel_at(bm, 0, y);
	// From GR_FADE_OFF up the row is filled with the plain colour; below it, the colour is ignored
	// and the existing pixels are darkened.
	if (cv.cv_fade_level >= GR_FADE_OFF) {
		std::memset(row + x1, static_cast<unsigned char>(cv.cv_color), static_cast<std::size_t>(x2 - x1 + 1));
		return;
	}
	// A level below the table's darkest is taken as the darkest, never read before the table.
	const unsigned char *level = gr_fade_table + (cv.cv_fade_level < 0 ? 0 : cv.cv_fade_level) * 256;
	// Each level has 256 entries, one for each palette index, so level 3 starts at byte 768 and
	// the old pixel picks its replacement there.
	for (int x = x1; x <= x2; ++x)
		row[x] = level[row[x]];
}

void gr_ubox(int left, int top, int right, int bot)
{
	switch (grd_curcanv->cv_bitmap.bm_type) {
	case BM_OGL:
		gr_uline(i2f(left), i2f(top), i2f(right), i2f(top));
		gr_uline(i2f(right), i2f(top), i2f(right), i2f(bot));
		gr_uline(i2f(left), i2f(top), i2f(left), i2f(bot));
		gr_uline(i2f(left), i2f(bot), i2f(right), i2f(bot));
		break;
	case BM_LINEAR:
		// The sides include the corners, so the top and bottom rows leave them out. The box must
		// lie within the canvas, since gr_upixel does not clip.
		for (int y = top; y <= bot; ++y) {
			gr_upixel(left, y);
			gr_upixel(right, y);
		}
		for (int x = left + 1; x <= right - 1; ++x) {
			gr_upixel(x, top);
			gr_upixel(x, bot);
		}
		break;
	default:
		break;
	}
}

// Symmetric double step: the line is walked from both ends at once, two pixels at a time at
// each end, so that it comes out the same whichever end it is drawn from.
static void software_line(int x1, int y1, int x2, int y2)
{
	// Handles single points too. With straight lines gone, da is at least 1 and b1 differs from b2
	// below.
	if (x1 == x2) {
		if (y1 > y2)
			std::swap(y1, y2);
		for (int y = y1; y <= y2; ++y)
			gr_upixel(x1, y);
		return;
	}
	if (y1 == y2) {
		if (x1 > x2)
			std::swap(x1, x2);
		for (int x = x1; x <= x2; ++x)
			gr_upixel(x, y1);
		return;
	}
	// Step along the longer axis (a), with the shorter one (b) following.
	const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
	int a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
	int a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
	if (a1 > a2) {
		std::swap(a1, a2);
		std::swap(b1, b2);
	}
	const int da = a2 - a1;
	const int db = std::abs(b2 - b1);
	const int bstep = b2 > b1 ? 1 : -1;
	auto plot = [steep](int a, int b) {
		if (steep)
			gr_upixel(b, a);
		else
			gr_upixel(a, b);
	};
	plot(a1, b1);
	plot(a2, b2);
	// err is twice da times the distance of the line from the last pixel at the start end; an
	// exact half rounds towards the start's row, mirrored at the far end.
	int err = 0;
	// Moves one pixel along a and returns the step in b. From (0,0) to (5,2), da is 5 and db 2:
	// err becomes 4, no step, then 8, which exceeds 5, so it steps and err drops to -2. The start
	// end plots (1,0) and (2,1).
	auto advance = [&]() {
		err += 2 * db;
		if (err > da) {
			err -= 2 * da;
			return bstep;
		}
		return 0;
	};
	// Each round plots four pixels, two from each end. The far end reuses the start's steps with
	// the sign turned, giving (4,2) and (3,1) in the same example.
	for (int n = (da - 1) / 4; n > 0; --n) {
		int s1 = advance();
		int s2 = advance();
		++a1;
		b1 += s1;
		--a2;
		b2 -= s1;
		plot(a1, b1);
		plot(a2, b2);
		++a1;
		b1 += s2;
		--a2;
		b2 -= s2;
		plot(a1, b1);
		plot(a2, b2);
	}
	// One to three middle pixels may remain. With da = 10 there are 11 pixels: 2 ends, 8 from two
	// rounds and 1 here. A third one comes from the far end, mirroring s1.
	const int left = (da - 1) % 4;
	if (left > 0) {
		int s1 = advance();
		plot(++a1, b1 += s1);
		if (left > 1)
			plot(++a1, b1 += advance());
		if (left > 2)
			plot(--a2, b2 -= s1);
	}
}

// Takes 16.16 coordinates but draws between whole pixels, and does not clip; gr_line does that
// first. Returns 2 for a canvas type it cannot draw on.
int gr_uline(fix x1, fix y1, fix x2, fix y2)
{
	switch (grd_curcanv->cv_bitmap.bm_type) {
	case BM_OGL:
		ogl_ulinec(f2i(x1), f2i(y1), f2i(x2), f2i(y2), grd_curcanv->cv_color);
		return 0;
	case BM_LINEAR:
		software_line(f2i(x1), f2i(y1), f2i(x2), f2i(y2));
		return 0;
	default:
		return 2;
	}
}

// Cuts the 16.16 line to the canvas, each cut moving one end along the line.
int gr_line(fix x1, fix y1, fix x2, fix y2)
{
	const grs_bitmap &bm = grd_curcanv->cv_bitmap;
	if (bm.bm_type != BM_LINEAR && bm.bm_type != BM_OGL)
		return 2;
	// Ends too far apart for their differences to be 16.16 numbers cannot be cut exactly.
	if (std::abs(int64_t{x2} - x1) > INT32_MAX || std::abs(int64_t{y2} - y1) > INT32_MAX)
		return 2;
	const fix right = i2f(bm.bm_w) - F1_0;
	const fix bottom = i2f(bm.bm_h) - F1_0;
	// With y1 the smaller, only the first end can need cutting at the top and only the second at
	// the bottom.
	if (y1 > y2) {
		std::swap(x1, x2);
		std::swap(y1, y2);
	}
	if (y2 < 0 || y1 > bottom)
		return 2;
	int clipped = 0;
	if (x1 < x2) {
		if (x2 < 0 || x1 > right)
			return 2;
		if (x1 < 0) {
			// A line from (-10,0) to (10,20) gets y1 = 20 * 10 / 20 = 10, so it now starts at
			// (0,10). The cut can push the end past the bottom, so the line is tested again.
			y1 += fixmuldiv(y2 - y1, -x1, x2 - x1);
			x1 = 0;
			clipped = 1;
			if (y1 > bottom)
				return 2;
		}
		if (x2 > right) {
			y2 -= fixmuldiv(y2 - y1, x2 - right, x2 - x1);
			x2 = right;
			clipped = 1;
			if (y2 < 0)
				return 2;
		}
		// The x cuts come first, so both ends are already within the width and moving one along
		// the line keeps it there. y2 is at least 0 here, so the divisor is not zero.
		if (y1 < 0) {
			x1 += fixmuldiv(x2 - x1, -y1, y2 - y1);
			y1 = 0;
			clipped = 1;
		}
		if (y2 > bottom) {
			x2 -= fixmuldiv(x2 - x1, y2 - bottom, y2 - y1);
			y2 = bottom;
			clipped = 1;
		}
	} else {
		// Here x1 is at least x2, so the tests are mirrored. A vertical line either leaves at this
		// test or skips both x cuts, which would divide by zero for it.
		if (x1 < 0 || x2 > right)
			return 2;
		if (x1 > right) {
			y1 += fixmuldiv(y2 - y1, x1 - right, x1 - x2);
			x1 = right;
			clipped = 1;
			if (y1 > bottom)
				return 2;
		}
		if (x2 < 0) {
			y2 -= fixmuldiv(y2 - y1, -x2, x1 - x2);
			x2 = 0;
			clipped = 1;
			if (y2 < 0)
				return 2;
		}
		if (y1 < 0) {
			x1 -= fixmuldiv(x1 - x2, -y1, y2 - y1);
			y1 = 0;
			clipped = 1;
		}
		if (y2 > bottom) {
			x2 += fixmuldiv(x1 - x2, y2 - bottom, y2 - y1);
			y2 = bottom;
			clipped = 1;
		}
	}
	// Both ends now lie on the canvas, as the unclipped gr_uline needs.
	gr_uline(x1, y1, x2, y2);
	return clipped;
}
