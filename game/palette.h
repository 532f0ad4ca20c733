#pragma once
// The screen's colour tint: what hits, pick-ups and flashes add to the palette, and the flash
// effect that widens its range. The fade back towards normal comes with the palette effects'
// own work.

// The tint added to each colour component, -30 to 30 (-60 to 60 while Flash_effect is nonzero).
extern int PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd;
// Time left of a bright flash (a blast), 0 none.
extern int Flash_effect;

// Adds to the three components and keeps each within the range.
void PALETTE_FLASH_ADD(int red, int green, int blue);
