/*
 * Builds a sound table in one pass, with headers going to the output and samples to a side buffer
 * that is appended last. write_sound_archive puts an eight-byte head in front, and the entries
 * kept in the result feed the manifest. Overrides change what a header or the count says but not
 * the entries.
 */
#include "sound_writer.h"

#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

sound_result write_sound_table(const std::vector<sound_sample> &sounds, std::size_t table_position,
                               const sound_options &options)
{
	sound_result result;
	std::string &out = result.bytes;
	put_le32(out, static_cast<uint32_t>(options.count ? *options.count : static_cast<int32_t>(sounds.size())));
	// Must follow the count, whose bytes out.size() includes. In an archive of two sounds it is 8
	// + 4 + 2 * 20 = 52.
	const std::size_t data_base = table_position + out.size() + SOUND_HEADER_SIZE * sounds.size();
	std::string data;
	int index = 0;
	for (const sound_sample &s : sounds) {
		if (s.name.empty() || s.name.size() > 8 || s.name.find('\0') != std::string::npos)
			throw std::invalid_argument("sound name must have 1 to 8 characters: \"" + s.name + "\"");
		const auto offset = static_cast<int32_t>(data.size());
		const auto length = static_cast<int32_t>(s.samples.size());
		std::string name = s.name;
		name.resize(8, '\0');
		out += name;
		put_le32(out, static_cast<uint32_t>(s.length ? *s.length : length));
		put_le32(out, static_cast<uint32_t>(length));
		put_le32(out, static_cast<uint32_t>(s.data_offset ? *s.data_offset : offset));
		result.entries.push_back({index++, s.name, length, static_cast<int32_t>(data_base + offset), s.samples});
		data.append(s.samples.begin(), s.samples.end());
	}
	out += data;
	return result;
}

sound_result write_sound_archive(const std::vector<sound_sample> &sounds, const sound_options &options)
{
	std::string head = "QSND";
	put_le32(head, 1);
	// The head's size is passed before the head is prepended, so the entries' file offsets already
	// allow for it.
	sound_result result = write_sound_table(sounds, head.size(), options);
	result.bytes = head + result.bytes;
	return result;
}

std::string sound_result::manifest() const
{
	std::string out = "sounds " + std::to_string(entries.size()) + "\n";
	for (const sound_entry &e : entries)
		out += std::to_string(e.index) + " " + e.name + " " + std::to_string(e.length) + " " +
		       std::to_string(e.file_offset) + "\n";
	return out;
}

std::vector<uint8_t> numbered_tone(int number, int length)
{
	std::vector<uint8_t> out(static_cast<std::size_t>(length));
	// Number 0 gives two samples of 0xC0, two of 0x40 and so on; number -2 would make this divisor
	// zero.
	const int half = number + 2;
	for (int i = 0; i < length; ++i)
		out[static_cast<std::size_t>(i)] = (i / half) % 2 ? 0x40 : 0xC0;
	return out;
}

} // namespace qtools
