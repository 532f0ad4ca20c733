/*
 * Holds the amount of blue tint, which starts at zero.
 */
#include "game/palette_effects.h"

int PaletteBlueAdd = 0;
