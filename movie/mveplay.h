#pragma once
// Plays one movie at a time over the chunk stream: a handler per opcode, the two frame buffers
// the decoders draw into, finished frames and palettes handed to the caller's sinks, the movie's
// sound queued in a ring that the audio thread drains (the plain SDL audio device of its own
// with "-nosdlmixer", else the mixer library's post-mix hook), and frames paced by a clock. The
// caller steps it one frame at a time from its window's draw events.
// Decodes through the picture decoders and logs through the console.
#include <cstdint>

#include "movie/mvelib.h"

struct MVE_videoSpec {
	int screenWidth;   // the movie's own screen size; 0 when it gives none
	int screenHeight;
	int width;         // the frame buffers' size in pixels
	int height;
	int truecolor;     // nonzero: 16-bit pixels
};

// 0 when the movie is ready, 1 when it cannot be opened. A movie already open is only put back
// to its first chunk (the caller rewinds the stream first). The track is not used.
int MVE_rmPrepMovie(void *stream, int x, int y, int track);
// 0 when a frame was shown, 1 when the movie is over.
int MVE_rmStepMovie();
// The next step starts timing afresh, so that a pause is not caught up with.
void MVE_rmHoldMovie();
void MVE_rmEndMovie();
// Movie sound on, or off with -1; takes effect at the next movie's sound set-up.
void MVE_sndInit(int enable);
void MVE_getVideoSpec(MVE_videoSpec *spec);

// The audio thread's drain: fills len bytes of stream from the sound ring, overwriting what is
// there; leaves what the ring cannot fill as it is.
void mve_audio_callback(void *userdata, uint8_t *stream, int len);

// Where the frame pacing takes its time and its sleeps: SDL's ticks as 64-bit microseconds and
// SDL's millisecond delay, unless a test installs its own (null: back to SDL's).
struct mve_clock {
	uint64_t (*now_us)();
	void (*sleep_ms)(uint32_t ms);
};
void MVE_setClock(const mve_clock *clock);

// The DPCM decompression of an audio segment into out, which holds (L + 4) bytes for the length
// L at offset 4 of the segment; reads stop at the segment's end. Returns the bytes written.
int mveaudio_uncompress(int16_t *out, int out_bytes, const uint8_t *data, int len);
// The decompressor's 256 steps.
extern const int32_t *const audio_exp_table;

// Frames larger than this in either direction are refused.
constexpr int MVE_MAX_WIDTH = 1024;
constexpr int MVE_MAX_HEIGHT = 768;
// Frame delays are kept within these, in microseconds.
constexpr int MVE_MIN_FRAME_DELAY = 1000;
constexpr int MVE_MAX_FRAME_DELAY = 1000000;
constexpr int MVE_AUDIO_RING = 64;
