/*
 * Codes each row on its own, ended by its own marker, and packs the rows behind a table of their
 * code sizes. The block functions handle the table and total and leave the pixels to the row
 * functions; a row that fails to decode fails its whole block.
 */
#include "rle_codec.h"

namespace qtools {

bytes rle_encode_row(const uint8_t *pixels, int width)
{
	bytes out;
	int i = 0;
	while (i < width) {
		int run = 1;
		while (i + run < width && pixels[i + run] == pixels[i])
			++run;
		for (int left = run; left > 0; left -= 31) {
			int piece = left < 31 ? left : 31;
			// A lone pixel of 0xE0 or more would read as a code, so it is written as a run of one.
			// Forty pixels of 7 become FF 07 E9 07.
			if (piece == 1 && pixels[i] < 0xE0) {
				out.push_back(pixels[i]);
			} else {
				out.push_back(static_cast<uint8_t>(0xE0 + piece));
				out.push_back(pixels[i]);
			}
		}
		i += run;
	}
	out.push_back(0xE0);
	return out;
}

std::optional<bytes> rle_decode_row(const uint8_t *code, std::size_t size, int width)
{
	bytes out;
	std::size_t i = 0;
	while (i < size) {
		uint8_t c = code[i++];
		if (c == 0xE0) {
			if (static_cast<int>(out.size()) != width)
				return std::nullopt;
			return out;
		}
		if (c < 0xE0) {
			out.push_back(c);
		} else {
			if (i == size)
				return std::nullopt;
			out.insert(out.end(), c - 0xE0, code[i++]);
		}
		// Tested after every code, so a bad row stops at most 31 pixels past width.
		if (static_cast<int>(out.size()) > width)
			return std::nullopt;
	}
	return std::nullopt;
}

static void put_le(bytes &b, std::size_t at, uint32_t v, int n)
{
	for (int k = 0; k < n; ++k)
		b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

bytes rle_encode_block(const bytes &pixels, int width, int height, bool big)
{
	const std::size_t entry = big ? 2 : 1;
	bytes block(4 + entry * height);
	for (int y = 0; y < height; ++y) {
		bytes row = rle_encode_row(pixels.data() + static_cast<std::size_t>(y) * width, width);
		// The table entry keeps only the low bytes of the size, so blocks that are not big need
		// row codes of at most 255 bytes.
		put_le(block, 4 + entry * y, static_cast<uint32_t>(row.size()), static_cast<int>(entry));
		block.insert(block.end(), row.begin(), row.end());
	}
	put_le(block, 0, static_cast<uint32_t>(block.size()), 4);
	return block;
}

std::optional<bytes> rle_decode_block(const bytes &block, int width, int height, bool big)
{
	const std::size_t entry = big ? 2 : 1;
	std::size_t pos = 4 + entry * height;
	// Must precede the reads of the total and the size table.
	if (block.size() < pos)
		return std::nullopt;
	uint32_t total = block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint32_t>(block[3]) << 24;
	if (total != block.size())
		return std::nullopt;
	bytes pixels;
	for (int y = 0; y < height; ++y) {
		std::size_t size = block[4 + entry * y] | (big ? block[5 + entry * y] << 8 : 0);
		if (pos + size > block.size())
			return std::nullopt;
		auto row = rle_decode_row(block.data() + pos, size, width);
		if (!row)
			return std::nullopt;
		pixels.insert(pixels.end(), row->begin(), row->end());
		pos += size;
	}
	return pixels;
}

} // namespace qtools
