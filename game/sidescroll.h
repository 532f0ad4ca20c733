#pragma once
// The side-scrolling mode: its set-up at each level start and its frame driver (cameras,
// pushbox, skarnation). They come with the side-scrolling work; until then a level starts and a
// frame runs without them.

// Level set-up, the last step of a level's player reset.
void skarnation_init();
// The per-frame driver, run from the player statistics.
void skarnation_frame();

// Stand-ins until the side-scrolling mode is built: the game window's close, the instant
// skarnation key, a new ship's camera set-up, and the ship's default orientation.
void do_skarnation_window_close();
void send_skarnation();
void skarnation_new_ship_init();
void set_default_orientation();

// stand-in until the side-scrolling mode is built: each call is logged.
#include "math/fix.h"
// A skarned local ship gets shields back for damage it did: the amount given.
fix give_skarnation_shields(fix damage);
// States 2 and 3 stop the scrolling camera, others up to 4 set it scrolling.
void change_camera_state(int state);
// The scroll rate becomes the mission's escape speed.
void reactor_escape_sequence_speed();

// Stand-ins until skarnation is built: one step of the switch into or out of the skarned
// state while its control is held; the skarned omega cannon's strike on the robots in view.
void do_skarnation_transition();
void kill_onscreen_robots();

// stand-in until the side-scrolling damage rules are built: what last hurt the local player
// (2 a blast).
extern int last_hit_by;
