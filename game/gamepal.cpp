#include "game/gamepal.h"

int PaletteRedAdd = 0, PaletteGreenAdd = 0, PaletteBlueAdd = 0;

// Least forms until the palette effects and the player's timers are built.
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
