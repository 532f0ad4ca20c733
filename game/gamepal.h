#pragma once
// Palette effects and the player's timers: the tint of hits and pickups (world/palette_flash.h)
// fading back to normal,
// the afterburner's looping sound, the ends of cloaking and invulnerability, and the level's
// ambient sounds of lava and water.
#include "game/gametime.h"
#include "math/fix.h"
#include "world/palette_flash.h"

// The tint saved while the game window is behind another.
extern int Redsave, Greensave, Bluesave;
// Game time of the last flash sound, 0 none yet.
extern fix64 Time_flash_last_played;
// Afterburner_charge in the previous frame.
extern fix Last_afterburner_charge;


// The tint fades by the frame time (one unit a 1/16 s), flickers while a flash lasts, and is
// shown.
void diminish_palette_towards_normal();
void do_afterburner_stuff();
void do_cloak_stuff();
void do_invulnerable_stuff();
void do_ambient_sounds();
// The tint kept while the game window is behind another, and put back.
void full_palette_save();
void palette_restore();
