#include "audio/digi_mixer.h"

#include <SDL.h>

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
	Mix_SetDistance(channel, volume >= F1_0 ? 0 : 255 - level_byte(volume));
}

void digi_mixer_set_channel_pan(int channel, int pan)
{
	if (!digi_initialised || !valid_channel(channel))
		return;
	const uint8_t b = level_byte(pan);
	Mix_SetPanning(channel, 255 - b, b);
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
	Mix_SetPanning(channel, 255 - b, b);
	Mix_SetDistance(channel, volume > F1_0 ? 0 : 255 - level_byte(start_volume));
	Mix_ChannelFinished(digi_mixer_free_channel);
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
