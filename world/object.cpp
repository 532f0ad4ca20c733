/*
 * Keeps the fixed table of game objects: a slot is taken from a free list, linked into the doubly
 * linked list of the segment that holds the object, and given back on deletion. Free slots have
 * type OBJ_NONE, and Highest_object_index bounds the scans. Creation takes a slot, then a
 * signature, then a segment link; deletion detaches and unlinks before it frees the slot. Other
 * functions rebuild these lists after the table has been filled or packed as a whole. The last
 * part swaps the byte order of stored object records and checks their fields.
 */
#include "world/object.h"

#include <algorithm>
#include <bitset>
#include <cassert>
#include <cstring>

#include "data/gamedata.h"
#include "data/powerup_info.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "util/console.h"
#include "world/ai_local.h"
#include "world/collide.h"
#include "world/game_hooks.h"
#include "world/gameseg.h"
#include "world/object_sounds.h"
#include "world/player_config.h"
#include "world/segment.h"
#include "world/viewer.h"

object Objects[MAX_OBJECTS];
int num_objects = 0;
// Only the entries from num_objects on are meaningful: they name the free slots. With num_objects
// at 3, free_obj_list[3] is the next slot handed out.
int16_t free_obj_list[MAX_OBJECTS];
// Slots below this one can be free too, so every scan up to it has to test the type.
int Highest_object_index = -1;
object *ConsoleObject = nullptr;
// Raised by obj_create and lowered by obj_delete; code that drops debris in another way has to
// correct it.
int Debris_object_count = 0;
int Max_debris_objects = 15;

namespace {

// The last signature handed out; it persists for the whole run.
int16_t Signature_counter = 0;

// Checks the range first, so a link of -1 can be passed in directly.
bool in_use(int objnum)
{
	return objnum >= 0 && objnum < MAX_OBJECTS && Objects[objnum].type != OBJ_NONE;
}

void make_free(object &obj)
{
	obj = {};
	obj.type = OBJ_NONE;
	// Marks the slot as linked nowhere; obj_unlink returns at once for a negative segment.
	obj.segnum = -1;
}

} // namespace

// Writes through ConsoleObject, which must already point at its slot. It does not link the object
// into a segment.
void init_player_object()
{
	object &obj = *ConsoleObject;
	obj.type = OBJ_PLAYER;
	obj.id = 0;
	// Written without obj_get_signature, so init_objects reports the change afterwards.
	obj.signature = 0;
	const int model = Player_ship->model_num;
	obj.size = model >= 0 && model < MAX_POLYGON_MODELS ? Polygon_models[model].rad : 0;
	obj.control_type = CT_SLEW;
	obj.movement_type = MT_PHYSICS;
	obj.lifeleft = IMMORTAL_TIME;
	obj.attached_obj = -1;
	reset_player_object(&obj);
}

void reset_player_object(object *obj)
{
	physics_info &pi = obj->mtype.phys_info;
	pi.velocity = pi.thrust = pi.rotvel = pi.rotthrust = vmd_zero_vector;
	pi.brakes = 0;
	pi.turnroll = 0;
	pi.mass = Player_ship->mass;
	pi.drag = Player_ship->drag;
	// Adds to the physics flags already set, whereas the object flags below are cleared
	// completely, OF_SHOULD_BE_DEAD included.
	pi.flags |= PF_TURNROLL | PF_LEVELLING | PF_WIGGLE | PF_USES_THRUST;
	obj->render_type = RT_POLYOBJ;
	polyobj_info &po = obj->rtype.pobj_info;
	po.model_num = Player_ship->model_num;
	po.subobj_flags = 0;
	po.tmap_override = -1;
	for (vms_angles &a : po.anim_angles)
		a = {0, 0, 0};
	obj->flags = 0;
}

// Starts an empty table with the player's ship in slot 0, linked into segment 0.
void init_objects()
{
	collide_init();
	for (int i = 0; i < MAX_OBJECTS; ++i) {
		free_obj_list[i] = static_cast<int16_t>(i);
		Objects[i].type = OBJ_NONE;
		Objects[i].segnum = -1;
	}
	// The list heads must be empty before obj_link below, which would otherwise chain the ship to
	// an object of the former table.
	for (segment &seg : Segments)
		seg.objects = -1;
	ConsoleObject = Viewer = &Objects[0];
	init_player_object();
	obj_signatures_changed();
	obj_link(0, 0);
	// Slot 0 was taken by hand and not through obj_allocate, so the count is set here;
	// free_obj_list[1] is then the next free entry.
	num_objects = 1;
	Highest_object_index = 0;
}

// Returns a slot that is still marked free, or -1 when the table is full. The caller must set its
// type, or later scans pass over it.
int obj_allocate()
{
	if (num_objects >= MAX_OBJECTS)
		return -1;
	const int objnum = free_obj_list[num_objects++];
	if (objnum > Highest_object_index)
		Highest_object_index = objnum;
	return objnum;
}

// Puts the slot on top of the free list, so it is the first to be reused: with num_objects at 5,
// freeing slot 2 writes 2 into entry 4, and the next obj_allocate returns 2. The caller has
// already set the type to OBJ_NONE.
void obj_free(int objnum)
{
	if (num_objects <= 0)
		return;
	free_obj_list[--num_objects] = static_cast<int16_t>(objnum);
	if (objnum == Highest_object_index) {
		// The bound drops past free slots below as well. If 5 is freed while 3 and 4 are free, it
		// becomes 2; with nothing left it becomes -1.
		int h = Highest_object_index - 1;
		while (h >= 0 && Objects[h].type == OBJ_NONE)
			--h;
		Highest_object_index = h;
	}
}

namespace {

// The signatures some object may hold: every live object's is in (0 always: the console ship
// gets it without asking), so a signature outside is free without a look at the table. Made
// again from the table when it names one that nobody holds.
std::bitset<32768> Maybe_held;
// True at start, so the first request for a signature builds the set from the table.
bool Maybe_held_stale = true;

// The exact answer, at the cost of a scan over the table.
bool held(int signature)
{
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type != OBJ_NONE && Objects[i].signature == signature)
			return true;
	return false;
}

// Deletion does not clear a bit, so bits of objects long gone pile up until this drops them.
void remake_maybe_held()
{
	Maybe_held.reset();
	Maybe_held.set(0);
	// A negative signature is not a valid position in the set and is passed over.
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type != OBJ_NONE && Objects[i].signature >= 0 &&
		    Objects[i].signature < static_cast<int>(Maybe_held.size()))
			Maybe_held.set(static_cast<std::size_t>(Objects[i].signature));
	Maybe_held_stale = false;
}

} // namespace

// To be called after signatures were written by other means than obj_get_signature, such as a
// table filled from outside. Without it a live signature could be missing from the set and be
// given out twice.
void obj_signatures_changed()
{
	Maybe_held_stale = true;
}

// Steps the counter until it meets a signature that no live object holds. The result lies between
// 0 and 32767, so it never equals the -1 of a deleted object.
int obj_get_signature()
{
	if (Maybe_held_stale)
		remake_maybe_held();
	for (;;) {
		Signature_counter = static_cast<int16_t>(Signature_counter == 32767 ? 0 : Signature_counter + 1);
		bool taken = false;
		// A set bit only means that the signature may be held, so the table decides. A clear bit
		// needs no scan.
		if (Maybe_held.test(static_cast<std::size_t>(Signature_counter))) {
			taken = held(Signature_counter);
			if (!taken)
				remake_maybe_held();
		}
		// In builds with assertions this scans the table for each signature tried, to prove that
		// the set missed no holder.
		assert(taken == held(Signature_counter));
		if (!taken) {
			// Marked here because the caller has not yet stored the signature in an object, so a
			// set made from the table would not show it.
			Maybe_held.set(static_cast<std::size_t>(Signature_counter));
			return Signature_counter;
		}
	}
}

// Inserts the object at the head of the segment's list. Neither number is checked, and the object
// must not be in a list already, since its old neighbours would keep pointing at it.
void obj_link(int objnum, int segnum)
{
	object &obj = Objects[objnum];
	segment &seg = Segments[segnum];
	obj.segnum = static_cast<int16_t>(segnum);
	obj.next = static_cast<int16_t>(seg.objects);
	obj.prev = -1;
	seg.objects = objnum;
	if (obj.next != -1)
		Objects[obj.next].prev = static_cast<int16_t>(objnum);
	// Slot 0 links to itself when its record was zeroed.
	if (Objects[0].next == 0)
		Objects[0].next = -1;
	if (Objects[0].prev == 0)
		Objects[0].prev = -1;
}

// Can be called twice: the first call sets segnum to -1 and the second returns at once.
void obj_unlink(int objnum)
{
	object &obj = Objects[objnum];
	if (obj.segnum < 0 || obj.segnum >= MAX_SEGMENTS)
		return;
	// A prev of -1 means the object is the head, so the segment's own field has to move on.
	if (obj.prev == -1)
		Segments[obj.segnum].objects = obj.next;
	else
		Objects[obj.prev].next = obj.next;
	if (obj.next != -1)
		Objects[obj.next].prev = obj.prev;
	obj.segnum = -1;
}

void obj_relink(int objnum, int newsegnum)
{
	obj_unlink(objnum);
	obj_link(objnum, newsegnum);
}

// Rebuilds the lists from each object's segnum alone and overwrites the next and prev they came
// with. As obj_link inserts at the head, the highest object number comes first in each list.
void obj_relink_all()
{
	for (int s = 0; s <= Highest_segment_index; ++s)
		Segments[s].objects = -1;
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		if (obj.type == OBJ_NONE)
			continue;
		// A segment outside the mine (a negative one too) becomes segment 0.
		const int seg = obj.segnum < 0 || obj.segnum > Highest_segment_index ? 0 : obj.segnum;
		obj_link(i, seg);
	}
}

// Returns the new object's number, or -1 when the segment is invalid, the debris limit is reached,
// the position lies in no segment or the table is full. These tests come before the slot is
// filled, so a failure leaves nothing to undo.
int obj_create(uint8_t type, uint8_t id, int segnum, const vms_vector &pos, const vms_matrix *orient, fix size,
               uint8_t ctype, uint8_t mtype, uint8_t rtype)
{
	if (segnum < 0 || segnum > Highest_segment_index)
		return -1;
	if (type == OBJ_DEBRIS && Debris_object_count >= Max_debris_objects && !PlayerCfg.PersistentDebris)
		return -1;
	// A nonzero mask means the position is outside the given segment, so the segment that does
	// hold it is searched for.
	if (get_seg_masks(pos, segnum, 0, __FILE__, __LINE__).centermask != 0) {
		segnum = find_point_seg(pos, segnum);
		if (segnum == -1)
			return -1;
	}
	const int objnum = obj_allocate();
	if (objnum == -1)
		return -1;

	object &obj = Objects[objnum];
	obj = {};
	obj.signature = obj_get_signature();
	obj.type = type;
	obj.id = id;
	obj.last_pos = obj.pos = pos;
	obj.size = size;
	obj.flags = 0;
	obj.orient = orient ? *orient : vmd_identity_matrix;
	obj.control_type = ctype;
	obj.movement_type = mtype;
	obj.render_type = rtype;
	obj.contains_type = -1;
	obj.lifeleft = IMMORTAL_TIME;
	obj.attached_obj = -1;
	if (ctype == CT_POWERUP)
		obj.ctype.powerup_info.count = 1;
	if (rtype == RT_POLYOBJ)
		obj.rtype.pobj_info.tmap_override = -1;
	// A starting value of 20.0 for every type; a caller that needs another sets it afterwards.
	obj.shields = 20 * F1_0;

	// The segment found from the given one holds the position.
	const int found = find_point_seg(pos, segnum);
	obj_link(objnum, found == -1 ? segnum : found);

	if (type == OBJ_WEAPON) {
		// The id is any byte, so it is checked before it indexes the weapon table.
		if (id < MAX_WEAPON_TYPES && Weapon_info[id].persistent)
			obj.mtype.phys_info.flags |= PF_PERSISTENT;
		laser_info &li = obj.ctype.laser_info;
		// laser_are_related measures a weapon's age from this time.
		li.creation_time = GameTime64;
		li.last_hitobj = -1;
		std::memset(li.hitobj_list, 0, sizeof li.hitobj_list);
		li.multiplier = F1_0;
	}
	if (ctype == CT_POWERUP)
		obj.ctype.powerup_info.creation_time = GameTime64;
	else if (ctype == CT_EXPLOSION)
		obj.ctype.expl_info.attach_parent = obj.ctype.expl_info.prev_attach = obj.ctype.expl_info.next_attach = -1;
	// Counted once creation can no longer fail, which matches the decrement in obj_delete.
	if (type == OBJ_DEBRIS)
		++Debris_object_count;
	return objnum;
}

// Does nothing for a free slot or a number out of range, so deleting twice does not put a slot on
// the free list twice.
void obj_delete(int objnum)
{
	if (!in_use(objnum))
		return;
	object &obj = Objects[objnum];
	// The view goes back to the player's ship before the slot it looked from is emptied.
	if (&obj == Viewer)
		Viewer = ConsoleObject;
	if (obj.flags & OF_ATTACHED)
		obj_detach_one(&obj);
	if (obj.attached_obj != -1)
		obj_detach_all(&obj);
	if (obj.type == OBJ_DEBRIS)
		--Debris_object_count;
	// Must come before segnum is cleared below: obj_unlink needs it to find the list.
	obj_unlink(objnum);
	obj.type = OBJ_NONE;
	// obj_get_signature never returns -1, so a reference kept as number and signature no longer
	// matches this slot.
	obj.signature = -1;
	obj.segnum = -1;
	obj_free(objnum);
}

void obj_delete_all_that_should_be_dead()
{
	bool death_started = false;
	// The bound is read again at each step because obj_delete can lower it.
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		if (obj.type == OBJ_NONE || !(obj.flags & OF_SHOULD_BE_DEAD))
			continue;
		// Players are not deleted here. The local one starts its death sequence, at most once per
		// call, and others are passed over.
		if (obj.type == OBJ_PLAYER) {
			if (obj.id == Player_num && !death_started) {
				death_started = true;
				to_game::start_player_death_sequence(&obj);
			}
			continue;
		}
		obj_delete(i);
	}
}

// Here n is how many objects may stay, not how many to free. Objects are only marked as dead;
// obj_delete_all_that_should_be_dead gives their slots back later.
void free_object_slots(int n)
{
	int already_free = MAX_OBJECTS - 1 - Highest_object_index;
	if (Highest_object_index + 1 < n)
		return;
	static int16_t candidates[MAX_OBJECTS];
	int n_candidates = 0;
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &obj = Objects[i];
		// Objects already marked count as free, since their slots are about to be returned.
		if ((obj.flags & OF_SHOULD_BE_DEAD) || obj.type == OBJ_NONE) {
			++already_free;
			if (MAX_OBJECTS - already_free < n)
				return;
		} else if (obj.type == OBJ_FIREBALL || obj.type == OBJ_WEAPON || obj.type == OBJ_DEBRIS)
			candidates[n_candidates++] = static_cast<int16_t>(i);
	}
	// With 300 slots in use, none of them marked, and n at 290, this gives 10, or fewer when there
	// are not enough candidates.
	int to_free = std::min(MAX_OBJECTS - n - already_free, n_candidates);

	// Each pass looks at as many candidates as are still to be freed when it starts.
	auto pass = [&](auto &&chosen) {
		const int bound = to_free;
		for (int i = 0; i < bound && to_free > 0; ++i) {
			object &obj = Objects[candidates[i]];
			if (chosen(obj)) {
				obj.flags |= OF_SHOULD_BE_DEAD;
				--to_free;
			}
		}
	};
	// The four tests exclude one another, so no object is marked and counted twice. Debris goes
	// first and weapons other than flares last; a fireball that names an object in delete_objnum
	// is never chosen.
	pass([](const object &o) { return o.type == OBJ_DEBRIS; });
	pass([](const object &o) { return o.type == OBJ_FIREBALL && o.ctype.expl_info.delete_objnum == -1; });
	pass([](const object &o) { return o.type == OBJ_WEAPON && o.id == FLARE_ID; });
	pass([](const object &o) { return o.type == OBJ_WEAPON && o.id != FLARE_ID; });
}

// Puts sub at the head of the parent's list. The links live in sub's explosion data, so sub has to
// be an explosion, and it must not be attached elsewhere at the time.
void obj_attach(object *parent, object *sub)
{
	explosion_info &ei = sub->ctype.expl_info;
	ei.next_attach = parent->attached_obj;
	if (ei.next_attach != -1)
		Objects[ei.next_attach].ctype.expl_info.prev_attach = static_cast<int16_t>(objnum_of(sub));
	parent->attached_obj = static_cast<int16_t>(objnum_of(sub));
	ei.attach_parent = static_cast<int16_t>(objnum_of(parent));
	ei.prev_attach = -1;
	sub->flags |= OF_ATTACHED;
}

void obj_detach_one(object *sub)
{
	explosion_info &ei = sub->ctype.expl_info;
	const int parent = ei.attach_parent;
	// With the parent gone or its list empty the links are not followed; only the flag is cleared.
	if (in_use(parent) && Objects[parent].attached_obj != -1) {
		if (ei.next_attach != -1)
			Objects[ei.next_attach].ctype.expl_info.prev_attach = ei.prev_attach;
		if (ei.prev_attach != -1)
			Objects[ei.prev_attach].ctype.expl_info.next_attach = ei.next_attach;
		else
			Objects[parent].attached_obj = ei.next_attach;
		ei.next_attach = ei.prev_attach = -1;
	}
	sub->flags &= static_cast<uint8_t>(~OF_ATTACHED);
}

void obj_detach_all(object *parent)
{
	// Links read from outside may name another parent or loop: the walk stays bounded.
	for (int steps = 0; parent->attached_obj != -1 && steps < MAX_OBJECTS; ++steps) {
		object &head = Objects[parent->attached_obj];
		const int16_t before = parent->attached_obj;
		obj_detach_one(&head);
		// The head stays where it was when its attach_parent names some other object. The walk
		// then moves on by hand so that it does not stop at the same one.
		if (parent->attached_obj == before)
			parent->attached_obj = head.ctype.expl_info.next_attach;
	}
	parent->attached_obj = -1;
}

// Keeps slots 0 to n - 1 and frees the rest, so the live objects must already be packed at the
// front. It also zeroes the debris count, even if debris is among those kept.
void reset_objects(int n)
{
	num_objects = n;
	for (int i = n; i < MAX_OBJECTS; ++i) {
		free_obj_list[i] = static_cast<int16_t>(i);
		make_free(Objects[i]);
	}
	Highest_object_index = n - 1;
	Debris_object_count = 0;
}

// Rebuilds the free list and both counts from the types alone, with gaps allowed. It runs from the
// top down, so the lowest free slot is handed out first: with four slots of which 1 and 3 are
// free, entry 3 gets 3, entry 2 gets 1 and num_objects ends at 2.
void special_reset_objects()
{
	num_objects = MAX_OBJECTS;
	Highest_object_index = 0;
	for (int i = MAX_OBJECTS - 1; i >= 0; --i) {
		if (Objects[i].type == OBJ_NONE)
			free_obj_list[--num_objects] = static_cast<int16_t>(i);
		else if (i > Highest_object_index)
			Highest_object_index = i;
	}
}

namespace {

// Every reference to an object that the table's records and globals hold, passed through f.
template <typename F> void for_each_object_reference(F &&f)
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		if (obj.type == OBJ_NONE)
			continue;
		f(obj.attached_obj);
		// The control type tells which of the ctype records is in use, so only the links of that
		// record are passed on.
		switch (obj.control_type) {
		case CT_EXPLOSION:
			f(obj.ctype.expl_info.delete_objnum);
			f(obj.ctype.expl_info.attach_parent);
			f(obj.ctype.expl_info.prev_attach);
			f(obj.ctype.expl_info.next_attach);
			break;
		case CT_WEAPON:
			f(obj.ctype.laser_info.parent_num);
			f(obj.ctype.laser_info.last_hitobj);
			f(obj.ctype.laser_info.track_goal);
			break;
		case CT_AI:
			f(obj.ctype.ai_info.threat_weapon_num);
			break;
		default:
			break;
		}
	}
}

} // namespace

// Closes the gaps by moving the highest object into the lowest free slot until none is left. With
// 0, 2 and 5 in use, 5 moves to 1 and the bound falls to 2, which ends the loop. An object moves
// at most once, so a single lookup in moved_to gives its new number.
void compress_objects()
{
	static int16_t moved_to[MAX_OBJECTS];
	for (int i = 0; i < MAX_OBJECTS; ++i)
		moved_to[i] = static_cast<int16_t>(i);
	bool moved = false;
	for (int start = 0; start < Highest_object_index; ++start) {
		if (Objects[start].type != OBJ_NONE)
			continue;
		const int from = Highest_object_index;
		// Saved first, because obj_unlink sets the object's own copy to -1.
		const int segnum = Objects[from].segnum;
		// Unlinked under its old number before the copy, as its neighbours refer to that number;
		// obj_link then enters it under the new one.
		obj_unlink(from);
		Objects[start] = Objects[from];
		Objects[from].type = OBJ_NONE;
		Objects[from].segnum = -1;
		if (segnum >= 0)
			obj_link(start, segnum);
		// The robot's AI state goes with it.
		Ai_local_info[start] = Ai_local_info[from];
		moved_to[from] = static_cast<int16_t>(start);
		moved = true;
		while (Highest_object_index >= 0 && Objects[Highest_object_index].type == OBJ_NONE)
			--Highest_object_index;
	}
	if (moved) {
		// A moved object keeps its signature, so references by number and signature stay valid.
		for_each_object_reference([](int16_t &ref) {
			if (ref >= 0 && ref < MAX_OBJECTS)
				ref = moved_to[ref];
		});
		for (int i = 0; i <= Highest_object_index; ++i) {
			object &obj = Objects[i];
			if (obj.type == OBJ_NONE || obj.control_type != CT_WEAPON)
				continue;
			uint8_t *hits = obj.ctype.laser_info.hitobj_list;
			// The hit list has one entry per object number, so an entry moves with its object. The
			// targets were free slots, so no live object's entry is overwritten.
			for (int from = 0; from < MAX_OBJECTS; ++from)
				if (moved_to[from] != from) {
					hits[moved_to[from]] = hits[from];
					hits[from] = 0;
				}
		}
		auto follow = [](object *&p) {
			if (p)
				p = &Objects[moved_to[objnum_of(p)]];
		};
		follow(ConsoleObject);
		follow(Viewer);
	}
	// The debris in the table is still there after the reset.
	const int debris = Debris_object_count;
	// Moving changed no count, so the objects now fill slots 0 to num_objects - 1, as
	// reset_objects requires.
	reset_objects(num_objects);
	Debris_object_count = debris;
}

// Removes fireballs, debris, exploding objects and weapons in flight. The proximity and superprox
// mines stay unless clear_all is set; a placable weapon stays in either case unless it is
// exploding.
void clear_transient_objects(int clear_all)
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &obj = Objects[i];
		if (obj.type == OBJ_NONE)
			continue;
		bool clear = obj.type == OBJ_FIREBALL || obj.type == OBJ_DEBRIS || (obj.flags & OF_EXPLODING);
		if (obj.type == OBJ_WEAPON && obj.id < MAX_WEAPON_TYPES && !(Weapon_info[obj.id].weapon_flags & WIF_PLACABLE))
			clear |= clear_all || (obj.id != PROXIMITY_ID && obj.id != SUPERPROX_ID);
		if (clear)
			obj_delete(i);
	}
}

int find_object_seg(const object *obj)
{
	return find_point_seg(obj->pos, obj->segnum);
}

// Returns 0 and leaves the object in its old segment when no segment holds its position, otherwise
// 1.
int update_object_seg(object *obj)
{
	const int newseg = find_object_seg(obj);
	if (newseg == -1)
		return 0;
	if (newseg != obj->segnum)
		obj_relink(objnum_of(obj), newseg);
	return 1;
}

void fix_object_segs()
{
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		// The update runs for every live object; the rest of the condition only picks those for
		// which it failed.
		if (obj.type != OBJ_NONE && update_object_seg(&obj) == 0 && obj.segnum >= 0 &&
		    obj.segnum <= Highest_segment_index) {
			// A damaged level placed it there, a player's start perhaps: worth a word.
			con_printf(CON_URGENT, "Object %d (type %d) lies outside the mine: moved to the centre of segment %d\n", i,
			           obj.type, obj.segnum);
			// Only the position changes: the object is still linked into this segment.
			compute_segment_center(obj.pos, &Segments[obj.segnum]);
		}
	}
}

int obj_find_first_of_type(int type)
{
	// Free slots are never reported as a match.
	if (type == OBJ_NONE)
		return -1;
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type == type)
			return i;
	return -1;
}

int obj_return_num_of_type(int type)
{
	int n = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		n += Objects[i].type == type && type != OBJ_NONE;
	return n;
}

int obj_return_num_of_typeid(int type, int id)
{
	int n = 0;
	for (int i = 0; i <= Highest_object_index; ++i)
		n += Objects[i].type == type && type != OBJ_NONE && Objects[i].id == id;
	return n;
}

namespace {

bool is_mine(const object &o)
{
	return o.id == PROXIMITY_ID || o.id == SUPERPROX_ID;
}

// The signature is compared as well as the number, because the parent's slot may since have gone
// to another object.
bool fired_by(const object &weapon, int other)
{
	return weapon.type == OBJ_WEAPON && weapon.ctype.laser_info.parent_num == other &&
	       weapon.ctype.laser_info.parent_signature == Objects[other].signature;
}

// A weapon and its parent pass each other; a mine meets its layer again after 4.0 s.
int related_to_parent(const object &weapon)
{
	// A mine laid at 10.0 s is related to its layer up to and including 14.0 s; any other weapon
	// always is.
	return !is_mine(weapon) || GameTime64 <= weapon.ctype.laser_info.creation_time + 4 * F1_0;
}

} // namespace

// Returns 1 when the two should pass through each other. Parentage is tested first, in both
// directions; only then are two weapons compared with one another.
int laser_are_related(int o1, int o2)
{
	if (o1 < 0 || o2 < 0)
		return 0;
	const object &a = Objects[o1], &b = Objects[o2];
	if (fired_by(a, o2))
		return related_to_parent(a);
	if (fired_by(b, o1))
		return related_to_parent(b);
	if (a.type != OBJ_WEAPON || b.type != OBJ_WEAPON)
		return 0;
	if (a.ctype.laser_info.parent_signature == b.ctype.laser_info.parent_signature) {
		// Two shots of one parent pass each other, but when either is a mine only while both are
		// at most half a second old. A mine laid at 10.0 s and a shot fired at 10.4 s are related
		// until 10.5 s.
		if (is_mine(a) || is_mine(b))
			return GameTime64 <= a.ctype.laser_info.creation_time + F1_0 / 2 &&
			       GameTime64 <= b.ctype.laser_info.creation_time + F1_0 / 2;
		return 1;
	}
	const auto any_mine = [](const object &o) {
		return o.id == PROXIMITY_ID || o.id == SUPERPROX_ID || o.id == FURTHER_MINE_ID_1 ||
		       o.id == FURTHER_MINE_ID_2;
	};
	// Weapons of different parents pass each other unless one of them is a mine, so mines can be
	// hit.
	return any_mine(a) || any_mine(b) ? 0 : 1;
}

void make_random_vector(vms_vector &vec)
{
	// Setting the lowest bit keeps x from being 0, so there is always a length to normalise: a
	// d_rand() of 16384 gives x = 1.
	vec.x = (d_rand() - 16384) | 1;
	vec.y = d_rand() - 16384;
	vec.z = d_rand() - 16384;
	vm_vec_normalize(vec);
}

int get_explosion_vclip(const object *obj, int stage)
{
	if (obj->type == OBJ_ROBOT || obj->type == OBJ_ROBOTLIKE) {
		if (obj->id < N_robot_types && obj->id < MAX_ROBOT_TYPES) {
			const robot_info &ri = Robot_info[obj->id];
			const int v = stage == 0 ? ri.exp1_vclip_num : ri.exp2_vclip_num;
			// A clip of -1 means the robot has none for this stage; the small explosion at the end
			// is then used.
			if (v > -1)
				return v;
		}
	} else if (obj->type == OBJ_PLAYER && Player_ship->expl_vclip_num > -1)
		return Player_ship->expl_vclip_num;
	return VCLIP_SMALL_EXPLOSION;
}

int drop_marker_object(const vms_vector &pos, int segnum, const vms_matrix &orient, int marker_num)
{
	const bool model_ok = Marker_model_num >= 0 && Marker_model_num < MAX_POLYGON_MODELS;
	const int objnum = obj_create(OBJ_MARKER, static_cast<uint8_t>(marker_num), segnum, pos, &orient,
	                              model_ok ? Polygon_models[Marker_model_num].rad : 0, CT_NONE, MT_NONE, RT_POLYOBJ);
	if (objnum == -1)
		return -1;
	object &obj = Objects[objnum];
	obj.rtype.pobj_info.model_num = Marker_model_num;
	vm_vec_copy_scale(obj.mtype.spin_rate, obj.orient.uvec, F1_0 / 2);
	// One below immortal: the life counts down, and the automap blinks markers from it.
	obj.lifeleft = IMMORTAL_TIME - 1;
	return objnum;
}

void wake_up_rendered_objects(const object *viewer, int window_num)
{
	if (window_num < 0 || window_num >= MAX_RENDERED_WINDOWS)
		return;
	const window_rendered_data &w = Window_rendered_data[window_num];
	// The list counts only if that window was drawn at the current clock time; an older one may
	// name objects that have changed.
	if (w.time != game_clock_now())
		return;
	Ai_last_missile_camera = objnum_of(viewer);
	const int n = std::clamp(w.num_objects, 0, MAX_RENDERED_OBJECTS);
	for (int i = 0; i < n; ++i) {
		const int objnum = w.rendered_objects[i];
		// Each tick handles a quarter of the numbers: object 6 has its turn when the low two bits
		// of d_tick_count are 2.
		if (objnum < 0 || objnum >= MAX_OBJECTS || (objnum & 3) != (d_tick_count & 3))
			continue;
		object &obj = Objects[objnum];
		if (obj.type != OBJ_ROBOT || vm_vec_dist_quick(viewer->pos, obj.pos) >= 100 * F1_0)
			continue;
		ai_local &ail = Ai_local_info[objnum];
		// A robot that is already aware keeps its present state and time.
		if (ail.player_awareness_type != AWARENESS_NONE)
			continue;
		obj.ctype.ai_info.ai_flags |= AI_FLAG_CAMERA_WAKE;
		ail.player_awareness_type = AWARENESS_WEAPON_ROBOT;
		ail.player_awareness_time = 3 * F1_0;
		ail.previous_visibility = 2;
	}
}

// The stored form.

bool object_rw_has_model(uint8_t type, uint8_t render_type)
{
	// Ghosts and spectators are not drawn, yet their records still carry the model data.
	return render_type == RT_POLYOBJ || render_type == RT_MORPH ||
	       (render_type == RT_NONE && (type == OBJ_GHOST || type == OBJ_SPECTATOR));
}

namespace {

bool has_clip(uint8_t render_type)
{
	return render_type == RT_FIREBALL || render_type == RT_HOSTAGE || render_type == RT_POWERUP ||
	       render_type == RT_WEAPON_VCLIP;
}

// Reverses `count` fields of `width` bytes each from `offset`.
void swap_fields(uint8_t *rec, std::size_t offset, int width, int count = 1)
{
	for (int k = 0; k < count; ++k) {
		uint8_t *p = rec + offset + static_cast<std::size_t>(k * width);
		std::reverse(p, p + width);
	}
}

} // namespace

// Reverses the multi-byte fields of a stored record in place; a second call restores them. The
// type fields that choose between the variants are not swapped, so they read the same before and
// after.
void object_rw_swap(object_rw *obj, int swap)
{
	if (!swap)
		return;
	uint8_t *rec = reinterpret_cast<uint8_t *>(obj);
	swap_fields(rec, offsetof(object_rw, signature), 4);
	swap_fields(rec, offsetof(object_rw, next), 2, 2);
	swap_fields(rec, offsetof(object_rw, segnum), 2, 2);
	// Three position values and the nine of the orientation matrix, all four bytes wide and
	// adjacent.
	swap_fields(rec, offsetof(object_rw, pos), 4, 3 + 9);
	swap_fields(rec, offsetof(object_rw, size), 4, 2 + 3);
	swap_fields(rec, offsetof(object_rw, lifeleft), 4);

	constexpr std::size_t m = offsetof(object_rw, mtype);
	if (obj->movement_type == MT_PHYSICS) {
		// Fifteen four-byte values take up bytes 0 to 59, which puts the two short ones at 60.
		swap_fields(rec, m, 4, 15);
		swap_fields(rec, m + 60, 2, 2);
	} else if (obj->movement_type == MT_SPINNING)
		swap_fields(rec, m, 4, 3);

	constexpr std::size_t c = offsetof(object_rw, ctype);
	// The offsets here are written out in bytes, so a change to the layout of a stored record has
	// to be repeated in its case.
	switch (obj->control_type) {
	case CT_AI:
		swap_fields(rec, c + 12, 2, 3);
		swap_fields(rec, c + 20, 2);
		swap_fields(rec, c + 22, 4, 2);
		break;
	case CT_EXPLOSION:
		swap_fields(rec, c, 4, 2);
		swap_fields(rec, c + 8, 2, 4);
		break;
	case CT_WEAPON:
		swap_fields(rec, c, 2, 2);
		swap_fields(rec, c + 4, 4, 2);
		swap_fields(rec, c + 12, 2, 2);
		swap_fields(rec, c + 16, 4);
		break;
	case CT_POWERUP:
		swap_fields(rec, c, 4, 3);
		break;
	case CT_LIGHT:
		swap_fields(rec, c, 4);
		break;
	default:
		break;
	}

	constexpr std::size_t r = offsetof(object_rw, rtype);
	if (object_rw_has_model(obj->type, obj->render_type)) {
		swap_fields(rec, r, 4);
		// Three two-byte angles for each submodel; the fixed offset 64 below fits ten submodels, 4
		// + 10 * 3 * 2.
		swap_fields(rec, r + 4, 2, 3 * MAX_SUBMODELS);
		swap_fields(rec, r + 64, 4, 3);
	} else if (has_clip(obj->render_type))
		swap_fields(rec, r, 4, 2);
}

namespace {

bool valid_control_type(int ct)
{
	switch (ct) {
	case CT_NONE:
	case CT_AI:
	case CT_EXPLOSION:
	case CT_FLYING:
	case CT_SLEW:
	case CT_WEAPON:
	case CT_REPAIRCEN:
	case CT_MORPH:
	case CT_DEBRIS:
	case CT_POWERUP:
	case CT_LIGHT:
	case CT_REMOTE:
	case CT_CNTRLCEN:
		return true;
	default:
		return false;
	}
}

// The count of the table the object's sub-type indexes, or -1 when it indexes none.
int id_limit(uint8_t type)
{
	switch (type) {
	case OBJ_ROBOT:
		return N_robot_types;
	case OBJ_WEAPON:
		return N_weapon_types;
	case OBJ_POWERUP:
		return N_powerup_types;
	case OBJ_CNTRLCEN:
		return Num_reactors;
	case OBJ_PLAYER:
	// For a ship or a ghost the id is a player number.
	case OBJ_GHOST:
		return MAX_PLAYERS;
	default:
		return -1;
	}
}

// -1 stands for no object and is accepted.
bool object_link_ok(int ref)
{
	return ref >= -1 && ref < MAX_OBJECTS;
}

} // namespace

// Checks against the segments of the current mine; the other overload takes the bound from the
// caller.
int object_rw_valid(const object_rw &obj, const char *where)
{
	return object_rw_valid(obj, where, Highest_segment_index);
}

// Checks that the numbers which index a table lie inside it, and that the type fields have known
// values. The record must be in native byte order, so object_rw_swap comes first when it is
// needed.
int object_rw_valid(const object_rw &obj, const char *where, int highest_segment_index)
{
	const char *field = nullptr;
	long value = 0;
	// Keeps only the first failure; later checks still run but do not replace it.
	auto check = [&](bool ok, const char *name, long v) {
		if (!ok && !field) {
			field = name;
			value = v;
		}
	};
	const bool free_slot = obj.type == OBJ_NONE;
	check(free_slot || obj.type < MAX_OBJECT_TYPES, "type", obj.type);
	const int limit = id_limit(obj.type);
	check(limit < 0 || obj.id < limit, "id", obj.id);
	check(valid_control_type(obj.control_type), "control type", obj.control_type);
	check(obj.movement_type == MT_NONE || obj.movement_type == MT_PHYSICS || obj.movement_type == MT_SPINNING,
	      "movement type", obj.movement_type);
	check(obj.render_type <= RT_WEAPON_VCLIP, "render type", obj.render_type);
	// A free slot is in no segment; the rest of it is read back like any other.
	if (!free_slot)
		check(obj.segnum >= 0 && obj.segnum <= highest_segment_index, "segment", obj.segnum);
	check(object_link_ok(obj.attached_obj), "attached object", obj.attached_obj);
	// The links are read only for the control type that uses them, since other types keep
	// different data in those bytes.
	if (obj.control_type == CT_EXPLOSION) {
		check(object_link_ok(obj.ctype.expl_info.attach_parent), "attach parent", obj.ctype.expl_info.attach_parent);
		check(object_link_ok(obj.ctype.expl_info.prev_attach), "previous attached", obj.ctype.expl_info.prev_attach);
		check(object_link_ok(obj.ctype.expl_info.next_attach), "next attached", obj.ctype.expl_info.next_attach);
	} else if (obj.control_type == CT_WEAPON)
		check(object_link_ok(obj.ctype.laser_info.last_hitobj), "last hit object", obj.ctype.laser_info.last_hitobj);
	if (object_rw_has_model(obj.type, obj.render_type))
		check(obj.rtype.pobj_info.model_num >= 0 && obj.rtype.pobj_info.model_num < N_polygon_models, "model",
		      obj.rtype.pobj_info.model_num);
	else if (has_clip(obj.render_type))
		check(obj.rtype.vclip_info.vclip_num >= 0 && obj.rtype.vclip_info.vclip_num < Num_vclips, "clip",
		      obj.rtype.vclip_info.vclip_num);
	if (!field)
		return 1;
	con_printf(CON_URGENT, "%s: object refused: %s %ld\n", where, field, value);
	return 0;
}
