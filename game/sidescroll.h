#pragma once
// The side-scrolling mode: its set-up at each level start and its frame driver (cameras,
// pushbox, skarnation). They come with the side-scrolling work; until then a level starts and a
// frame runs without them.

// Level set-up, the last step of a level's player reset.
void skarnation_init();
// The per-frame driver, run from the player statistics.
void skarnation_frame();

// Least form until the side-scrolling damage rules are built: what last hurt the local player
// (2 a blast).
extern int last_hit_by;
