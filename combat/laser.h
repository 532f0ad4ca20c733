#pragma once
// Weapon objects: shots in flight, whose id is a weapon type. Their creation, flight, homing and
// the omega cannon's lightning, and the end of a player's guided missile. The test that keeps a
// weapon from hitting its parent and the muzzle flashes the dynamic light reads are the world's.
// Also the local player's firing: gun points, the primary patterns, missiles, flares, smart
// children and the omega recharge.
#include <cstdint>

#include "math/vecmat.h"
#include "world/object.h"
#include "world/player.h"

struct object;

// Weapon types the code names by number (beside FLARE_ID, PROXIMITY_ID and SUPERPROX_ID).
constexpr int LASER_ID = 0;
constexpr int CONCUSSION_ID = 8;
constexpr int VULCAN_ID = 11;
constexpr int SPREADFIRE_ID = 12;
constexpr int PLASMA_ID = 13;
constexpr int FUSION_ID = 14;
constexpr int HOMING_ID = 15;
constexpr int SMART_ID = 17;
constexpr int MEGA_ID = 18;
constexpr int PLAYER_SMART_HOMING_ID = 19;
constexpr int ROBOT_SMART_HOMING_ID = 29;
constexpr int SUPER_LASER_ID = 30;  // laser levels 5 and 6 are types 30 and 31
constexpr int GAUSS_ID = 32;
constexpr int HELIX_ID = 33;
constexpr int PHOENIX_ID = 34;
constexpr int OMEGA_ID = 35;
constexpr int FLASH_ID = 36;
constexpr int GUIDEDMISS_ID = 37;
constexpr int MERCURY_ID = 39;
constexpr int EARTHSHAKER_ID = 40;
constexpr int REACTOR_WEAPON_ID = 6;

// Weapon render kinds.
enum : int {
	WEAPON_RENDER_NONE = -1,
	WEAPON_RENDER_LASER = 0,  // used by no data; made like WEAPON_RENDER_NONE
	WEAPON_RENDER_BLOB = 1,
	WEAPON_RENDER_POLYMODEL = 2,
	WEAPON_RENDER_VCLIP = 3,
};

// 1 for the five child types, which bounce until they start homing and fly at a quarter speed.
int is_child_weapon(int id);

// The local player's missile whose view replaces the ship's, null none.
extern object *Missile_viewer;

// The weapon's flight for one frame; returns the length of its velocity.
fix Laser_do_weapon_sequence(object *obj);

// The cone in which a homing target stays tracked.
extern fix Min_trackable_dot;
// Homing turn rate by difficulty level.
extern const int32_t homing_turn_base[5];

// The omega cannon's charge (up to 1.0) and the low half of the game time of its last firing.
extern fix Omega_charge;
constexpr fix MAX_OMEGA_CHARGE = F1_0;
extern fix Last_omega_fire_time;
// The omega settings; promod_omega resets them (the time step depends on the kind of game).
struct omega_settings {
	fix base_time;
	int min_blobs, max_blobs;
	fix min_dist, desired_dist, max_dist;
	fix min_trackable_dot, max_trackable_dist;
	int damage_scale;
	fix min_charge;
	int charge_scale;
};
extern omega_settings Omega;
void promod_omega();

// A weapon object of the type at the position, its render kind's look and the type's physics;
// its number or -1 when the table is full. An unknown render kind is fatal.
int create_weapon_object(int weapon_type, int segnum, const vms_vector &position);
// A fired weapon, the direction used as given (spread shots fly faster by its length); its
// number or -1.
int Laser_create_new(const vms_vector &direction, const vms_vector &position, int segnum, int parent, int weapon_type,
                     int make_sound);
// For robots and the reactor: fires only when a ray from the parent's centre to the gun point
// meets nothing and ends in a known segment.
int Laser_create_new_easy(const vms_vector &direction, const vms_vector &position, int parent, int weapon_type,
                          int make_sound);

// The homing search.
int object_to_object_visibility(const object *obj1, const object *obj2, int trans_type);
int object_is_trackable(int objnum, const object *tracker, fix *dot);
int track_track_goal(int track_goal, object *tracker, fix *dot);
int find_homing_object(const vms_vector &curpos, const object *tracker);
int find_homing_object_complete(const vms_vector &curpos, const object *tracker, int track_obj_type1,
                                int track_obj_type2);

// The omega lightning from the firing point towards its goal, as blobs.
void create_omega_blobs(int firing_segnum, const vms_vector &fire_pos, const vms_vector &goal_pos,
                        const object *parent_objp);
// 0 when an omega blob of a network game lies farther than the omega range from its parent.
int ok_to_do_omega_damage(const object *weapon);

// The local player's firing state.
extern int Spreadfire_toggle;
extern int Helix_orientation;
extern int Missile_gun;
extern int Proximity_dropped;
extern int Smartmines_dropped;
extern uint8_t plasma_skarn_state;
extern uint8_t phoenix_skarn_state;
// The homing target of the local player's last homing shot, -1 none.
extern int16_t Network_laser_track;
extern int Multi_is_guided;

// One weapon from a gun point of the player ship model; the new object or -1.
int Laser_player_fire_spread_delay(object *obj, int laser_type, int gun_num, fix spreadr, fix spreadu, fix delay_time,
                                   int make_sound, int harmless);
int Laser_player_fire_spread(object *obj, int laser_type, int gun_num, fix spreadr, fix spreadu, int make_sound,
                             int harmless);
int Laser_player_fire(object *obj, int laser_type, int gun_num, int make_sound, int harmless);
// One primary pattern; returns nfires.
int do_laser_firing(int objnum, int weapon_num, int level, int flags, int nfires);
// The local player's primary fire for a frame that asks firing_count firings; returns the firings
// still owed: all of them while the ship cannot fire, none once it has fired.
int do_laser_firing_player(int firing_count);
// The local player's secondary fire or bomb drop.
void do_missile_firing(int drop_bomb);
void Flare_create(object *obj);
// Homing children at an explosion, and one of them.
void create_smart_children(object *objp, int num_smart_children);
int create_homing_missile(object *objp, int goal_obj, int objtype, int make_sound);
void release_guided_missile(int player_num);
void omega_charge_frame();

// The random spreads of the gauss pattern, and a random laser type.
int v_spread_x();
int v_spread_y_skarn();
int laser_rainbow();
