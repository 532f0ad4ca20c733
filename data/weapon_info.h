#pragma once
// Weapon types: what the game data file says about each kind of shot.
#include <physfs.h>

#include <cstdint>

#include "data/piggy.h"
#include "math/fix.h"

constexpr int MAX_WEAPON_TYPES = 70;
// Difficulty levels, which some values depend on.
constexpr int NDL = 5;

struct weapon_info {
	int8_t render_type;  // -1 none, 0 plain laser, 1 blob, 2 polygon model, 3 clip
	int8_t persistent;   // passes through what it hits
	int16_t model_num;
	int16_t inner_model_num;
	int8_t muzzle_vclip;
	int8_t robot_hit_vclip;
	int16_t fire_sound;
	int8_t wall_hit_vclip;
	int8_t shots_per_firing;
	int16_t robot_hit_sound;
	int8_t ammo_cost;
	int8_t flight_vclip;
	int16_t wall_hit_sound;
	int8_t shootable;
	int8_t is_material;
	int8_t bounce;  // 1 bounces, 2 bounces twice
	int8_t homing;
	uint8_t speed_variance;  // in 1/128 of the speed; 128 none
	uint8_t weapon_flags;    // bit 1: placeable
	int8_t blast_shock;
	int8_t trail_size;
	int8_t child_weapon;  // -1 none
	fix energy_cost;
	fix refire_time;
	fix net_damage_scale;
	bitmap_index blob_bitmap;
	fix blob_size;
	fix muzzle_size;
	fix impact_size;
	fix strength[NDL];
	fix speed[NDL];
	fix mass;
	fix drag;
	fix thrust;
	fix length_to_width;
	fix light;
	fix lifetime;
	fix blast_radius;
	bitmap_index picture;
	bitmap_index hires_picture;
};

// The weapon types and how many are in use.
extern weapon_info Weapon_info[MAX_WEAPON_TYPES];
extern int N_weapon_types;

// Reads n records laid out as in a game data file of that version; wi[0] is weapon type 0,
// which matters for the values files of version 2 and below lack. Returns n; a short read is
// fatal.
int weapon_info_read_n(weapon_info *wi, int n, PHYSFS_File *fp, int file_version);
