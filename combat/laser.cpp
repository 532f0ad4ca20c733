#include "combat/laser.h"

#include "game/gametime.h"
#include "util/console.h"
#include "world/object.h"
#include "data/weapon_info.h"
#include "game/gameseq.h"
#include "world/fvi.h"

object *Guided_missile[MAX_PLAYERS];
int Guided_missile_sig[MAX_PLAYERS];

static bool is_mine(const object &o)
{
	return o.id == PROXIMITY_ID || o.id == SUPERPROX_ID;
}

// Whether the weapon was fired by the other object, by number and signature.
static bool fired_by(const object &weapon, int other)
{
	return weapon.type == OBJ_WEAPON && weapon.ctype.laser_info.parent_num == other &&
	       weapon.ctype.laser_info.parent_signature == Objects[other].signature;
}

// A weapon and its parent pass each other; a mine meets its layer again after 4.0 s.
static int related_to_parent(const object &weapon)
{
	return !is_mine(weapon) || GameTime64 <= weapon.ctype.laser_info.creation_time + 4 * F1_0;
}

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
		if (is_mine(a) || is_mine(b))
			return GameTime64 <= a.ctype.laser_info.creation_time + F1_0 / 2 &&
			       GameTime64 <= b.ctype.laser_info.creation_time + F1_0 / 2;
		return 1;
	}
	const auto any_mine = [](const object &o) {
		return o.id == PROXIMITY_ID || o.id == SUPERPROX_ID || o.id == FURTHER_MINE_ID_1 ||
		       o.id == FURTHER_MINE_ID_2;
	};
	return any_mine(a) || any_mine(b) ? 0 : 1;
}

void Laser_do_weapon_sequence(object *obj)
{
	con_printf(CON_DEBUG, "Laser_do_weapon_sequence %d\n", objnum_of(obj));
}

muzzle_info Muzzle_data[MUZZLE_QUEUE_MAX];

// least form until the weapon drawing is built
void Laser_render(object *) {}


int Laser_create_new(const vms_vector &direction, const vms_vector &position, int segnum, int parent, int weapon_type,
                     int make_sound)
{
	if (weapon_type < 0 || weapon_type >= N_weapon_types)
		weapon_type = 0;
	const int objnum = obj_create(OBJ_WEAPON, static_cast<uint8_t>(weapon_type), segnum, position, nullptr,
	                              Weapon_info[weapon_type].blob_size, CT_WEAPON, MT_PHYSICS, RT_NONE);
	con_printf(CON_DEBUG, "Laser_create_new %d parent %d objnum %d sound %d\n", weapon_type, parent, objnum, make_sound);
	if (objnum < 0)
		return -1;
	object &o = Objects[objnum];
	o.ctype.laser_info.parent_type = static_cast<int16_t>(parent >= 0 ? Objects[parent].type : static_cast<int>(OBJ_NONE));
	o.ctype.laser_info.parent_num = static_cast<int16_t>(parent);
	o.ctype.laser_info.parent_signature = parent >= 0 ? Objects[parent].signature : -1;
	o.ctype.laser_info.creation_time = GameTime64;
	o.ctype.laser_info.last_hitobj = -1;
	o.ctype.laser_info.track_goal = -1;
	o.ctype.laser_info.multiplier = F1_0;
	o.lifeleft = Weapon_info[weapon_type].lifetime;
	vms_vector dir = direction;
	vm_vec_normalize_quick(dir);
	vm_vec_copy_scale(o.mtype.phys_info.velocity, dir, Weapon_info[weapon_type].speed[Difficulty_level]);
	vm_vector_2_matrix(o.orient, dir, nullptr, nullptr);
	return objnum;
}

int Laser_create_new_easy(const vms_vector &direction, const vms_vector &position, int parent, int weapon_type,
                          int make_sound)
{
	const object &p = Objects[parent];
	fvi_query fq{&p.pos, &position, p.segnum, 0, static_cast<int16_t>(parent), nullptr, FQ_TRANSWALL | FQ_CHECK_OBJS};
	fvi_info hit{};
	if (find_vector_intersection(&fq, &hit) != HIT_NONE || hit.hit_seg < 0)
		return -1;
	return Laser_create_new(direction, hit.hit_pnt, hit.hit_seg, parent, weapon_type, make_sound);
}
