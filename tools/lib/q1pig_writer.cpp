#include "q1pig_writer.h"

#include <algorithm>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

namespace {

bool listed(const std::size_t *begin, const std::size_t *end, std::size_t length)
{
	return std::find(begin, end, length) != end;
}

void check(const pig_bitmap &b)
{
	if (b.name.empty() || b.name.size() > 8 || b.name.find('\0') != std::string::npos)
		throw std::invalid_argument("bitmap name must have 1 to 8 characters: \"" + b.name + "\"");
	if (b.frame < -1 || b.frame > 63)
		throw std::invalid_argument("frame number out of range: " + b.name);
	if (b.width < 0 || b.width > 255 || b.height < 0 || b.height > 255)
		throw std::invalid_argument("first-game bitmaps are at most 255 x 255: " + b.name);
	if (b.pixels.size() != static_cast<std::size_t>(b.width) * b.height)
		throw std::invalid_argument("pixel count is not width x height: " + b.name);
}

void put_name(std::string &out, const std::string &name)
{
	std::string n = name;
	n.resize(8, '\0');
	out += n;
}

} // namespace

q1_pig_result write_q1_pig(const std::vector<pig_bitmap> &bitmaps, const q1_pig_options &options)
{
	const bool at_zero = listed(std::begin(q1_lengths_at_zero), std::end(q1_lengths_at_zero), options.pad_to);
	const int32_t table_end = Q1_TEXTURE_TABLE_OFFSET + 2 * Q1_TEXTURE_TABLE_ENTRIES;
	const int32_t d = options.data_start ? *options.data_start : at_zero ? 0 : table_end;
	if (d != 0 && d < table_end)
		throw std::invalid_argument("the data start must leave room for the texture table");
	if (options.textures.size() > Q1_TEXTURE_TABLE_ENTRIES)
		throw std::invalid_argument("at most 800 texture numbers");
	if (d == 0 && !options.textures.empty())
		throw std::invalid_argument("an archive that starts with the counts has no texture table");

	q1_pig_result result;
	result.data_start = d;
	result.swapped = options.swapped_colors ? *options.swapped_colors
	                                        : listed(std::begin(q1_swapped_lengths), std::end(q1_swapped_lengths), options.pad_to);
	std::string &out = result.bytes;
	if (d != 0) {
		put_le32(out, static_cast<uint32_t>(options.stated_start ? *options.stated_start : d));
		put_le32(out, 0);
		for (int t = 0; t < Q1_TEXTURE_TABLE_ENTRIES; ++t)
			put_le16(out, static_cast<uint16_t>(t < static_cast<int>(options.textures.size()) ? options.textures[static_cast<std::size_t>(t)] : 0));
		out.resize(static_cast<std::size_t>(d), '\0');
	}
	put_le32(out, static_cast<uint32_t>(options.bitmap_count ? *options.bitmap_count : static_cast<int32_t>(bitmaps.size())));
	put_le32(out, static_cast<uint32_t>(options.sound_count ? *options.sound_count : static_cast<int32_t>(options.sounds.size())));
	const std::size_t data_base = out.size() + Q1_PIG_HEADER_SIZE * bitmaps.size() + Q1_SOUND_HEADER_SIZE * options.sounds.size();

	std::string data;
	int index = 1;
	for (const pig_bitmap &b : bitmaps) {
		check(b);
		const std::string stored = pig_bitmap_data(b, result.swapped);
		const auto offset = static_cast<int32_t>(data.size());
		uint8_t flags = b.flags;
		if (b.coding != pig_coding::plain)
			flags |= PIG_FLAG_RLE;
		if (b.coding == pig_coding::rle_big)
			flags |= PIG_FLAG_RLE_BIG;
		put_name(out, b.name);
		out += static_cast<char>(b.frame >= 0 ? 0x40 | b.frame : 0);
		out += static_cast<char>(b.width);
		out += static_cast<char>(b.height);
		out += static_cast<char>(flags);
		out += static_cast<char>(b.avg_color);
		put_le32(out, static_cast<uint32_t>(b.data_offset ? *b.data_offset : offset));
		result.entries.push_back({index++, b.frame >= 0 ? b.name + "#" + std::to_string(b.frame) : b.name, b.width, b.height,
		                          flags, b.avg_color, b.frame >= 0, static_cast<int32_t>(data_base + offset),
		                          static_cast<int32_t>(stored.size()), b.pixels});
		data += stored;
	}
	for (const q1_sound &s : options.sounds) {
		if (s.name.empty() || s.name.size() > 8 || s.length < 0)
			throw std::invalid_argument("bad sound: \"" + s.name + "\"");
		put_name(out, s.name);
		put_le32(out, static_cast<uint32_t>(s.length));
		put_le32(out, static_cast<uint32_t>(s.length));
		put_le32(out, static_cast<uint32_t>(data.size()));
		data.append(static_cast<std::size_t>(s.length), '\x80');
	}
	out += data;
	if (options.pad_to) {
		if (out.size() > options.pad_to)
			throw std::invalid_argument("archive is longer than the length to pad to");
		out.resize(options.pad_to, '\0');
	}
	return result;
}

std::string q1_pig_result::manifest() const
{
	std::string out = "length " + std::to_string(bytes.size()) + " start " + std::to_string(data_start) + " swapped " +
	                  std::to_string(swapped) + " bitmaps " + std::to_string(entries.size()) + "\n";
	for (const q1_pig_entry &e : entries)
		out += std::to_string(e.index) + " " + e.registered_name + " " + std::to_string(e.width) + "x" + std::to_string(e.height) +
		       " " + std::to_string(e.flags) + " " + std::to_string(e.avg_color) + " " + std::to_string(e.file_offset) + " " +
		       std::to_string(e.data_size) + "\n";
	return out;
}

} // namespace qtools
