/*
 * Writes indexed pictures as PCX and makes such pictures from binary PPM data. picture_from_ppm
 * gives each new colour the next palette index; write_pcx codes the indices and appends the
 * palette. Only write_pcx caps the width and height, so it can still refuse a picture that
 * picture_from_ppm accepted.
 */
#include "pcx_file.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

std::string write_pcx(const pcx_picture &picture)
{
	const int w = picture.width, h = picture.height;
	if (w < 1 || h < 1 || w > 32767 || h > 32767)
		throw std::invalid_argument("pcx: picture size out of range");
	if (picture.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
		throw std::invalid_argument("pcx: pixel count does not match the size");

	std::string out;
	out.push_back(10); // manufacturer
	out.push_back(5);  // version
	out.push_back(1);  // run-length encoding
	out.push_back(8);  // bits per pixel
	put_le16(out, 0);
	put_le16(out, 0);
	// The header holds the last column and row, not the size: width 320 is stored as 319.
	put_le16(out, w - 1);
	put_le16(out, h - 1);
	put_le16(out, 72);
	put_le16(out, 72);
	out.append(48, '\0');
	out.push_back(0);  // reserved
	out.push_back(1);  // planes
	put_le16(out, w);     // bytes per line
	put_le16(out, 1);     // palette kind: colour
	out.append(58, '\0');

	for (int y = 0; y < h; ++y) {
		const uint8_t *row = picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
		for (int x = 0; x < w;) {
			int n = 1;
			// A count has six bits, so 100 equal pixels become runs of 63 and 37.
			while (x + n < w && n < 63 && row[x + n] == row[x])
				++n;
			// A byte from 0xC0 up reads as a count, so a lone pixel that high needs a count of 1:
			// 5 5 5 200 becomes C3 05 C1 C8.
			if (n > 1 || row[x] >= 0xC0)
				out.push_back(static_cast<char>(0xC0 | n));
			out.push_back(static_cast<char>(row[x]));
			x += n;
		}
	}
	out.push_back(12);
	out.append(reinterpret_cast<const char *>(picture.palette.data()), picture.palette.size());
	return out;
}

pcx_picture picture_from_ppm(const std::string &ppm)
{
	std::istringstream in(ppm);
	std::string magic;
	int w = 0, h = 0, maxval = 0;
	in >> magic >> w >> h >> maxval;
	if (!in || magic != "P6" || maxval != 255 || w < 1 || h < 1)
		throw std::invalid_argument("ppm: not a binary PPM with maxval 255");
	// No more than one byte may be skipped, as a sample can itself have the value of a space or
	// newline.
	in.get(); // the one whitespace byte before the samples
	const std::size_t start = static_cast<std::size_t>(in.tellg());
	const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
	if (ppm.size() < start + count * 3)
		throw std::invalid_argument("ppm: too few samples");

	pcx_picture pic;
	pic.width = w;
	pic.height = h;
	pic.pixels.resize(count);
	std::map<uint32_t, int> index;
	for (std::size_t i = 0; i < count; ++i) {
		const auto *rgb = reinterpret_cast<const uint8_t *>(ppm.data() + start + i * 3);
		uint32_t key = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
		// The size is taken before the insertion, so a new colour gets the next free index and a
		// known one keeps its own. The 257th colour gets 256 and throws.
		auto [it, added] = index.emplace(key, static_cast<int>(index.size()));
		if (added) {
			if (it->second > 255)
				throw std::invalid_argument("ppm: more than 256 colours");
			for (int c = 0; c < 3; ++c)
				pic.palette[static_cast<std::size_t>(it->second) * 3 + c] = rgb[c];
		}
		pic.pixels[i] = static_cast<uint8_t>(it->second);
	}
	return pic;
}

} // namespace qtools
