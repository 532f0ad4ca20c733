#pragma once
// Writer for game text tables: one entry per line, plain (".tex") or scrambled (".txb"). In
// the scrambled form every byte but the line ends is scrambled with our constant, or another one
// (data files made elsewhere need not use ours).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

// Our scrambling constant, repeated here on purpose: the writer shares no header with the
// reader, and the tests check by round trip that both agree.
constexpr uint8_t TEXT_SCRAMBLE_KEY = 0x5B;

uint8_t scramble_text_byte(uint8_t b, uint8_t key = TEXT_SCRAMBLE_KEY);
uint8_t unscramble_text_byte(uint8_t b, uint8_t key = TEXT_SCRAMBLE_KEY);

struct text_table_options {
	bool scrambled = false;
	bool crlf = false;            // end lines with CR LF; only the line feed is left unscrambled
	bool final_line_feed = true;  // end the last line with a line end too
	uint8_t key = TEXT_SCRAMBLE_KEY;  // the scrambling constant
};

// The entry as a file line holds it: line feed, tab and backslash become "\n", "\t", "\\".
std::string escape_text_entry(const std::string &entry);

// The file bytes for lines as they stand in the file (already escaped). Empty when a
// scrambled line holds a byte that would scramble to a line feed or a zero, or when any line
// holds a line feed or a carriage return of its own.
std::optional<std::string> write_text_table(const std::vector<std::string> &lines, const text_table_options &options);

// Lines "<prefix><n>" for n from 0, the usual test table.
std::vector<std::string> numbered_text_lines(int count, const std::string &prefix = "text ");

} // namespace qtools
