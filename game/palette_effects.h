#pragma once
// Palette effects: the flashes and tints the game adds to the screen. For now the amount that
// the mine's flash reads; the effects come with the palette-effects work.

// What is added to the blue component of the screen, up to 64: above 10 the screen is whiting
// out.
extern int PaletteBlueAdd;
