/*
 * Keeps a running screen tint to which callers add signed amounts.
 */
#include "world/palette_flash.h"

#include <algorithm>

int PaletteRedAdd = 0, PaletteGreenAdd = 0, PaletteBlueAdd = 0;
int Flash_effect = 0;

void PALETTE_FLASH_ADD(int red, int green, int blue)
{
	// With Flash_effect back at 0, a leftover 50 plus 5 stores 30.
	const int limit = Flash_effect ? 60 : 30;
	PaletteRedAdd = std::clamp(PaletteRedAdd + red, -limit, limit);
	PaletteGreenAdd = std::clamp(PaletteGreenAdd + green, -limit, limit);
	PaletteBlueAdd = std::clamp(PaletteBlueAdd + blue, -limit, limit);
}

void reset_palette_add()
{
	PaletteRedAdd = PaletteGreenAdd = PaletteBlueAdd = 0;
}
