#pragma once
// Writer of the first game's bitmap archive, little-endian, told apart by its total length.
// At the data start D: the number of bitmaps B (s32), the number of sounds S (s32), B bitmap
// headers of 17 bytes (name 8 bytes zero-padded, frame byte (0x40 = animation frame, low 6 bits
// its number), width u8, height u8, flags u8, average colour u8, data offset s32), S sound
// headers of 20 bytes (name 8 bytes, length s32, length again s32, data offset s32), then the
// data, offsets counted from D + 8 + 17 B + 20 S. Bitmap data is as in the second game's
// archive: width x height bytes, or a run-length block whose first s32 is its size.
// Archives of the lengths in q1_lengths_at_zero start with the counts (D = 0); all others start
// with D (s32) and hold at offset 8 a table of 800 s16, the bitmap number of each texture
// number. Those of the lengths in q1_swapped_lengths store colours 0 and 255 exchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pig_writer.h"

namespace qtools {

constexpr std::size_t q1_lengths_at_zero[] = {2509799, 2529454, 4520145, 5092871, 7640220};
constexpr std::size_t q1_lengths_with_start[] = {2714487, 3975533, 4920305, 5039735};
constexpr std::size_t q1_swapped_lengths[] = {2714487, 3975533};
constexpr int Q1_PIG_HEADER_SIZE = 17;
constexpr int Q1_SOUND_HEADER_SIZE = 20;
constexpr int Q1_TEXTURE_TABLE_ENTRIES = 800;
// Where the texture table lies in archives that start with D.
constexpr int Q1_TEXTURE_TABLE_OFFSET = 8;

struct q1_sound {
	std::string name;  // 1 to 8 characters
	int length = 0;    // bytes of (silent) data
};

struct q1_pig_options {
	// Where the counts begin. Archives of a length that starts with the counts need 0; any
	// other needs room for the texture table before it (D >= 8 + 1600). Unset: 0 when pad_to is
	// a length that starts with the counts, else just past the texture table.
	std::optional<int32_t> data_start = std::nullopt;
	// Entry t: the bitmap number (1 for the first bitmap) of texture number t; the rest are 0.
	std::vector<int16_t> textures;
	std::vector<q1_sound> sounds;
	// Zero bytes appended until the archive is this long (0: none). Throws when it is longer.
	std::size_t pad_to = 0;
	// Store 0 and 255 exchanged; unset: exactly when pad_to is one of q1_swapped_lengths.
	std::optional<bool> swapped_colors = std::nullopt;
	// Written instead of the real counts, and of the D the file starts with (bad-input fixtures).
	std::optional<int32_t> bitmap_count = std::nullopt, sound_count = std::nullopt, stated_start = std::nullopt;
};

// What the writer put in the archive, one entry per bitmap in header order.
struct q1_pig_entry {
	int index;                    // 1 for the first bitmap
	std::string registered_name;  // "name" or "name#frame"
	int width, height;
	uint8_t flags;  // as written (with the coding bits)
	uint8_t avg_color;
	bool frame;               // an animation frame
	int32_t file_offset;      // where its data starts in the file
	int32_t data_size;        // bytes of its data (a coded block's stated size)
	std::vector<uint8_t> pixels;  // as shown (not exchanged)
};

struct q1_pig_result {
	std::string bytes;
	int32_t data_start;
	bool swapped;
	std::vector<q1_pig_entry> entries;
	// "length L start D swapped S bitmaps B", then "INDEX NAME WxH FLAGS AVG OFFSET SIZE".
	std::string manifest() const;
};

// Bitmaps of at most 255 x 255 (the headers hold one byte each); pig_bitmap's data_offset,
// when set, is written instead of the real offset. Throws std::invalid_argument for what does
// not fit.
q1_pig_result write_q1_pig(const std::vector<pig_bitmap> &bitmaps, const q1_pig_options &options = {});

} // namespace qtools
