/*
 * Plays a movie by registering a handler for each opcode it understands and letting the chunk
 * reader drive them. MVE_rmPrepMovie opens the stream and runs the first two chunks; each
 * MVE_rmStepMovie then runs chunks until one shows a frame, and waits until that frame is due. The
 * handlers share the file's static state, so one movie exists at a time and MVE_rmEndMovie must
 * release it before another can be opened. Sound takes a separate path: the audio handler queues
 * buffers in a ring, and mve_audio_callback drains them.
 */
#include "movie/mveplay.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "movie/mvedecode.h"
#include "util/args.h"
#include "util/console.h"

namespace {

// DPCM steps 44 to 127; 0 to 43 are their own index.
constexpr int32_t audio_exp_steps[84] = {
	47,    51,    56,    61,    66,    72,     79,     86,     94,     102,    112,    122,    133,    145,
	158,   173,   189,   206,   225,   245,    267,    292,    318,    348,    379,    414,    452,    493,
	538,   587,   640,   699,   763,   832,    908,    991,    1081,   1180,   1288,   1405,   1534,   1673,
	1826,  1993,  2175,  2373,  2590,  2826,   3084,   3365,   3672,   4008,   4373,   4772,   5208,   5683,
	6202,  6767,  7385,  8059,  8794,  9597,   10472,  11428,  12471,  13609,  14851,  16206,  17685,  19298,
	21060, 22981, 25078, 27367, 29864, 32589,  -29973, -26728, -23186, -19322, -15105, -10503, -5481,  -1,
};

// Index 128 is 1; index 256 - i is minus index i.
constexpr std::array<int32_t, 256> make_audio_exp_table()
{
	// For example, index 44 is 47, so index 212 is -47. The steps from index 120 on are written as
	// negative numbers; in 16-bit arithmetic adding -29973 is the same as adding 35563.
	std::array<int32_t, 256> t{};
	for (int i = 0; i < 128; ++i)
		t[i] = i < 44 ? i : audio_exp_steps[i - 44];
	t[128] = 1;
	for (int i = 1; i < 128; ++i)
		t[256 - i] = -t[i];
	return t;
}

constexpr std::array<int32_t, 256> audio_exp_array = make_audio_exp_table();

} // namespace

const int32_t *const audio_exp_table = audio_exp_array.data();

namespace {

// The movie being played and what its opcodes set up; all reset by MVE_rmEndMovie.
mvestream *mve = nullptr;
int g_destX, g_destY;
int g_screenWidth, g_screenHeight;
int g_width, g_height;
int g_truecolor;
// The one allocation that holds both frames. The two pointers below it lead into it and trade
// places, so this is the pointer to free.
unsigned char *g_vBuffers = nullptr;
unsigned char *g_vBackBuf1 = nullptr;
unsigned char *g_vBackBuf2 = nullptr;
const unsigned char *g_pCurMap = nullptr;
int g_nMapLength = 0;
int g_frameUpdated = 0;
// Each flag lets its set-up opcode take effect once per movie, so chunks replayed after a reset do
// not create things twice.
int timer_created, audiobuf_created, videobuf_created, video_initialized;
// Set by the end opcode. A stream that stops without it is logged as damaged, unless end_logged
// says a reason was already given.
int end_seen = 0;
int end_logged = 0;
// Set once a chunk could not be played: the stream is not read again until a reset.
int stream_over = 0;

// Microseconds; it stays 0 until the timer opcode comes.
int micro_frame_delay = 0;
uint64_t timer_expire = 0;  // due time of the next frame, microseconds
int timer_started = 0;
int timer_restarted = 0;

int mve_audio_enabled = 1;
int mve_audio_canplay = 0;
int mve_audio_playing = 0;
int mve_audio_compressed = 0;
SDL_AudioSpec *mve_audio_spec = nullptr;
// The ring: the audio thread plays from the head, the main thread queues at the tail; both
// change it only under the audio device's lock.
uint8_t *mve_audio_buffers[MVE_AUDIO_RING];
int mve_audio_buflens[MVE_AUDIO_RING];
// Equal head and tail mean an empty ring, so one slot is left unused to tell a full ring from an
// empty one.
int mve_audio_bufhead = 0;
int mve_audio_buftail = 0;
int mve_audio_curbuf_curpos = 0;
// How the drain is attached: a device of the movie's own ("-nosdlmixer") or the mixer's hook.
bool mve_audio_own_device = false;
bool mve_audio_postmix = false;

// Segments without a handler of their own, by opcode and version; statistics only.
int unhandled_chunks[256 * 256];

uint64_t sdl_now_us()
{
	// SDL's 32-bit ticks, carried into 64 bits across their wrap.
	static bool started = false;
	static uint32_t last = 0;
	static uint64_t total_ms = 0;
	const uint32_t t = SDL_GetTicks();
	// The unsigned difference survives the wrap: from 0xFFFFFFF0 to 0x10 it is 32 ms.
	total_ms = started ? total_ms + static_cast<uint32_t>(t - last) : t;
	started = true;
	last = t;
	return total_ms * 1000;
}

void sdl_sleep_ms(uint32_t ms)
{
	SDL_Delay(ms);
}

const mve_clock sdl_clock = {sdl_now_us, sdl_sleep_ms};
const mve_clock *clock_in_use = &sdl_clock;

unsigned u16_at(const unsigned char *p)
{
	return p[0] | (p[1] << 8);
}

int s16_at(const unsigned char *p)
{
	return static_cast<int16_t>(u16_at(p));
}

uint32_t u32_at(const unsigned char *p)
{
	return u16_at(p) | (static_cast<uint32_t>(u16_at(p + 2)) << 16);
}

void timer_start()
{
	timer_expire = clock_in_use->now_us() + static_cast<uint64_t>(micro_frame_delay);
	timer_started = 1;
}

// Sleeps until the frame is due, then moves the due time one frame on. A due time more than a
// frame away cannot be right (the clock went back): no sleep then. Whole-millisecond sleeps
// leave up to a millisecond over, which the next wait may add to its frame.
void do_timer_wait()
{
	const uint64_t now = clock_in_use->now_us();
	// A frame that is already late is not waited for, and its due time still moves by one frame,
	// so later frames catch up. With a 40000 microsecond delay, a frame due at 100000 but ready at
	// 150000 makes the next one due at 140000, which is also past.
	if (now < timer_expire) {
		const uint64_t d = timer_expire - now;
		if (d < static_cast<uint64_t>(micro_frame_delay) + 1000 && d >= 1000)
			clock_in_use->sleep_ms(static_cast<uint32_t>(d / 1000));
	}
	timer_expire += static_cast<uint64_t>(micro_frame_delay);
}

int default_seg_handler(unsigned char major, unsigned char minor, const unsigned char *, int, void *)
{
	++unhandled_chunks[major * 256 + minor];
	return 1;
}

int end_movie_handler(unsigned char, unsigned char, const unsigned char *, int, void *)
{
	// Returning 0 stops the chunk walk, and read_stream_chunk then marks the stream as over.
	end_seen = 1;
	return 0;
}

int end_chunk_handler(unsigned char, unsigned char, const unsigned char *, int, void *)
{
	g_pCurMap = nullptr;
	g_nMapLength = 0;
	return 1;
}

int create_timer_handler(unsigned char, unsigned char, const unsigned char *data, int len, void *)
{
	if (timer_created || len < 6)
		return 1;
	timer_created = 1;
	// The product is made in 64 bits because a 32-bit rate times a 16-bit count can overflow an
	// int; it is clamped before it is narrowed. A rate of 8341 and a count of 8 give 66728
	// microseconds before the clamp.
	const int64_t delay = static_cast<int64_t>(u32_at(data)) * s16_at(data + 4);
	micro_frame_delay = static_cast<int>(std::clamp<int64_t>(delay, MVE_MIN_FRAME_DELAY, MVE_MAX_FRAME_DELAY));
	return 1;
}

// Takes no lock itself, so it must run while the callback is not attached: before the device or
// hook is set up, and after it is removed.
void clear_audio_ring()
{
	for (int i = 0; i < MVE_AUDIO_RING; ++i) {
		if (mve_audio_buffers[i])
			mve_free(mve_audio_buffers[i]);
		mve_audio_buffers[i] = nullptr;
		mve_audio_buflens[i] = 0;
	}
	mve_audio_bufhead = mve_audio_buftail = mve_audio_curbuf_curpos = 0;
}

int create_audiobuf_handler(unsigned char, unsigned char minor, const unsigned char *data, int len, void *)
{
	if (audiobuf_created || !mve_audio_enabled || len < 8)
		return 1;
	// Set before the device is tried, so a failure is not retried. The movie then plays on without
	// sound, because mve_audio_canplay stays 0 and the audio data is dropped.
	audiobuf_created = 1;
	const unsigned flags = u16_at(data + 2);
	const int sample_rate = static_cast<int>(u16_at(data + 4));
	// Used for the log line alone; the device is asked for a fixed 4096 samples.
	const int desired_buffer = len >= 10 ? static_cast<int>(u32_at(data + 6)) : 0;
	const int stereo = flags & 1;
	const int bitsize = flags & 2 ? 16 : 8;
	mve_audio_compressed = minor > 0 && (flags & 4);

	if (GameArg.SoundNoMixer) {
		con_printf(CON_CRITICAL, "creating audio buffers:\n");
		con_printf(CON_CRITICAL, "sample rate = %d, desired buffer = %d, stereo = %d, bitsize = %d, compressed = %d\n",
		           sample_rate, desired_buffer, stereo, bitsize, mve_audio_compressed);
	}

	// Kept for the whole movie, since the silence fill and the conversion for the mixer read the
	// sample format from it.
	mve_audio_spec = static_cast<SDL_AudioSpec *>(mve_alloc(sizeof(SDL_AudioSpec)));
	if (!mve_audio_spec)
		return 1;
	*mve_audio_spec = SDL_AudioSpec{};
	mve_audio_spec->freq = sample_rate;
	mve_audio_spec->format = bitsize == 16 ? AUDIO_S16LSB : AUDIO_U8;
	mve_audio_spec->channels = static_cast<Uint8>(stereo ? 2 : 1);
	mve_audio_spec->samples = 4096;
	mve_audio_spec->callback = mve_audio_callback;
	mve_audio_spec->userdata = nullptr;

	// The ring has to be empty before either branch attaches the callback, which may run from then
	// on.
	clear_audio_ring();
	if (GameArg.SoundNoMixer) {
		// With no obtained spec passed, SDL converts for the hardware itself, so the callback can
		// supply the movie's own format. The device opens paused and play_audio_handler starts it.
		if (SDL_OpenAudio(mve_audio_spec, nullptr) >= 0) {
			con_printf(CON_CRITICAL, "   success\n");
			mve_audio_own_device = true;
			mve_audio_canplay = 1;
		} else {
			con_printf(CON_CRITICAL, "   failure : %s\n", SDL_GetError());
		}
	} else {
		// The hook gets the mixer's output in the device's format, which is why buffers are
		// converted before they are queued. It needs no unpausing: queued sound is taken up at the
		// mixer's next pass.
		Mix_SetPostMix(mve_audio_callback, nullptr);
		mve_audio_postmix = true;
		mve_audio_canplay = 1;
	}
	return 1;
}

int play_audio_handler(unsigned char, unsigned char, const unsigned char *, int, void *)
{
	if (!mve_audio_canplay || mve_audio_playing)
		return 1;
	SDL_LockAudio();
	const bool empty = mve_audio_bufhead == mve_audio_buftail;
	SDL_UnlockAudio();
	// Nothing is queued yet; mve_audio_playing stays 0, so a later play opcode can still start the
	// sound.
	if (empty)
		return 1;
	if (mve_audio_own_device)
		SDL_PauseAudio(0);
	mve_audio_playing = 1;
	return 1;
}

// With the mixer, a buffer in the movie's format becomes one in the device's.
void convert_to_device(uint8_t *&buf, int &len)
{
	int freq = 0, channels = 0;
	Uint16 format = 0;
	if (!Mix_QuerySpec(&freq, &format, &channels))
		return;
	SDL_AudioCVT cvt;
	const int built = SDL_BuildAudioCVT(&cvt, mve_audio_spec->format, mve_audio_spec->channels, mve_audio_spec->freq,
	                                    format, static_cast<Uint8>(channels), freq);
	if (built == 0)
		return;
	// SDL converts in place, so the buffer needs room for len * len_mult bytes even though it
	// starts with len bytes of data.
	auto *converted = built > 0 ? static_cast<uint8_t *>(mve_alloc(static_cast<unsigned>(len * cvt.len_mult))) : nullptr;
	if (converted) {
		std::memcpy(converted, buf, static_cast<std::size_t>(len));
		cvt.buf = converted;
		cvt.len = len;
		if (SDL_ConvertAudio(&cvt) == 0) {
			mve_free(buf);
			buf = converted;
			len = cvt.len_cvt;
			return;
		}
		mve_free(converted);
	}
	con_printf(CON_DEBUG, "audio conversion failed!\n");
}

// Serves two opcodes: 8 carries samples, 9 asks for a stretch of silence of the given byte count.
int audio_data_handler(unsigned char major, unsigned char, const unsigned char *data, int len, void *)
{
	if (!mve_audio_canplay || len < 6 || !mve_audio_spec)
		return 1;
	// Only stream 0 is played.
	if (!(u16_at(data + 2) & 1))
		return 1;
	const int nsamp = static_cast<int>(u16_at(data + 4));
	uint8_t *buf = nullptr;
	int buflen = 0;
	if (major == 8) {
		if (mve_audio_compressed) {
			// The 4 extra bytes hold the two starting samples that come before the decoded ones. A
			// count of 8 allocates 12 bytes: 2 starting samples and up to 4 decoded ones, 2 bytes
			// each.
			buflen = nsamp + 4;
			buf = static_cast<uint8_t *>(mve_alloc(static_cast<unsigned>(buflen)));
			if (buf)
				buflen = mveaudio_uncompress(reinterpret_cast<int16_t *>(buf), buflen, data, len);
		} else {
			// Kept inside the segment.
			buflen = std::min(nsamp - 8, len - 8);
			if (buflen > 0 && (buf = static_cast<uint8_t *>(mve_alloc(static_cast<unsigned>(buflen)))))
				std::memcpy(buf, data + 8, static_cast<std::size_t>(buflen));
		}
	} else {
		buflen = nsamp;
		// Silence of the movie's sample format: unsigned 8-bit samples rest at 0x80.
		if (buflen > 0 && (buf = static_cast<uint8_t *>(mve_alloc(static_cast<unsigned>(buflen)))))
			std::memset(buf, mve_audio_spec->format == AUDIO_U8 ? 0x80 : 0, static_cast<std::size_t>(buflen));
	}
	if (!buf)
		return 1;
	// A compressed segment too short for its header decodes to 0 bytes; such a buffer must not
	// enter the ring.
	if (buflen <= 0) {
		mve_free(buf);
		return 1;
	}
	// Done before the lock is taken, so the lock is held just for the change to the ring.
	if (mve_audio_postmix)
		convert_to_device(buf, buflen);

	SDL_LockAudio();
	const int next = (mve_audio_buftail + 1) % MVE_AUDIO_RING;
	const bool full = next == mve_audio_bufhead;
	if (!full) {
		// The ring owns the buffer from here on; the callback or clear_audio_ring frees it.
		mve_audio_buffers[mve_audio_buftail] = buf;
		mve_audio_buflens[mve_audio_buftail] = buflen;
		mve_audio_buftail = next;
	}
	SDL_UnlockAudio();
	if (full) {
		// A full ring drops the newest buffer: storing it would make the ring look empty.
		con_printf(CON_CRITICAL, "d'oh!  buffer ring overrun (%d)\n", mve_audio_buftail);
		mve_free(buf);
	}
	return 1;
}

int create_videobuf_handler(unsigned char, unsigned char minor, const unsigned char *data, int len, void *)
{
	if (videobuf_created || len < (minor >= 2 ? 8 : 4))
		return 1;
	// The sizes are stored in 8-pixel blocks: 40 by 25 means 320 x 200.
	const int w = s16_at(data) * 8, h = s16_at(data + 2) * 8;
	const int truecolor = minor >= 2 ? s16_at(data + 6) : 0;
	if (w <= 0 || h <= 0 || w > MVE_MAX_WIDTH || h > MVE_MAX_HEIGHT) {
		con_printf(CON_URGENT, "Movie frame size %dx%d refused\n", w, h);
		// Returning 0 ends the movie; this flag keeps MVE_rmStepMovie from also reporting it as
		// damaged.
		end_logged = 1;
		return 0;
	}
	const std::size_t pixels = static_cast<std::size_t>(w) * h;
	g_vBuffers = static_cast<unsigned char *>(mve_alloc(static_cast<unsigned>(8 * pixels)));
	if (!g_vBuffers) {
		con_printf(CON_URGENT, "No memory for movie frames of %dx%d\n", w, h);
		end_logged = 1;
		return 0;
	}
	videobuf_created = 1;
	g_width = w;
	g_height = h;
	g_truecolor = truecolor;
	g_vBackBuf1 = g_vBuffers;
	// The second frame follows the first directly. For 320 x 200 that is byte 64000 with 8-bit
	// pixels and byte 128000 with 16-bit ones.
	g_vBackBuf2 = g_vBuffers + (truecolor ? 2 : 1) * pixels;
	// Two frames of at most 2 bytes a pixel take 4 * pixels bytes. They are cleared because the
	// first frame's blocks may keep old pixels or copy from the other buffer.
	std::memset(g_vBuffers, 0, 4 * pixels);
	return 1;
}

int display_video_handler(unsigned char, unsigned char, const unsigned char *, int, void *)
{
	if (videobuf_created && mve_showframe)
		mve_showframe(g_vBackBuf1, g_destX, g_destY, g_width, g_height, g_screenWidth, g_screenHeight);
	// Set even when nothing could be shown, because this flag is what ends the reading loop in
	// MVE_rmStepMovie.
	g_frameUpdated = 1;
	return 1;
}

int init_video_mode_handler(unsigned char, unsigned char, const unsigned char *data, int len, void *)
{
	if (video_initialized || len < 4)
		return 1;
	video_initialized = 1;
	g_screenWidth = s16_at(data);
	g_screenHeight = s16_at(data + 2);
	return 1;
}

int video_palette_handler(unsigned char, unsigned char, const unsigned char *data, int len, void *)
{
	if (len < 4)
		return 1;
	const int first = s16_at(data);
	int count = s16_at(data + 2);
	if (first < 0 || first > 255)
		return 1;
	// Keeps the entries inside the 256-colour palette and the 3-byte colours inside the segment. A
	// first entry of 250 with a count of 20 is cut to 6.
	count = std::min({count, 256 - first, (len - 4) / 3});
	if (count > 0 && mve_setpalette)
		mve_setpalette(data + 4, first, count);
	return 1;
}

int video_codemap_handler(unsigned char, unsigned char, const unsigned char *data, int len, void *)
{
	// Just remembered, not copied, so the map has to come in the same chunk as the video data that
	// uses it, and before it.
	g_pCurMap = data;
	g_nMapLength = len;
	return 1;
}

int video_data_handler(unsigned char, unsigned char, const unsigned char *data, int len, void *)
{
	// A frame before its buffers, or without a whole map, is skipped.
	if (len < 14 || !videobuf_created || !g_pCurMap || g_nMapLength < mve_map_bytes_needed(g_width, g_height))
		return 1;
	// Bit 0 makes the frame decoded last the "other" buffer and overwrites the older one. Without
	// the bit, the new frame is decoded over the last one.
	if (data[12] & 1)
		std::swap(g_vBackBuf1, g_vBackBuf2);
	const mve_frame_buffers frame{g_vBackBuf1, g_vBackBuf2, g_width, g_height};
	if (g_truecolor)
		decodeFrame16(frame, g_pCurMap, g_nMapLength, data + 14, len - 14);
	else
		decodeFrame8(frame, g_pCurMap, g_nMapLength, data + 14, len - 14);
	return 1;
}

int read_stream_chunk()
{
	if (stream_over || !mve)
		return 0;
	// Once this returns 0 the movie must not be played on: a handler that stopped it would be
	// given the same segment again. That is what stream_over prevents.
	const int more = mve_play_next_chunk(mve);
	// The map lies in the chunk buffer, which the next chunk overwrites.
	g_pCurMap = nullptr;
	g_nMapLength = 0;
	if (!more)
		stream_over = 1;
	return more;
}

} // namespace

int mveaudio_uncompress(int16_t *out, int out_bytes, const uint8_t *data, int len)
{
	if (len < 10 || out_bytes < 4)
		return 0;
	// The smallest of the sample count stated, the data bytes present (one per sample) and the
	// room left after the two starting samples. A segment of just 10 bytes still yields those two
	// samples, 4 bytes.
	const int n = std::min({static_cast<int>(u16_at(data + 4)) / 2, len - 10, out_bytes / 2 - 2});
	// The predictors wrap as the 16-bit samples they stand for.
	uint32_t predictor[2] = {u16_at(data + 6), u16_at(data + 8)};
	out[0] = static_cast<int16_t>(predictor[0]);
	out[1] = static_cast<int16_t>(predictor[1]);
	for (int i = 0; i < n; ++i) {
		// Samples alternate between the two predictors, each moved by the step its data byte
		// selects. From 100, byte 44 gives 147, and byte 212 on that predictor's next turn brings
		// it back to 100. Unsigned arithmetic makes the wrap well defined.
		uint32_t &p = predictor[i % 2];
		p += static_cast<uint32_t>(audio_exp_table[data[10 + i]]);
		out[i + 2] = static_cast<int16_t>(p & 0xFFFF);
	}
	return (n + 2) * 2;
}

// Fills the stream from as many queued buffers as it takes. If the ring runs dry, the rest of the
// stream is left as it was passed in. Used-up buffers are freed here, so the free callback is also
// called from the audio thread.
void mve_audio_callback(void *, uint8_t *stream, int len)
{
	if (mve_audio_bufhead == mve_audio_buftail)
		return;
	auto advance = [] {
		mve_free(mve_audio_buffers[mve_audio_bufhead]);
		mve_audio_buffers[mve_audio_bufhead] = nullptr;
		mve_audio_buflens[mve_audio_bufhead] = 0;
		mve_audio_bufhead = (mve_audio_bufhead + 1) % MVE_AUDIO_RING;
		mve_audio_curbuf_curpos = 0;
	};
	// Uses up the buffers that are shorter than the request. For 4096 bytes with 1000 left in the
	// head buffer, 1000 are copied, the head moves on, and 3096 remain to be filled.
	while (mve_audio_bufhead != mve_audio_buftail &&
	       mve_audio_buflens[mve_audio_bufhead] - mve_audio_curbuf_curpos < len) {
		const int rest = mve_audio_buflens[mve_audio_bufhead] - mve_audio_curbuf_curpos;
		std::memcpy(stream, mve_audio_buffers[mve_audio_bufhead] + mve_audio_curbuf_curpos, static_cast<std::size_t>(rest));
		stream += rest;
		len -= rest;
		advance();
	}
	if (len > 0 && mve_audio_bufhead != mve_audio_buftail) {
		std::memcpy(stream, mve_audio_buffers[mve_audio_bufhead] + mve_audio_curbuf_curpos, static_cast<std::size_t>(len));
		mve_audio_curbuf_curpos += len;
		// A buffer that matched the request exactly is released here, since the loop above takes
		// just shorter ones.
		if (mve_audio_curbuf_curpos >= mve_audio_buflens[mve_audio_bufhead])
			advance();
	}
}

void MVE_setClock(const mve_clock *clock)
{
	clock_in_use = clock ? clock : &sdl_clock;
}

void MVE_sndInit(int enable)
{
	// Looked at when the audio opcode is handled, so it has to be set before MVE_rmPrepMovie; a
	// movie already prepared keeps its sound.
	mve_audio_enabled = enable != -1;
}

// The sizes are 0 until the set-up opcodes have run, and again after MVE_rmEndMovie.
void MVE_getVideoSpec(MVE_videoSpec *spec)
{
	spec->screenWidth = g_screenWidth;
	spec->screenHeight = g_screenHeight;
	spec->width = g_width;
	spec->height = g_height;
	spec->truecolor = g_truecolor;
}

int MVE_rmPrepMovie(void *stream, int x, int y, int)
{
	// With a movie already open, this restarts it: the caller has rewound the stream, and the
	// buffers, handlers, timer and sound stay. The arguments are ignored. A failed reset still
	// returns 0 and shows up when the following steps find nothing more to read.
	if (mve) {
		mve_reset(mve);
		stream_over = 0;
		end_seen = end_logged = 0;
		return 0;
	}
	mve = mve_open(stream);
	if (!mve)
		return 1;
	g_destX = x;
	g_destY = y;
	end_seen = end_logged = stream_over = 0;
	// Fills all the slots first, so the specific handlers must be set after this loop.
	for (int i = 0; i < MVE_OPCODE_COUNT; ++i)
		mve_set_handler(mve, i, default_seg_handler);
	mve_set_handler(mve, 0, end_movie_handler);
	mve_set_handler(mve, 1, end_chunk_handler);
	mve_set_handler(mve, 2, create_timer_handler);
	mve_set_handler(mve, 3, create_audiobuf_handler);
	mve_set_handler(mve, 4, play_audio_handler);
	mve_set_handler(mve, 5, create_videobuf_handler);
	mve_set_handler(mve, 7, display_video_handler);
	mve_set_handler(mve, 8, audio_data_handler);
	mve_set_handler(mve, 9, audio_data_handler);
	mve_set_handler(mve, 10, init_video_mode_handler);
	mve_set_handler(mve, 12, video_palette_handler);
	mve_set_handler(mve, 15, video_codemap_handler);
	mve_set_handler(mve, 17, video_data_handler);
	// The set-up opcodes come in the first two chunks.
	read_stream_chunk();
	// Results are not checked: a failure here is remembered in stream_over, and MVE_rmStepMovie
	// reports the end.
	read_stream_chunk();
	return 0;
}

// Returns 0 after a frame and 1 once the stream is over. A frame already shown while preparing
// satisfies the loop without another chunk being read.
int MVE_rmStepMovie()
{
	if (!timer_started)
		timer_start();
	while (!g_frameUpdated) {
		if (!read_stream_chunk()) {
			g_frameUpdated = 0;
			if (mve && !end_seen && !end_logged) {
				con_printf(CON_URGENT, "Movie ended before its end: damaged or cut short\n");
				end_logged = 1;
			}
			return 1;
		}
	}
	g_frameUpdated = 0;
	// Runs once per movie: the due time is counted anew from the first frame, so the time spent
	// reading and decoding it does not make the second frame late.
	if (!timer_restarted && micro_frame_delay) {
		timer_restarted = 1;
		timer_start();
	}
	do_timer_wait();
	return 0;
}

void MVE_rmHoldMovie()
{
	// The next step counts its due time from that moment, so frames do not rush to catch up after
	// a pause.
	timer_started = 0;
}

// Can be called with no movie open. The sound is detached first, because the callback reads the
// ring that is freed after it. The memory callbacks must still be the ones that allocated these
// blocks.
void MVE_rmEndMovie()
{
	timer_started = timer_restarted = 0;
	timer_created = audiobuf_created = videobuf_created = video_initialized = 0;
	micro_frame_delay = 0;
	timer_expire = 0;
	if (mve_audio_own_device) {
		SDL_CloseAudio();
		mve_audio_own_device = false;
	}
	// The hook goes before the ring it drains.
	if (mve_audio_postmix) {
		Mix_SetPostMix(nullptr, nullptr);
		mve_audio_postmix = false;
	}
	clear_audio_ring();
	mve_audio_canplay = mve_audio_playing = mve_audio_compressed = 0;
	if (mve_audio_spec) {
		mve_free(mve_audio_spec);
		mve_audio_spec = nullptr;
	}
	if (g_vBuffers) {
		mve_free(g_vBuffers);
		g_vBuffers = nullptr;
	}
	g_vBackBuf1 = g_vBackBuf2 = nullptr;
	g_width = g_height = g_screenWidth = g_screenHeight = g_truecolor = 0;
	g_pCurMap = nullptr;
	g_nMapLength = 0;
	g_frameUpdated = 0;
	mve_close(mve);
	mve = nullptr;
}
