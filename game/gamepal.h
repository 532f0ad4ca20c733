#pragma once
// Palette effects and the player's timers: the tint of hits and pickups fading back to normal,
// the afterburner's looping sound, the ends of cloaking and invulnerability, and the level's
// ambient sounds of lava and water.
#include "game/gametime.h"
#include "math/fix.h"

// The tint added to each colour component, -30 to 30 (-60 to 60 while Flash_effect is nonzero).
extern int PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd;
// The tint saved while the game window is behind another.
extern int Redsave, Greensave, Bluesave;
// Strength left of a bright flash (a blast), 0 none.
extern int Flash_effect;
// Game time of the last flash sound, 0 none yet.
extern fix64 Time_flash_last_played;
// Afterburner_charge in the previous frame.
extern fix Last_afterburner_charge;

// A blast's flash on a ship adds force x PK2 + PK1 to each component.
constexpr int PK1 = 1, PK2 = 8;

// Adds to the three components and keeps each within the range.
void PALETTE_FLASH_ADD(int red, int green, int blue);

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
// No tint.
void reset_palette_add();
