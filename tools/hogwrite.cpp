// hogwrite OUT.hog [NAME=]FILE...: packs files into a HOG archive and prints its manifest.
// Each file is stored under its base name unless NAME= gives another.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hog_writer.h"

static std::string read_whole(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + path);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

int main(int argc, char **argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: %s OUT.hog [NAME=]FILE...\n", argv[0]);
		return 2;
	}
	try {
		std::vector<qtools::hog_file> files;
		for (int i = 2; i < argc; ++i) {
			std::string arg = argv[i], name, path = arg;
			if (std::size_t eq = arg.find('='); eq != std::string::npos) {
				name = arg.substr(0, eq);
				path = arg.substr(eq + 1);
			} else {
				std::size_t slash = arg.find_last_of('/');
				name = slash == std::string::npos ? arg : arg.substr(slash + 1);
			}
			files.push_back({name, read_whole(path)});
		}
		qtools::write_hog(argv[1], files);
		std::fputs(qtools::hog_manifest(files).c_str(), stdout);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "hogwrite: %s\n", e.what());
		return 1;
	}
	return 0;
}
