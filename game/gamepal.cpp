#include "game/gamepal.h"

#include <algorithm>

int PaletteRedAdd = 0, PaletteGreenAdd = 0, PaletteBlueAdd = 0;
int Flash_effect = 0;

void PALETTE_FLASH_ADD(int red, int green, int blue)
{
	const int limit = Flash_effect ? 60 : 30;
	PaletteRedAdd = std::clamp(PaletteRedAdd + red, -limit, limit);
	PaletteGreenAdd = std::clamp(PaletteGreenAdd + green, -limit, limit);
	PaletteBlueAdd = std::clamp(PaletteBlueAdd + blue, -limit, limit);
}

// Stand-ins until the palette effects and the player's timers are built.
void diminish_palette_towards_normal() {}
void do_afterburner_stuff() {}
void do_cloak_stuff() {}
void do_invulnerable_stuff() {}
void do_ambient_sounds() {}
void full_palette_save() {}
void palette_restore() {}

void reset_palette_add()
{
	PaletteRedAdd = PaletteGreenAdd = PaletteBlueAdd = 0;
}
