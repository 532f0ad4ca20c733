#pragma once
// The 8-bit palettised 2D library: bitmaps, canvases and the current canvas. The type byte of a
// canvas's bitmap chooses how it is drawn: BM_OGL (the screen and its sub-canvases) through
// OpenGL, BM_LINEAR (memory canvases) in software.
// The one renderer is OpenGL: canvases of type BM_OGL draw through the OpenGL modules, which in
// turn draw the bitmaps and canvases of this module.
#include <cstdint>

#include "math/fix.h"

struct ogl_texture;
struct grs_font;

enum bitmap_type : uint8_t {
	BM_LINEAR = 0,
	BM_RGB15 = 3,
	BM_OGL = 5,
};

enum bitmap_flags : uint8_t {
	BM_FLAG_TRANSPARENT = 0x01,
	BM_FLAG_SUPER_TRANSPARENT = 0x02,
	BM_FLAG_NO_LIGHTING = 0x04,
	BM_FLAG_RLE = 0x08,
	BM_FLAG_PAGED_OUT = 0x10,
	BM_FLAG_RLE_BIG = 0x20,
};

struct grs_bitmap {
	int16_t bm_x, bm_y;
	int16_t bm_w, bm_h;
	uint8_t bm_type;
	uint8_t bm_flags;
	int16_t bm_rowsize;
	unsigned char *bm_data;
	uint16_t bm_handle;
	uint8_t avg_color;
	int32_t avg_color_rgb[3];
	grs_bitmap *bm_parent;
	ogl_texture *gltexture;
};

enum gr_blend_mode : uint8_t {
	GR_BLEND_NORMAL = 0,
	GR_BLEND_ADDITIVE_A = 1,
	GR_BLEND_ADDITIVE_C = 2,
};

constexpr int GR_FADE_LEVELS = 34;
constexpr int GR_FADE_OFF = GR_FADE_LEVELS;

struct grs_canvas {
	grs_bitmap cv_bitmap;
	int16_t cv_color;
	int32_t cv_fade_level;
	uint8_t cv_blend_func;
	int16_t cv_drawmode;
	grs_font *cv_font;
	int16_t cv_font_fg_color;
	int16_t cv_font_bg_color;
};

struct grs_screen {
	grs_canvas sc_canvas;
	uint32_t sc_mode;
	int16_t sc_w, sc_h;
	fix sc_aspect;
};

// The canvas every primitive draws on.
extern grs_canvas *grd_curcanv;
// The screen record; rebuilt at each mode change.
extern grs_screen *grd_curscreen;

#define GWIDTH (grd_curcanv->cv_bitmap.bm_w)
#define GHEIGHT (grd_curcanv->cv_bitmap.bm_h)
#define SWIDTH (grd_curscreen->sc_w)
#define SHEIGHT (grd_curscreen->sc_h)

// Bitmaps.
grs_bitmap *gr_create_bitmap(int w, int h);
grs_bitmap *gr_create_bitmap_raw(int w, int h, unsigned char *data);
void gr_init_bitmap(grs_bitmap *bm, int type, int x, int y, int w, int h, int rowsize, unsigned char *data);
void gr_init_bitmap_alloc(grs_bitmap *bm, int type, int x, int y, int w, int h, int rowsize);
void gr_init_bitmap_data(grs_bitmap *bm);
grs_bitmap *gr_create_sub_bitmap(grs_bitmap *parent, int x, int y, int w, int h);
grs_bitmap *gr_init_sub_bitmap(grs_bitmap *bm, grs_bitmap *parent, int x, int y, int w, int h);
void gr_free_sub_bitmap(grs_bitmap *bm);
void gr_free_bitmap_data(grs_bitmap *bm);
void gr_free_bitmap(grs_bitmap *bm);
void gr_set_bitmap_data(grs_bitmap *bm, unsigned char *data);
void gr_set_bitmap_flags(grs_bitmap *bm, int flags);
void gr_set_transparent(grs_bitmap *bm, int on);

// Canvases.
grs_canvas *gr_create_canvas(int w, int h);
void gr_init_canvas(grs_canvas *cv, unsigned char *data, int type, int w, int h);
grs_canvas *gr_create_sub_canvas(grs_canvas *parent, int x, int y, int w, int h);
grs_canvas *gr_init_sub_canvas(grs_canvas *cv, grs_canvas *parent, int x, int y, int w, int h);
void gr_free_canvas(grs_canvas *cv);
void gr_free_sub_canvas(grs_canvas *cv);
// Null selects the screen canvas.
void gr_set_current_canvas(grs_canvas *cv);
void gr_setcolor(int color);
void gr_settransblend(int fade_level, int blend_func);
void gr_clear_canvas(int color);

// Primitives on the current canvas, in its coordinates, right and bottom edges inclusive. The
// u-prefixed ones are not clipped: staying inside the canvas is the caller's part.
void gr_upixel(int x, int y);
void gr_pixel(int x, int y);
void gr_bm_pixel(grs_bitmap *bm, int x, int y, int color);
void gr_urect(int left, int top, int right, int bot);
void gr_rect(int left, int top, int right, int bot);
// Fills one row with the colour, or darkens it through the fade table below GR_FADE_OFF.
void gr_scanline(int x1, int x2, int y);
void gr_ubox(int left, int top, int right, int bot);
// The ends are 16.16. gr_uline returns 0, or 2 on a canvas that cannot be drawn; gr_line
// returns 0 when nothing was cut, 1 when the line was clipped, 2 when nothing of it is visible.
int gr_uline(fix x1, fix y1, fix x2, fix y2);
int gr_line(fix x1, fix y1, fix x2, fix y2);
