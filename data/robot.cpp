/*
 * Loads robot records and animation joints, and finds or builds the joint lists that pose a robot.
 * A record holds just a count and an offset per list; the joints themselves share Robot_joints, in
 * use up to N_robot_joints. The two readers leave the global counts to the caller, and lookups
 * find nothing until N_robot_joints is set, whereas robot_set_angles advances it itself.
 */
#include "data/robot.h"

#include "util/console.h"
#include "util/error.h"
#include "util/physfsx.h"

robot_info Robot_info[MAX_ROBOT_TYPES];
int N_robot_types = 0;
jointpos Robot_joints[MAX_ROBOT_JOINTS];
int N_robot_joints = 0;

static void read_fixes(PHYSFS_File *fp, fix *p)
{
	for (int i = 0; i < NDL; ++i)
		p[i] = PHYSFSX_readFix(fp);
}

// Counts that index the record's own arrays stay within them.
static void keep_guns_in_range(robot_info &r, int type)
{
	// n_guns is also the index of the body's row in anim_states, which has MAX_GUNS + 1 rows, so 8
	// is the highest usable value.
	if (r.n_guns > MAX_GUNS) {
		con_printf(CON_URGENT, "Robot type %d with %d guns: at most %d are kept\n", type, r.n_guns, MAX_GUNS);
		r.n_guns = MAX_GUNS;
	}
	for (uint8_t &m : r.gun_submodels)
		if (m >= MAX_SUBMODELS) {
			con_printf(CON_URGENT, "Robot type %d has a gun on sub-model %d: placed on the body\n", type, m);
			m = 0;
		}
}

int robot_info_read_n(robot_info *ri, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		robot_info &r = ri[i];
		r.model_num = PHYSFSX_readInt(fp);
		for (vms_vector &v : r.gun_points)
			PHYSFSX_readVector(fp, v);
		PHYSFSX_readByteArray(fp, r.gun_submodels, MAX_GUNS);
		r.exp1_vclip_num = PHYSFSX_readShort(fp);
		r.exp1_sound_num = PHYSFSX_readShort(fp);
		r.exp2_vclip_num = PHYSFSX_readShort(fp);
		r.exp2_sound_num = PHYSFSX_readShort(fp);
		r.weapon_type = PHYSFSX_readByte(fp);
		r.weapon_type2 = PHYSFSX_readByte(fp);
		r.n_guns = PHYSFSX_readByte(fp);
		r.contains_id = PHYSFSX_readByte(fp);
		r.contains_count = PHYSFSX_readByte(fp);
		r.contains_prob = PHYSFSX_readByte(fp);
		r.contains_type = PHYSFSX_readByte(fp);
		r.kamikaze = PHYSFSX_readByte(fp);
		r.score_value = PHYSFSX_readShort(fp);
		r.badass = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.energy_drain = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.lighting = PHYSFSX_readFix(fp);
		r.strength = PHYSFSX_readFix(fp);
		r.mass = PHYSFSX_readFix(fp);
		r.drag = PHYSFSX_readFix(fp);
		read_fixes(fp, r.field_of_view);
		read_fixes(fp, r.firing_wait);
		read_fixes(fp, r.firing_wait2);
		read_fixes(fp, r.turn_time);
		read_fixes(fp, r.max_speed);
		read_fixes(fp, r.circle_distance);
		PHYSFSX_readByteArray(fp, reinterpret_cast<uint8_t *>(r.rapidfire_count), NDL);
		PHYSFSX_readByteArray(fp, reinterpret_cast<uint8_t *>(r.evade_speed), NDL);
		r.cloak_type = PHYSFSX_readByte(fp);
		r.attack_type = PHYSFSX_readByte(fp);
		r.see_sound = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.attack_sound = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.claw_sound = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.taunt_sound = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.boss_flag = PHYSFSX_readByte(fp);
		r.companion = PHYSFSX_readByte(fp);
		r.smart_blobs = PHYSFSX_readByte(fp);
		r.energy_blobs = PHYSFSX_readByte(fp);
		r.thief = PHYSFSX_readByte(fp);
		r.pursuit = PHYSFSX_readByte(fp);
		r.lightcast = PHYSFSX_readByte(fp);
		r.death_roll = PHYSFSX_readByte(fp);
		r.flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		PHYSFSX_readByteArray(fp, r.pad, 3);
		r.deathroll_sound = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.glow = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.behavior = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		r.aim = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		// All nine rows are stored even for a robot with fewer guns; skipping the unused ones
		// would shift every later read.
		for (auto &row : r.anim_states)
			for (jointlist &j : row) {
				j.n_joints = PHYSFSX_readShort(fp);
				j.offset = PHYSFSX_readShort(fp);
			}
		r.always_0xabcd = PHYSFSX_readInt(fp);
		keep_guns_in_range(r, i);
		// Flags 21 to 28 give kinds 0 to 7; 29 falls past the tables and is logged, but the flag
		// stays as read.
		if (boss_kind_of(r.boss_flag) == BOSS_KIND_OUTSIDE)
			con_printf(CON_NORMAL, "robot type %d: boss flag %d names no boss kind; a boss without a spot that spews nothing\n",
			           i, r.boss_flag);
	}
	return n;
}

int jointpos_read_n(jointpos *jp, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		jp[i].jointnum = PHYSFSX_readShort(fp);
		jp[i].angles.p = PHYSFSX_readShort(fp);
		jp[i].angles.b = PHYSFSX_readShort(fp);
		jp[i].angles.h = PHYSFSX_readShort(fp);
	}
	return n;
}

int robot_get_anim_state(jointpos **jp_list_ptr, int robot_type, int gun_num, int state)
{
	*jp_list_ptr = Robot_joints;
	// gun_num may equal MAX_GUNS, the body's row when all guns are used. On refusal the pointer
	// still holds the table's start.
	if (robot_type < 0 || robot_type >= MAX_ROBOT_TYPES || gun_num < 0 || gun_num > MAX_GUNS || state < 0 ||
	    state >= N_ANIM_STATES)
		return 0;
	const jointlist &j = Robot_info[robot_type].anim_states[gun_num][state];
	// The sum is an int, so 16-bit values cannot wrap. With 1000 joints in use, offset 998 passes
	// with 2 joints and counts as none with 3.
	if (j.n_joints <= 0 || j.offset < 0 || j.offset + j.n_joints > N_robot_joints)
		return 0;
	*jp_list_ptr = &Robot_joints[j.offset];
	return j.n_joints;
}

// Gives each sub-model but the body one row, then writes each row's joints state by state. n_guns
// and gun_submodels must be set first. Ten sub-models and five states add 9 * 5 = 45 entries; a
// second call for the same type appends new lists and leaves the old entries unused.
void robot_set_angles(robot_info *r, const polymodel *pm, const vms_angles angs[N_ANIM_STATES][MAX_SUBMODELS])
{
	const int n_models = pm->n_models < MAX_SUBMODELS ? pm->n_models : MAX_SUBMODELS;
	const int n_guns = r->n_guns < MAX_GUNS ? r->n_guns : MAX_GUNS;
	int row_of[MAX_SUBMODELS];
	for (int m = 0; m < n_models; ++m)
		row_of[m] = n_guns;
	// Sub-model 0 matches no row, so it gets no joint.
	row_of[0] = -1;
	for (int g = 0; g < n_guns; ++g) {
		int m = r->gun_submodels[g];
		// Climbs from the gun towards the body, claiming each sub-model passed. A later gun takes
		// over shared parents: with gun 0 on 3, gun 1 on 4 and both under 1, sub-model 1 ends in
		// row 1. The step limit ends a parent chain that loops.
		for (int steps = 0; m != 0 && m < n_models && steps < MAX_SUBMODELS; ++steps) {
			row_of[m] = g;
			m = pm->submodel_parents[m];
		}
	}
	for (int row = 0; row <= n_guns; ++row)
		for (int state = 0; state < N_ANIM_STATES; ++state) {
			jointlist &j = r->anim_states[row][state];
			j.n_joints = 0;
			j.offset = static_cast<int16_t>(N_robot_joints);
			for (int m = 0; m < n_models; ++m) {
				if (row_of[m] != row)
					continue;
				if (N_robot_joints >= MAX_ROBOT_JOINTS)
					Error("Too many robot joints.  Max is %d.", MAX_ROBOT_JOINTS);
				Robot_joints[N_robot_joints++] = {static_cast<int16_t>(m), angs[state][m]};
				++j.n_joints;
			}
		}
}
