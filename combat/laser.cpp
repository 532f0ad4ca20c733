#include "combat/laser.h"

#include "game/gametime.h"
#include "util/console.h"
#include "world/fvi.h"
#include "world/object.h"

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

// Least forms until the weapon work is built.
int object_to_object_visibility(const object *obj1, const object *obj2, int trans_type)
{
	fvi_query fq{};
	fvi_info hit_data{};
	fq.p0 = &obj1->pos;
	fq.p1 = &obj2->pos;
	fq.startseg = obj1->segnum;
	fq.rad = 0x10;
	fq.thisobjnum = static_cast<int16_t>(objnum_of(obj1));
	fq.ignore_obj_list = nullptr;
	fq.flags = trans_type;
	return find_vector_intersection(&fq, &hit_data) == HIT_NONE;
}

void create_smart_children(object *objp, int num_smart_children)
{
	con_printf(CON_DEBUG, "create_smart_children %d %d\n", objnum_of(objp), num_smart_children);
}
