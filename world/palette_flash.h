#pragma once
// The palette flash: the tint that hits, pickups and blasts add to the screen's colours, which
// the game's palette effects fade back to normal each frame.

// The tint added to each colour component, -30 to 30 (-60 to 60 while Flash_effect is nonzero);
// a blue above 10 whites the screen out.
extern int PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd;
// Strength left of a bright flash (a blast), 0 none.
extern int Flash_effect;

// A blast's flash on a ship adds force x PK2 + PK1 to each component.
constexpr int PK1 = 1, PK2 = 8;

// Adds to the three components and keeps each within the range.
void PALETTE_FLASH_ADD(int red, int green, int blue);
// No tint.
void reset_palette_add();
