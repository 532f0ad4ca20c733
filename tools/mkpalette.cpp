// mkpalette OUT: writes a ".256" palette file with a colour cube, a grey ramp and the fade
// table computed from them.
#include <cstdio>
#include <fstream>

#include "palette_file.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: mkpalette OUT\n");
		return 2;
	}
	qtools::palette_colors pal = qtools::cube_palette();
	std::ofstream out(argv[1], std::ios::binary);
	out << qtools::write_palette_file(pal, qtools::build_fade_table(pal));
	if (!out) {
		std::fprintf(stderr, "mkpalette: cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
