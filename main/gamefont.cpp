#include "main/gamefont.h"

// The game fonts are loaded with the fonts work; until then no font is loaded.
void gamefont_init() {}
void gamefont_close() {}
