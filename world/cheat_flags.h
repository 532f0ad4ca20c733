#pragma once
// The cheat flags: 0 off, 1 on, all off at program start. Every layer of the game reads a few
// of them.
#include <cstdint>

struct cheat_flags {
	int32_t outlines;           // segment outlines drawn
	int32_t weightless;         // switches gravity_on
	int32_t enabled;            // cheats were used in this game
	int32_t punishment;
	int32_t all_weapons;
	int32_t all_keys;
	int32_t unused6, unused7;
	int32_t invulnerable;
	int32_t full_shields;
	int32_t destroy_award_exit;
	int32_t exit_path;
	int32_t level_warp;
	int32_t full_map;
	int32_t ghostphysics;       // the local ship passes walls that have a neighbour
	int32_t rapidfire;
	int32_t bouncyfire;
	int32_t turbo;
	int32_t robots_hold_fire;
	int32_t kill_robots;
	int32_t robots_kill_robots;
	int32_t ramming;
	int32_t buddy_clone;
	int32_t buddy_angry;
	int32_t warped_vertices;
	int32_t self_destruct;
};
static_assert(sizeof(cheat_flags) == 26 * 4);

extern cheat_flags cheats;
