/*
 * Decides what happens when objects touch each other or a wall. One table of type pairs drives it:
 * collide_init turns the table into the symmetric CollisionResult matrix, and collide_two_objects
 * searches the same table for the handler to run. Handlers here mostly push the two parties apart
 * through bump_two_objects, while damage, explosions and pickups go to combat. Walls take a
 * separate path, with scraping along harmful or watery sides and the breaking of monitors and
 * lights handled here. Sound and damage rates are held down by time stamps compared with
 * GameTime64.
 */
#include "world/collide.h"

#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "graphics/rle.h"
#include "platform/game_clock.h"
#include "util/call_trace.h"
#include "util/error.h"
#include "util/hudmsg.h"
#include "world/combat_hooks.h"
#include "world/demo_hooks.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/hovrel.h"
#include "world/lighting.h"
#include "world/markers.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/physics.h"
#include "world/scroll_camera.h"
#include "world/segment.h"
#include "world/wall.h"

// Static storage starts at zero, so no pair is marked as colliding until collide_init has run.
uint8_t CollisionResult[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];
collide_hooks_t collide_hooks{};

// Shared by the handlers that ask check_collision_delayfunc_exec, so a sound from one kind of bump
// also delays the next from another kind.
fix64 Last_collision_sound_time = 0;
fix64 Last_volatile_scrape_sound_time = 0;

namespace {

// When the local ship last bumped each other player (their bumps hurt at the network's rate).
fix64 Last_player_bump_time[8];

// Sounds.
constexpr int SOUND_ROBOT_HIT_PLAYER = 17;
constexpr int SOUND_MARKER_HIT = 50;
constexpr int SOUND_LAVAFALL_HISS = 151;
constexpr int SOUND_SHIP_IN_WATER = 152;
constexpr int SOUND_LIGHT_BLOWNUP = 157;

// Clips.
constexpr int VCLIP_LIGHT_BLOWNUP = 3;

// Handlers by type pair that only move what met; combat's come through collide_hooks.

void collide_robot_and_robot(object *robot1, object *robot2, const vms_vector &)
{
	call_trace("collide_robot_and_robot %d %d\n", objnum_of(robot1), objnum_of(robot2));
	bump_two_objects(robot1, robot2, 1);
}

void collide_robotlike_and_robotlike(object *a, object *b, const vms_vector &)
{
	bump_two_objects(a, b, 1);
}

void collide_robot_and_controlcen(object *robot, object *controlcen, const vms_vector &)
{
	// The robot passes through the reactor.
	call_trace("collide_robot_and_controlcen %d %d\n", objnum_of(robot), objnum_of(controlcen));
}

void collide_player_and_player(object *player1, object *player2, const vms_vector &collision_point)
{
	call_trace("collide_player_and_player %d %d\n", objnum_of(player1), objnum_of(player2));
	if (check_collision_delayfunc_exec())
		digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, player1->segnum, 0, collision_point, 0, F1_0);
	// Outside multiplayer there is no rate to respect, so the bump carries damage every time.
	if (!multiplayer()) {
		bump_two_objects(player1, player2, 1);
		return;
	}
	// A bump between two other players is left alone here. The id checks also keep the index into
	// the eight bump times and the later lookup in range.
	if ((player1 != ConsoleObject && player2 != ConsoleObject) || player1->id >= MAX_PLAYERS ||
	    player2->id >= MAX_PLAYERS)
		return;
	const int other = player1 == ConsoleObject ? player2->id : player1->id;
	const int pps = Netgame.PacketsPerSec > 0 ? Netgame.PacketsPerSec : 1;
	int damage_flag = 0;
	fix64 &last = Last_player_bump_time[other];
	// With 10 packets a second, F1_0 / 10 is 6553 ticks, so bumps with the same player hurt about
	// ten times a second at most. The second test covers a clock that was set back, which would
	// otherwise block damage until it caught up. Bumps in between still push, with damage_flag 0.
	if (last + F1_0 / pps < GameTime64 || last > GameTime64) {
		last = GameTime64;
		damage_flag = 1;
	}
	bump_two_objects(player1, player2, damage_flag);
}

void collide_player_and_clutter(object *playerobj, object *clutter, const vms_vector &collision_point)
{
	call_trace("collide_player_and_clutter %d %d\n", objnum_of(playerobj), objnum_of(clutter));
	if (check_collision_delayfunc_exec())
		digi_link_sound_to_pos(SOUND_ROBOT_HIT_PLAYER, clutter->segnum, 0, collision_point, 0, F1_0);
	bump_two_objects(clutter, playerobj, 1);
}

void collide_player_and_marker(object *playerobj, object *marker, const vms_vector &)
{
	call_trace("collide_player_and_marker %d %d\n", objnum_of(playerobj), objnum_of(marker));
	if (playerobj != ConsoleObject)
		return;
	const char *message = marker->id < NUM_MARKERS ? MarkerMessage[marker->id] : "";
	int shown;
	if (multiplayer()) {
		// Marker numbers are dealt out two to a player, so markers 6 and 7 both show the callsign
		// of player 3.
		const int pnum = marker->id / 2;
		shown = HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_CHECK_ALL, "MARKER %s: %s", pnum < MAX_PLAYERS ? Players[pnum].callsign : "",
		                         message);
	} else if (message[0])
		shown = HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_CHECK_ALL, "MARKER %d: %s", marker->id + 1, message);
	else
		shown = HUD_init_message(HUD_MSG_GENERAL | HUD_MSG_CHECK_ALL, "MARKER %d", marker->id + 1);
	// The sound follows the message: when the HUD reports that nothing was shown, the marker stays
	// silent too.
	if (shown)
		digi_play_sample(SOUND_MARKER_HIT, F1_0);
	// Runs for the local ship whether or not the message was shown, since reaching the marker may
	// fulfil the guide-bot's goal.
	to_combat::detect_escort_goal_accomplished(objnum_of(marker));
}

using pair_handler = void (*)(object *, object *, const vms_vector &);

// A row serves both collide_init and collide_two_objects, so adding one makes the pair collide and
// also names its handler. The handler must take its objects in the row's order, whichever way
// round the caller passes them.
struct collide_pair {
	uint8_t first, second;  // the order of the handler's parameters
	pair_handler handler;   // null: they collide and nothing more happens
};

// Each pair of types that collides, once; CollisionResult is made symmetric from it.
const collide_pair Collide_pairs[] = {
	{OBJ_WALL, OBJ_ROBOT, nullptr},
	{OBJ_WALL, OBJ_PLAYER, nullptr},
	{OBJ_WALL, OBJ_WEAPON, nullptr},
	{OBJ_WALL, OBJ_CAMERA, nullptr},
	{OBJ_WALL, OBJ_POWERUP, nullptr},
	{OBJ_WALL, OBJ_DEBRIS, nullptr},
	{OBJ_WALL, OBJ_SPECTATOR, nullptr},
	{OBJ_ROBOT, OBJ_ROBOT, collide_robot_and_robot},
	{OBJ_ROBOT, OBJ_PLAYER, to_combat::collide_robot_and_player},
	{OBJ_ROBOT, OBJ_WEAPON, to_combat::collide_robot_and_weapon},
	{OBJ_ROBOT, OBJ_CNTRLCEN, collide_robot_and_controlcen},
	{OBJ_HOSTAGE, OBJ_PLAYER, to_combat::collide_hostage_and_player},
	{OBJ_HOSTAGE, OBJ_WEAPON, nullptr},
	{OBJ_PLAYER, OBJ_PLAYER, collide_player_and_player},
	{OBJ_PLAYER, OBJ_WEAPON, to_combat::collide_player_and_weapon},
	{OBJ_PLAYER, OBJ_POWERUP, to_combat::collide_player_and_powerup},
	{OBJ_PLAYER, OBJ_CNTRLCEN, to_combat::collide_player_and_controlcen},
	{OBJ_PLAYER, OBJ_CLUTTER, collide_player_and_clutter},
	{OBJ_PLAYER, OBJ_MARKER, collide_player_and_marker},
	{OBJ_WEAPON, OBJ_WEAPON, to_combat::collide_weapon_and_weapon},
	{OBJ_WEAPON, OBJ_DEBRIS, to_combat::collide_weapon_and_debris},
	{OBJ_WEAPON, OBJ_CNTRLCEN, to_combat::collide_weapon_and_controlcen},
	{OBJ_WEAPON, OBJ_CLUTTER, to_combat::collide_weapon_and_clutter},
	{OBJ_ROBOTLIKE, OBJ_WEAPON, to_combat::collide_robot_and_weapon},
	{OBJ_ROBOTLIKE, OBJ_ROBOTLIKE, collide_robotlike_and_robotlike},
};

// A bump's push on one party; what it does to the party's health is combat's.
void bump_this_object(object *objp, object *other_objp, const vms_vector &force, int damage_flag)
{
	// Persistent objects keep their motion, and by returning here they also escape the bump's
	// damage. The movement type is tested first because phys_info is meaningful only for objects
	// moved by physics.
	if (objp->movement_type == MT_PHYSICS && (objp->mtype.phys_info.flags & PF_PERSISTENT))
		return;
	if (objp->type == OBJ_PLAYER) {
		vms_vector force2;
		// A ship feels a quarter of the push, and the damage is worked out from that reduced force
		// as well.
		force2.x = force.x / 4;
		force2.y = force.y / 4;
		force2.z = force.z / 4;
		phys_apply_force(objp, force2);
		// Being bumped by the guide-bot moves the ship but does not hurt it.
		if (damage_flag && !is_companion(other_objp))
			to_combat::apply_force_damage(objp, vm_vec_mag_quick(force2), other_objp);
	} else if (objp->type == OBJ_ROBOT || objp->type == OBJ_CLUTTER || objp->type == OBJ_CNTRLCEN) {
		const robot_info *ri = robot_type_of(objp);
		// Bosses are neither pushed, turned nor hurt by bumps.
		if (ri && ri->boss_flag)
			return;
		phys_apply_force(objp, force);
		vms_vector rot = force;
		// The spin is the push divided by 4 plus the difficulty: a quarter of it at level 0, an
		// eighth at level 4.
		vm_vec_scale2(rot, 1, 4 + Difficulty_level);
		phys_apply_rot(objp, rot);
		if (damage_flag)
			to_combat::apply_force_damage(objp, vm_vec_mag_quick(force), other_objp);
	}
}

} // namespace

// Returns null when the id lies beyond the robot table, so callers test the result. The object's
// type is not checked here.
robot_info *robot_type_of(const object *obj)
{
	return obj->id < MAX_ROBOT_TYPES ? &Robot_info[obj->id] : nullptr;
}

bool is_companion(const object *obj)
{
	// The type is tested before the id is looked up, because the id of a weapon or powerup would
	// otherwise pick an unrelated robot's record.
	const robot_info *ri = obj->type == OBJ_ROBOT ? robot_type_of(obj) : nullptr;
	return ri && ri->companion;
}

object *weapon_parent(const object *weapon)
{
	const int p = weapon->ctype.laser_info.parent_num;
	// Object slots are reused, so the number alone could name a newcomer. The signature must match
	// the one stored at firing, else the parent counts as gone and null is returned.
	if (p < 0 || p > Highest_object_index || Objects[p].signature != weapon->ctype.laser_info.parent_signature)
		return nullptr;
	return &Objects[p];
}

bool fired_by_player(const object *weapon)
{
	// Relies on the type stored in the shot, so it still answers correctly after the firing ship's
	// object is gone. fired_by_guidebot, in contrast, needs the parent to be alive.
	return weapon->ctype.laser_info.parent_type == OBJ_PLAYER;
}

bool fired_by_guidebot(const object *weapon)
{
	const object *parent = weapon_parent(weapon);
	return weapon->ctype.laser_info.parent_type == OBJ_ROBOT && parent && is_companion(parent);
}

void sound_at(int soundnum, int segnum, const vms_vector &pos, fix volume, bool send)
{
	// The local sound is placed at the position, but the network message carries just the sound
	// number and volume.
	digi_link_sound_to_pos(soundnum, segnum, 0, pos, 0, volume);
	if (send && multiplayer())
		multi_send_play_sound(soundnum, volume);
}

void collide_init()
{
	// Clearing first makes a repeated call give the same matrix.
	for (auto &row : CollisionResult)
		for (uint8_t &c : row)
			c = 0;
	for (const collide_pair &p : Collide_pairs)
		CollisionResult[p.first][p.second] = CollisionResult[p.second][p.first] = 1;
}

int check_collision_delayfunc_exec()
{
	// Returns 1 when a sound may play, and in doing so uses up the turn, so call it once per
	// sound. The second test reopens the gate if the clock has been set back.
	if (Last_collision_sound_time + F1_0 / 3 < GameTime64 || Last_collision_sound_time > GameTime64) {
		// Dating the stamp back by a random amount varies the gap between sounds. A d_rand of
		// 16384 moves it back 8192 ticks, so the next wait is 13653 ticks instead of the full
		// 21845.
		Last_collision_sound_time = GameTime64 - d_rand() / 2;
		return 1;
	}
	return 0;
}

void bump_one_object(object *obj0, const vms_vector &hit_dir, fix damage)
{
	vms_vector hit_vec = hit_dir;
	// The damage value serves as the strength of the push; no health is taken here.
	vm_vec_scale(hit_vec, damage);
	phys_apply_force(obj0, hit_vec);
}

void bump_two_objects(object *obj0, object *obj1, int damage_flag)
{
	call_trace("bump_two_objects %d %d damage %d\n", objnum_of(obj0), objnum_of(obj1), damage_flag);
	// Picks the party that physics can move when the other is fixed. If both are fixed, t is obj1
	// and the movement test below leaves it alone.
	object *t = nullptr;
	if (obj0->movement_type != MT_PHYSICS)
		t = obj1;
	else if (obj1->movement_type != MT_PHYSICS)
		t = obj0;
	if (t) {
		// The party that physics does not move stops the other.
		if (t->movement_type == MT_PHYSICS) {
			vms_vector force;
			// Mass times velocity, reversed, is the impulse that cancels the object's present
			// motion. This path skips bump_this_object, so it deals no damage.
			vm_vec_copy_scale(force, t->mtype.phys_info.velocity, -t->mtype.phys_info.mass);
			phys_apply_force(t, force);
		}
		return;
	}
	vms_vector force;
	vm_vec_sub(force, obj0->mtype.phys_info.velocity, obj1->mtype.phys_info.velocity);
	const fix m0 = obj0->mtype.phys_info.mass, m1 = obj1->mtype.phys_info.mass;
	// The impulse of an elastic bump: relative velocity times 2*m0*m1/(m0+m1). Two masses of 2.0
	// give 8.0/4.0 = 2.0, which changes each velocity by the full relative velocity, so equal
	// masses swap speeds.
	vm_vec_scale2(force, 2 * fixmul(m0, m1), m0 + m1);
	bump_this_object(obj1, obj0, force, damage_flag);
	// The second party gets the equal and opposite push. bump_this_object takes the force as
	// const, so its scaling for ships does not leak into this one.
	force.x = -force.x;
	force.y = -force.y;
	force.z = -force.z;
	bump_this_object(obj0, obj1, force, damage_flag);
}

void collide_two_objects(object *a, object *b, const vms_vector &collision_point)
{
	// The first row that matches in either order ends the search. A pair without a row falls
	// through and nothing happens.
	for (const collide_pair &p : Collide_pairs) {
		if (a->type == p.first && b->type == p.second) {
			if (p.handler)
				p.handler(a, b, collision_point);
			return;
		}
		if (a->type == p.second && b->type == p.first) {
			if (p.handler)
				p.handler(b, a, collision_point);
			return;
		}
	}
}

void collide_object_with_wall(object *obj, fix hitspeed, int hitseg, int hitwall, const vms_vector &hitpt)
{
	call_trace("collide_object_with_wall %d speed %d side %d %d\n", objnum_of(obj), hitspeed, hitseg, hitwall);
	switch (obj->type) {
	case OBJ_NONE:
		Error("An object of type NONE hit a wall!\n");
	case OBJ_PLAYER:
	case OBJ_SPECTATOR:
		to_combat::collide_player_and_wall(obj, hitspeed, hitseg, hitwall, hitpt);
		break;
	case OBJ_WEAPON:
		to_combat::collide_weapon_and_wall(obj, hitspeed, hitseg, hitwall, hitpt);
		break;
	case OBJ_DEBRIS:
		to_combat::collide_debris_and_wall(obj);
		break;
	// These types may touch a wall without further effect. A type with no case ends in the default
	// Error, so a new kind of object that can reach walls needs an entry here.
	case OBJ_FIREBALL:
	case OBJ_HOSTAGE:
	case OBJ_POWERUP:
	case OBJ_GHOST:
		break;
	case OBJ_ROBOT:
		to_combat::collide_robot_and_wall(obj, hitspeed, hitseg, hitwall);
		break;
	case OBJ_CAMERA:
		collide_camera_and_wall(obj);
		break;
	default:
		Error("Unhandled object type hit wall in collide.c\n");
	}
}

void scrape_player_on_wall(object *obj, int hitseg, int hitside, const vms_vector &hitpt)
{
	if (obj->type != OBJ_PLAYER || obj->id != Player_num)
		return;
	const int type = check_volatile_wall(obj, hitseg, hitside, hitpt);
	if (type != 0) {
		// The wall is felt on every call, but its sound is held to one per quarter second; a stamp
		// ahead of the clock also lets it play.
		if (GameTime64 > Last_volatile_scrape_sound_time + F1_0 / 4 || GameTime64 < Last_volatile_scrape_sound_time) {
			const int sound = type == 1 ? SOUND_LAVAFALL_HISS : SOUND_SHIP_IN_WATER;
			Last_volatile_scrape_sound_time = GameTime64;
			sound_at(sound, hitseg, hitpt, F1_0, true);
		}
		// Pushes the ship off along the side's normal, tilted by a random eighth so that it
		// jitters, then scaled back to about unit length before the push of 8.0.
		vms_vector hit_dir = Segments[hitseg].sides[hitside].normals[0], rand_vec;
		make_random_vector(rand_vec);
		vm_vec_scale_add2(hit_dir, rand_vec, F1_0 / 8);
		vm_vec_normalize_quick(hit_dir);
		bump_one_object(obj, hit_dir, F1_0 * 8);
	}
	// Both calls run for ordinary walls too, not just harmful ones.
	hovrel_check_for_grounded(obj, hitseg, hitside);
	do_wall_damage();
}

// Returns 0 for a plain wall, 1 for one that damages and 2 for water; a side that is both counts
// as damaging. Damage and spin apply to the local ship alone, while other objects just get the
// answer.
int check_volatile_wall(object *obj, int segnum, int sidenum, const vms_vector &)
{
	const int tmap = Segments[segnum].sides[sidenum].tmap_num;
	if (tmap < 0 || tmap >= MAX_TEXTURES)
		return 0;
	const fix d = TmapInfo[tmap].damage;
	const int water = TmapInfo[tmap].flags & TMI_WATER;
	if (d <= 0 && !water)
		return 0;
	if (obj->id == Player_num) {
		if (d > 0) {
			// The texture's damage is per second, so it is scaled by the frame's length: 10.0 over
			// a twentieth of a second is 0.5, or 0.25 at the lowest difficulty.
			fix damage = fixmul(d, FrameTime);
			if (Difficulty_level == 0)
				damage /= 2;
			if (!(Players[Player_num].flags & PLAYER_FLAGS_INVULNERABLE))
				to_combat::apply_damage_to_player(obj, obj, damage, 0);
			// The red flash appears even when the ship is invulnerable.
			PALETTE_FLASH_ADD(f2i(damage * 4), 0, 0);
		}
		obj->mtype.phys_info.rotvel.x = (d_rand() - 16384) / 2;
		obj->mtype.phys_info.rotvel.z = (d_rand() - 16384) / 2;
	}
	return d > 0 ? 1 : 2;
}

// Returns 1 when the side's overlay was broken and replaced, 0 when it was left as it was. The
// tests all come before the first change, so a refusal has no effect on light, sound or texture.
int check_effect_blowup(segment *seg, int side, const vms_vector &pnt, object *blower, int force_blowup_flag, int remote)
{
	const int segnum = static_cast<int>(seg - Segments);
	call_trace("check_effect_blowup %d %d by %d force %d remote %d\n", segnum, side,
	           blower ? objnum_of(blower) : -1, force_blowup_flag, remote);
	// Only a player's or the guide-bot's shot breaks a monitor on a wall with a trigger.
	const bool by_player = blower && blower->type == OBJ_WEAPON && (fired_by_player(blower) || fired_by_guidebot(blower));
	const int wall_num = seg->sides[side].wall_num;
	if (!by_player && wall_num >= 0 && wall_num < MAX_WALLS && Walls[wall_num].trigger != -1)
		return 0;
	// The rotation lies in the top bits: read them unsigned.
	const int tm = static_cast<uint16_t>(seg->sides[side].tmap_num2);
	const int overlay = tm & 0x3fff;
	if (overlay == 0 || overlay >= MAX_TEXTURES)
		return 0;
	const int ec = TmapInfo[overlay].eclip_num;
	const bool has_clip = ec >= 0 && ec < MAX_EFFECTS;
	// An animated overlay is judged by its effect: it must have a broken picture and not be a
	// one-shot already playing. A still one needs a destroyed texture of its own.
	if (has_clip) {
		if (Effects[ec].destroyed_bitmap == -1 || (Effects[ec].flags & 2))
			return 0;
	} else if (TmapInfo[overlay].destroyed == -1)
		return 0;
	// An unforced hit must land on a visible texel of the overlay; a forced one skips this test
	// and counts wherever it struck.
	if (!force_blowup_flag) {
		fix u, v;
		find_hitpoint_uv(&u, &v, nullptr, pnt, segnum, side, 0);
		const int index = Textures[overlay].index < MAX_BITMAP_FILES ? Textures[overlay].index : 0;
		// The bitmap must be paged in before its flags, size and data are read.
		piggy_bitmap_page_in({static_cast<uint16_t>(index)});
		grs_bitmap *bm = &GameBitmaps[index];
		if (bm->bm_flags & BM_FLAG_RLE)
			bm = rle_expand_texture(bm);
		if (!bm || bm->bm_w <= 0 || bm->bm_h <= 0 || !bm->bm_data)
			return 0;
		const uint32_t w = static_cast<uint32_t>(bm->bm_w), h = static_cast<uint32_t>(bm->bm_h);
		// Texture coordinates are fixed point and may lie outside 0 to 1.0. At width 64, a u of
		// 0.5 gives 32, and -0.25 gives -16, which the unsigned remainder wraps to 48.
		const uint32_t x = static_cast<uint32_t>((static_cast<int64_t>(u) * bm->bm_w) >> 16) % w;
		const uint32_t y = static_cast<uint32_t>((static_cast<int64_t>(v) * bm->bm_h) >> 16) % h;
		uint32_t tx, ty;
		// Turns the hit point back into the overlay's own layout. On a 64 by 64 texture with
		// rotation 1, x 10 and y 3 become tx 60 and ty 10.
		switch (tm >> 14) {
		case 1:
			tx = w - y - 1;
			ty = x;
			break;
		case 2:
			tx = w - x - 1;
			ty = h - y - 1;
			break;
		case 3:
			tx = y;
			ty = h - x - 1;
			break;
		default:
			tx = x;
			ty = y;
			break;
		}
		// The turned texel may fall outside a texture that is not square.
		if (tx >= w || ty >= h || bm->bm_data[ty * static_cast<uint32_t>(bm->bm_rowsize) + tx] == 255)
			return 0;
	}
	// Under this network setting, lights without an effect clip cannot be broken, not even by a
	// forced call.
	if (multiplayer() && Netgame.AlwaysLighting && !has_clip)
		return 0;
	// Called while tmap_num2 still names the unbroken overlay; the new one is stored at the end.
	subtract_light(segnum, side);
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_effect_blowup(segnum, side, pnt);
	const int rotation = tm & 0xc000;
	int new_overlay;
	if (has_clip) {
		const eclip &e = Effects[ec];
		if (e.destroyed_vclip >= 0 && e.destroyed_vclip < VCLIP_MAXNUM)
			to_combat::object_create_explosion(segnum, pnt, e.destroyed_size, e.destroyed_vclip);
		if (e.sound_num > -1 && e.destroyed_vclip >= 0 && e.destroyed_vclip < VCLIP_MAXNUM)
			digi_link_sound_to_pos(Vclip[e.destroyed_vclip].sound_num, segnum, 0, pnt, 0, F1_0);
		if (e.sound_num > -1)
			digi_kill_sound_linked_to_segment(segnum, side, e.sound_num);
		new_overlay = e.destroyed_bitmap;
		const int dec = e.destroyed_eclip;
		// An effect slot plays on one side at a time, and segnum -1 marks it free. If it is busy,
		// the side skips the breaking animation and takes the broken picture at once.
		if (dec >= 0 && dec < MAX_EFFECTS && Effects[dec].segnum == -1) {
			eclip &d = Effects[dec];
			d.time_left = d.vc.frame_time;
			d.frame_count = 0;
			d.segnum = segnum;
			d.sidenum = side;
			d.flags |= 2;  // one-shot
			d.destroyed_bitmap = e.destroyed_bitmap;
			new_overlay = d.wall_texture;
		}
	} else {
		to_combat::object_create_explosion(segnum, pnt, F1_0 * 20, VCLIP_LIGHT_BLOWNUP);
		new_overlay = TmapInfo[overlay].destroyed;
		digi_link_sound_to_pos(SOUND_LIGHT_BLOWNUP, segnum, 0, pnt, 0, F1_0);
	}
	// Keeps the old rotation around the new texture: overlay 0x123 with rotation 0x4000 is stored
	// as 0x4123.
	seg->sides[side].tmap_num2 = static_cast<int16_t>((new_overlay & 0x3fff) | rotation);
	return 1;
}
