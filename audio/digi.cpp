/*
 * Routes each sound request to the selected back end through one static pointer, and holds the
 * sound table and effects volume that both back ends share. A selection has to come before
 * digi_init. Closing leaves the selection in place, so digi_init can follow again without a new
 * one.
 */
#include "audio/digi.h"

#include "audio/digi_audio.h"
#include "audio/digi_mixer.h"
#include "util/args.h"
#include "util/console.h"

digi_sound GameSounds[MAX_SOUND_FILES];

fix digi_volume = 0x8000;

digi_hooks_t digi_hooks{};

// None until start-up selects one; every forwarder but digi_set_volume relies on the selection.
static digi_backend *backend = nullptr;

bool digi_sound_has_samples(int i)
{
	// The range test stands first so that a negative index from a narrowed start never reaches the
	// table.
	return i >= 0 && i < MAX_SOUND_FILES && GameSounds[i].data && GameSounds[i].length > 0;
}

int digi_sample_rate()
{
	return GameArg.SoundSampleRate == 11025 ? 11025 : 22050;
}

void digi_select_system(int system)
{
	if (system == SDLMIXER_SYSTEM) {
		backend = &digi_mixer_backend();
		con_printf(CON_NORMAL, "Using SDL_mixer library\n");
	} else {
		backend = &digi_audio_backend();
		con_printf(CON_NORMAL, "Using plain old SDL audio\n");
	}
}

void digi_select_backend(digi_backend *b)
{
	backend = b;
}

int digi_init()
{
	if (digi_hooks.reset_sounds)
		digi_hooks.reset_sounds();
	return backend->init();
}

void digi_close()
{
	backend->close();
}

void digi_reset()
{
	backend->reset();
}

void digi_set_channel_volume(int channel, fix volume)
{
	backend->set_channel_volume(channel, volume);
}

void digi_set_channel_pan(int channel, int pan)
{
	backend->set_channel_pan(channel, pan);
}

int digi_start_sound(int soundnum, fix volume, int pan, int looping, int loop_start, int loop_end, int soundobj)
{
	// An index beyond 32767 arrives negative, which the back ends refuse.
	return backend->start_sound(static_cast<short>(soundnum), volume, pan, looping, loop_start, loop_end, soundobj);
}

void digi_stop_sound(int channel)
{
	backend->stop_sound(channel);
}

void digi_end_sound(int channel)
{
	backend->end_sound(channel);
}

int digi_is_sound_playing(int soundno)
{
	return backend->is_sound_playing(soundno);
}

int digi_is_channel_playing(int channel)
{
	return backend->is_channel_playing(channel);
}

void digi_stop_all_channels()
{
	backend->stop_all_channels();
}

void digi_set_digi_volume(fix volume)
{
	backend->set_digi_volume(volume);
}

void digi_set_volume(fix volume)
{
	// Once a back end is selected, its own set_digi_volume writes digi_volume again, perhaps
	// adjusted: the plain one turns 0x7FFF into 0x8000.
	digi_volume = volume;
	if (backend)
		backend->set_digi_volume(volume);
}

void digi_set_sample_rate(int rate)
{
	// Takes effect where digi_sample_rate is next read; an open plain device keeps its rate.
	GameArg.SoundSampleRate = rate;
}
