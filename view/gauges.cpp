/*
 * Draws the gauges of the cockpit and status bar on the whole screen, and the HUD readouts on the
 * current canvas. Gauge positions are written for a 320 x 200 or 640 x 480 grid, and layout_grid
 * scales them to the real screen. render_gauges pages in the layout's pictures, then draws either
 * the window overlay or the status bar; draw_hud picks its readouts by cockpit mode. Both read the
 * local player's entry in Players and share the score pop-up's timer. The decoded overlay is kept
 * between frames until the art changes or close_gauges drops it.
 */
#include "view/gauges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/score.h"
#include "combat/view_hooks.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "data/text.h"
#include "graphics/bitblt.h"
#include "graphics/font.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "util/console.h"
#include "view/cockpit.h"
#include "view/hud.h"
#include "world/cheat_flags.h"
#include "world/demo_hooks.h"
#include "world/game_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/reactor.h"
#include "view/render.h"
#include "world/game_mode.h"
#include "world/multi_hooks.h"
#include "world/player.h"
#include "world/player_config.h"

// Palette index of the score's green, kept after the first lookup. -1 means not looked up, so a
// new palette counts only once this is -1 again.
int Color_0_31_0 = -1;
int old_weapon[2] = {-1, -1};
int old_laser_level = 0;
// The user number that do_cockpit_window_view last gave the left and right box, 0 when no view has
// taken it.
int weapon_box_user[2] = {0, 0};

// ---- Layout grids

static int round_half(double v)
{
	// Rounds to the nearest integer for values from zero up: 3.5 gives 4.
	return static_cast<int>(v + 0.5);
}

int layout_grid::x(int v) const
{
	// On a screen 1280 wide with the 640 grid, 121 becomes 242.
	return round_half(v * (static_cast<double>(screen_w) / grid_w));
}

int layout_grid::y(int v) const
{
	return round_half(v * (static_cast<double>(screen_h) / grid_h));
}

// Scales a width by the smaller of the two axis scales, so that pictures keep their proportions.
// The scales are compared through the rounded values of 100: 1920 x 1080 on the 640 x 480 grid
// gives 300 across and 225 down, so 2.25 is used and a width of 10 becomes 23.
int layout_grid::ax(int v) const
{
	const double sx = static_cast<double>(screen_w) / grid_w, sy = static_cast<double>(screen_h) / grid_h;
	return round_half(v * (y(100) < x(100) ? sy : sx));
}

// The same choice for heights. When the rounded values are equal, this keeps the vertical scale
// and ax the horizontal one.
int layout_grid::ay(int v) const
{
	const double sx = static_cast<double>(screen_w) / grid_w, sy = static_cast<double>(screen_h) / grid_h;
	return round_half(v * (x(100) < y(100) ? sx : sy));
}

// The grid follows screen_is_hires, the same test cockpit_picture uses, so positions and art
// belong to the same resolution.
layout_grid layout_for(int w, int h)
{
	if (screen_is_hires(w, h))
		return {w, h, 640, 480};
	return {w, h, 320, 200};
}

layout_grid current_layout()
{
	return layout_for(SWIDTH, SHEIGHT);
}

// Left, top, right and bottom in grid units, in pairs of left and right box: low-resolution
// cockpit, low-resolution status bar, then the same two in high resolution. gauge_box_index relies
// on this order.
const std::array<gauge_box, 8> gauge_boxes = {{
    {63, 151, 121, 193},
    {202, 151, 263, 193},
    {34, 153, 89, 196},
    {169, 153, 224, 196},
    {121, 364, 242, 470},
    {404, 363, 529, 469},
    {68, 381, 179, 473},
    {338, 381, 449, 473},
}};

// The right box of the high-resolution status bar is 6 + 1 = 7. Modes other than the status bar
// get the full cockpit's boxes.
int gauge_box_index(bool hires, int cockpit_mode, int box)
{
	const int base = cockpit_mode == COCKPIT_MODE_STATUS_BAR ? (hires ? 6 : 2) : (hires ? 4 : 0);
	return base + (box ? 1 : 0);
}

// ---- Window holes, written as runs of rows with the same span

namespace {

// A number of consecutive rows whose hole runs from left to right, both columns included.
struct span_run {
	int left, right, rows;
};

template <std::size_t N> constexpr int run_rows(const span_run (&runs)[N])
{
	int n = 0;
	for (const span_run &r : runs)
		n += r.rows;
	return n;
}

// Writes one span per row, so that {65, 119, 9} becomes nine equal entries and cut_hole can look
// up a row directly.
template <int ROWS, std::size_t N> constexpr std::array<window_span, ROWS> expand(const span_run (&runs)[N])
{
	std::array<window_span, ROWS> out{};
	int i = 0;
	for (const span_run &r : runs)
		for (int k = 0; k < r.rows; ++k)
			out[static_cast<std::size_t>(i++)] = {r.left, r.right};
	return out;
}

// The first and last rows both belong to the hole, hence the + 1: 43 rows in low resolution and
// 106 in high.
constexpr int LOW_ROWS = 193 - 151 + 1, HIGH_ROWS = 469 - 364 + 1;

constexpr span_run left_low_runs[] = {
    {71, 114, 1}, {69, 116, 1}, {68, 117, 1}, {66, 118, 1}, {66, 119, 2}, {65, 119, 9}, {64, 119, 9}, {63, 119, 1},
    {63, 118, 12}, {63, 117, 2}, {64, 116, 1}, {65, 115, 1}, {66, 113, 1}, {68, 111, 1},
};
constexpr span_run right_low_runs[] = {
    {208, 255, 1}, {206, 257, 1}, {205, 258, 1}, {204, 259, 1}, {203, 260, 5}, {203, 261, 9}, {203, 262, 8},
    {204, 263, 12}, {205, 263, 1}, {206, 262, 1}, {207, 261, 1}, {208, 260, 1}, {211, 255, 1},
};
constexpr span_run left_high_runs[] = {
    {141, 231, 1}, {139, 234, 1}, {137, 235, 1}, {136, 237, 1}, {135, 238, 1}, {134, 239, 1}, {133, 240, 1},
    {132, 240, 1}, {131, 241, 2}, {130, 242, 1}, {129, 242, 2}, {129, 243, 1}, {128, 243, 5}, {127, 243, 10},
    {126, 243, 4}, {126, 242, 6}, {125, 242, 10}, {124, 242, 2}, {124, 241, 9}, {123, 241, 12}, {122, 241, 2},
    {122, 240, 8}, {121, 240, 7}, {121, 239, 3}, {121, 238, 3}, {122, 237, 2}, {123, 236, 1}, {123, 235, 1},
    {124, 234, 1}, {125, 233, 1}, {126, 232, 1}, {126, 231, 1}, {128, 230, 1}, {130, 228, 1}, {131, 226, 1},
};
constexpr span_run right_high_runs[] = {
    {416, 509, 1}, {413, 511, 1}, {412, 513, 1}, {410, 514, 1}, {409, 515, 1}, {408, 516, 1}, {407, 517, 1},
    {407, 518, 1}, {406, 519, 2}, {405, 520, 1}, {405, 521, 2}, {404, 521, 1}, {404, 522, 5}, {404, 523, 10},
    {404, 524, 4}, {405, 524, 6}, {405, 525, 10}, {405, 526, 2}, {406, 526, 8}, {406, 527, 13}, {406, 528, 2},
    {407, 528, 7}, {407, 529, 8}, {408, 529, 3}, {409, 529, 3}, {410, 529, 1}, {410, 528, 1}, {411, 527, 1},
    {412, 527, 1}, {413, 526, 1}, {414, 525, 1}, {415, 524, 1}, {416, 524, 1}, {417, 522, 1}, {419, 521, 1},
    {422, 519, 1},
};
// A table whose rows do not add up stops the build here. With too few, expand would leave rows at
// {0, 0} and the hole would miss its lower end.
static_assert(run_rows(left_low_runs) == LOW_ROWS && run_rows(right_low_runs) == LOW_ROWS);
static_assert(run_rows(left_high_runs) == HIGH_ROWS && run_rows(right_high_runs) == HIGH_ROWS);

constexpr auto left_low = expand<LOW_ROWS>(left_low_runs);
constexpr auto right_low = expand<LOW_ROWS>(right_low_runs);
constexpr auto left_high = expand<HIGH_ROWS>(left_high_runs);
constexpr auto right_high = expand<HIGH_ROWS>(right_high_runs);

} // namespace

const window_hole weapon_window_left{151, left_low};
const window_hole weapon_window_right{151, right_low};
const window_hole weapon_window_left_hires{364, left_high};
const window_hole weapon_window_right_hires{364, right_high};

// ---- The full cockpit's window overlay

grs_bitmap deccpt;
// Cut-outs of deccpt, one per window. They share its pixels in cockpitbuf, so they are dropped
// before that buffer is filled with other art.
grs_bitmap *WinBoxOverlay[2] = {nullptr, nullptr};
static uint8_t cockpitbuf[COCKPIT_BUFFER_SIZE];
// The art decoded last (or refused last, so that a refusal is logged once).
static const uint8_t *decoded_data = nullptr;
static int decoded_w = 0, decoded_h = 0;

// Overlay rectangles (x, y, w, h) by layout, then window.
static constexpr int overlay_rects[2][2][4] = {
    {{61, 149, 62, 46}, {200, 149, 65, 46}},
    {{119, 362, 125, 110}, {402, 361, 129, 110}},
};

// Pointers are nulled after freeing, so a second call does nothing and draw_wbu_overlay skips the
// window.
static void free_overlays()
{
	for (grs_bitmap *&o : WinBoxOverlay) {
		if (o)
			gr_free_sub_bitmap(o);
		o = nullptr;
	}
}

// Paints the hole in index 255, the transparent one. Rows and columns outside the picture are
// clipped, because the tables are written for full-size art and the picture may be smaller.
static void cut_hole(const window_hole &hole, int w, int h)
{
	for (std::size_t i = 0; i < hole.rows.size(); ++i) {
		const int y = hole.first_row + static_cast<int>(i);
		if (y < 0 || y >= h)
			continue;
		const int from = std::max(0, hole.rows[i].left), to = std::min(w - 1, hole.rows[i].right);
		if (from <= to)
			std::memset(cockpitbuf + static_cast<std::size_t>(y) * w + from, 255, static_cast<std::size_t>(to - from + 1));
	}
}

// Copies the art into cockpitbuf, cuts both window holes into the copy and makes the two overlays
// from it. The same pixels at the same size return at once, so it can be called in each frame.
void cockpit_decode_alpha(grs_bitmap *bm)
{
	if (!bm || (bm->bm_data == decoded_data && bm->bm_w == decoded_w && bm->bm_h == decoded_h))
		return;
	decoded_data = bm->bm_data;
	decoded_w = bm->bm_w;
	decoded_h = bm->bm_h;
	const int w = bm->bm_w, h = bm->bm_h;
	free_overlays();
	if (!bm->bm_data || w <= 0 || h <= 0 || static_cast<long>(w) * h > COCKPIT_BUFFER_SIZE) {
		con_printf(CON_URGENT, "The cockpit picture of %d x %d does not fit the window overlay's %d bytes: no overlay\n", w,
		           h, COCKPIT_BUFFER_SIZE);
		return;
	}
	std::memset(cockpitbuf, 0, sizeof cockpitbuf);
	if (bm->bm_flags & BM_FLAG_RLE) {
		if (!gr_rle_expand(bm, cockpitbuf, w)) {
			con_printf(CON_URGENT, "The cockpit picture's coded rows run past its data: no overlay\n");
			return;
		}
	} else {
		// Stored rows may be longer than the picture is wide, so they are copied one by one; a row
		// size of 0 counts as w.
		const int rowsize = bm->bm_rowsize > 0 ? bm->bm_rowsize : w;
		for (int y = 0; y < h; ++y)
			std::memcpy(cockpitbuf + static_cast<std::size_t>(y) * w, bm->bm_data + static_cast<std::size_t>(y) * rowsize,
			            static_cast<std::size_t>(w));
	}
	// The screen chooses the hole tables, as it does the rectangles below, so hole and overlay
	// agree.
	const bool hires = current_layout().hires();
	cut_hole(hires ? weapon_window_left_hires : weapon_window_left, w, h);
	cut_hole(hires ? weapon_window_right_hires : weapon_window_right, w, h);

	ogl_freebmtexture(bm);
	// The old decoding's texture would show the old pixels.
	ogl_freebmtexture(&deccpt);
	gr_init_bitmap(&deccpt, BM_LINEAR, 0, 0, w, h, w, cockpitbuf);
	gr_set_transparent(&deccpt, 1);
	if (grd_curcanv && grd_curcanv->cv_bitmap.bm_type == BM_OGL)
		ogl_ubitmapm_cs(0, 0, -1, -1, &deccpt, 255, F1_0);

	for (int i = 0; i < 2; ++i) {
		const int *r = overlay_rects[hires ? 1 : 0][i];
		// The rectangle reaches past the hole so that its rim is included: the low-resolution left
		// one covers columns 61 to 122 round a hole from 63 to 119.
		WinBoxOverlay[i] = gr_create_sub_bitmap(&deccpt, r[0], r[1], r[2], r[3]);
	}
}

// A bitmap at a layout position at its scaled size, with its own colours.
static void draw_scaled(grs_bitmap *bm, int x, int y, int w, int h)
{
	// A size of 0 would put the right or bottom corner before the first one in the arithmetic
	// below.
	if (!bm || w <= 0 || h <= 0)
		return;
	if (grd_curcanv->cv_bitmap.bm_type == BM_OGL) {
		ogl_ubitmapm_cs(x, y, w, h, bm, -1, F1_0);
		return;
	}
	const grs_point corners[3] = {{i2f(x), i2f(y)}, {i2f(x + w - 1), i2f(y)}, {i2f(x + w - 1), i2f(y + h - 1)}};
	scale_bitmap(bm, corners, 0);
}

// Takes position and size in grid units and stretches both axes separately. draw_icon, in
// contrast, takes screen pixels and keeps the picture's proportions.
static void hud_bitblt(const layout_grid &g, int x, int y, grs_bitmap *bm)
{
	if (bm)
		draw_scaled(bm, g.x(x), g.y(y), g.x(bm->bm_w), g.y(bm->bm_h));
}

// Lays the frame round the two holes back over the screen. render_gauges calls it after
// draw_weapon_boxes, so that the rim covers the edges of what was drawn there.
void draw_wbu_overlay()
{
	grs_bitmap *art = cockpit_picture(PlayerCfg.CockpitMode[1], SWIDTH, SHEIGHT);
	if (!art)
		return;
	cockpit_decode_alpha(art);
	const layout_grid g = current_layout();
	const int hi = g.hires() ? 1 : 0;
	for (int i = 0; i < 2; ++i)
		if (WinBoxOverlay[i])
			hud_bitblt(g, overlay_rects[hi][i][0], overlay_rects[hi][i][1], WinBoxOverlay[i]);
}

void init_gauges()
{
	// No weapon has the number -1, so nothing from the former layout is taken as still on show.
	old_weapon[0] = old_weapon[1] = -1;
	old_laser_level = 0;
	weapon_box_user[0] = weapon_box_user[1] = 0;
}

void close_gauges()
{
	free_overlays();
	ogl_freebmtexture(&deccpt);
	// Without this the same art would count as decoded the next time, and no overlays would be
	// built although the old ones are gone.
	decoded_data = nullptr;
	decoded_w = decoded_h = 0;
}

// ---- Gauge bitmaps

// Gauge numbers used by the status bar.
enum : int {
	// Several numbers start a run: shield rings 0 to 9, the invulnerable ring's frames 10 to 19,
	// lit keys 30 to 32, unlit keys 33 to 35, and ships from 38 by team or player.
	GAUGE_SHIELDS = 0,
	GAUGE_INVULNERABLE = 10,
	SB_GAUGE_BLUE_KEY = 30,
	SB_GAUGE_BLUE_KEY_OFF = 33,
	SB_GAUGE_ENERGY = 36,
	GAUGE_LIVES = 37,
	GAUGE_SHIPS = 38,
	SB_GAUGE_AFTERBURNER = 71,
};

// The gauge's picture in the layout, paged in; null for a number the game data did not fill.
static grs_bitmap *gauge_bitmap(int num, bool hires)
{
	if (num < 0 || num >= Num_gauges)
		return nullptr;
	const bitmap_index bi = (hires ? Gauges_hires : Gauges)[num];
	if (bi.index >= MAX_BITMAP_FILES)
		return nullptr;
	if (GameBitmaps[bi.index].bm_flags & BM_FLAG_PAGED_OUT)
		piggy_bitmap_page_in(bi);
	return &GameBitmaps[bi.index];
}

static void draw_gauge(const layout_grid &g, int num, int x, int y)
{
	hud_bitblt(g, x, y, gauge_bitmap(num, g.hires()));
}

// The small font in the colour nearest to (r, g, b); its height, or -1 without the font.
static int small_font(int r, int g, int b)
{
	grs_font *f = Gamefonts[GFONT_SMALL];
	if (!f)
		return -1;
	gr_set_curfont(f);
	gr_set_fontcolor(gr_find_closest_color(r, g, b), -1);
	return f->ft_h;
}

// The width of the widest number of the value's magnitude, so that a number keeps its place
// as its digits change.
static int widest_width(int value)
{
	// 45 is measured as "00" and 150 as "100", so a centred number does not shift from 45 to 46.
	const char *widest = value >= 200 ? "200" : value >= 100 ? "100" : value >= 10 ? "00" : "0";
	int w, h, aw;
	gr_get_string_size(widest, &w, &h, &aw);
	return w;
}

// Erases rows of a vertical bar from its top, in palette colour 0.
static void erase_bar_rows(int rows, int x1, int x2, int top)
{
	gr_setcolor(0);
	// A count of zero or less erases nothing, which is the case for energy of 100 and above.
	for (int i = 0; i < rows; ++i)
		gr_uline(i2f(x1), i2f(top + i), i2f(x2), i2f(top + i));
}

// ---- Status-bar gauges

void sb_draw_energy_bar(int energy)
{
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const double sx = static_cast<double>(g.screen_w) / g.grid_w, sy = static_cast<double>(g.screen_h) / g.grid_h;
	draw_gauge(g, SB_GAUGE_ENERGY, hi ? 196 : 98, hi ? 381 : 153);
	// The bar is drawn full, then its empty part is blacked out from the top. The rows are counted
	// in whole grid units and scaled afterwards: energy 40 in high resolution leaves 60 * 60 / 100
	// = 36 units, or 81 rows on a 1080-line screen.
	const int rows = round_half(sy * (((100 - energy) * (hi ? 60 : 29)) / 100));
	erase_bar_rows(rows, round_half((hi ? 195 : 97) * sx), round_half((hi ? 228 : 114) * sx), g.y(hi ? 381 : 153));
	const int h = small_font(50, 36, 12);
	if (h >= 0) {
		// The number is centred on a third of the screen's width.
		const int x = g.screen_w / 3 - widest_width(energy) / 2;
		gr_printf(x, g.y((hi ? 441 : 182) - h - h / 4), "%d", energy);
	}
	gr_set_current_canvas(nullptr);
}

void sb_draw_afterburner()
{
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const double sx = static_cast<double>(g.screen_w) / g.grid_w, sy = static_cast<double>(g.screen_h) / g.grid_h;
	draw_gauge(g, SB_GAUGE_AFTERBURNER, hi ? 196 : 98, hi ? 445 : 184);
	// A fixed-point share times a plain integer gives a plain integer: a charge of 0.25 leaves
	// 0.75 * 28 = 21 grid rows to erase.
	const int r = fixmul(F1_0 - Afterburner_charge, hi ? 28 : 12);
	erase_bar_rows(round_half(sy * r), round_half((hi ? 195 : 97) * sx), round_half((hi ? 229 : 114) * sx),
	               g.y(hi ? 445 : 184));
	// The label is drawn either way, in grey while the ship has no afterburner.
	const bool has = Player_num >= 0 && (Players[Player_num].flags & PLAYER_FLAGS_AFTERBURNER);
	const int h = has ? small_font(90, 0, 0) : small_font(24, 24, 24);
	if (h >= 0) {
		int w, sh, aw;
		gr_get_string_size("AB", &w, &sh, &aw);
		gr_string(g.x(hi ? 213 : 106) - w / 2, g.y((hi ? 474 : 197) - h - h / 4), "AB");
	}
	gr_set_current_canvas(nullptr);
}

void sb_draw_shield_num(int shields)
{
	const layout_grid g = current_layout();
	if (small_font(28, 28, 46) < 0)
		return;
	const int x = static_cast<int>(g.screen_w / 2.266 - widest_width(shields) / 2);
	gr_printf(x, g.y(g.hires() ? 379 : 155), "%d", shields);
}

// Ring 0 is the full one and ring 9 the emptiest. 99 still gives 9 - 9 = 0, 45 gives 5, and values
// below 0 count as 0, so the result stays within 0 to 9.
static int shield_ring(int shields)
{
	return shields >= 100 ? 0 : 9 - std::max(shields, 0) / 10;
}

void sb_draw_shield_bar(int shields)
{
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	draw_gauge(g, GAUGE_SHIELDS + shield_ring(shields), hi ? 247 : 123, hi ? 395 : 163);
}

void sb_draw_keys()
{
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const uint32_t flags = Player_num >= 0 ? Players[Player_num].flags : 0;
	static constexpr uint32_t keys[3] = {PLAYER_FLAGS_BLUE_KEY, PLAYER_FLAGS_GOLD_KEY, PLAYER_FLAGS_RED_KEY};
	for (int k = 0; k < 3; ++k) {
		// The lit and unlit pictures follow the order of the keys array, so a missing red key, k =
		// 2, is number 33 + 2 = 35.
		const int num = (flags & keys[k] ? SB_GAUGE_BLUE_KEY : SB_GAUGE_BLUE_KEY_OFF) + k;
		draw_gauge(g, num, hi ? 26 : 11, hi ? 390 + 32 * k : 153 + 16 * k);
	}
}

void sb_show_lives()
{
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const int x = hi ? 537 : 266, y = hi ? 447 : 185;
	if (small_font(0, 40, 0) < 0 || Player_num < 0)
		return;
	gr_printf(g.x(hi ? 475 : 237), g.y(y), "%s:", Text_string[328] ? Text_string[328] : "");
	grs_bitmap *icon = gauge_bitmap(GAUGE_LIVES, hi);
	const int icon_h = icon ? icon->bm_h : 0;
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	// The icon and the count stand on a black field that is as high as the icon.
	gr_rect(g.x(x), g.y(y), g.x(hi ? 613 : 301), g.y(y + icon_h));
	int text_x = g.x(x);
	if (icon) {
		draw_scaled(icon, g.x(x), g.y(y), g.ax(icon->bm_w), g.ay(icon->bm_h));
		text_x += g.ax(icon->bm_w);
	}
	// The present life is not counted: 3 lives are shown as "x 2".
	gr_printf(text_x, g.y(y), " x %d", Players[Player_num].lives - 1);
}

// ---- The ship image and the invulnerable ship

static int cloak_fade_value = 33;

void draw_player_ship(bool cloaked, int x, int y)
{
	static int step = 0;
	static fix cloak_fade_timer = 0;
	const layout_grid g = current_layout();
	// In a team game the ship has its team's colour. A number without a picture gives null, which
	// ends the drawing below but not the fade.
	const int colour = (Game_mode & GAME_MODE_TEAM) ? get_team(Player_num) : Player_num;
	grs_bitmap *bm = gauge_bitmap(GAUGE_SHIPS + colour, g.hires());

	if (!cloaked) {
		cloak_fade_timer = 0;
		cloak_fade_value = 33;
	} else {
		const fix64 t0 = Players[Player_num].cloak_start_time;
		// In the first second the value falls by 2 in each step, from 33 to 0 in about a quarter
		// of a second, and the clamp below holds it there.
		if (GameTime64 - t0 < F1_0)
			step = -2;
		else if (t0 + 30 * static_cast<fix64>(F1_0) - GameTime64 <= 3 * F1_0) {
			// In the last three seconds the value turns round at both ends, so the ship pulses
			// between dark and clear until the cloak ends.
			if (cloak_fade_value > 32)
				step = -2;
			else if (cloak_fade_value < 1)
				step = 2;
		} else {
			step = 0;
			cloak_fade_value = 0;
		}
		cloak_fade_timer -= FrameTime;
		// A step is taken for each 0x400 of game time, 1/64 second, however long the frame was, so
		// the fade's speed does not depend on the frame rate. A frame of 0x800 takes two steps.
		while (cloak_fade_timer < 0) {
			cloak_fade_value += step;
			cloak_fade_timer += 0x400;
		}
		cloak_fade_value = std::clamp(cloak_fade_value, 0, 33);
	}
	if (!bm)
		return;
	hud_bitblt(g, x, y, bm);
	// At the last fade level the cover is wholly see-through.
	if (cloak_fade_value >= GR_FADE_LEVELS - 1)
		return;
	// The black rectangle covers more of the ship the lower the value is.
	gr_settransblend(cloak_fade_value, GR_BLEND_NORMAL);
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	gr_rect(g.x(x - 3), g.y(y - 3), g.x(x + bm->bm_w + 3), g.y(y + bm->bm_h + 3));
	// Blending is switched off again, or whatever is drawn next would be see-through as well.
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
}

void draw_invulnerable_ship()
{
	static int invulnerable_frame = 0;
	static fix time = 0;
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const bool bar = PlayerCfg.CockpitMode[1] == COCKPIT_MODE_STATUS_BAR;
	const player &p = Players[Player_num];
	// In the last four seconds, 0x40000, the plain shield ring takes turns with the animation,
	// half a second each, by bit 0x8000 of the game time. The animation stands still meanwhile, as
	// its time is added further down.
	if (p.invulnerable_start_time + 30 * static_cast<fix64>(F1_0) - GameTime64 <= 0x40000 && !(GameTime64 & 0x8000)) {
		const int shields = std::max(0, f2i(p.shields + 0x8000));
		if (bar)
			sb_draw_shield_bar(shields);
		else
			draw_gauge(g, GAUGE_SHIELDS + shield_ring(shields), hi ? 292 : 146, hi ? 375 : 155);
		return;
	}
	if (bar)
		draw_gauge(g, GAUGE_INVULNERABLE + invulnerable_frame, hi ? 247 : 123, hi ? 395 : 163);
	else
		draw_gauge(g, GAUGE_INVULNERABLE + invulnerable_frame, hi ? 292 : 146, hi ? 375 : 155);
	time += FrameTime;
	// A picture lasts 0x1999, about a tenth of a second, so the ten of them loop once a second.
	// Time left over is carried into the next frame.
	while (time > 0x1999) {
		time -= 0x1999;
		invulnerable_frame = (invulnerable_frame + 1) % 10;
	}
}

// ---- The frame's gauges

void render_gauges()
{
	if (Player_num < 0 || Player_num >= MAX_PLAYERS || !grd_curscreen)
		return;
	const player &p = Players[Player_num];
	// 0x8000 is one half in fixed point, so 49.6 is shown as 50. Shields below zero are shown as
	// 0.
	const int energy = f2i(p.energy + 0x8000);
	const int shields = std::max(0, f2i(p.shields + 0x8000));
	const bool cloaked = (p.flags & PLAYER_FLAGS_CLOAKED) != 0;
	gr_set_current_canvas(nullptr);
	if (Gamefonts[GFONT_SMALL])
		gr_set_curfont(Gamefonts[GFONT_SMALL]);
	// Every gauge of the layout at once, in the first frame that draws them: a page-in stops
	// the clock, and one in a later frame, when a ring or lamp first changes, would shift
	// what the run-time clock drives from then on.
	const bool hires_layout = current_layout().hires();
	for (int g = 0; g < Num_gauges; ++g) {
		const bitmap_index bi = (hires_layout ? Gauges_hires : Gauges)[g];
		if (bi.index < MAX_BITMAP_FILES && (GameBitmaps[bi.index].bm_flags & BM_FLAG_PAGED_OUT))
			piggy_bitmap_page_in(bi);
	}

	draw_weapon_boxes();

	const int mode = PlayerCfg.CockpitMode[1];
	// The full cockpit ends here: the readouts below have places on the status bar alone.
	if (mode == COCKPIT_MODE_FULL) {
		draw_wbu_overlay();
		return;
	}
	if (mode != COCKPIT_MODE_STATUS_BAR)
		return;
	const bool hi = hires_layout;
	sb_draw_energy_bar(energy);
	if (PlayerCfg.HudStyle == 0 && weapon_box_user[1] == 0)
		show_bomb_count(hi ? 342 : 171, hi ? 458 : 191, gr_find_closest_color(0, 0, 0), 1, 0);
	sb_draw_afterburner();
	// The ship comes before the ring and the number, because its cloak rectangle reaches 3 grid
	// units past the picture and would darken whatever was already there.
	draw_player_ship(cloaked, hi ? 258 : 128, hi ? 405 : 168);
	if (p.flags & PLAYER_FLAGS_INVULNERABLE)
		draw_invulnerable_ship();
	else
		sb_draw_shield_bar(shields);
	sb_draw_shield_num(shields);
	sb_draw_keys();
	sb_show_lives();
	sb_show_score();
	if (!multiplayer() || (Game_mode & GAME_MODE_COOP))
		sb_show_score_added();
}

// Stand-ins until the weapon boxes and the bomb count are built.
void draw_weapon_boxes() {}
void show_bomb_count(int, int, int, int, int) {}

// ---- The score and the pop-up of the points just added

namespace {
constexpr int TXT_SCORE = 52, TXT_KILLS = 213, TXT_CHEATER = 536;

// A missing text becomes an empty one, so that no null pointer reaches a "%s".
const char *game_text(int n)
{
	return Text_string[n] ? Text_string[n] : "";
}

// Kills replace the score in a multiplayer game that is not cooperative.
bool kills_shown()
{
	return multiplayer() && !(Game_mode & GAME_MODE_COOP);
}

int shown_score()
{
	const player &p = Players[Player_num];
	return kills_shown() ? p.kills_total : p.score;
}

int text_width(const char *s)
{
	int w, h, aw;
	gr_get_string_size(s, &w, &h, &aw);
	return w;
}

// The pop-up's text: the cheater's word once cheats were used, else the points in five places.
void score_added_text(char (&buf)[64])
{
	if (cheats.enabled)
		std::snprintf(buf, sizeof buf, "%s", game_text(TXT_CHEATER));
	else
		std::snprintf(buf, sizeof buf, "%5d", score_display);
}

int score_colour()
{
	if (Color_0_31_0 == -1)
		Color_0_31_0 = gr_find_closest_color(0, 62, 0);
	return Color_0_31_0;
}
} // namespace

// The green fades as the time runs out, in steps of four levels. Half a second left gives 10 + 12
// = 22, cut to 20 and doubled to 40. From one second up it stays at 56, which 28 to 31 give as
// well.
int hud_score_added_green(fix time_left)
{
	const int k = (time_left * 20 >> 16) + 12;
	return k <= 31 ? (k & ~3) * 2 : 56;
}

// Starts from 10 and has no steps of four, so it fades more evenly: one second left gives 30 and
// green 60, half a second gives 20 and green 40.
int sb_score_added_green(fix time_left)
{
	const int k = (time_left * 20 >> 16) + 10;
	return k <= 31 ? 2 * k : 62;
}

void hud_show_score()
{
	grs_font *f = Gamefonts[GFONT_SMALL];
	if (HUD_toolong || !f || Player_num < 0)
		return;
	gr_set_curfont(f);
	char buf[64];
	std::snprintf(buf, sizeof buf, "%s: %5d", game_text(kills_shown() ? TXT_KILLS : TXT_SCORE), shown_score());
	const int w = text_width(buf);
	gr_set_fontcolor(score_colour(), -1);
	// The right end stays one side margin from the edge, so a longer number grows to the left.
	const int x = static_cast<int>((grd_curcanv->cv_bitmap.bm_w - w) - FNTScaleX * (f->ft_w / 7));
	gr_string(x, static_cast<int>(FNTScaleY * (f->ft_h / 5)), buf);
}

void hud_show_score_added()
{
	if (kills_shown() || score_display == 0)
		return;
	// The time runs down before the font is looked for, so the points expire even when they cannot
	// be drawn.
	score_time -= FrameTime;
	if (score_time <= 0) {
		score_time = 0;
		score_display = 0;
		return;
	}
	grs_font *f = Gamefonts[GFONT_SMALL];
	if (!f)
		return;
	gr_set_curfont(f);
	gr_set_fontcolor(gr_find_closest_color(0, hud_score_added_green(score_time), 0), -1);
	char buf[64];
	score_added_text(buf);
	const int h5 = f->ft_h / 5;
	const int x = static_cast<int>((grd_curcanv->cv_bitmap.bm_w - text_width(buf)) - FNTScaleX * (f->ft_w / 7) * 12.0f);
	// One text line below the score that hud_show_score draws.
	gr_string(x, static_cast<int>(FNTScaleY * (h5 + f->ft_h) + FNTScaleY * h5), buf);
}

void sb_show_score()
{
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	grs_font *f = Gamefonts[GFONT_SMALL];
	if (small_font(0, 40, 0) < 0 || Player_num < 0)
		return;
	gr_printf(g.x(hi ? 475 : 237), g.y(hi ? 398 : 158), "%s:", game_text(kills_shown() ? TXT_KILLS : TXT_SCORE));
	char buf[64];
	std::snprintf(buf, sizeof buf, "%5d", shown_score());
	const int right = g.x(hi ? 613 : 301);
	const int x = static_cast<int>((right - text_width(buf)) - FNTScaleX * (f->ft_w / 7));
	const int y = g.y(hi ? 398 : 158);
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	gr_rect(x, y, right, static_cast<int>(y + FNTScaleY * (f->ft_h / 5 + f->ft_h)));
	gr_set_fontcolor(kills_shown() ? gr_find_closest_color(0, 40, 0) : gr_find_closest_color(0, 62, 0), -1);
	gr_string(x, y, buf);
}

void sb_show_score_added()
{
	// Where the pop-up was drawn last, so that its place is cleared when it runs out.
	static int x = 0;
	if (kills_shown() || score_display == 0)
		return;
	grs_font *f = Gamefonts[GFONT_SMALL];
	if (!f)
		return;
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const int right = g.x(hi ? 613 : 301), y = g.y(hi ? 413 : 165);
	// This and hud_show_score_added both run the shared timer down, so one frame may call only one
	// of them, or the points would vanish twice as fast. draw_hud leaves the other out in
	// status-bar mode.
	score_time -= FrameTime;
	if (score_time > 0) {
		gr_set_curfont(f);
		gr_set_fontcolor(gr_find_closest_color(0, sb_score_added_green(score_time), 0), -1);
		char buf[64];
		score_added_text(buf);
		x = static_cast<int>((right - text_width(buf)) - FNTScaleX * (f->ft_w / 7));
		gr_string(x, y, buf);
		return;
	}
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	gr_rect(x, y, right, static_cast<int>(y + FNTScaleY * (f->ft_h / 5 + f->ft_h)));
	score_time = 0;
	score_display = 0;
}

// stand-in until the weapon gauges are built.
void update_laser_weapon_info()
{
	call_trace("update_laser_weapon_info\n");
}

void gauges_install_hooks()
{
	// Callers that go through view_hooks reach the function above only after this has run.
	view_hooks.update_laser_weapon_info = update_laser_weapon_info;
}

// ---- The HUD over the 3D view

int Coop_view_player[2] = {-1, -1};
int Show_kill_list = 1;
int Show_reticle_name = 1;

namespace {
constexpr int TXT_ENERGY = 18, TXT_SHIELD = 19, TXT_CLOAKED = 27, TXT_INVULNERABLE = 29, TXT_LOCK = 326,
              TXT_REAR_VIEW = 331;
constexpr int SOUND_HOMING_WARNING = 122;
// The HUD has key pictures of its own, apart from the status bar's 30 to 35. The flag is 72 for
// team 0 and 73 for the other team.
enum : int { GAUGE_BLUE_KEY = 68, GAUGE_GOLD_KEY = 69, GAUGE_RED_KEY = 70, GAUGE_FLAG_TEAM0 = 72 };

// The small font's metrics on the current canvas.
struct hud_metrics {
	// Height, a fifth of it and a seventh of the width, in unscaled font pixels; the methods below
	// apply the scale.
	int h, h5, w7;
	float line() const { return FNTScaleY * (h5 + h); }
	float top() const { return FNTScaleY * h5; }
	float side() const { return FNTScaleX * w7; }
};

// Fills m only when it returns true. Callers put it last in their conditions, so the font and
// colour are not changed for a readout that is not drawn.
bool hud_font(hud_metrics &m, int r, int g, int b)
{
	grs_font *f = Gamefonts[GFONT_SMALL];
	if (!f)
		return false;
	gr_set_curfont(f);
	gr_set_fontcolor(gr_find_closest_color(r, g, b), -1);
	m = {f->ft_h, f->ft_h / 5, f->ft_w / 7};
	return true;
}

int canvas_w()
{
	return grd_curcanv->cv_bitmap.bm_w;
}

int canvas_h()
{
	return grd_curcanv->cv_bitmap.bm_h;
}

// The font must be selected before, as the width is measured with the current one.
void centred(int y, const char *text)
{
	gr_string((canvas_w() - text_width(text)) / 2, y, text);
}

// Needs a valid Player_num, which the callers check first.
bool spectating()
{
	return (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING) != 0;
}

// A missing picture counts as 0 wide, so positions that add up widths still work.
int hud_icon_w(grs_bitmap *bm)
{
	return bm ? bm->bm_w : 0;
}

int hud_icon_h(grs_bitmap *bm)
{
	return bm ? bm->bm_h : 0;
}

void draw_icon(const layout_grid &g, grs_bitmap *bm, int x, int y)
{
	if (bm)
		draw_scaled(bm, x, y, g.ax(bm->bm_w), g.ay(bm->bm_h));
}

int rounded(fix v)
{
	return (v + 0x8000) >> 16;
}
} // namespace

// Above 128 units the beep comes every half second, below 16 every sixteenth, and between them at
// 1/256 of the distance, so 64 units give a quarter of a second. The ends meet: 128 / 256 is 1/2
// and 16 / 256 is 1/16.
fix homing_beep_interval(fix distance)
{
	const fix d = distance >> 7;
	if (d > F1_0)
		return F1_0 / 2;
	if (d >= 0x2000)
		return distance >> 8;
	return F1_0 / 16;
}

void play_homing_warning()
{
	static fix64 Last_warning_beep_time = 0;
	if (Endlevel_sequence || Player_is_dead || Player_num < 0 || spectating())
		return;
	const fix distance = Players[Player_num].homing_distance;
	// A negative distance means that nothing is homing in on the player.
	if (distance < 0)
		return;
	const fix interval = homing_beep_interval(distance);
	// The second test covers a game time that has gone back: the remembered time would then lie
	// ahead, and no beep would sound until the clock caught up with it.
	if (GameTime64 - Last_warning_beep_time > interval || GameTime64 < Last_warning_beep_time) {
		digi_play_sample(SOUND_HOMING_WARNING, F1_0);
		Last_warning_beep_time = GameTime64;
	}
}

void hud_show_timer_count()
{
	hud_metrics m;
	if (HUD_toolong || !(Game_mode & GAME_MODE_NETWORK) || !Netgame.PlayTimeAllowed)
		return;
	// The allowed time is in units of 300 seconds, so 2 is ten minutes. The 64-bit cast comes
	// first, since in 32 bits the product would overflow from 110 units on.
	const fix64 left = static_cast<fix64>(Netgame.PlayTimeAllowed) * 300 * F1_0 - to_game::this_level_time();
	// A begun second counts as a whole one: 59.5 seconds left shows 60. The count reaches 0 when
	// the time is up and disappears a second later.
	const int r = static_cast<int>(left >> 16) + 1;
	if (r < 0 || Control_center_destroyed || !hud_font(m, 0, 62, 0))
		return;
	gr_set_fontcolor(score_colour(), -1);
	char buf[32];
	std::snprintf(buf, sizeof buf, "T - %5d", r);
	gr_string(static_cast<int>((canvas_w() - text_width(buf)) - m.side() * 12.0f), static_cast<int>(m.line() + m.top()),
	          buf);
}

void hud_show_homing_warning()
{
	hud_metrics m;
	// Bit 0x4000 of the game time makes the text blink, a quarter of a second on and a quarter
	// off.
	if (Players[Player_num].homing_distance < 0 || !(GameTime64 & 0x4000) || !hud_font(m, 0, 62, 0))
		return;
	centred(static_cast<int>(canvas_h() - m.line()), game_text(TXT_LOCK));
}

// Counts lines up from the bottom of the canvas, with a higher place in multiplayer games. On a
// canvas of 480 with a line of 10, the energy is at 470, or at 430 in multiplayer.
static int readout_y(hud_metrics &m, int single_lines, int multi_lines)
{
	return static_cast<int>(canvas_h() - (multiplayer() ? multi_lines : single_lines) * m.line());
}

void hud_show_energy()
{
	hud_metrics m;
	const int energy = rounded(Players[Player_num].energy);
	// HudStyle 2 and above hides the text, but the value is still recorded below.
	if (PlayerCfg.HudStyle < 2 && hud_font(m, 0, 62, 0))
		gr_printf(static_cast<int>(m.side()), readout_y(m, 1, 5), "%s: %i", game_text(TXT_ENERGY), energy);
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_player_energy(energy);
}

void hud_show_shield()
{
	hud_metrics m;
	const int shields = rounded(Players[Player_num].shields);
	if (PlayerCfg.HudStyle < 2 && hud_font(m, 0, 62, 0)) {
		const int x = static_cast<int>(m.side()), y = readout_y(m, 2, 6);
		// Shields below zero are shown as 0, while the demo records the rounded number as it is.
		if (Players[Player_num].shields >= 0)
			gr_printf(x, y, "%s: %i", game_text(TXT_SHIELD), shields);
		else
			gr_printf(x, y, "%s: 0", game_text(TXT_SHIELD));
	}
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_player_shields(shields);
}

void hud_show_afterburner()
{
	hud_metrics m;
	if (!(Players[Player_num].flags & PLAYER_FLAGS_AFTERBURNER) || !hud_font(m, 0, 62, 0))
		return;
	// A charge of 0.5 is shown as 50%.
	gr_printf(static_cast<int>(m.side()), canvas_h() + static_cast<int>(-(multiplayer() ? 7 : 3) * m.line()),
	          "burn: %d%%", fixmul(Afterburner_charge, 100));
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_player_afterburner(Afterburner_charge);
}

void hud_show_cloak_invuln()
{
	hud_metrics m;
	const player &p = Players[Player_num];
	if (!(p.flags & (PLAYER_FLAGS_CLOAKED | PLAYER_FLAGS_INVULNERABLE)) || !hud_font(m, 0, 62, 0))
		return;
	const fix64 thirty = 30 * static_cast<fix64>(F1_0);
	// The text is steady until the last three seconds, then blinks with half a second on and half
	// a second off. Invulnerability does the same from its last four seconds.
	if ((p.flags & PLAYER_FLAGS_CLOAKED) &&
	    (p.cloak_start_time + thirty - GameTime64 > 3 * F1_0 || (GameTime64 & 0x8000)))
		gr_printf(static_cast<int>(m.side()), readout_y(m, 4, 8), "%s", game_text(TXT_CLOAKED));
	if ((p.flags & PLAYER_FLAGS_INVULNERABLE) &&
	    (p.invulnerable_start_time + thirty - GameTime64 > 4 * F1_0 || (GameTime64 & 0x8000)))
		gr_printf(static_cast<int>(m.side()), readout_y(m, 5, 9), "%s", game_text(TXT_INVULNERABLE));
}

void hud_show_keys()
{
	hud_metrics m;
	if (!hud_font(m, 0, 62, 0))
		return;
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	grs_bitmap *blue = gauge_bitmap(GAUGE_BLUE_KEY, hi), *gold = gauge_bitmap(GAUGE_GOLD_KEY, hi),
	           *red = gauge_bitmap(GAUGE_RED_KEY, hi);
	// The keys stand two grid units below the lives icon, which is at the top margin.
	const int y = static_cast<int>(m.top() + g.ay(hud_icon_h(gauge_bitmap(GAUGE_LIVES, hi)) + 2));
	const float m2 = 2 * m.side();
	const uint32_t flags = Players[Player_num].flags;
	// Each key keeps its place when one before it is missing.
	if (flags & PLAYER_FLAGS_BLUE_KEY)
		draw_icon(g, blue, static_cast<int>(m2), y);
	if (flags & PLAYER_FLAGS_GOLD_KEY)
		draw_icon(g, gold, static_cast<int>(g.ax(hud_icon_w(blue) + 3) + m2), y);
	if (flags & PLAYER_FLAGS_RED_KEY)
		draw_icon(g, red, static_cast<int>(g.ax(hud_icon_w(blue) + hud_icon_w(gold) + 6) + m2), y);
}

void hud_show_flag()
{
	hud_metrics m;
	if (!(Game_mode & GAME_MODE_CAPTURE_FLAG) || !(Players[Player_num].flags & PLAYER_FLAGS_FLAG) ||
	    !hud_font(m, 0, 62, 0))
		return;
	const layout_grid g = current_layout();
	const bool hi = g.hires();
	const int lives_h = hud_icon_h(gauge_bitmap(GAUGE_LIVES, hi));
	const int x = static_cast<int>(2 * m.side());
	// Full-screen mode is the one that shows keys in this corner, so there the flag moves down by
	// a key's height; in other modes it sits just below the lives icon.
	const int y = PlayerCfg.CockpitMode[1] == COCKPIT_MODE_FULL_SCREEN
	                  ? static_cast<int>(m.top() * 7.0f + g.ay(lives_h + hud_icon_h(gauge_bitmap(GAUGE_RED_KEY, hi))))
	                  : static_cast<int>(m.top() + g.ay(lives_h));
	draw_icon(g, gauge_bitmap(GAUGE_FLAG_TEAM0 + (get_team(Player_num) ? 1 : 0), hi), x, y);
}

void hud_show_lives()
{
	hud_metrics m;
	if (HUD_toolong || !hud_font(m, 0, 40, 0))
		return;
	const layout_grid g = current_layout();
	grs_bitmap *icon = gauge_bitmap(GAUGE_LIVES, g.hires());
	// In the full cockpit the icon has a fixed place on the screen grid; in other modes it follows
	// the font's side margin.
	const int x = PlayerCfg.CockpitMode[1] == COCKPIT_MODE_FULL ? g.x(7) : static_cast<int>(2 * m.side());
	const int y = static_cast<int>(m.top());
	draw_icon(g, icon, x, y);
	gr_printf(x + g.ax(hud_icon_w(icon)), y, " x %d", Players[Player_num].lives);
}

void show_reticle()
{
	// No reticle is drawn; the colour is left as a reticle would have set it.
	if (Newdemo_state == ND_STATE_PLAYBACK && !(Viewer && Viewer->type == OBJ_PLAYER))
		return;
	const int32_t *c = PlayerCfg.ReticleRGBA;
	gr_setcolor(gr_find_closest_color(c[0] * 2, c[1] * 2, c[2] * 2));
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
}

// Expects the 3D window as the current canvas and, during playback, the recorded Game_mode, as
// game_draw_hud_stuff sets it up.
void draw_hud()
{
	if (Player_num < 0 || Player_num >= MAX_PLAYERS || !grd_curcanv)
		return;
	const int mode = PlayerCfg.CockpitMode[1];
	if (mode == COCKPIT_MODE_REAR)
		return;
	// Looking back leaves just the messages and the rear-view label; the ship's readouts are
	// skipped.
	if (Rear_view) {
		HUD_render_message_frame();
		hud_metrics m;
		if (hud_font(m, 0, 62, 0))
			centred(static_cast<int>(canvas_h() - m.line()), game_text(TXT_REAR_VIEW));
		return;
	}
	// Spectators keep the score, the timer and the messages, but get no ship readouts, flag, lives
	// or reticle.
	const bool playing = !spectating();
	if (mode != COCKPIT_MODE_STATUS_BAR) {
		hud_show_score();
		if (score_time)
			hud_show_score_added();
	}
	hud_show_timer_count();
	if (mode == COCKPIT_MODE_STATUS_BAR || mode == COCKPIT_MODE_FULL_SCREEN)
		hud_show_homing_warning();
	if (mode == COCKPIT_MODE_FULL_SCREEN && playing) {
		hud_show_energy();
		hud_show_shield();
		hud_show_afterburner();
		hud_show_keys();
		hud_show_cloak_invuln();
		if (Newdemo_state == ND_STATE_RECORDING)
			newdemo_record_player_flags(Players[Player_num].flags);
	}
	if (mode != COCKPIT_MODE_LETTERBOX && playing)
		hud_show_flag();
	HUD_render_message_frame();
	if (mode != COCKPIT_MODE_STATUS_BAR && playing)
		hud_show_lives();
	if (mode != COCKPIT_MODE_LETTERBOX && playing)
		show_reticle();
}
// Notes who uses the box and draws nothing. show_extra_views runs after render_gauges, so the
// gauges see the new user in the next frame.
void do_cockpit_window_view(int win, object *, int, int user, const char *)
{
	if (win == 0 || win == 1)
		weapon_box_user[win] = user;
}
void show_netplayerinfo() {}
