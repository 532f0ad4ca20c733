#include "world/object_sounds.h"

#include "audio/digi.h"
#include "data/gamedata.h"
#include "util/args.h"
#include "util/console.h"

sound_object SoundObjects[MAX_SOUND_OBJECTS];
int N_active_sound_objects = 0;

sound_q SoundQ[MAX_SOUND_QUEUE];
int SoundQ_head = 0, SoundQ_tail = 0, SoundQ_num = 0;
int SoundQ_channel = -1;

void digi_init_sounds()
{
	SoundQ_init();
	digi_stop_all_channels();
	for (sound_object &s : SoundObjects) {
		s.channel = -1;
		s.flags = 0;
	}
	N_active_sound_objects = 0;
}

void digi_stop_digi_sounds()
{
	for (sound_object &s : SoundObjects) {
		if ((s.flags & SNDOBJ_IN_USE) && s.channel > -1)
			digi_stop_sound(s.channel);
		s.channel = -1;
		s.flags = 0;
	}
	N_active_sound_objects = 0;
	digi_stop_all_channels();
	SoundQ_init();
}

void digi_end_soundobj(int i)
{
	if (i < 0 || i >= MAX_SOUND_OBJECTS)
		return;
	SoundObjects[i].channel = -1;
	--N_active_sound_objects;
}

void SoundQ_init()
{
	SoundQ_head = SoundQ_tail = SoundQ_num = 0;
	SoundQ_channel = -1;
}

void SoundQ_pause()
{
	SoundQ_channel = -1;
}

void SoundQ_end()
{
	// An empty ring has no head to drop.
	if (SoundQ_num > 0) {
		SoundQ_head = (SoundQ_head + 1) % MAX_SOUND_QUEUE;
		--SoundQ_num;
	}
	SoundQ_channel = -1;
}

int digi_xlat_sound(int soundno)
{
	if (soundno < 0 || soundno >= MAX_SOUNDS)
		return -1;
	if (GameArg.SysLowMemory) {
		soundno = AltSounds[soundno];
		if (soundno >= MAX_SOUNDS)
			return -1;
	}
	// 254 and 255 name no sound.
	const int index = Sounds[soundno];
	return index >= MAX_SOUND_FILES ? -1 : index;
}

// Nothing can be attached yet: linking and the update come with the sound work.
void digi_sync_sounds() {}

int digi_link_sound_to_object(int, int16_t, int, fix)
{
	return -1;
}

int digi_link_sound_to_object3(int org_soundnum, int16_t objnum, int forever, fix max_volume, fix max_distance, int, int)
{
	con_printf(CON_DEBUG, "digi_link_sound_to_object3 %d %d %d %d %d\n", org_soundnum, objnum, forever, max_volume,
	           max_distance);
	return -1;
}

void digi_kill_sound_linked_to_object(int objnum)
{
	con_printf(CON_DEBUG, "digi_kill_sound_linked_to_object %d\n", objnum);
}
