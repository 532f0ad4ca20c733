#pragma once
// Writer of bitmap archives (".pig"), little-endian: "TPIG", version 2, the number of bitmaps,
// one 18-byte header per bitmap, then the bitmap data. A header: name (8 bytes, zero-padded,
// no terminator at 8 characters), frame byte (0x40 = animation frame, low 6 bits its number),
// width and height low bytes, a byte with width bits 8-11 low and height bits 8-11 high, flags,
// average colour, and the data offset (s32) counted from the end of the headers. Plain data is
// width x height bytes; run-length data is a coded block (see rle_codec.h) whose first s32 is
// its whole size.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

constexpr int PIG_HEADER_SIZE = 18;
// Header flags the writer sets itself for coded bitmaps.
constexpr uint8_t PIG_FLAG_RLE = 0x08;
constexpr uint8_t PIG_FLAG_RLE_BIG = 0x20;

enum class pig_coding { plain, rle, rle_big };

struct pig_bitmap {
	std::string name;  // 1 to 8 characters
	int frame = -1;    // animation frame 0 to 63, or -1 for a still bitmap
	int width = 0, height = 0;  // 0 to 4095
	uint8_t flags = 0;          // written as given, plus the coding bits
	uint8_t avg_color = 0;
	std::vector<uint8_t> pixels;  // width x height, row by row, as the bitmap is shown
	pig_coding coding = pig_coding::plain;
	std::optional<int32_t> data_offset = std::nullopt;  // written instead of the real offset (bad-input fixtures)
};

struct pig_options {
	// Store colours 0 and 255 exchanged, as archives of a few exact lengths do.
	bool swapped_colors = false;
	// Zero bytes appended until the archive is this long (0: none). Throws when it is longer.
	std::size_t pad_to = 0;
	// Written instead of the number of bitmaps (bad-input fixtures).
	std::optional<int32_t> count = std::nullopt;
};

// What the writer put in the archive, one entry per bitmap in table order.
struct pig_entry {
	int index;                    // 1 for the first bitmap
	std::string registered_name;  // "name" or "name#frame"
	int width, height;
	uint8_t flags;  // as written
	uint8_t avg_color;
	int32_t file_offset;  // where its data starts in the file
	int32_t data_size;    // bytes of its data (a coded block's stated size)
	std::vector<uint8_t> pixels;  // as shown
};

struct pig_result {
	std::string bytes;
	std::vector<pig_entry> entries;
	// "bitmaps N", then "INDEX NAME WxH FLAGS AVG OFFSET SIZE" per bitmap.
	std::string manifest() const;
};

// Throws std::invalid_argument for a name, size, frame or pixel count that does not fit.
pig_result write_pig(const std::vector<pig_bitmap> &bitmaps, const pig_options &options = {});

// Pieces shared with the writer of the first game's archive: the checks of a bitmap (sizes up to
// max_size; throws std::invalid_argument), its flags with the coding bits, its name padded to 8
// bytes followed by the frame byte, and the name it is registered under.
void check_pig_bitmap(const pig_bitmap &b, int max_size);
uint8_t pig_stored_flags(const pig_bitmap &b);
std::string pig_name_and_frame(const pig_bitmap &b);
std::string pig_registered_name(const pig_bitmap &b);

// A bitmap's data as the archive stores it (plain or coded), with 0 and 255 exchanged when
// swapped. Throws std::invalid_argument for a coded row too long for its size table.
std::string pig_bitmap_data(const pig_bitmap &b, bool swapped);

// A width x height picture whose pixels follow from the seed, with runs, lone pixels, and
// values at and above 0xE0 so that coding has work to do; 0 and 255 appear too.
std::vector<uint8_t> pattern_pixels(int width, int height, int seed);

// Bitmap flags as the archive stores them.
constexpr uint8_t PIG_FLAG_TRANSPARENT = 0x01;
constexpr uint8_t PIG_FLAG_SUPER_TRANSPARENT = 0x02;

// A square grate: bars of colour `bar` on every row and column that is a multiple of `period`,
// holes (255) between them, flagged transparent. grate_hole says which pixels are holes.
pig_bitmap grate_bitmap(const std::string &name, int size, int period, uint8_t bar);
bool grate_hole(int period, int row, int column);
// A square super-transparent overlay: a frame of colour `frame` one pixel wide, inside it a
// block of 254 (cut through the base) over the middle half, 255 (the base shows) elsewhere; the
// top-left quarter of the frame is colour frame + 1, so that a turn of the overlay shows.
pig_bitmap super_overlay_bitmap(const std::string &name, int size, uint8_t frame);

} // namespace qtools
