/*
 * Picks the low- or high-resolution cockpit picture for a mode and screen size, and makes sure its
 * pixels are loaded before handing it out.
 */
#include "view/cockpit.h"

#include "data/gamedata.h"
#include "data/piggy.h"
#include "util/args.h"
#include "util/console.h"

grs_canvas Screen_3d_window;

bool screen_is_hires(int w, int h)
{
	return w > 639 && h > 479 && GameArg.GfxHiresGraphics;
}

grs_bitmap *cockpit_picture(int mode, int w, int h)
{
	static bool logged[COCKPIT_MODE_LETTERBOX + 1][2];
	const int hires = screen_is_hires(w, h) ? 1 : 0;
	// High-resolution art fills the second half of the table: with 12 entries, mode 2 uses entry 2
	// or entry 8.
	const int entry = mode + hires * (Num_cockpits / 2);
	if (mode < 0 || mode > COCKPIT_MODE_LETTERBOX)
		return nullptr;
	if (entry >= Num_cockpits || cockpit_bitmap[entry].index >= MAX_BITMAP_FILES) {
		if (!logged[mode][hires]) {
			logged[mode][hires] = true;
			con_printf(CON_URGENT, "The game data has no cockpit picture %d (of %d): cockpit mode %d is drawn without art\n",
			           entry, Num_cockpits, mode);
		}
		return nullptr;
	}
	const bitmap_index bi = cockpit_bitmap[entry];
	if (GameBitmaps[bi.index].bm_flags & BM_FLAG_PAGED_OUT)
		piggy_bitmap_page_in(bi);
	return &GameBitmaps[bi.index];
}
