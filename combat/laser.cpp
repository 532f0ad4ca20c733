/*
 * Creates weapon objects, flies them frame by frame, and turns the local player's trigger into
 * shots. A firing runs from do_laser_firing_player or do_missile_firing through the spread
 * functions, which place the shot at a gun, to Laser_create_new, which fills in the object.
 * Laser_do_weapon_sequence then steers and ages it, asking track_track_goal for a homing target.
 * The omega cannon leaves this path: its weapon object is a short-lived probe replaced by a chain
 * of blobs. Shared globals hold charge, firing times and alternation counters, and some skarned or
 * Instagib shots rewrite Weapon_info itself.
 */
#include "combat/laser.h"

#include <cmath>

#include "combat/ai.h"
#include "combat/fireball.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "util/console.h"
#include "util/error.h"
#include "world/cheat_flags.h"
#include "world/demo_hooks.h"
#include "world/door.h"
#include "world/fvi.h"
#include "world/game_hooks.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/lighting.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/physics.h"
#include "world/viewer.h"
#include "world/wall.h"

object *Missile_viewer = nullptr;

// A fix fraction: 63488 / 65536 is 31/32, a cone of about 14 degrees around the tracker's nose. A
// target already held must stay inside it, while a fresh search uses the wider 7/8, about 29
// degrees.
fix Min_trackable_dot = 63488;
// Indexed by Difficulty_level, so the level must stay within 0 to 4; a larger number makes homing
// shots turn harder.
const int32_t homing_turn_base[5] = {4, 5, 6, 7, 8};

fix Omega_charge = F1_0;
fix Last_omega_fire_time = 0;
omega_settings Omega;

int Spreadfire_toggle = 0;
int Helix_orientation = 0;
int Missile_gun = 0;
int Proximity_dropped = 0;
int Smartmines_dropped = 0;
uint8_t plasma_skarn_state = 0;
uint8_t phoenix_skarn_state = 0;
// Homing target of the last tracked shot by the local ship, passed on by do_missile_firing. Shots
// by other objects take their target from here instead of searching.
int16_t Network_laser_track = -1;
int Player_fired_laser_this_frame = -1;
int Multi_is_guided = 0;

namespace {

bool is_mine(const object &o)
{
	return o.id == PROXIMITY_ID || o.id == SUPERPROX_ID;
}

bool skarned_laser_type(int id)
{
	return (id >= 0 && id <= 3) || id == SUPER_LASER_ID || id == SUPER_LASER_ID + 1;
}

// The reference's object when it still is the one recorded.
const object *still_there(int objnum, int32_t signature)
{
	// The number alone proves nothing, because a freed slot can hold a newer object; the signature
	// tells the two apart.
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		return nullptr;
	const object &o = Objects[objnum];
	return o.type != OBJ_NONE && o.signature == signature ? &o : nullptr;
}

const object *parent_of(const object &weapon)
{
	return still_there(weapon.ctype.laser_info.parent_num, weapon.ctype.laser_info.parent_signature);
}

bool is_guidebot(const object &o)
{
	return o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].companion;
}

bool robot_cloaked(const object &o)
{
	return o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].cloak_type;
}

bool player_cloaked(const object &o)
{
	return o.type == OBJ_PLAYER && o.id < MAX_PLAYER_SLOTS && (Players[o.id].flags & PLAYER_FLAGS_CLOAKED);
}

bool fired_by_player(const object &weapon)
{
	return weapon.ctype.laser_info.parent_type == OBJ_PLAYER;
}

void log_render_kind_zero()
{
	static bool logged = false;
	if (!logged) {
		logged = true;
		con_printf(CON_NORMAL, "Weapon render type 0 is made as a weapon that is not drawn\n");
	}
}

} // namespace

// Child weapons start at a quarter of their table speed and bounce; a homing one loses the bounce
// once its tracking begins.
int is_child_weapon(int id)
{
	return id == PLAYER_SMART_HOMING_ID || id == ROBOT_SMART_HOMING_ID || id == 47 || id == 49 || id == 54;
}

// Called again at each place that uses Omega, because base_time depends on whether the game is
// multiplayer: 6553 is about 1/10 second, 2184 about 1/30. Changes made to Omega elsewhere are
// therefore overwritten at the next use.
void promod_omega()
{
	Omega.base_time = multiplayer() ? 6553 : 2184;
	Omega.min_blobs = 3;
	// Must not exceed 16, the length of perturb_array in create_omega_blobs.
	Omega.max_blobs = 16;
	Omega.min_dist = 3 * F1_0;
	Omega.desired_dist = 5 * F1_0;
	Omega.max_dist = 80 * F1_0;
	Omega.min_trackable_dot = F1_0 * 15 / 16;
	Omega.max_trackable_dist = 80 * F1_0;
	Omega.damage_scale = 32;
	Omega.min_charge = F1_0 / 8;
	Omega.charge_scale = 4;
}

// Makes the bare object with its render type, size, mass, drag and bounce flags. Strength,
// lifetime, velocity and parent are left to Laser_create_new. The weapon type indexes the table
// unchecked, so the caller must have checked it. Returns -1 when no object could be made.
int create_weapon_object(int weapon_type, int segnum, const vms_vector &position)
{
	const weapon_info &wi = Weapon_info[weapon_type];
	uint8_t rtype = RT_NONE;
	fix size = F1_0;
	switch (wi.render_type) {
	case WEAPON_RENDER_BLOB:
		rtype = RT_LASER;
		size = wi.blob_size;
		break;
	case WEAPON_RENDER_POLYMODEL:
		rtype = RT_POLYOBJ;
		// The radius divided by the length-to-width ratio gives roughly the half width, so a long
		// thin missile collides as a thin one: radius 4 with ratio 2 gives size 2. A model outside
		// the table falls back to size 1.
		size = wi.model_num >= 0 && wi.model_num < N_polygon_models
		           ? fixdiv(Polygon_models[wi.model_num].rad, wi.length_to_width)
		           : F1_0;
		break;
	case WEAPON_RENDER_NONE:
		break;
	case WEAPON_RENDER_LASER:
		// No data uses it, and the object drawing takes no render type for it.
		log_render_kind_zero();
		break;
	case WEAPON_RENDER_VCLIP:
		rtype = RT_WEAPON_VCLIP;
		size = wi.blob_size;
		break;
	default:
		Error("Invalid weapon render type in Laser_create_new");
	}
	const int objnum = obj_create(OBJ_WEAPON, static_cast<uint8_t>(weapon_type), segnum, position, nullptr, size,
	                              CT_WEAPON, MT_PHYSICS, rtype);
	if (objnum < 0)
		return -1;
	object &obj = Objects[objnum];
	if (rtype == RT_POLYOBJ) {
		obj.rtype.pobj_info.model_num = wi.model_num;
		obj.rtype.pobj_info.subobj_flags = 0;
	}
	physics_info &pi = obj.mtype.phys_info;
	pi.mass = wi.mass;
	pi.drag = wi.drag;
	pi.thrust = {0, 0, 0};
	// The guided missile does not get the bounce its table entry may ask for; the bouncyfire cheat
	// below still applies to it.
	if (wi.bounce == 1 && weapon_type != GUIDEDMISS_ID)
		pi.flags |= PF_BOUNCE;
	if (wi.bounce == 2 && weapon_type != GUIDEDMISS_ID)
		pi.flags |= PF_BOUNCE | PF_BOUNCES_TWICE;
	if (cheats.bouncyfire)
		pi.flags |= PF_BOUNCE | PF_BOUNCES_TWICE;

	// The rewrite happens before Laser_create_new reads strength and speed through its reference
	// to the same table entry, so the shot that triggers it already uses the new values.
	if ((Game_mode & GAME_MODE_NETWORK) && Netgame.Instagib && weapon_type == 3) {
		// Lasts until the game data is read again.
		weapon_info &w = Weapon_info[3];
		w.persistent = 1;
		w.shots_per_firing = 1;
		w.ammo_cost = 0;
		w.energy_cost = 0;
		w.refire_time = 86384;
		w.strength[Difficulty_level] = 0x7fffffff;
		w.speed[Difficulty_level] = 0x7fffffff;
		w.mass = 5000;
		w.drag = 0;
		w.thrust = 0;
		w.light = 0x7fffffff;
		w.blast_shock = 0;
	}
	return objnum;
}

// Records a robot's shot in a ring of MUZZLE_QUEUE_MAX entries; once the ring is full the oldest
// entry is overwritten.
static void do_muzzle_stuff(int segnum, const vms_vector &pos)
{
	muzzle_info &m = Muzzle_data[Muzzle_queue_index];
	m.create_time = game_clock_now();
	m.segnum = static_cast<int16_t>(segnum);
	m.pos = pos;
	Muzzle_queue_index = (Muzzle_queue_index + 1) % MUZZLE_QUEUE_MAX;
}

// No flash is made for the object the view is from, nor for shots released by another weapon.
static void muzzle_flash(const object &parent, int segnum, const vms_vector &pos, const weapon_info &wi)
{
	if (&parent == Viewer || parent.type == OBJ_WEAPON)
		return;
	if (wi.muzzle_vclip >= 0 && wi.muzzle_vclip < VCLIP_MAXNUM)
		object_create_muzzle_flash(segnum, pos, wi.muzzle_size, wi.muzzle_vclip);
}

// The viewer's own shot plays as a plain sample, the vulcan at half volume; shots by others are
// tied to a place in the mine.
static void play_fire_sound(const object &parent, int soundnum, int segnum, const vms_vector &pos, bool vulcan)
{
	if (soundnum < 0 || soundnum >= SOUND_TABLE_SIZE)
		return;
	if (&parent == Viewer)
		digi_play_sample(soundnum, vulcan ? F1_0 / 2 : F1_0);
	else
		digi_link_sound_to_pos(soundnum, segnum, 0, pos, 0, F1_0);
}

static void do_omega_stuff(object *parent_objp, const vms_vector &firing_pos, object *weapon_objp);

// The parent must be a valid object number, as it indexes Objects unchecked, and an unknown weapon
// type becomes type 0. The direction is used as given: its length scales the resulting velocity.
// For the omega the returned number names an object that has already been deleted, so callers must
// not touch it.
int Laser_create_new(const vms_vector &direction, const vms_vector &position, int segnum, int parent, int weapon_type,
                     int make_sound)
{
	if (weapon_type < 0 || weapon_type >= N_weapon_types)
		weapon_type = 0;
	object &parent_obj = Objects[parent];
	if (parent_obj.type == OBJ_ROBOT)
		do_muzzle_stuff(segnum, position);

	const int objnum = create_weapon_object(weapon_type, segnum, position);
	if (objnum < 0)
		return -1;
	object &obj = Objects[objnum];
	const weapon_info &wi = Weapon_info[weapon_type];
	obj.skarned = parent_obj.skarned ? 1 : 0;

	// The omega object needs its orientation before do_omega_stuff, which uses it to aim the
	// target search. None of the strength, lifetime or speed set-up below applies to it.
	if (weapon_type == OMEGA_ID) {
		vm_vector_2_matrix(obj.orient, direction, &parent_obj.orient.uvec, nullptr);
		muzzle_flash(parent_obj, segnum, position, wi);
		do_omega_stuff(&parent_obj, position, &obj);
		return objnum;
	}

	laser_info &li = obj.ctype.laser_info;
	if (parent_obj.type == OBJ_PLAYER) {
		// The charge sets the multiplier: 2.0 gives 1 + 2 / 2 = 2, no charge gives 1, and a charge
		// above 4 is held at 4. Fusion_charge must therefore still be set when the shot is
		// created.
		if (weapon_type == FUSION_ID)
			li.multiplier = Fusion_charge <= 0       ? F1_0
			                : Fusion_charge > 4 * F1_0 ? 4 * F1_0
			                                           : F1_0 + Fusion_charge / 2;
		else if (weapon_type <= 5 && parent_obj.id < MAX_PLAYER_SLOTS &&
		         (Players[parent_obj.id].flags & PLAYER_FLAGS_QUAD_LASERS))
			li.multiplier = F1_0 * 3 / 4;
	}
	if (is_child_weapon(weapon_type))
		obj.mtype.phys_info.flags |= PF_BOUNCE;

	const fix laser_length = wi.render_type == WEAPON_RENDER_POLYMODEL && wi.model_num >= 0 &&
	                                 wi.model_num < N_polygon_models
	                             ? Polygon_models[wi.model_num].rad * 2
	                             : 0;
	if (weapon_type == FLARE_ID)
		obj.mtype.phys_info.flags |= PF_STICK;

	obj.shields = wi.strength[Difficulty_level];
	obj.lifeleft = wi.lifetime;
	li.parent_type = parent_obj.type;
	li.parent_num = static_cast<int16_t>(parent);
	li.parent_signature = parent_obj.signature;
	li.track_goal = -1;

	// Children of a weapon are credited to the first ancestor that is not a weapon.
	if (parent_obj.type == OBJ_WEAPON) {
		// The walk climbs one parent at a time, at most ten steps, and stops early at a weapon
		// that names itself or whose parent's slot has been reused. The last ancestor confirmed by
		// its signature then keeps the credit. With missile A fired by a ship and child B fired by
		// A, B ends up credited to the ship.
		int cur = parent;
		for (int step = 0; step < 10; ++step) {
			const object &a = Objects[cur];
			if (step > 0 && a.type != OBJ_WEAPON)
				break;
			const int p = a.ctype.laser_info.parent_num;
			if (p == cur || !still_there(p, a.ctype.laser_info.parent_signature))
				break;
			li.parent_num = static_cast<int16_t>(p);
			li.parent_type = Objects[p].type;
			li.parent_signature = Objects[p].signature;
			cur = p;
		}
	}

	if (wi.render_type == WEAPON_RENDER_POLYMODEL || wi.homing)
		vm_vector_2_matrix(obj.orient, direction, &parent_obj.orient.uvec, nullptr);

	muzzle_flash(parent_obj, segnum, position, wi);
	if (make_sound)
		play_fire_sound(parent_obj, wi.fire_sound, obj.segnum, obj.pos, weapon_type == VULCAN_ID);

	// A player's shot starts half its length ahead, so the tail of a model sits at the gun.
	// Without a model the length is 0 and nothing moves. When the new point lies in another
	// segment the object must be relinked there; when it lies outside the mine the shot stays
	// where it was.
	if (parent_obj.type == OBJ_PLAYER && wi.render_type != WEAPON_RENDER_NONE && weapon_type != FLARE_ID) {
		vms_vector end;
		vm_vec_scale_add(end, obj.pos, direction, laser_length / 2);
		const int end_seg = find_point_seg(end, obj.segnum);
		if (end_seg == obj.segnum)
			obj.pos = end;
		else if (end_seg != -1) {
			obj.pos = end;
			obj_relink(objnum, end_seg);
		}
	}

	fix parent_speed = 0;
	// Mines take on the speed of the ship that drops them, negative when it is flying backwards,
	// so they keep pace with it.
	if (weapon_type == PROXIMITY_ID || weapon_type == SUPERPROX_ID) {
		parent_speed = vm_vec_mag_quick(parent_obj.mtype.phys_info.velocity);
		if (vm_vec_dotprod(parent_obj.mtype.phys_info.velocity, parent_obj.orient.fvec) < 0)
			parent_speed = -parent_speed;
	}

	fix weapon_speed = wi.speed[Difficulty_level];
	if (wi.speed_variance != 128) {
		// A variance of 128 means none. Otherwise the speed is cut at random: variance 64 and a
		// draw of 16384 give 65536 - 16384 = 49152, or 3/4 of the speed.
		const fix randval = F1_0 - d_rand() * wi.speed_variance / 64;
		weapon_speed = fixmul(weapon_speed, randval);
	}
	if (is_child_weapon(weapon_type))
		weapon_speed /= 4;
	if (wi.thrust != 0)
		weapon_speed /= 2;
	if (obj.skarned) {
		if ((weapon_type >= 0 && weapon_type <= 3) || weapon_type == SUPER_LASER_ID)
			weapon_speed = Weapon_info[SUPER_LASER_ID + 1].speed[Difficulty_level];
		else if (weapon_type == PHOENIX_ID && &parent_obj == ConsoleObject)
			weapon_speed /= 5;
	}

	const fix total = weapon_speed + parent_speed;
	vm_vec_copy_scale(obj.mtype.phys_info.velocity, direction, total);
	// Dividing by the total turns the velocity back into the direction, so the thrust ends up as
	// direction times wi.thrust, whatever speed was chosen above.
	if (wi.thrust != 0)
		vm_vec_copy_scale(obj.mtype.phys_info.thrust, obj.mtype.phys_info.velocity, fixdiv(wi.thrust, total));

	// Spreads flare lifetimes by about a second either way: a draw of 0 takes off 1 second, 32767
	// adds almost 1.
	if (weapon_type == FLARE_ID)
		obj.lifeleft += d_rand() * 4 - F1_0;

	if (obj.skarned) {
		if (weapon_type == PLASMA_ID) {
			// About 0.08 seconds: skarned_flight blows the ball up within a few frames, and it is
			// then gone.
			obj.lifeleft = 5000;
			li.last_hitobj = -1;
			return objnum;
		}
		if (weapon_type == HELIX_ID)
			obj.lifeleft /= 5;
		// Both writes hold for every ship and robot until the game data is read again.
		if (weapon_type == SPREADFIRE_ID)
			Weapon_info[SPREADFIRE_ID].homing = 1;
		if (skarned_laser_type(weapon_type))
			Weapon_info[weapon_type].homing = 0;
	}
	return objnum;
}

// The spot may lie apart from the parent, so a ray from the parent's centre must reach it first.
// Anything in the way means no shot, which keeps a weapon from starting on the far side of a wall.
// The ray also supplies the segment that Laser_create_new needs.
int Laser_create_new_easy(const vms_vector &direction, const vms_vector &position, int parent, int weapon_type,
                          int make_sound)
{
	object &p = Objects[parent];
	fvi_query fq{&p.pos, &position, p.segnum, 0, static_cast<int16_t>(parent), nullptr, FQ_TRANSWALL | FQ_CHECK_OBJS};
	fvi_info hit{};
	if (find_vector_intersection(&fq, &hit) != HIT_NONE || hit.hit_seg == -1)
		return -1;
	return Laser_create_new(direction, hit.hit_pnt, hit.hit_seg, parent, weapon_type, make_sound);
}

// Casts a thin ray between the two centres, starting in the first object's segment. Whatever the
// ray stops at counts as blocking, and trans_type decides what it may pass through.
int object_to_object_visibility(const object *obj1, const object *obj2, int trans_type)
{
	fvi_query fq{&obj1->pos, &obj2->pos, obj1->segnum, 0x10, static_cast<int16_t>(objnum_of(obj1)), nullptr,
	             trans_type};
	fvi_info hit{};
	return find_vector_intersection(&fq, &hit) == HIT_NONE;
}

// Whether a tracker may keep its present target. *dot receives the cosine between the tracker's
// nose and the target, but is left unwritten when one of the early checks fails, so the caller
// must initialise it. In cooperative games the answer is no for every target, which makes
// track_track_goal search again on each call.
int object_is_trackable(int objnum, const object *tracker, fix *dot)
{
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		return 0;
	if (Game_mode & GAME_MODE_COOP)
		return 0;
	const object &o = Objects[objnum];
	if (o.type == OBJ_NONE)
		return 0;
	if (&o == ConsoleObject && (Players[Player_num].flags & PLAYER_FLAGS_CLOAKED))
		return 0;
	if (robot_cloaked(o))
		return 0;
	if (is_guidebot(o) && fired_by_player(*tracker))
		return 0;
	vms_vector to;
	vm_vec_sub(to, o.pos, tracker->pos);
	vm_vec_normalize_quick(to);
	*dot = vm_vec_dotprod(to, tracker->orient.fvec);
	// The quick normalise is slightly off. A value just below the limit, between 0.9 and 31/32, is
	// worked out again exactly so that a good target is not lost to rounding.
	if (*dot < Min_trackable_dot && *dot > 58982) {
		vm_vec_sub(to, o.pos, tracker->pos);
		vm_vec_normalize(to);
		*dot = vm_vec_dotprod(to, tracker->orient.fvec);
	}
	if (*dot < Min_trackable_dot)
		return 0;
	return object_to_object_visibility(tracker, &o, FQ_TRANSWALL);
}

// Whether the searcher may home on this object at all.
static bool trackable_kind(const object &o, const object *tracker, int type1, int type2)
{
	// Besides the two wanted types, mines qualify as targets when laid by someone other than the
	// tracker's parent. Callers pass -1 for a type they do not need.
	const bool wanted = o.type == type1 || o.type == type2 ||
	                    (o.type == OBJ_WEAPON && is_mine(o) &&
	                     o.ctype.laser_info.parent_signature != tracker->ctype.laser_info.parent_signature);
	if (!wanted)
		return false;
	// A shot must not turn on the object that fired it.
	if (objnum_of(&o) == tracker->ctype.laser_info.parent_num)
		return false;
	if (player_cloaked(o))
		return false;
	const bool by_player = fired_by_player(*tracker);
	if (by_player && o.type == OBJ_PLAYER && (Game_mode & GAME_MODE_TEAM) && parent_of(*tracker)) {
		const object &parent = *parent_of(*tracker);
		if (parent.type == OBJ_PLAYER && get_team(parent.id) == get_team(o.id))
			return false;
	}
	if (by_player && (robot_cloaked(o) || is_guidebot(o)))
		return false;
	return true;
}

// Searches the whole object table for the candidate nearest to the line of flight, not the nearest
// in distance. It must be within 250 units and about 29 degrees, or 80 units and about 20 degrees
// for the omega. On equal angles the lower object number wins; -1 means no target.
int find_homing_object_complete(const vms_vector &curpos, const object *tracker, int track_obj_type1,
                                int track_obj_type2)
{
	const bool omega = tracker->id == OMEGA_ID;
	if (omega)
		promod_omega();
	const fix max_dist = omega ? Omega.max_trackable_dist : 250 * F1_0;
	const fix min_dot = omega ? Omega.min_trackable_dot : F1_0 * 7 / 8;
	fix best_dot = -2 * F1_0;
	int best = -1;
	for (int objnum = 0; objnum <= Highest_object_index; ++objnum) {
		const object &o = Objects[objnum];
		if (o.type == OBJ_NONE || &o == tracker || !trackable_kind(o, tracker, track_obj_type1, track_obj_type2))
			continue;
		vms_vector to;
		vm_vec_sub(to, o.pos, curpos);
		const fix dist = vm_vec_mag(to);
		if (dist >= max_dist)
			continue;
		vm_vec_normalize(to);
		fix dot = vm_vec_dotprod(to, tracker->orient.fvec);
		// Mines are favoured by an eighth: one at cosine 0.8 counts as 0.9 and so passes the 0.875
		// limit that a ship at the same angle would fail.
		if (o.type == OBJ_WEAPON)
			dot = dot * 9 / 8;
		// The ray test comes last because it costs the most; it runs just for candidates that
		// would beat the best so far.
		if (dot > min_dot && dot > best_dot && object_to_object_visibility(tracker, &o, FQ_TRANSWALL)) {
			best_dot = dot;
			best = objnum;
		}
	}
	return best;
}

static int call_find_homing_object_complete(const object *tracker, const vms_vector &curpos)
{
	if (multiplayer()) {
		if (tracker->ctype.laser_info.parent_type == OBJ_ROBOT)
			return find_homing_object_complete(curpos, tracker, OBJ_PLAYER,
			                                   cheats.robots_kill_robots ? OBJ_ROBOT : -1);
		return find_homing_object_complete(curpos, tracker, OBJ_PLAYER,
		                                   (Game_mode & GAME_MODE_COOP) ? -1 : OBJ_ROBOT);
	}
	return find_homing_object_complete(curpos, tracker, OBJ_ROBOT, -1);
}

// Picks the first target for a new shot. In single player a shot by anything but the player's ship
// goes for that ship, unless it is cloaked. The player's own shots choose among the objects drawn
// in a recent forward view from the ship, which avoids walking the whole table. Without such a
// view, or in multiplayer, the full search takes over.
int find_homing_object(const vms_vector &curpos, const object *tracker)
{
	if (!multiplayer() && tracker->ctype.laser_info.parent_num != objnum_of(ConsoleObject)) {
		if (Players[Player_num].flags & PLAYER_FLAGS_CLOAKED)
			return -1;
		return objnum_of(ConsoleObject);
	}
	const bool omega = tracker->id == OMEGA_ID;
	if (omega)
		promod_omega();
	const fix max_dist = omega ? Omega.max_trackable_dist : 250 * F1_0;
	const fix max_dot = omega ? Omega.min_trackable_dot : F1_0 * 7 / 8;
	if (!multiplayer())
		for (const window_rendered_data &w : Window_rendered_data) {
			if (w.time < game_clock_now() - 1 || w.viewer != ConsoleObject || w.rear_view)
				continue;
			fix best_dot = -2 * F1_0;
			int best = -1;
			const int n = w.num_objects < MAX_RENDERED_OBJECTS ? w.num_objects : MAX_RENDERED_OBJECTS;
			for (int i = n - 1; i >= 0; --i) {
				const int objnum = w.rendered_objects[i];
				if (objnum < 0 || objnum >= MAX_OBJECTS)
					continue;
				const object &o = Objects[objnum];
				// A slot drawn last frame may since have been freed.
				if (o.type == OBJ_NONE || &o == ConsoleObject || robot_cloaked(o) || is_guidebot(o))
					continue;
				vms_vector to;
				vm_vec_sub(to, o.pos, curpos);
				const fix dist = vm_vec_mag_quick(to);
				if (dist >= max_dist)
					continue;
				vm_vec_normalize_quick(to);
				fix dot = vm_vec_dotprod(to, tracker->orient.fvec);
				// The quick angle is good enough to turn down wide candidates. From 2 * 7/8 - 1 =
				// 3/4 upward it is worked out exactly, because the real limit of 7/8 is near
				// enough for the error to matter.
				if (dot > 2 * max_dot - F1_0) {
					vm_vec_sub(to, o.pos, curpos);
					vm_vec_normalize(to);
					dot = vm_vec_dotprod(to, tracker->orient.fvec);
				}
				if (dot > max_dot && dot > best_dot && object_to_object_visibility(tracker, &o, FQ_TRANSWALL)) {
					best_dot = dot;
					best = objnum;
				}
			}
			return best;
		}
	return call_find_homing_object_complete(tracker, curpos);
}

// The signature of each weapon's homing target when it was chosen: the weapon record keeps only
// the target's number, and a freed and reused slot must not be chased.
static int32_t Track_goal_signature[MAX_OBJECTS];

// A goal other than -1 must be stored through here. Writing track_goal directly would leave the
// old signature behind, and track_track_goal would then drop the target as stale.
static void set_track_goal(object &weapon, int goal)
{
	weapon.ctype.laser_info.track_goal = static_cast<int16_t>(goal);
	Track_goal_signature[objnum_of(&weapon)] = goal >= 0 && goal < MAX_OBJECTS ? Objects[goal].signature : -1;
}

// Keeps the present target while it can still be tracked and otherwise searches anew. A player's
// shot that loses a ship or robot looks for another of the same type, and one that loses a mine
// gives up with -1. With no target at all, the game mode decides which types are searched. The
// result is not stored here; the caller does that through set_track_goal.
int track_track_goal(int track_goal, object *tracker, fix *dot)
{
	// Must come before the trackable test, which looks at the slot's position and type but not at
	// its signature.
	if (track_goal >= 0 && (track_goal >= MAX_OBJECTS || Objects[track_goal].type == OBJ_NONE ||
	                        Objects[track_goal].signature != Track_goal_signature[objnum_of(tracker)]))
		track_goal = -1;
	if (object_is_trackable(track_goal, tracker, dot))
		return track_goal;
	const bool goal_ok = track_goal >= 0 && track_goal < MAX_OBJECTS;
	if (!fired_by_player(*tracker)) {
		int type1 = OBJ_PLAYER;
		if (goal_ok && Objects[track_goal].type != OBJ_PLAYER && Objects[track_goal].type != OBJ_NONE)
			type1 = Objects[track_goal].type;
		return find_homing_object_complete(tracker->pos, tracker, type1, cheats.robots_kill_robots ? OBJ_ROBOT : -1);
	}
	if (!goal_ok || Objects[track_goal].type == OBJ_NONE) {
		int type1 = OBJ_PLAYER, type2 = OBJ_ROBOT;
		if (Game_mode & GAME_MODE_COOP)
			type1 = OBJ_ROBOT, type2 = -1;
		else if (multiplayer() && !(Game_mode & GAME_MODE_ROBOTS))
			type2 = -1;
		return find_homing_object_complete(tracker->pos, tracker, type1, type2);
	}
	const int t = Objects[track_goal].type;
	if (t == OBJ_PLAYER || t == OBJ_ROBOT)
		return find_homing_object_complete(tracker->pos, tracker, t, -1);
	return -1;
}

// The forward vector turns toward the velocity.
static void homing_missile_turn_towards_velocity(object *objp, const vms_vector &norm_vel)
{
	vms_vector new_fvec = norm_vel;
	// The weight of the velocity grows with frame time, so the turn rate hardly depends on the
	// frame rate. A frame of 1/64 second adds a quarter of the velocity direction to the nose, or
	// an eighth with first-game weapons.
	vm_vec_scale(new_fvec, (Game_mode & GAME_MODE_NETWORK) && Netgame.first_game_weapons ? FrameTime * 8
	                                                                                       : FrameTime * 16);
	vm_vec_add2(new_fvec, objp->orient.fvec);
	vm_vec_normalize_quick(new_fvec);
	vm_vector_2_matrix(objp->orient, new_fvec, nullptr, nullptr);
}

// Multiplies a fix by a factor without wrapping past the fix range: a skarned shot can live long
// enough for a growth per frame to run out of bits.
static fix saturating_mul(fix a, fix k)
{
	const int64_t r = static_cast<int64_t>(a) * k / F1_0;
	return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<fix>(r);
}

static void saturating_scale(vms_vector &v, fix k)
{
	v.x = saturating_mul(v.x, k);
	v.y = saturating_mul(v.y, k);
	v.z = saturating_mul(v.z, k);
}

// Runs once per frame without scaling by FrameTime, so these changes build up faster at higher
// frame rates.
static void skarned_flight(object *obj)
{
	physics_info &pi = obj->mtype.phys_info;
	switch (obj->id) {
	case PLASMA_ID: {
		// The step was taken from plasma_skarn_state at firing, so successive shots grow
		// differently. In step 0 a ball of size 1 doubles to 2, 4, 8 and 16, and the fifth
		// doubling meets the cap of about 30.6.
		switch (obj->ctype.laser_info.skarned_step) {
		case 0:
			obj->size = saturating_mul(obj->size, 2 * F1_0);
			break;
		case 1:
			obj->size = saturating_mul(obj->size, d_rand() % 99 == 0 ? 3 * F1_0 : 2 * F1_0);
			break;
		case 2:
			obj->size = saturating_mul(obj->size, F1_0 * 6 / 5);
			break;
		case 3:
			obj->size = saturating_mul(obj->size, F1_0 * 11 / 10);
			break;
		default:
			break;
		}
		if (obj->size > 2003920)
			obj->size = 2003920;
		pi.flags |= PF_PERSISTENT;
		// Forgetting the last object hit goes with the persistent flag: the ball flies on through
		// what it strikes, and no earlier hit stays on record.
		obj->ctype.laser_info.last_hitobj = -1;
		pi.velocity.x /= 2;
		pi.velocity.y /= 2;
		pi.velocity.z /= 2;
		break;
	}
	case HELIX_ID:
		pi.velocity.z = fixmul(pi.velocity.z, 64881);
		break;
	case PHOENIX_ID:
		// The mask clears 0x2a4 and the second part sets 0x24 again, so in effect the 0x280 bits
		// go off and the 0x24 bits come on.
		pi.flags = static_cast<uint16_t>((pi.flags & 0xfd5b) | 0x24);
		// Half of the sideways speed goes into each of the other two axes before x is cleared; the
		// order matters, since both sums read x.
		pi.velocity.y += pi.velocity.x / 2;
		pi.velocity.z += pi.velocity.x / 2;
		pi.velocity.x = 0;
		obj->size = fixmul(obj->size, F1_0 * 998 / 1000);
		if (obj->size < 99)
			obj->size = 99;
		saturating_scale(pi.velocity, 66191);
		break;
	case GAUSS_ID:
		// Doubling every frame would overflow quickly: a mass of 1.0 reaches the end of the fix
		// range at the fifteenth doubling, where saturating_mul holds it.
		pi.mass = saturating_mul(pi.mass, 2 * F1_0);
		saturating_scale(pi.velocity, 72089);
		break;
	default:
		break;
	}
}

// Removes an omega blob that has got more than max_dist from its shooter. When the shooter's slot
// is empty or reused there is nothing to measure from, and the blob lives out its time.
static void omega_cleanup(object *weapon)
{
	if (weapon->type != OBJ_WEAPON || weapon->id != OMEGA_ID)
		return;
	if (const object *parent = parent_of(*weapon))
		if (vm_vec_dist_quick(weapon->pos, parent->pos) > Omega.max_dist)
			weapon->flags |= OF_SHOULD_BE_DEAD;
}

// One frame of a weapon's flight; returns its speed, or 0 for an id outside the table. Objects are
// merely marked as dead here, so the pointer stays valid for the caller. Omega's limits must be
// set before omega_cleanup reads them.
fix Laser_do_weapon_sequence(object *obj)
{
	if (obj->id >= N_weapon_types || obj->id >= MAX_WEAPON_TYPES) {
		obj->flags |= OF_SHOULD_BE_DEAD;
		return 0;
	}
	promod_omega();
	const weapon_info &wi = Weapon_info[obj->id];
	if (obj->id == GUIDEDMISS_ID)
		obj->lifeleft = static_cast<fix>(obj->lifeleft / 1.1);

	if (obj->lifeleft < 0) {
		obj->flags |= OF_SHOULD_BE_DEAD;
		// A player's guided missile that runs out of time splits into five homing missiles, one
		// straight ahead and four fanned sideways at 1/16 and 1/8. The missile is their parent,
		// and Laser_create_new passes the credit up to the ship. One sound serves for all five.
		if (obj->id == GUIDEDMISS_ID && obj->ctype.laser_info.parent_type == OBJ_PLAYER) {
			static const fix spreads[5] = {0, F1_0 / 16, -F1_0 / 16, F1_0 / 8, -F1_0 / 8};
			for (int i = 0; i < 5; ++i)
				Laser_player_fire_spread(obj, HOMING_ID, 6, 0, spreads[i], i == 0, 0);
		}
		// The blast of a weapon that dies of age is the object update's.
		return vm_vec_mag_quick(obj->mtype.phys_info.velocity);
	}

	if (obj->skarned)
		skarned_flight(obj);

	omega_cleanup(obj);

	const fix speed_level = wi.speed[Difficulty_level];
	// Removes shots that have almost stopped. The xor with the signature spreads the test, so a
	// given weapon is checked one tick in four: signature 5 at tick 9 gives 12, whose low two bits
	// are 0. Flares are spared because they stick to walls, and so are types whose table speed is
	// 0.
	if (((d_tick_count ^ obj->signature) & 3) == 0 && obj->id != FLARE_ID && speed_level > 0 &&
	    vm_vec_mag_quick(obj->mtype.phys_info.velocity) < 2 * F1_0) {
		obj->flags |= OF_SHOULD_BE_DEAD;
		return vm_vec_mag_quick(obj->mtype.phys_info.velocity);
	}

	// Fusion keeps its table speed at all times: whatever collisions or drag did to the velocity,
	// just its direction survives.
	if (obj->id == FUSION_ID) {
		vms_vector dir = obj->mtype.phys_info.velocity;
		vm_vec_normalize_quick(dir);
		vm_vec_copy_scale(obj->mtype.phys_info.velocity, dir, speed_level);
	}

	// Tracking waits 1/8 second after creation, so a shot first clears its launcher.
	if (wi.homing && GameTime64 > obj->ctype.laser_info.creation_time + F1_0 / 8) {
		if (is_child_weapon(obj->id))
			obj->mtype.phys_info.flags &= static_cast<uint16_t>(~PF_BOUNCE);
		fix dot = F1_0;
		const int goal = track_track_goal(obj->ctype.laser_info.track_goal, obj, &dot);
		if (goal != obj->ctype.laser_info.track_goal)
			set_track_goal(*obj, goal);
		if (goal == objnum_of(ConsoleObject)) {
			const fix dist = vm_vec_dist_quick(obj->pos, Objects[goal].pos);
			// Holds the distance of the nearest shot homing on the local player; a negative value
			// means none has been recorded yet.
			fix &hd = Players[Player_num].homing_distance;
			if (dist < hd || hd < 0)
				hd = dist;
		}
		if (goal != -1) {
			vms_vector to_goal;
			vm_vec_sub(to_goal, Objects[goal].pos, obj->pos);
			vm_vec_normalize_quick(to_goal);
			// The pull toward the target is homing_turn_base times FrameTime. At level 0 the
			// divisor is 65536 / 4 = 16384, so a frame of 1/64 second adds 1/16 of a unit vector
			// to the flight direction.
			const int divisor = 65536 / homing_turn_base[Difficulty_level];
			const double scale = 65536.0 * FrameTime / divisor;
			vm_vec_scale(to_goal, static_cast<fix>(scale));
			vms_vector temp = obj->mtype.phys_info.velocity;
			fix speed = vm_vec_normalize_quick(temp);
			const fix max_speed = speed_level;
			// A slow shot speeds up by half its table speed per second, never past that speed. One
			// already faster keeps its speed, since the turn changes just the direction.
			if (speed + F1_0 < max_speed) {
				speed += fixmul(max_speed, FrameTime / 2);
				if (speed > max_speed)
					speed = max_speed;
			}
			vm_vec_add2(temp, to_goal);
			// Weapons without a model add the pull a second time and so turn about twice as hard
			// as missiles.
			if (wi.render_type != WEAPON_RENDER_POLYMODEL)
				vm_vec_add2(temp, to_goal);
			vm_vec_normalize_quick(temp);
			vm_vec_copy_scale(obj->mtype.phys_info.velocity, temp, speed);
			const fix off = F1_0 - dot;
			// Turning costs lifetime. At a cosine of 0.9 the loss is 0.1 * 32 = 3.2 extra seconds
			// per second of flight, so a missile that has to chase burns out early. dot stays 1,
			// at no cost, when the trackable test ended before working out an angle.
			obj->lifeleft -= fixmul((off < 0 ? -off : off) * 32, FrameTime);
			if (wi.render_type == WEAPON_RENDER_POLYMODEL)
				homing_missile_turn_towards_velocity(obj, temp);
		}
	}
	return vm_vec_mag_quick(obj->mtype.phys_info.velocity);
}

static int random_segment_of(const vms_vector &pos, int segnum)
{
	return segnum >= 0 && segnum <= Highest_segment_index ? find_point_seg(pos, segnum) : -1;
}

// Lays a chain of blobs from the gun to the goal. Below 9 units they are 3 apart, at least one of
// them; beyond that they are 5 apart, held between 3 and 16. A goal 10 units away would give 2, so
// 3 blobs are spread 3.33 apart; 100 units would give 20, so 16 are placed 6.25 apart.
void create_omega_blobs(int firing_segnum, const vms_vector &fire_pos, const vms_vector &goal_pos,
                        const object *parent_objp)
{
	promod_omega();
	vms_vector vec_to_goal;
	vm_vec_sub(vec_to_goal, goal_pos, fire_pos);
	const fix dist_to_goal = vm_vec_normalize_quick(vec_to_goal);
	int num_omega_blobs;
	fix omega_blob_dist;
	if (dist_to_goal < Omega.min_blobs * Omega.min_dist) {
		omega_blob_dist = Omega.min_dist;
		num_omega_blobs = dist_to_goal / omega_blob_dist;
		if (num_omega_blobs == 0)
			num_omega_blobs = 1;
	} else {
		omega_blob_dist = Omega.desired_dist;
		num_omega_blobs = dist_to_goal / omega_blob_dist;
		if (num_omega_blobs > Omega.max_blobs) {
			num_omega_blobs = Omega.max_blobs;
			omega_blob_dist = dist_to_goal / num_omega_blobs;
		} else if (num_omega_blobs < Omega.min_blobs) {
			num_omega_blobs = Omega.min_blobs;
			omega_blob_dist = dist_to_goal / num_omega_blobs;
		}
	}
	vms_vector omega_delta_vector;
	vm_vec_copy_scale(omega_delta_vector, vec_to_goal, omega_blob_dist);
	vms_vector blob_pos = fire_pos;

	fix perturb_array[16]{};
	// From 12 units on the beam bows sideways, most in the middle. With six blobs the offsets are
	// 0.25, 1.25, 2.25, 2, 1 and 0, each multiplying perturb_vec. A shorter beam stays straight.
	if (dist_to_goal >= Omega.min_dist * 4) {
		vms_vector half = omega_delta_vector;
		vm_vec_scale(half, F1_0 / 2);
		vm_vec_add2(blob_pos, half);
		for (int i = 0; i < num_omega_blobs / 2; ++i) {
			perturb_array[i] = i * F1_0 + F1_0 / 4;
			perturb_array[num_omega_blobs - 1 - i] = i * F1_0;
		}
	}

	vms_vector perturb_vec;
	make_random_vector(perturb_vec);
	vm_vec_scale_add2(perturb_vec, parent_objp->orient.uvec, -F1_0 / 2);
	// Held during the creation of the blobs. Every way out of the loop must pass the line that
	// clears it, which is why a failed creation breaks instead of returning.
	Doing_lighting_hack_flag = 1;
	int last_segnum = firing_segnum, last_created = -1;
	for (int i = 0; i < num_omega_blobs; ++i) {
		// The last blob is pushed a further 30720 / 65536, or 0.47 of a step, toward the goal.
		if (i == num_omega_blobs - 1)
			vm_vec_scale_add2(blob_pos, omega_delta_vector, 30720);
		if ((i & 3) == 3) {
			vms_vector temp;
			make_random_vector(temp);
			vm_vec_scale_add2(perturb_vec, temp, F1_0 / 4);
		}
		vms_vector point;
		vm_vec_scale_add(point, blob_pos, perturb_vec, perturb_array[i]);
		// The search starts from the last segment found, which is near. A blob that falls outside
		// the mine is skipped, and the chain goes on from the older segment.
		const int segnum = random_segment_of(point, last_segnum);
		if (segnum != -1) {
			last_segnum = segnum;
			const int objnum = obj_create(OBJ_WEAPON, OMEGA_ID, segnum, point, nullptr, 0, CT_WEAPON, MT_NONE,
			                              RT_WEAPON_VCLIP);
			if (objnum == -1)
				break;
			last_created = objnum;
			object &o = Objects[objnum];
			o.lifeleft = Omega.base_time + d_rand() / 8;
			o.mtype.phys_info.velocity = vec_to_goal;
			vm_vec_scale(o.mtype.phys_info.velocity, 4 * F1_0);
			o.size = Weapon_info[OMEGA_ID].blob_size;
			// The strength is scaled by the time one shot stands for: 32 * 2184 / 65536 is about
			// 1.07 times the table strength in single player, and 32 * 6553 / 65536 about 3.2 in
			// multiplayer, where shots are further apart.
			o.shields = fixmul(Omega.damage_scale * Omega.base_time, Weapon_info[OMEGA_ID].strength[Difficulty_level]);
			o.ctype.laser_info.parent_type = parent_objp->type;
			o.ctype.laser_info.parent_signature = parent_objp->signature;
			o.ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(parent_objp));
			o.ctype.laser_info.track_goal = -1;
			o.movement_type = MT_NONE;
		}
		vm_vec_add2(blob_pos, omega_delta_vector);
	}
	if (last_created != -1) {
		// Just the last blob made moves under physics; the others hang in place as the drawn beam.
		// Its velocity was set to 4 units, so multiplying by a quarter of the table speed gives
		// the full speed.
		object &o = Objects[last_created];
		o.movement_type = MT_PHYSICS;
		vm_vec_scale(o.mtype.phys_info.velocity, Weapon_info[OMEGA_ID].speed[Difficulty_level] / 4);
	}
	Doing_lighting_hack_flag = 0;
}

// Fires the omega. The weapon object passed in serves as the tracker for the target search and is
// deleted on the way, so neither this function nor its callers may use it afterwards.
static void do_omega_stuff(object *parent_objp, const vms_vector &firing_pos, object *weapon_objp)
{
	promod_omega();
	if (parent_objp == ConsoleObject) {
		// Firing normally needs 1/8 of a full charge, but a ship with no energy left may use up
		// the remainder. In single player a full charge of 65536 less 2184 a shot allows 27 shots
		// before it falls below 8192, leaving recharging aside.
		if (Omega_charge < Omega.min_charge && !(Omega_charge && Players[Player_num].energy == 0)) {
			obj_delete(objnum_of(weapon_objp));
			return;
		}
		Omega_charge -= Omega.base_time;
		if (Omega_charge < 0)
			Omega_charge = 0;
		Next_laser_fire_time = GameTime64 + Omega.base_time;
		Last_omega_fire_time = static_cast<fix>(GameTime64);
	}
	if (parent_objp->id < MAX_PLAYER_SLOTS && parent_objp->type == OBJ_PLAYER) {
		const int ship = Players[parent_objp->id].ship_object;
		if (ship >= 0 && ship < MAX_OBJECTS)
			parent_objp = &Objects[ship];
	}
	// The shooter must be written before find_homing_object runs, since that compares the parent's
	// number with the local ship to decide what to track.
	weapon_objp->ctype.laser_info.parent_num = static_cast<int16_t>(objnum_of(parent_objp));
	weapon_objp->ctype.laser_info.parent_type = parent_objp->type;
	weapon_objp->ctype.laser_info.parent_signature = parent_objp->signature;

	const int lock_objnum = find_homing_object(firing_pos, weapon_objp);
	const int firing_segnum = find_point_seg(firing_pos, parent_objp->segnum);
	play_fire_sound(*parent_objp, Weapon_info[OMEGA_ID].fire_sound, firing_segnum >= 0 ? firing_segnum : parent_objp->segnum,
	                firing_pos, false);
	obj_delete(objnum_of(weapon_objp));

	vms_vector goal_pos;
	if (lock_objnum != -1)
		goal_pos = Objects[lock_objnum].pos;
	else {
		// Without a starting segment no ray can be cast and no blobs can be placed.
		if (firing_segnum == -1)
			return;
		vms_vector perturb;
		make_random_vector(perturb);
		// With no target the beam goes straight ahead with a slight random tilt, up to 80 units,
		// and ends at the first thing it hits.
		vms_vector dir = parent_objp->orient.fvec;
		vm_vec_scale_add2(dir, perturb, F1_0 / 16);
		vm_vec_scale_add(goal_pos, firing_pos, dir, Omega.max_dist);
		fvi_query fq{&firing_pos, &goal_pos, firing_segnum, 0, static_cast<int16_t>(objnum_of(parent_objp)), nullptr,
		             FQ_IGNORE_POWERUPS | FQ_TRANSPOINT | FQ_CHECK_OBJS};
		fvi_info hit{};
		if (find_vector_intersection(&fq, &hit) != HIT_NONE && hit.hit_seg != -1)
			goal_pos = hit.hit_pnt;
	}
	if (firing_segnum != -1)
		create_omega_blobs(firing_segnum, firing_pos, goal_pos, parent_objp);
}

// The range limit on damage holds in multiplayer alone. Other weapons pass, and so does a blob
// whose shooter no longer exists.
int ok_to_do_omega_damage(const object *weapon)
{
	if (weapon->type != OBJ_WEAPON || weapon->id != OMEGA_ID || !multiplayer())
		return 1;
	promod_omega();
	if (const object *parent = parent_of(*weapon))
		if (vm_vec_dist_quick(parent->pos, weapon->pos) > Omega.max_dist)
			return 0;
	return 1;
}

// A draw of 0 to 32767 gives -2047 to 2048, about 1/32 of the forward vector to either side.
int v_spread_x()
{
	return d_rand() / 8 - 2047;
}

// Much wider than v_spread_x: -16383 to 16384, a quarter of the forward vector either way.
int v_spread_y_skarn()
{
	return d_rand() - 16383;
}

int laser_rainbow()
{
	switch (d_rand() % 5) {
	case 0:
		return 0;
	case 1:
		return 1;
	case 2:
		return 2;
	case 3:
		return 3;
	default:
		return SUPER_LASER_ID;
	}
}

static bool is_missile(int id)
{
	return id == CONCUSSION_ID || id == HOMING_ID || id == SMART_ID || id == MEGA_ID || id == FLASH_ID ||
	       id == MERCURY_ID || id == EARTHSHAKER_ID;
}

// Fires one shot from a gun of the ship and returns its object number, or -1 when nothing usable
// was made. The -1 for the omega does not mean failure: its weapon object is already gone and the
// blobs carry the damage.
int Laser_player_fire_spread_delay(object *obj, int laser_type, int gun_num, fix spreadr, fix spreadu, fix delay_time,
                                   int make_sound, int harmless)
{
	create_awareness_event(obj, AWARENESS_WEAPON_WALL);
	if (gun_num < 0 || gun_num >= N_PLAYER_GUNS)
		return -1;
	if (laser_type < 0 || laser_type >= N_weapon_types)
		laser_type = 0;
	vms_matrix m;
	// The orientation turns mine coordinates into ship coordinates; its transpose does the
	// reverse, which is what a gun position needs.
	vm_copy_transpose_matrix(m, obj->orient);
	vms_vector gun_point, laser_pos;
	vm_vec_rotate(gun_point, Player_ship->gun_points[gun_num], m);
	vm_vec_add(laser_pos, obj->pos, gun_point);
	// A delayed shot starts behind the gun by the distance it would have covered, so two shots in
	// one frame come out spaced. At speed 128 and a delay of 1/64 second that is 2 units.
	if (delay_time)
		vm_vec_scale_add2(laser_pos, obj->orient.fvec,
		                  -fixmul(delay_time, Weapon_info[laser_type].speed[Difficulty_level]));

	fvi_query fq{&obj->pos, &laser_pos, obj->segnum, 0x10, static_cast<int16_t>(objnum_of(obj)), nullptr,
	             FQ_CHECK_OBJS | FQ_IGNORE_POWERUPS};
	fvi_info hit{};
	const int fate = find_vector_intersection(&fq, &hit);
	const int laser_seg = hit.hit_seg;
	if (laser_seg == -1)
		return -1;
	// The shot is dropped when a wall lies between ship and gun, so nothing can be fired through a
	// wall the gun pokes into. The 5-unit limit includes the delay shift, so a long delay with a
	// fast weapon also drops the shot.
	if (vm_vec_dist_quick(laser_pos, obj->pos) > 5 * F1_0 || fate == HIT_WALL)
		return -1;

	// The sum is not normalised again, so a spread also adds a little speed: a sideways 1/16
	// lengthens the vector by about 0.2 percent.
	vms_vector direction = obj->orient.fvec;
	if (spreadr)
		vm_vec_scale_add2(direction, obj->orient.rvec, spreadr);
	if (spreadu)
		vm_vec_scale_add2(direction, obj->orient.uvec, spreadu);

	const int objnum = Laser_create_new(direction, laser_pos, laser_seg, objnum_of(obj), laser_type, make_sound);
	if (laser_type == OMEGA_ID || objnum == -1)
		return -1;
	object &shot = Objects[objnum];
	Multi_is_guided = 0;
	// The view stays with the first missile; later ones do not take it over while it is set.
	if (is_missile(laser_type) && obj == ConsoleObject && !Missile_viewer)
		Missile_viewer = &shot;
	if (!make_sound)
		shot.flags |= OF_SILENT;
	if (harmless)
		shot.flags |= OF_HARMLESS;
	if (obj == ConsoleObject && laser_type != PROXIMITY_ID && laser_type != SUPERPROX_ID)
		Player_fired_laser_this_frame = objnum;
	// Read after the shot is made, because creating a skarned shot may switch this very flag on or
	// off in the table.
	if (Weapon_info[laser_type].homing) {
		if (obj == ConsoleObject) {
			const int goal = find_homing_object(laser_pos, &shot);
			set_track_goal(shot, goal);
			Network_laser_track = static_cast<int16_t>(goal);
		} else
			set_track_goal(shot, Network_laser_track);
	}
	shot.skarned = obj->skarned ? 1 : 0;
	if (obj->skarned) {
		// Counters run 0 to 3 and move on per shot made. A plasma shot keeps the value from before
		// the step, while the phoenix counter just decides which firing makes a sound.
		if (laser_type == PLASMA_ID) {
			shot.ctype.laser_info.skarned_step = plasma_skarn_state;
			if (++plasma_skarn_state > 3)
				plasma_skarn_state = 0;
		} else if (laser_type == PHOENIX_ID) {
			if (++phoenix_skarn_state > 3)
				phoenix_skarn_state = 0;
		}
	}
	return objnum;
}

int Laser_player_fire_spread(object *obj, int laser_type, int gun_num, fix spreadr, fix spreadu, int make_sound,
                             int harmless)
{
	return Laser_player_fire_spread_delay(obj, laser_type, gun_num, spreadr, spreadu, 0, make_sound, harmless);
}

int Laser_player_fire(object *obj, int laser_type, int gun_num, int make_sound, int harmless)
{
	return Laser_player_fire_spread_delay(obj, laser_type, gun_num, 0, 0, 0, make_sound, harmless);
}

// The second and third shot of a skarned helix firing by orientation.
static const fix skarned_helix_pairs[8][2] = {
	{4096, 0}, {3855, 1560}, {2978, 2978}, {1560, 3855}, {0, 4096}, {-1560, 3855}, {-2978, 2978}, {-3855, 1560},
};

// Fires one volley of a primary weapon for a ship, local or not, and returns nfires unchanged.
// Shots that could not be made are ignored. The object number must be valid; a laser level out of
// range is clamped.
int do_laser_firing(int objnum, int weapon_num, int level, int flags, int nfires)
{
	object *objp = &Objects[objnum];
	const bool sk = objp->skarned;
	if (level < 0 || level > MAX_LASER_LEVEL)
		level = level < 0 ? 0 : MAX_LASER_LEVEL;
	const auto fire = [&](int type, int gun, int sound) { Laser_player_fire(objp, type, gun, sound, 0); };
	const auto spread = [&](int type, int gun, fix r, fix u, int sound) {
		Laser_player_fire_spread(objp, type, gun, r, u, sound, 0);
	};
	// Both guns, and when two fires fall in this frame both again half a frame later.
	const auto fire_pair = [&](int type) {
		fire(type, 0, 1);
		fire(type, 1, 0);
		if (nfires > 1) {
			Laser_player_fire_spread_delay(objp, type, 0, 0, 0, FrameTime / 2, 1, 0);
			Laser_player_fire_spread_delay(objp, type, 1, 0, 0, FrameTime / 2, 0, 0);
		}
	};
	switch (weapon_num) {
	case LASER_INDEX:
		if (sk) {
			fire(SUPER_LASER_ID + 1, 0, 1);
			for (int gun = 1; gun <= 7; ++gun)
				fire(laser_rainbow(), gun, 0);
		} else {
			// Levels past the normal ones continue at the super laser types: level 4 gives
			// SUPER_LASER_ID and level 5 the type after it.
			const int type = level <= MAX_LASER_LEVEL_NORMAL ? level : level + SUPER_LASER_ID - 4;
			fire(type, 0, 1);
			fire(type, 1, 0);
			if (flags & LASER_QUAD) {
				fire(type, 2, 0);
				fire(type, 3, 0);
			}
		}
		break;
	case VULCAN_INDEX: {
		// The two draws stand in separate statements because C++ leaves the evaluation order of
		// function arguments open, and the random sequence would then depend on the compiler.
		const fix r = d_rand() / 8 - 2047;
		const fix u = d_rand() / 8 - 2047;
		spread(VULCAN_ID, 6, r, u, 1);
		break;
	}
	case SPREADFIRE_INDEX:
		if (flags & LASER_SPREADFIRE_TOGGLED) {
			spread(SPREADFIRE_ID, 6, F1_0 / 16, 0, 0);
			spread(SPREADFIRE_ID, 6, -F1_0 / 16, 0, 0);
		} else {
			spread(SPREADFIRE_ID, 6, 0, F1_0 / 16, 0);
			spread(SPREADFIRE_ID, 6, 0, -F1_0 / 16, 0);
		}
		spread(SPREADFIRE_ID, 6, 0, 0, 1);
		break;
	case PLASMA_INDEX:
		if (sk) {
			// A skarned volley makes three plasma shots and so moves the counter by three. When
			// all are made it starts volleys at 0, 3, 2, 1 in turn, and the sound comes once in
			// four volleys.
			fire(PLASMA_ID, 6, plasma_skarn_state == 3);
			fire(PLASMA_ID, d_rand() % 7, 0);
			fire(PLASMA_ID, d_rand() % 7, 0);
		} else {
			fire_pair(PLASMA_ID);
		}
		break;
	case FUSION_INDEX:
		fire(FUSION_ID, 0, 1);
		fire(FUSION_ID, 1, 1);
		if (!sk) {
			// The charge can be cleared once both shots have read it for their multiplier. Its
			// coarse value travels in flags to the other players: a charge of 2.0 becomes 131072
			// >> 12 = 32.
			flags = static_cast<int8_t>(Fusion_charge >> 12);
			Fusion_charge = 0;
			const vms_vector force{0, -(objp->orient.fvec.y * 128), -(objp->orient.fvec.z * 128)};
			phys_apply_force(objp, force);
		}
		break;
	case SUPER_LASER_INDEX:
		if (sk) {
			for (int gun = 0; gun <= 6; ++gun)
				fire(3, gun, gun % 2 == 0);
		} else {
			fire(3, 0, 1);
			fire(3, 1, 0);
			if (flags & LASER_QUAD) {
				fire(3, 2, 0);
				fire(3, 3, 0);
			}
		}
		break;
	case GAUSS_INDEX:
		if (sk)
			fire(GAUSS_ID, 6, 1);
		else {
			const auto gauss_spread = [] { return (d_rand() / 8 - 2047) / 5; };
			for (int shot = 0; shot < 3 && shot < (nfires > 1 ? (nfires > 2 ? 3 : 2) : 1); ++shot) {
				const fix r = gauss_spread();
				const fix u = gauss_spread();
				spread(GAUSS_ID, 6, r, u, shot == 0);
			}
		}
		for (int shot = 0; shot < 50; ++shot) {
			const fix r = v_spread_x();
			const fix u = v_spread_y_skarn();
			spread(GAUSS_ID, 6, r, u, 0);
		}
		break;
	case HELIX_INDEX:
		if (sk) {
			// Picks one of eight directions from the bits that do_laser_firing_player packed with
			// LASER_HELIX_SHIFT and LASER_HELIX_MASK, so the 2 and 7 here must agree with those.
			// The table covers half a turn and the negated pair supplies the opposite side.
			const int k = (flags >> 2) & 7;
			spread(HELIX_ID, 6, 0, 0, 1);
			spread(HELIX_ID, 6, skarned_helix_pairs[k][0], skarned_helix_pairs[k][1], 0);
			spread(HELIX_ID, 6, -skarned_helix_pairs[k][0], -skarned_helix_pairs[k][1], 0);
		} else {
			spread(HELIX_ID, 6, 0, 0, 1);
			spread(HELIX_ID, 6, 0, F1_0 / 16, 0);
			spread(HELIX_ID, 6, 0, -F1_0 / 16, 0);
			spread(HELIX_ID, 6, 0, F1_0 / 8, 0);
			spread(HELIX_ID, 6, 0, -F1_0 / 8, 0);
		}
		break;
	case PHOENIX_INDEX:
		if (sk)
			fire(PHOENIX_ID, 6, phoenix_skarn_state == 3);
		else
			fire_pair(PHOENIX_ID);
		break;
	case OMEGA_INDEX:
		if (sk)
			to_game::kill_onscreen_robots();
		else
			fire(OMEGA_ID, 1, 1);
		break;
	default:
		// An unknown weapon falls back to the first one, and nothing is sent to the other players.
		Primary_weapon = 0;
		return nfires;
	}
	if (multiplayer() && objp == ConsoleObject)
		multi_send_fire(weapon_num, level, flags, nfires, -1);
	return nfires;
}

// Energy charged for a shot of the weapon type at the difficulty level.
static fix energy_cost_of(int weapon_index)
{
	fix cost = Weapon_info[weapon_index].energy_cost;
	// The two easiest levels pay less: level 0 costs 2/4 and level 1 costs 3/4 of the table value.
	if (Difficulty_level < 2)
		cost = fixmul(cost, i2f(Difficulty_level + 2) / 4);
	return cost;
}

// Fires the selected primary as often as the elapsed time allows. It pays for each firing and
// stops when energy or ammunition runs short, or when a different weapon gets selected.
int do_laser_firing_player(int firing_count)
{
	player &plp = Players[Player_num];
	if (Player_is_dead || (plp.spectator_flags & PLAYER_FLAGS_SPECTATING))
		return firing_count;
	if (Primary_weapon < 0 || Primary_weapon >= MAX_PRIMARY_WEAPONS)
		Primary_weapon = 0;
	const int weapon_index = Primary_weapon_to_weapon_info[Primary_weapon];
	const weapon_info &wi = Weapon_info[weapon_index];
	fix energy_used = Primary_weapon == OMEGA_INDEX ? 0 : energy_cost_of(weapon_index);
	int ammo_used = wi.ammo_cost;
	const bool sk = ConsoleObject->skarned;

	// A pause of more than two frames means the trigger was released. The next firing time is then
	// moved up to now, or the loop below would make up for the whole pause with a burst.
	if (Last_laser_fired_time + 2 * FrameTime < GameTime64)
		Next_laser_fire_time = GameTime64;
	Last_laser_fired_time = GameTime64;

	const auto ammo = [&] {
		// The gauss has no ammunition of its own and draws on the vulcan's.
		return Primary_weapon == GAUSS_INDEX ? plp.primary_ammo[VULCAN_INDEX] : plp.primary_ammo[Primary_weapon];
	};
	if (!(plp.energy >= energy_used && ammo() >= ammo_used))
		auto_select_weapon(0);

	fix refire = wi.refire_time;
	switch (Primary_weapon) {
	case VULCAN_INDEX:
		if (sk)
			refire /= 16;
		break;
	case PLASMA_INDEX:
		if (sk) {
			refire /= 4;
			energy_used /= 2;
		}
		break;
	case FUSION_INDEX:
		if (sk)
			refire /= 10;
		break;
	case GAUSS_INDEX:
		refire *= sk ? 20 : 10;
		ammo_used *= sk ? 150 : 30;
		break;
	case HELIX_INDEX:
		if (sk) {
			refire /= 2;
			energy_used /= 2;
		}
		break;
	case PHOENIX_INDEX:
		if (sk)
			energy_used /= 4;
		break;
	default:
		break;
	}
	// The data may say 0 or less shots per firing.
	const int shots = wi.shots_per_firing > 0 ? wi.shots_per_firing : 1;

	int rval = 0;
	const int slot = Primary_weapon;
	// A frame longer than the refire time fires more than once: 1/4 second is 16384, and with
	// steps of 6553 that makes two or three firings. The step must stay above 0 for the loop to
	// end.
	while (Next_laser_fire_time <= GameTime64) {
		if (!(plp.energy >= energy_used && ammo() >= ammo_used)) {
			auto_select_weapon(0);
			Next_laser_fire_time = GameTime64;
			break;
		}
		Next_laser_fire_time += 100 + refire;
		int flags = 0;
		if (slot == SPREADFIRE_INDEX) {
			if (Spreadfire_toggle)
				flags |= LASER_SPREADFIRE_TOGGLED;
			Spreadfire_toggle = !Spreadfire_toggle;
		}
		if (slot == HELIX_INDEX) {
			++Helix_orientation;
			flags |= (Helix_orientation & LASER_HELIX_MASK) << LASER_HELIX_SHIFT;
		}
		if (plp.flags & PLAYER_FLAGS_QUAD_LASERS)
			flags |= LASER_QUAD;
		rval += do_laser_firing(objnum_of(ConsoleObject), slot, plp.laser_level, flags, 1);
		// The product is formed in 64 bits because energy times shots can exceed a fix.
		const fix spent = static_cast<fix>(static_cast<int64_t>(energy_used) * rval / shots);
		plp.energy = sk ? plp.energy + spent / 2 : plp.energy - spent;
		if (plp.energy < 0)
			plp.energy = 0;
		if (slot == VULCAN_INDEX || slot == GAUSS_INDEX) {
			uint16_t &count = plp.primary_ammo[VULCAN_INDEX];
			// The count is unsigned, so it is set to 0 rather than allowed to wrap below.
			count = ammo_used > count ? 0 : static_cast<uint16_t>(count - ammo_used);
			rval *= 4;
		}
		auto_select_weapon(0);
		// Costs and refire time were worked out for the old weapon, so the loop must not go on
		// with a new one.
		if (slot != Primary_weapon)
			break;
	}
	// A firing spends every firing the frame asked for, however many shots it made.
	return 0;
}

void do_missile_firing(int drop_bomb)
{
	const int weapon = drop_bomb ? which_bomb() : Secondary_weapon;
	// Cleared first, so that a missile without homing does not send the target of an earlier one.
	Network_laser_track = -1;
	player &plp = Players[Player_num];
	if (weapon < 0 || weapon >= MAX_SECONDARY_WEAPONS)
		return;
	if (Player_is_dead || plp.secondary_ammo[weapon] == 0 || (plp.spectator_flags & PLAYER_FLAGS_SPECTATING))
		return;
	const int weapon_index = Secondary_weapon_to_weapon_info[weapon];
	--plp.secondary_ammo[weapon];
	Next_missile_fire_time = GameTime64 + (cheats.rapidfire ? 2621 : Weapon_info[weapon_index].refire_time);

	int gun = Secondary_weapon_to_gun_num[weapon];
	int gun_flag = 0;
	// Gun 4 stands for a pair: the parity of Missile_gun picks 4 or 5 in turn, and the choice is
	// sent along so that other players see the same side.
	if (gun == 4) {
		gun_flag = Missile_gun & 1;
		gun += gun_flag;
		++Missile_gun;
	}
	if (weapon_index == CONCUSSION_ID)
		Laser_player_fire_spread(ConsoleObject, weapon_index, gun, 0, gun == 4 ? -F1_0 : F1_0, 0, 0);
	else
		Laser_player_fire(ConsoleObject, weapon_index, gun, 1, 0);

	if (weapon == PROXIMITY_INDEX) {
		if (++Proximity_dropped > 3)
			Proximity_dropped = 0;
	} else if (weapon == SMART_MINE_INDEX) {
		if (++Smartmines_dropped > 3)
			Smartmines_dropped = 0;
	}
	if (weapon == MEGA_INDEX || weapon == SMISSILE5_INDEX) {
		const vms_vector &f = ConsoleObject->orient.fvec;
		vms_vector force{-(f.x * 128), -(f.y * 128), -(f.z * 128)};
		// Recoil in two parts: a straight push backwards, then a sixteenth of it plus a random
		// amount on each axis as a twist, so the ship is also shaken off its aim.
		phys_apply_force(ConsoleObject, force);
		force.x = (force.x >> 4) + d_rand() - 16384;
		force.y = (force.y >> 4) + d_rand() - 16384;
		force.z = (force.z >> 4) + d_rand() - 16384;
		phys_apply_rot(ConsoleObject, force);
	}
	if (multiplayer())
		multi_send_fire(weapon + MISSILE_ADJUST, 0, gun_flag, 1, Network_laser_track);
	// Dropping a bomb that is not the selected secondary leaves the selection alone, even when
	// that was the last bomb.
	if (!(drop_bomb && weapon != Secondary_weapon))
		auto_select_weapon(1);
}

// A flare is not refused for lack of energy; the charge just stops at 0.
void Flare_create(object *obj)
{
	player &plp = Players[Player_num];
	plp.energy -= energy_cost_of(FLARE_ID);
	if (plp.energy < 0)
		plp.energy = 0;
	Laser_player_fire(obj, FLARE_ID, 6, 1, 0);
	if (multiplayer())
		multi_send_fire(FLARE_ADJUST, 0, 0, 1, -1);
}

// The goal must be -1 or a valid object number. A quarter-strength random vector is mixed into the
// aim so that several missiles at one target fan out; without a goal the direction is wholly
// random.
int create_homing_missile(object *objp, int goal_obj, int objtype, int make_sound)
{
	vms_vector to_goal;
	if (goal_obj == -1)
		make_random_vector(to_goal);
	else {
		vm_vec_normalized_dir_quick(to_goal, Objects[goal_obj].pos, objp->pos);
		vms_vector r;
		make_random_vector(r);
		vm_vec_scale_add2(to_goal, r, F1_0 / 4);
		vm_vec_normalize_quick(to_goal);
	}
	const int objnum = Laser_create_new(to_goal, objp->pos, objp->segnum, objnum_of(objp), objtype, make_sound);
	if (objnum == -1)
		return -1;
	set_track_goal(Objects[objnum], goal_obj);
	return objnum;
}

// Releases the homing children of an exploding weapon or robot; other object types release none.
// Targets are the first 30 fitting objects by number within 150 units and in sight, not the 30
// nearest. With none found the children fly off at random.
void create_smart_children(object *objp, int num_smart_children)
{
	int parent_type, parent_num;
	if (objp->type == OBJ_WEAPON) {
		parent_type = objp->ctype.laser_info.parent_type;
		parent_num = objp->ctype.laser_info.parent_num;
	} else if (objp->type == OBJ_ROBOT) {
		parent_type = OBJ_ROBOT;
		parent_num = objnum_of(objp);
	} else
		return;

	int blob_id = ROBOT_SMART_HOMING_ID;
	if (objp->type == OBJ_WEAPON) {
		if (objp->id >= MAX_WEAPON_TYPES)
			return;
		blob_id = Weapon_info[objp->id].child_weapon;
		if (blob_id == -1)
			return;
		if (objp->id == EARTHSHAKER_ID)
			blast_nearby_glass(objp, Weapon_info[EARTHSHAKER_ID].strength[Difficulty_level]);
	}
	// Must come before the first random draw below, so that each machine in the game picks the
	// same targets and directions from the same list.
	if (multiplayer())
		d_srand(8321);

	constexpr int MAX_OBJDISTS = 30;
	int objlist[MAX_OBJDISTS];
	int numobjs = 0;
	const bool parent_is_player = parent_type == OBJ_PLAYER;
	const object *parent = parent_num >= 0 && parent_num < MAX_OBJECTS ? &Objects[parent_num] : nullptr;
	for (int objnum = 0; objnum <= Highest_object_index && numobjs < MAX_OBJDISTS; ++objnum) {
		const object &o = Objects[objnum];
		if ((o.type != OBJ_ROBOT && o.type != OBJ_PLAYER) || objnum == parent_num)
			continue;
		if (o.type == OBJ_ROBOT && (robot_cloaked(o) || parent_type == OBJ_ROBOT || (parent_is_player && is_guidebot(o))))
			continue;
		if (o.type == OBJ_PLAYER) {
			if (player_cloaked(o))
				continue;
			if (parent_is_player && (Game_mode & GAME_MODE_COOP))
				continue;
			if ((Game_mode & GAME_MODE_TEAM) && parent && parent->type == OBJ_PLAYER &&
			    get_team(o.id) == get_team(parent->id))
				continue;
		}
		if (vm_vec_dist_quick(objp->pos, o.pos) < 150 * F1_0 && object_to_object_visibility(objp, &o, FQ_TRANSWALL))
			objlist[numobjs++] = objnum;
	}

	int last_sel = -1;
	for (int i = 0; i < num_smart_children; ++i) {
		int sel = -1;
		if (numobjs == 1)
			sel = objlist[0];
		else if (numobjs > 1)
			do
				sel = objlist[(d_rand() * numobjs) >> 15];
			while (sel == last_sel);
		create_homing_missile(objp, sel, blob_id, i == 0);
		last_sel = sel;
	}
}

// The slot is cleared for whichever player is named, but the view, the network message and the
// demo record concern the local player's missile, and they need the pointer before it is cleared.
void release_guided_missile(int player_num)
{
	if (player_num < 0 || player_num >= MAX_PLAYERS)
		return;
	if (player_num == Player_num && Guided_missile[player_num]) {
		Missile_viewer = Guided_missile[player_num];
		if (multiplayer())
			multi_send_guided_info(Guided_missile[player_num], 1);
		if (Newdemo_state == ND_STATE_RECORDING)
			newdemo_record_guided_end();
	}
	Guided_missile[player_num] = nullptr;
}

// Recharges the omega from the ship's energy while the ship owns the cannon and its pilot is alive
// and playing. An empty charge takes 4 seconds to fill.
void omega_charge_frame()
{
	if (Omega_charge == F1_0)
		return;
	const player &plp = Players[Player_num];
	if (!(plp.primary_weapons & HAS_PRIMARY_FLAG(OMEGA_INDEX)) || Player_is_dead ||
	    (plp.spectator_flags & PLAYER_FLAGS_SPECTATING))
		return;
	promod_omega();
	// Guards against a game clock that has gone back; otherwise recharging would wait until it
	// caught up.
	if (Last_omega_fire_time > GameTime64)
		Last_omega_fire_time = static_cast<fix>(GameTime64);
	// Recharging starts a third of a second after the last shot, since 21845 / 65536 is 1/3.
	if (Players[Player_num].energy && GameTime64 > Last_omega_fire_time + 21845) {
		const fix old = Omega_charge;
		Omega_charge += FrameTime / Omega.charge_scale;
		if (Omega_charge > F1_0)
			Omega_charge = F1_0;
		// The cost follows what was really added after the cap, so topping up a nearly full charge
		// is cheap. A full charge costs 732461 / 65536, about 11.2 units of energy, and half of
		// that at level 0.
		fix energy_used = fixmul(732461, Omega_charge - old);
		if (Difficulty_level < 2)
			energy_used = fixmul(energy_used, i2f(Difficulty_level + 2) / 4);
		fix &energy = Players[Player_num].energy;
		energy -= energy_used;
		if (energy < 0)
			energy = 0;
	}
}
