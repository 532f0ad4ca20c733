// mkdemodata DIR: writes the demonstration data set, DIR/quelvor2.hog and its manifest
// DIR/manifest.txt. The program runs on it with "-hogdir DIR".
#include <cstdio>
#include <exception>

#include "demodata.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: mkdemodata DIR\n");
		return 2;
	}
	try {
		qtools::write_demo_data(argv[1]);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "mkdemodata: %s\n", e.what());
		return 1;
	}
	return 0;
}
