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

// stand-in until the screen modes are built: the cockpit is drawn afresh on the next frame.
void reset_cockpit();

// Stand-in until the gauges are built: frees what init_gauges made.
void close_gauges();

// stand-in until the weapon gauges are built: the laser box's redraw is logged.
void update_laser_weapon_info();
