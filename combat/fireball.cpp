/*
 * Turns destruction into objects and effects: fireballs, area blasts, flying model pieces and
 * walls that blow apart over several frames. The creators lead to object_create_explosion_sub,
 * which makes the fireball and, when given damage and reach, pushes and hurts what is near; a mine
 * caught in that blast can start another one. Delayed deaths live in the fireball's own expl_info:
 * explode_object sets up a timer object, and do_explosion_sequence later blows up the victim and
 * removes it. Exploding walls instead share a fixed slot table, filled by explode_wall and
 * advanced by do_exploding_wall_frame.
 */
#include "combat/fireball.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "combat/ai.h"
#include "combat/boss.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/escort.h"
#include "combat/laser.h"
#include "combat/powerup.h"
#include "combat/score.h"
#include "combat/thief.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "platform/game_clock.h"
#include "util/byteswap.h"
#include "util/call_trace.h"
#include "util/console.h"
#include "world/collide.h"
#include "world/door.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/physics.h"
#include "world/player_config.h"
#include "world/segment.h"
#include "world/wall.h"

int last_hit_by = 0;

namespace {

constexpr int EARTHSHAKER_MEGA_ID = 58;
constexpr int SMART_CHILDREN = 6;

bool valid_vclip(int v)
{
	return v >= 0 && v < VCLIP_MAXNUM;
}

// Null stands for an id outside either the loaded count or the array, so callers test the pointer
// before they read the record.
const weapon_info *weapon_of_id(int id)
{
	return id >= 0 && id < N_weapon_types && id < MAX_WEAPON_TYPES ? &Weapon_info[id] : nullptr;
}

const robot_info *robot_of_id(int id)
{
	return id >= 0 && id < N_robot_types && id < MAX_ROBOT_TYPES ? &Robot_info[id] : nullptr;
}

bool is_multiplayer()
{
	return Game_mode & GAME_MODE_MULTI_MASK;
}

// The blast of one explosion on one object within its reach.
void blast_robot(object &obj, object *exploding, const vms_vector &vforce, fix damage, int parent)
{
	phys_apply_force(&obj, vforce);
	const robot_info *ri = robot_of_id(obj.id);
	const bool boss = ri && ri->boss_flag;
	const weapon_info *wi = exploding ? weapon_of_id(exploding->id) : nullptr;
	const int blast_shock = wi ? wi->blast_shock : 0;
	if (exploding && !boss && blast_shock) {
		// The skip count is byte-sized in the record: held wide here and saturated when stored.
		int count = obj.ctype.ai_info.skip_ai_count;
		// The shock grows with the push and shrinks with frame length, as the skip is counted in
		// frames. A push of 10.0 with blast_shock 2 at 1/32 second a frame gives 640.0, and 640 /
		// 128 + 2 adds 7 skipped frames.
		const fix s = fixdiv(fixmul(vm_vec_mag(vforce), i2f(blast_shock)), FrameTime);
		// More frames are added only while those pending cover less than a second; at 1/32 second
		// a frame a count of 31 still grows, while 32 drops by one instead. This keeps repeated
		// blasts from stacking up without end.
		if (static_cast<int64_t>(count) * FrameTime < F1_0) {
			count += f2i(s / 128) + 2;
			count = std::min(count, 127);
			// The draw is centred on zero, so the robot spins either way on each axis. The thrust
			// scales with the count and reaches about 2.0 at the cap of 127.
			obj.mtype.phys_info.rotthrust.x = static_cast<fix>(static_cast<int64_t>(d_rand() - 16384) * count / 16);
			obj.mtype.phys_info.rotthrust.y = static_cast<fix>(static_cast<int64_t>(d_rand() - 16384) * count / 16);
			obj.mtype.phys_info.rotthrust.z = static_cast<fix>(static_cast<int64_t>(d_rand() - 16384) * count / 16);
			obj.mtype.phys_info.flags |= PF_USES_THRUST;
		} else
			count = std::max(count - 1, -128);
		obj.ctype.ai_info.skip_ai_count = static_cast<int8_t>(count);
	}
	// Lower difficulty turns robots harder: the factor on the reversed force is -14/8 at level 0
	// and -6/8 at level 4. The products are taken in 64 bits so that a strong force does not
	// overflow before the division.
	const int64_t turn_scale = 7 - Difficulty_level;
	const vms_vector vnegforce = {static_cast<fix>(-2 * static_cast<int64_t>(vforce.x) * turn_scale / 8),
	                              static_cast<fix>(-2 * static_cast<int64_t>(vforce.y) * turn_scale / 8),
	                              static_cast<fix>(-2 * static_cast<int64_t>(vforce.z) * turn_scale / 8)};
	phys_apply_rot(&obj, vnegforce);
	// A robot whose shields are already below zero is still pushed and turned, but takes no more
	// damage and so cannot score twice. Points need an exploding object and the console player as
	// parent.
	if (obj.shields >= 0) {
		const int kind = ri ? boss_kind_of(ri->boss_flag) : -1;
		if (kind >= 0 && Boss_invulnerable_matter[kind])
			damage /= 4;
		if (apply_damage_to_robot(&obj, damage, parent) && exploding && parent >= 0 && parent <= Highest_object_index &&
		    &Objects[parent] == ConsoleObject && ri)
			add_points_to_score(ri->score_value);
	}
	if (exploding && ri && ri->companion && !blast_shock) {
		// One cry for each 8 points of damage, from one to four: 20 points give two. The buffer
		// holds exactly four cries of six characters and the terminator, so a higher limit here
		// needs a larger buffer.
		const int n = std::clamp(f2i(damage) / 8, 1, 4);
		char ouch[4 * 6 + 1] = "";
		for (int i = 0; i < n; ++i)
			std::strcat(ouch, "ouch! ");
		buddy_message("%s", ouch);
	}
}

void blast_player(object &obj, object *exploding, vms_vector vforce, fix force, fix damage, int parent)
{
	const weapon_info *wi = exploding ? weapon_of_id(exploding->id) : nullptr;
	if (wi && wi->blast_shock && &obj == ConsoleObject) {
		// The flash lasts 1/32 of the shock: 64.0 gives 2 seconds. From 128.0 on it is held at 4
		// seconds, which also keeps the 64-bit product within a fix.
		const int64_t shock = static_cast<int64_t>(wi->blast_shock) * force;
		fix flash_time = shock > 0x7fffff ? 4 * F1_0 : static_cast<fix>(shock / 32);
		// The player's own weapon flashes half as long and half as bright. Only the flash is
		// softened, since vforce was worked out by the caller and the push below uses that.
		if (exploding->ctype.laser_info.parent_signature == ConsoleObject->signature) {
			force /= 2;
			flash_time /= 2;
		}
		if (force > F1_0) {
			Flash_effect = flash_time;
			const int add = f2i(force * PK2) + PK1;
			PALETTE_FLASH_ADD(add, add, add);
		}
	}
	// A valid parent takes precedence as the killer. The exploding player is named only in
	// multiplayer and when no parent is known, and otherwise the killer stays null.
	object *killer = nullptr;
	if (exploding && is_multiplayer() && exploding->type == OBJ_PLAYER)
		killer = exploding;
	const bool has_parent = parent >= 0 && parent <= Highest_object_index;
	if (has_parent)
		killer = &Objects[parent];
	// Half the push becomes turning force without a parent. With one, y and z fall to a quarter,
	// and x does too unless the parent is the console player.
	vms_vector vrotforce = {vforce.x / 2, vforce.y / 2, vforce.z / 2};
	if (has_parent) {
		vrotforce.y /= 2;
		vrotforce.z /= 2;
		if (&Objects[parent] != ConsoleObject)
			vrotforce.x /= 2;
	}
	phys_apply_force(&obj, vforce);
	phys_apply_rot(&obj, vrotforce);
	// The lowest difficulty quarters the damage but leaves both forces at full strength, as they
	// have been applied by now.
	if (Difficulty_level == 0)
		damage /= 4;
	if (obj.shields >= 0) {
		last_hit_by = LAST_HIT_BY_NON_WEAPON;
		apply_damage_to_player(&obj, killer, damage, 1);
	}
}

// Walks the object table and applies the blast to each candidate in reach and in sight of the
// explosion. The maxdistance passed in must be above zero because the falloff divides by it;
// object_create_explosion_sub checks that before calling.
void blast_objects(object &explosion, object *exploding, fix maxdamage, fix maxdistance, fix maxforce, int parent)
{
	const int exploding_num = exploding ? objnum_of(exploding) : -1;
	const bool parent_valid = parent >= 0 && parent <= Highest_object_index;
	for (int i = 0; i <= Highest_object_index; ++i) {
		object &obj = Objects[i];
		// The exploding object does not hit itself. Skipping objects already marked dead also ends
		// chains of mines, because a mine is marked before its own blast starts.
		if (i == exploding_num || obj.flags & OF_SHOULD_BE_DEAD || obj.type == OBJ_NONE)
			continue;
		bool candidate = false;
		switch (obj.type) {
		case OBJ_ROBOT:
			// A robot's blast spares robots of its own type.
			candidate = !(parent_valid && Objects[parent].type == OBJ_ROBOT && Objects[parent].id == obj.id);
			break;
		case OBJ_PLAYER:
		case OBJ_CNTRLCEN:
			candidate = true;
			break;
		case OBJ_WEAPON:
			// These three kinds of mine are pushed by a blast, but only the first two can be set
			// off by it further down.
			candidate = obj.id == PROXIMITY_ID || obj.id == SUPERPROX_ID || obj.id == FURTHER_MINE_ID_1;
			break;
		default:
			break;
		}
		if (!candidate)
			continue;
		// Far along one axis is out of reach: no square root for most of the mine.
		if (std::abs(static_cast<int64_t>(obj.pos.x) - explosion.pos.x) >= maxdistance ||
		    std::abs(static_cast<int64_t>(obj.pos.y) - explosion.pos.y) >= maxdistance ||
		    std::abs(static_cast<int64_t>(obj.pos.z) - explosion.pos.z) >= maxdistance)
			continue;
		const fix dist = vm_vec_dist(obj.pos, explosion.pos);
		if (dist >= maxdistance || !object_to_object_visibility(&explosion, &obj, FQ_TRANSWALL))
			continue;
		// Damage and force fall off in a straight line to zero at the edge. With 50 damage and a
		// reach of 40, an object 10 away takes 50 - 12.5 = 37.5.
		const fix damage = maxdamage - fixmuldiv(maxdamage, dist, maxdistance);
		const fix force = maxforce - fixmuldiv(maxforce, dist, maxdistance);
		vms_vector vforce;
		vm_vec_normalized_dir(vforce, obj.pos, explosion.pos);
		vm_vec_scale(vforce, force);
		switch (obj.type) {
		case OBJ_WEAPON:
			phys_apply_force(&obj, vforce);
			if ((obj.id == PROXIMITY_ID || obj.id == SUPERPROX_ID) &&
			    static_cast<int64_t>(dist) * force / F1_0 > MINE_CHAIN_LIMIT) {
				// The flag must be set before the mine explodes. That call comes back into
				// blast_objects, and two neighbouring mines would otherwise keep setting each
				// other off.
				obj.flags |= OF_SHOULD_BE_DEAD;
				explode_badass_weapon(&obj, obj.pos);
			}
			break;
		case OBJ_ROBOT:
			blast_robot(obj, exploding, vforce, damage, parent);
			break;
		case OBJ_CNTRLCEN:
			if (obj.shields >= 0)
				apply_damage_to_controlcen(&obj, damage, static_cast<int16_t>(parent));
			break;
		case OBJ_PLAYER:
			blast_player(obj, exploding, vforce, force, damage, parent);
			break;
		}
	}
}

// The victim's movement goes to the explosion that replaces it.
void take_over_movement(object &explosion, const object &victim)
{
	if (victim.movement_type != MT_PHYSICS)
		return;
	explosion.movement_type = MT_PHYSICS;
	explosion.mtype.phys_info = victim.mtype.phys_info;
}

// Contents named by a robot type are dropped only when they name a table entry.
bool contents_valid(int type, int id)
{
	if (type == OBJ_POWERUP)
		return id >= 0 && id < MAX_POWERUP_TYPES;
	if (type == OBJ_ROBOT)
		return robot_of_id(id) != nullptr;
	return false;
}

void drop_contents(object &victim)
{
	// The swap works on the victim's contents fields, so it has to come before the egg is made
	// from them.
	if (victim.contains_type == OBJ_POWERUP)
		maybe_replace_powerup_with_energy(&victim);
	object_create_egg(&victim);
}

// What a victim of a delayed death leaves in single player.
void drop_victim_items(object &victim)
{
	const robot_info *ri = victim.type == OBJ_ROBOT ? robot_of_id(victim.id) : nullptr;
	// Contents set on the object itself win over those of its type. For the type's contents the
	// draw gives 0 to 15, so a contains_prob of 4 drops something in 4 of 16 cases.
	if (victim.contains_count > 0)
		drop_contents(victim);
	else if (ri && ri->contains_count && contents_valid(ri->contains_type, ri->contains_id) &&
	         (d_rand() * 16) >> 15 < ri->contains_prob) {
		// Gives 1 up to the type's count: with 3, the largest draw makes 98301 >> 15 = 2, plus 1.
		// The result is stored in the victim because the egg is made from its fields.
		victim.contains_count = static_cast<int8_t>(((d_rand() * ri->contains_count) >> 15) + 1);
		victim.contains_type = ri->contains_type;
		victim.contains_id = ri->contains_id;
		drop_contents(victim);
	}
	if (ri && ri->thief)
		drop_stolen_items(&victim);
	if (ri && ri->companion)
		DropBuddyMarker(&victim);
}

// The second half of a delayed death, reached when the timer fireball from explode_object runs
// out. It replaces the victim with a visible explosion, drops its items and hands the later
// removal to that explosion.
void blow_up_victim(object &explosion)
{
	const int del = explosion.ctype.expl_info.delete_objnum;
	// Life is clamped at 0 before it is compared, so -1 can never be reached and the victim blows
	// up only once.
	explosion.ctype.expl_info.spawn_time = -1;
	if (del < 0 || del > Highest_object_index)
		return;
	object &victim = Objects[del];
	if (!(victim.type == OBJ_ROBOT || victim.type == OBJ_PLAYER || victim.type == OBJ_CNTRLCEN ||
	      victim.type == OBJ_CLUTTER) ||
	    victim.segnum == -1)
		return;
	const int vclip = get_explosion_vclip(&victim, 1);
	const robot_info *ri = victim.type == OBJ_ROBOT ? robot_of_id(victim.id) : nullptr;
	const fix size = fixmul(victim.size, EXPLOSION_SCALE);
	int expl;
	// A type with a badass value blasts its surroundings in proportion to it: 10 means 10 damage,
	// a reach of 40 and a force of 350. Parent -1 leaves the blast without an owner.
	if (ri && ri->badass)
		expl = object_create_badass_explosion(nullptr, victim.segnum, victim.pos, size, vclip, i2f(ri->badass),
		                                      i2f(4 * ri->badass), i2f(35 * ri->badass), -1);
	else
		expl = object_create_explosion(victim.segnum, victim.pos, size, vclip);
	if (!is_multiplayer())
		drop_victim_items(victim);
	// The second sound is the robot type's whatever the victim is; only ids inside the table.
	if (const robot_info *sound_of = robot_of_id(victim.id); sound_of && sound_of->exp2_sound_num > -1)
		digi_link_sound_to_pos(sound_of->exp2_sound_num, victim.segnum, 0, victim.pos, 0, F1_0);
	if (victim.render_type == RT_POLYOBJ)
		explode_model(&victim);
	// With no live explosion to carry the removal, the victim has to go at once or nothing here
	// would remove it.
	if (expl < 0 || Objects[expl].flags & OF_SHOULD_BE_DEAD) {
		maybe_delete_object(&victim);
		return;
	}
	object &e = Objects[expl];
	take_over_movement(e, victim);
	// The victim stays until half of the explosion's life has passed, so that it vanishes behind
	// the fireball. do_explosion_sequence does the removal when this time comes.
	e.ctype.expl_info.delete_time = e.lifeleft / 2;
	e.ctype.expl_info.delete_objnum = static_cast<int16_t>(del);
}

} // namespace

// Returns the fireball's object number, or -1 for a bad clip or when no object can be created; in
// both cases there is no blast either. Zero damage or reach makes a fireball for show only, which
// is how the plain explosion and the muzzle flash use it.
int object_create_explosion_sub(object *exploding, int segnum, const vms_vector &position, fix size, int vclip_type,
                                fix maxdamage, fix maxdistance, fix maxforce, int parent)
{
	if (!valid_vclip(vclip_type))
		return -1;
	const int objnum = obj_create(OBJ_FIREBALL, static_cast<uint8_t>(vclip_type), segnum, position, nullptr, size,
	                              CT_EXPLOSION, MT_NONE, RT_FIREBALL);
	if (objnum < 0)
		return -1;
	object &obj = Objects[objnum];
	obj.rtype.vclip_info.vclip_num = vclip_type;
	obj.rtype.vclip_info.frametime = 0;
	obj.rtype.vclip_info.framenum = 0;
	obj.lifeleft = Vclip[vclip_type].play_time;
	// With -1 in these fields the fireball simply plays its clip and dies. Callers that want a
	// delayed blow-up or removal overwrite them after creation.
	obj.ctype.expl_info.spawn_time = -1;
	obj.ctype.expl_info.delete_time = -1;
	obj.ctype.expl_info.delete_objnum = -1;
	if (maxdamage > 0 && maxdistance > 0) {
		blast_objects(obj, exploding, maxdamage, maxdistance, maxforce, parent);
		if (exploding && exploding->type == OBJ_WEAPON)
			create_smart_children(exploding, SMART_CHILDREN);
	}
	return objnum;
}

int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type)
{
	return object_create_explosion_sub(nullptr, segnum, position, size, vclip_type, 0, 0, 0, -1);
}

int object_create_muzzle_flash(int segnum, const vms_vector &position, fix size, int vclip_type)
{
	return object_create_explosion_sub(nullptr, segnum, position, size, vclip_type, 0, 0, 0, -1);
}

int object_create_badass_explosion(object *exploding, int segnum, const vms_vector &position, fix size, int vclip_type,
                                   fix maxdamage, fix maxdistance, fix maxforce, int parent)
{
	return object_create_explosion_sub(exploding, segnum, position, size, vclip_type, maxdamage, maxdistance, maxforce,
	                                   parent);
}

void explode_badass_weapon(object *obj, const vms_vector &pos)
{
	call_trace("explode_badass_weapon %d\n", objnum_of(obj));
	weapon_info *wi = obj->id < N_weapon_types && obj->id < MAX_WEAPON_TYPES ? &Weapon_info[obj->id] : nullptr;
	if (!wi)
		return;
	if (obj->id == EARTHSHAKER_ID || obj->id == EARTHSHAKER_MEGA_ID)
		smega_rock_stuff();
	digi_link_sound_to_object(SOUND_BADASS_EXPLOSION, objnum_of(obj), 0, F1_0);
	// The guided missile's strength stays 0 until the game data is read again.
	if (obj->id == GUIDEDMISS_ID)
		wi->strength[Difficulty_level] = 0;
	// The same strength serves as damage and as force. The weapon's parent is passed on, so the
	// shooter rather than the weapon is credited.
	object_create_badass_explosion(obj, obj->segnum, pos, wi->impact_size, wi->robot_hit_vclip,
	                               wi->strength[Difficulty_level], wi->blast_radius, wi->strength[Difficulty_level],
	                               obj->ctype.laser_info.parent_num);
}

// The object is both the exploding thing and the parent: the blast passes over it, and for a robot
// it also spares others of its type.
int explode_badass_object(object *obj, fix damage, fix distance, fix force)
{
	return object_create_badass_explosion(obj, obj->segnum, obj->pos, obj->size, get_explosion_vclip(obj, 0), damage,
	                                      distance, force, objnum_of(obj));
}

int explode_badass_player(object *obj)
{
	return explode_badass_object(obj, F1_0 * 50, F1_0 * 40, F1_0 * 150);
}

// Removal has three outcomes. A model with a dead version stays as a wreck marked OF_DESTROYED, a
// player is only hidden, and anything else is marked for deletion.
void maybe_delete_object(object *obj)
{
	if (obj->render_type == RT_POLYOBJ) {
		const int model = obj->rtype.pobj_info.model_num;
		if (model >= 0 && model < MAX_POLYGON_MODELS && Dead_modelnums[model] >= 0 &&
		    Dead_modelnums[model] < MAX_POLYGON_MODELS) {
			obj->rtype.pobj_info.model_num = Dead_modelnums[model];
			obj->flags |= OF_DESTROYED;
			return;
		}
	}
	if (obj->type == OBJ_PLAYER)
		obj->render_type = RT_NONE;
	else
		obj->flags |= OF_SHOULD_BE_DEAD;
}

// Without a delay the object blows up now. With one, an invisible fireball serves as a timer and
// the object stays in place until do_explosion_sequence finds that timer expired. When no fireball
// can be created, the object goes straight to maybe_delete_object.
void explode_object(object *obj, fix delay_time)
{
	call_trace("explode_object %d %d\n", objnum_of(obj), delay_time);
	// An object already exploding is left alone, so several hits in a row cannot start a second
	// timer or a second set of debris.
	if (obj->flags & OF_EXPLODING)
		return;
	if (delay_time) {
		const int objnum = obj_create(OBJ_FIREBALL, 255, obj->segnum, obj->pos, nullptr, 0, CT_EXPLOSION, MT_NONE, RT_NONE);
		if (objnum < 0) {
			maybe_delete_object(obj);
			return;
		}
		object &e = Objects[objnum];
		// The timer's life is the delay and its spawn_time is 0, so the blow-up comes in the frame
		// in which its life is clamped to 0.
		e.lifeleft = delay_time;
		e.ctype.expl_info.delete_objnum = static_cast<int16_t>(objnum_of(obj));
		e.ctype.expl_info.spawn_time = 0;
		e.ctype.expl_info.delete_time = -1;
	} else {
		const int expl =
			object_create_explosion(obj->segnum, obj->pos, fixmul(obj->size, EXPLOSION_SCALE), get_explosion_vclip(obj, 0));
		if (expl < 0) {
			maybe_delete_object(obj);
			return;
		}
		if (obj->type != OBJ_DEBRIS) {
			take_over_movement(Objects[expl], *obj);
			// The model must break up before maybe_delete_object, which may switch it to the dead
			// model; the pieces would then come from the wreck.
			if (obj->render_type == RT_POLYOBJ)
				explode_model(obj);
		}
		maybe_delete_object(obj);
	}
	obj->flags |= OF_EXPLODING;
}

// Reads the life left but does not count it down itself. The clamp to 0 has to come first, since a
// timer's spawn_time of 0 and the idle value -1 are told apart by it.
void do_explosion_sequence(object *obj)
{
	call_trace("do_explosion_sequence %d\n", objnum_of(obj));
	explosion_info &e = obj->ctype.expl_info;
	if (obj->lifeleft <= 0) {
		obj->flags |= OF_SHOULD_BE_DEAD;
		obj->lifeleft = 0;
	}
	if (obj->lifeleft <= e.spawn_time)
		blow_up_victim(*obj);
	// Negative means no removal is due. The field is reset before the removal so that later frames
	// do not repeat it.
	if (e.delete_time >= 0 && obj->lifeleft <= e.delete_time) {
		e.delete_time = -1;
		if (e.delete_objnum >= 0 && e.delete_objnum <= Highest_object_index)
			maybe_delete_object(&Objects[e.delete_objnum]);
	}
}

void do_debris_frame(object *obj)
{
	call_trace("do_debris_frame %d\n", objnum_of(obj));
	if (obj->lifeleft < 0)
		explode_object(obj, 0);
}

// Throws off every submodel but the first as debris and leaves the object showing that first one.
// Models with fewer than two submodels do not break.
void explode_model(object *obj)
{
	if (obj->render_type != RT_POLYOBJ)
		return;
	int model = obj->rtype.pobj_info.model_num;
	if (model < 0 || model >= MAX_POLYGON_MODELS)
		return;
	// The dying model is put in place before the count is taken, so the pieces and their sizes
	// come from it. object_create_debris reads the model number from the object.
	if (Dying_modelnums[model] >= 0 && Dying_modelnums[model] < MAX_POLYGON_MODELS)
		obj->rtype.pobj_info.model_num = model = Dying_modelnums[model];
	const int n_models = std::min<int>(Polygon_models[model].n_models, MAX_SUBMODELS);
	if (n_models < 2)
		return;
	for (int i = 1; i < n_models; ++i)
		if (!(obj->type == OBJ_ROBOT && obj->id == NO_DEBRIS_5_ROBOT && i == 5))
			object_create_debris(obj, i);
	// Bit 0 alone stays set, so the parts that flew off are no longer drawn on the object.
	obj->rtype.pobj_info.subobj_flags = 1;
}

int object_create_debris(object *parent, int subobj_num)
{
	const int model = parent->rtype.pobj_info.model_num;
	if (model < 0 || model >= MAX_POLYGON_MODELS || subobj_num < 0 || subobj_num >= MAX_SUBMODELS)
		return -1;
	const fix size = Polygon_models[model].submodel_rads[subobj_num];
	const int objnum =
		obj_create(OBJ_DEBRIS, 0, parent->segnum, parent->pos, &parent->orient, size, CT_DEBRIS, MT_PHYSICS, RT_POLYOBJ);
	if (objnum < 0)
		return -1;
	object &obj = Objects[objnum];
	obj.rtype.pobj_info.model_num = model;
	// One bit picks the single submodel this piece draws: number 3 gives 8.
	obj.rtype.pobj_info.subobj_flags = 1 << subobj_num;
	obj.rtype.pobj_info.tmap_override = parent->rtype.pobj_info.tmap_override;
	physics_info &pi = obj.mtype.phys_info;
	make_random_vector(pi.velocity);
	// A random direction at 10 to 40 units a second; the parent's velocity is added next, so the
	// pieces of a moving object fly on with it.
	vm_vec_scale(pi.velocity, i2f(10 + (30 * d_rand() / 32767)));
	if (parent->movement_type == MT_PHYSICS)
		vm_vec_add2(pi.velocity, parent->mtype.phys_info.velocity);
	// Three draws, in this order.
	pi.rotvel.x = d_rand() + 0x1000;
	pi.rotvel.y = d_rand() * 2 + 0x4000;
	pi.rotvel.z = d_rand() * 3 + 0x2000;
	pi.rotthrust = {0, 0, 0};
	const bool persistent = PlayerCfg.PersistentDebris;
	// d_rand stays below half of F1_0, so only half of each factor is ever added: 45 to 75 seconds
	// for persistent debris, 1.5 to 2.5 otherwise.
	obj.lifeleft = persistent ? F1_0 * 45 + fixmul(F1_0 * 60, d_rand()) : F1_0 * 3 / 2 + fixmul(F1_0 * 2, d_rand());
	const fix parent_mass = parent->movement_type == MT_PHYSICS ? parent->mtype.phys_info.mass : F1_0;
	// The mass is shared out by radius: a piece of size 3 from a parent of size 6 and mass 4
	// weighs 2. A parent of size 0 would divide by zero, so its whole mass is used.
	pi.mass = parent->size ? fixmuldiv(parent_mass, obj.size, parent->size) : parent_mass;
	pi.drag = persistent ? 128 : 0;
	pi.flags = persistent ? PF_BOUNCE : 0;
	return objnum;
}

// Places blobs one size_scale behind the object, a quarter of it to either side. A single blob
// goes midway between the two places, and a blob whose point lies in no segment is left out. A
// lifetime of -1 keeps the clip's own length.
void drop_afterburner_blobs(object *obj, int count, fix size_scale, fix lifetime)
{
	call_trace("drop_afterburner_blobs %d %d %d %d\n", objnum_of(obj), count, size_scale, lifetime);
	vms_vector pos_left, pos_right;
	vm_vec_scale_add(pos_left, obj->pos, obj->orient.fvec, -size_scale);
	vm_vec_scale_add2(pos_left, obj->orient.rvec, -size_scale / 4);
	vm_vec_scale_add(pos_right, pos_left, obj->orient.rvec, size_scale / 2);
	if (count == 1)
		vm_vec_avg(pos_left, pos_left, pos_right);
	const auto blob = [&](const vms_vector &pos) {
		const int segnum = find_point_seg(pos, obj->segnum);
		if (segnum == -1)
			return;
		const int b = object_create_explosion(segnum, pos, size_scale, VCLIP_AFTERBURNER_BLOB);
		if (b >= 0 && lifetime != -1)
			Objects[b].lifeleft = lifetime;
	};
	blob(pos_left);
	if (count > 1)
		blob(pos_right);
}

// Free from the start, before any level's set-up.
expl_wall expl_wall_list[MAX_EXPLODING_WALLS] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0},
                                                 {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};

void init_exploding_walls()
{
	for (expl_wall &w : expl_wall_list)
		w = {-1, 0, 0};
}

static bool side_in_mine(int segnum, int sidenum)
{
	return segnum >= 0 && segnum <= Highest_segment_index && sidenum >= 0 && sidenum < MAX_SIDES_PER_SEGMENT;
}

void explode_wall(int segnum, int sidenum)
{
	call_trace("explode_wall %d %d\n", segnum, sidenum);
	if (!side_in_mine(segnum, sidenum))
		return;
	// A segment number of -1 marks a free slot. When all ten are taken the wall gets no entry, so
	// neither the sound nor the fireballs follow.
	expl_wall *slot = std::find_if(std::begin(expl_wall_list), std::end(expl_wall_list),
	                               [](const expl_wall &w) { return w.segnum == -1; });
	if (slot == std::end(expl_wall_list)) {
		con_printf(CON_DEBUG, "no slot for the exploding wall %d %d\n", segnum, sidenum);
		return;
	}
	*slot = {segnum, sidenum, 0};
	vms_vector pos;
	compute_center_point_on_side(pos, &Segments[segnum], sidenum);
	digi_link_sound_to_pos(SOUND_EXPLODING_WALL, segnum, sidenum, pos, 0, F1_0);
}

// Both walls of the side show their clip's last frame and are blasted.
static void set_blasted_texture(int segnum, int sidenum)
{
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (wall_num < 0 || wall_num >= MAX_WALLS)
		return;
	const int csegnum = Segments[segnum].children[sidenum];
	// Without a neighbouring segment cside stays -1, and the far side's wall is then neither
	// looked up nor changed.
	const int cside = csegnum >= 0 && csegnum <= Highest_segment_index
	                      ? find_connect_side(&Segments[segnum], &Segments[csegnum])
	                      : -1;
	const int cwall = cside >= 0 ? Segments[csegnum].sides[cside].wall_num : -1;
	const int clip = Walls[wall_num].clip_num;
	if (clip >= 0 && clip < Num_wall_anims && WallAnims[clip].num_frames > 0)
		wall_set_tmap_num(segnum, sidenum, cside >= 0 ? csegnum : -1, cside, clip, WallAnims[clip].num_frames - 1);
	Walls[wall_num].flags |= WALL_BLASTED;
	if (cwall >= 0 && cwall < MAX_WALLS)
		Walls[cwall].flags |= WALL_BLASTED;
}

// Advances each exploding wall by one frame: adds the fireballs now due, switches to the blasted
// texture once its time has passed, and frees the slot at the end.
void do_exploding_wall_frame()
{
	for (expl_wall &w : expl_wall_list) {
		if (w.segnum == -1)
			continue;
		if (!side_in_mine(w.segnum, w.sidenum)) {
			w.segnum = -1;
			continue;
		}
		const int segnum = w.segnum, sidenum = w.sidenum;
		const fix oldfrac = w.time;
		const fix newtime = w.time + FrameTime;
		w.time = std::min(newtime, EXPL_WALL_TIME);
		// This runs again in each later frame of the same wall, which does no harm because it sets
		// the same clip frame and the same flags.
		if (newtime > EXPL_WALL_TEXTURE_TIME)
			set_blasted_texture(segnum, sidenum);
		// The fireballs due grow with the square of the time: going from 0.25 to 0.5 raises them
		// from 1/16 to 1/4 of the total. Each frame starts at the count where the last one
		// stopped, so none is skipped or made twice.
		const int first = f2i(fixmul(oldfrac, oldfrac) * EXPL_WALL_TOTAL_FIREBALLS);
		const int last = f2i(fixmul(w.time, w.time) * EXPL_WALL_TOTAL_FIREBALLS);
		int vertnum_list[4];
		get_side_verts(vertnum_list, segnum, sidenum);
		const vms_vector &v0 = Vertices[vertnum_list[0]], &v1 = Vertices[vertnum_list[1]], &v2 = Vertices[vertnum_list[2]];
		vms_vector vv0, vv1;
		vm_vec_sub(vv0, v0, v1);
		vm_vec_sub(vv1, v2, v1);
		for (int e = first; e < last; ++e) {
			vms_vector pos;
			// Each doubled draw runs from 0 to just under 1.0, so the point falls at random in the
			// parallelogram spanned by the two edges that meet at vertex 1.
			vm_vec_scale_add(pos, v1, vv0, d_rand() * 2);
			vm_vec_scale_add2(pos, vv1, d_rand() * 2);
			// Sizes grow from the base size at the first fireball to twice that halfway and nearly
			// three times at the last.
			const fix size = EXPL_WALL_FIREBALL_SIZE + 2 * EXPL_WALL_FIREBALL_SIZE * e / EXPL_WALL_TOTAL_FIREBALLS;
			// Later fireballs sit closer to the wall.
			vm_vec_scale_add2(pos, Segments[segnum].sides[sidenum].normals[0],
			                  size * (EXPL_WALL_TOTAL_FIREBALLS - e) / EXPL_WALL_TOTAL_FIREBALLS);
			// Every fourth fireball, starting with the first, also hurts what is near, with 4
			// damage within 20 units and no owner. The others are only for show.
			if ((e & 3) == 0)
				object_create_badass_explosion(nullptr, segnum, pos, size, VCLIP_SMALL_EXPLOSION, i2f(4), i2f(20), i2f(50),
				                               -1);
			else
				object_create_explosion(segnum, pos, size, VCLIP_SMALL_EXPLOSION);
		}
		if (w.time >= EXPL_WALL_TIME)
			w.segnum = -1;
	}
}

void expl_wall_swap(expl_wall *ew, int swap)
{
	if (!swap)
		return;
	ew->segnum = byte_swapped(ew->segnum);
	ew->sidenum = byte_swapped(ew->sidenum);
	ew->time = byte_swapped(ew->time);
}

int expl_wall_read_n_swap(expl_wall *ew, int n, int swap, PHYSFS_File *fp)
{
	const int read = read_records_swap(ew, n, swap, fp, expl_wall_swap);
	// The check needs values already swapped and the level's segments already loaded, as it
	// compares with the highest segment. Entries that name no side of the mine are freed, while
	// the count returned still includes them.
	for (int i = 0; i < read; ++i)
		if (ew[i].segnum != -1 && !side_in_mine(ew[i].segnum, ew[i].sidenum))
			ew[i].segnum = -1;
	return read;
}

namespace {

// A random point within half the object's size of its centre.
void random_point_near(const object &obj, vms_vector &pos)
{
	vms_vector rand_vec;
	make_random_vector(rand_vec);
	vm_vec_scale(rand_vec, obj.size / 2);
	vm_vec_add(pos, obj.pos, rand_vec);
}

} // namespace

void create_small_fireball_on_object(object *objp, fix size_scale, int sound_flag)
{
	vms_vector pos;
	random_point_near(*objp, pos);
	// The random part gives 0.5 to 1.5 times size_scale.
	const fix size = fixmul(size_scale, F1_0 / 2 + d_rand() * 2);
	const int segnum = find_point_seg(pos, objp->segnum);
	if (segnum == -1)
		return;
	const int expl = object_create_explosion(segnum, pos, size, VCLIP_SMALL_EXPLOSION);
	if (expl == -1)
		return;
	// Attached, the fireball stays with the object as it moves.
	obj_attach(objp, &Objects[expl]);
	// A quarter of the fireballs make a sound. The draw comes before the flag test, so the random
	// sequence advances equally with sound on or off.
	if (d_rand() < 8192 && sound_flag) {
		const fix volume = objp->type == OBJ_ROBOT ? F1_0 : F1_0 / 2;
		digi_link_sound_to_object(SOUND_EXPLODING_WALL, static_cast<int16_t>(objnum_of(objp)), 0, volume);
	}
}

void create_vclip_on_object(object *objp, fix size_scale, int vclip_num)
{
	vms_vector pos;
	random_point_near(*objp, pos);
	// The random part gives 1 to 3 times size_scale.
	const fix size = fixmul(size_scale, F1_0 + d_rand() * 4);
	const int segnum = find_point_seg(pos, objp->segnum);
	if (segnum == -1)
		return;
	const int expl = object_create_explosion(segnum, pos, size, vclip_num);
	if (expl == -1)
		return;
	object &e = Objects[expl];
	// Explosions are created without movement, so physics is switched on here for the velocity to
	// count. At half the object's speed the effect trails behind it instead of staying attached.
	e.movement_type = MT_PHYSICS;
	e.mtype.phys_info.velocity = objp->mtype.phys_info.velocity;
	vm_vec_scale(e.mtype.phys_info.velocity, F1_0 / 2);
}
