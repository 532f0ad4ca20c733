#pragma once
// Sounds attached to objects and to points of the mine, and the queue of announcements: the layer
// between the game's sound requests and the sound back end (audio/digi.h). What is here so far
// is what the back ends reach: the tables, their reset when a back end opens, and the hooks a
// plain back end calls, with its audio lock held, when a start takes a channel away.
#include <cstdint>

#include "math/fix.h"
#include "math/vecmat.h"

constexpr int MAX_SOUND_OBJECTS = 150;

// Flag bits of a sound object; 0 is a free entry.
constexpr uint8_t SNDOBJ_IN_USE = 0x01;
constexpr uint8_t SNDOBJ_ON_OBJECT = 0x04;
constexpr uint8_t SNDOBJ_AT_SIDE = 0x08;
constexpr uint8_t SNDOBJ_LOOPING = 0x10;
constexpr uint8_t SNDOBJ_DEFERRED = 0x20;

struct sound_object {
	int16_t signature;
	uint8_t flags;
	fix max_volume;    // at distance 0
	fix max_distance;  // heard up to 1.25 times this
	fix volume;        // as computed at the last update
	int pan;
	int channel;       // the back end's, -1 none
	int16_t soundnum;  // a sound index
	int loop_start, loop_end;
	union {
		struct {
			int16_t objnum;
			int16_t objsignature;
		} obj;
		struct {
			int16_t segnum;
			int16_t sidenum;
			vms_vector position;
		} pos;
	} link;
};

extern sound_object SoundObjects[MAX_SOUND_OBJECTS];
// How many sound objects hold a channel.
extern int N_active_sound_objects;

// The announcement queue: a ring of 32 (31 usable), oldest at the head.
constexpr int MAX_SOUND_QUEUE = 32;
struct sound_q {
	fix64 time_added;
	int soundnum;  // a sound index
};
extern sound_q SoundQ[MAX_SOUND_QUEUE];
extern int SoundQ_head, SoundQ_tail, SoundQ_num;
// The channel of the queued sound now playing, -1 none.
extern int SoundQ_channel;

// Empties the queue, stops every channel and frees every sound object. Opening a back end calls
// it first.
void digi_init_sounds();
// Silences the game: frees every sound object with its channel, stops all channels and empties
// the queue (movies call it before they start).
void digi_stop_digi_sounds();
// The back end took sound object i's channel away.
void digi_end_soundobj(int i);
void SoundQ_init();
// Forgets the queue's channel.
void SoundQ_pause();
// Drops the queue's head: its sound is over or its channel was taken.
void SoundQ_end();
// Game sound number to sound index, -1 when it plays nothing.
int digi_xlat_sound(int soundno);
// The per-frame update of the attached sounds; the effects volume's setter runs it too.
void digi_sync_sounds();
// Links a game sound to an object (max distance 256.0); the sound object's signature, or -1.
int digi_link_sound_to_object(int soundnum, int16_t objnum, int forever, fix max_volume);
// The same with the distance and, for a looping sound, the loop's first and last sample (-1: all).
int digi_link_sound_to_object3(int org_soundnum, int16_t objnum, int forever, fix max_volume, fix max_distance,
                               int loop_start, int loop_end);
// Stops every sound linked to the object.
void digi_kill_sound_linked_to_object(int objnum);
