/*
 * Turns lines into the bytes of a text table, scrambling them byte by byte if asked. Entries with
 * line feeds need escape_text_entry first, since write_text_table refuses a raw one; a carriage
 * return is not escaped and is refused too. A refusal drops the whole table, not just the line.
 */
#include "text_table.h"

namespace qtools {

static uint8_t rotate_left(uint8_t v)
{
	return static_cast<uint8_t>((v << 1) | (v >> 7));
}

static uint8_t rotate_right(uint8_t v)
{
	return static_cast<uint8_t>((v >> 1) | (v << 7));
}

// Unscrambling rotates left, combines with the key and rotates left again; this undoes it.
uint8_t scramble_text_byte(uint8_t b, uint8_t key)
{
	// With key 0x5B, 0x41 rotates to 0xA0, becomes 0xFB and rotates to 0xFD.
	return rotate_right(static_cast<uint8_t>(rotate_right(b) ^ key));
}

uint8_t unscramble_text_byte(uint8_t b, uint8_t key)
{
	return rotate_left(static_cast<uint8_t>(rotate_left(b) ^ key));
}

std::string escape_text_entry(const std::string &entry)
{
	std::string out;
	for (char c : entry) {
		switch (c) {
		case '\n':
			out += "\\n";
			break;
		case '\t':
			out += "\\t";
			break;
		case '\\':
			out += "\\\\";
			break;
		default:
			out += c;
		}
	}
	return out;
}

std::optional<std::string> write_text_table(const std::vector<std::string> &lines, const text_table_options &options)
{
	std::string out;
	for (std::size_t i = 0; i < lines.size(); ++i) {
		for (char c : lines[i]) {
			if (c == '\n' || c == '\r')
				return std::nullopt;
			if (!options.scrambled) {
				out += c;
				continue;
			}
			uint8_t s = scramble_text_byte(static_cast<uint8_t>(c), options.key);
			// Line feeds stay unscrambled as line ends, so no scrambled byte may look like one.
			// With key 0x5B the bytes refused here are 0x9E and 0xB6.
			if (s == '\n' || s == 0)
				return std::nullopt;
			out += static_cast<char>(s);
		}
		if (i + 1 < lines.size() || options.final_line_feed) {
			if (options.crlf)
				out += options.scrambled ? static_cast<char>(scramble_text_byte('\r', options.key)) : '\r';
			out += '\n';
		}
	}
	return out;
}

std::vector<std::string> numbered_text_lines(int count, const std::string &prefix)
{
	std::vector<std::string> lines;
	for (int i = 0; i < count; ++i)
		lines.push_back(prefix + std::to_string(i));
	return lines;
}

} // namespace qtools
