#pragma once
// Writer of 8-bit PCX pictures: the 128-byte ZSoft header (manufacturer 10, version 5, run-length
// encoding, 8 bits per pixel, one plane), the rows run-length coded, then the tag byte 12 and a
// 768-byte palette of 8-bit red, green, blue.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qtools {

struct pcx_picture {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels;        // width x height palette indices, rows from the top
	std::array<uint8_t, 768> palette{}; // 8-bit components
};

// Runs of 1 to 63 equal pixels as a count byte (0xC0 | n) and the pixel; a lone pixel below 0xC0
// as itself. Runs never cross the end of a row. Throws std::invalid_argument for a picture whose
// sizes do not fit the header or whose pixels do not match its sizes.
std::string write_pcx(const pcx_picture &picture);

// A binary PPM (P6, maxval 255, no comments after the magic) of at most 256 colours, palette in
// the order colours first appear. Throws std::invalid_argument for anything else.
pcx_picture picture_from_ppm(const std::string &ppm);

} // namespace qtools
