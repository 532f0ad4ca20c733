// Stored objects and compact positions from outside, as saved games and peers send them. The
// first byte chooses the record: bits 0 and 1 an object_rw (laid over one of four sound records
// by exclusive-or when bit 2 is set), a shortpos or a quaternionpos; bit 3 the other byte order;
// the second byte the slot or object it goes to. What the checks accept goes into the table of a
// small mine, is linked, drawn upon (models, clips, gun points, weapon types), moved and deleted
// again; the sanitizers see every index that leaves its table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "fuzz_vfs.h"
#include "grid_builder.h"
#include "util/physfsx.h"
#include "world/compact_position.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/mine.h"
#include "world/object.h"
#include "world/robot_pose.h"

namespace {

object_rw templates[4];

object_rw robot_record()
{
	object_rw r{};
	r.signature = 40;
	r.type = OBJ_ROBOT;
	r.id = 1;
	r.control_type = CT_AI;
	r.movement_type = MT_PHYSICS;
	r.render_type = RT_POLYOBJ;
	r.segnum = 2;
	r.next = r.prev = r.attached_obj = -1;
	r.size = r.shields = F1_0;
	r.orient = vmd_identity_matrix;
	r.pos = {30 * F1_0, 10 * F1_0, 10 * F1_0};
	r.rtype.pobj_info.model_num = 1;
	r.rtype.pobj_info.tmap_override = -1;
	return r;
}

bool init()
{
	fuzz_fatal_init();
	NumTextures = 200;
	// Four cells in a row, read as a level's mine.
	const qtools::level_result level = qtools::parse_grid("cells 0..3 0 0\n").write();
	fuzz_vfs_put("mine.rl2", reinterpret_cast<const uint8_t *>(level.bytes.data()), level.bytes.size());
	PHYSFSX_file f(PHYSFSX_openReadBuffered("mine.rl2"));
	PHYSFSX_readInt(f.get());
	Gamesave_current_version = PHYSFSX_readInt(f.get());
	const int mine_offset = PHYSFSX_readInt(f.get());
	if (PHYSFSX_fseek(f.get(), mine_offset, 0) || load_mine_data_compiled(f.get()) != 0)
		std::abort();

	// Small game-data tables: two models of two sub-models, robots with two guns on them.
	N_polygon_models = 2;
	for (int m = 0; m < 2; ++m) {
		polymodel &pm = Polygon_models[m];
		pm.n_models = 2;
		pm.submodel_parents[0] = 255;
		pm.submodel_parents[1] = 0;
		pm.submodel_offsets[1] = {F1_0, 0, 0};
		pm.rad = 2 * F1_0;
	}
	N_robot_types = 3;
	for (int r = 0; r < N_robot_types; ++r) {
		Robot_info[r].model_num = r % 2;
		Robot_info[r].n_guns = 2;
		Robot_info[r].gun_submodels[0] = 1;
		Robot_info[r].gun_points[1] = {0, 0, F1_0};
	}
	N_weapon_types = 5;
	N_powerup_types = 3;
	Num_reactors = 1;
	Num_vclips = 3;
	for (int v = 0; v < Num_vclips; ++v)
		Vclip[v].play_time = F1_0;

	templates[0] = robot_record();
	object_rw &expl = templates[1] = robot_record();
	expl.type = OBJ_FIREBALL;
	expl.id = 2;
	expl.control_type = CT_EXPLOSION;
	expl.movement_type = MT_NONE;
	expl.render_type = RT_FIREBALL;
	expl.flags = OF_ATTACHED;
	expl.rtype.vclip_info.vclip_num = 2;
	expl.ctype.expl_info = {F1_0, -1, -1, 1, -1, -1};
	object_rw &shot = templates[2] = robot_record();
	shot.type = OBJ_WEAPON;
	shot.id = 3;
	shot.control_type = CT_WEAPON;
	shot.render_type = RT_WEAPON_VCLIP;
	shot.rtype.vclip_info.vclip_num = 1;
	shot.ctype.laser_info = {OBJ_ROBOT, 1, 40, 0, 1, -1, F1_0};
	object_rw &ghost = templates[3] = robot_record();
	ghost.type = OBJ_GHOST;
	ghost.id = 3;
	ghost.control_type = CT_NONE;
	ghost.movement_type = MT_SPINNING;
	ghost.render_type = RT_NONE;
	return true;
}

// The record into the object as a reader of saved games does, by the kinds it names.
void to_object(const object_rw &r, object &o)
{
	o = {};
	o.signature = r.signature;
	o.type = r.type;
	o.id = r.id;
	o.control_type = r.control_type;
	o.movement_type = r.movement_type;
	o.render_type = r.render_type;
	o.flags = r.flags;
	o.segnum = r.segnum;
	o.attached_obj = r.attached_obj;
	o.pos = r.pos;
	o.orient = r.orient;
	o.size = r.size;
	o.shields = r.shields;
	o.last_pos = r.last_pos;
	o.lifeleft = r.lifeleft;
	if (r.movement_type == MT_PHYSICS) {
		o.mtype.phys_info.velocity = r.mtype.phys_info.velocity;
		o.mtype.phys_info.flags = r.mtype.phys_info.flags;
	} else if (r.movement_type == MT_SPINNING)
		o.mtype.spin_rate = r.mtype.spin_rate;
	if (r.control_type == CT_EXPLOSION) {
		explosion_info &e = o.ctype.expl_info;
		e.spawn_time = r.ctype.expl_info.spawn_time;
		e.delete_time = r.ctype.expl_info.delete_time;
		e.delete_objnum = r.ctype.expl_info.delete_objnum;
		e.attach_parent = r.ctype.expl_info.attach_parent;
		e.prev_attach = r.ctype.expl_info.prev_attach;
		e.next_attach = r.ctype.expl_info.next_attach;
	} else if (r.control_type == CT_WEAPON) {
		laser_info &l = o.ctype.laser_info;
		l.parent_num = r.ctype.laser_info.parent_num;
		l.last_hitobj = r.ctype.laser_info.last_hitobj;
		if (l.last_hitobj != -1)
			l.hitobj_list[l.last_hitobj] = 1;
	}
	if (object_rw_has_model(r.type, r.render_type)) {
		o.rtype.pobj_info.model_num = r.rtype.pobj_info.model_num;
		for (int k = 0; k < MAX_SUBMODELS; ++k)
			o.rtype.pobj_info.anim_angles[k] = r.rtype.pobj_info.anim_angles[k];
	} else if (r.render_type == RT_FIREBALL || r.render_type == RT_HOSTAGE || r.render_type == RT_POWERUP ||
	           r.render_type == RT_WEAPON_VCLIP)
		o.rtype.vclip_info.vclip_num = r.rtype.vclip_info.vclip_num;
}

volatile fix sink;

// What the table's users read of an object by its kinds.
void use(object &o)
{
	if (object_rw_has_model(o.type, o.render_type))
		sink = Polygon_models[o.rtype.pobj_info.model_num].rad;
	else if (o.render_type == RT_FIREBALL || o.render_type == RT_POWERUP || o.render_type == RT_WEAPON_VCLIP ||
	         o.render_type == RT_HOSTAGE)
		sink = Vclip[o.rtype.vclip_info.vclip_num].play_time;
	if (o.type == OBJ_ROBOT) {
		vms_vector p;
		calc_gun_point(&p, &o, 1);
		set_robot_state(&o, 2);
		sink = p.x + Robot_info[o.id].strength;
	} else if (o.type == OBJ_WEAPON)
		sink = Weapon_info[o.id].strength[0];
	else if (o.type == OBJ_POWERUP)
		sink = Powerup_info[o.id].size;
	else if (o.type == OBJ_CNTRLCEN)
		sink = Reactors[o.id].n_guns;
}

void stored_object(object_rw rec, int swap, int slot)
{
	object_rw_swap(&rec, swap);
	if (!object_rw_valid(rec, "fuzz"))
		return;
	// The record lands in a slot next to a robot it may name, and the free list is rebuilt.
	to_object(robot_record(), Objects[1]);
	to_object(rec, Objects[slot]);
	special_reset_objects();
	obj_relink_all();
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type != OBJ_NONE)
			use(Objects[i]);
	if (Objects[slot].type != OBJ_NONE) {
		Objects[slot].pos = Vertices[Segments[Objects[slot].segnum].verts[0]];
		update_object_seg(&Objects[slot]);
		if (Objects[slot].flags & OF_ATTACHED)
			obj_detach_one(&Objects[slot]);
	}
	for (int i = Highest_object_index; i > 0; --i)
		obj_delete(i);
	if (num_objects != 1 || Highest_object_index != 0)
		std::abort();
}

void compact_position(const uint8_t *bytes, bool quaternion, int swap, int objnum)
{
	const vms_vector at = {50 * F1_0, 10 * F1_0, 10 * F1_0};
	const int robot = obj_create(OBJ_ROBOT, 0, 2, at, nullptr, F1_0, CT_AI, MT_PHYSICS, RT_POLYOBJ);
	if (robot != 1)
		std::abort();
	if (quaternion) {
		quaternionpos qp;
		std::memcpy(&qp, bytes, sizeof qp);
		if (quaternionpos_valid(objnum, "fuzz"))
			extract_quaternionpos(&Objects[objnum], &qp, swap);
	} else {
		shortpos sp;
		std::memcpy(&sp, bytes, sizeof sp);
		if (shortpos_valid(sp, objnum, swap, "fuzz")) {
			extract_shortpos(&Objects[objnum], &sp, swap);
			if (Segments[Objects[objnum].segnum].objects != objnum)
				std::abort();
		}
	}
	obj_delete(robot);
	if (num_objects != 1 || Segments[Objects[0].segnum].objects != 0)
		std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = init();
	(void)ready;
	if (size < 2)
		return 0;
	init_objects();
	reset_objects(1);
	const int kind = data[0] & 3, swap = (data[0] >> 3) & 1;
	uint8_t bytes[sizeof(object_rw)] = {};
	std::memcpy(bytes, data + 2, std::min(size - 2, sizeof bytes));
	if (kind == 0) {
		object_rw rec;
		if (data[0] & 4) {
			object_rw base = templates[(data[0] >> 4) & 3];
			object_rw_swap(&base, swap);
			const auto *t = reinterpret_cast<const uint8_t *>(&base);
			for (std::size_t i = 0; i < sizeof bytes; ++i)
				bytes[i] ^= t[i];
		}
		std::memcpy(&rec, bytes, sizeof rec);
		stored_object(rec, swap, 2 + data[1] % 40);
	} else
		compact_position(bytes, kind == 2, swap, data[1] < 250 ? data[1] % 3 : data[1] * 7);
	return 0;
}
