#pragma once
// Writer of MVE movies, our own description of the format: a 26-byte header, then chunks
// ({u16 length, u16 type, body}) of segments ({u16 length, u8 opcode, u8 version, data}).
// Pictures are coded as 8 x 8 blocks, each by one of 16 encodings named in a decoding map of a
// nibble per block; the writer keeps its own model of the two frame buffers a player decodes
// into, so it knows what every frame will show. Two modes:
//  - lossless: each block takes the first encoding (in number order) that reproduces the source
//    block exactly, so the movie shows the source frames;
//  - coverage: each block is forced to an encoding from a seeded sequence that visits all 16,
//    with a seeded payload that meets the selector of each layout of the encoding.
// Sound is queued per frame: DPCM-compressed or plain samples, or silence.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qtools {

// The container, for movies made segment by segment.
struct mve_segment {
	uint8_t opcode, version;
	std::string data;
};
// The 26-byte header; its last word is 0x1133 in a good file.
std::string mve_header(uint16_t third_word = 0x1133);
std::string mve_segment_bytes(const mve_segment &s);
// A chunk of the segments, then the tail bytes as they are. Throws std::invalid_argument past
// 65535 bytes.
std::string mve_chunk(uint16_t type, const std::vector<mve_segment> &segs, const std::string &tail = {});
// The header and the chunks.
std::string mve_file(const std::vector<std::vector<mve_segment>> &chunks);

// One picture: palette indices (8-bit movies) or 16-bit words, row by row.
struct mve_picture {
	int width = 0, height = 0;
	std::vector<uint16_t> pixels;
	bool operator==(const mve_picture &) const = default;
};

enum class mve_encoding_mode { coverage, lossless };

struct mve_audio_spec {
	int rate = 22050;
	bool stereo = true;
	bool sixteen = true;     // else unsigned 8-bit samples
	bool compressed = true;  // DPCM; 16-bit sound only
};

// The sound that goes with one frame: signed 16-bit samples (interleaved when stereo; 8-bit
// movies carry each as (s >> 8) + 128), or, when there are none, that many bytes of silence.
struct mve_audio_frame {
	std::vector<int16_t> samples;
	int silence_bytes = 0;
};

struct mve_movie {
	int width = 64, height = 48;  // pixels: a multiple of 16 wide, of 8 high
	bool truecolor = false;
	mve_encoding_mode mode = mve_encoding_mode::lossless;
	uint32_t seed = 1;
	std::vector<mve_picture> frames;  // lossless: what the frames show
	int coverage_frames = 0;          // coverage: how many frames
	// Coverage: the share of blocks that copy (encodings 0 to 5), the others painted, none
	// skipped; below 0, every encoding is as frequent as the others and every eighth frame has a
	// skip (encoding 6).
	double copy_share = -1;
	std::vector<uint8_t> palette;                         // 8-bit: 256 x RGB, 0 to 63
	std::map<int, std::vector<uint8_t>> palette_changes;  // the whole palette, from frame N on
	uint32_t timer_rate = 66667;                          // microseconds x subdivision per frame
	int16_t timer_subdivision = 1;
	bool screen_size = true;  // give the screen size (the frame size) with opcode 10
	std::optional<mve_audio_spec> audio;
	std::vector<mve_audio_frame> audio_frames;  // one per frame at most, from the first on
	// The container's odd cases: unknown and unhandled opcodes, a chunk of 5000 bytes, a 0xFF
	// segment in the middle of a chunk with an end-of-movie segment after it, a segment longer
	// than its chunk, and a cut last chunk in place of the end of the movie.
	bool odd_cases = false;
};

struct mve_written {
	std::string bytes;
	std::vector<mve_picture> shown;             // each frame as a player shows it
	std::vector<std::vector<uint8_t>> palettes;  // 8-bit: the palette in force at each frame
	std::vector<std::vector<uint8_t>> audio;     // what each queued sound segment plays, in order
	std::vector<std::vector<uint8_t>> encodings;  // per frame: each dispatched block's encoding
	std::vector<bool> swapped;                    // per frame: whether the buffers were swapped first
	std::string manifest;
};

// Throws std::invalid_argument for sizes the format cannot carry (a frame over 65535 bytes of
// chunk, frames of the wrong size, compressed 8-bit sound).
mve_written write_mve(const mve_movie &movie);

// The manifest's text for a movie file of that name.
std::string mve_manifest(const std::string &name, const mve_movie &movie, const mve_written &written);

// DPCM: the two first samples as they are, then one step byte per further sample; and the
// samples that decode from it (the same two predictors, one for even and one for odd samples).
struct dpcm_result {
	std::vector<uint8_t> steps;  // one per sample from the third on
	std::vector<int16_t> decoded;
};
dpcm_result dpcm_encode(const std::vector<int16_t> &samples);
// The step of one step byte.
int32_t dpcm_step(uint8_t index);

// A stable 64-bit digest (FNV-1a) the manifests give for pictures and sound.
uint64_t fnv1a(const void *data, std::size_t size);

} // namespace qtools
