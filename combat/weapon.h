#pragma once
// Weapon selection: the slot tables, the local player's selected weapons, the autoselect orders,
// when the next shots may be fired; selecting by key, cycling and autoselection; pick-ups and
// drops; the earthshaker's tremors and the arming of smart mines.
#include <cstdint>

#include "math/fix.h"
#include "world/player.h"

struct object;

// The cut-off entry of the order lists.
constexpr uint8_t ORDER_CUTOFF = 255;
constexpr int MAX_LASER_LEVEL_NORMAL = 3;
constexpr int MAX_LASER_LEVEL = 5;
// A weapon key's slot k and its super version k + SUPER_WEAPON.
constexpr int SUPER_WEAPON = 5;

// Flags of a primary firing: quad lasers, the spreadfire's second orientation, the helix's
// orientation in bits 2 to 4.
constexpr int LASER_QUAD = 1;
constexpr int LASER_SPREADFIRE_TOGGLED = 2;
constexpr int LASER_HELIX_SHIFT = 2;
constexpr int LASER_HELIX_MASK = 7;
// The weapon numbers of fire messages: primary slots as they are, secondaries from 100, the flare.
constexpr int MISSILE_ADJUST = 100;
constexpr int FLARE_ADJUST = 127;

constexpr uint16_t HAS_PRIMARY_FLAG(int slot)
{
	return static_cast<uint16_t>(1u << slot);
}
constexpr uint16_t HAS_SECONDARY_FLAG(int slot)
{
	return static_cast<uint16_t>(1u << slot);
}

// What each slot fires, the powerup it is, and how much of its ammunition a ship carries (the
// ammunition rack doubles it); secondaries also their gun.
extern const uint8_t Primary_weapon_to_weapon_info[MAX_PRIMARY_WEAPONS];
extern const uint8_t Primary_weapon_to_powerup[MAX_PRIMARY_WEAPONS];
extern const int32_t Primary_ammo_max[MAX_PRIMARY_WEAPONS];
extern const uint8_t Secondary_weapon_to_weapon_info[MAX_SECONDARY_WEAPONS];
extern const uint8_t Secondary_weapon_to_gun_num[MAX_SECONDARY_WEAPONS];
extern const uint8_t Secondary_ammo_max[MAX_SECONDARY_WEAPONS];
extern const uint8_t Secondary_weapon_to_powerup[MAX_SECONDARY_WEAPONS];
// 1 for the weapon types that use energy.
constexpr int WEAPON_TYPES_KNOWN = 70;
extern const uint8_t Weapon_is_energy[WEAPON_TYPES_KNOWN];

// The default autoselect orders: weapon numbers best first; weapons after the 255 are never
// selected automatically.
extern const uint8_t DefaultPrimaryOrder[MAX_PRIMARY_WEAPONS + 1];
extern const uint8_t DefaultSecondaryOrder[MAX_SECONDARY_WEAPONS + 1];

// The local player's selected primary and secondary weapon slots, 0 to 9.
extern int Primary_weapon;
extern int Secondary_weapon;
// Per slot: whether its super version was the one selected last.
extern uint8_t Primary_last_was_super[MAX_PRIMARY_WEAPONS];
extern uint8_t Secondary_last_was_super[MAX_SECONDARY_WEAPONS];

// Game times of the last primary shot and of the earliest next primary shot, missile and flare.
extern fix64 Last_laser_fired_time;
extern fix64 Next_laser_fire_time;
extern fix64 Next_missile_fire_time;
extern fix64 Next_flare_fire_time;

// The strength of the running earthquake's shaking, 0 none.
extern fix Seismic_tremor_magnitude;
// The shot the local player fired this frame, -1 none.
extern int Player_fired_laser_this_frame;

// Gives the pilot's settings the default autoselect orders.
void InitWeaponOrdering();
// 1 when the list holds the slots 0 to 9 and the cut-off once each. A list from outside that
// fails it is replaced by the default where it arrives.
int weapon_order_is_valid(const uint8_t list[MAX_PRIMARY_WEAPONS + 1]);

// What the local player can fire of a slot: HAS_WEAPON_FLAG owned, HAS_ENERGY_FLAG enough energy,
// HAS_AMMO_FLAG enough ammunition; usable when all three are set.
constexpr int HAS_WEAPON_FLAG = 1;
constexpr int HAS_ENERGY_FLAG = 2;
constexpr int HAS_AMMO_FLAG = 4;
constexpr int HAS_ALL = 7;
int player_has_weapon(int weapon_num, int secondary_flag);

void select_weapon(int weapon_num, int secondary_flag, int print_message, int wait_for_rearm);
// A weapon key: slot 0 to 4 and its super version.
void do_weapon_select(int weapon_num, int secondary_flag);
void CyclePrimary();
void CycleSecondary();
// The secondary slot a dropped bomb comes from; may switch the bomb kind.
int which_bomb();
void auto_select_weapon(int weapon_type);
// Position of a slot in the pilot's lists; fatal when absent.
int POrderList(int num);
int SOrderList(int num);
void ReorderPrimary();
void ReorderSecondary();

// Pick-ups: 1 when used, 0 when refused; pick_up_ammo the amount taken.
int pick_up_primary(int weapon_index);
int pick_up_secondary(int weapon_index, int count);
int pick_up_ammo(int class_flag, int weapon_index, int ammo_count);
int check_to_use_primary(int weapon_index);

// Drop keys, and a powerup thrown out of a ship: its object, or a negative value.
void DropCurrentWeapon();
void DropSecondaryWeapon();
int spit_powerup(object *spitter, int id, int seed);

// Earthshaker tremors and the level quake.
extern fix64 Smega_detonate_times[4];
constexpr int SEISMIC_SOUND = 251;
extern int Seismic_sound_playing;
extern fix64 Next_seismic_sound_time;
extern int Seismic_tremor_volume;
extern int shaker_shake;
extern fix64 Seismic_disturbance_start_time, Seismic_disturbance_end_time;
extern int Seismic_level;
extern int Level_shake_frequency, Level_shake_duration;
void smega_rock_stuff();
void do_seismic_stuff();
void init_smega_detonates();
void init_seismic_disturbances();
int on_seismic_level();

// Smart mines arm when a ship or robot comes near; per frame.
extern int Super_mines_yes;
void process_super_mines_frame();
