#pragma once
// The per-frame control record, as far as the flight controls read it, and the flight controls
// that turn it into the ship's thrust. Game logic never reads the input devices: bindings fill
// this record once per frame.
#include <cstdint>

#include "math/fix.h"

struct object;

struct control_info {
	fix pitch_amount;
	fix heading_amount;
	fix horizontal_amount;  // along the ship's forward vector
	fix bank_amount;
	fix vertical_amount;    // along the ship's up vector
	uint8_t afterburner_held;
};

extern control_info Controls;
// The afterburner's charge, 0 to 1.0.
extern fix Afterburner_charge;

// For the local player's ship: thrust along its forward and up vectors and rotational thrust from
// the record, scaled by the ship's maximum thrusts over the frame time; the afterburner boosts
// the forward thrust while it has charge, and asks for a trail blob whenever the charge crosses a
// step of 1/45. No thrust while the player is dead.
void read_flying_controls(object *obj);
