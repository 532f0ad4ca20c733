#pragma once
// An independent run-length coder for bitmap rows and blocks, for checking the engine's.
// Row code: 0x00 to 0xDF one pixel; 0xE0 end of row; 0xE1 to 0xFF a run of (byte & 0x1F)
// copies of the next byte. Block: s32 total size (header included), a size per row (u8, or
// u16 for "big" blocks), then the rows' codes; little-endian.
#include <cstdint>
#include <optional>
#include <vector>

namespace qtools {

using bytes = std::vector<uint8_t>;

// Maximal runs cut into pieces of at most 31; a piece of one pixel below 0xE0 is the pixel.
bytes rle_encode_row(const uint8_t *pixels, int width);
// Exactly width pixels and an end byte, or nothing.
std::optional<bytes> rle_decode_row(const uint8_t *code, std::size_t size, int width);
// Rows of width pixels, taken at a stride of width.
bytes rle_encode_block(const bytes &pixels, int width, int height, bool big);
std::optional<bytes> rle_decode_block(const bytes &block, int width, int height, bool big);

} // namespace qtools
