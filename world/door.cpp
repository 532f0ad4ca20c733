/*
 * Runs the walls that change during play: doors, fading walls, blastable walls, illusions and
 * breakable glass. Starting a door or a fade moves nothing by itself; it sets the wall states and
 * fills a record in ActiveDoors or CloakingWalls. wall_frame_process, called once a frame, then
 * advances each record by FrameTime and picks the step from the state of the record's front wall.
 * Hits come in through wall_hit_process, which damages blastable walls and opens doors for the
 * local player. A wall and the one facing it from the neighbouring segment are changed together,
 * and back_of finds that second wall.
 */
#include "world/door.h"

#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/text.h"
#include "data/wclip.h"
#include "platform/game_clock.h"
#include "util/console.h"
#include "util/error.h"
#include "util/hudmsg.h"
#include "world/collide.h"
#include "world/combat_hooks.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/segment.h"

namespace {

constexpr int SOUND_WALL_CLOAK_ON = 160;
constexpr int SOUND_WALL_CLOAK_OFF = 161;
// Limits both the segments stepped through from the blast and the path length that
// find_connected_distance may search.
constexpr int MAX_BLAST_GLASS_DEPTH = 5;

// Game text table entries of the key and lock messages.
constexpr int TXT_BLUE = 12, TXT_RED = 13, TXT_YELLOW = 14, TXT_ACCESS_DENIED = 15, TXT_CANT_OPEN_DOOR = 152;

// Replaces a null table entry, so that the %s of the messages gets a valid pointer.
const char *text_entry(int n)
{
	return Text_string[n] ? Text_string[n] : "";
}

// A sound played once at the centre of a side.
void side_sound(int soundnum, int segnum, int sidenum, fix max_volume)
{
	vms_vector centre;
	compute_center_point_on_side(centre, &Segments[segnum], sidenum);
	digi_link_sound_to_pos(soundnum, segnum, sidenum, centre, 0, max_volume);
}

// The side facing a wall's side from its neighbour, and the wall on it.
struct back_side {
	int segnum = -1, sidenum = -1;
	int wall_num = -1;
	wall *w = nullptr;
};

// Fills the result in two stages. Without a neighbour, or without a side of it that leads back,
// everything stays at -1 and null. With a facing side that holds no wall, segnum and sidenum are
// set while wall_num is -1 and w is null. Callers therefore test sidenum before using the side and
// w before using the wall.
back_side back_of(int segnum, int sidenum)
{
	back_side b;
	const int child = Segments[segnum].children[sidenum];
	if (child < 0 || child > Highest_segment_index)
		return b;
	const int cside = find_connect_side(&Segments[segnum], &Segments[child]);
	if (cside < 0)
		return b;
	b.segnum = child;
	b.sidenum = cside;
	b.wall_num = Segments[child].sides[cside].wall_num;
	if (valid_wall(b.wall_num))
		b.w = &Walls[b.wall_num];
	else
		b.wall_num = -1;
	return b;
}

// The wall's clip, null for a wall without a valid one.
const wclip *clip_of(const wall &w)
{
	// The clip number has to lie below both the loaded count and the table size before it is used
	// as an index.
	return w.clip_num >= 0 && w.clip_num < Num_wall_anims && w.clip_num < MAX_WALL_ANIMS ? &WallAnims[w.clip_num] : nullptr;
}

// A clip's frame count, 0 for none (such a door opens and closes at once).
int frames_of(const wall &w)
{
	const wclip *c = clip_of(w);
	// The cap keeps frame indexes inside the clip's frame array, whatever count the clip claims.
	return c && c->num_frames > 0 ? (c->num_frames < MAX_CLIP_FRAMES ? c->num_frames : MAX_CLIP_FRAMES) : 0;
}

// Ignores a frame outside the clip, so callers may pass n - 1 for a clip without frames: n = 0
// gives -1 and the textures stay as they are.
void show_frame(const wall &w, int segnum, int sidenum, const back_side &b, int frame)
{
	if (frame >= 0 && frame < frames_of(w))
		wall_set_tmap_num(segnum, sidenum, b.segnum, b.sidenum, w.clip_num, frame);
}

// Shifts the later records down one place and so keeps their order. With four records, removing
// number 1 moves 2 to 1 and 3 to 2. A reference or index held by the caller may then name another
// door, so it must not be used after this call.
void remove_active_door(int door_num)
{
	for (int i = door_num; i + 1 < Num_open_doors; ++i)
		ActiveDoors[i] = ActiveDoors[i + 1];
	--Num_open_doors;
}

// Shifts like remove_active_door, with the same effect on indexes and references that callers
// hold.
void remove_cloaking_wall(int cloaking_wall_num)
{
	for (int i = cloaking_wall_num; i + 1 < Num_cloaking_walls; ++i)
		CloakingWalls[i] = CloakingWalls[i + 1];
	--Num_cloaking_walls;
}

// The active door that holds the wall, in either part, as front or back; -1 none.
int find_active_door(int wall_num)
{
	for (int i = 0; i < Num_open_doors; ++i) {
		const active_door &d = ActiveDoors[i];
		for (int p = 0; p < d.n_parts && p < 2; ++p)
			if (d.front_wallnum[p] == wall_num || d.back_wallnum[p] == wall_num)
				return i;
	}
	return -1;
}

// Matches the back wall too, so a fade started from one side can be reversed from the other.
int find_cloaking_wall(int wall_num)
{
	for (int i = 0; i < Num_cloaking_walls; ++i)
		if (CloakingWalls[i].front_wallnum == wall_num || CloakingWalls[i].back_wallnum == wall_num)
			return i;
	return -1;
}

// A record reused by a door reversing: it goes on from the frame it has reached.
void reverse_time(active_door &d, const wall &w)
{
	// Mirrors the time within the clip. With ten frames of 100 ticks, a door opening at time 300
	// shows frame 3; reversed it stands at 700, where closing shows frame 10 - 1 - 7 = 2. A time
	// already past the clip's end would turn negative and is raised to 0.
	const wclip *c = clip_of(w);
	const fix play_time = c ? c->play_time : 0;
	d.time = play_time - d.time;
	if (d.time < 0)
		d.time = 0;
}

// Takes the door's record: the one a reversing door holds, else a new one with time 0. Null when
// all records are in use.
active_door *door_record_for(int wall_num, bool reversing)
{
	// A reversing door whose record is not found falls through and gets a new one.
	if (reversing) {
		const int i = find_active_door(wall_num);
		if (i >= 0) {
			reverse_time(ActiveDoors[i], Walls[wall_num]);
			return &ActiveDoors[i];
		}
	}
	if (Num_open_doors >= MAX_DOORS)
		return nullptr;
	// The record counts as in use from here on, so the caller has to fill it before the next
	// wall_frame_process.
	active_door &d = ActiveDoors[Num_open_doors++];
	d = {};
	// Zero could be a real wall number, so the cleared back walls are set to -1 for none.
	d.back_wallnum[0] = d.back_wallnum[1] = -1;
	return &d;
}

// The length of one frame of the wall's clip, 0 when the clip has none (the door moves at once).
fix one_frame_of(const wall &w)
{
	const int n = frames_of(w);
	if (!n)
		return 0;
	// The division rounds down: a play time of fewer ticks than frames also gives 0, which callers
	// treat as a door that moves at once.
	return clip_of(w)->play_time / n;
}

// Either wall of the part may be missing, as with a door that has no wall facing it, so each
// number is checked by itself.
void set_part_states(const active_door &d, int p, uint8_t state)
{
	if (valid_wall(d.front_wallnum[p]))
		Walls[d.front_wallnum[p]].state = state;
	if (valid_wall(d.back_wallnum[p]))
		Walls[d.back_wallnum[p]].state = state;
}

void set_part_flags(const active_door &d, int p, uint8_t flags, bool on)
{
	for (const int wn : {d.front_wallnum[p], d.back_wallnum[p]})
		if (valid_wall(wn)) {
			// The complement is computed as an int, and the cast cuts it back to the flag byte.
			if (on)
				Walls[wn].flags |= flags;
			else
				Walls[wn].flags &= static_cast<uint8_t>(~flags);
		}
}

int parts_of(const active_door &d)
{
	// Any count other than 2 is taken as one part, which keeps the loops inside the two-entry
	// arrays.
	return d.n_parts == 2 ? 2 : 1;
}

// Whether the wall's side is one of the mine's, and whether it also holds a wall.
bool side_in_mine(const wall &w)
{
	// Checked before a wall's own segment and side numbers are used as indexes.
	return w.segnum >= 0 && w.segnum <= Highest_segment_index && w.sidenum >= 0 && w.sidenum < MAX_SIDES_PER_SEGMENT;
}

bool wall_in_place(const wall &w)
{
	return side_in_mine(w) && Segments[w.segnum].sides[w.sidenum].wall_num != -1;
}

// The clip's opening or closing sound at the side, except while a demo plays back.
void door_sound(const wall &w, int segnum, int sidenum, bool opening)
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return;
	if (const wclip *c = clip_of(w)) {
		const int sound = opening ? c->open_sound : c->close_sound;
		// A negative sound number means that the clip is silent for this movement.
		if (sound > -1)
			side_sound(sound, segnum, sidenum, F1_0);
	}
}

// A door starts opening or closing: the wall, the side facing it and, for a two-part door, the
// second part and the side facing that take the state, and the record holds the parts.
void start_door(active_door &d, int segnum, int sidenum, uint8_t state)
{
	// The side must hold a valid wall, which both callers check first. They also take the record
	// before calling, because the choice between a new and a reversed record depends on the state
	// overwritten here.
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	wall &w = Walls[wall_num];
	w.state = state;
	const back_side b = back_of(segnum, sidenum);
	if (b.w)
		b.w->state = state;
	// Wall numbers and part count are written anew even for a reversing record; its time stays as
	// door_record_for left it.
	d.front_wallnum[0] = static_cast<int16_t>(wall_num);
	d.back_wallnum[0] = static_cast<int16_t>(b.wall_num);
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_door_opening(segnum, sidenum);
	d.n_parts = 1;
	if (valid_wall(w.linked_wall)) {
		wall &w2 = Walls[w.linked_wall];
		w2.state = state;
		// Stays at its defaults when the linked wall has no place in the mine, so that the second
		// part is stored with -1 as its back wall.
		back_side b2;
		if (side_in_mine(w2))
			b2 = back_of(w2.segnum, w2.sidenum);
		if (b2.w)
			b2.w->state = state;
		d.n_parts = 2;
		d.front_wallnum[1] = static_cast<int16_t>(w.linked_wall);
		d.back_wallnum[1] = static_cast<int16_t>(b2.wall_num);
	}
}

// The door finished closing: every part closed, on its first frame; the record goes.
void wall_close_door_num(int door_num)
{
	const active_door d = ActiveDoors[door_num];
	// Runs for the whole door as soon as one part reaches its first frame, so both halves end
	// closed together.
	for (int p = 0; p < parts_of(d); ++p) {
		if (!valid_wall(d.front_wallnum[p]))
			continue;
		const wall &w = Walls[d.front_wallnum[p]];
		set_part_states(d, p, WALL_DOOR_CLOSED);
		if (side_in_mine(w))
			show_frame(w, w.segnum, w.sidenum, back_of(w.segnum, w.sidenum), 0);
	}
	remove_active_door(door_num);
}

// Turns the record's time into a frame number. With ten frames of 100 ticks, time 650 gives frame
// 6, which is past the middle (5) and marks the part as opened; time 900 gives frame 9, the last,
// and ends the movement.
void do_door_open(int door_num)
{
	active_door &d = ActiveDoors[door_num];
	// One clock for the record, so that both parts of a two-part door show the same frame.
	d.time += FrameTime;
	// A part still moving clears finished, and a self-closing part clears stays_open. The record
	// goes only when both remain true, since a self-closing door needs it to time its wait. Parts
	// skipped as invalid count as finished and cannot hold the record.
	bool finished = true, stays_open = true;
	for (int p = 0; p < parts_of(d); ++p) {
		kill_stuck_objects(d.front_wallnum[p]);
		kill_stuck_objects(d.back_wallnum[p]);
		if (!valid_wall(d.front_wallnum[p]))
			continue;
		wall &w = Walls[d.front_wallnum[p]];
		if (!wall_in_place(w)) {
			con_printf(CON_URGENT, "Trying to do_door_open on illegal wall %i. Please check your level!\n", w.sidenum);
			continue;
		}
		const back_side b = back_of(w.segnum, w.sidenum);
		const int n = frames_of(w);
		const fix one_frame = one_frame_of(w);
		const bool at_once = one_frame <= 0;
		// For a door that moves at once, n skips the intermediate frame, and the at_once tests
		// below then open the part in this same call.
		const int i = at_once ? n : static_cast<int>(d.time / one_frame);
		if (i < n)
			show_frame(w, w.segnum, w.sidenum, b, i);
		if (at_once || i > n / 2)
			set_part_flags(d, p, WALL_DOOR_OPENED, true);
		if (at_once || i >= n - 1) {
			// A long frame can carry the time past the clip's end, so the last frame is shown by
			// its own number and not by i.
			show_frame(w, w.segnum, w.sidenum, b, n - 1);
			if (w.flags & WALL_DOOR_AUTO) {
				set_part_states(d, p, WALL_DOOR_WAITING);
				stays_open = false;
			} else
				set_part_states(d, p, WALL_DOOR_OPEN);
		} else
			finished = false;
	}
	if (finished && stays_open)
		remove_active_door(door_num);
}

// Counts the frames down. With ten frames of 100 ticks, time 250 shows frame 9 - 2 = 7, time 500
// gives frame 4, below the middle, and clears the opened flag, and time 900 gives frame 0 and
// closes the door.
void do_door_close(int door_num)
{
	active_door &d = ActiveDoors[door_num];
	if (!valid_wall(d.front_wallnum[0]))
		return;
	const wall &w0 = Walls[d.front_wallnum[0]];
	if (!wall_in_place(w0))
		return;
	// A self-closing door caught closing over something opens again.
	if ((w0.flags & WALL_DOOR_AUTO) && !is_door_free(w0.segnum, w0.sidenum)) {
		digi_kill_sound_linked_to_segment(w0.segnum, w0.sidenum, -1);
		// The state is still closing here, so wall_open_door turns this same record round, and the
		// door goes on from about the frame it shows.
		wall_open_door(w0.segnum, w0.sidenum);
		return;
	}
	// Has to come before the time is advanced: 0 marks the first frame of a close from rest. A
	// door reversed part way has time on its record and got its sound in wall_close_door.
	if (d.time == 0)
		door_sound(w0, w0.segnum, w0.sidenum, false);
	d.time += FrameTime;
	for (int p = 0; p < parts_of(d); ++p) {
		if (!valid_wall(d.front_wallnum[p]) || !wall_in_place(Walls[d.front_wallnum[p]]))
			break;
		const wall &w = Walls[d.front_wallnum[p]];
		const int n = frames_of(w);
		const fix one_frame = one_frame_of(w);
		const bool at_once = one_frame <= 0;
		const int i = at_once ? 0 : n - 1 - static_cast<int>(d.time / one_frame);
		if (at_once || i < n / 2)
			set_part_flags(d, p, WALL_DOOR_OPENED, false);
		if (i <= 0) {
			// Removes the record, so d may name another door afterwards and the function must
			// return.
			wall_close_door_num(door_num);
			return;
		}
		show_frame(w, w.segnum, w.sidenum, back_of(w.segnum, w.sidenum), i);
		// The end of the wait sets just the front wall of the first part to closing. Setting the
		// state here brings the facing wall and the second part along.
		set_part_states(d, p, WALL_DOOR_CLOSING);
	}
}

} // namespace

// Puts a clip frame on a side and on the one facing it; cseg and cside are -1 when there is none.
// segnum and sidenum must be valid, as they are used unchecked.
void wall_set_tmap_num(int segnum, int sidenum, int cseg, int cside, int anim_num, int frame_num)
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return;
	if (anim_num < 0 || anim_num >= MAX_WALL_ANIMS || frame_num < 0 || frame_num >= MAX_CLIP_FRAMES)
		return;
	const wclip &anim = WallAnims[anim_num];
	const int16_t tmap = anim.frames[frame_num];
	side &s = Segments[segnum].sides[sidenum];
	side *cs = cseg >= 0 && cside >= 0 ? &Segments[cseg].sides[cside] : nullptr;
	// The clip's flag chooses between base texture and overlay. In both branches the sides are
	// written, and the demo told, only when one of them differs, so a frame that stays up for
	// several game frames is recorded once.
	if (anim.flags & WCF_TMAP1) {
		if (tmap != s.tmap_num || (cs && tmap != cs->tmap_num)) {
			s.tmap_num = tmap;
			if (cs)
				cs->tmap_num = tmap;
			if (Newdemo_state == ND_STATE_RECORDING)
				newdemo_record_wall_set_tmap_num1(segnum, sidenum, cseg, cside, tmap);
		}
	} else if (tmap != s.tmap_num2 || (cs && tmap != cs->tmap_num2)) {
		s.tmap_num2 = tmap;
		if (cs)
			cs->tmap_num2 = tmap;
		if (Newdemo_state == ND_STATE_RECORDING)
			newdemo_record_wall_set_tmap_num2(segnum, sidenum, cseg, cside, tmap);
	}
}

// Does nothing for a door already opening, waiting or open. Otherwise it takes a record, reversed
// if the door was closing, and leaves the movement to wall_frame_process. When no record is free
// the door stays as it was.
void wall_open_door(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	const wall &w = Walls[wall_num];
	if (w.state == WALL_DOOR_OPENING || w.state == WALL_DOOR_WAITING || w.state == WALL_DOOR_OPEN)
		return;
	active_door *d = door_record_for(wall_num, w.state == WALL_DOOR_CLOSING);
	if (!d)
		return;
	// Warns only when a neighbour exists but no side of it leads back. The door still opens, with
	// its front wall alone.
	if (back_of(segnum, sidenum).sidenum < 0 && Segments[segnum].children[sidenum] >= 0)
		con_printf(CON_URGENT, "Illegal Connectside %i in wall_open_door. Trying to hop over. Please check your level!\n",
		           sidenum);
	start_door(*d, segnum, sidenum, WALL_DOOR_OPENING);
	door_sound(w, segnum, sidenum, true);
}

// Closes a door that stands open or is still opening. A waiting door is left alone, as
// wall_frame_process closes it when its time is up.
void wall_close_door(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	const wall &w = Walls[wall_num];
	if (w.state == WALL_DOOR_WAITING || w.state == WALL_DOOR_CLOSING || w.state == WALL_DOOR_CLOSED)
		return;
	// Tested before a record is taken, so a blocked door neither uses one up nor has its time
	// reversed.
	if (!is_door_free(segnum, sidenum))
		return;
	active_door *d = door_record_for(wall_num, w.state == WALL_DOOR_OPENING);
	if (!d)
		return;
	start_door(*d, segnum, sidenum, WALL_DOOR_CLOSING);
	// The closing frames sound only a door that starts from fully open; one caught opening sounds
	// here.
	if (d->time != 0)
		door_sound(w, segnum, sidenum, false);
}

static int check_poke(int objnum, int segnum, int sidenum)
{
	const object &obj = Objects[objnum];
	// An object without size cannot block a door.
	if (obj.size == 0)
		return 0;
	// The mask has one bit per side, and the bit of this side tells whether the object, taken with
	// its size, pokes through it.
	const segmasks m = get_seg_masks(obj.pos, segnum, obj.size, __FILE__, __LINE__);
	return (m.sidemask & (1 << sidenum)) != 0;
}

// Returns 1 when nothing stands in the doorway. Objects are listed by segment, so those on both
// sides of the door have to be searched. Weapons, fireballs and spectators do not hold a door
// open.
int is_door_free(int segnum, int sidenum)
{
	auto blocks = [](int seg, int side) {
		// The step count ends the walk even if the links of the list form a ring.
		for (int objnum = Segments[seg].objects, steps = 0; objnum != -1 && objnum >= 0 && objnum < MAX_OBJECTS &&
		                                                    steps < MAX_OBJECTS;
		     objnum = Objects[objnum].next, ++steps) {
			const uint8_t type = Objects[objnum].type;
			if (type == OBJ_WEAPON || type == OBJ_FIREBALL || type == OBJ_SPECTATOR)
				continue;
			if (check_poke(objnum, seg, side))
				return true;
		}
		return false;
	};
	if (blocks(segnum, sidenum))
		return 0;
	const back_side b = back_of(segnum, sidenum);
	if (b.sidenum >= 0 && blocks(b.segnum, b.sidenum))
		return 0;
	return 1;
}

// Handles a hit or touch on a wall and returns its kind as WHP_*. The order of the tests matters:
// blastable walls come before the player check, so shots of other players damage them too, while
// keys, locks and doors concern the local player alone. obj may be null.
int wall_hit_process(int segnum, int sidenum, fix damage, int playernum, object *obj)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return WHP_NOT_SPECIAL;
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_wall_hit_process(segnum, sidenum, damage, playernum);
	wall &w = Walls[wall_num];
	if (w.type == WALL_BLASTABLE) {
		// Only the players' shots break walls.
		if (obj && obj->type == OBJ_WEAPON && obj->ctype.laser_info.parent_type == OBJ_PLAYER)
			wall_damage(segnum, sidenum, damage);
		return WHP_BLASTABLE;
	}
	if (playernum != Player_num)
		return WHP_NOT_SPECIAL;
	bool show_message = true;
	// A player gets the message only when moving the way the ship faces: a positive dot product of
	// nose direction and velocity. Backing into a locked door says nothing, and neither do robots
	// or their shots.
	if (obj) {
		if (obj->type == OBJ_PLAYER)
			show_message = vm_vec_dotprod(obj->orient.fvec, obj->mtype.phys_info.velocity) > 0;
		else if (obj->type == OBJ_ROBOT)
			show_message = false;
		else if (obj->type == OBJ_WEAPON && obj->ctype.laser_info.parent_type == OBJ_ROBOT)
			show_message = false;
	}
	const player &plr = Players[playernum >= 0 && playernum < MAX_PLAYERS ? playernum : 0];
	static const struct {
		uint8_t key;
		uint32_t flag;
		int text;
	} keys[] = {{KEY_BLUE, PLAYER_FLAGS_BLUE_KEY, TXT_BLUE}, {KEY_RED, PLAYER_FLAGS_RED_KEY, TXT_RED},
	            {KEY_GOLD, PLAYER_FLAGS_GOLD_KEY, TXT_YELLOW}};
	// Runs before the door test, so a missing key is reported for other wall types as well. The
	// comparison is for equality: a keys value that matches none of the three entries asks for no
	// key.
	for (const auto &k : keys)
		if (w.keys == k.key && !(plr.flags & k.flag)) {
			if (show_message)
				HUD_init_message(HUD_MSG_GENERAL, "%s %s", text_entry(k.text), text_entry(TXT_ACCESS_DENIED));
			return WHP_NO_KEY;
		}
	if (w.type == WALL_DOOR) {
		// One level's locked door opens in multiplayer games, so that they can reach its exit.
		const bool special_door = (Game_mode & GAME_MODE_MULTI_MASK) && Current_level_num == 7 && segnum == 595 && sidenum == 5;
		// The exception lifts the lock alone; a key the door asks for was already checked above.
		if ((w.flags & WALL_DOOR_LOCKED) && !special_door) {
			if (show_message)
				HUD_init_message(HUD_MSG_GENERAL, "%s", text_entry(TXT_CANT_OPEN_DOOR));
			return WHP_NO_KEY;
		}
		// A door already opening is not started or announced again, but the hit still counts as
		// one on a door.
		if (w.state != WALL_DOOR_OPENING) {
			wall_open_door(segnum, sidenum);
			if (Game_mode & GAME_MODE_MULTI_MASK)
				multi_send_door_open(segnum, sidenum, w.flags);
		}
		return WHP_DOOR;
	}
	return WHP_NOT_SPECIAL;
}

static void blast_blastable_wall(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	wall &w = Walls[wall_num];
	const back_side b = back_of(segnum, sidenum);
	kill_stuck_objects(wall_num);
	kill_stuck_objects(b.wall_num);
	const wclip *c = clip_of(w);
	// A clip marked as exploding hands the wall over to explode_wall. The last frame and the
	// blasted flag are set here only for the other clips.
	if (c && (c->flags & WCF_EXPLODES))
		to_combat::explode_wall(segnum, sidenum);
	else {
		show_frame(w, segnum, sidenum, b, frames_of(w) - 1);
		w.flags |= WALL_BLASTED;
		if (b.w)
			b.w->flags |= WALL_BLASTED;
	}
}

// Takes the damage from both facing walls, so that they break together whichever side is hit.
// Walls already blasted, or with hit points below zero, take no more.
void wall_damage(int segnum, int sidenum, fix damage)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	wall &w = Walls[wall_num];
	if (w.type != WALL_BLASTABLE || (w.flags & WALL_BLASTED) || w.hps < 0)
		return;
	const back_side b = back_of(segnum, sidenum);
	if (b.w)
		b.w->hps -= damage;
	w.hps -= damage;
	const int n = frames_of(w);
	// A wall without frames blasts at its first damage.
	if (n == 0 || w.hps < WALL_HPS / n) {
		blast_blastable_wall(segnum, sidenum);
		// The flags are read after the blast, so they include WALL_BLASTED when it was set here.
		if (Game_mode & GAME_MODE_MULTI_MASK)
			multi_send_door_open(segnum, sidenum, w.flags);
		return;
	}
	// Searches from the most damaged frame down. With five frames and half of WALL_HPS left,
	// frames 4 and 3 ask for less than 1/5 and 2/5 and fail; frame 2 asks for less than 3/5 and is
	// shown. The 64-bit product keeps the multiplication from overflowing.
	for (int i = n - 1; i >= 0; --i)
		if (w.hps < static_cast<fix>(static_cast<int64_t>(WALL_HPS) * (n - i) / n)) {
			show_frame(w, segnum, sidenum, b, i);
			break;
		}
}

// Callers must make sure that the wall is blastable, as wall_toggle does; any other wall ends in
// Error.
void wall_destroy(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (valid_wall(wall_num) && Walls[wall_num].type == WALL_BLASTABLE)
		blast_blastable_wall(segnum, sidenum);
	else
		Error("Hey bub, you are trying to destroy an indestructable wall.");
}

// Breaks a blastable wall or opens a closed door, and leaves other walls and doors in motion as
// they are. Numbers outside the mine are ignored.
void wall_toggle(int segnum, int sidenum)
{
	if (segnum < 0 || segnum > Highest_segment_index || segnum >= MAX_SEGMENTS || sidenum < 0 ||
	    sidenum >= MAX_SIDES_PER_SEGMENT)
		return;
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_wall_toggle(segnum, sidenum);
	const wall &w = Walls[wall_num];
	if (w.type == WALL_BLASTABLE)
		wall_destroy(segnum, sidenum);
	if (w.type == WALL_DOOR && w.state == WALL_DOOR_CLOSED)
		wall_open_door(segnum, sidenum);
}

// Changes just the flag on both facing walls and leaves their type alone, so wall_illusion_on can
// undo it by clearing the flag.
void wall_illusion_off(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	Walls[wall_num].flags |= WALL_ILLUSION_OFF;
	kill_stuck_objects(wall_num);
	const back_side b = back_of(segnum, sidenum);
	if (b.w) {
		b.w->flags |= WALL_ILLUSION_OFF;
		kill_stuck_objects(b.wall_num);
	}
}

void wall_illusion_on(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	Walls[wall_num].flags &= static_cast<uint8_t>(~WALL_ILLUSION_OFF);
	const back_side b = back_of(segnum, sidenum);
	if (b.w)
		b.w->flags &= static_cast<uint8_t>(~WALL_ILLUSION_OFF);
}

namespace {

// Keeps the corner lights from before the fade. scale_lights works from these in each frame and
// not from the last result, so rounding does not add up. Without a facing side the back lights are
// 0 and go unused.
void save_corner_lights(cloaking_wall &cw, int segnum, int sidenum, const back_side &b)
{
	for (int i = 0; i < 4; ++i) {
		cw.front_ls[i] = Segments[segnum].sides[sidenum].uvls[i].l;
		cw.back_ls[i] = b.sidenum >= 0 ? Segments[b.segnum].sides[b.sidenum].uvls[i].l : 0;
	}
}

// The record a reversing wall reuses, or a new one; null when all are in use.
cloaking_wall *cloak_record_for(int wall_num, bool reversing, bool *is_new)
{
	*is_new = false;
	if (reversing) {
		const int i = find_cloaking_wall(wall_num);
		if (i >= 0) {
			// Mirrors the time so that the look carries on. A wall a quarter through fading out
			// has its light at half; reversed it stands at three quarters of fading in, where the
			// light is also at half.
			CloakingWalls[i].time = CLOAKING_WALL_TIME - CloakingWalls[i].time;
			return &CloakingWalls[i];
		}
	}
	if (Num_cloaking_walls >= MAX_CLOAKING_WALLS)
		return nullptr;
	cloaking_wall &cw = CloakingWalls[Num_cloaking_walls++];
	cw = {};
	*is_new = true;
	return &cw;
}

// Both walls of the record and their sides, the back ones only when there is a back wall.
struct cloak_parts {
	wall *front = nullptr, *back = nullptr;
	side *front_side = nullptr, *back_side = nullptr;
};

// The front wall number must be valid, which wall_frame_process checks before each step. A side
// pointer stays null when its wall has no place in the mine, and scale_lights skips it.
cloak_parts parts_of(const cloaking_wall &cw)
{
	cloak_parts p;
	p.front = &Walls[cw.front_wallnum];
	if (wall_in_place(*p.front))
		p.front_side = &Segments[p.front->segnum].sides[p.front->sidenum];
	if (valid_wall(cw.back_wallnum)) {
		p.back = &Walls[cw.back_wallnum];
		if (wall_in_place(*p.back))
			p.back_side = &Segments[p.back->segnum].sides[p.back->sidenum];
	}
	return p;
}

// A scale of F1_0 brings back the saved lights, and 0 makes the corners dark.
void scale_lights(const cloaking_wall &cw, const cloak_parts &p, fix scale)
{
	for (int i = 0; i < 4; ++i) {
		if (p.front_side)
			p.front_side->uvls[i].l = fixmul(cw.front_ls[i], scale);
		if (p.back_side)
			p.back_side->uvls[i].l = fixmul(cw.back_ls[i], scale);
	}
}

void set_cloak(const cloak_parts &p, fix value)
{
	// Held to 0..31, so a time beyond the range gives the end value and the result fits the signed
	// byte.
	const int8_t v = static_cast<int8_t>(value < 0 ? 0 : value > 31 ? 31 : value);
	p.front->cloak_value = v;
	if (p.back)
		p.back->cloak_value = v;
}

void set_types(const cloak_parts &p, uint8_t type)
{
	p.front->type = type;
	if (p.back)
		p.back->type = type;
}

void set_states(const cloak_parts &p, uint8_t state)
{
	p.front->state = state;
	if (p.back)
		p.back->state = state;
}

void record_cloak_frame(const cloaking_wall &cw, const cloak_parts &p, int8_t old_cloak)
{
	if (Newdemo_state != ND_STATE_RECORDING || !p.front_side)
		return;
	// Records a frame when the cloak value changed, and also the first frame of a new record,
	// whose time then equals one FrameTime.
	if (p.front->cloak_value != old_cloak || cw.time == FrameTime) {
		const uvl *l = p.front_side->uvls;
		newdemo_record_cloaking_wall(cw.front_wallnum, cw.back_wallnum, p.front->type, p.front->state, p.front->cloak_value,
		                             l[0].l, l[1].l, l[2].l, l[3].l);
	}
}

} // namespace

// Starts fading a wall out until it is open, or reverses one that is fading in. The work over time
// is done by do_cloaking_wall_frame.
void start_wall_cloak(int segnum, int sidenum)
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return;
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	wall &w = Walls[wall_num];
	// A wall still fading in is open in type only until its first frame: it reverses.
	if ((w.type == WALL_OPEN && w.state != WALL_DOOR_DECLOAKING) || w.state == WALL_DOOR_CLOAKING)
		return;
	// At rest these walls have the state WALL_DOOR_CLOSED whether they are open or closed; the
	// type tells the two apart.
	if (w.state != WALL_DOOR_DECLOAKING && w.state != WALL_DOOR_CLOSED)
		return;
	const back_side b = back_of(segnum, sidenum);
	bool is_new;
	// The wall's old state picks between reversing and a new record, so this comes before the
	// state is set.
	cloaking_wall *cw = cloak_record_for(wall_num, w.state == WALL_DOOR_DECLOAKING, &is_new);
	if (!cw) {
		// No record free: the wall opens at once.
		w.type = WALL_OPEN;
		if (b.w)
			b.w->type = WALL_OPEN;
		return;
	}
	w.state = WALL_DOOR_CLOAKING;
	if (b.w)
		b.w->state = WALL_DOOR_CLOAKING;
	cw->front_wallnum = static_cast<int16_t>(wall_num);
	cw->back_wallnum = static_cast<int16_t>(b.wall_num);
	side_sound(SOUND_WALL_CLOAK_ON, segnum, sidenum, F1_0);
	// A reversing record keeps the lights it saved, so that the side ends with its own light.
	if (is_new)
		save_corner_lights(*cw, segnum, sidenum, b);
}

// The counterpart of start_wall_cloak: it fades an open wall back in or reverses one fading out.
// When no record is free the wall stays as it is.
void start_wall_decloak(int segnum, int sidenum)
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return;
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (!valid_wall(wall_num))
		return;
	wall &w = Walls[wall_num];
	// A wall in the first half of fading out is still closed in type: it reverses.
	if ((w.type == WALL_CLOSED && w.state != WALL_DOOR_CLOAKING) || w.state == WALL_DOOR_DECLOAKING)
		return;
	if (w.state != WALL_DOOR_CLOAKING && w.state != WALL_DOOR_CLOSED)
		return;
	const back_side b = back_of(segnum, sidenum);
	bool is_new;
	cloaking_wall *cw = cloak_record_for(wall_num, w.state == WALL_DOOR_CLOAKING, &is_new);
	if (!cw)
		return;
	w.state = WALL_DOOR_DECLOAKING;
	if (b.w)
		b.w->state = WALL_DOOR_DECLOAKING;
	cw->front_wallnum = static_cast<int16_t>(wall_num);
	cw->back_wallnum = static_cast<int16_t>(b.wall_num);
	side_sound(SOUND_WALL_CLOAK_OFF, segnum, sidenum, F1_0);
	if (is_new)
		save_corner_lights(*cw, segnum, sidenum, b);
}

// Fades a wall out in two halves. In the first the corner lights sink from their saved values to
// dark. In the second the wall is of type cloaked, its lights are back at full and its cloak value
// climbs.
static void do_cloaking_wall_frame(int cloaking_wall_num)
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return;
	cloaking_wall &cw = CloakingWalls[cloaking_wall_num];
	const cloak_parts p = parts_of(cw);
	const int8_t old_cloak = p.front->cloak_value;
	cw.time += FrameTime;
	if (cw.time > CLOAKING_WALL_TIME) {
		set_types(p, WALL_OPEN);
		// Back to the resting state, which lets a later start_wall_decloak accept the wall.
		set_states(p, WALL_DOOR_CLOSED);
		remove_cloaking_wall(cloaking_wall_num);
		return;
	}
	if (cw.time > CLOAKING_WALL_TIME / 2) {
		const uint8_t old_type = p.front->type;
		// The shift divides by 1024: 10240 ticks past the middle give a cloak value of 10.
		set_cloak(p, (cw.time - CLOAKING_WALL_TIME / 2) >> 10);
		// The lights are restored once, in the frame that changes the type, as the second half no
		// longer touches them.
		if (old_type != WALL_CLOAKED) {
			set_types(p, WALL_CLOAKED);
			scale_lights(cw, p, F1_0);
		}
	} else
		scale_lights(cw, p, fixdiv(CLOAKING_WALL_TIME / 2 - cw.time, CLOAKING_WALL_TIME / 2));
	record_cloak_frame(cw, p, old_cloak);
}

// Runs the fade the other way round. In the first half the wall is cloaked and its cloak value
// falls to 0; in the second it is closed and its lights rise from dark to the saved values.
static void do_decloaking_wall_frame(int cloaking_wall_num)
{
	if (Newdemo_state == ND_STATE_PLAYBACK)
		return;
	cloaking_wall &cw = CloakingWalls[cloaking_wall_num];
	const cloak_parts p = parts_of(cw);
	const int8_t old_cloak = p.front->cloak_value;
	cw.time += FrameTime;
	if (cw.time > CLOAKING_WALL_TIME) {
		set_states(p, WALL_DOOR_CLOSED);
		// The last scaled frame falls short of full light, so the saved values are put back
		// exactly.
		scale_lights(cw, p, F1_0);
		remove_cloaking_wall(cloaking_wall_num);
		return;
	}
	if (cw.time > CLOAKING_WALL_TIME / 2) {
		set_types(p, WALL_CLOSED);
		scale_lights(cw, p, fixdiv(cw.time - CLOAKING_WALL_TIME / 2, CLOAKING_WALL_TIME / 2));
	} else {
		set_types(p, WALL_CLOAKED);
		// The count runs down to the middle: 10240 ticks before it the value is 10, and at the
		// middle it is 0.
		set_cloak(p, (CLOAKING_WALL_TIME / 2 - cw.time) >> 10);
	}
	record_cloak_frame(cw, p, old_cloak);
}

// Advances the doors and fades by one frame and must run once per game frame, since each step adds
// FrameTime. The front wall of a door's first part decides for the whole door.
void wall_frame_process()
{
	for (int i = 0; i < Num_open_doors; ++i) {
		active_door &d = ActiveDoors[i];
		if (!valid_wall(d.front_wallnum[0])) {
			remove_active_door(i);
			continue;
		}
		wall &w = Walls[d.front_wallnum[0]];
		switch (w.state) {
		case WALL_DOOR_OPENING:
			do_door_open(i);
			break;
		case WALL_DOOR_CLOSING:
			do_door_close(i);
			break;
		case WALL_DOOR_WAITING:
			// The time is not reset when the wait begins, so it includes the opening.
			d.time += FrameTime;
			set_part_flags(d, 0, WALL_DOOR_OPENED, true);
			// A blocked door stays waiting and is tested again in each frame until the doorway is
			// clear.
			if (d.time > DOOR_WAIT_TIME && wall_in_place(w) && is_door_free(w.segnum, w.sidenum)) {
				w.state = WALL_DOOR_CLOSING;
				// Starts the closing clip from its beginning, and the 0 makes do_door_close play
				// the closing sound.
				d.time = 0;
			}
			break;
		case WALL_DOOR_CLOSED:
		case WALL_DOOR_OPEN:
			// The record that moves into this place is looked at in the next frame.
			remove_active_door(i);
			break;
		default:
			break;
		}
	}
	for (int i = 0; i < Num_cloaking_walls; ++i) {
		const int front = CloakingWalls[i].front_wallnum;
		if (!valid_wall(front)) {
			remove_cloaking_wall(i);
			continue;
		}
		if (Walls[front].state == WALL_DOOR_CLOAKING)
			do_cloaking_wall_frame(i);
		else if (Walls[front].state == WALL_DOOR_DECLOAKING)
			do_decloaking_wall_frame(i);
	}
}

namespace {

// The segments visited by the current glass search carry its stamp, so no search clears them all.
uint32_t bng_visited[MAX_SEGMENTS];
uint32_t bng_stamp = 0;

// Tells whether an overlay can be shot out; 0 stands for no overlay. One with an effect clip is
// judged by that clip alone, and only one without looks at its own destroyed texture.
bool breakable_overlay(int overlay)
{
	if (overlay <= 0 || overlay >= MAX_TEXTURES)
		return false;
	const int ec = TmapInfo[overlay].eclip_num;
	if (ec != -1)
		return ec >= 0 && ec < MAX_EFFECTS && Effects[ec].destroyed_bitmap != -1 && !(Effects[ec].flags & 2);
	return TmapInfo[overlay].destroyed != -1;
}

// Tests the sides of one segment and then goes on into its neighbours. The first call passes depth
// 0 and depths up to 5 are worked on, so the search reaches at most five segments away from the
// blast.
void bng_process_segment(object *objp, fix damage, int segnum, int depth)
{
	if (depth > MAX_BLAST_GLASS_DEPTH)
		return;
	++depth;
	segment &seg = Segments[segnum];
	for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
		// The low 14 bits are the texture index; the bits above them must not reach the table
		// lookup.
		const int overlay = seg.sides[sidenum].tmap_num2 & 0x3fff;
		if (!breakable_overlay(overlay))
			continue;
		vms_vector pnt;
		compute_center_point_on_side(pnt, &seg, sidenum);
		// Half the damage serves as the radius: damage worth 20 units of length reaches glass less
		// than 10 away. This cheap straight-line test spares the path search for sides that are
		// too far off.
		if (vm_vec_dist_quick(pnt, objp->pos) >= damage / 2)
			continue;
		// Measures the way through connected segments, so glass close by but behind solid walls
		// can be out of reach. A result of 0 or less is not taken as a hit.
		const fix dist = find_connected_distance(pnt, segnum, objp->pos, objp->segnum, MAX_BLAST_GLASS_DEPTH, WID_RENDPAST_FLAG);
		if (dist > 0 && dist < damage / 2) {
			const int parent = objp->ctype.laser_info.parent_num;
			// A parent number outside the object table makes the exploding object itself the one
			// that blew the glass.
			object *blower = parent >= 0 && parent < MAX_OBJECTS ? &Objects[parent] : objp;
			check_effect_blowup(&seg, sidenum, pnt, blower, 1, 0);
		}
	}
	for (int i = 0; i < MAX_SIDES_PER_SEGMENT; ++i) {
		const int child = seg.children[i];
		if (child < 0 || child > Highest_segment_index || bng_visited[child] == bng_stamp)
			continue;
		if (side_doorway_flags(segnum, i) & WID_FLY_FLAG) {
			// Marked before going in, so that a ring of segments does not lead back into one
			// already entered.
			bng_visited[child] = bng_stamp;
			bng_process_segment(objp, damage, child, depth);
		}
	}
}

} // namespace

// Starts the search in the object's own segment. The object must carry laser_info, whose parent
// number is read when glass breaks.
void blast_nearby_glass(object *objp, fix damage)
{
	if (objp->segnum < 0 || objp->segnum > Highest_segment_index)
		return;
	// When the counter wraps to 0, marks from old searches could match again, so they are cleared
	// and counting restarts at 1, with 0 left to mean not visited.
	if (++bng_stamp == 0) {
		for (uint32_t &v : bng_visited)
			v = 0;
		bng_stamp = 1;
	}
	bng_visited[objp->segnum] = bng_stamp;
	bng_process_segment(objp, damage, objp->segnum, 0);
}
