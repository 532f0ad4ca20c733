#pragma once
// Palette effects and the player's timers: the tint of hits and pickups fading back to normal,
// the afterburner's charge, the ends of cloaking and invulnerability, and the level's ambient
// sounds. The effects come with their own work; until then only the tint's reset acts.

// The tint added to each colour component, -30 to 30 (-60 to 60 while Flash_effect is nonzero).
extern int PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd;
// Time left of a bright flash (a blast), 0 none.
extern int Flash_effect;

// A blast's flash on a ship adds force x PK2 + PK1 to each component.
constexpr int PK1 = 1, PK2 = 8;

// Adds to the three components and keeps each within the range.
void PALETTE_FLASH_ADD(int red, int green, int blue);

// The tint fades by the frame time.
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
