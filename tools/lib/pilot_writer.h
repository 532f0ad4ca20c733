#pragma once
// Writer of pilot files in every version the game reads (17 to 24, and later numbers laid out as
// 24), with the list of the file's multi-byte numbers so that a whole file can be rewritten in
// the other byte order.
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qtools {

// What a version holds beyond version 17's fields.
struct pilot_version_traits {
	int version;
	bool reserved_after_guided;  // the byte after the guided-missile flag
	int second_filler;           // 60 or 120 bytes after the mouse row
	bool second_control_type;
	bool lifetime_counts;
	bool integrity;
	bool guidebot_name;
	bool joystick_name;
};
pilot_version_traits pilot_version(int version);

// The manifest of one pilot file: every stored field.
struct pilot_values {
	int difficulty = 0, auto_level = 0, reticle_shown = 1, cockpit = 0;
	int missile_view = 0, headlight = 0, guided_main_view = 0;
	std::vector<std::pair<std::string, int>> highest;  // mission short name (9 bytes with NUL), level
	std::array<std::string, 4> macros;                 // 35 bytes each with NUL
	std::array<std::array<uint8_t, 60>, 3> keys{};     // keyboard, joystick, mouse
	int control_type = 0, second_control_type = 0;
	std::array<uint8_t, 11> primary{}, secondary{};
	int32_t view_left = 0, view_right = 0, kills = 0, killed = 0;
	bool own_integrity = false;  // write `integrity` instead of the right value
	int32_t integrity = 0;
	std::string guidebot;        // written with its NUL
	std::string joystick = "DOS joystick";
	std::optional<int16_t> count_override;  // the count field's value instead of the entries'
};

// The game's lifetime integrity value of the two counts.
int32_t pilot_lifetime_checksum(int32_t kills, int32_t killed);

// A pilot with every field unlike a new pilot's.
pilot_values sample_pilot();

struct pilot_file {
	std::string bytes;
	std::vector<std::pair<std::size_t, int>> numbers;  // offset and size of each multi-byte number after the magic
};
pilot_file write_pilot_file(const pilot_values &v, int version);
// The same file with every multi-byte number after the magic in the other byte order.
std::string swap_pilot_file(const pilot_file &f);

} // namespace qtools

namespace qtools {

// A pilot options file in the game's layout, every section with values unlike a new pilot's,
// with the line ends given.
std::string sample_pilot_options(const std::string &line_end = "\n");
// A netgame profile with every key.
std::string sample_netgame_profile();

} // namespace qtools
