#pragma once
// Weapon selection: the local player's selected weapons, the autoselect orders, and when the
// next shots may be fired. Selecting and firing come with the weapon work.
#include <cstdint>

#include "math/fix.h"

constexpr int MAX_PRIMARY_WEAPONS = 10;
constexpr int MAX_SECONDARY_WEAPONS = 10;
// The secondary slot of proximity bombs; a hoard game counts a ship's orbs there.
constexpr int PROXIMITY_INDEX = 2;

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

// The strength of the running earthquake's shaking, 0 none. The quakes come with the weapon work.
extern fix Seismic_tremor_magnitude;
// The shot the local player fired this frame, -1 none.
extern int Player_fired_laser_this_frame;

// Gives the pilot's settings the default autoselect orders.
void InitWeaponOrdering();

// Least forms until the weapon work is built: the limits, the omega's charge and the pick-ups
// without autoselect or messages.
extern const int32_t Primary_ammo_max[MAX_PRIMARY_WEAPONS];
extern const uint8_t Secondary_ammo_max[MAX_SECONDARY_WEAPONS];
// The omega cannon's charge, 0 to 1.0.
extern fix Omega_charge;
constexpr fix MAX_OMEGA_CHARGE = F1_0;
// 1 when used, 0 when refused.
int pick_up_primary(int weapon_index);
int pick_up_secondary(int weapon_index, int count);
// The rounds that fitted.
int pick_up_ammo(int class_flag, int weapon_index, int ammo_count);
int check_to_use_primary(int weapon_index);
// An earthshaker went off; until the quakes are built the call is logged.
void smega_rock_stuff();
