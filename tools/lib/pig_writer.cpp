/*
 * Assembles a bitmap archive in memory, with a list of what went into it. write_pig goes over the
 * bitmaps once: it checks each, makes its stored data, and appends the header to the output and
 * the data to a second string, which follows the last header. The helpers rely on check_pig_bitmap
 * having run first. The count and offset overrides change only the bytes written, so the entries
 * and manifest keep the real values. The last functions draw pictures to store.
 */
#include "pig_writer.h"

#include <stdexcept>

#include "le_bytes.h"
#include "rle_codec.h"

namespace qtools {

void check_pig_bitmap(const pig_bitmap &b, int max_size)
{
	// The stored name is padded with zeros, so a zero inside it would look like its end.
	if (b.name.empty() || b.name.size() > 8 || b.name.find('\0') != std::string::npos)
		throw std::invalid_argument("bitmap name must have 1 to 8 characters: \"" + b.name + "\"");
	if (b.frame < -1 || b.frame > 63)
		throw std::invalid_argument("frame number out of range: " + b.name);
	if (b.width < 0 || b.width > max_size || b.height < 0 || b.height > max_size)
		throw std::invalid_argument("bitmap size out of range: " + b.name);
	if (b.pixels.size() != static_cast<std::size_t>(b.width) * b.height)
		throw std::invalid_argument("pixel count is not width x height: " + b.name);
}

uint8_t pig_stored_flags(const pig_bitmap &b)
{
	uint8_t flags = b.flags;
	if (b.coding != pig_coding::plain)
		flags |= PIG_FLAG_RLE;
	if (b.coding == pig_coding::rle_big)
		flags |= PIG_FLAG_RLE_BIG;
	return flags;
}

std::string pig_name_and_frame(const pig_bitmap &b)
{
	std::string out = b.name;
	out.resize(8, '\0');
	// Frame 0 becomes 0x40 and frame 5 becomes 0x45, so a first frame differs from a still bitmap,
	// which gets 0.
	out += static_cast<char>(b.frame >= 0 ? 0x40 | b.frame : 0);
	return out;
}

std::string pig_registered_name(const pig_bitmap &b)
{
	return b.frame >= 0 ? b.name + "#" + std::to_string(b.frame) : b.name;
}

std::string pig_bitmap_data(const pig_bitmap &b, bool swapped)
{
	// A copy, because write_pig still puts the pixels as shown in its entry. The exchange comes
	// before the coding, so the coder sees the stored values.
	bytes pixels = b.pixels;
	if (swapped)
		for (uint8_t &p : pixels)
			if (p == 0 || p == 255)
				p = static_cast<uint8_t>(255 - p);
	if (b.coding == pig_coding::plain)
		return std::string(pixels.begin(), pixels.end());
	const bool big = b.coding == pig_coding::rle_big;
	// A row's coded length must fit its entry in the size table, one byte or, for rle_big, two.
	// The rows are coded here just to measure them.
	for (int y = 0; y < b.height; ++y)
		if (rle_encode_row(pixels.data() + static_cast<std::size_t>(y) * b.width, b.width).size() > (big ? 65535u : 255u))
			throw std::invalid_argument("a coded row is too long for its size table: " + b.name);
	bytes block = rle_encode_block(pixels, b.width, b.height, big);
	return std::string(block.begin(), block.end());
}

pig_result write_pig(const std::vector<pig_bitmap> &bitmaps, const pig_options &options)
{
	pig_result result;
	std::string &out = result.bytes;
	out = "TPIG";
	put_le32(out, 2);
	put_le32(out, static_cast<uint32_t>(options.count ? *options.count : static_cast<int32_t>(bitmaps.size())));
	// Uses the real number of bitmaps even when options.count is set: two bitmaps give 12 + 2 * 18
	// = 48.
	const std::size_t data_base = out.size() + PIG_HEADER_SIZE * bitmaps.size();
	std::string data;
	int index = 1;
	for (const pig_bitmap &b : bitmaps) {
		check_pig_bitmap(b, 4095);
		const std::string stored = pig_bitmap_data(b, options.swapped_colors);
		const auto offset = static_cast<int32_t>(data.size());
		const uint8_t flags = pig_stored_flags(b);
		out += pig_name_and_frame(b);
		out += static_cast<char>(b.width & 0xff);
		out += static_cast<char>(b.height & 0xff);
		// Bits 8 to 11 of both sizes: width 300 (0x12C) and height 520 (0x208) give low bytes 0x2C
		// and 0x08, then 0x21 here.
		out += static_cast<char>((b.width >> 8 & 0x0f) | (b.height >> 8 & 0x0f) << 4);
		out += static_cast<char>(flags);
		out += static_cast<char>(b.avg_color);
		put_le32(out, static_cast<uint32_t>(b.data_offset ? *b.data_offset : offset));

		result.entries.push_back({index++, pig_registered_name(b), b.width,
		                          b.height, flags, b.avg_color, static_cast<int32_t>(data_base + offset),
		                          static_cast<int32_t>(stored.size()), b.pixels});
		data += stored;
	}
	out += data;
	if (options.pad_to) {
		if (out.size() > options.pad_to)
			throw std::invalid_argument("archive is longer than the length to pad to");
		out.resize(options.pad_to, '\0');
	}
	return result;
}

std::string pig_result::manifest() const
{
	std::string out = "bitmaps " + std::to_string(entries.size()) + "\n";
	for (const pig_entry &e : entries)
		out += std::to_string(e.index) + " " + e.registered_name + " " + std::to_string(e.width) + "x" +
		       std::to_string(e.height) + " " + std::to_string(e.flags) + " " + std::to_string(e.avg_color) + " " +
		       std::to_string(e.file_offset) + " " + std::to_string(e.data_size) + "\n";
	return out;
}

std::vector<uint8_t> pattern_pixels(int width, int height, int seed)
{
	std::vector<uint8_t> p(static_cast<std::size_t>(width) * height);
	uint32_t state = 2166136261u ^ static_cast<uint32_t>(seed);
	for (std::size_t i = 0; i < p.size();) {
		state = state * 1103515245u + 12345u;
		// The low bits of such a generator repeat in short cycles, so they are dropped.
		const uint32_t r = state >> 8;
		// A run of 1 to 40 of one value: values above 0xE0, 0 and 255 come up often.
		const std::size_t run = 1 + r % 40;
		static constexpr uint8_t special[] = {0, 255, 0xE0, 0xFE, 0xE7};
		const uint8_t value = (r >> 6) % 4 == 0 ? special[(r >> 9) % 5] : static_cast<uint8_t>(r >> 12);
		// The last run is cut at the end of the picture; runs may cross row ends.
		for (std::size_t k = 0; k < run && i < p.size(); ++k)
			p[i++] = value;
	}
	return p;
}

bool grate_hole(int period, int row, int column)
{
	return row % period != 0 && column % period != 0;
}

pig_bitmap grate_bitmap(const std::string &name, int size, int period, uint8_t bar)
{
	// Period 1 would leave no holes, and 0 would divide by zero in grate_hole.
	if (period < 2)
		throw std::invalid_argument("grate period below 2");
	pig_bitmap b{.name = name, .width = size, .height = size, .flags = PIG_FLAG_TRANSPARENT, .avg_color = bar, .pixels = {}};
	b.pixels.resize(static_cast<std::size_t>(size) * size);
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x)
			b.pixels[static_cast<std::size_t>(y) * size + x] = grate_hole(period, y, x) ? 255 : bar;
	return b;
}

pig_bitmap super_overlay_bitmap(const std::string &name, int size, uint8_t frame)
{
	// frame + 1 is drawn too and must not reach 254 or 255, which mark the block and the
	// see-through part.
	if (frame >= 253)
		throw std::invalid_argument("overlay frame colour must stay below 253");
	pig_bitmap b{.name = name, .width = size, .height = size, .flags = PIG_FLAG_SUPER_TRANSPARENT, .avg_color = frame, .pixels = {}};
	b.pixels.resize(static_cast<std::size_t>(size) * size);
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x) {
			uint8_t c = 255;
			// The edge is tested first because in a small picture the middle block reaches it: at
			// size 3, size / 4 is 0. At size 16 the block spans 4 to 11.
			if (y == 0 || x == 0 || y == size - 1 || x == size - 1)
				c = y < size / 2 && x < size / 2 ? frame + 1 : frame;
			else if (y >= size / 4 && y < size - size / 4 && x >= size / 4 && x < size - size / 4)
				c = 254;
			b.pixels[static_cast<std::size_t>(y) * size + x] = c;
		}
	return b;
}

} // namespace qtools
