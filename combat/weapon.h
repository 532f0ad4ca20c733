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

// least form until the weapons are built: the tables the collisions and the drops read.
// The powerup each primary and secondary slot drops as.
extern const uint8_t Primary_weapon_to_powerup[MAX_PRIMARY_WEAPONS];
extern const uint8_t Secondary_weapon_to_powerup[MAX_SECONDARY_WEAPONS];
// 1 for the weapon types of energy, 0 for matter (missiles, mines, cannon rounds).
constexpr int WEAPON_TYPES_KNOWN = 70;
extern const uint8_t Weapon_is_energy[WEAPON_TYPES_KNOWN];
