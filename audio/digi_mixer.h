#pragma once
// The default back end: every sound goes to SDL_mixer. digi_mixer_init is where the library's
// audio device is opened (44100 Hz, signed 16-bit, stereo), for sounds and for everything else
// the library plays on it: music through the library's music functions, a movie's sound through
// its post-mix hook. Each game sound is converted once into the device's format and played on
// one of the library's 64 channels, its stereo place and loudness applied by one effect of ours
// that computes what the library's panning and distance would.
#include <SDL_mixer.h>

#include "audio/digi.h"
#include "math/fix.h"

constexpr int MIXER_CHANNELS = 64;

// The converted sounds by sound index; a null buffer is not converted yet. Converted sounds stay
// for the rest of the run, across a close and a new open.
extern Mix_Chunk SoundChunks[MAX_SOUND_FILES];

// The twelve operations, in the table's order.
int digi_mixer_init();
void digi_mixer_close();
void digi_mixer_reset();
void digi_mixer_set_channel_volume(int channel, fix volume);
void digi_mixer_set_channel_pan(int channel, int pan);
int digi_mixer_start_sound(short soundnum, fix volume, int pan, int looping, int loop_start, int loop_end,
                           int soundobj);
void digi_mixer_stop_sound(int channel);
void digi_mixer_end_sound(int channel);
int digi_mixer_is_sound_playing(int soundno);
int digi_mixer_is_channel_playing(int channel);
void digi_mixer_stop_all_channels();
void digi_mixer_set_digi_volume(fix volume);

// The library's channel-finished hook: clears the channel's busy flag and nothing else, as it
// runs on the audio thread.
void digi_mixer_free_channel(int channel);
// The number of channels the library granted.
int digi_mixer_get_max_channels();
// Converts sound i into the device's format unless it was converted before.
void mixdigi_convert_sound(int i);

digi_backend &digi_mixer_backend();
