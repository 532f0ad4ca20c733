#pragma once
// Movie files: a 26-byte header, then chunks, each a run of opcode segments handed to the
// handler registered for the opcode. The container knows nothing of what the opcodes mean (the
// player registers the handlers) and reads through callbacks, so that it runs over any stream.
// One movie is played at a time; the callbacks are set once before use.
#include <cstdint>

// Nonzero only when all count bytes were read.
using mve_cb_Read = int (*)(void *stream, void *buffer, unsigned count);
using mve_cb_Alloc = void *(*)(unsigned size);
using mve_cb_Free = void (*)(void *block);
// A finished frame: the buffer, where to put it (-1: centred), the buffer's size in pixels and
// the movie's own screen size (0 when the movie gives none).
using mve_cb_ShowFrame = void (*)(unsigned char *buffer, int dstx, int dsty, int bufw, int bufh, int sw, int sh);
// count palette entries from entry first: p holds their red, green and blue, entry first first.
using mve_cb_SetPalette = void (*)(const unsigned char *p, int first, int count);

// The callbacks in force; reading fails and allocation uses the C allocator until they are set.
extern mve_cb_Read mve_read;
extern mve_cb_Alloc mve_alloc;
extern mve_cb_Free mve_free;
extern mve_cb_ShowFrame mve_showframe;
extern mve_cb_SetPalette mve_setpalette;

void MVE_ioCallbacks(mve_cb_Read read);
void MVE_memCallbacks(mve_cb_Alloc alloc, mve_cb_Free free);
void MVE_sfCallbacks(mve_cb_ShowFrame showframe);
void MVE_palCallbacks(mve_cb_SetPalette setpalette);

constexpr int MVE_HEADER_SIZE = 26;
constexpr int MVE_OPCODE_COUNT = 32;
constexpr uint8_t MVE_OPCODE_END_OF_CHUNK_WALK = 0xFF;

// The chunk reader: one chunk at a time in a buffer that grows as chunks need.
struct mvefile {
	void *stream;
	unsigned char *cur_chunk;
	int buf_size;      // capacity of cur_chunk
	int cur_fill;      // bytes of the chunk in it
	int next_segment;  // offset of the next segment header
};

// Receives the segment's data and its length; returns nonzero to go on, 0 to stop the movie.
using mve_handler = int (*)(unsigned char major, unsigned char minor, const unsigned char *data, int len,
                            void *context);

struct mvestream {
	mvefile *movie;  // null once a reset found a bad header: the movie is over
	void *context;
	mve_handler handlers[MVE_OPCODE_COUNT];
};

// Null when the header is bad or the first chunk cannot be read.
mvefile *mvefile_open(void *stream);
void mvefile_close(mvefile *movie);
// Checks the header again from the stream's present position and reads the first chunk.
// 0 when the header is bad (nothing is read then) or the chunk cannot be read.
int mvefile_reset(mvefile *movie);
// 1 when a whole chunk was read, 0 at the end of the movie.
int mvefile_fetch_next_chunk(mvefile *movie);
// The next segment of the chunk: its data length (0 to 65535), or -1 when no whole segment
// remains (fewer than 4 bytes, or a length running past the chunk's end).
int mvefile_get_next_segment_size(const mvefile *movie);
// Its opcode and version, 0xFF when no segment remains.
unsigned char mvefile_get_next_segment_major(const mvefile *movie);
unsigned char mvefile_get_next_segment_minor(const mvefile *movie);
// Its data, null when no segment remains.
const unsigned char *mvefile_get_next_segment(const mvefile *movie);
void mvefile_advance_segment(mvefile *movie);

// All handler slots empty; null when the file cannot be opened (nothing is kept then).
mvestream *mve_open(void *stream);
void mve_close(mvestream *movie);
// Back to the first chunk after the caller has rewound the stream; whether that chunk was read.
// A bad header closes the reader and ends the movie.
int mve_reset(mvestream *movie);
// Opcodes outside 0..31 are ignored.
void mve_set_handler(mvestream *movie, int major, mve_handler handler);
void mve_set_handler_context(mvestream *movie, void *context);
// Plays the buffered chunk and reads the next: 1 to go on, 0 when the movie is over or a handler
// stopped it.
int mve_play_next_chunk(mvestream *movie);
