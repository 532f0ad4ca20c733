#pragma once
// Control bindings and the control record. Every input or idle event that reaches the game goes
// through kconfig_read_controls, which turns it into Controls: held states and press counts of
// the actions, and six movement amounts scaled to the frame time. Game logic reads Controls and
// never the devices. The bindings live in four tables, loaded from the pilot's settings.
#include <array>
#include <cstdint>

#include "math/fix.h"

struct event_record;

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

// Binding kinds.
enum kc_type : uint8_t {
	BT_KEY = 0,
	BT_MOUSE_BUTTON = 1,
	BT_MOUSE_AXIS = 2,
	BT_JOY_BUTTON = 3,
	BT_JOY_AXIS = 4,
	BT_INVERT = 5,  // the axis item before it is inverted while its value is 1
};

// One binding: where the binding menu shows it, what is bound and what it sets.
struct kc_item {
	int16_t id;                  // shown in the table dump
	int16_t x, y;                // the label, in menu units
	int16_t input_x;             // the input cell, relative to x; 0 for an item not shown
	int16_t input_width;
	int16_t up, down, left, right;  // the item the cursor moves to; -1 found by position
	const char *text;
	uint8_t type;                // kc_type
	uint8_t value;               // key, button, axis, or 0/1 for an invert item; KC_UNBOUND
	uint8_t *state;              // the held byte it sets, or null
	int32_t state_bit;
	uint8_t *count;              // the press count it raises, or null
};

extern std::array<kc_item, NUM_KEY_CONTROLS> kc_keyboard;
extern std::array<kc_item, NUM_JOYSTICK_CONTROLS> kc_joystick;
extern std::array<kc_item, NUM_MOUSE_CONTROLS> kc_mouse;
// Weapon w (1 to 10): item 3(w-1) the key, 3(w-1)+1 the joystick button, 3(w-1)+2 the mouse button.
extern std::array<kc_item, NUM_Q2K_CONTROLS> kc_q2k;

// The default bindings: rows keyboard, joystick and mouse, as the pilot's settings hold them.
extern const uint8_t (&DefaultKeySettings)[3][MAX_CONTROLS];
extern const uint8_t (&DefaultKeySettingsQ2K)[NUM_Q2K_CONTROLS];

// The cruise speed, 0 to 100.0, used while no vertical input is given.
extern fix Cruise_speed;

// Loads the four tables from the pilot's settings; invert values become 0 or 1, in the settings too.
void kc_set_controls();
// Takes one event into Controls and recomputes the movement amounts; in_automap turns the weapon
// keys off.
void kconfig_read_controls(const event_record &event, int in_automap);
void reset_cruise();
