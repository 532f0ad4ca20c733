#include "graphics/palette.h"

static int gr_palette_gamma = 0;

// Palette files are read with the palette work; for now the palette stays as it is.
int gr_use_palette_table(const char *)
{
	return 0;
}

void gr_palette_set_gamma(int gamma)
{
	if (gamma < 0)
		gamma = 0;
	if (gamma > 16)
		gamma = 16;
	gr_palette_gamma = gamma;
}

int gr_palette_get_gamma()
{
	return gr_palette_gamma;
}
