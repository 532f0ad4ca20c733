#pragma once
// 8-bit run-length PCX pictures (version 5, one plane) with their 256-colour palette. Failures
// are numbered codes with fixed texts, which callers log or show.
#include <cstdint>

#include "graphics/gr.h"

enum pcx_error {
	PCX_ERROR_NONE = 0,
	PCX_ERROR_OPENING = 1,
	PCX_ERROR_NO_HEADER = 2,
	PCX_ERROR_WRONG_VERSION = 3,
	PCX_ERROR_READING = 4,
	PCX_ERROR_NO_PALETTE = 5,
	PCX_ERROR_WRITING = 6,
};

// Reads a picture into bm. With bitmap_type BM_LINEAR and a bitmap without pixels, bm becomes a
// plain bitmap of the picture's size with its own buffer. A plain bitmap gets the pixels at its
// row size, any other bitmap pixel by pixel through gr_bm_pixel; pixels outside bm are dropped.
// A palette buffer (768 bytes) gets the picture's palette as 6-bit values; it is left as it was
// when the file has no palette tag. A short read inside the 128-byte header is fatal.
int pcx_read_bitmap(const char *filename, grs_bitmap *bm, int bitmap_type, uint8_t *palette);
// The text of a code 0 to 6; any other code gives the text of the nearest one.
const char *pcx_errormsg(int error_number);
