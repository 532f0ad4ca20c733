/*
 * Switches between menu, game and movie screens and places the 3D view inside the game screen. The
 * video mode is changed only when its packed width and height differ from the wanted ones. Each
 * cockpit mode in effect then maps to a rectangle of the screen, which becomes Screen_3d_window.
 * Slot 1 of the cockpit setting is the mode in effect; slot 0 is the one restored after a rear
 * view.
 */
#include "game/screen.h"

#include <algorithm>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "game/game.h"
#include "graphics/bitblt.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_video.h"
#include "graphics/palette.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"
#include "view/game_frame.h"
#include "view/gauges.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/player_config.h"

int (*screen_set_video_mode)(uint32_t mode) = gr_set_mode;

static uint32_t current_video_mode()
{
	// With no screen the result is 0, which differs from any real mode.
	return grd_curscreen ? SM(grd_curscreen->sc_w, grd_curscreen->sc_h) : 0;
}

void set_screen_mode(int mode)
{
	// A repeated mode is skipped, except that game mode goes on when the resolution setting has
	// changed, and menu mode always goes on.
	if (mode == Screen_mode && !(mode == SCREEN_GAME && current_video_mode() != Game_screen_mode) && mode != SCREEN_MENU)
		return;
	Screen_mode = mode;
	switch (mode) {
	case SCREEN_MENU:
	case SCREEN_GAME:
		if (current_video_mode() != Game_screen_mode && screen_set_video_mode(Game_screen_mode))
			Error("Cannot set screen mode.");
		break;
	case SCREEN_MOVIE: {
		uint32_t w = grd_curscreen ? static_cast<uint32_t>(grd_curscreen->sc_w) : 0;
		uint32_t h = grd_curscreen ? static_cast<uint32_t>(grd_curscreen->sc_h) : 0;
		if (GameArg.GfxHiresMovies) {
			// Only raises the size: 320 by 200 becomes 640 by 480, while 1920 by 1080 stays.
			w = std::max(w, 640u);
			h = std::max(h, 480u);
		}
		if (current_video_mode() != SM(w, h)) {
			if (screen_set_video_mode(SM(w, h)))
				Error("Cannot set screen mode for game!");
			gr_palette_load(gr_palette);
		}
		break;
	}
	default:
		Error("Invalid screen mode %d", mode);
	}
	if (grd_curscreen)
		gr_set_current_canvas(nullptr);
}

void game_render_frame()
{
	// A run without graphics has no screen to compose on.
	if (!grd_curscreen)
		return;
	set_screen_mode(SCREEN_GAME);
	play_homing_warning();
	game_render_frame_mono();
}

void game_init_render_sub_buffers(int x, int y, int w, int h)
{
	gr_clear_canvas(0);
	// Needs an existing screen; init_cockpit checks for one before it gets here.
	gr_init_sub_canvas(&Screen_3d_window, &grd_curscreen->sc_canvas, x, y, w, h);
}

void game_init_render_buffers(int w, int h)
{
	game_init_render_sub_buffers(0, 0, w, h);
}

// The rear-view cockpit's window scaled to the screen; false when its picture has none.
static bool rear_view_area(int W, int H, int *x, int *y, int *w, int *h)
{
	const grs_bitmap *bm = cockpit_picture(COCKPIT_MODE_REAR, W, H);
	if (!bm || bm->bm_w <= 0 || bm->bm_h <= 0)
		return false;
	// Starts as an empty box, minimum above maximum, so a picture without transparent pixels fails
	// the test below.
	int minx = 1, miny = 1, maxx = 0, maxy = 0;
	gr_bitblt_find_transparent_area(bm, &minx, &miny, &maxx, &maxy);
	if (minx > maxx || miny > maxy)
		return false;
	// Stretches the picture's coordinates to the screen: a 640 wide picture on 1280 columns gives
	// a factor of 2, so transparent columns 10 to 109 become x 20 and width 200.
	const double sx = static_cast<double>(W) / bm->bm_w, sy = static_cast<double>(H) / bm->bm_h;
	*x = static_cast<int>(minx * sx);
	*y = static_cast<int>(miny * sy);
	*w = static_cast<int>((maxx - minx + 1) * sx);
	*h = static_cast<int>((maxy - miny + 2) * sy);
	// A window touching the bottom edge would reach past the screen by the extra row.
	*h = std::min(*h, H - *y);
	return *w > 0 && *h > 0;
}

void init_cockpit()
{
	if (Screen_mode != SCREEN_GAME || !grd_curscreen)
		return;
	gr_set_current_canvas(nullptr);
	const int W = SWIDTH, H = SHEIGHT;
	switch (PlayerCfg.CockpitMode[1]) {
	case COCKPIT_MODE_FULL:
		game_init_render_sub_buffers(0, 0, W, H * 2 / 3);
		break;
	case COCKPIT_MODE_REAR: {
		int x, y, w, h;
		if (rear_view_area(W, H, &x, &y, &w, &h))
			game_init_render_sub_buffers(x, y, w, h);
		else {
			// Static, so the message is logged once per run and not at each rebuild.
			static bool logged;
			if (!logged) {
				logged = true;
				con_printf(CON_URGENT, "The rear-view cockpit picture has no window: the view fills the screen\n");
			}
			game_init_render_sub_buffers(0, 0, W, H);
		}
		break;
	}
	case COCKPIT_MODE_STATUS_BAR: {
		// The view ends where the status bar begins: 480 rows give 369 with divisor 2.6, and 200
		// rows give 147 with 2.72.
		const double divisor = screen_is_hires(W, H) ? 2.6 : 2.72;
		game_init_render_sub_buffers(0, 0, W, static_cast<int>(H * 2 / divisor));
		break;
	}
	case COCKPIT_MODE_FULL_SCREEN:
		game_init_render_sub_buffers(0, 0, W, H);
		break;
	case COCKPIT_MODE_LETTERBOX: {
		const int gw = static_cast<int>(SM_W(Game_screen_mode)), gh = static_cast<int>(SM_H(Game_screen_mode));
		gr_rect(0, 0, gw - 1, gh / 4);
		gr_rect(0, gh / 4, gw - 1, gh - 1);
		// On 480 rows the view covers rows 60 to 419, leaving bars of 60 rows above and below.
		game_init_render_sub_buffers(0, H / 8, W, H * 3 / 4);
		break;
	}
	default:
		break;
	}
	gr_set_current_canvas(nullptr);
}

void select_cockpit(int mode)
{
	if (mode == PlayerCfg.CockpitMode[1])
		return;
	PlayerCfg.CockpitMode[1] = mode;
	init_cockpit();
}

void reset_cockpit()
{
	force_cockpit_redraw = 1;
	// -1 matches no cockpit mode, so the next comparison sees a change.
	last_drawn_cockpit = -1;
}

void reset_rear_view()
{
	// Must be tested before Rear_view is cleared, so the demo gets the event only when a rear view
	// really ends.
	if (Rear_view && Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_restore_rearview();
	Rear_view = 0;
	select_cockpit(PlayerCfg.CockpitMode[0]);
}
