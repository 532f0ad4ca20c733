// mksave OUT [--version N] [--big] [--coop] [--segments N]: writes a saved game of our own
// sample state (version 20 to 22, or later numbers laid out as 22; little-endian unless --big;
// for a level of N segments, 3 by default) to OUT, and what it holds to OUT.manifest.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "savegame_writer.h"

int main(int argc, char **argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: mksave OUT [--version N] [--big] [--coop] [--segments N]\n");
		return 2;
	}
	int version = 22, segments = 3;
	bool big = false, coop = false;
	for (int i = 2; i < argc; ++i) {
		if (!std::strcmp(argv[i], "--version") && i + 1 < argc)
			version = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "--segments") && i + 1 < argc)
			segments = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "--big"))
			big = true;
		else if (!std::strcmp(argv[i], "--coop"))
			coop = true;
		else {
			std::fprintf(stderr, "mksave: unknown option %s\n", argv[i]);
			return 2;
		}
	}
	if (version < 20 || segments < 3 || segments > 9000) {
		std::fprintf(stderr, "mksave: version 20 and up, 3 to 9000 segments\n");
		return 2;
	}
	qtools::save_state s = qtools::sample_save(version, big, coop);
	s.segments = segments;
	const qtools::save_file f = qtools::write_save(s);
	std::ofstream out(argv[1], std::ios::binary), manifest(std::string(argv[1]) + ".manifest");
	out << f.bytes;
	manifest << f.manifest;
	if (!out || !manifest) {
		std::fprintf(stderr, "mksave: cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
