/*
 * Reads a movie container through the callbacks, one buffered chunk at a time, and passes each
 * segment's data to the handler registered for its opcode. Opening checks the header and already
 * buffers the first chunk, so mve_play_next_chunk walks the chunk in hand and then fetches the
 * following one. The walk's state is next_segment, an offset into cur_chunk that the segment
 * getters read and mvefile_advance_segment moves. Segment data is not copied: handlers get
 * pointers into the chunk buffer, which hold until the next fetch. The read callback must be set
 * before a file is opened.
 */
#include "movie/mvelib.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char MVE_SIGNATURE[20] = "Vorkastel MVE File\x1a";  // and its terminator: 20 bytes
// These three words follow the 20 signature bytes at offsets 20, 22 and 24, which fills the
// 26-byte header.
constexpr int MVE_HDRCONST1 = 0x001A;
constexpr int MVE_HDRCONST2 = 0x0100;
constexpr int MVE_HDRCONST3 = 0x1133;
constexpr int MIN_CHUNK_BUFFER = 1024;
constexpr int CHUNK_HEADER_SIZE = 4;
constexpr int SEGMENT_HEADER_SIZE = 4;

int no_read(void *, void *, unsigned)
{
	return 0;
}

void *c_alloc(unsigned size)
{
	return std::malloc(size);
}

void c_free(void *block)
{
	std::free(block);
}

unsigned u16_at(const unsigned char *p)
{
	return p[0] | (p[1] << 8);
}

// Consumes 26 bytes from wherever the stream stands and leaves it at the first chunk header, so a
// reset works once the stream has been rewound.
bool read_header(mvefile *movie)
{
	unsigned char header[MVE_HEADER_SIZE];
	if (!mve_read(movie->stream, header, sizeof header))
		return false;
	return std::memcmp(header, MVE_SIGNATURE, sizeof MVE_SIGNATURE) == 0 && u16_at(header + 20) == MVE_HDRCONST1 &&
	       u16_at(header + 22) == MVE_HDRCONST2 && u16_at(header + 24) == MVE_HDRCONST3;
}

// The bytes of the buffered chunk from the next segment on.
int remaining(const mvefile *movie)
{
	return movie->cur_fill - movie->next_segment;
}

} // namespace

mve_cb_Read mve_read = no_read;
mve_cb_Alloc mve_alloc = c_alloc;
mve_cb_Free mve_free = c_free;
mve_cb_ShowFrame mve_showframe = nullptr;
mve_cb_SetPalette mve_setpalette = nullptr;

void MVE_ioCallbacks(mve_cb_Read read)
{
	mve_read = read ? read : no_read;
}

void MVE_memCallbacks(mve_cb_Alloc alloc, mve_cb_Free free)
{
	mve_alloc = alloc ? alloc : c_alloc;
	mve_free = free ? free : c_free;
}

void MVE_sfCallbacks(mve_cb_ShowFrame showframe)
{
	mve_showframe = showframe;
}

void MVE_palCallbacks(mve_cb_SetPalette setpalette)
{
	mve_setpalette = setpalette;
}

mvefile *mvefile_open(void *stream)
{
	auto *movie = static_cast<mvefile *>(mve_alloc(sizeof(mvefile)));
	if (!movie)
		return nullptr;
	movie->stream = stream;
	movie->cur_chunk = static_cast<unsigned char *>(mve_alloc(MIN_CHUNK_BUFFER));
	movie->buf_size = movie->cur_chunk ? MIN_CHUNK_BUFFER : 0;
	movie->cur_fill = 0;
	movie->next_segment = 0;
	// All fields are set by now, so mvefile_close can clean up after any of these failures,
	// including a chunk buffer that was not allocated.
	if (!movie->cur_chunk || !read_header(movie) || !mvefile_fetch_next_chunk(movie)) {
		mvefile_close(movie);
		return nullptr;
	}
	return movie;
}

void mvefile_close(mvefile *movie)
{
	if (!movie)
		return;
	if (movie->cur_chunk)
		mve_free(movie->cur_chunk);
	mve_free(movie);
}

int mvefile_reset(mvefile *movie)
{
	movie->cur_fill = 0;
	movie->next_segment = 0;
	if (!read_header(movie))
		return 0;
	return mvefile_fetch_next_chunk(movie);
}

int mvefile_fetch_next_chunk(mvefile *movie)
{
	// Until a chunk is read whole, the buffer holds none.
	movie->cur_fill = 0;
	movie->next_segment = 0;
	unsigned char header[CHUNK_HEADER_SIZE];
	if (!mve_read(movie->stream, header, sizeof header))
		return 0;
	const int length = static_cast<int>(u16_at(header));
	// The old bytes are not carried over, since the new chunk replaces them. A 2000-byte chunk
	// meeting the first 1024-byte buffer gets 2100 bytes. If the allocation fails, the old buffer
	// stays owned by the reader and the chunk counts as unread.
	if (length > movie->buf_size) {
		const int size = length + 100;
		auto *grown = static_cast<unsigned char *>(mve_alloc(static_cast<unsigned>(size)));
		if (!grown)
			return 0;
		mve_free(movie->cur_chunk);
		movie->cur_chunk = grown;
		movie->buf_size = size;
	}
	// An empty chunk is valid: nothing is read, and the walk over it finds no segment.
	if (length > 0 && !mve_read(movie->stream, movie->cur_chunk, static_cast<unsigned>(length)))
		return 0;
	movie->cur_fill = length;
	return 1;
}

int mvefile_get_next_segment_size(const mvefile *movie)
{
	if (remaining(movie) < SEGMENT_HEADER_SIZE)
		return -1;
	// Read unsigned, and kept inside the chunk: a length past its end ends the chunk.
	const int length = static_cast<int>(u16_at(movie->cur_chunk + movie->next_segment));
	// With 10 bytes remaining, a length of 6 just fits behind the 4-byte segment header, while 7
	// gives -1.
	if (length > remaining(movie) - SEGMENT_HEADER_SIZE)
		return -1;
	return length;
}

unsigned char mvefile_get_next_segment_major(const mvefile *movie)
{
	if (mvefile_get_next_segment_size(movie) < 0)
		return MVE_OPCODE_END_OF_CHUNK_WALK;
	return movie->cur_chunk[movie->next_segment + 2];
}

unsigned char mvefile_get_next_segment_minor(const mvefile *movie)
{
	if (mvefile_get_next_segment_size(movie) < 0)
		return MVE_OPCODE_END_OF_CHUNK_WALK;
	return movie->cur_chunk[movie->next_segment + 3];
}

const unsigned char *mvefile_get_next_segment(const mvefile *movie)
{
	if (mvefile_get_next_segment_size(movie) < 0)
		return nullptr;
	return movie->cur_chunk + movie->next_segment + SEGMENT_HEADER_SIZE;
}

void mvefile_advance_segment(mvefile *movie)
{
	const int length = mvefile_get_next_segment_size(movie);
	// A broken or missing segment moves the offset to the chunk's end, so a walk cannot stay on
	// the same place.
	if (length < 0)
		movie->next_segment = movie->cur_fill;
	else
		movie->next_segment += SEGMENT_HEADER_SIZE + length;
}

mvestream *mve_open(void *stream)
{
	auto *movie = static_cast<mvestream *>(mve_alloc(sizeof(mvestream)));
	if (!movie)
		return nullptr;
	movie->movie = mvefile_open(stream);
	if (!movie->movie) {
		mve_free(movie);
		return nullptr;
	}
	movie->context = nullptr;
	for (mve_handler &h : movie->handlers)
		h = nullptr;
	return movie;
}

void mve_close(mvestream *movie)
{
	if (!movie)
		return;
	mvefile_close(movie->movie);
	mve_free(movie);
}

int mve_reset(mvestream *movie)
{
	mvefile *f = movie->movie;
	if (!f)
		return 0;
	f->cur_fill = 0;
	f->next_segment = 0;
	if (!read_header(f)) {
		// Unlike mvefile_reset, this gives up the reader on a bad header. The mvestream itself
		// stays allocated and still needs mve_close, which accepts the null reader.
		mvefile_close(f);
		movie->movie = nullptr;
		return 0;
	}
	return mvefile_fetch_next_chunk(f);
}

void mve_set_handler(mvestream *movie, int major, mve_handler handler)
{
	if (major >= 0 && major < MVE_OPCODE_COUNT)
		movie->handlers[major] = handler;
}

void mve_set_handler_context(mvestream *movie, void *context)
{
	movie->context = context;
}

// When a handler returns 0, the walk stops without advancing or fetching, so another call would
// hand the same segment to that handler again. The caller has to remember that the movie stopped.
int mve_play_next_chunk(mvestream *movie)
{
	mvefile *f = movie->movie;
	if (!f)
		return 0;
	for (int length; (length = mvefile_get_next_segment_size(f)) >= 0; mvefile_advance_segment(f)) {
		const unsigned char major = mvefile_get_next_segment_major(f);
		// A segment whose own opcode is 0xFF also ends the walk here; the rest of its chunk is
		// skipped and the next chunk is fetched.
		if (major == MVE_OPCODE_END_OF_CHUNK_WALK)
			break;
		if (major < MVE_OPCODE_COUNT && movie->handlers[major]) {
			const unsigned char minor = mvefile_get_next_segment_minor(f);
			if (!movie->handlers[major](major, minor, mvefile_get_next_segment(f), length, movie->context))
				return 0;
		}
	}
	return mvefile_fetch_next_chunk(f);
}
