#pragma once
// The plain back end ("-nosdlmixer"): opens SDL's audio device itself in unsigned 8-bit stereo at
// the game sounds' own rate and mixes up to 16 of them in its callback, one stored sample per
// output frame, with a volume and a pan per channel.
// The callback is the one place where this device's output is made: anything else that should
// sound through it (music, a movie's sound) is added there, under the same audio lock.
// A start that takes a channel over says so through digi_hooks, with the audio lock held.
#include <cstdint>

#include "audio/digi.h"
#include "math/fix.h"

constexpr int SOUND_SLOTS = 32;

// One channel; the callback reads and writes these under the audio lock, and so does every
// operation on the main thread.
struct sound_slot {
	int soundno;                // index into GameSounds
	int playing;
	int looped;                 // restarts at its first sample at the end
	int pan;
	fix volume;                 // as asked, times the effects volume
	const uint8_t *samples;     // the sound archive's
	int length;
	int position;               // next sample to play
	int soundobj;               // owning sound object, -1 none
	int persistent;             // may not be taken over by another start
};

extern sound_slot SoundSlots[SOUND_SLOTS];
// Where the next channel search starts; 0 at load, kept across a close and a new init.
extern int next_channel;

// The twelve operations, in the table's order.
int digi_audio_init();
void digi_audio_close();
void digi_audio_reset();
void digi_audio_set_channel_volume(int channel, fix volume);
void digi_audio_set_channel_pan(int channel, int pan);
int digi_audio_start_sound(short soundnum, fix volume, int pan, int looping, int loop_start, int loop_end,
                           int soundobj);
void digi_audio_stop_sound(int channel);
void digi_audio_end_sound(int channel);
int digi_audio_is_sound_playing(int soundno);
int digi_audio_is_channel_playing(int channel);
void digi_audio_stop_all_channels();
void digi_audio_set_digi_volume(fix volume);

// How many channels a start searches: 16 unless changed; a change (limited to 1..32) stops every
// channel. The sound objects' budget follows this count whichever back end plays.
void digi_audio_set_max_channels(int n);
int digi_audio_get_max_channels();

// The device's callback: mixes every playing channel into `len` bytes of interleaved left and
// right samples. Runs on the audio thread.
void digi_audio_mixcallback(void *userdata, uint8_t *stream, int len);

// Music added to the device's output after the sounds, in the device's format (unsigned 8-bit
// stereo at digi_sample_rate()), on the audio thread; null for none.
void digi_audio_set_music_hook(void (*hook)(uint8_t *stream, int len));

digi_backend &digi_audio_backend();
