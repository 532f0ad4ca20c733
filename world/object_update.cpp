/*
 * Advances every live object by one frame. object_move_all first clears out dead objects, then
 * hands each remaining slot to object_move_one, which runs a fixed sequence: centres for the local
 * ship, ageing, control step, death by age, movement, and last the effects that depend on where
 * the object ended up. Each stage can end the update early, because control code may kill the
 * object and a crossed trigger may replace the level. Sounds, trails and the per-slot time stamps
 * are kept in globals that carry over from frame to frame.
 */
#include "world/object_update.h"

#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "util/error.h"
#include "world/collide.h"
#include "world/combat_hooks.h"
#include "world/fuelcen.h"
#include "world/game_hooks.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object_sounds.h"
#include "world/physics.h"
#include "world/switch.h"
#include "world/wall.h"

int Drop_afterburner_blob_flag = 0;
fix64 Last_afterburner_time[MAX_OBJECTS];
int lavafall_hiss_playing[8];

namespace {

constexpr int SOUND_LAVAFALL_HISS = 150;
constexpr int SOUND_SHIP_IN_WATERFALL = 158;

// Triggers on every side the ship crossed, in order; false when one of them changed the level.
bool check_crossed_triggers(int objnum)
{
	const int old_level = Current_level_num;
	// Takes the segments passed through in pairs: a list of three gives two crossings, a list of
	// one gives none. The side is looked up in the segment being left, since that is where the
	// trigger is checked.
	for (int i = 0; i + 1 < n_phys_segs; ++i) {
		const int connect_side = find_connect_side(&Segments[phys_seglist[i + 1]], &Segments[phys_seglist[i]]);
		if (connect_side != -1)
			check_trigger(&Segments[phys_seglist[i]], connect_side, objnum, 0);
		// After a level change the remaining entries of phys_seglist are numbers from the old
		// level, so the walk must stop here.
		if (Current_level_num != old_level)
			return false;
	}
	return true;
}

// The hiss of a lava or water illusion wall that the ship's sphere reaches into.
void lavafall_hiss(object *obj)
{
	const int objnum = objnum_of(obj);
	// The id indexes lavafall_hiss_playing, so it has to be a player number.
	if (obj->id >= MAX_PLAYERS)
		return;
	const int sidemask = get_seg_masks(obj->pos, obj->segnum, obj->size, __FILE__, __LINE__).sidemask;
	bool under_lavafall = false;
	// Every side is asked, for each burns or shakes the ship; only the first one's hiss plays.
	for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
		if (!(sidemask & 1 << sidenum))
			continue;
		const int wall_num = Segments[obj->segnum].sides[sidenum].wall_num;
		if (wall_num < 0 || wall_num >= Num_walls || Walls[wall_num].type != WALL_ILLUSION)
			continue;
		const int type = check_volatile_wall(obj, obj->segnum, sidenum, obj->pos);
		if (type == 0 || under_lavafall)
			continue;
		under_lavafall = true;
		if (!lavafall_hiss_playing[obj->id]) {
			// The sound layer hears a sound out to 1.25 times its distance, so 256 units here
			// reach 320. lavafall_hiss_playing keeps a new loop from being linked on each frame
			// spent in the fall.
			digi_link_sound_to_object3(type == 1 ? SOUND_LAVAFALL_HISS : SOUND_SHIP_IN_WATERFALL, static_cast<int16_t>(objnum),
			                           1, F1_0, 256 * F1_0, -1, -1);
			lavafall_hiss_playing[obj->id] = 1;
		}
	}
	// Reached on the first frame out of the fall; clearing the flag lets the next fall start its
	// hiss again.
	if (!under_lavafall && lavafall_hiss_playing[obj->id]) {
		digi_kill_sound_linked_to_object(objnum);
		lavafall_hiss_playing[obj->id] = 0;
	}
}

// The local player's guided missile leaving through an exit dies next frame.
void guided_missile_at_exit(object *obj, int previous_segment)
{
	// The signature is compared as well as the pointer, because an object slot can be reused by
	// something else.
	if (Guided_missile[Player_num] != obj || obj->signature != Guided_missile_sig[Player_num] ||
	    previous_segment == obj->segnum)
		return;
	const int connect_side = find_connect_side(&Segments[obj->segnum], &Segments[previous_segment]);
	if (connect_side == -1)
		return;
	const int wall_num = Segments[previous_segment].sides[connect_side].wall_num;
	if (wall_num < 0 || wall_num >= Num_walls)
		return;
	const int trigger_num = Walls[wall_num].trigger;
	// Zero is not yet dead: object_move_one tests for less than 0, so the next frame's subtraction
	// of FrameTime is what ends the missile.
	if (trigger_num >= 0 && trigger_num < Num_triggers && Triggers[trigger_num].type == TT_EXIT)
		obj->lifeleft = 0;
}

// A weapon with a trail drops a blob at intervals that shrink with its speed.
void weapon_trail(object *obj)
{
	const int objnum = objnum_of(obj);
	const fix vel = vm_vec_mag_quick(obj->mtype.phys_info.velocity);
	fix delay, lifetime;
	if (vel > 200 * F1_0) {
		delay = F1_0 / 16;
		lifetime = F1_0 * 3 / 32;
	} else if (vel > 40 * F1_0) {
		// At a speed of 100 the delay is 13/100 = 0.13 seconds and the lifetime 0.195. The lower
		// bound of 40 also keeps a missile at rest from dividing by zero.
		delay = fixdiv(13 * F1_0, vel);
		lifetime = delay * 3 / 2;
	} else {
		delay = F1_0 / 4;
		lifetime = F1_0 * 3 / 8;
	}
	// Lifetime is 1.5 times the delay up to here, so one or two blobs show at once. Halving one
	// and doubling the other raises the ratio to 6, a denser trail outside the multiplayer modes.
	if (!(Game_mode & GAME_MODE_MULTI_MASK)) {
		delay /= 2;
		lifetime *= 2;
	}
	// A time stamp after the game time comes from a restarted clock.
	if (Last_afterburner_time[objnum] + delay < GameTime64 || Last_afterburner_time[objnum] > GameTime64) {
		to_combat::drop_afterburner_blobs(obj, 1, i2f(Weapon_info[obj->id].trail_size) / 16, lifetime);
		Last_afterburner_time[objnum] = GameTime64;
	}
}

// The control step; false when a suspended robot's update ends here.
bool control_step(object *obj)
{
	switch (obj->control_type) {
	case CT_NONE:
	case CT_LIGHT:
	case CT_REMOTE:
		return true;
	case CT_AI:
		// Returning false skips the rest of object_move_one, so a suspended robot neither moves
		// nor dies of age, though its lifeleft has already been reduced.
		if (Game_suspended & SUSP_ROBOTS)
			return false;
		to_combat::do_ai_frame(obj);
		return true;
	case CT_EXPLOSION:
		to_combat::do_explosion_sequence(obj);
		return true;
	case CT_FLYING:
		to_game::read_flying_controls(obj);
		return true;
	case CT_WEAPON:
		to_combat::Laser_do_weapon_sequence(obj);
		return true;
	case CT_REPAIRCEN:
	case CT_POWERUP:
		to_combat::do_powerup_frame(obj);
		return true;
	case CT_MORPH:
		// Morphing goes on while robots are suspended; only the AI behind it is held back.
		to_combat::do_morph_frame(obj);
		if (Game_suspended & SUSP_ROBOTS)
			return false;
		to_combat::do_ai_frame(obj);
		return true;
	case CT_DEBRIS:
		to_combat::do_debris_frame(obj);
		return true;
	case CT_CNTRLCEN:
		to_combat::do_controlcen_frame(obj);
		return true;
	default:
		Error("Unknown control type %d in object %i, sig/type/id = %i/%i/%i", obj->control_type, objnum_of(obj),
		      obj->signature, obj->type, obj->id);
	}
}

} // namespace

void spin_object(object *obj)
{
	// The rates enter in the order x, z, y to match the angle order of vms_angles. Each is scaled
	// by the frame: a rate of 0x4000 over a quarter of a second turns by 0x1000.
	const vms_angles rotangs{static_cast<fixang>(fixmul(obj->mtype.spin_rate.x, FrameTime)),
	                         static_cast<fixang>(fixmul(obj->mtype.spin_rate.z, FrameTime)),
	                         static_cast<fixang>(fixmul(obj->mtype.spin_rate.y, FrameTime))};
	vms_matrix rotmat, new_pm;
	vm_angles_2_matrix(rotmat, rotangs);
	vm_matrix_x_matrix(new_pm, obj->orient, rotmat);
	obj->orient = new_pm;
	// Rounding in the fixed-point product adds up over many frames, so the matrix is put right
	// after each turn.
	check_and_fix_matrix(obj->orient);
}

void object_move_one(object *obj)
{
	const int objnum = objnum_of(obj);
	// Kept from before the move; comparing it with segnum afterwards shows whether the object
	// changed segment.
	const int previous_segment = obj->segnum;
	obj->last_pos = obj->pos;

	if (obj->type == OBJ_PLAYER && obj->id == Player_num) {
		to_game::fuelcen_check_for_gradius_special(previous_segment);
		if (Game_mode & GAME_MODE_CAPTURE_FLAG)
			fuelcen_check_for_goal(&Segments[obj->segnum]);
		if (Game_mode & GAME_MODE_HOARD)
			fuelcen_check_for_hoard_goal(&Segments[obj->segnum]);
		player &plr = Players[Player_num];
		// The amount asked for is the room left below INITIAL_ENERGY, which is negative for a ship
		// charged beyond it; only a positive answer is added. Shields below work the same way.
		const fix fuel = fuelcen_give_fuel(&Segments[obj->segnum], INITIAL_ENERGY - plr.energy);
		if (fuel > 0)
			plr.energy += fuel;
		const fix shields = repaircen_give_shields(&Segments[obj->segnum], INITIAL_SHIELDS - plr.shields);
		if (shields > 0)
			plr.shields += shields;
	}

	if (obj->lifeleft != IMMORTAL_TIME)
		obj->lifeleft -= FrameTime;
	// Cleared for each object, so a request left behind by an update that returned early cannot
	// make this object drop blobs.
	Drop_afterburner_blob_flag = 0;

	if (!control_step(obj))
		return;

	// Strictly below zero: an object whose life is exactly 0 still gets this frame's movement.
	if (obj->lifeleft < 0) {
		// Died of age.
		obj->flags |= OF_SHOULD_BE_DEAD;
		if (obj->type == OBJ_WEAPON && obj->id < MAX_WEAPON_TYPES && Weapon_info[obj->id].blast_radius)
			to_combat::explode_badass_weapon(obj, obj->pos);
		else if (obj->type == OBJ_ROBOT)
			to_combat::explode_object(obj, 0);
	}
	// The control step may also have removed or marked the object, so this catches more than death
	// by age.
	if (obj->type == OBJ_NONE || obj->flags & OF_SHOULD_BE_DEAD)
		return;

	switch (obj->movement_type) {
	case MT_PHYSICS:
		do_physics_sim(obj);
		break;
	case MT_SPINNING:
		spin_object(obj);
		break;
	default:
		break;
	}

	if (obj->type == OBJ_PLAYER && obj->movement_type == MT_PHYSICS) {
		// When a trigger has changed the level, obj may no longer be the same ship, so nothing
		// after this may use it.
		if (previous_segment != obj->segnum && !check_crossed_triggers(objnum))
			return;
		lavafall_hiss(obj);
	}

	guided_missile_at_exit(obj, previous_segment);

	if (Drop_afterburner_blob_flag) {
		to_combat::drop_afterburner_blobs(obj, 2, i2f(5) / 2, -1);
		if (Game_mode & GAME_MODE_MULTI_MASK)
			multi_send_drop_blobs(static_cast<char>(Player_num));
		Drop_afterburner_blob_flag = 0;
	}

	if (obj->type == OBJ_WEAPON && obj->id < MAX_WEAPON_TYPES && Weapon_info[obj->id].trail_size)
		weapon_trail(obj);
}

void object_move_all()
{
	if (Highest_object_index > MAX_USED_OBJECTS)
		free_object_slots(MAX_USED_OBJECTS);
	// Runs before the loop, so objects marked dead during the last frame's loop are cleared here.
	obj_delete_all_that_should_be_dead();

	if (ConsoleObject) {
		if (PlayerCfg.AutoLevel)
			ConsoleObject->mtype.phys_info.flags |= PF_LEVELLING;
		else
			ConsoleObject->mtype.phys_info.flags &= static_cast<uint16_t>(~PF_LEVELLING);
	}

	// Objects made during the loop at higher slots move in this frame too.
	for (int i = 0; i <= Highest_object_index; ++i) {
		object *obj = &Objects[i];
		// Tested when the loop reaches the slot, not beforehand, since an earlier object's update
		// may have killed this one.
		if (obj->type != OBJ_NONE && !(obj->flags & OF_SHOULD_BE_DEAD))
			object_move_one(obj);
	}
}
