#pragma once
// Pictures in the IFF interchange format: one "FORM" of type "PBM " (a byte per pixel) or
// "ILBM" (bit planes, up to 8), with a BMHD header, a CMAP palette, a BODY (plain or ByteRun1)
// and optionally DLTA deltas. The result is a plain 8-bit bitmap, its 6-bit palette and the
// picture's transparent colour. Failures are numbered codes with fixed texts.
#include <cstdint>

#include "graphics/gr.h"

enum iff_error {
	IFF_NO_ERROR = 0,
	IFF_NO_MEM = 1,
	IFF_UNKNOWN_FORM = 2,
	IFF_NOT_IFF = 3,
	IFF_NO_FILE = 4,
	IFF_BAD_BM_TYPE = 5,
	IFF_CORRUPT = 6,
	IFF_FORM_ANIM = 7,
	IFF_FORM_BITMAP = 8,
	IFF_TOO_MANY_BMS = 9,
	IFF_UNKNOWN_MASK = 10,
	IFF_READ_ERROR = 11,
	IFF_BM_MISMATCH = 12,
};

// Pictures of more pixels than this are refused as too big for memory (code 1).
constexpr long IFF_MAX_PIXELS = 1L << 24;

// Set by every BMHD read: the transparent colour's low byte, and 1 when the picture masks with a
// transparent colour (masking 2), else 0.
extern int iff_transparent_color;
extern int iff_has_transparency;

// Reads a picture. bm's data pointer is cleared first (what it held is not freed); on success
// bm is a plain BM_LINEAR bitmap of the picture's size at (0, 0) with its own buffer, row size
// = width, flags 0, handle 0, and palette (768 bytes, when given) gets the 6-bit palette.
// bitmap_type is BM_LINEAR, the only kind made. A file that ends inside a BMHD is fatal with
// the file layer's message.
int iff_read_bitmap(const char *ifilename, grs_bitmap *bm, int bitmap_type, uint8_t *palette);
// The text of a code 0 to 11; any other code (12 has no text) gives an empty text.
const char *iff_errormsg(int error_number);
