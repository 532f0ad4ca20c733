#pragma once
// The movie's picture decoders. A frame is coded as 8 x 8 blocks; for each block a 4-bit
// encoding from the decoding map (one byte per pair of blocks, low nibble the left block) says
// how the data stream makes it: copied from the present or the other frame buffer, kept,
// painted from two or four colours with a bit pattern, raw pixels, one colour or a
// checkerboard. 8-bit frames hold palette indices, 16-bit frames little-endian words.
// Logs through the console.
#include <cstdint>

// The two frame buffers of one movie, width x height pixels each (multiples of 8), rows
// width pixels apart: the frame being decoded and the other one.
struct mve_frame_buffers {
	void *target;
	const void *other;
	int width, height;
};

// Decodes one frame into the target. The map must hold a byte for every pair of blocks. Data
// that runs out stops the frame: the blocks not reached keep their pixels, as do blocks that
// would copy from outside their source buffer.
void decodeFrame8(const mve_frame_buffers &frame, const uint8_t *map, int map_len, const uint8_t *data, int len);
// The same for 16-bit pixels; the data's first word is the offset of the motion stream, which
// must lie inside the data (else nothing is decoded).
void decodeFrame16(const mve_frame_buffers &frame, const uint8_t *map, int map_len, const uint8_t *data, int len);

// The map bytes a frame of that size needs.
int mve_map_bytes_needed(int width, int height);
