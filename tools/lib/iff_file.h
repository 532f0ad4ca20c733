#pragma once
// Writer of IFF pictures, big-endian: one "FORM" chunk (identifier, 32-bit length, data padded
// to an even length) whose data is the form type, then chunks. A picture is "PBM " (one byte
// per pixel, each row padded to an even length) or "ILBM" (per row one row of each bit plane,
// (width + 15) / 16 x 2 bytes, most significant bit first, then a mask plane row when masking
// is 1), with a 20-byte BMHD, an 8-bit CMAP and a BODY, whose rows may be ByteRun1 coded.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

struct iff_chunk {
	std::string id;    // 4 characters
	std::string data;  // written with a pad byte when odd
};

// A "FORM" of the given type holding the chunks. form_length, when given, is written instead
// of the real one (bad-input fixtures).
std::string write_iff_form(const std::string &type, const std::vector<iff_chunk> &chunks,
                           std::optional<uint32_t> form_length = std::nullopt);

enum class iff_kind { pbm, ilbm };

struct iff_picture {
	iff_kind kind = iff_kind::ilbm;
	int width = 0, height = 0;  // 1 to 65535
	int planes = 8;             // ILBM: 1 to 8, and every index below 1 << planes
	int masking = 0;            // 0 none, 1 a mask plane (ILBM), 2 a transparent colour
	int transparent_color = 0;
	bool compressed = true;     // ByteRun1, each plane row (or PBM row) on its own
	std::vector<uint8_t> pixels;              // width x height indices, rows from the top
	std::vector<uint8_t> mask;                // masking 1: width x height, nonzero opaque; empty all opaque
	std::vector<std::array<uint8_t, 3>> colors;  // the CMAP, 8-bit red, green, blue; empty for none
};

// The pieces of a picture, for fixtures that rearrange them.
std::string iff_bmhd(const iff_picture &p);
std::string iff_cmap(const iff_picture &p);
std::string iff_body(const iff_picture &p);

// FORM with BMHD, CMAP (when there are colours) and BODY. Throws std::invalid_argument for
// sizes, plane counts, masking or pixels that do not fit.
std::string write_iff(const iff_picture &p);

// ByteRun1 of one row: runs of 3 to 128 equal bytes as (1 - n, byte), the rest as literal
// groups of up to 128 (n - 1, bytes).
std::string byterun1_encode(const std::string &row);

} // namespace qtools
