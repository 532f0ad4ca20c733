#pragma once
// Saved games: the stored forms of players and objects, and the game id of the cooperative game
// last saved or restored.
#include <cstddef>
#include <cstdint>

#include "combat/weapon.h"
#include "math/fix.h"
#include "world/object.h"

#pragma pack(push, 1)
// A player in a saved game, 142 bytes, packed, in the byte order of the machine that saved it.
struct player_rw {
	char callsign[9];
	uint8_t net_address[6];
	uint8_t connected;
	int32_t objnum;
	int32_t n_packets_got;
	int32_t n_packets_sent;
	uint32_t flags;
	fix energy;
	fix shields;
	uint8_t lives;
	int8_t level;
	uint8_t laser_level;
	int8_t starting_level;
	int16_t killer_objnum;
	uint16_t primary_weapon_flags;
	uint16_t secondary_weapon_flags;
	uint16_t primary_ammo[MAX_PRIMARY_WEAPONS];
	uint16_t secondary_ammo[MAX_SECONDARY_WEAPONS];
	uint16_t pad;
	int32_t last_score;
	int32_t score;
	fix time_level;
	fix time_total;
	fix cloak_time;
	fix invulnerable_time;
	// Ships destroyed, robots destroyed and hostages: by level and in total.
	int16_t counters[9];
	uint8_t hostages_on_board;
	uint8_t hostages_level;
	fix homing_object_dist;
	int8_t hours_level;
	int8_t hours_total;
};
#pragma pack(pop)

static_assert(sizeof(player_rw) == 142);
static_assert(offsetof(player_rw, objnum) == 16 && offsetof(player_rw, killer_objnum) == 44 &&
              offsetof(player_rw, last_score) == 92 && offsetof(player_rw, counters) == 116 &&
              offsetof(player_rw, homing_object_dist) == 136);

// Saving and restoring from the in-game keys; refused (0) until saved games are built.
int state_save_all(int secret_save, const char *filename_override, int blind_save);
int state_restore_all(int in_game, int secret_restore, const char *filename_override);

struct object;
struct player;

// The game id of the cooperative game last saved or restored; 0 at start-up.
extern uint32_t state_game_id;

// Fill a zeroed stored record from a live one and back. Weapon and powerup creation times and
// the player's cloak and invulnerability starts are stored relative to now, never older than
// -18000.0 s; a robot's dying start relative to now without a bound (0: not dying). Reading
// widens the stored values by their sign. What the stored form lacks (the skarned byte, the
// cameras' target, the weapon's list of objects hit beyond the last) keeps its value, except
// that a weapon's list of objects hit holds just its last hit object.
void state_object_to_object_rw(const object *obj, object_rw *rw);
void state_object_rw_to_object(const object_rw *rw, object *obj);
void state_player_to_player_rw(const player *pl, player_rw *rw);
void state_player_rw_to_player(const player_rw *rw, player *pl);

// Fills the saved games' entries of front_hooks (game/front_hooks.h); once at start-up.
void state_install_hooks();
