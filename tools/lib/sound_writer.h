#pragma once
// Writer of sound archives (".s11", ".s22"), little-endian: "QSND", version 1, then a sound
// table: the number of sounds, one 20-byte header per sound (name, 8 bytes zero-padded with no
// terminator at 8 characters; length s32; a second length s32; data offset s32 counted from the
// end of the headers), then the samples, 8-bit unsigned mono. Demo game data carries the same
// table at a position of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

constexpr int SOUND_HEADER_SIZE = 20;

struct sound_sample {
	std::string name;  // 1 to 8 characters
	std::vector<uint8_t> samples;
	std::optional<int32_t> length = std::nullopt;       // written instead of the real length (bad-input fixtures)
	std::optional<int32_t> data_offset = std::nullopt;  // written instead of the real offset
};

struct sound_options {
	std::optional<int32_t> count = std::nullopt;  // written instead of the number of sounds
};

// What the writer put in the file, one entry per sound in table order.
struct sound_entry {
	int index;  // 0 for the first sound
	std::string name;
	int32_t length;
	int32_t file_offset;  // where its samples start in the whole file
	std::vector<uint8_t> samples;
};

struct sound_result {
	std::string bytes;
	std::vector<sound_entry> entries;
	// "sounds N", then "INDEX NAME LENGTH OFFSET" per sound.
	std::string manifest() const;
};

// The archive. Throws std::invalid_argument for a name that does not fit.
sound_result write_sound_archive(const std::vector<sound_sample> &sounds, const sound_options &options = {});
// The table alone, for a file that places it at `table_position`; the manifest's offsets count
// from the start of that file.
sound_result write_sound_table(const std::vector<sound_sample> &sounds, std::size_t table_position,
                               const sound_options &options = {});

// A square wave of `length` samples whose half-period is number + 2 samples, so that each
// sound is recognisable by its pitch.
std::vector<uint8_t> numbered_tone(int number, int length);

} // namespace qtools
