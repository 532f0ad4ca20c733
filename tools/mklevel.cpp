// mklevel DESCRIPTION OUT [MANIFEST]: builds the level a grid description gives ("-" reads it
// from standard input), writes it to OUT and its manifest to MANIFEST or standard output.
// mklevel -words lists the description's words.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "grid_builder.h"

static std::string read_all(const std::string &path)
{
	std::ostringstream s;
	if (path == "-") {
		s << std::cin.rdbuf();
		return s.str();
	}
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + path);
	s << in.rdbuf();
	return s.str();
}

static void write_all(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary);
	if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
		throw std::runtime_error("cannot write " + path);
}

int main(int argc, char **argv)
{
	if (argc == 2 && std::string(argv[1]) == "-words") {
		for (const qtools::grid_word &w : qtools::grid_words())
			std::printf("%s\n", w.usage.c_str());
		return 0;
	}
	if (argc < 3 || argc > 4) {
		std::fprintf(stderr, "usage: mklevel DESCRIPTION OUT [MANIFEST] | mklevel -words\n");
		return 2;
	}
	try {
		const qtools::level_result r = qtools::parse_grid(read_all(argv[1])).write();
		write_all(argv[2], r.bytes);
		if (argc == 4)
			write_all(argv[3], r.manifest());
		else
			std::fputs(r.manifest().c_str(), stdout);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "mklevel: %s\n", e.what());
		return 1;
	}
	return 0;
}
