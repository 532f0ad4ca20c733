#pragma once
// The per-frame control record that the bindings fill and game logic reads, with the sizes of
// the binding tables that the pilot's settings keep.
#include <cstdint>

#include "math/fix.h"

// Bindings per device row in the pilot's settings.
constexpr int MAX_CONTROLS = 60;
constexpr int NUM_KEY_CONTROLS = 57;
constexpr int NUM_JOYSTICK_CONTROLS = 56;  // of which 46 are in use
constexpr int NUM_MOUSE_CONTROLS = 30;
constexpr int NUM_Q2K_CONTROLS = 30;       // ten weapon keys: keyboard, joystick and mouse each
// As many as the joystick layer numbers.
constexpr int CONTROL_JOY_AXES = 1024;
constexpr int CONTROL_MOUSE_AXES = 3;      // left/right, forward/back, wheel
constexpr int NUM_RAMPED_KEYS = 10;

// A binding's value when nothing is bound.
constexpr uint8_t KC_UNBOUND = 255;

// Bits of a held byte: which bindings hold it.
constexpr uint8_t KC_BIT_KEY1 = 0x1;
constexpr uint8_t KC_BIT_KEY2 = 0x2;
constexpr uint8_t KC_BIT_JOY1 = 0x4;
constexpr uint8_t KC_BIT_JOY2 = 0x8;
constexpr uint8_t KC_BIT_MOUSE = 0x10;

// ControlType bits of the pilot's settings.
constexpr uint8_t CONTROL_USING_JOYSTICK = 0x1;
constexpr uint8_t CONTROL_USING_MOUSE = 0x2;

// The per-frame control record. A held byte stays nonzero while any of its bindings is held; a
// press count rises with each press and is reset by whoever acts on it.
struct control_info {
	fix joy_axis_amount[CONTROL_JOY_AXES];     // the axis value x frame time / 128
	int32_t joy_axis_value[CONTROL_JOY_AXES];  // after the dead zone, -128..128
	fix mouse_axis_amount[CONTROL_MOUSE_AXES];
	int32_t mouse_axis_raw[CONTROL_MOUSE_AXES];  // the last deltas, or the flight-simulator
	                                             // mouse's position, -512..512
	float key_ramp[NUM_RAMPED_KEYS];           // in the order of the first ten held bytes
	fix pitch_amount;
	fix zoom_amount;        // moves the player's camera along the depth axis
	fix heading_amount;
	fix horizontal_amount;  // positive moves the ship towards +z
	fix bank_amount;
	fix vertical_amount;    // along the ship's up vector
	// The ten ramped keyboard actions.
	uint8_t pitch_plus_held, pitch_minus_held, heading_minus_held, heading_plus_held;
	uint8_t move_left_held, move_right_held, zoom_in_held, zoom_out_held;
	uint8_t bank_plus_held, bank_minus_held;
	// The same actions on joystick and mouse buttons, without ramp.
	uint8_t button_move_left_held, button_move_right_held, button_zoom_in_held, button_zoom_out_held;
	uint8_t button_bank_plus_held, button_bank_minus_held;
	uint8_t slide_on_held;  // pitch and heading inputs move instead of turning
	uint8_t bank_on_held;   // heading inputs bank
	uint8_t move_up_held, move_down_held;
	uint8_t cruise_faster_held, cruise_slower_held;
	uint8_t cruise_off_presses;
	uint8_t rear_view_held, rear_view_presses;
	uint8_t fire_primary_held, fire_primary_presses;
	uint8_t fire_secondary_held, fire_secondary_presses;
	uint8_t fire_flare_presses, drop_bomb_presses, toggle_bomb_presses;
	uint8_t automap_held, automap_presses;
	uint8_t cycle_primary_presses, cycle_secondary_presses;
	uint8_t select_weapon_key;  // 1 to 10: the weapon key pressed last; 0 none
	uint8_t afterburner_held;
	uint8_t headlight_presses;
	uint8_t skarnation_held;
};

extern control_info Controls;
