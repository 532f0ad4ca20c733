// mkpcx IN.ppm OUT.pcx: writes a binary PPM of at most 256 colours as an 8-bit PCX picture.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "pcx_file.h"

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: mkpcx IN.ppm OUT.pcx\n");
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "mkpcx: cannot read %s\n", argv[1]);
		return 1;
	}
	// The extra parentheses round the first iterator keep this from being read as a function
	// declaration.
	std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::string pcx;
	// The picture is converted completely before OUT is opened, so input refused with
	// std::invalid_argument leaves an existing OUT as it was.
	try {
		pcx = qtools::write_pcx(qtools::picture_from_ppm(ppm));
	} catch (const std::invalid_argument &e) {
		std::fprintf(stderr, "mkpcx: %s: %s\n", argv[1], e.what());
		return 1;
	}
	std::ofstream out(argv[2], std::ios::binary);
	out << pcx;
	if (!out) {
		std::fprintf(stderr, "mkpcx: cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
