#pragma once
// Control bindings and the control record. Every input or idle event that reaches the game goes
// through kconfig_read_controls, which turns it into Controls: held states and press counts of
// the actions, and six movement amounts scaled to the frame time. Game logic reads Controls and
// never the devices. The bindings live in four tables, loaded from the pilot's settings.
#include <array>
#include <cstdint>

#include "math/fix.h"
#include "world/controls.h"

struct event_record;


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

// Loads the four tables from the pilot's settings; invert values become 0 or 1, in the settings too.
void kc_set_controls();
// Takes one event into Controls and recomputes the movement amounts; in_automap turns the weapon
// keys off.
void kconfig_read_controls(const event_record &event, int in_automap);
void reset_cruise();
