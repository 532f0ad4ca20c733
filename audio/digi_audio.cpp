/*
 * Mixes the game sounds in software. A start on the main thread claims a slot and points it at the
 * stored samples; SDL's callback then advances each playing slot, adds its samples to the output
 * and clears the playing flag at the end. Both threads share the slots, so they are touched only
 * under SDL's audio lock, while the open flag and the music hook are atomics. digi_audio_init must
 * succeed before a start can claim a slot.
 */
#include "audio/digi_audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "util/config.h"
#include "util/error.h"

sound_slot SoundSlots[SOUND_SLOTS];

// Bounds the search of a start only; the callback and the stop-all operation go through the whole
// slot table.
static int digi_max_channels = 16;
int next_channel = 0;
// Read by the callback on the audio thread.
static std::atomic<int> digi_initialised{0};
static std::atomic<void (*)(uint8_t *, int)> music_hook{nullptr};

// Entry i is i - 128 limited to 0..255: indexed with 128 + output byte + scaled sample, it gives
// the saturated sum. Gains of at most 1.0 keep every index inside.
static constexpr std::array<uint8_t, 512> mix8 = [] {
	std::array<uint8_t, 512> t{};
	// Output 200 plus sample 100 gives index 428, which holds 255 instead of 300; output 20 minus
	// 60 gives index 88, which holds 0.
	for (int i = 0; i < 512; ++i)
		t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(std::clamp(i - 128, 0, 255));
	return t;
}();

// SDL's audio lock; the device holds it around each callback and it may be taken again inside.
struct audio_lock {
	audio_lock() { SDL_LockAudio(); }
	~audio_lock() { SDL_UnlockAudio(); }
	audio_lock(const audio_lock &) = delete;
	audio_lock &operator=(const audio_lock &) = delete;
};

static bool valid_channel(int channel)
{
	return channel >= 0 && channel < SOUND_SLOTS;
}

// The caller holds the audio lock. Samples and position may stay stale, because the callback skips
// a slot that is not playing and a start rewrites them.
static void free_slot(sound_slot &s)
{
	s.playing = 0;
	s.soundobj = -1;
	s.persistent = 0;
}

int digi_audio_init()
{
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
		Error("SDL audio initialisation failed: %s.", SDL_GetError());

	SDL_AudioSpec want{};
	want.freq = digi_sample_rate();
	want.format = AUDIO_U8;
	want.channels = 2;
	// Counted in stereo frames: at 22050 Hz one callback covers about 46 ms, which is also the
	// step in which starts and stops become audible.
	want.samples = 1024;
	want.callback = digi_audio_mixcallback;
	// Without an obtained spec SDL converts whatever the hardware wants into exactly this.
	if (SDL_OpenAudio(&want, nullptr) < 0) {
		Warning("\nError: Couldn't open audio: %s\n", SDL_GetError());
		return 1;
	}
	// SDL opens the device paused, so no callback runs before this call; one that comes before the
	// flag is set writes silence.
	SDL_PauseAudio(0);
	digi_initialised = 1;
	// Follows the flag so that the volume_changed hook fires. A setting of 8 gives 0x8000, full
	// effects volume.
	digi_audio_set_digi_volume(GameCfg.DigiVolume * 0x1000);
	return 0;
}

void digi_audio_close()
{
	if (!digi_initialised)
		return;
	digi_initialised = 0;
	// Lets the callbacks under way see the flag before the device goes.
	SDL_Delay(500);
	SDL_CloseAudio();
}

void digi_audio_reset() {}

void digi_audio_set_channel_volume(int channel, fix volume)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	audio_lock lock;
	sound_slot &s = SoundSlots[channel];
	if (s.playing)
		s.volume = fixmul(volume, digi_volume);
}

void digi_audio_set_channel_pan(int channel, int pan)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	audio_lock lock;
	sound_slot &s = SoundSlots[channel];
	if (s.playing)
		s.pan = pan;
}

int digi_audio_start_sound(short soundnum, fix volume, int pan, int looping, int, int, int soundobj)
{
	if (!digi_initialised || !digi_sound_has_samples(soundnum))
		return -1;

	audio_lock lock;
	// Lowering the channel count can leave next_channel beyond the new limit.
	if (next_channel >= digi_max_channels)
		next_channel = 0;
	// The search goes round once from here and takes the first slot that is idle or not
	// persistent, even if an idle one lies further on. With 16 channels and a start at 14 it tries
	// 14, 15, 0 and so on to 13; back at 14, every slot is persistent and the sound is dropped.
	const int first = next_channel;
	int channel = first;
	for (;;) {
		sound_slot &s = SoundSlots[channel];
		if (!s.playing)
			break;
		if (!s.persistent) {
			// Taken over: whoever owned it learns that it is gone.
			s.playing = 0;
			if (digi_hooks.channel_taken)
				digi_hooks.channel_taken(channel, s.soundobj);
			break;
		}
		channel = channel + 1 < digi_max_channels ? channel + 1 : 0;
		if (channel == first)
			return -1;
	}

	const digi_sound &snd = GameSounds[soundnum];
	sound_slot &s = SoundSlots[channel];
	s.soundno = soundnum;
	// Only the pointer is kept, so the sample data must stay in place while the slot plays.
	s.samples = snd.data;
	s.length = snd.length;
	s.volume = fixmul(volume, digi_volume);
	s.pan = pan;
	s.position = 0;
	s.looped = looping;
	s.playing = 1;
	s.soundobj = soundobj;
	// Owned, looping and extra loud sounds keep their slot. Loudness is judged by the volume as
	// asked, before the effects volume scales it.
	s.persistent = soundobj > -1 || looping || volume > F1_0;

	// Moving past the slot just used makes the newest sound the last one the next search reaches.
	next_channel = channel + 1 < digi_max_channels ? channel + 1 : 0;
	return channel;
}

void digi_audio_stop_sound(int channel)
{
	if (!valid_channel(channel))
		return;
	audio_lock lock;
	free_slot(SoundSlots[channel]);
}

void digi_audio_end_sound(int channel)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	audio_lock lock;
	sound_slot &s = SoundSlots[channel];
	// The sound plays on, but a later start may now take its slot.
	if (s.playing) {
		s.soundobj = -1;
		s.persistent = 0;
	}
}

int digi_audio_is_sound_playing(int soundno)
{
	// A result of -1 matches no playing slot, since a start refuses negative indexes.
	const int index = digi_hooks.xlat_sound ? digi_hooks.xlat_sound(soundno) : -1;
	audio_lock lock;
	for (const sound_slot &s : SoundSlots)
		if (s.playing && s.soundno == index)
			return 1;
	return 0;
}

int digi_audio_is_channel_playing(int channel)
{
	if (!digi_initialised || !valid_channel(channel))
		return 0;
	audio_lock lock;
	return SoundSlots[channel].playing;
}

void digi_audio_stop_all_channels()
{
	audio_lock lock;
	for (sound_slot &s : SoundSlots)
		free_slot(s);
}

void digi_audio_set_digi_volume(fix volume)
{
	// Stretches 0..0x7FFF to 0..0x8000, so a top setting of 0x7FFF reaches full volume. The
	// product needs 64 bits: 0x10000 * 0x8000 already exceeds 32 signed bits.
	const int64_t v = int64_t{volume} * 0x8000 / 0x7FFF;
	digi_volume = static_cast<fix>(std::clamp<int64_t>(v, 0, 0x8000));
	if (digi_initialised && digi_hooks.volume_changed)
		digi_hooks.volume_changed();
}

void digi_audio_set_max_channels(int n)
{
	digi_max_channels = std::clamp(n, 1, SOUND_SLOTS);
	// Otherwise a sound above a lowered limit would play on in a slot that no start can reach.
	digi_audio_stop_all_channels();
}

int digi_audio_get_max_channels()
{
	return digi_max_channels;
}

// The side falling off with the pan, and both limited to 0..1.0 so that the clip table holds
// every sum, whatever volume or pan a caller asks for.
static void channel_gains(const sound_slot &s, fix &left, fix &right)
{
	const fix v = s.volume;
	// The nearer side keeps the full volume: pan 0xC000 halves the left, 0x4000 halves the right,
	// and the centre leaves both at v.
	if (s.pan >= 0x8000) {
		left = fixmul(v, 2 * (F1_0 - s.pan));
		right = v;
	} else {
		left = v;
		right = fixmul(v, 2 * s.pan);
	}
	left = std::clamp(left, 0, F1_0);
	right = std::clamp(right, 0, F1_0);
}

void digi_audio_mixcallback(void *, uint8_t *stream, int len)
{
	// 0x80 is silence in unsigned 8-bit sound, and the level the sounds are added to.
	std::memset(stream, 0x80, static_cast<std::size_t>(len));
	if (!digi_initialised)
		return;

	audio_lock lock;
	// Drops an odd last byte, so that out[1] stays inside the buffer.
	uint8_t *const end = stream + (len & ~1);
	for (sound_slot &s : SoundSlots) {
		if (!s.playing)
			continue;
		fix left, right;
		channel_gains(s, left, right);
		int position = s.position;
		for (uint8_t *out = stream; out < end; out += 2) {
			// Tested before each read, so a sound ending exactly with the buffer still counts as
			// playing until the next callback. A start requires a length above 0, so a wrap to 0
			// finds a sample.
			if (position >= s.length) {
				if (!s.looped) {
					s.playing = 0;
					break;
				}
				position = 0;
			}
			// Centred on zero before scaling: a stored 192 becomes 64, a gain of 0.5 makes it 32,
			// and over silence the output is 160.
			const int sample = s.samples[position++] - 128;
			out[0] = mix8[static_cast<std::size_t>(128 + out[0] + fixmul(sample, left))];
			out[1] = mix8[static_cast<std::size_t>(128 + out[1] + fixmul(sample, right))];
		}
		s.position = position;
	}
	// Loaded once, so the pointer tested is the one called even if it is replaced meanwhile.
	if (auto hook = music_hook.load())
		hook(stream, len);
}

void digi_audio_set_music_hook(void (*hook)(uint8_t *stream, int len))
{
	// Takes no lock: a callback under way may still be running the previous hook after this
	// returns, so that hook's data must outlive it.
	music_hook = hook;
}

namespace {
// Holds no state of its own; the slots and settings are file-wide, so direct calls to the
// functions act on the same channels.
class plain_backend final : public digi_backend {
public:
	int init() override { return digi_audio_init(); }
	void close() override { digi_audio_close(); }
	void reset() override { digi_audio_reset(); }
	void set_channel_volume(int channel, fix volume) override { digi_audio_set_channel_volume(channel, volume); }
	void set_channel_pan(int channel, int pan) override { digi_audio_set_channel_pan(channel, pan); }
	int start_sound(short soundnum, fix volume, int pan, int looping, int loop_start, int loop_end,
	                int soundobj) override
	{
		return digi_audio_start_sound(soundnum, volume, pan, looping, loop_start, loop_end, soundobj);
	}
	void stop_sound(int channel) override { digi_audio_stop_sound(channel); }
	void end_sound(int channel) override { digi_audio_end_sound(channel); }
	int is_sound_playing(int soundno) override { return digi_audio_is_sound_playing(soundno); }
	int is_channel_playing(int channel) override { return digi_audio_is_channel_playing(channel); }
	void stop_all_channels() override { digi_audio_stop_all_channels(); }
	void set_digi_volume(fix volume) override { digi_audio_set_digi_volume(volume); }
};
} // namespace

digi_backend &digi_audio_backend()
{
	// Built on the first call, and the reference stays valid for later selections.
	static plain_backend b;
	return b;
}
