#pragma once
// Sounds attached to objects and to points of the mine, one-shot sounds, the one looping sound
// and the queue of announcements: the layer between the game's sound requests (game sound
// numbers) and the sound back end (audio/digi.h, sound indices). Once a frame the volume and
// pan of every attached sound are worked out again from where the listener (Viewer) is, by the
// distance along the mine's passages, not through its walls.
// The back ends reach this module through digi_hooks (audio/digi.h); the plain one tells of a
// channel it took over from within a start, with its audio lock held: that touches only this
// module's tables.
#include <cstdint>

#include "math/fix.h"
#include "math/vecmat.h"

constexpr int MAX_SOUND_OBJECTS = 150;

// Flag bits of a sound object; 0 is a free entry.
constexpr uint8_t SNDOBJ_IN_USE = 0x01;
constexpr uint8_t SNDOBJ_ON_OBJECT = 0x04;
constexpr uint8_t SNDOBJ_AT_SIDE = 0x08;
constexpr uint8_t SNDOBJ_LOOPING = 0x10;   // every sound object carries it
constexpr uint8_t SNDOBJ_DEFERRED = 0x20;  // linked while starts were held back

// The reach links get unless they say otherwise.
constexpr fix DEFAULT_SOUND_DISTANCE = 256 * F1_0;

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
			int16_t objsignature;  // the low 16 bits of the object's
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
// While nonzero, links are made without starting (SNDOBJ_DEFERRED): the level start sets it
// while it links the level's ambient sounds.
extern int Dont_start_sound_objects;

// The looping sound (a sound index, -1 none), its volume and loop points, and its channel.
extern int digi_looping_sound;
extern fix digi_looping_volume;
extern int digi_looping_start, digi_looping_end;
extern int digi_looping_channel;

// The announcement queue: a ring of 32 (31 usable), oldest at the head.
constexpr int MAX_SOUND_QUEUE = 32;
// A queued sound older than this (just under 30 seconds) when its turn comes is skipped.
constexpr fix64 SOUND_QUEUE_EXPIRY = 0x1DFFFF;
struct sound_q {
	fix64 time_added;  // the run-time clock
	int soundnum;      // a sound index
};
extern sound_q SoundQ[MAX_SOUND_QUEUE];
extern int SoundQ_head, SoundQ_tail, SoundQ_num;
// The channel of the queued sound now playing, -1 none.
extern int SoundQ_channel;

// Game sound number to sound index, -1 when it plays nothing (outside the table, or 254 or 255
// in it); with "-lowmem" through the alternate first.
int digi_xlat_sound(int soundno);
// The first game sound number whose entry (the alternates' with "-lowmem") is the index; 0 when
// none, -1 for a negative index.
int digi_unxlat_sound(int soundno);

// Volume and pan of a sound heard by a listener (orientation, position, segment): the max
// volume less the path distance over the reach (1.25 times max_distance); 0 and pan 0 beyond
// the reach in a straight line, without a path within it, or at no loudness. Pan 0 left to
// 0xFFFF right.
void digi_get_sound_loc(const vms_matrix &listener, const vms_vector &listener_pos, int listener_seg,
                        const vms_vector &sound_pos, int sound_seg, fix max_volume, fix *volume, int *pan,
                        fix max_distance);

// One-shots (game sound numbers): centred, or at a pan and volume (nothing below volume 10).
// The channel or -1.
int digi_play_sample(int soundno, fix max_volume);
void digi_play_sample_once(int soundno, fix max_volume);
int digi_play_sample_3d(int soundno, int angle, int volume, int no_dups);
// Appends the sound to the queue (a full queue drops it) and runs the queue.
void digi_start_sound_queued(short soundnum);

// Attached sounds: the sound object's signature, or -1 (a bad sound, object or segment, a
// negative volume, a full table, or forever 0, which plays a one-shot from where the object or
// point is). An object must be in use.
int digi_link_sound_to_object3(int org_soundnum, int objnum, int forever, fix max_volume, fix max_distance,
                               int loop_start, int loop_end);
int digi_link_sound_to_object2(int org_soundnum, int objnum, int forever, fix max_volume, fix max_distance);
int digi_link_sound_to_object(int soundnum, int objnum, int forever, fix max_volume);
int digi_link_sound_to_pos2(int org_soundnum, int segnum, int sidenum, const vms_vector &pos, int forever,
                            fix max_volume, fix max_distance);
int digi_link_sound_to_pos(int soundnum, int segnum, int sidenum, const vms_vector &pos, int forever,
                           fix max_volume);
// Ends the sounds linked to the side (of that game sound, or all with -1), or to the object.
void digi_kill_sound_linked_to_segment(int segnum, int sidenum, int soundnum);
void digi_kill_sound_linked_to_object(int objnum);

// The per-frame update of the attached sounds and the queue; the effects volume's setter runs
// it too.
void digi_sync_sounds();
// The game window losing and regaining the front: the channels go, the sound objects stay.
void digi_pause_digi_sounds();
void digi_resume_digi_sounds();
// Silences the game: the looping sound, every sound object with its channel, every channel and
// the queue (a game's end and movies).
void digi_stop_digi_sounds();
// Empties the queue, stops every channel and the looping sound and frees every sound object.
// Opening a back end calls it first, and so does each level start.
void digi_init_sounds();
// The back end took sound object i's channel away.
void digi_end_soundobj(int i);

// The looping sound: one game sound at a time, centred.
void digi_play_sample_looping(int soundno, fix max_volume, int loop_start, int loop_end);
void digi_change_looping_volume(fix volume);
void digi_stop_looping_sound();
void digi_pause_looping_sound();
void digi_unpause_looping_sound();

void SoundQ_init();
// Forgets the queue's channel.
void SoundQ_pause();
// Drops the queue's head: its sound is over or its channel was taken.
void SoundQ_end();
// Ends the head once its sound is over and starts the next that has not expired.
void SoundQ_process();

// Fills digi_hooks: the back ends' resets, taken channels, sound numbers, volume changes and the
// silencing before a movie come here.
void object_sounds_install_hooks();
