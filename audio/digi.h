#pragma once
// Sound effects: the operations every sound back end offers, the choice between the two back ends
// (the mixer library's, audio/digi_mixer.h, and the plain one with its own mixer,
// audio/digi_audio.h) and the forwarders that the rest of the game calls. Music does not pass
// through here. Includes no SDL header: the world calls the forwarders.
// Opening a back end resets the sounds attached to objects first, as the game's design has it.
#include <cstdint>

#include "math/fix.h"

enum digi_system { SDLMIXER_SYSTEM = 1, SDLAUDIO_SYSTEM = 2 };

constexpr int MAX_SOUND_FILES = 254;

// One game sound: 8-bit unsigned mono samples at the archive's rate. The first two fields are
// not set from the archive. A sample that was not loaded has no data and length 0.
struct digi_sound {
	int32_t bits;
	int32_t freq;
	int32_t length;
	uint8_t *data;
};

// The game sounds by sound index.
extern digi_sound GameSounds[MAX_SOUND_FILES];

// Whether a back end can play sound index i: inside the table, with samples ("-lowmem" leaves
// some without).
bool digi_sound_has_samples(int i);

// The sample rate of the game sounds: 11025 with "-sound11k", else 22050.
int digi_sample_rate();

// The twelve operations of a back end, in the order of the design's table. Volumes are fix
// (1.0 one sound at full loudness), pans 0 left, 0x8000 centre, 0xFFFF right.
class digi_backend {
public:
	virtual int init() = 0;  // 0, or 1 when the device could not be opened
	virtual void close() = 0;
	virtual void reset() = 0;
	virtual void set_channel_volume(int channel, fix volume) = 0;
	virtual void set_channel_pan(int channel, int pan) = 0;
	// Sound index into GameSounds; loop points as the caller gives them; the owning sound
	// object or -1. The channel, or -1 when nothing started.
	virtual int start_sound(short soundnum, fix volume, int pan, int looping, int loop_start, int loop_end,
	                        int soundobj) = 0;
	// Silences the channel at once and forgets its owner.
	virtual void stop_sound(int channel) = 0;
	// Detaches the channel from its owner and lets the sound run out.
	virtual void end_sound(int channel) = 0;
	virtual int is_sound_playing(int soundno) = 0;  // a game sound number
	virtual int is_channel_playing(int channel) = 0;
	virtual void stop_all_channels() = 0;
	virtual void set_digi_volume(fix volume) = 0;  // the effects volume, 0 to 0x8000

protected:
	~digi_backend() = default;
};

// What the back ends ask of the sounds attached to objects and of the announcement queue, which
// sit above them: the world's object sounds fill digi_hooks at start-up
// (object_sounds_install_hooks). An entry not filled does nothing, and no game sound number
// stands for a sound.
struct digi_hooks_t {
	void (*reset_sounds)();                            // a back end is about to open
	void (*channel_taken)(int channel, int soundobj);  // a start took a playing channel over; audio lock held
	int (*xlat_sound)(int soundno);                    // game sound number to sound index, -1 none
	void (*volume_changed)();                          // the effects volume changed under an open back end
	void (*stop_game_sounds)();                        // silences the game's sounds (a movie starts)
};
extern digi_hooks_t digi_hooks;

// The effects volume, 0 to 0x8000, shared by both back ends; every started sound is scaled by it.
extern fix digi_volume;

// Selector 1 chooses the mixer-library back end, anything else the plain one. Made once, at
// start-up, before digi_init.
void digi_select_system(int system);
// Puts another back end in place of the selected one (the tests' recording back end).
void digi_select_backend(digi_backend *backend);

// Resets the sounds attached to objects, then opens the selected back end: 0, or 1 without sound.
int digi_init();

// The forwarders: each calls the selected back end's operation as it is; the sound index of a
// start is narrowed to 16 bits on the way.
void digi_close();
void digi_reset();
void digi_set_channel_volume(int channel, fix volume);
void digi_set_channel_pan(int channel, int pan);
int digi_start_sound(int soundnum, fix volume, int pan, int looping, int loop_start, int loop_end, int soundobj);
void digi_stop_sound(int channel);
void digi_end_sound(int channel);
int digi_is_sound_playing(int soundno);
int digi_is_channel_playing(int channel);
void digi_stop_all_channels();
void digi_set_digi_volume(fix volume);

// Stores the effects volume and, once a back end is selected, hands it on.
void digi_set_volume(fix volume);
// Stores the sample-rate option.
void digi_set_sample_rate(int rate);
