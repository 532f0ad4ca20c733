/*
 * Plays sounds that stay attached to an object or to a side of a segment, one global looping
 * sound, and a queue of announcements heard one after another. The link calls fill an entry of
 * SoundObjects and try to start it. From then on digi_sync_sounds recomputes its volume and pan as
 * heard from the Viewer, and starts, adjusts or stops its channel. An entry may therefore be in
 * use with channel -1, silent but waiting. A channel can also be lost to a newer sound, which
 * arrives through the hooks installed at the end and must reach the entry or queue that held it.
 */
#include "world/object_sounds.h"

#include <algorithm>

#include "audio/digi.h"
#include "audio/digi_audio.h"
#include "data/gamedata.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "util/config.h"
#include "world/demo_hooks.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/viewer.h"
#include "world/wall.h"

sound_object SoundObjects[MAX_SOUND_OBJECTS];
// Counts the entries that hold a channel, not those in use, so it must change together with each
// entry's channel.
int N_active_sound_objects = 0;
// While nonzero, new links are entered but not started; they are marked deferred and later share
// the limited budget below.
int Dont_start_sound_objects = 0;

// The translated sample index, -1 none. A pause clears only the channel, so this and the fields
// below tell the resume what to restart.
int digi_looping_sound = -1;
fix digi_looping_volume = 0;
int digi_looping_start = -1, digi_looping_end = -1;
int digi_looping_channel = -1;

// A ring: head is the announcement playing or due next, tail the slot to write. One slot stays
// empty, so that head equal to tail can only mean an empty queue.
sound_q SoundQ[MAX_SOUND_QUEUE];
int SoundQ_head = 0, SoundQ_tail = 0, SoundQ_num = 0;
int SoundQ_channel = -1;

namespace {

// Signatures count up over the whole run, wrapping at 16 bits.
int16_t next_signature = 0;
// Whether the last update ran while a demo was being recorded.
bool was_recording = false;

constexpr int PAN_CENTRE = 0x7FFF;
// Sounds are heard through sides that can be flown through or seen past.
constexpr int SOUND_DOORWAY_MASK = WID_FLY_FLAG | WID_RENDPAST_FLAG;
// A queued announcement plays just above full loudness.
constexpr fix QUEUED_VOLUME = F1_0 + 1;

// How many deferred sound objects may hold channels: a quarter of the plain back end's channel
// count, whichever back end plays.
int deferred_budget()
{
	// With 32 channels the budget is 8, with 8 it is 2, and with 7 or fewer it is 1.
	const int channels = digi_audio_get_max_channels();
	return channels > 7 ? channels / 4 : 1;
}

void listener_loc(const vms_vector &pos, int segnum, fix max_volume, fix max_distance, fix *volume, int *pan)
{
	digi_get_sound_loc(Viewer->orient, Viewer->pos, Viewer->segnum, pos, segnum, max_volume, volume, pan, max_distance);
}

void start_sound_object(int i)
{
	sound_object &s = SoundObjects[i];
	s.channel = -1;
	if (s.volume <= 0 || Dont_start_sound_objects)
		return;
	// The deferred mark lasts as long as the entry, so the budget applies at each restart too. A
	// refused entry keeps its place and is tried again when an update finds its volume changed.
	if ((s.flags & SNDOBJ_DEFERRED) && N_active_sound_objects >= deferred_budget())
		return;
	// The entry's index goes along as the owner; sounds outside the table pass -1.
	s.channel = digi_start_sound(s.soundnum, s.volume, s.pan, s.flags & SNDOBJ_LOOPING, s.loop_start, s.loop_end, i);
	if (s.channel > -1)
		++N_active_sound_objects;
}

void stop_channel(sound_object &s)
{
	// The test keeps an entry without a channel from lowering the count a second time.
	if (s.channel > -1) {
		digi_stop_sound(s.channel);
		--N_active_sound_objects;
		s.channel = -1;
	}
}

void free_sound_object(sound_object &s)
{
	// The channel goes first: once the flags are zero the entry can be handed out again, and the
	// new link would overwrite the channel number.
	stop_channel(s);
	s.flags = 0;
}

// The lowest free entry, -1 none.
int free_entry()
{
	for (int i = 0; i < MAX_SOUND_OBJECTS; ++i)
		if (!(SoundObjects[i].flags & SNDOBJ_IN_USE))
			return i;
	return -1;
}

// Fills the entry common to both kinds of link and starts it unless starts are held back.
int finish_link(int i, uint8_t kind, int soundnum, fix max_volume, fix max_distance, int loop_start, int loop_end,
                const vms_vector &pos, int segnum)
{
	sound_object &s = SoundObjects[i];
	s.signature = next_signature++;
	s.flags = SNDOBJ_IN_USE | kind | SNDOBJ_LOOPING;
	s.max_volume = max_volume;
	s.max_distance = max_distance;
	s.volume = 0;
	s.pan = 0;
	s.channel = -1;
	s.soundnum = static_cast<int16_t>(soundnum);
	s.loop_start = loop_start;
	s.loop_end = loop_end;
	// Returning with volume 0 matters: the next update sees a change from 0 and starts the sound.
	// With the real volume stored here it would see no change.
	if (Dont_start_sound_objects) {
		s.flags |= SNDOBJ_DEFERRED;
		return s.signature;
	}
	listener_loc(pos, segnum, max_volume, max_distance, &s.volume, &s.pan);
	start_sound_object(i);
	return s.signature;
}

void start_looping_sound()
{
	if (digi_looping_sound > -1)
		digi_looping_channel = digi_start_sound(digi_looping_sound, digi_looping_volume, PAN_CENTRE, 1,
		                                        digi_looping_start, digi_looping_end, -1);
}

} // namespace

int digi_xlat_sound(int soundno)
{
	if (soundno < 0 || soundno >= SOUND_TABLE_SIZE)
		return -1;
	// The alternate table maps one sound number to another, which still has to go through Sounds;
	// 255 there means silence and must be caught before that lookup.
	if (GameArg.SysLowMemory) {
		soundno = AltSounds[soundno];
		if (soundno == 255)
			return -1;
	}
	const int index = Sounds[soundno];
	return index >= MAX_SOUND_FILES ? -1 : index;
}

int digi_unxlat_sound(int soundno)
{
	if (soundno < 0)
		return -1;
	const uint8_t *table = GameArg.SysLowMemory ? AltSounds : Sounds;
	// Several numbers may share a sample; the lowest one is returned.
	for (int i = 0; i < MAX_SOUNDS; ++i)
		if (table[i] == soundno)
			return i;
	return 0;
}

void digi_get_sound_loc(const vms_matrix &listener, const vms_vector &listener_pos, int listener_seg,
                        const vms_vector &sound_pos, int sound_seg, fix max_volume, fix *volume, int *pan,
                        fix max_distance)
{
	*volume = 0;
	*pan = 0;
	// Sound carries a quarter beyond max_distance: 256.0 gives a reach of 320.0 and a search depth
	// of 16. The product is taken in 64 bits because five times a large distance overflows a fix.
	const fix reach = static_cast<fix>(static_cast<int64_t>(max_distance) * 5 / 4);
	vms_vector to_sound;
	const fix distance = vm_vec_normalized_dir(to_sound, sound_pos, listener_pos);
	// The straight line is tested first, so a sound out of reach costs no search through the
	// segments.
	if (distance >= reach)
		return;
	const int depth = std::max(1, f2i(reach / 20));
	// Loudness follows the way through the openings, so a sound behind solid rock is as faint as
	// the detour is long. A negative result leaves it silent.
	const fix path_distance =
		find_connected_distance(listener_pos, listener_seg, sound_pos, sound_seg, depth, SOUND_DOORWAY_MASK);
	if (path_distance < 0)
		return;
	*volume = max_volume - fixdiv(path_distance, reach);
	// The loss is subtracted, not scaled. With a reach of 320.0 and a path of 80.0, a maximum of
	// 1.0 gives 0.75 and one of 0.5 gives 0.25; the latter is silent from 160.0 on.
	if (*volume <= 0) {
		*volume = 0;
		return;
	}
	// The cosine of the angle between the listener's right and the sound, taken as the dot
	// product it is: through the arc cosine, a sound straight to the left would pan right.
	fix cosang = std::clamp(vm_vec_dotprod(listener.rvec, to_sound), -F1_0, F1_0);
	// Cosines of -1.0, 0 and 1.0 give pans of 0, 0x8000 and 0x10000, the last cut to 0xFFFF.
	// Negating the cosine is thus enough to swap the ears.
	if (GameCfg.ReverseStereo)
		cosang = -cosang;
	*pan = std::min((F1_0 + cosang) / 2, 0xFFFF);
}

int digi_play_sample(int soundno, fix max_volume)
{
	// The demo stores the sound number as passed in, so this comes before the translation, and a
	// sound that has no sample here is recorded as well.
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_sound(soundno);
	soundno = digi_xlat_sound(soundno);
	if (soundno < 0)
		return -1;
	return digi_start_sound(soundno, max_volume, PAN_CENTRE, 0, -1, -1, -1);
}

void digi_play_sample_once(int soundno, fix max_volume)
{
	digi_play_sample(soundno, max_volume);
}

int digi_play_sample_3d(int soundno, int angle, int volume, int)
{
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_sound_3d_once(soundno, angle, volume);
	soundno = digi_xlat_sound(soundno);
	// On a scale where full loudness is 65536, a volume below 10 is not worth a channel.
	if (soundno < 0 || volume < 10)
		return -1;
	return digi_start_sound(soundno, volume, angle, 0, -1, -1, -1);
}

void digi_start_sound_queued(short soundnum)
{
	const int index = digi_xlat_sound(soundnum);
	if (index >= 0) {
		const int next = (SoundQ_tail + 1) % MAX_SOUND_QUEUE;
		// When the ring is full the new announcement is dropped and those waiting are kept.
		if (next != SoundQ_head) {
			SoundQ[SoundQ_tail] = {game_clock_now(), index};
			SoundQ_tail = next;
			++SoundQ_num;
		}
	}
	// Starts the announcement at once if nothing is playing.
	SoundQ_process();
}

int digi_link_sound_to_object3(int org_soundnum, int objnum, int forever, fix max_volume, fix max_distance,
                               int loop_start, int loop_end)
{
	const int soundnum = digi_xlat_sound(org_soundnum);
	if (max_volume < 0 || soundnum < 0 || !digi_sound_has_samples(soundnum))
		return -1;
	// A free slot has no segment to hear it from.
	if (objnum < 0 || objnum > Highest_object_index || Objects[objnum].type == OBJ_NONE)
		return -1;
	const object &obj = Objects[objnum];
	// A single play takes no entry and is not followed as the object moves. It returns -1 even
	// when the sound was played, so -1 does not mean failure here.
	if (!forever) {
		fix volume;
		int pan;
		listener_loc(obj.pos, obj.segnum, max_volume, max_distance, &volume, &pan);
		// Takes the untranslated number, since the callee translates and records it itself;
		// passing soundnum would translate twice.
		digi_play_sample_3d(org_soundnum, pan, volume, 0);
		return -1;
	}
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_link_sound_to_object3(org_soundnum, static_cast<short>(objnum), max_volume, max_distance,
		                                     loop_start, loop_end);
	const int i = free_entry();
	if (i < 0)
		return -1;
	sound_object &s = SoundObjects[i];
	s.link.obj.objnum = static_cast<int16_t>(objnum);
	// Only the low 16 bits are kept, so every comparison must cut the object's signature the same
	// way.
	s.link.obj.objsignature = static_cast<int16_t>(obj.signature);
	return finish_link(i, SNDOBJ_ON_OBJECT, soundnum, max_volume, max_distance, loop_start, loop_end, obj.pos,
	                   obj.segnum);
}

int digi_link_sound_to_object2(int org_soundnum, int objnum, int forever, fix max_volume, fix max_distance)
{
	return digi_link_sound_to_object3(org_soundnum, objnum, forever, max_volume, max_distance, -1, -1);
}

int digi_link_sound_to_object(int soundnum, int objnum, int forever, fix max_volume)
{
	return digi_link_sound_to_object2(soundnum, objnum, forever, max_volume, DEFAULT_SOUND_DISTANCE);
}

int digi_link_sound_to_pos2(int org_soundnum, int segnum, int sidenum, const vms_vector &pos, int forever,
                            fix max_volume, fix max_distance)
{
	const int soundnum = digi_xlat_sound(org_soundnum);
	if (max_volume < 0 || soundnum < 0 || !digi_sound_has_samples(soundnum))
		return -1;
	if (segnum < 0 || segnum > Highest_segment_index)
		return -1;
	if (!forever) {
		fix volume;
		int pan;
		listener_loc(pos, segnum, max_volume, max_distance, &volume, &pan);
		digi_play_sample_3d(org_soundnum, pan, volume, 0);
		return -1;
	}
	const int i = free_entry();
	if (i < 0)
		return -1;
	sound_object &s = SoundObjects[i];
	s.link.pos.segnum = static_cast<int16_t>(segnum);
	s.link.pos.sidenum = static_cast<int16_t>(sidenum);
	s.link.pos.position = pos;
	return finish_link(i, SNDOBJ_AT_SIDE, soundnum, max_volume, max_distance, -1, -1, pos, segnum);
}

int digi_link_sound_to_pos(int soundnum, int segnum, int sidenum, const vms_vector &pos, int forever,
                           fix max_volume)
{
	return digi_link_sound_to_pos2(soundnum, segnum, sidenum, pos, forever, max_volume, DEFAULT_SOUND_DISTANCE);
}

void digi_kill_sound_linked_to_segment(int segnum, int sidenum, int soundnum)
{
	// Judged by the number passed in, because a sound without a sample also translates to -1 and
	// must then match no entry rather than all of them.
	const bool all = soundnum == -1;
	const int index = digi_xlat_sound(soundnum);
	for (sound_object &s : SoundObjects)
		if ((s.flags & SNDOBJ_IN_USE) && (s.flags & SNDOBJ_AT_SIDE) && s.link.pos.segnum == segnum &&
		    s.link.pos.sidenum == sidenum && (all || s.soundnum == index))
			free_sound_object(s);
}

void digi_kill_sound_linked_to_object(int objnum)
{
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_kill_sound_linked_to_object(objnum);
	// Matches the slot number alone, whichever incarnation of the object the sound was linked to.
	for (sound_object &s : SoundObjects)
		if ((s.flags & SNDOBJ_IN_USE) && (s.flags & SNDOBJ_ON_OBJECT) && s.link.obj.objnum == objnum)
			free_sound_object(s);
}

void digi_sync_sounds()
{
	if (Newdemo_state == ND_STATE_RECORDING) {
		// A demo started mid-level hears the sounds already attached.
		if (!was_recording)
			for (const sound_object &s : SoundObjects)
				if ((s.flags & SNDOBJ_IN_USE) && (s.flags & SNDOBJ_ON_OBJECT))
					newdemo_record_link_sound_to_object3(digi_unxlat_sound(s.soundnum), s.link.obj.objnum,
					                                     s.max_volume, s.max_distance, s.loop_start, s.loop_end);
		was_recording = true;
	} else
		was_recording = false;

	SoundQ_process();

	for (int i = 0; i < MAX_SOUND_OBJECTS; ++i) {
		sound_object &s = SoundObjects[i];
		if (!(s.flags & SNDOBJ_IN_USE))
			continue;
		// The old values decide which channel calls are made; an unchanged sound costs none.
		const fix oldvolume = s.volume;
		const int oldpan = s.pan;
		if (s.flags & SNDOBJ_AT_SIDE)
			listener_loc(s.link.pos.position, s.link.pos.segnum, s.max_volume, s.max_distance, &s.volume, &s.pan);
		else {
			int objnum = s.link.obj.objnum;
			// In playback an object may sit in another slot than at the link, so it is looked up
			// by signature. If it is not found, slot 0 serves as a valid index for the test below
			// to reject.
			if (Newdemo_state == ND_STATE_PLAYBACK) {
				objnum = newdemo_find_object(s.link.obj.objsignature);
				if (objnum < 0)
					objnum = 0;
			}
			const object &obj = Objects[objnum];
			// A deleted object or a reused slot ends the sound here, even if nobody killed it
			// explicitly.
			if (obj.type == OBJ_NONE || static_cast<int16_t>(obj.signature) != s.link.obj.objsignature) {
				free_sound_object(s);
				continue;
			}
			listener_loc(obj.pos, obj.segnum, s.max_volume, s.max_distance, &s.volume, &s.pan);
		}
		// A fall to 0 gives up the channel but keeps the entry; a rise from 0 starts the sound
		// again.
		if (oldvolume != s.volume) {
			if (s.volume <= 0)
				stop_channel(s);
			else if (s.channel < 0)
				start_sound_object(i);
			else
				digi_set_channel_volume(s.channel, s.volume);
		}
		if (oldpan != s.pan && s.channel > -1)
			digi_set_channel_pan(s.channel, s.pan);
	}
}

void digi_pause_digi_sounds()
{
	digi_pause_looping_sound();
	for (sound_object &s : SoundObjects)
		if ((s.flags & SNDOBJ_IN_USE) && s.channel > -1) {
			stop_channel(s);
			// Forgotten, so that the update at the resume starts it again.
			s.volume = 0;
		}
	// Also silences single sounds and the announcement playing, which have no entry in the table.
	digi_stop_all_channels();
	// The queue's head stays, so the interrupted announcement starts over at a later update.
	SoundQ_pause();
}

void digi_resume_digi_sounds()
{
	digi_sync_sounds();
	digi_unpause_looping_sound();
}

void digi_stop_digi_sounds()
{
	digi_stop_looping_sound();
	// Unlike a pause, this frees the entries, so no later update can bring the sounds back.
	for (sound_object &s : SoundObjects) {
		if (s.flags & SNDOBJ_IN_USE)
			stop_channel(s);
		s.channel = -1;
		s.flags = 0;
	}
	N_active_sound_objects = 0;
	digi_stop_all_channels();
	SoundQ_init();
}

void digi_init_sounds()
{
	SoundQ_init();
	digi_stop_all_channels();
	digi_stop_looping_sound();
	for (sound_object &s : SoundObjects) {
		s.channel = -1;
		s.flags = 0;
	}
	N_active_sound_objects = 0;
}

void digi_end_soundobj(int i)
{
	if (i < 0 || i >= MAX_SOUND_OBJECTS)
		return;
	// The channel already belongs to another sound and must not be stopped. The entry stays in
	// use, and an update that finds its volume changed may start it again.
	SoundObjects[i].channel = -1;
	--N_active_sound_objects;
}

void digi_play_sample_looping(int soundno, fix max_volume, int loop_start, int loop_end)
{
	soundno = digi_xlat_sound(soundno);
	if (soundno < 0)
		return;
	// Comes after the translation, so a sound that cannot be played leaves the current loop
	// running.
	if (digi_looping_channel > -1)
		digi_stop_sound(digi_looping_channel);
	digi_looping_sound = soundno;
	digi_looping_volume = max_volume;
	digi_looping_start = loop_start;
	digi_looping_end = loop_end;
	start_looping_sound();
}

void digi_change_looping_volume(fix volume)
{
	if (digi_looping_channel > -1)
		digi_set_channel_volume(digi_looping_channel, volume);
	// Stored even when no channel is held, so a change made during a pause takes effect at the
	// resume.
	digi_looping_volume = volume;
}

void digi_stop_looping_sound()
{
	if (digi_looping_channel > -1)
		digi_stop_sound(digi_looping_channel);
	digi_looping_channel = -1;
	digi_looping_sound = -1;
}

void digi_pause_looping_sound()
{
	if (digi_looping_channel > -1)
		digi_stop_sound(digi_looping_channel);
	digi_looping_channel = -1;
}

void digi_unpause_looping_sound()
{
	// Expects the loop to be paused: the start overwrites the channel number without stopping the
	// old channel.
	start_looping_sound();
}

void SoundQ_init()
{
	// Only forgets the channel; both callers stop all channels themselves.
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

void SoundQ_process()
{
	// The head plays until its channel is quiet; without a channel it has yet to start.
	if (SoundQ_channel > -1) {
		if (digi_is_channel_playing(SoundQ_channel))
			return;
		// The finished head must be dropped before the loop, which would otherwise play it again.
		SoundQ_end();
	}
	while (SoundQ_head != SoundQ_tail) {
		const sound_q &q = SoundQ[SoundQ_head];
		// Announcements that waited too long are skipped, as many as needed to reach a fresh one.
		if (game_clock_now() - q.time_added > SOUND_QUEUE_EXPIRY) {
			SoundQ_end();
			continue;
		}
		// If no channel is to be had, the head stays in the ring and the next call tries again
		// until it expires.
		SoundQ_channel = digi_start_sound(q.soundnum, QUEUED_VOLUME, PAN_CENTRE, 0, -1, -1, -1);
		return;
	}
}

// A start took the channel over: its sound object, or the queue's head, has lost it.
static void channel_taken(int channel, int soundobj)
{
	if (soundobj > -1)
		digi_end_soundobj(soundobj);
	// An announcement cut off this way is dropped, not repeated.
	if (SoundQ_channel == channel)
		SoundQ_end();
}

void object_sounds_install_hooks()
{
	// Without channel_taken, an entry would keep the number of a channel now playing another
	// sound, and later change or stop that one.
	digi_hooks.reset_sounds = digi_init_sounds;
	digi_hooks.channel_taken = channel_taken;
	digi_hooks.xlat_sound = digi_xlat_sound;
	digi_hooks.volume_changed = digi_sync_sounds;
	digi_hooks.stop_game_sounds = digi_stop_digi_sounds;
}
