#pragma once
// The cockpit gauges.

// The palette index nearest to (0, 31, 0), looked up on first use; -1 until then and after
// every palette change.
extern int Color_0_31_0;

// What the weapon boxes showed last, by box (0 primary, 1 secondary): the weapon drawn (-1
// none yet), and who uses the box (0 the weapon, else a cockpit view).
extern int old_weapon[2];
extern int old_laser_level;
extern int weapon_box_user[2];

// Forgets what the gauges drew, so that the next frame draws the weapon boxes afresh.
void init_gauges();

// Stand-in until the gauges are built: frees what init_gauges made.
void close_gauges();

// stand-in until the weapon gauges are built: the laser box's redraw is logged.
void update_laser_weapon_info();
// Fills combat's entry for the laser box (combat/view_hooks.h); start-up calls it.
void gauges_install_hooks();

struct object;
// Stand-ins until the cockpit gauges, the full-screen HUD, the cockpit window views and the
// network sheet are built: the gauges of the full cockpit and the status bar; the full-screen
// HUD (for now the message queue); one cockpit window's view of an object (null gives the
// window back to the weapon display); the network players' sheet; the homing warning.
// The player whose ship each cockpit window shows, -1 none.
extern int Coop_view_player[2];
// The kill list over the view: 0 off, 1 by player, 2 by efficiency, 3 by team (team games).
extern int Show_kill_list;
// Nonzero: the name of the player under the reticle is shown.
extern int Show_reticle_name;
void render_gauges();
void draw_hud();
void do_cockpit_window_view(int win, object *viewer, int rear_view, int user, const char *label);
void show_netplayerinfo();
void play_homing_warning();
