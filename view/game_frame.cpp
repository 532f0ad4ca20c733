/*
 * Builds a game frame in layers, back to front: the 3D view, the cockpit art, the gauges, the text
 * and HUD, and last the two cockpit windows. game_render_frame_mono sets this order and selects a
 * canvas before the steps, because the step before may have left another one current. During demo
 * playback Game_mode takes the recorded mode around the gauges and the HUD, and is 0 in between.
 * As parts are drawn, their names go to Frame_draw_hook when it is set. render_headless_view runs
 * the view rendering alone on a private canvas.
 */
#include "view/game_frame.h"

#include <cstdio>
#include <string>

#include "combat/cntrlcen.h"
#include "combat/escort.h"
#include "combat/laser.h"
#include "data/gamefont.h"
#include "data/robot.h"
#include "data/text.h"
#include "graphics/bitblt.h"
#include "graphics/font.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/ogl_draw.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "ui/menu_background.h"
#include "util/config.h"
#include "view/automap.h"
#include "view/cockpit.h"
#include "view/gauges.h"
#include "view/hud.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"

uint8_t RenderingType = 0;
uint8_t DemoDoingLeft = 0, DemoDoingRight = 0;
int last_drawn_cockpit = -1;
int netplayerinfo_on = 0;
fix Cruise_speed = 0;
void (*Frame_draw_hook)(const char *part) = nullptr;

// These three tables are indexed by a demo's window kind, 0 to 6, and give the user number,
// rear-view flag and label for do_cockpit_window_view. Kind 2, for example, is user 1, no rear
// view, labelled MISSILE.
static constexpr uint8_t DemoWBUType[7] = {0, 5, 1, 3, 2, 6, 0};
static constexpr uint8_t DemoRearCheck[7] = {0, 0, 0, 1, 0, 0, 0};
static constexpr const char *DemoExtraMessage[7] = {"PLAYER", "GUIDED", "MISSILE", "REAR", "GUIDE-BOT", "MARKER", "SHIP"};

// Frames counted in the running period, and the count of the last finished period, which is the
// one shown.
static int fps_count = 0, fps_rate = 0;
static fix64 fps_time = 0;

static void drawn(const char *part)
{
	if (Frame_draw_hook)
		Frame_draw_hook(part);
}

// The small font's line metrics: line height L, top margin and side margin, in pixels as floats.
struct text_metrics {
	float line, top, side;
};

// The fifth and the seventh are cut to whole font pixels before scaling: a font 9 high has h5 = 1,
// so at scale 2 the line is 20 and the top margin 2. Without the font all three values are 0.
static text_metrics small_metrics()
{
	const grs_font *f = Gamefonts[GFONT_SMALL];
	const int h = f ? f->ft_h : 0, w = f ? f->ft_w : 0;
	const int h5 = h / 5, w7 = w / 7;
	return {FNTScaleY * static_cast<float>(h + h5), FNTScaleY * static_cast<float>(h5), FNTScaleX * static_cast<float>(w7)};
}

// Selects the small font in the colour nearest to (r, g, b); false without the font.
static bool small_font(int r, int g, int b)
{
	if (!Gamefonts[GFONT_SMALL])
		return false;
	gr_set_curfont(Gamefonts[GFONT_SMALL]);
	gr_set_fontcolor(gr_find_closest_color(r, g, b), -1);
	return true;
}

static int canvas_height()
{
	return grd_curcanv->cv_bitmap.bm_h;
}

void game_render_frame_mono()
{
	gr_set_current_canvas(&Screen_3d_window);
	// Without a viewer the 3D view is skipped, but the art and the overlays are still drawn.
	if (Viewer) {
		update_rendered_data(0, Viewer, Rear_view, 0);
		render_frame(0, 0);
	}
	drawn("view");

	gr_set_current_canvas(&Screen_3d_window);
	update_cockpits();

	const int mode = PlayerCfg.CockpitMode[1];
	// The gauges ask Game_mode whether to show kills or the score, among other things, so playback
	// lends them the recorded mode for this call and puts it back to 0 below.
	if (Newdemo_state == ND_STATE_PLAYBACK)
		Game_mode = Newdemo_game_mode;
	if (mode == COCKPIT_MODE_FULL || mode == COCKPIT_MODE_STATUS_BAR) {
		render_gauges();
		drawn("gauges");
	}
	if (Newdemo_state == ND_STATE_PLAYBACK)
		Game_mode = 0;

	// update_cockpits left the whole screen current, while the text overlays measure their lines
	// from the bottom of the 3D window.
	gr_set_current_canvas(&Screen_3d_window);
	game_draw_hud_stuff();

	gr_set_current_canvas(nullptr);
	show_extra_views();

	if (netplayerinfo_on && multiplayer()) {
		show_netplayerinfo();
		drawn("netplayerinfo");
	}
}

// Draws the picture stretched into (x, y, w, h) of the current canvas, index 255 left out.
static void draw_stretched(grs_bitmap *bm, int x, int y, int w, int h)
{
	if (grd_curcanv->cv_bitmap.bm_type == BM_OGL) {
		ogl_ubitmapm_cs(x, y, w, h, bm, 255, F1_0);
		return;
	}
	// Top left, top right and bottom right corner in fixed point, with the last pixel included: a
	// width of 320 from x = 0 ends at 319.
	const grs_point corners[3] = {{i2f(x), i2f(y)}, {i2f(x + w - 1), i2f(y)}, {i2f(x + w - 1), i2f(y + h - 1)}};
	scale_bitmap(bm, corners, 0);
}

// A skarned ship's view is shown inverted: every pixel drawn so far, before the cockpit.
static void do_skarnation_filter()
{
	if (grd_curscreen)
		ogl_invert_rect(0, 0, SWIDTH, SHEIGHT);
}

void update_cockpits()
{
	if (ConsoleObject && ConsoleObject->skarned)
		do_skarnation_filter();
	const int mode = PlayerCfg.CockpitMode[1];
	gr_set_current_canvas(nullptr);
	const int W = SWIDTH, H = SHEIGHT;
	// These are the full, rear and status-bar modes; the other two have no art, and a null picture
	// leaves the view uncovered.
	if (mode >= COCKPIT_MODE_FULL && mode <= COCKPIT_MODE_STATUS_BAR) {
		if (grs_bitmap *bm = cockpit_picture(mode, W, H)) {
			if (mode == COCKPIT_MODE_STATUS_BAR) {
				const bool hires = screen_is_hires(W, H);
				// The bar's top is a fixed share of the height: 480 lines in high resolution give
				// 369, 200 lines in low resolution give 147.
				const int y = static_cast<int>(2.0 * H / (hires ? 2.6 : 2.72));
				// The bar's height follows the screen's, measured against 480 or 200 lines: art
				// 100 high on a 960-line screen is drawn 200 high.
				const int h = static_cast<int>(bm->bm_h * static_cast<double>(H) / (hires ? 480.0 : 200.0) + 0.5);
				draw_stretched(bm, 0, y, W, h);
			} else
				draw_stretched(bm, 0, 0, W, H);
			drawn("cockpit");
		}
	}
	gr_set_current_canvas(nullptr);
	// The gauges are reset on a change of mode and not in each frame, because init_gauges clears
	// weapon_box_user, which the cockpit windows set in the previous frame and render_gauges is
	// about to read.
	if (mode != last_drawn_cockpit) {
		last_drawn_cockpit = mode;
		if (mode == COCKPIT_MODE_FULL || mode == COCKPIT_MODE_STATUS_BAR)
			init_gauges();
	}
}

static void game_draw_multi_message()
{
	if (!multiplayer() || Player_num < 0 || Player_num >= MAX_PLAYERS)
		return;
	const bool sending = multi_sending_message[Player_num] != 0, defining = multi_defining_message != 0;
	if (!sending && !defining)
		return;
	if (!small_font(0, 126, 0))
		return;
	const text_metrics m = small_metrics();
	// The sixth text line of the view: a font 9 high at scale 1 gives 5 * 10 + 1 = 51.
	const int y = static_cast<int>(5 * m.line + m.top);
	if (sending && Text_string[633])
		gr_printf(0x8000, y, "%s: %s_", Text_string[633], Network_message);
	if (defining && Text_string[634])
		gr_printf(0x8000, y, "%s #%d: %s_", Text_string[634], multi_defining_message, Network_message);
	drawn("multi_message");
}

static void game_draw_marker_message()
{
	if (!DefiningMarkerMessage || !small_font(0, 126, 0))
		return;
	const text_metrics m = small_metrics();
	gr_printf(0x8000, static_cast<int>(5 * m.line + m.top), "Marker: %s_", Marker_input);
	drawn("marker_message");
}

// The banner's text: the built line, with each "%%" shown as one '%' as the printed form has it.
std::string demo_banner_text()
{
	char built[200];
	if (Newdemo_state == ND_STATE_PLAYBACK) {
		// A single space, so the caller still draws and reports a banner, with nothing to see in
		// it.
		if (!Newdemo_show_percentage)
			return " ";
		// The four signs in this format leave two in the built line, and the loop below makes them
		// one. A line of more than 199 characters is cut off.
		std::snprintf(built, sizeof built, "%s (%d%%%% %s)", Text_string[201] ? Text_string[201] : "",
		              newdemo_get_percent_done(), Text_string[534] ? Text_string[534] : "");
	} else
		std::snprintf(built, sizeof built, "%s (%dK)", Text_string[202] ? Text_string[202] : "", Newdemo_num_written / 1024);
	std::string shown;
	for (const char *p = built; *p; ++p) {
		shown += *p;
		if (p[0] == '%' && p[1] == '%')
			++p;
	}
	return shown;
}

static void render_countdown_gauge()
{
	// Zero still counts as running and is shown as "T-0 s".
	if (Endlevel_sequence || !Control_center_destroyed || Countdown_seconds_left < 0)
		return;
	const bool last_builtin = Current_mission && Current_mission->builtin_hogsize &&
	                          Current_level_num == Current_mission->last_level;
	// On the last level of such a mission the countdown is hidden, except in a multiplayer game
	// without robots.
	if (last_builtin && !(multiplayer() && !(Game_mode & GAME_MODE_ROBOTS)))
		return;
	if (!small_font(0, 126, 0))
		return;
	const text_metrics m = small_metrics();
	gr_printf(0x8000, static_cast<int>(6 * m.line + m.top), "T-%d s", Countdown_seconds_left);
	drawn("countdown");
}

// Expects the 3D window as the current canvas. The overlays select the font and colour themselves,
// since the one before may have left another colour behind.
void game_draw_hud_stuff()
{
	game_draw_multi_message();
	game_draw_marker_message();
	const int mode = PlayerCfg.CockpitMode[1];
	const int H = canvas_height();
	const text_metrics m = small_metrics();

	if ((Newdemo_state == ND_STATE_PLAYBACK || Newdemo_state == ND_STATE_RECORDING) && mode != COCKPIT_MODE_REAR &&
	    small_font(54, 0, 0)) {
		const std::string banner = demo_banner_text();
		// The full cockpit has the banner higher up: with H = 200 it is at 166, against 180 in
		// other modes with a line of 10.
		const int y = mode == COCKPIT_MODE_FULL ? static_cast<int>(H / 1.2) : static_cast<int>(H - 2 * m.line);
		gr_string(0x8000, y, banner.c_str());
		drawn("banner");
	}

	render_countdown_gauge();
	render_spec_status();

	// The cruise speed belongs to the local player's ship, so it is hidden while the view is from
	// anything else.
	const bool own_view = Player_num >= 0 && Viewer && Viewer->type == OBJ_PLAYER && Viewer->id == Player_num;
	if (own_view && mode != COCKPIT_MODE_REAR && Cruise_speed > 0 && small_font(0, 62, 0) && Text_string[203]) {
		int k;
		const bool multi = multiplayer();
		// k counts lines up from the bottom. In full-screen mode it clears draw_hud's energy,
		// shield, burn, cloak and invulnerability lines, which take 1 to 5, or 5 to 9 in
		// multiplayer.
		switch (mode) {
		case COCKPIT_MODE_FULL_SCREEN:
			k = multi ? 10 : 6;
			break;
		case COCKPIT_MODE_STATUS_BAR:
			k = multi ? 6 : 1;
			break;
		default:
			k = multi ? 7 : 2;
			break;
		}
		gr_printf(static_cast<int>(m.side), static_cast<int>(H - k * m.line), "%s %2d%%", Text_string[203],
		          f2i(Cruise_speed));
		drawn("cruise");
	}

	if (GameCfg.FPSIndicator && mode != COCKPIT_MODE_REAR)
		show_framerate();

	// draw_hud chooses kills, team and flag displays by Game_mode, so it too needs the recorded
	// mode.
	if (Newdemo_state == ND_STATE_PLAYBACK)
		Game_mode = Newdemo_game_mode;
	draw_hud();
	drawn("hud");
	if (Newdemo_state == ND_STATE_PLAYBACK)
		Game_mode = 0;

	if (Player_is_dead && Newdemo_state != ND_STATE_PLAYBACK) {
		player_dead_message();
		drawn("dead");
	}
}

void show_framerate()
{
	const fix64 now = game_clock_now();
	++fps_count;
	// 0xffff is just under one second in 16.16 fixed point. The frames counted in that time become
	// the rate, which then stands until the next period ends.
	if (now - fps_time > 0xffff) {
		fps_rate = fps_count;
		fps_count = 0;
		fps_time = now;
	}
	if (!small_font(0, 62, 0))
		return;
	const text_metrics m = small_metrics();
	// Game_mode is 0 at this point of a played-back frame, so the recorded mode is tested
	// directly.
	const bool multi = multiplayer() || (Newdemo_state == ND_STATE_PLAYBACK && (Newdemo_game_mode & GAME_MODE_MULTI_MASK));
	const int y = static_cast<int>(canvas_height() - (multi ? 6 : 1) * m.line);
	gr_printf(static_cast<int>(SWIDTH - m.side * 37), y, "FPS: %i", fps_rate);
	drawn("framerate");
}

// The level's guide-bot, null none.

static void demo_window(int w, uint8_t kind, object *extra)
{
	(w ? DemoDoingRight : DemoDoingLeft) = kind;
	// Kind 3 looks back from the player's own ship, so the extra object is not used. Kinds from 7
	// up draw nothing.
	if (kind == 3)
		do_cockpit_window_view(w, ConsoleObject, 1, 3, "REAR");
	else if (kind < 7)
		do_cockpit_window_view(w, extra, DemoRearCheck[kind], DemoWBUType[kind], DemoExtraMessage[kind]);
}

void show_extra_views()
{
	drawn("extra_views");
	const int saved_state = Newdemo_state;
	if (Newdemo_state == ND_STATE_PLAYBACK) {
		if (DemoDoLeft)
			demo_window(0, DemoDoLeft, DemoLeftExtra);
		else
			do_cockpit_window_view(0, nullptr, 0, 0, nullptr);
		if (DemoDoRight)
			demo_window(1, DemoDoRight, DemoRightExtra);
		else
			do_cockpit_window_view(1, nullptr, 0, 0, nullptr);
		// The demo's requests last one frame: a window that is not asked for again is emptied in
		// the next.
		DemoDoLeft = DemoDoRight = DemoDoingLeft = DemoDoingRight = 0;
		return;
	}

	// The entry is cleared every frame it is set: a guided missile flies free from the frame
	// after its launch.
	if (Player_num >= 0 && Player_num < MAX_PLAYERS && Guided_missile[Player_num]) {
		if (!PlayerCfg.GuidedMissileMainView)
			do_cockpit_window_view(1, nullptr, 0, 7, nullptr);
		Guided_missile[Player_num] = nullptr;
	}

	// Leaving before the loop keeps both windows and their settings as they are while a missile is
	// viewed.
	if (Missile_viewer)
		return;

	for (int w = 0; w < 2; ++w) {
		// A reference into the pilot's configuration: writing 0 below switches the window off for
		// later frames as well.
		int32_t &setting = PlayerCfg.CockpitWindowView[w];
		switch (setting) {
		case 0:
			RenderingType = 255;
			do_cockpit_window_view(w, nullptr, 0, 0, nullptr);
			break;
		case 1:
			// The guide-bot's view is 4 in the left window and 16 + 4 = 20 in the right.
			RenderingType = static_cast<uint8_t>(16 * w + 4);
			if (object *bot = find_escort())
				do_cockpit_window_view(w, bot, 0, 2, PlayerCfg.GuidebotName);
			else {
				do_cockpit_window_view(w, nullptr, 0, 0, nullptr);
				setting = 0;
			}
			break;
		case 2:
			RenderingType = static_cast<uint8_t>(16 * w + 3);
			// The window shows the direction that the main view does not.
			if (Rear_view)
				do_cockpit_window_view(w, ConsoleObject, 0, 3, "FRONT");
			else
				do_cockpit_window_view(w, ConsoleObject, 1, 3, "REAR");
			break;
		case 3: {
			RenderingType = 255;
			const int p = Coop_view_player[w];
			// The other player must be connected, and either the game is cooperative or both are
			// on the same team. When this stops being true, the window is switched off below.
			const bool shown = p >= 0 && p < MAX_PLAYERS && Players[p].connection_state &&
			                   ((Game_mode & GAME_MODE_COOP) ||
			                    ((Game_mode & GAME_MODE_TEAM) && get_team(p) == get_team(Player_num)));
			const int shipnum = shown ? Players[p].ship_object : -1;
			if (shown && shipnum >= 0 && shipnum <= Highest_object_index)
				do_cockpit_window_view(w, &Objects[shipnum], 0, 4, Players[p].callsign);
			else {
				do_cockpit_window_view(w, nullptr, 0, 0, nullptr);
				setting = 0;
			}
			break;
		}
		case 4: {
			RenderingType = static_cast<uint8_t>(16 * w + 5);
			const int n = Marker_viewer_num[w];
			// The number is checked before it is used as an index. -1 then takes the same way out
			// as an object past the last one in use, and the next frame's case 0 empties the
			// window.
			const int marker = n >= 0 && n < 16 ? MarkerObject[n] : -1;
			if (marker < 0 || marker > Highest_object_index) {
				setting = 0;
				break;
			}
			char label[16];
			std::snprintf(label, sizeof label, "Marker %d", n + 1);
			do_cockpit_window_view(w, &Objects[marker], 0, 6, label);
			break;
		}
		default:
			break;
		}
	}
	RenderingType = 0;
	Newdemo_state = saved_state;
}

void show_boxed_message(const char *msg, int keep_page)
{
	if (!grd_curscreen || !msg)
		return;
	gr_set_current_canvas(nullptr);
	// Without the font no box is drawn, but the page is still flipped when asked for.
	if (Gamefonts[GFONT_MEDIUM_1]) {
		gr_set_curfont(Gamefonts[GFONT_MEDIUM_1]);
		gr_set_fontcolor(gr_find_closest_color(62, 62, 62), -1);
		int w, h, aw;
		gr_get_string_size(msg, &w, &h, &aw);
		const int x = (SWIDTH - w) / 2, y = (SHEIGHT - h) / 2;
		// The division comes first, so the border grows in steps of 15 pixels: a width of 800
		// gives 2 * 15 = 30.
		const int bx = SWIDTH / 320 * 15, by = SHEIGHT / 200 * 15;
		nm_draw_background(x - bx, y - by, x + bx + w, y + by + h);
		// x serves the box alone; the text is centred by the 0x8000.
		gr_string(0x8000, y, msg);
	}
	drawn("boxed_message");
	if (!keep_page)
		gr_flip();
}

void render_headless_view()
{
	// Pixels of its own, since the never-seen windows are blackened in memory.
	static uint8_t pixels[HEADLESS_VIEW_W * HEADLESS_VIEW_H];
	static grs_canvas canvas;
	static grs_screen screen;
	if (!Viewer)
		return;
	gr_init_canvas(&canvas, pixels, BM_LINEAR, HEADLESS_VIEW_W, HEADLESS_VIEW_H);
	screen.sc_w = HEADLESS_VIEW_W;
	screen.sc_h = HEADLESS_VIEW_H;
	// The pixel aspect of a 4:3 picture: 960 / 800 = 1.2 in fixed point.
	screen.sc_aspect = fixdiv(HEADLESS_VIEW_W * 3, HEADLESS_VIEW_H * 4);
	// All three are saved before the first is replaced, and put back after rendering, as the
	// private canvas and screen are not the ones shown.
	grs_canvas *const saved_canvas = grd_curcanv;
	grs_screen *const saved_screen = grd_curscreen;
	const g3_draw_ops saved_ops = g3_draw;
	grd_curcanv = &canvas;
	grd_curscreen = &screen;
	g3_set_draw_ops(&g3_null_draw_ops);

	update_rendered_data(0, Viewer, Rear_view, 0);
	render_frame(0, 0);

	g3_draw = saved_ops;
	grd_curcanv = saved_canvas;
	grd_curscreen = saved_screen;
}
