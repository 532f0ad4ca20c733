#pragma once
// What the pilot's three files share (the pilot file ".plr", its options file ".plx" and the
// netgame profile ".ngp"): their names beside the callsign, the most a reader takes of one, and
// how the two text files read a number.
#include <cstddef>
#include <string>

// Far above the largest file a writer makes.
constexpr std::size_t MAX_PILOT_FILE = 1 << 20;

// "%.8s" of the callsign with the extension (".plr", ".plx", ".ngp"), under "Players/" with
// "-use_players_dir", into out (size bytes); false when the callsign is not a plain file name.
bool pilot_file_name(char *out, std::size_t size, const char *ext);
// The file name with its last four characters replaced: the name of a sibling file, or of the
// temporary file a writer fills first.
std::string pilot_file_with_ending(const char *name, const char *ending);
// A decimal number as the readers take it: white space, a sign, digits; 0 without digits.
// Values beyond 32 bits saturate rather than wrap.
long pilot_file_decimal(const char *text);
