#include "graphics/gr.h"

#include <cstdlib>
#include <cstring>

grs_canvas *grd_curcanv = nullptr;
grs_screen *grd_curscreen = nullptr;

// Own buffers leave room for compressing a bitmap in place.
static unsigned char *alloc_pixels(int w, int h)
{
	std::size_t size = static_cast<std::size_t>(w + 2) * static_cast<std::size_t>(h) + 4;
	return static_cast<unsigned char *>(std::calloc(size, 1));
}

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

grs_bitmap *gr_create_bitmap_raw(int w, int h, unsigned char *data)
{
	auto *bm = static_cast<grs_bitmap *>(std::calloc(1, sizeof(grs_bitmap)));
	gr_init_bitmap(bm, BM_LINEAR, 0, 0, w, h, w, data);
	return bm;
}

grs_bitmap *gr_init_sub_bitmap(grs_bitmap *bm, grs_bitmap *parent, int x, int y, int w, int h)
{
	bm->bm_x = static_cast<int16_t>(parent->bm_x + x);
	bm->bm_y = static_cast<int16_t>(parent->bm_y + y);
	bm->bm_w = static_cast<int16_t>(w);
	bm->bm_h = static_cast<int16_t>(h);
	bm->bm_type = parent->bm_type;
	bm->bm_flags = parent->bm_flags;
	bm->bm_rowsize = parent->bm_rowsize;
	bm->gltexture = parent->gltexture;
	bm->bm_parent = parent;
	bm->bm_data = parent->bm_data ? parent->bm_data + static_cast<long>(y) * parent->bm_rowsize + x : nullptr;
	return bm;
}

grs_bitmap *gr_create_sub_bitmap(grs_bitmap *parent, int x, int y, int w, int h)
{
	auto *bm = static_cast<grs_bitmap *>(std::calloc(1, sizeof(grs_bitmap)));
	return gr_init_sub_bitmap(bm, parent, x, y, w, h);
}

void gr_free_sub_bitmap(grs_bitmap *bm)
{
	std::free(bm);
}

void gr_free_bitmap_data(grs_bitmap *bm)
{
	// Texture release lands with the OpenGL texture cache.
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

void gr_set_bitmap_data(grs_bitmap *bm, unsigned char *data)
{
	bm->bm_data = data;
}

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
	grd_curcanv = cv ? cv : (grd_curscreen ? &grd_curscreen->sc_canvas : nullptr);
}

void gr_setcolor(int color)
{
	grd_curcanv->cv_color = static_cast<int16_t>(color);
}
