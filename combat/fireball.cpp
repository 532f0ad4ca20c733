#include "combat/fireball.h"

#include "data/gamedata.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "util/console.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/segment.h"
#include "world/wall.h"

// Blast damage, muzzle flashes and the delayed deaths come with the explosion work.
int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type)
{
	const int objnum = obj_create(OBJ_FIREBALL, static_cast<uint8_t>(vclip_type), segnum, position, nullptr, size,
	                              CT_EXPLOSION, MT_NONE, RT_FIREBALL);
	if (objnum < 0)
		return -1;
	object &obj = Objects[objnum];
	obj.rtype.vclip_info.vclip_num = vclip_type;
	obj.lifeleft = vclip_type >= 0 && vclip_type < VCLIP_MAXNUM ? Vclip[vclip_type].play_time : 0;
	obj.ctype.expl_info.spawn_time = -1;
	obj.ctype.expl_info.delete_time = -1;
	obj.ctype.expl_info.delete_objnum = -1;
	return objnum;
}

void do_explosion_sequence(object *obj)
{
	con_printf(CON_DEBUG, "do_explosion_sequence %d\n", objnum_of(obj));
}

void do_debris_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_debris_frame %d\n", objnum_of(obj));
}

void explode_badass_weapon(object *obj, const vms_vector &)
{
	con_printf(CON_DEBUG, "explode_badass_weapon %d\n", objnum_of(obj));
}

void explode_object(object *obj, fix delay_time)
{
	con_printf(CON_DEBUG, "explode_object %d %d\n", objnum_of(obj), delay_time);
}

void drop_afterburner_blobs(object *obj, int count, fix size_scale, fix lifetime)
{
	con_printf(CON_DEBUG, "drop_afterburner_blobs %d %d %d %d\n", objnum_of(obj), count, size_scale, lifetime);
}
void explode_wall(int segnum, int sidenum)
{
	con_printf(CON_DEBUG, "explode_wall %d %d\n", segnum, sidenum);
	const int wall_num = Segments[segnum].sides[sidenum].wall_num;
	if (wall_num < 0 || wall_num >= MAX_WALLS)
		return;
	const int clip = Walls[wall_num].clip_num;
	const int csegnum = Segments[segnum].children[sidenum];
	const int cside = csegnum >= 0 ? find_connect_side(&Segments[segnum], &Segments[csegnum]) : -1;
	if (clip >= 0 && clip < Num_wall_anims && WallAnims[clip].num_frames > 0)
		wall_set_tmap_num(segnum, sidenum, cside >= 0 ? csegnum : -1, cside, clip, WallAnims[clip].num_frames - 1);
	Walls[wall_num].flags |= WALL_BLASTED;
	if (cside >= 0 && Segments[csegnum].sides[cside].wall_num >= 0)
		Walls[Segments[csegnum].sides[cside].wall_num].flags |= WALL_BLASTED;
}

// stand-in until explosions are built
int get_explosion_vclip(const object *obj, int stage)
{
	if (obj->type == OBJ_ROBOT || obj->type == OBJ_ROBOTLIKE) {
		if (obj->id < N_robot_types && obj->id < MAX_ROBOT_TYPES) {
			const robot_info &r = Robot_info[obj->id];
			const int v = stage == 0 ? r.exp1_vclip_num : r.exp2_vclip_num;
			if (v > -1)
				return v;
		}
	} else if (obj->type == OBJ_PLAYER && Player_ship->expl_vclip_num > -1) {
		return Player_ship->expl_vclip_num;
	}
	return VCLIP_SMALL_EXPLOSION;
}

// Stand-ins until exploding walls are built.
void init_exploding_walls() {}
void do_exploding_wall_frame() {}

// stand-in until the explosions are built.
object *object_create_badass_explosion(object *objp, int segnum, const vms_vector &, fix size, int vclip_type,
                                       fix maxdamage, fix maxdistance, fix maxforce, int parent)
{
	con_printf(CON_DEBUG, "object_create_badass_explosion %d in %d size %d clip %d damage %d distance %d force %d by %d\n",
	           objp ? objnum_of(objp) : -1, segnum, size, vclip_type, maxdamage, maxdistance, maxforce, parent);
	return nullptr;
}

int drop_powerup(int type, int id, int num, const vms_vector &init_vel, const vms_vector &pos, int segnum)
{
	con_printf(CON_DEBUG, "drop_powerup %d %d x%d\n", type, id, num);
	int objnum = -1;
	for (int i = 0; i < num && id >= 0 && id < MAX_POWERUP_TYPES; ++i) {
		const int n = obj_create(static_cast<uint8_t>(type), static_cast<uint8_t>(id), segnum, pos, nullptr,
		                         Powerup_info[id].size, CT_POWERUP, MT_PHYSICS, RT_POWERUP);
		if (n < 0)
			break;
		Objects[n].mtype.phys_info.velocity = init_vel;
		Objects[n].mtype.phys_info.mass = F1_0;
		Objects[n].mtype.phys_info.drag = 512;
		Objects[n].mtype.phys_info.flags = PF_BOUNCE;
		Objects[n].flags |= OF_PLAYER_DROPPED;
		objnum = n;
	}
	return objnum;
}
// stand-in until the explosion drawing is built
void draw_fireball(object *) {}
// stand-in until the sprite clips are built
void draw_weapon_vclip(object *) {}

// Stand-in until explosions are built.
void object_create_muzzle_flash(int segnum, const vms_vector &, fix size, int vclip_num)
{
	con_printf(CON_DEBUG, "object_create_muzzle_flash %d %d %d\n", segnum, size, vclip_num);
}

// stand-in until explosions are built.
int explode_badass_player(object *obj)
{
	con_printf(CON_DEBUG, "explode_badass_player %d\n", objnum_of(obj));
	return 0;
}
