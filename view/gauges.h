#pragma once
// The cockpit gauges: the two layout grids every gauge is placed on, the full cockpit's window
// overlay, the weapon-box rectangles, and the status bar's gauges.
#include <array>
#include <span>

#include "graphics/gr.h"

// A layout grid placed on a screen: layout lengths on the grid become screen pixels, rounded.
struct layout_grid {
	int screen_w, screen_h, grid_w, grid_h;
	// x(v) = trunc(v x screen_w / grid_w + 0.5), y(v) likewise.
	int x(int v) const;
	int y(int v) const;
	// Lengths that keep the art's proportions: both scaled by the smaller of the two ratios.
	int ax(int v) const;
	int ay(int v) const;
	bool hires() const { return grid_w == 640; }
};
// The grid for a screen of w x h: 640 x 480 when the screen is wider than 639 and higher than
// 479 and high-resolution art is allowed, else 320 x 200.
layout_grid layout_for(int w, int h);
// The grid for the current screen.
layout_grid current_layout();

// A weapon box's rectangle in layout units, both corners inclusive.
struct gauge_box {
	int left, top, right, bottom;
};
// By index: low full cockpit (primary, secondary), low status bar, high full cockpit, high
// status bar.
extern const std::array<gauge_box, 8> gauge_boxes;
// The index into gauge_boxes of a box (0 primary, 1 secondary) in a layout and cockpit mode.
int gauge_box_index(bool hires, int cockpit_mode, int box);

// A weapon window's hole in the full cockpit's art: for each row from first_row, the first and
// last column of the hole, both inclusive.
struct window_span {
	int left, right;
};
struct window_hole {
	int first_row;
	std::span<const window_span> rows;
};
extern const window_hole weapon_window_left, weapon_window_right, weapon_window_left_hires, weapon_window_right_hires;

// The full cockpit's art decoded with the window holes made transparent (index 255), and the
// two pieces of it round the left and right holes, null until the first decoding.
extern grs_bitmap deccpt;
extern grs_bitmap *WinBoxOverlay[2];
// The bytes deccpt can hold: larger art is not decoded.
constexpr int COCKPIT_BUFFER_SIZE = 1024 * 1024;
// Decodes the art into deccpt, cuts the holes for the current layout and the overlays round
// them; nothing when the same art was decoded last. Art that does not fit or whose coded rows
// are corrupt leaves no overlay (logged once).
void cockpit_decode_alpha(grs_bitmap *bm);
// The two overlays over whatever the weapon windows show.
void draw_wbu_overlay();

// The palette index nearest to (0, 62, 0), the score's colour, looked up on first use; -1
// until then and after every palette change.
extern int Color_0_31_0;

// What the weapon boxes showed last, by box (0 primary, 1 secondary): the weapon drawn (-1
// none yet), and who uses the box (0 the weapon, else a cockpit view).
extern int old_weapon[2];
extern int old_laser_level;
extern int weapon_box_user[2];

// Forgets what the gauges drew, so that the next frame draws the weapon boxes afresh.
void init_gauges();

// Frees the window overlays; the next full-cockpit frame decodes its art again.
void close_gauges();

// stand-in until the weapon gauges are built: the laser box's redraw is logged.
void update_laser_weapon_info();
// Fills combat's entry for the laser box (combat/view_hooks.h); start-up calls it.
void gauges_install_hooks();

struct object;
// The gauges of the cockpit mode in effect: the status bar's whole set in mode 2; in mode 0 the
// window overlays (the full cockpit's own gauges come later); in every mode the weapon boxes.
void render_gauges();

// The status bar's gauges, at the current screen's layout; render_gauges calls them in order.
void sb_draw_energy_bar(int energy);
void sb_draw_afterburner();
void sb_draw_shield_num(int shields);
void sb_draw_shield_bar(int shields);
void sb_draw_keys();
void sb_show_lives();
// The ship image at a layout position, faded out while cloaked; the invulnerable ship's frames
// in place of the shield ring.
void draw_player_ship(bool cloaked, int x, int y);
void draw_invulnerable_ship();

// Stand-ins until the weapon boxes and the bomb count are built: what render_gauges draws in
// their places.
void draw_weapon_boxes();
void show_bomb_count(int x, int y, int bg_color, int always_show, int right_align);

// The score (the kill count in a multiplayer game that is not cooperative) right-aligned at the
// top right of the current canvas, and below it the pop-up of the points just added, which
// counts the pop-up's time down; the same two on the status bar, on the screen canvas. The
// status bar's pop-up clears its place when it runs out.
void hud_show_score();
void hud_show_score_added();
void sb_show_score();
void sb_show_score_added();
// The pop-up's green (0-63 scale) with that much of its time left: the HUD's darkens in steps
// of 8 in the last second, the status bar's in steps of 2.
int hud_score_added_green(fix time_left);
int sb_score_added_green(fix time_left);

// Stand-ins until the cockpit window views and the network sheet are built: one cockpit
// window's view of an object (null gives the window back to the weapon display); the network
// players' sheet.
// The player whose ship each cockpit window shows, -1 none.
extern int Coop_view_player[2];
// The kill list over the view: 0 off, 1 by player, 2 by efficiency, 3 by team (team games).
extern int Show_kill_list;
// Nonzero: the name of the player under the reticle is shown.
extern int Show_reticle_name;
void do_cockpit_window_view(int win, object *viewer, int rear_view, int user, const char *label);
void show_netplayerinfo();

// Everything over the 3D view by cockpit mode, on the current canvas: nothing in the rear-view
// cockpit; with the rear view on only the messages and its caption; else the score, the
// network game's timer, the homing warning, the full-screen readouts and keys, the flag, the
// messages and the lives.
void draw_hud();
void hud_show_timer_count();
void hud_show_homing_warning();
void hud_show_energy();
void hud_show_shield();
void hud_show_afterburner();
void hud_show_cloak_invuln();
void hud_show_keys();
void hud_show_flag();
void hud_show_lives();
// Draws no reticle; sets the colour one would have.
void show_reticle();
// The homing warning's beep, once per drawn frame: at the interval the nearest homing
// weapon's distance gives, and at once on a new level.
void play_homing_warning();
// 0.5 s beyond 128 units, distance / 256 down to 16 units, 1/16 s closer.
fix homing_beep_interval(fix distance);
