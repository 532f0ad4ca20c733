#include "audio/digi_mixer.h"

#include <SDL.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <atomic>
#include <cstring>
#include <memory>

#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/error.h"

Mix_Chunk SoundChunks[MAX_SOUND_FILES];
static std::unique_ptr<uint8_t[]> chunk_data[MAX_SOUND_FILES];

// Busy from a start until the finished hook or a stop; shared with the audio thread, no lock.
static std::atomic<uint8_t> channels[MIXER_CHANNELS];
static int digi_max_channels = 0;
static int digi_initialised = 0;

// A channel's stereo place and loudness as factors, read by the audio thread at each mix. The
// library's own panning and distance effect computes the same products, sample by sample, but
// is set up again by two locked calls for every sound; this one is armed once per sound and
// changed in place.
struct channel_gain {
	std::atomic<float> left{1}, right{1}, distance{1};
	// Set while the effect is on the channel; the library takes it off when the sound ends.
	std::atomic<bool> registered{false};
};
static channel_gain gains[MIXER_CHANNELS];
// The device is signed 16-bit stereo in the machine's order: the effect's one format.
static bool own_effect = false;

static void gain_effect(int, void *stream, int len, void *udata)
{
	const channel_gain &g = *static_cast<const channel_gain *>(udata);
	const float left = g.left.load(std::memory_order_relaxed), right = g.right.load(std::memory_order_relaxed),
	            distance = g.distance.load(std::memory_order_relaxed);
	auto *p = static_cast<int16_t *>(stream);
	const int n = len / 2 & ~1;
	int i = 0;
	// The product in this order and truncated, as the library's effect rounds it; eight samples
	// at a time give the same products.
#ifdef __SSE2__
	const __m128 side = _mm_setr_ps(left, right, left, right), far = _mm_set1_ps(distance);
	for (; i + 8 <= n; i += 8) {
		const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
		const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
		const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
		const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(lo), side), far));
		const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(hi), side), far));
		_mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), _mm_packs_epi32(a, b));
	}
#endif
	for (; i < n; i += 2) {
		p[i] = static_cast<int16_t>(static_cast<float>(p[i]) * left * distance);
		p[i + 1] = static_cast<int16_t>(static_cast<float>(p[i + 1]) * right * distance);
	}
}

static void gain_effect_done(int, void *udata)
{
	static_cast<channel_gain *>(udata)->registered.store(false, std::memory_order_relaxed);
}

// The library's distance byte (0 near, 255 far) as the factor its effect applies.
static void set_distance(int channel, uint8_t distance)
{
	if (own_effect)
		gains[channel].distance.store(static_cast<float>(255 - distance) / 255.0f, std::memory_order_relaxed);
	else
		Mix_SetDistance(channel, distance);
}

static void set_panning(int channel, uint8_t left, uint8_t right)
{
	if (own_effect) {
		gains[channel].left.store(static_cast<float>(left) / 255.0f, std::memory_order_relaxed);
		gains[channel].right.store(static_cast<float>(right) / 255.0f, std::memory_order_relaxed);
	} else {
		Mix_SetPanning(channel, left, right);
	}
}

// (x / 256) mod 256: the high byte of a value of 0..0xFFFF.
static uint8_t level_byte(fix x)
{
	return static_cast<uint8_t>(x / 256);
}

static bool valid_channel(int channel)
{
	return channel >= 0 && channel < digi_max_channels;
}

int digi_mixer_init()
{
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
		Error("SDL audio initialisation failed: %s.", SDL_GetError());

	if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) < 0) {
		con_printf(CON_URGENT, "\nError: Couldn't open audio: %s\n", Mix_GetError());
		// Movies and shut-down then treat sound as absent.
		GameArg.SoundDisabled = 1;
		return 1;
	}
	digi_max_channels = Mix_AllocateChannels(MIXER_CHANNELS);
	if (digi_max_channels > MIXER_CHANNELS)
		digi_max_channels = MIXER_CHANNELS;
	for (auto &c : channels)
		c = 0;
	int freq = 0, device_channels = 0;
	Uint16 format = 0;
	own_effect = Mix_QuerySpec(&freq, &format, &device_channels) && format == AUDIO_S16SYS && device_channels == 2;
	for (channel_gain &g : gains)
		g.registered = false;
	Mix_ChannelFinished(digi_mixer_free_channel);
	digi_initialised = 1;
	digi_mixer_set_digi_volume(GameCfg.DigiVolume * 0x1000);
	return 0;
}

void digi_mixer_close()
{
	if (!digi_initialised)
		return;
	digi_initialised = 0;
	Mix_CloseAudio();
}

void digi_mixer_reset() {}

void digi_mixer_set_channel_volume(int channel, fix volume)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	// The effects volume is already the channel's library volume.
	set_distance(channel, volume >= F1_0 ? 0 : 255 - level_byte(volume));
}

void digi_mixer_set_channel_pan(int channel, int pan)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	const uint8_t b = level_byte(pan);
	set_panning(channel, 255 - b, b);
}

void mixdigi_convert_sound(int i)
{
	int freq = 0, device_channels = 0;
	Uint16 format = 0;
	// Without an open device there is no format to convert to.
	if (!Mix_QuerySpec(&freq, &format, &device_channels) || !digi_sound_has_samples(i) || SoundChunks[i].abuf)
		return;

	const digi_sound &snd = GameSounds[i];
	SDL_AudioCVT cvt;
	if (SDL_BuildAudioCVT(&cvt, AUDIO_U8, 1, digi_sample_rate(), format, static_cast<Uint8>(device_channels), freq) < 0) {
		con_printf(CON_DEBUG, "conversion of %d failed\n", i);
		return;
	}
	auto data = std::make_unique<uint8_t[]>(static_cast<std::size_t>(snd.length) * static_cast<std::size_t>(cvt.len_mult));
	std::memcpy(data.get(), snd.data, static_cast<std::size_t>(snd.length));
	cvt.buf = data.get();
	cvt.len = snd.length;
	// A sound that did not convert is not kept: it would play whatever the buffer holds.
	if (SDL_ConvertAudio(&cvt) < 0) {
		con_printf(CON_DEBUG, "conversion of %d failed\n", i);
		return;
	}
	SoundChunks[i].allocated = 1;
	SoundChunks[i].abuf = data.get();
	SoundChunks[i].alen = static_cast<Uint32>(cvt.len_cvt);
	SoundChunks[i].volume = MIX_MAX_VOLUME;
	chunk_data[i] = std::move(data);
}

int digi_mixer_start_sound(short soundnum, fix volume, int pan, int looping, int, int, int)
{
	const fix start_volume = fixmul(digi_volume, volume);
	if (!digi_initialised || !digi_sound_has_samples(soundnum))
		return -1;
	mixdigi_convert_sound(soundnum);
	if (!SoundChunks[soundnum].abuf)
		return -1;

	int channel = 0;
	while (channel < digi_max_channels && channels[channel])
		++channel;
	if (channel == digi_max_channels)
		return -1;

	const uint8_t b = level_byte(pan);
	// One mix must not hear the sound before its panning and distance: the library's calls all
	// take this lock, which the mixing holds, so the start goes in whole.
	SDL_LockAudio();
	// Set first: a very short sound may finish, and its hook clear the flag, at the next mix.
	channels[channel] = 1;
	if (Mix_PlayChannelTimed(channel, &SoundChunks[soundnum], looping ? -1 : 0, -1) < 0) {
		channels[channel] = 0;
		SDL_UnlockAudio();
		return -1;
	}
	set_panning(channel, 255 - b, b);
	set_distance(channel, volume > F1_0 ? 0 : 255 - level_byte(start_volume));
	if (own_effect && !gains[channel].registered.load(std::memory_order_relaxed) &&
	    Mix_RegisterEffect(channel, gain_effect, gain_effect_done, &gains[channel]))
		gains[channel].registered.store(true, std::memory_order_relaxed);
	SDL_UnlockAudio();
	return channel;
}

void digi_mixer_stop_sound(int channel)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	Mix_HaltChannel(channel);
	channels[channel] = 0;
}

void digi_mixer_end_sound(int channel)
{
	digi_mixer_stop_sound(channel);
}

// The library is never asked: the sound queue takes its sound as finished at its next step.
int digi_mixer_is_sound_playing(int)
{
	return 0;
}

int digi_mixer_is_channel_playing(int)
{
	return 0;
}

void digi_mixer_stop_all_channels()
{
	// The library's channels exist only while its audio is open.
	if (digi_initialised)
		Mix_HaltChannel(-1);
	for (auto &c : channels)
		c = 0;
}

void digi_mixer_set_digi_volume(fix volume)
{
	digi_volume = volume;
	if (digi_initialised)
		Mix_Volume(-1, level_byte(volume));
}

void digi_mixer_free_channel(int channel)
{
	if (channel >= 0 && channel < MIXER_CHANNELS)
		channels[channel] = 0;
}

int digi_mixer_get_max_channels()
{
	return digi_max_channels;
}

namespace {
class mixer_backend final : public digi_backend {
public:
	int init() override { return digi_mixer_init(); }
	void close() override { digi_mixer_close(); }
	void reset() override { digi_mixer_reset(); }
	void set_channel_volume(int channel, fix volume) override { digi_mixer_set_channel_volume(channel, volume); }
	void set_channel_pan(int channel, int pan) override { digi_mixer_set_channel_pan(channel, pan); }
	int start_sound(short soundnum, fix volume, int pan, int looping, int loop_start, int loop_end,
	                int soundobj) override
	{
		return digi_mixer_start_sound(soundnum, volume, pan, looping, loop_start, loop_end, soundobj);
	}
	void stop_sound(int channel) override { digi_mixer_stop_sound(channel); }
	void end_sound(int channel) override { digi_mixer_end_sound(channel); }
	int is_sound_playing(int soundno) override { return digi_mixer_is_sound_playing(soundno); }
	int is_channel_playing(int channel) override { return digi_mixer_is_channel_playing(channel); }
	void stop_all_channels() override { digi_mixer_stop_all_channels(); }
	void set_digi_volume(fix volume) override { digi_mixer_set_digi_volume(volume); }
};
} // namespace

digi_backend &digi_mixer_backend()
{
	static mixer_backend b;
	return b;
}
