#pragma once
// The side-scrolling mode: its set-up at each level start and its frame driver (cameras,
// pushbox, skarnation). They come with the side-scrolling work; until then a level starts and a
// frame runs without them.

// Level set-up, the last step of a level's player reset.
void skarnation_init();
// The per-frame driver, run from the player statistics.
void skarnation_frame();

// Least forms until skarnation is built: one step of the switch into or out of the skarned
// state while its control is held; the skarned omega cannon's strike on the robots in view.
void do_skarnation_transition();
void kill_onscreen_robots();
