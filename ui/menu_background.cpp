#include "ui/menu_background.h"

#include <algorithm>
#include <cstring>

#include "graphics/bitblt.h"
#include "graphics/ogl_draw.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"

// The box background, its cut-out of the last box size, and the full-screen picture.
static grs_bitmap nm_background, nm_background1;
static grs_bitmap *nm_background_sub = nullptr;
// Screen size over background picture size.
static float BGScaleX = 1.0f, BGScaleY = 1.0f;

// A picture that could not be read is not asked for again until the pictures are freed.
static bool nm_background_failed = false;
static bool nm_background1_failed = false;
static int sub_w = -1, sub_h = -1;
// The screen size the scale factors were set for.
static int scaled_w = -1, scaled_h = -1;

grs_bitmap *nm_menu_picture(const char *filename)
{
	if (!filename)
		return nullptr;
	if (!nm_background1.bm_data && !nm_background1_failed) {
		const int err = pcx_read_bitmap(filename, &nm_background1, BM_LINEAR, gr_palette);
		if (err != PCX_ERROR_NONE) {
			con_printf(CON_URGENT, "Cannot load menu picture %s: %s\n", filename, pcx_errormsg(err));
			// A picture that failed part way holds what was read so far: the box stands in.
			gr_free_bitmap_data(&nm_background1);
			nm_background1_failed = true;
		}
	}
	return nm_background1.bm_data ? &nm_background1 : nullptr;
}

// Draws the cut-out of a picture over a rectangle of the current canvas (corners included).
static void draw_scaled(grs_bitmap *bm, int x1, int y1, int x2, int y2)
{
	if (grd_curcanv->cv_bitmap.bm_type == BM_OGL) {
		ogl_ubitmapm_cs(x1, y1, x2 - x1 + 1, y2 - y1 + 1, bm, -1, F1_0);
		return;
	}
	const grs_point corners[3] = {{i2f(x1), i2f(y1)}, {i2f(x2), i2f(y1)}, {i2f(x2), i2f(y2)}};
	scale_bitmap(bm, corners, 0);
}

static bool load_box_background()
{
	if (nm_background.bm_data)
		return true;
	if (nm_background_failed)
		return false;
	const bool hires = SWIDTH >= 640 && SHEIGHT >= 480 && GameArg.GfxHiresGraphics;
	const char *first = hires ? "scoresb.pcx" : "scores.pcx";
	const char *second = hires ? "scores.pcx" : "scoresb.pcx";
	const char *name = PHYSFSX_exists(first, 1) ? first : second;
	// A picture without a palette of its own is in the current one.
	uint8_t palette[PALETTE_BYTES];
	std::memcpy(palette, gr_palette, sizeof palette);
	const int err = pcx_read_bitmap(name, &nm_background, BM_LINEAR, palette);
	if (err != PCX_ERROR_NONE) {
		con_printf(CON_URGENT, "Cannot load menu background %s: %s\n", name, pcx_errormsg(err));
		gr_free_bitmap_data(&nm_background);
		nm_background_failed = true;
		return false;
	}
	gr_remap_bitmap_good(&nm_background, palette, -1, -1);
	scaled_w = scaled_h = -1;
	return true;
}

// The scale follows the screen, also when its size changes after the picture was loaded.
static void set_background_scale()
{
	if (scaled_w == SWIDTH && scaled_h == SHEIGHT)
		return;
	scaled_w = SWIDTH;
	scaled_h = SHEIGHT;
	BGScaleX = static_cast<float>(SWIDTH) / static_cast<float>(nm_background.bm_w);
	BGScaleY = static_cast<float>(SHEIGHT) / static_cast<float>(nm_background.bm_h);
	sub_w = sub_h = -1;
}

void nm_draw_background(int x1, int y1, int x2, int y2)
{
	if (!grd_curscreen)
		return;
	x1 = std::clamp(x1, 0, SWIDTH - 1);
	y1 = std::clamp(y1, 0, SHEIGHT - 1);
	x2 = std::clamp(x2, 0, SWIDTH - 1);
	y2 = std::clamp(y2, 0, SHEIGHT - 1);
	if (x2 < x1 || y2 < y1)
		return;
	grs_canvas *save = grd_curcanv;
	gr_set_current_canvas(nullptr);

	const int w = x2 - x1, h = y2 - y1;
	if (load_box_background()) {
		set_background_scale();
		if (!nm_background_sub || w != sub_w || h != sub_h) {
			if (nm_background_sub)
				gr_free_sub_bitmap(nm_background_sub);
			const int cw = std::clamp(static_cast<int>(static_cast<float>(w) / BGScaleX), 1, static_cast<int>(nm_background.bm_w));
			const int ch = std::clamp(static_cast<int>(static_cast<float>(h) / BGScaleY), 1, static_cast<int>(nm_background.bm_h));
			nm_background_sub = gr_create_sub_bitmap(&nm_background, 0, 0, cw, ch);
			sub_w = w;
			sub_h = h;
		}
		draw_scaled(nm_background_sub, x1, y1, x2, y2);
	} else {
		gr_setcolor(gr_find_closest_color(0, 0, 0));
		gr_rect(x1, y1, x2, y2);
	}

	gr_settransblend(14, GR_BLEND_NORMAL);
	gr_setcolor(gr_find_closest_color(2, 2, 2));
	const float ratio_y = BGScaleY / BGScaleX, ratio_x = BGScaleX / BGScaleY;
	for (int n = static_cast<int>(5 * BGScaleX); n > 0; --n)
		gr_rect(x2 - n, y1 + static_cast<int>(static_cast<float>(n) * ratio_y), x2 - n,
		        y2 - static_cast<int>(static_cast<float>(n) * ratio_y));
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	for (int n = static_cast<int>(5 * BGScaleY); n > 0; --n)
		gr_rect(x1 + static_cast<int>(static_cast<float>(n) * ratio_x), y2 - n,
		        x2 - static_cast<int>(static_cast<float>(n) * ratio_x), y2 - n);
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
	grd_curcanv = save;
}

void newmenu_free_background()
{
	if (nm_background_sub) {
		gr_free_sub_bitmap(nm_background_sub);
		nm_background_sub = nullptr;
	}
	sub_w = sub_h = -1;
	if (nm_background.bm_data)
		gr_free_bitmap_data(&nm_background);
	if (nm_background1.bm_data)
		gr_free_bitmap_data(&nm_background1);
	nm_background_failed = nm_background1_failed = false;
}
