/*
 * Builds the archive front to back in one string, while the bitmap and sound data grow in a second
 * one that is appended last, since all headers come before all data. The second string's size at
 * each item is that item's offset. The same pass records what was really written in the result's
 * entries, and manifest() prints those.
 */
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
	// With no start given, a pad_to of 2509799 makes D 0, and one not in that list makes it 8 + 2
	// * 800 = 1608.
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
		// D is at least table_end here, so this only adds zeros between the table and the counts
		// and never cuts the table.
		out.resize(static_cast<std::size_t>(d), '\0');
	}
	put_le32(out, static_cast<uint32_t>(options.bitmap_count ? *options.bitmap_count : static_cast<int32_t>(bitmaps.size())));
	put_le32(out, static_cast<uint32_t>(options.sound_count ? *options.sound_count : static_cast<int32_t>(options.sounds.size())));
	// Taken after the counts are written, so it is where the data will start: with D = 1608, two
	// bitmaps and one sound it is 1616 + 34 + 20 = 1670. It holds only while each header below
	// fills exactly its stated size.
	const std::size_t data_base = out.size() + Q1_PIG_HEADER_SIZE * bitmaps.size() + Q1_SOUND_HEADER_SIZE * options.sounds.size();

	std::string data;
	int index = 1;
	for (const pig_bitmap &b : bitmaps) {
		check_pig_bitmap(b, 255);
		const std::string stored = pig_bitmap_data(b, result.swapped);
		const auto offset = static_cast<int32_t>(data.size());
		const uint8_t flags = pig_stored_flags(b);
		out += pig_name_and_frame(b);
		out += static_cast<char>(b.width);
		out += static_cast<char>(b.height);
		out += static_cast<char>(flags);
		out += static_cast<char>(b.avg_color);
		// An override changes only the header; the entry below keeps the real offset, made
		// absolute by adding data_base.
		put_le32(out, static_cast<uint32_t>(b.data_offset ? *b.data_offset : offset));
		result.entries.push_back({index++, pig_registered_name(b), b.width, b.height,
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
		// 0x80 is the middle of the unsigned 8-bit range, which plays as silence.
		data.append(static_cast<std::size_t>(s.length), '\x80');
	}
	out += data;
	if (options.pad_to) {
		// Checked first because resize would otherwise cut off the end of the data.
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
