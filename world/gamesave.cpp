/*
 * Loads a level file into the world's global tables. load_level reads the header fields its
 * version calls for, then the mine section, then hands the same open stream to load_game_data,
 * which checks the record counts and fills the object, wall, trigger, robot-maker and light
 * tables. The order is fixed: records are checked against the segments of the mine, so the mine
 * must be there first, and objects are linked into segments only after the last check that can
 * refuse the level. A bad reference ends the load with a console line and an error code, while
 * milder ones are clamped, dropped or freed.
 */
#include "world/gamesave.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/gamedata.h"
#include "data/powerup_info.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/wclip.h"
#include "data/weapon_info.h"
#include "util/console.h"
#include "util/error.h"
#include "world/flickering_light.h"
#include "world/fuelcen.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/lighting.h"
#include "world/mine.h"
#include "world/mission.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/reactor.h"
#include "world/switch.h"
#include "world/wall.h"

int Gamesave_current_version = 0;
char Gamesave_current_filename[PATH_MAX_Q] = "";
char Current_level_name[LEVEL_NAME_LEN] = "";
char Current_level_palette[POF_NAME_LENGTH + 1] = "groupa.256";
int N_save_pof_names = 0;
char Save_pof_names[MAX_POLYGON_MODELS][POF_NAME_LENGTH + 1];
int Gamesave_num_org_robots = 0;
int Gamesave_num_players = 0;
int Secret_return_segment = 0;
vms_matrix Secret_return_orient;
int Slide_segs_computed = 0;

namespace {

// Used below version 2, and from version 2 on when the stored palette name is empty.
constexpr const char *DEFAULT_PALETTE = "groupa.256";
// Model-file counts that mean a section without model-file names.
constexpr int POF_COUNT_NONE_1 = 0x614D;
constexpr int POF_COUNT_NONE_2 = 0x5547;
constexpr int WEAPON_WITH_OWN_MODEL = 51;
constexpr int ROBOT_WITHOUT_MOVEMENT = 65;
// For these ids read_object replaces the count in the file with the constant below.
constexpr int VULCAN_AMMO_POWERUPS[] = {13, 28};
constexpr int VULCAN_AMMO_COUNT = 196;
constexpr int FLAG_POWERUP = 31;
// Ids 0 to 7 are handed out in verify_object; keep_before_repair frees the ninth player object.
constexpr int MAX_PLAYER_STARTS = 8;

const char *file()
{
	return Gamesave_current_filename;
}

// Moves by n bytes the reader does not need; past the end it stops there, so that the next
// read ends with its own message.
void skip(PHYSFS_File *fp, PHYSFS_sint64 n)
{
	// The sum is made in 64 bits. At byte 90 of a 100-byte file a skip of 31 lands on 100, not
	// 121; when the length is unknown (-1) the target is used as it is.
	const PHYSFS_sint64 at = PHYSFS_tell(fp), length = PHYSFS_fileLength(fp);
	PHYSFS_seek(fp, static_cast<PHYSFS_uint64>(length >= 0 && at + n > length ? length : at + n));
}

// Object records store right, up, forward. The secret-return matrix in load_level has another
// order and so is read there row by row.
void read_matrix_rows(PHYSFS_File *fp, vms_matrix &m)
{
	PHYSFSX_readVector(fp, m.rvec);
	PHYSFSX_readVector(fp, m.uvec);
	PHYSFSX_readVector(fp, m.fvec);
}

// A count equal to max is accepted, since it just fills the table. The record loops index fixed
// tables without a check of their own, so this must pass before they run.
bool count_fits(const char *what, int n, int max)
{
	if (n >= 0 && n <= max)
		return true;
	con_printf(CON_URGENT, "%s: game data refused: %s count %d is not 0 to %d\n", file(), what, n, max);
	return false;
}

// Highest_segment_index is itself a valid segment, hence the inclusive comparison. The answer only
// means something once the mine has been read.
bool side_exists(int segnum, int sidenum)
{
	return segnum >= 0 && segnum <= Highest_segment_index && sidenum >= 0 && sidenum < MAX_SIDES_PER_SEGMENT;
}

// A record that names a side the mine does not hold refuses the level.
bool check_side(const char *record, int index, int segnum, int sidenum)
{
	if (side_exists(segnum, sidenum))
		return true;
	con_printf(CON_URGENT, "%s: game data refused: %s %d: segment %d side %d is not in the mine\n", file(), record, index,
	           segnum, sidenum);
	return false;
}

// The link count within the ten links a record holds.
int bounded_links(const char *record, int index, int n)
{
	if (n >= 0 && n <= MAX_WALLS_PER_LINK)
		return n;
	// A count of 12 becomes 10 and one of -3 becomes 0, so that later loops over the links stay
	// inside the record's arrays.
	const int kept = std::clamp(n, 0, MAX_WALLS_PER_LINK);
	con_printf(CON_URGENT, "%s: %s %d: link count %d is not 0 to %d; %d are used\n", file(), record, index, n,
	           MAX_WALLS_PER_LINK, kept);
	return kept;
}

// Asked only after verify_object has run, so powerups, hostages and reactors are judged by the
// control type forced on them there, not by the stored one.
bool valid_control_type(int ct)
{
	return ct <= CT_CNTRLCEN && ct != 3 && ct != 6 && ct != 7 && ct != 8;
}

// These are the render types for which read_object fills vclip_info; for others the clip number in
// rtype must not be looked at.
bool draws_clip(int rt)
{
	return rt == RT_FIREBALL || rt == RT_HOSTAGE || rt == RT_POWERUP || rt == RT_WEAPON_VCLIP;
}

// Only marks the slot as empty, so the indexes of the other objects do not shift. The message
// comes first because it prints the type that is about to be lost. link_objects hands the slot
// back later.
void free_object(int i, const char *why, int value)
{
	con_printf(CON_URGENT, "%s: object %d (type %d) freed: %s %d\n", file(), i, Objects[i].type, why, value);
	Objects[i].type = OBJ_NONE;
}

// What the object table cannot hold: freed before or after the repairs, as the reason shows.
bool keep_before_repair(int i)
{
	const object &o = Objects[i];
	if (o.type >= MAX_OBJECT_TYPES) {
		free_object(i, "type", o.type);
		return false;
	}
	// verify_object takes the robot id modulo N_robot_types, which would divide by zero here.
	if (o.type == OBJ_ROBOT && N_robot_types <= 0) {
		free_object(i, "robot types", N_robot_types);
		return false;
	}
	// Gamesave_num_players counts the starts accepted so far in this load, so the ninth one is
	// reported as number 9.
	if (o.type == OBJ_PLAYER && Gamesave_num_players >= MAX_PLAYER_STARTS) {
		free_object(i, "player start", Gamesave_num_players + 1);
		return false;
	}
	return true;
}

// Contents other than a powerup or robot of the tables are dropped with the level's line, so that
// a death never drops what cannot be made.
void check_contents(int i)
{
	object &o = Objects[i];
	// Without a positive count the object holds nothing, and its contents type and id are left
	// unchecked.
	if (o.contains_count <= 0)
		return;
	const bool valid = (o.contains_type == OBJ_POWERUP && o.contains_id >= 0 && o.contains_id < N_powerup_types) ||
	                   (o.contains_type == OBJ_ROBOT && o.contains_id >= 0 && o.contains_id < N_robot_types);
	if (valid)
		return;
	con_printf(CON_URGENT, "%s: object %d (type %d) loses its contents: type %d id %d\n", file(), i, o.type,
	           o.contains_type, o.contains_id);
	o.contains_type = -1;
	o.contains_id = -1;
	o.contains_count = 0;
}

// Runs for each object read, including those freed before the repairs, which return at once. Model
// and clip numbers are judged here and not earlier, because verify_object may first have
// translated a number of the file into one of the loaded table.
void keep_after_repair(int i)
{
	const object &o = Objects[i];
	if (o.type == OBJ_NONE)
		return;
	check_contents(i);
	if ((o.render_type == RT_POLYOBJ || o.render_type == RT_MORPH) &&
	    (o.rtype.pobj_info.model_num < 0 || o.rtype.pobj_info.model_num >= N_polygon_models))
		free_object(i, "model", o.rtype.pobj_info.model_num);
	else if (draws_clip(o.render_type) && (o.rtype.vclip_info.vclip_num < 0 || o.rtype.vclip_info.vclip_num >= Num_vclips))
		free_object(i, "clip", o.rtype.vclip_info.vclip_num);
}

void read_objects(PHYSFS_File *fp, int offset, int count, int version)
{
	// Only the objects are found through a stored offset. The walls and the records after them are
	// read from wherever the last object record ends.
	if (PHYSFSX_fseek(fp, offset, 0))
		Error("Error seeking to object_offset in gamesave.c");
	for (int i = 0; i < count; ++i) {
		object &o = Objects[i];
		read_object(&o, fp, version);
		obj_signatures_changed();
		// The record holds no signature; a new one replaces the zero that read_object leaves.
		o.signature = obj_get_signature();
		// An object that was just freed skips the repairs, which would otherwise count it or index
		// tables with its id.
		if (keep_before_repair(i))
			verify_object(&o);
		keep_after_repair(i);
	}
}

bool read_walls(PHYSFS_File *fp, int count)
{
	for (int i = 0; i < count; ++i)
		wall_read(&Walls[i], fp);
	Num_walls = count;
	for (int i = 0; i < count; ++i) {
		wall &w = Walls[i];
		if (!check_side("wall", i, w.segnum, w.sidenum))
			return false;
		// -1 means no linked wall; other values must name one of the walls of this level, whether
		// before or after this one.
		if (w.linked_wall != -1 && (w.linked_wall < 0 || w.linked_wall >= count)) {
			con_printf(CON_URGENT, "%s: game data refused: wall %d: linked wall %d is not one of the %d walls\n", file(), i,
			           w.linked_wall, count);
			return false;
		}
		if (w.clip_num != -1 && (w.clip_num < 0 || w.clip_num >= Num_wall_anims)) {
			con_printf(CON_URGENT, "%s: game data refused: wall %d: clip %d is not one of the %d wall clips\n", file(), i,
			           w.clip_num, Num_wall_anims);
			return false;
		}
	}
	// A side's wall number at or past the count: no wall.
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (int k = 0; k < MAX_SIDES_PER_SEGMENT; ++k) {
			// These numbers came with the mine section, before the wall count was known, so this
			// is the first place they can be checked. With 20 walls, number 25 turns into -1.
			// apply_wall_clips and set_controlling_triggers index Walls with them and test only
			// for -1.
			int16_t &wn = Segments[s].sides[k].wall_num;
			if (wn != -1 && (wn < 0 || wn >= count)) {
				con_printf(CON_URGENT, "%s: segment %d side %d: wall %d is not one of the %d walls; no wall\n", file(), s, k,
				           wn, count);
				wn = -1;
			}
		}
	return true;
}

bool read_triggers(PHYSFS_File *fp, int count, int version)
{
	for (int i = 0; i < count; ++i) {
		trigger &t = Triggers[i];
		// From version 31 on the stored form is the one kept in memory. Version 30 and versions 22
		// to 29 have their own layouts, read into a temporary and converted, so the stream
		// advances by the right size for each.
		if (version >= 31)
			trigger_read(&t, fp);
		else if (version == 30) {
			v30_trigger old;
			v30_trigger_read(&old, fp);
			trigger_from_v30(&t, old);
		} else {
			v29_trigger old;
			v29_trigger_read(&old, fp);
			trigger_from_v29(&t, old);
		}
	}
	Num_triggers = count;
	for (int i = 0; i < count; ++i) {
		trigger &t = Triggers[i];
		// The count is clamped before the loop uses it as its bound. A link within the count that
		// names no side refuses the level, and so spares set_controlling_triggers a check.
		t.num_links = static_cast<int8_t>(bounded_links("trigger", i, t.num_links));
		for (int k = 0; k < t.num_links; ++k)
			if (!check_side("trigger", i, t.seg[k], t.side[k]))
				return false;
	}
	return true;
}

bool read_reactor_triggers(PHYSFS_File *fp)
{
	// The header has no count for this record: exactly one is read, between the triggers and the
	// robot makers.
	control_center_triggers &cct = ControlCenterTriggers;
	control_center_triggers_read_n(&cct, 1, fp);
	cct.num_links = static_cast<int16_t>(bounded_links("reactor triggers", 0, cct.num_links));
	for (int k = 0; k < cct.num_links; ++k)
		if (!check_side("reactor triggers", 0, cct.seg[k], cct.side[k]))
			return false;
	return true;
}

bool read_robot_makers(PHYSFS_File *fp, int count, int version)
{
	for (int i = 0; i < count; ++i) {
		if (version > 26)
			matcen_info_read(&RobotCenters[i], fp);
		else
			old_matcen_info_read(&RobotCenters[i], fp);
		// The station number is taken from the mine: the segment that is a robot maker with this
		// number supplies its value, the last match winning. If none matches, the number from the
		// record stays and must pass the check below.
		for (int s = 0; s <= Highest_segment_index; ++s)
			if (Segment2s[s].special == SEGMENT_IS_ROBOTMAKER && Segment2s[s].matcen_num == i)
				RobotCenters[i].fuelcen_num = Segment2s[s].value;
	}
	Num_robot_centers = count;
	for (int i = 0; i < count; ++i) {
		const matcen_info &m = RobotCenters[i];
		if (m.segnum < 0 || m.segnum > Highest_segment_index || m.fuelcen_num < 0 || m.fuelcen_num >= Num_fuelcenters) {
			con_printf(CON_URGENT, "%s: game data refused: robot maker %d: segment %d station %d are not in the mine\n", file(),
			           i, m.segnum, m.fuelcen_num);
			return false;
		}
	}
	return true;
}

bool read_lights(PHYSFS_File *fp, int n_indices, int n_deltas)
{
	for (int i = 0; i < n_indices; ++i)
		dl_index_read(&Dl_indices[i], fp);
	Num_static_lights = n_indices;
	clear_light_subtracted();
	for (int i = 0; i < n_deltas; ++i)
		delta_light_read(&Delta_lights[i], fp);
	Num_delta_lights = n_deltas;
	for (int i = 0; i < n_indices; ++i) {
		dl_index &d = Dl_indices[i];
		if (!check_side("light source", i, d.segnum, d.sidenum))
			return false;
		// With 100 deltas, index 95 and count 10, five are kept; with index 120 or a negative
		// index, none. The kept number is smaller than the old count, so narrowing it to a byte
		// loses nothing.
		if (d.index < 0 || d.index + d.count > n_deltas) {
			const int kept = d.index < 0 || d.index >= n_deltas ? 0 : n_deltas - d.index;
			con_printf(CON_URGENT, "%s: light source %d: delta lights %d to %d are not within the %d; %d are used\n", file(), i,
			           d.index, d.index + d.count - 1, n_deltas, kept);
			d.count = static_cast<uint8_t>(kept);
		}
	}
	for (int i = 0; i < n_deltas; ++i)
		if (!check_side("delta light", i, Delta_lights[i].segnum, Delta_lights[i].sidenum))
			return false;
	return true;
}

// The objects read into the table and linked into their segments.
void link_objects(int count)
{
	reset_objects(count);
	for (int i = 0; i < MAX_OBJECTS; ++i) {
		object &o = Objects[i];
		// Cleared in all slots, also those past count, before obj_link starts building the segment
		// lists.
		o.next = o.prev = -1;
		if (o.type == OBJ_NONE) {
			if (i < count) {
				o.segnum = -1;
				o.signature = -1;
				obj_free(i);
			}
			continue;
		}
		// An object outside the mine is dropped by itself, while a wall or a trigger link outside
		// it refuses the whole level.
		if (o.segnum < 0 || o.segnum > Highest_segment_index) {
			free_object(i, "segment", o.segnum);
			o.segnum = -1;
			o.signature = -1;
			obj_free(i);
			continue;
		}
		// The segment number is set aside so that the object counts as unlinked until obj_link
		// puts it into that segment.
		const int seg = o.segnum;
		o.segnum = -1;
		obj_link(i, seg);
	}
	clear_transient_objects(1);
}

// Indexes Walls and WallAnims without range checks, relying on read_walls having refused bad clip
// numbers and turned bad wall numbers into -1.
void apply_wall_clips()
{
	for (int s = 0; s <= Highest_segment_index; ++s)
		for (side &sd : Segments[s].sides) {
			if (sd.wall_num == -1)
				continue;
			const wall &w = Walls[sd.wall_num];
			if (w.clip_num == -1)
				continue;
			const wclip &anim = WallAnims[w.clip_num];
			// A clip with this flag animates the base texture, so its first frame goes there and
			// the overlay is cleared. Sides with other clips keep the textures of the level.
			if (anim.flags & WCF_TMAP1) {
				sd.tmap_num = anim.frames[0];
				sd.tmap_num2 = 0;
			}
		}
}

void set_controlling_triggers()
{
	// Goes over the whole table, not just Num_walls entries, so no entry keeps a controlling
	// trigger from an earlier level.
	for (wall &w : Walls) {
		if (w.trigger != -1 && (w.trigger < 0 || w.trigger >= Num_triggers))
			w.trigger = -1;
		w.controlling_trigger = -1;
	}
	for (int t = 0; t < Num_triggers; ++t) {
		const trigger &tr = Triggers[t];
		// The links of these types do not mark a wall as controlled.
		if (tr.type == TT_MATCEN || tr.type == TT_LIGHT_OFF || tr.type == TT_LIGHT_ON)
			continue;
		for (int k = 0; k < tr.num_links; ++k) {
			const int wn = Segments[tr.seg[k]].sides[tr.side[k]].wall_num;
			// The last trigger wins: if triggers 2 and 5 both link to this side, 5 is kept.
			if (wn != -1)
				Walls[wn].controlling_trigger = static_cast<int8_t>(t);
		}
	}
}

} // namespace

void apply_level_fixups(PHYSFS_sint64 file_length)
{
	// Without a mission there is no title to compare.
	if (!Current_mission)
		return;
	const char *title = Current_mission->mission_name;
	// The vertex count is part of the test because the index below must lie within the vertices
	// that were read.
	if (!strcasecmp(title, "Quelvor: Ostrafel") && !strcasecmp(file(), "level19.rkl") && file_length == 136706 &&
	    Num_vertices > 1905)
		Vertices[1905].z = static_cast<fix>(0xfe7f0000u);  // -385.0
	if (!strcasecmp(title, "Quelvor 2: Gryndholm!") && !strcasecmp(file(), "q2levc-4.rl2") && Num_segments > 104) {
		segment &seg = Segments[104];
		vms_vector &v = Vertices[seg.verts[0]];
		vms_vector *n[4] = {&seg.sides[1].normals[0], &seg.sides[1].normals[1], &seg.sides[2].normals[0],
		                    &seg.sides[2].normals[1]};
		// The values are compared exactly in fixed point. Once changed they no longer match, so a
		// second call does nothing.
		auto is = [](const vms_vector &a, fix x, fix y, fix z) { return a.x == x && a.y == y && a.z == z; };
		if (is(v, -53990800, -59927741, 23034584) && is(*n[0], 56775, -27796, -17288) && is(*n[1], 50157, -34561, -24180) &&
		    is(*n[2], 60867, -19485, -14507) && is(*n[3], 55485, -29668, -18332)) {
			// The vertex and the four normals change together, since the normals of sides 1 and 2
			// must fit the new corner.
			v = {-53859726, -59927743, 23034586};
			*n[0] = {56123, -27725, -19401};
			*n[1] = {49910, -33946, -25525};
			*n[2] = {60903, -18371, -15753};
			*n[3] = {57004, -26385, -18688};
		}
	}
}

// Reads one record of variable length: a common head, then a part chosen by movement type, one by
// control type and one by render type, in that order. Types without a part of their own add no
// bytes. Each read must match the layout exactly, because the next record starts where this one
// stops.
void read_object(object *obj, PHYSFS_File *f, int version)
{
	// Fields that the record does not store start at zero; those where zero would be a real index
	// are set to -1 by hand.
	std::memset(obj, 0, sizeof *obj);
	obj->attached_obj = -1;
	obj->type = static_cast<uint8_t>(PHYSFSX_readByte(f));
	obj->id = static_cast<uint8_t>(PHYSFSX_readByte(f));
	obj->control_type = static_cast<uint8_t>(PHYSFSX_readByte(f));
	obj->movement_type = static_cast<uint8_t>(PHYSFSX_readByte(f));
	obj->render_type = static_cast<uint8_t>(PHYSFSX_readByte(f));
	obj->flags = static_cast<uint8_t>(PHYSFSX_readByte(f));
	obj->segnum = PHYSFSX_readShort(f);
	obj->attached_obj = -1;
	PHYSFSX_readVector(f, obj->pos);
	read_matrix_rows(f, obj->orient);
	obj->size = PHYSFSX_readFix(f);
	obj->shields = PHYSFSX_readFix(f);
	PHYSFSX_readVector(f, obj->last_pos);
	obj->contains_type = PHYSFSX_readByte(f);
	obj->contains_id = PHYSFSX_readByte(f);
	obj->contains_count = PHYSFSX_readByte(f);

	switch (obj->movement_type) {
	case MT_PHYSICS: {
		physics_info &p = obj->mtype.phys_info;
		PHYSFSX_readVector(f, p.velocity);
		PHYSFSX_readVector(f, p.thrust);
		p.mass = PHYSFSX_readFix(f);
		p.drag = PHYSFSX_readFix(f);
		p.brakes = PHYSFSX_readFix(f);
		PHYSFSX_readVector(f, p.rotvel);
		PHYSFSX_readVector(f, p.rotthrust);
		p.turnroll = PHYSFSX_readFixAng(f);
		p.flags = static_cast<uint16_t>(PHYSFSX_readShort(f));
		break;
	}
	case MT_SPINNING:
		PHYSFSX_readVector(f, obj->mtype.spin_rate);
		break;
	default:
		break;
	}

	switch (obj->control_type) {
	case CT_AI: {
		ai_static &ai = obj->ctype.ai_info;
		ai.behavior = static_cast<uint8_t>(PHYSFSX_readByte(f));
		// The order of this list is the order of the bytes in the file, not that of the structure.
		int8_t *flags[11] = {&ai.current_gun, &ai.current_state, &ai.goal_state, &ai.path_dir,     &ai.ai_flags,   &ai.goal_side,
		                     &ai.cloaked,     &ai.skip_ai_count, &ai.remote_owner, &ai.remote_slot, &ai.multi_anger};
		for (int8_t *b : flags)
			*b = PHYSFSX_readByte(f);
		ai.hide_segment = PHYSFSX_readShort(f);
		ai.hide_index = PHYSFSX_readShort(f);
		ai.path_length = PHYSFSX_readShort(f);
		ai.cur_path_index = static_cast<int8_t>(PHYSFSX_readShort(f));
		// Versions 22 to 25 carry two more shorts here, which must be consumed to keep the rest of
		// the record aligned.
		if (version <= 25) {
			PHYSFSX_readShort(f);  // the follow path's start and end segments, not used
			PHYSFSX_readShort(f);
		}
		// Zero would name weapon 0; -1 means none.
		ai.threat_weapon_num = -1;
		break;
	}
	case CT_EXPLOSION: {
		explosion_info &e = obj->ctype.expl_info;
		e.spawn_time = PHYSFSX_readFix(f);
		e.delete_time = PHYSFSX_readFix(f);
		e.delete_objnum = PHYSFSX_readShort(f);
		// Object 0 is a real object, so empty links have to be -1.
		e.attach_parent = e.prev_attach = e.next_attach = -1;
		break;
	}
	case CT_WEAPON: {
		laser_info &l = obj->ctype.laser_info;
		l.parent_type = PHYSFSX_readShort(f);
		l.parent_num = PHYSFSX_readShort(f);
		l.parent_signature = PHYSFSX_readInt(f);
		break;
	}
	case CT_LIGHT:
		obj->ctype.light_info.intensity = PHYSFSX_readFix(f);
		break;
	case CT_POWERUP: {
		powerup_info &p = obj->ctype.powerup_info;
		// The count is in the file only from version 25 on; before that nothing is read and one is
		// assumed.
		p.count = version >= 25 ? PHYSFSX_readInt(f) : 1;
		// Counts the stored value does not decide.
		for (int id : VULCAN_AMMO_POWERUPS)
			if (obj->id == id)
				p.count = VULCAN_AMMO_COUNT;
		if (obj->id == FLAG_POWERUP)
			p.count = F1_0;
		break;
	}
	default:
		break;
	}

	switch (obj->render_type) {
	case RT_POLYOBJ:
	case RT_MORPH: {
		polyobj_info &p = obj->rtype.pobj_info;
		p.model_num = PHYSFSX_readInt(f);
		for (vms_angles &a : p.anim_angles)
			PHYSFSX_readAngleVec(f, a);
		p.subobj_flags = PHYSFSX_readInt(f);
		p.tmap_override = PHYSFSX_readInt(f);
		p.alt_textures = 0;
		break;
	}
	case RT_FIREBALL:
	case RT_HOSTAGE:
	case RT_POWERUP:
	case RT_WEAPON_VCLIP: {
		vclip_info &v = obj->rtype.vclip_info;
		v.vclip_num = PHYSFSX_readInt(f);
		v.frametime = PHYSFSX_readFix(f);
		v.framenum = static_cast<uint8_t>(PHYSFSX_readByte(f));
		break;
	}
	default:
		break;
	}
}

// Replaces what the file says with what the loaded tables say, and counts robots and player
// starts. It needs the model names of the level, a robot table that is not empty and counters
// reset for this load. The id is brought into range before it indexes a table.
void verify_object(object *obj)
{
	obj->lifeleft = IMMORTAL_TIME;

	if (obj->type == OBJ_ROBOT) {
		++Gamesave_num_org_robots;
		// With 66 robot types, id 70 becomes 4.
		if (obj->id >= N_robot_types)
			obj->id = static_cast<uint8_t>(obj->id % N_robot_types);
		const robot_info &ri = Robot_info[obj->id];
		if (obj->render_type == RT_POLYOBJ) {
			obj->rtype.pobj_info.model_num = ri.model_num;
			// A model number out of range leaves the size alone here; keep_after_repair then frees
			// the object.
			if (ri.model_num >= 0 && ri.model_num < N_polygon_models)
				obj->size = Polygon_models[ri.model_num].rad;
		}
		if (obj->id == ROBOT_WITHOUT_MOVEMENT)
			obj->movement_type = MT_NONE;
		else if (obj->movement_type == MT_PHYSICS) {
			obj->mtype.phys_info.mass = ri.mass;
			obj->mtype.phys_info.drag = ri.drag;
		}
		// Robots leave before the name lookup below, as their model number already comes from the
		// robot table.
		return;
	}

	if (obj->render_type == RT_POLYOBJ) {
		const int n = obj->rtype.pobj_info.model_num;
		// The number in the file counts in the level's own name list. If entry 3 there is the name
		// at Pof_names[12], the model becomes 12. Without a matching name the number stays and is
		// only range-checked later.
		if (n >= 0 && n < N_save_pof_names)
			for (int i = 0; i < N_polygon_models; ++i)
				if (!strcasecmp(Pof_names[i], Save_pof_names[n])) {
					obj->rtype.pobj_info.model_num = i;
					break;
				}
	}

	switch (obj->type) {
	case OBJ_POWERUP:
		if (obj->id >= N_powerup_types)
			obj->id = 0;
		obj->control_type = CT_POWERUP;
		obj->size = Powerup_info[obj->id].size;
		obj->ctype.powerup_info.creation_time = 0;
		// Network games tally the powerups of the level. A four-pack adds 4 to the entry of the id
		// just below its own, a single one adds 1 to its own entry. load_level zeroes both tables
		// first, because this only adds.
		if (Game_mode & GAME_MODE_NETWORK) {
			const int id = obj->id;
			const int counted = multi_powerup_is_4pack(id) ? id - 1 : id;
			const int n = multi_powerup_is_4pack(id) ? 4 : 1;
			if (counted >= 0 && counted < MAX_POWERUP_TYPES_IN_MINE) {
				PowerupsInMine[counted] = static_cast<uint8_t>(PowerupsInMine[counted] + n);
				MaxPowerupsAllowed[counted] = static_cast<uint8_t>(MaxPowerupsAllowed[counted] + n);
			}
		}
		break;
	case OBJ_WEAPON:
		if (obj->id >= N_weapon_types)
			obj->id = 0;
		if (obj->id == WEAPON_WITH_OWN_MODEL) {
			const weapon_info &wi = Weapon_info[obj->id];
			obj->mtype.phys_info.mass = wi.mass;
			obj->mtype.phys_info.drag = wi.drag;
			obj->mtype.phys_info.flags |= PF_FREE_SPINNING;
			obj->rtype.pobj_info.model_num = wi.model_num;
			if (wi.model_num >= 0 && wi.model_num < N_polygon_models)
				obj->size = Polygon_models[wi.model_num].rad;
		}
		break;
	case OBJ_CNTRLCEN:
		obj->render_type = RT_POLYOBJ;
		obj->control_type = CT_CNTRLCEN;
		// Levels up to version 1 get reactor 0 with its model, whatever id is stored.
		if (Gamesave_current_version <= 1) {
			obj->id = 0;
			obj->rtype.pobj_info.model_num = Reactors[0].model_num;
		}
		break;
	case OBJ_PLAYER:
		if (obj == ConsoleObject)
			init_player_object();
		else if (obj->render_type == RT_POLYOBJ)
			obj->rtype.pobj_info.model_num = Player_ship->model_num;
		// An orthonormal orientation from its forward and up rows.
		{
			// Both rows are copied because the call writes into the very matrix they come from.
			const vms_vector fvec = obj->orient.fvec, uvec = obj->orient.uvec;
			vm_vector_2_matrix(obj->orient, fvec, &uvec, nullptr);
		}
		// Starts are numbered from 0 in the order they stand in the file.
		obj->id = static_cast<uint8_t>(Gamesave_num_players++);
		break;
	case OBJ_HOSTAGE:
		obj->render_type = RT_HOSTAGE;
		obj->control_type = CT_POWERUP;
		break;
	default:
		break;
	}
}

// Reads in file order: header, level name, model names, objects, walls, triggers, reactor sides,
// robot makers, lights. Nothing is linked until all of them are accepted, and each refusal after
// the objects were read empties the object table again.
int load_game_data(PHYSFS_File *fp)
{
	const int signature = PHYSFSX_readShort(fp);
	const int version = PHYSFSX_readShort(fp);
	if (signature != GAMEDATA_SIGNATURE || version < GAMEDATA_MIN_VERSION) {
		con_printf(CON_URGENT, "%s: game data refused: signature %d version %d\n", file(), signature, version);
		return -1;
	}
	skip(fp, 31);
	const int object_offset = PHYSFSX_readInt(fp);
	const int object_count = PHYSFSX_readInt(fp);
	skip(fp, 8);
	const int wall_count = PHYSFSX_readInt(fp);
	skip(fp, 20);
	const int trigger_count = PHYSFSX_readInt(fp);
	skip(fp, 24);
	PHYSFSX_readInt(fp);  // not used
	skip(fp, 4);
	const int matcen_count = PHYSFSX_readInt(fp);
	skip(fp, 4);
	int dl_count = 0, delta_count = 0;
	// The header takes 119 bytes up to here, counted from the signature; from version 29 on, 24
	// more hold the two light counts.
	if (version >= 29) {
		skip(fp, 4);
		dl_count = PHYSFSX_readInt(fp);
		skip(fp, 8);
		delta_count = PHYSFSX_readInt(fp);
		skip(fp, 4);
	}

	if (version >= 31) {
		PHYSFSX_fgets(Current_level_name, sizeof Current_level_name, fp);
	} else {
		// At most 35 characters and the terminator: a name without one ends after 35.
		int n = 0;
		for (int i = 0; i < LEVEL_NAME_LEN; ++i) {
			const char c = PHYSFSX_readByte(fp);
			if (!c)
				break;
			if (n < LEVEL_NAME_LEN - 1)
				Current_level_name[n++] = c;
		}
		Current_level_name[n] = 0;
	}

	int pofs = PHYSFSX_readShort(fp);
	if (pofs == POF_COUNT_NONE_1 || pofs == POF_COUNT_NONE_2)
		pofs = 0;
	else if (!count_fits("model-file name", pofs, MAX_POLYGON_MODELS))
		return -1;
	// Must be set before the objects are read, since verify_object looks names up with it.
	N_save_pof_names = pofs;
	for (int i = 0; i < pofs; ++i) {
		PHYSFSX_readByteArray(fp, reinterpret_cast<uint8_t *>(Save_pof_names[i]), POF_NAME_LENGTH + 1);
		// The string comparison in verify_object needs an end even when the stored bytes have
		// none.
		Save_pof_names[i][POF_NAME_LENGTH] = 0;
	}

	// All counts are checked before the first object is read, so a refusal here leaves the object
	// table untouched.
	if (!count_fits("object", object_count, MAX_OBJECTS) || !count_fits("wall", wall_count, MAX_WALLS) ||
	    !count_fits("trigger", trigger_count, MAX_TRIGGERS) || !count_fits("robot maker", matcen_count, MAX_ROBOT_CENTERS) ||
	    !count_fits("light source", dl_count, MAX_DL_INDICES) || !count_fits("delta light", delta_count, MAX_DELTA_LIGHTS))
		return -1;

	// verify_object only increments these, so they would otherwise carry over from the level
	// before.
	Gamesave_num_org_robots = 0;
	Gamesave_num_players = 0;
	// A negative offset means a level without objects, whatever its count says.
	const int objects_read = object_offset >= 0 ? object_count : 0;
	if (object_offset >= 0)
		read_objects(fp, object_offset, object_count, version);
	for (int i = 0; i < objects_read; ++i)
		if (Objects[i].type != OBJ_NONE && !valid_control_type(Objects[i].control_type)) {
			con_printf(CON_URGENT, "%s: game data refused: object %d: control type %d\n", file(), i, Objects[i].control_type);
			reset_objects(0);
			return -1;
		}

	// The readers run left to right in stream order and the first failure stops the rest.
	if (!read_walls(fp, wall_count) || !read_triggers(fp, trigger_count, version) || !read_reactor_triggers(fp) ||
	    !read_robot_makers(fp, matcen_count, version)) {
		reset_objects(0);
		return -1;
	}
	if (version >= 29) {
		if (!read_lights(fp, dl_count, delta_count)) {
			reset_objects(0);
			return -1;
		}
	} else {
		// Older levels have no light records, so the counts of the previous level must go.
		Num_static_lights = 0;
		Num_delta_lights = 0;
	}

	link_objects(objects_read);
	apply_wall_clips();
	reset_walls();
	Num_open_doors = 0;
	// Needs the walls, the triggers and the cleaned wall numbers of the sides.
	set_controlling_triggers();
	fix_object_segs();
	return 0;
}

int load_level(const char *filename_passed)
{
	Slide_segs_computed = 0;
	if (Game_mode & GAME_MODE_NETWORK) {
		std::fill(std::begin(PowerupsInMine), std::end(PowerupsInMine), 0);
		std::fill(std::begin(MaxPowerupsAllowed), std::end(MaxPowerupsAllowed), 0);
	}

	char filename[PATH_MAX_Q];
	std::snprintf(filename, sizeof filename, "%s", filename_passed);
	// The name is tried as given first, then under missions/.
	if (!PHYSFSX_exists(filename, 1))
		std::snprintf(filename, sizeof filename, "missions/%s", filename_passed);
	PHYSFSX_file f(PHYSFSX_openReadBuffered(filename));
	if (!f)
		Error("Can't open file <%s>\n", filename);
	// Set as soon as the file is open, because the messages that follow take the name from here.
	std::snprintf(Gamesave_current_filename, sizeof Gamesave_current_filename, "%s", filename);
	PHYSFS_File *fp = f.get();

	PHYSFSX_readInt(fp);  // signature: any value
	Gamesave_current_version = PHYSFSX_readInt(fp);
	const int version = Gamesave_current_version;
	const int minedata_offset = PHYSFSX_readInt(fp);
	const int gamedata_offset = PHYSFSX_readInt(fp);
	if (version >= 8) {
		PHYSFSX_readInt(fp);
		PHYSFSX_readShort(fp);
		PHYSFSX_readByte(fp);
	}
	// Header fields depend on the version: up to 4 there is one extra integer here, and 8 adds
	// seven bytes just above.
	if (version <= 4)
		PHYSFSX_readInt(fp);
	std::snprintf(Current_level_palette, sizeof Current_level_palette, "%s", DEFAULT_PALETTE);
	if (version >= 2) {
		char palette[POF_NAME_LENGTH + 1] = "";
		PHYSFSX_fgets(palette, sizeof palette, fp);
		if (palette[0])
			std::snprintf(Current_level_palette, sizeof Current_level_palette, "%s", palette);
	}
	// Older files store neither value: the countdown is then 30, and -1 leaves the strength to be
	// chosen by level.
	Base_control_center_explosion_time = version >= 3 ? PHYSFSX_readInt(fp) : 30;
	Reactor_strength = version >= 4 ? PHYSFSX_readInt(fp) : -1;
	// Kept where the countdown and the reactor's shields fit in fix; any negative strength
	// means by level.
	if (Base_control_center_explosion_time < 0 || Base_control_center_explosion_time > MAX_CONTROLCEN_EXPLOSION_TIME) {
		con_printf(CON_URGENT, "%s: countdown time %d kept within 0 to %d\n", file(), Base_control_center_explosion_time,
		           MAX_CONTROLCEN_EXPLOSION_TIME);
		Base_control_center_explosion_time = std::clamp(Base_control_center_explosion_time, 0, MAX_CONTROLCEN_EXPLOSION_TIME);
	}
	if (Reactor_strength < -1 || Reactor_strength > MAX_REACTOR_STRENGTH) {
		con_printf(CON_URGENT, "%s: reactor strength %d kept within -1 to %d\n", file(), Reactor_strength,
		           MAX_REACTOR_STRENGTH);
		Reactor_strength = Reactor_strength < 0 ? -1 : MAX_REACTOR_STRENGTH;
	}
	// Zeroed first, so older levels and the refusal below both end with no flickering lights.
	Num_flickering_lights = 0;
	if (version >= 7) {
		const int n = PHYSFSX_readInt(fp);
		if (n < 0 || n > MAX_FLICKERING_LIGHTS) {
			con_printf(CON_URGENT, "%s: level refused: flickering light count %d is not 0 to %d\n", file(), n,
			           MAX_FLICKERING_LIGHTS);
			return 2;
		}
		for (int i = 0; i < n; ++i)
			flickering_light_read(&Flickering_lights[i], fp);
		Num_flickering_lights = n;
	}
	// Levels below version 6 return to segment 0 with an identity orientation.
	Secret_return_segment = 0;
	Secret_return_orient = vmd_identity_matrix;
	if (version >= 6) {
		Secret_return_segment = PHYSFSX_readInt(fp);
		// Stored right, forward, up.
		PHYSFSX_readVector(fp, Secret_return_orient.rvec);
		PHYSFSX_readVector(fp, Secret_return_orient.fvec);
		PHYSFSX_readVector(fp, Secret_return_orient.uvec);
	}

	// Stays -1 when the seek fails, so a bad offset and a refused mine leave by the same return.
	int mine_err = -1;
	if (PHYSFSX_fseek(fp, minedata_offset, 0))
		con_printf(CON_URGENT, "%s: mine refused: its offset %d lies outside the file\n", file(), minedata_offset);
	else
		mine_err = load_mine_data_compiled(fp);
	apply_level_fixups(PHYSFS_fileLength(fp));
	if (mine_err == -1)
		return 2;

	// Flickering lights name sides of the mine: one that names none is dropped.
	int kept = 0;
	// The list is compacted in place: kept is at most i, so no unread entry is overwritten. If
	// light 1 of three is bad, light 2 moves to slot 1 and the count becomes 2. The check has to
	// wait until the mine is read.
	for (int i = 0; i < Num_flickering_lights; ++i) {
		const flickering_light &fl = Flickering_lights[i];
		if (side_exists(fl.segnum, fl.sidenum))
			Flickering_lights[kept++] = fl;
		else
			con_printf(CON_URGENT, "%s: flickering light %d: segment %d side %d is not in the mine; dropped\n", file(), i,
			           fl.segnum, fl.sidenum);
	}
	Num_flickering_lights = kept;

	if (PHYSFSX_fseek(fp, gamedata_offset, 0)) {
		con_printf(CON_URGENT, "%s: game data refused: its offset %d lies outside the file\n", file(), gamedata_offset);
		return 3;
	}
	if (load_game_data(fp) == -1)
		return 3;
	f.reset();
	// Comes last because it looks through sides by their walls, which the game-data section has
	// just supplied.
	set_ambient_sound_flags();
	return 0;
}
