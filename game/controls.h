#pragma once
// The flight controls, which turn the per-frame control record (game/kconfig.h) into the ship's
// thrust. Game logic never reads the input devices: bindings fill the record once per frame.
#include <cstdint>

#include "game/kconfig.h"
#include "math/fix.h"

struct object;

// For the local player's ship: thrust along its forward and up vectors and rotational thrust from
// the record, scaled by the ship's maximum thrusts over the frame time; the afterburner boosts
// the forward thrust while it has charge, and asks for a trail blob whenever the charge crosses a
// step of 1/45. No thrust while the player is dead.
void read_flying_controls(object *obj);

// Weapon and item keys: the fire, cycle, select, bomb, headlight and skarnation fields of the
// control record turned into actions, and the gates on firing.

// Called after the bindings were read each frame.
void do_weapon_n_item_stuff();
int allowed_to_fire_laser();
int allowed_to_fire_missile();
// Also sets when the next flare may go: sooner with energy for it than without.
int allowed_to_fire_flare();
// The primary fire request of this frame, with the fusion cannon's charge: the firings to make.
int FireLaser();
