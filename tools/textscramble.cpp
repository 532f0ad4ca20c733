// textscramble [-d] IN OUT: scrambles a plain text file (".tex" to ".txb"), or with -d
// unscrambles one; line feeds stay as they are.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "text_table.h"

int main(int argc, char **argv)
{
	bool decode = argc > 1 && !std::strcmp(argv[1], "-d");
	int first = decode ? 2 : 1;
	if (argc != first + 2) {
		std::fprintf(stderr, "usage: textscramble [-d] IN OUT\n");
		return 2;
	}
	std::ifstream in(argv[first], std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "textscramble: cannot read %s\n", argv[first]);
		return 1;
	}
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	for (char &c : text) {
		if (c == '\n')
			continue;
		auto b = static_cast<uint8_t>(c);
		uint8_t s = decode ? qtools::unscramble_text_byte(b) : qtools::scramble_text_byte(b);
		if (!decode && (s == '\n' || s == 0)) {
			std::fprintf(stderr, "textscramble: byte 0x%02x cannot be scrambled\n", b);
			return 1;
		}
		c = static_cast<char>(s);
	}
	std::ofstream out(argv[first + 1], std::ios::binary);
	out << text;
	if (!out) {
		std::fprintf(stderr, "textscramble: cannot write %s\n", argv[first + 1]);
		return 1;
	}
	return 0;
}
