#pragma once
// Powerups and drops: powerup objects spin through their clip until a player flies into them,
// and what they give; what objects carry becomes powerups or robots when they die; network
// games put powerups back in distant segments.
#include <cstdint>

#include "math/vecmat.h"

struct object;

// Powerup types (the id of a powerup object).
enum : int {
	POW_EXTRA_LIFE = 0,
	POW_ENERGY = 1,
	POW_SHIELD_BOOST = 2,
	POW_LASER = 3,
	POW_KEY_BLUE = 4,
	POW_KEY_RED = 5,
	POW_KEY_GOLD = 6,
	POW_HOARD_ORB = 7,
	POW_MISSILE_1 = 10,
	POW_MISSILE_4 = 11,
	POW_QUAD_FIRE = 12,
	POW_VULCAN_WEAPON = 13,
	POW_SPREADFIRE_WEAPON = 14,
	POW_PLASMA_WEAPON = 15,
	POW_FUSION_WEAPON = 16,
	POW_PROXIMITY_WEAPON = 17,
	POW_HOMING_AMMO_1 = 18,
	POW_HOMING_AMMO_4 = 19,
	POW_SMARTBOMB_WEAPON = 20,
	POW_MEGA_WEAPON = 21,
	POW_VULCAN_AMMO = 22,
	POW_CLOAK = 23,
	POW_INVULNERABILITY = 25,
	POW_GAUSS_WEAPON = 28,
	POW_HELIX_WEAPON = 29,
	POW_PHOENIX_WEAPON = 30,
	POW_OMEGA_WEAPON = 31,
	POW_SUPER_LASER = 32,
	POW_FULL_MAP = 33,
	POW_CONVERTER = 34,
	POW_AMMO_RACK = 35,
	POW_AFTERBURNER = 36,
	POW_HEADLIGHT = 37,
	POW_SMISSILE1_1 = 38,
	POW_SMISSILE1_4 = 39,
	POW_GUIDED_MISSILE_1 = 40,
	POW_GUIDED_MISSILE_4 = 41,
	POW_SMART_MINE = 42,
	POW_MERCURY_MISSILE_1 = 43,
	POW_MERCURY_MISSILE_4 = 44,
	POW_EARTHSHAKER_MISSILE = 45,
	POW_FLAG_BLUE = 46,
	POW_FLAG_RED = 47,
};

// powerup_info flags: spat out by the local player.
constexpr int PF_SPAT_BY_PLAYER = 1;
constexpr fix MAX_ENERGY = F1_0 * 200;
constexpr fix MAX_SHIELDS = F1_0 * 200;
// Rounds in a vulcan ammunition powerup, and in a robot's vulcan or gauss.
constexpr int VULCAN_AMMO_AMOUNT = 98;
constexpr int VULCAN_WEAPON_AMMO_AMOUNT = 196;
// HUD class of refusals: default, redundant, not twice.
constexpr int HUD_MSG_REFUSED = 13;
constexpr int MAX_ORBS = 11;

// Animation, once per frame per powerup object; a powerup whose life ran out flashes away.
void do_powerup_frame(object *obj);
// Flashes the palette (not while skarned), shows the text (class 1) and adds the points.
void powerup_basic(int redadd, int greenadd, int blueadd, int score, const char *format, ...)
	__attribute__((format(printf, 5, 6)));
// Applies the powerup to the local player: 1 used (it goes), 0 it stays.
int do_powerup(object *obj);
int pick_up_energy();
int pick_up_vulcan_ammo();

// Drops the object's contents; the last object made or -1.
int object_create_egg(object *objp);
// Sets the contents (none when count is below 1) and drops them.
int call_object_create_egg(object *objp, int count, int type, int id);
// count powerups or robots at the position; any other type is fatal.
int drop_powerup(int type, int id, int num, const vms_vector &init_vel, const vms_vector &pos, int segnum);
// What a dying robot would drop may become something the player lacks, or nothing.
void maybe_replace_powerup_with_energy(object *del_obj);
// A network game puts a powerup of the type back in a distant segment.
void maybe_drop_net_powerup(int powerup_type);
int choose_drop_segment();
// A segment depth steps away through sides a player can pass, or -1; depth 0 or less: the own.
int pick_connected_segment(const object *objp, int max_depth);
// 1 for a side with an unlocked door or any wall but a closed one.
int door_is_openable_by_player(int segnum, int sidenum);
// Whether a powerup of the type lies in the object's segment or up to two segments away.
int weapon_nearby(const object *objp, int weapon_id);
int segment_contains_object(int obj_type, int obj_id, int segnum);

