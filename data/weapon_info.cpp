/*
 * Reads weapon records in file order and fills in the fields that older files do not store. The
 * file version decides this once for the whole call, and each such field then either takes its
 * value from the file or gets a default without moving the file position.
 */
#include "data/weapon_info.h"

#include "util/physfsx.h"

weapon_info Weapon_info[MAX_WEAPON_TYPES];
int N_weapon_types = 0;

// Older files lack the child types; these are the types that had children then.
static int8_t default_child_weapon(int type)
{
	switch (type) {
	case 17:
		return 19;
	case 38:
		return 47;
	default:
		return -1;
	}
}

int weapon_info_read_n(weapon_info *wi, int n, PHYSFS_File *fp, int file_version)
{
	// Reading these fields from a version 2 file would take bytes of the following fields and
	// shift the rest of the table.
	const bool late_fields = file_version > 2;
	for (int i = 0; i < n; ++i) {
		weapon_info &w = wi[i];
		w.render_type = PHYSFSX_readByte(fp);
		w.persistent = PHYSFSX_readByte(fp);
		w.model_num = PHYSFSX_readShort(fp);
		w.inner_model_num = PHYSFSX_readShort(fp);
		w.muzzle_vclip = PHYSFSX_readByte(fp);
		w.robot_hit_vclip = PHYSFSX_readByte(fp);
		w.fire_sound = PHYSFSX_readShort(fp);
		w.wall_hit_vclip = PHYSFSX_readByte(fp);
		w.shots_per_firing = PHYSFSX_readByte(fp);
		w.robot_hit_sound = PHYSFSX_readShort(fp);
		w.ammo_cost = PHYSFSX_readByte(fp);
		w.flight_vclip = PHYSFSX_readByte(fp);
		w.wall_hit_sound = PHYSFSX_readShort(fp);
		w.shootable = PHYSFSX_readByte(fp);
		w.is_material = PHYSFSX_readByte(fp);
		w.bounce = PHYSFSX_readByte(fp);
		w.homing = PHYSFSX_readByte(fp);
		// Kept unsigned, because 128 would turn into -128 in a signed byte.
		w.speed_variance = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		w.weapon_flags = static_cast<uint8_t>(PHYSFSX_readByte(fp));
		w.blast_shock = PHYSFSX_readByte(fp);
		w.trail_size = PHYSFSX_readByte(fp);
		// The position in the array serves as the weapon type here, so an older file's record 17
		// gets child 19.
		w.child_weapon = late_fields ? PHYSFSX_readByte(fp) : default_child_weapon(i);
		w.energy_cost = PHYSFSX_readFix(fp);
		w.refire_time = PHYSFSX_readFix(fp);
		// F1_0 is 1.0 in fixed point, which leaves a scaled value unchanged.
		w.net_damage_scale = late_fields ? PHYSFSX_readFix(fp) : F1_0;
		w.blob_bitmap = bitmap_index_read(fp);
		w.blob_size = PHYSFSX_readFix(fp);
		w.muzzle_size = PHYSFSX_readFix(fp);
		w.impact_size = PHYSFSX_readFix(fp);
		for (fix &s : w.strength)
			s = PHYSFSX_readFix(fp);
		for (fix &s : w.speed)
			s = PHYSFSX_readFix(fp);
		w.mass = PHYSFSX_readFix(fp);
		w.drag = PHYSFSX_readFix(fp);
		w.thrust = PHYSFSX_readFix(fp);
		w.length_to_width = PHYSFSX_readFix(fp);
		w.light = PHYSFSX_readFix(fp);
		w.lifetime = PHYSFSX_readFix(fp);
		w.blast_radius = PHYSFSX_readFix(fp);
		w.picture = bitmap_index_read(fp);
		// The fallback copies the picture read just before, so this has to stay after it.
		w.hires_picture = late_fields ? bitmap_index_read(fp) : w.picture;
	}
	return n;
}
