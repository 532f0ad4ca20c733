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
