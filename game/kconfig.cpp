/*
 * Turns input events into the shared Controls record. Compile-time tables describe the actions and
 * their default bindings; writable copies hold the bindings in force, which kc_set_controls
 * refreshes from PlayerCfg. An event first updates held bits, press counts or axis amounts in
 * Controls, then compute_amounts derives the six movement amounts anew from that state and the
 * ramps of held keys. Because the state outlives the event, an idle event is enough to keep a held
 * key or stick working. Saved settings and the axis constants refer to items by table position, so
 * entries can't be reordered freely.
 */
#include "game/kconfig.h"

#include <algorithm>
#include <cstring>

#include "game/cheats.h"
#include "game/gametime.h"
#include "platform/event.h"
#include "platform/game_clock.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "view/game_frame.h"
#include "world/player_config.h"

// The axis number from a joystick event directly indexes the joystick arrays in Controls, so both
// limits have to agree.
static_assert(CONTROL_JOY_AXES == JOY_MAX_AXES);

// The plain mouse's amounts last until this run time, 1/30 s after its last motion.
static fix64 mouse_delta_time = 0;
// Run time counts 65536 to the second: 65536 / 30 is 2184.5, and 0x888 is 2184.
constexpr fix MOUSE_HOLD_TIME = 0x888;

using held_field = uint8_t control_info::*;

namespace {

// The layout below is in the binding menu's units (a 320 x 200 grid); the cursor links are all
// found by position when first used.
constexpr int16_t CELL_WIDTH = 26;
constexpr int16_t INVERT_WIDTH = 8;

// Builds one table entry with its four cursor links unset. A null member pointer has to become a
// null plain pointer here, since applying it to Controls would be undefined; press_or_release
// tests for that null. The addresses can be taken at compile time because Controls is a static
// object.
constexpr kc_item item(int16_t id, int16_t x, int16_t y, int16_t input_x, int16_t input_width, const char *text,
                       kc_type type, uint8_t value, held_field held, int32_t bit, held_field presses)
{
	return kc_item{id, x, y, input_x, input_width, -1, -1, -1, -1, text, static_cast<uint8_t>(type), value,
	               held ? &(Controls.*held) : nullptr, bit, presses ? &(Controls.*presses) : nullptr};
}

// The keyboard: two items per action, for the two keys that may be bound to it.
struct key_action {
	const char *text;
	// Null for an action that only counts presses, such as the flare.
	held_field held;
	// Null for an action that only matters while held, such as the afterburner.
	held_field presses;
	uint8_t key1, key2;
};

constexpr uint8_t NONE = KC_UNBOUND;
// Action n owns items 2n and 2n + 1, and the pilot's settings are stored by item number, so
// inserting or moving a row would shift saved bindings onto other actions.
constexpr key_action key_actions[] = {
	{"Unused", &control_info::pitch_plus_held, nullptr, KEY_UP, KEY_PAD8},
	{"Unused", &control_info::pitch_minus_held, nullptr, KEY_DOWN, KEY_PAD2},
	{"Unused", &control_info::heading_minus_held, nullptr, KEY_LEFT, KEY_PAD4},
	{"Unused", &control_info::heading_plus_held, nullptr, KEY_RIGHT, KEY_PAD6},
	{"Unused", &control_info::slide_on_held, nullptr, KEY_LALT, NONE},
	{"Move left", &control_info::move_left_held, nullptr, NONE, KEY_PAD1},
	{"Move right", &control_info::move_right_held, nullptr, NONE, KEY_PAD3},
	{"Zoom in", &control_info::zoom_in_held, nullptr, NONE, KEY_PADMINUS},
	{"Zoom out", &control_info::zoom_out_held, nullptr, NONE, KEY_PADPLUS},
	{"Unused", &control_info::bank_on_held, nullptr, NONE, NONE},
	{"Unused", &control_info::bank_plus_held, nullptr, KEY_Q, KEY_PAD7},
	{"Unused", &control_info::bank_minus_held, nullptr, KEY_E, KEY_PAD9},
	{"Fire primary", &control_info::fire_primary_held, &control_info::fire_primary_presses, KEY_LCTRL, KEY_RCTRL},
	{"Fire secondary", &control_info::fire_secondary_held, &control_info::fire_secondary_presses, KEY_SPACEBAR, NONE},
	{"Fire flare", nullptr, &control_info::fire_flare_presses, KEY_F, NONE},
	{"Move Up", &control_info::move_up_held, nullptr, KEY_A, NONE},
	{"Move Down", &control_info::move_down_held, nullptr, KEY_Z, NONE},
	{"Drop Bomb", nullptr, &control_info::drop_bomb_presses, KEY_B, NONE},
	{"Unused", &control_info::rear_view_held, &control_info::rear_view_presses, KEY_R, NONE},
	{"Unused", &control_info::cruise_faster_held, nullptr, NONE, NONE},
	{"Unused", &control_info::cruise_slower_held, nullptr, NONE, NONE},
	{"Unused", nullptr, &control_info::cruise_off_presses, NONE, NONE},
	{"Unused", &control_info::automap_held, &control_info::automap_presses, KEY_TAB, NONE},
	{"Afterburner", &control_info::afterburner_held, nullptr, KEY_S, NONE},
	{"Cycle Primary", nullptr, &control_info::cycle_primary_presses, KEY_COMMA, NONE},
	{"Cycle Second.", nullptr, &control_info::cycle_secondary_presses, KEY_PERIOD, NONE},
	{"Headlight", nullptr, &control_info::headlight_presses, KEY_H, NONE},
	{"Skarnation (hold)", &control_info::skarnation_held, nullptr, KEY_T, NONE},
	// The last action has one item only.
	{"Toggle Bomb", nullptr, &control_info::toggle_bomb_presses, NONE, NONE},
};
constexpr int KEY_ACTIONS_LEFT = 15;  // the first column of the menu

constexpr std::array<kc_item, NUM_KEY_CONTROLS> make_keyboard()
{
	// Example: item 31 is action 15, "Move Up", second key. It is the first action of the right
	// column, so row 0 puts its label at x 165, y 50 and its cell at 110, and it starts unbound.
	// Each of the two keys gets its own state bit, so letting go of one leaves the action held by
	// the other.
	std::array<kc_item, NUM_KEY_CONTROLS> t{};
	for (int i = 0; i < NUM_KEY_CONTROLS; ++i) {
		const key_action &a = key_actions[i / 2];
		const int second = i % 2;
		const bool left = i / 2 < KEY_ACTIONS_LEFT;
		const int16_t row = static_cast<int16_t>(left ? i / 2 : i / 2 - KEY_ACTIONS_LEFT);
		const int16_t x = left ? 15 : 165;
		const int16_t input_x = static_cast<int16_t>(left ? (second ? 105 : 65) : (second ? 110 : 70));
		t[i] = item(static_cast<int16_t>(i), x, static_cast<int16_t>(50 + 8 * row), input_x, CELL_WIDTH, a.text,
		            BT_KEY, second ? a.key2 : a.key1, a.held, second ? KC_BIT_KEY2 : KC_BIT_KEY1, a.presses);
	}
	return t;
}

// Joystick and mouse items, each row one item; `column` and `row` place it in the menu, `cell`
// picks its cell in the row (0 the first, 1 the second button or the invert cell).
struct device_item {
	const char *text;
	kc_type type;
	held_field held;
	int32_t bit;
	held_field presses;
	// A button or axis number, NONE when unbound, or 0 or 1 for an invert item.
	uint8_t value;
	// A row of AXES or more selects the axis layout; the offset from AXES is then the row within
	// that block.
	int8_t column, row, cell;
};

constexpr held_field NO_FIELD = nullptr;
constexpr device_item B(const char *text, held_field held, held_field presses, int32_t bit, uint8_t value,
                        int8_t column, int8_t row, int8_t cell)
{
	return device_item{text, BT_JOY_BUTTON, held, bit, presses, value, column, row, cell};
}
constexpr device_item A(const char *text, uint8_t axis, int8_t column, int8_t row)
{
	return device_item{text, BT_JOY_AXIS, NO_FIELD, 0, NO_FIELD, axis, column, row, 0};
}
// Starts at 0, not inverted, and takes the second cell beside its axis. The joystick and mouse
// tables both use it.
constexpr device_item I(const char *text, int8_t column, int8_t row)
{
	return device_item{text, BT_INVERT, NO_FIELD, 0, NO_FIELD, 0, column, row, 1};
}

// Axis rows (row 100 on) lie below the buttons.
constexpr int8_t AXES = 100;

// An entry's position is its item number in the settings. Items 13 to 24 alternate axis and invert
// and must stay where the axis constants further down expect them. Items 31 to 39 are second
// buttons for actions listed earlier; they set KC_BIT_JOY2 where the first button sets
// KC_BIT_JOY1, so either can hold the action alone.
constexpr device_item joystick_items[] = {
	/* 0 */ B("Fire primary", &control_info::fire_primary_held, &control_info::fire_primary_presses, KC_BIT_JOY1, 0, 0, 0, 0),
	/* 1 */ B("Fire secondary", &control_info::fire_secondary_held, &control_info::fire_secondary_presses, KC_BIT_JOY1, 1, 0, 1, 0),
	/* 2 */ B("Move up", &control_info::move_up_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 2, 0),
	/* 3 */ B("Move down", &control_info::move_down_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 3, 0),
	/* 4 */ B("Fire flare", NO_FIELD, &control_info::fire_flare_presses, KC_BIT_JOY1, NONE, 0, 4, 0),
	/* 5 */ B("Unused", &control_info::slide_on_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 5, 0),
	/* 6 */ B("Move left", &control_info::button_move_left_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 6, 0),
	/* 7 */ B("Move right", &control_info::button_move_right_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 7, 0),
	/* 8 */ B("Zoom in", &control_info::button_zoom_in_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 8, 0),
	/* 9 */ B("Zoom out", &control_info::button_zoom_out_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 9, 0),
	/* 10 */ B("Unused", &control_info::bank_on_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 10, 0),
	/* 11 */ B("Unused", &control_info::button_bank_plus_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 11, 0),
	/* 12 */ B("Unused", &control_info::button_bank_minus_held, NO_FIELD, KC_BIT_JOY1, NONE, 0, 12, 0),
	/* 13 */ A("Unused", 1, 0, AXES + 0),
	/* 14 */ I("Unused", 0, AXES + 0),
	/* 15 */ A("Unused", 0, 0, AXES + 1),
	/* 16 */ I("Unused", 0, AXES + 1),
	/* 17 */ A("Move L/R", NONE, 0, AXES + 2),
	/* 18 */ I("Move L/R", 0, AXES + 2),
	/* 19 */ A("Slide U/D", NONE, 1, AXES + 0),
	/* 20 */ I("Slide U/D", 1, AXES + 0),
	/* 21 */ A("Bank L/R", NONE, 1, AXES + 1),
	/* 22 */ I("Bank L/R", 1, AXES + 1),
	/* 23 */ A("throttle", NONE, 1, AXES + 2),
	/* 24 */ I("throttle", 1, AXES + 2),
	/* 25 */ B("REAR VIEW", &control_info::rear_view_held, &control_info::rear_view_presses, KC_BIT_JOY1, NONE, 1, 0, 0),
	/* 26 */ B("Drop Bomb", NO_FIELD, &control_info::drop_bomb_presses, KC_BIT_JOY1, NONE, 1, 1, 0),
	/* 27 */ B("Afterburner", &control_info::afterburner_held, NO_FIELD, KC_BIT_JOY1, NONE, 1, 2, 0),
	/* 28 */ B("Cycle Primary", NO_FIELD, &control_info::cycle_primary_presses, KC_BIT_JOY1, NONE, 1, 3, 0),
	/* 29 */ B("Cycle Secondary", NO_FIELD, &control_info::cycle_secondary_presses, KC_BIT_JOY1, NONE, 1, 4, 0),
	/* 30 */ B("Headlight", NO_FIELD, &control_info::headlight_presses, KC_BIT_JOY1, NONE, 1, 5, 0),
	/* 31 */ B("Fire primary", &control_info::fire_primary_held, &control_info::fire_primary_presses, KC_BIT_JOY2, NONE, 0, 0, 1),
	/* 32 */ B("Fire secondary", &control_info::fire_secondary_held, &control_info::fire_secondary_presses, KC_BIT_JOY2, NONE, 0, 1, 1),
	/* 33 */ B("Fire flare", NO_FIELD, &control_info::fire_flare_presses, KC_BIT_JOY2, NONE, 0, 4, 1),
	/* 34 */ B("REAR VIEW", &control_info::rear_view_held, &control_info::rear_view_presses, KC_BIT_JOY2, NONE, 1, 0, 1),
	/* 35 */ B("Drop Bomb", NO_FIELD, &control_info::drop_bomb_presses, KC_BIT_JOY2, NONE, 1, 1, 1),
	/* 36 */ B("Afterburner", &control_info::afterburner_held, NO_FIELD, KC_BIT_JOY2, NONE, 1, 2, 1),
	/* 37 */ B("Cycle Primary", NO_FIELD, &control_info::cycle_primary_presses, KC_BIT_JOY2, NONE, 1, 3, 1),
	/* 38 */ B("Cycle Secondary", NO_FIELD, &control_info::cycle_secondary_presses, KC_BIT_JOY2, NONE, 1, 4, 1),
	/* 39 */ B("Headlight", NO_FIELD, &control_info::headlight_presses, KC_BIT_JOY2, NONE, 1, 5, 1),
	/* 40 */ B("Automap", &control_info::automap_held, &control_info::automap_presses, KC_BIT_JOY1, NONE, 1, 6, 0),
	/* 41 */ B("Automap", &control_info::automap_held, &control_info::automap_presses, KC_BIT_JOY2, NONE, 1, 6, 1),
	/* 42 */ B("Energy->Shield", &control_info::skarnation_held, NO_FIELD, KC_BIT_JOY1, NONE, 1, 7, 0),
	/* 43 */ B("Energy->Shield", &control_info::skarnation_held, NO_FIELD, KC_BIT_JOY2, NONE, 1, 7, 1),
	/* 44 */ B("Toggle Bomb", NO_FIELD, &control_info::toggle_bomb_presses, KC_BIT_JOY1, NONE, 1, 8, 0),
	/* 45 */ B("Toggle Bomb", NO_FIELD, &control_info::toggle_bomb_presses, KC_BIT_JOY2, NONE, 1, 8, 1),
};
constexpr int JOYSTICK_ITEMS_USED = 46;
// make_joystick reads this many entries and pads the rest, so the constant must follow any change
// to the list.
static_assert(std::size(joystick_items) == JOYSTICK_ITEMS_USED);

// The dump shows items 33 to 45 under these numbers.
constexpr int16_t joystick_id(int i)
{
	// Item 32 keeps 32, 33 becomes 35, 34 becomes 44 and 45 becomes 55. The result is a label
	// only: settings and lookups go by array position.
	if (i == 33)
		return 35;
	if (i > 33 && i < JOYSTICK_ITEMS_USED)
		return static_cast<int16_t>(i + 10);
	return static_cast<int16_t>(i);
}

constexpr std::array<kc_item, NUM_JOYSTICK_CONTROLS> make_joystick()
{
	std::array<kc_item, NUM_JOYSTICK_CONTROLS> t{};
	for (int i = 0; i < NUM_JOYSTICK_CONTROLS; ++i) {
		if (i >= JOYSTICK_ITEMS_USED) {
			// Padding up to the table's size. Its kind is BT_KEY while joystick events look for
			// BT_JOY_BUTTON, so no joystick button can match it, and an input_x of 0 marks it as
			// not shown.
			t[i] = item(static_cast<int16_t>(i), 0, 0, 0, 0, "", BT_KEY, NONE, NO_FIELD, 0, NO_FIELD);
			continue;
		}
		const device_item &d = joystick_items[i];
		const bool axis_row = d.row >= AXES;
		const int16_t x = d.column ? 165 : 15;
		int16_t y, input_x, width = CELL_WIDTH;
		// Example: item 14, an invert item in the left column, gets y 153, cell 96 and width 8.
		// Item 31, the second button for "Fire primary", gets y 46 and cell 122.
		if (axis_row) {
			y = static_cast<int16_t>(153 + 8 * (d.row - AXES));
			input_x = static_cast<int16_t>(d.column ? (d.cell ? 95 : 65) : (d.cell ? 96 : 66));
			if (d.type == BT_INVERT)
				width = INVERT_WIDTH;
		} else {
			y = static_cast<int16_t>(46 + 7 * d.row);
			input_x = static_cast<int16_t>(d.column ? (d.cell ? 118 : 78) : (d.cell ? 122 : 82));
		}
		t[i] = item(joystick_id(i), x, y, input_x, width, d.text, d.type, d.value, d.held, d.bit, d.presses);
	}
	return t;
}

// Mouse buttons have a single cell per action and share one state bit, so there is no cell or bit
// to pass.
constexpr device_item MB(const char *text, held_field held, held_field presses, uint8_t value, int8_t column,
                         int8_t row)
{
	return device_item{text, BT_MOUSE_BUTTON, held, KC_BIT_MOUSE, presses, value, column, row, 0};
}
constexpr device_item MA(const char *text, uint8_t axis, int8_t column, int8_t row)
{
	return device_item{text, BT_MOUSE_AXIS, NO_FIELD, 0, NO_FIELD, axis, column, row, 0};
}

// Items 13 to 24 follow the same axis and invert order as the joystick's, which lets one set of
// axis constants index both tables.
constexpr device_item mouse_items[] = {
	/* 0 */ MB("Fire primary", &control_info::fire_primary_held, &control_info::fire_primary_presses, 0, 0, 0),
	/* 1 */ MB("Fire secondary", &control_info::fire_secondary_held, &control_info::fire_secondary_presses, 1, 0, 1),
	/* 2 */ MB("Move up", &control_info::move_up_held, NO_FIELD, NONE, 0, 2),
	/* 3 */ MB("Move down", &control_info::move_down_held, NO_FIELD, NONE, 0, 3),
	/* 4 */ MB("Fire flare", NO_FIELD, &control_info::fire_flare_presses, NONE, 0, 4),
	/* 5 */ MB("Slide on", &control_info::slide_on_held, NO_FIELD, NONE, 0, 5),
	/* 6 */ MB("Move left", &control_info::button_move_left_held, NO_FIELD, NONE, 0, 6),
	/* 7 */ MB("Move right", &control_info::button_move_right_held, NO_FIELD, NONE, 0, 7),
	/* 8 */ MB("Zoom in", &control_info::button_zoom_in_held, NO_FIELD, NONE, 0, 8),
	/* 9 */ MB("Zoom out", &control_info::button_zoom_out_held, NO_FIELD, NONE, 1, 0),
	/* 10 */ MB("Bank on", &control_info::bank_on_held, NO_FIELD, NONE, 1, 1),
	/* 11 */ MB("Bank left", &control_info::button_bank_plus_held, NO_FIELD, NONE, 1, 2),
	/* 12 */ MB("Bank right", &control_info::button_bank_minus_held, NO_FIELD, NONE, 1, 3),
	/* 13 */ MA("Pitch U/D", 1, 0, AXES + 0),
	/* 14 */ I("Pitch U/D", 0, AXES + 0),
	/* 15 */ MA("Turn L/R", 0, 0, AXES + 1),
	/* 16 */ I("Turn L/R", 0, AXES + 1),
	/* 17 */ MA("Slide L/R", NONE, 0, AXES + 2),
	/* 18 */ I("Slide L/R", 0, AXES + 2),
	/* 19 */ MA("Slide U/D", NONE, 1, AXES + 0),
	/* 20 */ I("Slide U/D", 1, AXES + 0),
	/* 21 */ MA("Bank L/R", NONE, 1, AXES + 1),
	/* 22 */ I("Bank L/R", 1, AXES + 1),
	/* 23 */ MA("Throttle", NONE, 1, AXES + 2),
	/* 24 */ I("Throttle", 1, AXES + 2),
	/* 25 */ MB("REAR VIEW", &control_info::rear_view_held, &control_info::rear_view_presses, NONE, 1, 4),
	/* 26 */ MB("Drop Bomb", NO_FIELD, &control_info::drop_bomb_presses, NONE, 1, 5),
	/* 27 */ MB("Afterburner", &control_info::afterburner_held, NO_FIELD, NONE, 1, 6),
	/* 28 */ MB("Cycle Primary", NO_FIELD, &control_info::cycle_primary_presses, NONE, 1, 7),
	/* 29 */ MB("Cycle Secondary", NO_FIELD, &control_info::cycle_secondary_presses, NONE, 1, 8),
};
// Unlike the joystick's list this one has no padding, so it must match the table size exactly.
static_assert(std::size(mouse_items) == NUM_MOUSE_CONTROLS);

constexpr std::array<kc_item, NUM_MOUSE_CONTROLS> make_mouse()
{
	std::array<kc_item, NUM_MOUSE_CONTROLS> t{};
	for (int i = 0; i < NUM_MOUSE_CONTROLS; ++i) {
		const device_item &d = mouse_items[i];
		const int16_t x = d.column ? 165 : 15;
		int16_t y, input_x, width = CELL_WIDTH;
		// Example: item 16, an invert item on the second axis row, gets y 161 and cell 105. Item
		// 12 is a button in row 3 of the right column, so y is 77 and the cell 85.
		if (d.row >= AXES) {
			y = static_cast<int16_t>(153 + 8 * (d.row - AXES));
			input_x = static_cast<int16_t>(d.column ? (d.cell ? 109 : 77) : (d.cell ? 105 : 72));
			if (d.type == BT_INVERT)
				width = INVERT_WIDTH;
		} else {
			y = static_cast<int16_t>(50 + 9 * d.row);
			input_x = static_cast<int16_t>(d.column ? 85 : 82);
		}
		t[i] = item(static_cast<int16_t>(i), x, y, input_x, width, d.text, d.type, d.value, d.held, d.bit, d.presses);
	}
	return t;
}

constexpr const char *weapon_key_texts[10] = {
	"(SUPER)LASER CANNON",     "VULCAN/GAUSS CANNON",       "SPREADFIRE/HELIX CANNON",
	"PLASMA/PHOENIX CANNON",   "FUSION/OMEGA CANNON",       "CONCUSSION/FLASH MISSILE",
	"HOMING/GUIDED MISSILE",   "PROXIMITY BOMB/SMART MINE", "SMART/MERCURY MISSILE",
	"MEGA/EARTHSHAKER MISSILE",
};

// Lays out three items for each weapon, one per device, at 3w + device; select_weapon_key depends
// on that arrangement. They have no held byte or press count, because a match sets
// Controls.select_weapon_key instead.
constexpr std::array<kc_item, NUM_Q2K_CONTROLS> make_q2k()
{
	std::array<kc_item, NUM_Q2K_CONTROLS> t{};
	constexpr kc_type types[3] = {BT_KEY, BT_JOY_BUTTON, BT_MOUSE_BUTTON};
	constexpr int16_t cells[3] = {135, 195, 255};
	for (int w = 0; w < 10; ++w) {
		// The keys 1 to 9, then 0, select the weapons in order.
		const uint8_t key = static_cast<uint8_t>(KEY_1 + w);
		for (int k = 0; k < 3; ++k) {
			const int i = 3 * w + k;
			// Example: w 4 with k 2 is item 14, the mouse cell of the fifth weapon, at y 110 and
			// cell 255, unbound. Only the key column starts with a binding.
			t[i] = item(static_cast<int16_t>(i), 15, static_cast<int16_t>(70 + 10 * w), cells[k], CELL_WIDTH,
			            weapon_key_texts[w], types[k], k == 0 ? key : NONE, NO_FIELD, 0, NO_FIELD);
		}
	}
	return t;
}

// These constant tables serve twice: as the starting contents of the writable tables and as the
// source of the default settings, so the two can't drift apart.
constexpr auto initial_keyboard = make_keyboard();
constexpr auto initial_joystick = make_joystick();
constexpr auto initial_mouse = make_mouse();
constexpr auto initial_q2k = make_q2k();

// Writes a whole settings row. Places beyond the table's N items become unbound rather than 0,
// because 0 is a valid button or axis number.
template <std::size_t N> constexpr void copy_values(uint8_t (&row)[MAX_CONTROLS], const std::array<kc_item, N> &t)
{
	for (std::size_t i = 0; i < MAX_CONTROLS; ++i)
		row[i] = i < N ? t[i].value : NONE;
}

struct default_settings {
	// Keyboard, joystick, mouse: the same row order kc_set_controls reads from
	// PlayerCfg.KeySettings.
	uint8_t rows[3][MAX_CONTROLS];
	uint8_t q2k[NUM_Q2K_CONTROLS];
};

constexpr default_settings make_defaults()
{
	default_settings d{};
	copy_values(d.rows[0], initial_keyboard);
	copy_values(d.rows[1], initial_joystick);
	copy_values(d.rows[2], initial_mouse);
	for (int i = 0; i < NUM_Q2K_CONTROLS; ++i)
		d.q2k[i] = initial_q2k[i].value;
	return d;
}
constexpr default_settings defaults = make_defaults();

} // namespace

// The writable tables start with the default bindings, so input already works before
// kc_set_controls has run. Their contents are constants, so they don't depend on the order in
// which static objects are initialised.
std::array<kc_item, NUM_KEY_CONTROLS> kc_keyboard = initial_keyboard;
std::array<kc_item, NUM_JOYSTICK_CONTROLS> kc_joystick = initial_joystick;
std::array<kc_item, NUM_MOUSE_CONTROLS> kc_mouse = initial_mouse;
std::array<kc_item, NUM_Q2K_CONTROLS> kc_q2k = initial_q2k;

// These refer to the constant tables directly; nothing is copied.
const uint8_t (&DefaultKeySettings)[3][MAX_CONTROLS] = defaults.rows;
const uint8_t (&DefaultKeySettingsQ2K)[NUM_Q2K_CONTROLS] = defaults.q2k;

// Replaces only the bound values; kinds, labels, positions and the pointers into Controls stay as
// built. It has to run again after the settings change, since events are matched against the
// tables and not against PlayerCfg.
void kc_set_controls()
{
	for (int i = 0; i < NUM_KEY_CONTROLS; ++i)
		kc_keyboard[i].value = PlayerCfg.KeySettings[0][i];
	// An invert item holds 0 or 1, and so does the setting it was loaded from.
	auto load = [](auto &table, uint8_t *saved) {
		for (std::size_t i = 0; i < table.size(); ++i) {
			// Anything but 1 counts as not inverted, so a stored 255 becomes 0. The setting is
			// corrected before it is copied, which keeps table and settings equal.
			if (table[i].type == BT_INVERT)
				saved[i] = saved[i] == 1 ? 1 : 0;
			table[i].value = saved[i];
		}
	};
	load(kc_joystick, PlayerCfg.KeySettings[1]);
	load(kc_mouse, PlayerCfg.KeySettings[2]);
	for (int i = 0; i < NUM_Q2K_CONTROLS; ++i)
		kc_q2k[i].value = PlayerCfg.KeySettingsQ2K[i];
}

// The cruise speed carries over from one event to the next, so it goes on adding vertical movement
// until something lowers or clears it.
void reset_cruise()
{
	Cruise_speed = 0;
}

// Clips to the range of fix instead of wrapping, so a huge 64-bit product can't come out with the
// opposite sign.
static fix saturate(int64_t v)
{
	return static_cast<fix>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Limits v to -limit..limit.
static fix limit_to(int64_t v, int64_t limit)
{
	return saturate(std::max(-limit, std::min(limit, v)));
}

// Each key or device kind has its own bit in the held byte, so the action stays held until the
// last of them is released: with KC_BIT_KEY1 and KC_BIT_JOY1 set, releasing the key leaves the
// joystick's bit. A press also raises the count, a release leaves it alone. The count is one byte
// and returns to 0 after 255.
static void press_or_release(const kc_item &it, bool press)
{
	if (press) {
		if (it.state)
			*it.state = static_cast<uint8_t>(*it.state | it.state_bit);
		if (it.count)
			++*it.count;
	} else if (it.state) {
		*it.state = static_cast<uint8_t>(*it.state & ~it.state_bit);
	}
}

// The items of the table bound to this key or button. 255 marks an unbound item, so the key or
// button that has that number (there are such) takes no unbound item with it.
template <std::size_t N>
static void update_bindings(const std::array<kc_item, N> &table, kc_type type, int value, bool press)
{
	if (value < 0 || value >= KC_UNBOUND)
		return;
	// The search doesn't stop at the first match, because one key may serve several actions. The
	// kind must match too: joystick item 1 is button 1 while item 13 is axis 1, and only the
	// former may react to the button.
	for (const kc_item &it : table)
		if (it.type == type && it.value == value)
			press_or_release(it, press);
}

// The first weapon, in order, whose entry of this device (0 key, 1 joystick, 2 mouse) is bound
// to the value becomes the selected weapon key.
static void select_weapon_key(int device, int value)
{
	if (value < 0 || value >= KC_UNBOUND)
		return;
	for (int w = 0; w < 10; ++w) {
		if (kc_q2k[3 * w + device].value == value) {
			// Stored as 1 to 10. If weapons 3 and 7 share a key, the search ends here with 3.
			Controls.select_weapon_key = static_cast<uint8_t>(w + 1);
			return;
		}
	}
}

// A press or release of a key or button: the device's bindings, then, for a press outside the
// automap, the weapon keys' entries of that device (0 key, 1 joystick, 2 mouse).
template <std::size_t N>
static void read_binding(const std::array<kc_item, N> &table, kc_type type, int weapon_device, int value, bool press,
                         int in_automap)
{
	// Bindings are updated inside the automap as well; otherwise a key released there would leave
	// its held bit set.
	update_bindings(table, type, value, press);
	if (press && !in_automap)
		select_weapon_key(weapon_device, value);
}

// The joystick's axis items with the index of their dead-zone setting, in the order in which a
// later one wins when two name the same axis.
constexpr struct {
	int item;
	// Dead zones are numbered as the sensitivities are: 0 heading, 1 pitch, 2 horizontal, 3 zoom,
	// 4 bank, 5 vertical.
	int deadzone;
} joystick_axis_items[] = {{13, 1}, {15, 0}, {17, 2}, {19, 3}, {21, 4}, {23, 5}};
constexpr int THROTTLE_ITEM = 23;

static void read_joystick_axis(int axis, int value)
{
	// The axis number indexes the arrays written below, so one outside them is dropped.
	if (axis < 0 || axis >= CONTROL_JOY_AXES)
		return;
	const int64_t v = std::clamp(value, -128, 127);
	// An axis that no item names keeps a dead zone of 0.
	int64_t dz = 0;
	for (const auto &a : joystick_axis_items) {
		if (kc_joystick[a.item].value == axis) {
			// The throttle's dead zone is set in finer steps.
			const int64_t step = a.item == THROTTLE_ITEM ? 3 : 8;
			dz = PlayerCfg.JoystickDeadzone[a.deadzone] * step;
		}
	}
	int64_t s;
	// Rescales what lies beyond the dead zone so that movement starts from 0 at its edge. Example:
	// setting 2 gives a dead zone of 16, and a stick at 72 yields 56 x 128 / 112 = 64, half
	// deflection. With a dead zone of 128 or more neither comparison can hold for v in -128..127,
	// so the divisor is not 0 when it is used.
	if (v > dz)
		s = (v - dz) * 128 / (128 - dz);
	else if (v < -dz)
		s = (v + dz) * 128 / (128 - dz);
	else
		s = 0;
	Controls.joy_axis_value[axis] = static_cast<int32_t>(s);
	// Full deflection is worth one FrameTime. The amount remains after this event, which is how a
	// stick held still goes on steering when no new motion arrives.
	Controls.joy_axis_amount[axis] = saturate(s * FrameTime / 128);
}

static void read_mouse_motion(int dx, int dy, int dz)
{
	const int delta[CONTROL_MOUSE_AXES] = {dx, dy, dz};
	if (!PlayerCfg.MouseFlightSim) {
		for (int k = 0; k < CONTROL_MOUSE_AXES; ++k)
			Controls.mouse_axis_raw[k] = delta[k];
		// Eight counts of sideways or vertical motion are worth one FrameTime, while a single
		// count of the third axis is worth a whole one. A new motion event replaces the former
		// amounts instead of adding to them.
		Controls.mouse_axis_amount[0] = saturate(int64_t{dx} * FrameTime / 8);
		Controls.mouse_axis_amount[1] = saturate(int64_t{dy} * FrameTime / 8);
		Controls.mouse_axis_amount[2] = saturate(int64_t{dz} * FrameTime);
		// Each motion pushes the deadline back; the idle branch of kconfig_read_controls clears
		// the amounts once it has passed.
		mouse_delta_time = game_clock_now() + MOUSE_HOLD_TIME;
		return;
	}
	// The flight-simulator mouse is a stick: its position, not its motion, steers.
	for (int k = 0; k < CONTROL_MOUSE_AXES; ++k) {
		// Here mouse_axis_raw accumulates the stick's position, held within -512..512, whereas for
		// the plain mouse it is the last motion.
		const int64_t p = std::clamp<int64_t>(int64_t{Controls.mouse_axis_raw[k]} + delta[k], -512, 512);
		Controls.mouse_axis_raw[k] = static_cast<int32_t>(p);
		// The third axis has a fixed dead zone of 16. Example for the others: setting 16 gives
		// 128, and a position of 320 yields 192 x 512 / 384 = 256, worth half a FrameTime.
		const int64_t deadzone = k < 2 ? int64_t{PlayerCfg.MouseFlightSimDeadzone} * 8 : 16;
		int64_t s;
		if (p > deadzone)
			s = (p - deadzone) * 512 / (512 - deadzone);
		else if (p < -deadzone)
			s = (p + deadzone) * 512 / (512 - deadzone);
		else
			s = 0;
		Controls.mouse_axis_amount[k] = saturate(s * FrameTime / 512);
	}
}

// A ramped key consulted once: nothing while released; while held its ramp rises from the
// sensitivity to full rate, and it gives t x ramp / 65536, in single precision.
static int64_t ramped_key(int ramp, uint8_t held, int32_t sensitivity, int64_t t)
{
	// A ramp of 0 stands for a released key, so the next press starts afresh.
	float &r = Controls.key_ramp[ramp];
	if (!held) {
		r = 0;
		return 0;
	}
	// The added 1 keeps the ramp above 0 even at sensitivity 0, or every call would look like the
	// first. Sensitivity 8 starts at 32769, about half rate; 16 starts at 65537 and is full at
	// once.
	if (r == 0)
		r = static_cast<float>(sensitivity) * 4096.0f + 1.0f;
	else if (r < 65536.0f)
		r += static_cast<float>(FrameTime / 4 + 1);
	// The last step may carry the ramp slightly past 65536, so the result can exceed t a little;
	// limit_to trims the final sum.
	const float amount = static_cast<float>(t) * r / 65536.0f;
	// Written as a negated range test so that a NaN lands here too, giving INT32_MIN, instead of
	// reaching the integer conversion.
	if (!(amount > -2147483648.0f && amount < 2147483648.0f))
		return amount > 0 ? INT32_MAX : INT32_MIN;
	return static_cast<int64_t>(amount);
}

// An axis item's share: the axis amount x sensitivity / 8, negated when the invert item says so.
static int64_t axis_share(const fix *amounts, int n_axes, const kc_item *table, int axis_item, int invert_item,
                          int32_t sensitivity)
{
	const int axis = table[axis_item].value;
	// The bound number comes from the settings and may be larger than the device's axis count, so
	// it is checked before it indexes amounts.
	if (axis == KC_UNBOUND || axis >= n_axes)
		return 0;
	// Sensitivity 8 passes the amount through unchanged and 4 halves it.
	const int64_t v = int64_t{amounts[axis]} * sensitivity / 8;
	// The invert item is chosen by the caller and needn't be the axis's own neighbour: while
	// sliding, the pitch axis obeys the zoom axis's invert item.
	return table[invert_item].value == 1 ? -v : v;
}

static int64_t joy_axis(int axis_item, int invert_item, int32_t sensitivity)
{
	return axis_share(Controls.joy_axis_amount, CONTROL_JOY_AXES, kc_joystick.data(), axis_item, invert_item,
	                  sensitivity);
}

static int64_t mouse_axis(int axis_item, int invert_item, int32_t sensitivity)
{
	return axis_share(Controls.mouse_axis_amount, CONTROL_MOUSE_AXES, kc_mouse.data(), axis_item, invert_item,
	                  sensitivity);
}

// Ramp numbers, in the order of the first ten held bytes.
enum : int {
	// These index Controls.key_ramp. Keys that turn or slide depending on a modifier keep the same
	// ramp in either role, so changing mode mid-press doesn't restart it.
	RAMP_PITCH_PLUS, RAMP_PITCH_MINUS, RAMP_HEADING_MINUS, RAMP_HEADING_PLUS, RAMP_MOVE_LEFT,
	RAMP_MOVE_RIGHT, RAMP_ZOOM_IN, RAMP_ZOOM_OUT, RAMP_BANK_PLUS, RAMP_BANK_MINUS,
};

// Axis items of the joystick and mouse tables, each followed by its invert item.
enum : int {
	// Counting on from 13 gives heading 15, horizontal 17, zoom 19, bank 21 and vertical 23, each
	// with its invert item one higher.
	PITCH_AXIS = 13, PITCH_INVERT, HEADING_AXIS, HEADING_INVERT, HORIZONTAL_AXIS, HORIZONTAL_INVERT,
	ZOOM_AXIS, ZOOM_INVERT, BANK_AXIS, BANK_INVERT, VERTICAL_AXIS, VERTICAL_INVERT,
};

// Rebuilds all six amounts from the held state, so its result doesn't depend on which event came
// in. t is the frame time, doubled under turbo; it scales keys and buttons, while axis amounts
// were already scaled when they were read. Each ramp must be consulted just once per call, because
// every consultation of a held key raises it.
static void compute_amounts(int64_t t)
{
	const int32_t *ks = PlayerCfg.KeyboardSensitivity;
	const int32_t *js = PlayerCfg.JoystickSensitivity;
	const int32_t *ms = PlayerCfg.MouseSensitivity;
	control_info &c = Controls;
	// Buttons act at full rate from the first moment, with no ramp. That is why joystick and mouse
	// buttons have separate button_ bytes for movements whose keys are ramped.
	auto button = [t](uint8_t held) { return held ? t : 0; };
	const bool slide = c.slide_on_held;
	// Slide wins when both modifiers are held.
	const bool bank_on = c.bank_on_held && !slide;
	int64_t pitch = 0, zoom = 0, heading = 0, horizontal = 0, bank = 0, vertical = 0;

	// While sliding, the pitch inputs move along the depth axis, as the zoom inputs do.
	if (slide) {
		zoom += ramped_key(RAMP_PITCH_PLUS, c.pitch_plus_held, ks[3], t);
		zoom -= ramped_key(RAMP_PITCH_MINUS, c.pitch_minus_held, ks[3], t);
		zoom += joy_axis(PITCH_AXIS, ZOOM_INVERT, js[3]);
		zoom -= mouse_axis(PITCH_AXIS, ZOOM_INVERT, ms[3]);
	} else {
		// Pitch keys get half of t because pitch is limited to half a FrameTime below. Without
		// halving, they would reach the limit at half ramp.
		pitch += ramped_key(RAMP_PITCH_PLUS, c.pitch_plus_held, ks[1], t / 2);
		pitch -= ramped_key(RAMP_PITCH_MINUS, c.pitch_minus_held, ks[1], t / 2);
		pitch -= joy_axis(PITCH_AXIS, PITCH_INVERT, js[1]);
		pitch -= mouse_axis(PITCH_AXIS, PITCH_INVERT, ms[1]);
	}

	// The dedicated zoom inputs add to whatever sliding contributed, and opposite keys with equal
	// ramps cancel out.
	zoom += ramped_key(RAMP_ZOOM_IN, c.zoom_in_held, ks[3], t);
	zoom -= ramped_key(RAMP_ZOOM_OUT, c.zoom_out_held, ks[3], t);
	zoom += button(c.button_zoom_in_held) - button(c.button_zoom_out_held);
	zoom += joy_axis(ZOOM_AXIS, ZOOM_INVERT, js[3]);
	zoom += mouse_axis(ZOOM_AXIS, ZOOM_INVERT, ms[3]);

	// The heading inputs slide sideways while sliding, and bank while banking.
	if (slide) {
		horizontal += ramped_key(RAMP_HEADING_PLUS, c.heading_plus_held, ks[2], t);
		horizontal -= ramped_key(RAMP_HEADING_MINUS, c.heading_minus_held, ks[2], t);
		horizontal += joy_axis(HEADING_AXIS, HORIZONTAL_INVERT, js[2]);
		horizontal += mouse_axis(HEADING_AXIS, HORIZONTAL_INVERT, ms[2]);
	} else if (bank_on) {
		// The signs are the reverse of turning: the left key raises bank, as the bank-left button
		// does.
		bank += ramped_key(RAMP_HEADING_MINUS, c.heading_minus_held, ks[4], t);
		bank -= ramped_key(RAMP_HEADING_PLUS, c.heading_plus_held, ks[4], t);
		bank -= joy_axis(HEADING_AXIS, BANK_INVERT, js[4]);
		bank += mouse_axis(HEADING_AXIS, BANK_INVERT, ms[4]);
	} else {
		heading += ramped_key(RAMP_HEADING_PLUS, c.heading_plus_held, ks[0], t);
		heading -= ramped_key(RAMP_HEADING_MINUS, c.heading_minus_held, ks[0], t);
		heading += joy_axis(HEADING_AXIS, HEADING_INVERT, js[0]);
		heading += mouse_axis(HEADING_AXIS, HEADING_INVERT, ms[0]);
	}

	// These act in every mode, on top of what the heading inputs gave while sliding.
	horizontal += ramped_key(RAMP_MOVE_RIGHT, c.move_right_held, ks[2], t);
	horizontal -= ramped_key(RAMP_MOVE_LEFT, c.move_left_held, ks[2], t);
	horizontal += button(c.button_move_right_held) - button(c.button_move_left_held);
	horizontal += joy_axis(HORIZONTAL_AXIS, HORIZONTAL_INVERT, js[2]);
	horizontal += mouse_axis(HORIZONTAL_AXIS, HORIZONTAL_INVERT, ms[2]);

	bank += ramped_key(RAMP_BANK_PLUS, c.bank_plus_held, ks[4], t);
	bank -= ramped_key(RAMP_BANK_MINUS, c.bank_minus_held, ks[4], t);
	bank += button(c.button_bank_plus_held) - button(c.button_bank_minus_held);
	bank -= joy_axis(BANK_AXIS, BANK_INVERT, js[4]);
	bank += mouse_axis(BANK_AXIS, BANK_INVERT, ms[4]);

	// Up and down have no ramp: keys and buttons share the same held bytes and act at full rate.
	vertical += button(c.move_up_held) - button(c.move_down_held);
	vertical -= joy_axis(VERTICAL_AXIS, VERTICAL_INVERT, js[5]);
	vertical -= mouse_axis(VERTICAL_AXIS, VERTICAL_INVERT, ms[5]);

	// Cruise: a speed kept while no vertical input is given.
	int64_t cruise = Cruise_speed;
	// Each second of frame time spent holding the key adds 80 units, or 160 under turbo, so 0 to
	// 100 takes 1.25 s without turbo at one call per frame.
	if (c.cruise_faster_held)
		cruise += t * 80;
	if (c.cruise_slower_held)
		cruise -= t * 80;
	if (c.cruise_off_presses) {
		cruise = 0;
		// The press is used up here; left standing, it would cancel the cruise again on every
		// later call.
		c.cruise_off_presses = 0;
	}
	Cruise_speed = static_cast<fix>(std::clamp<int64_t>(cruise, 0, 100 * F1_0));
	// Any vertical input overrides the cruise without clearing it, so the kept speed returns when
	// the input ends. A speed of 50 gives half a FrameTime.
	if (vertical == 0)
		vertical = fixmul(Cruise_speed, FrameTime) / 100;

	// The limits are those of the frame without turbo.
	const int64_t ft = FrameTime;
	c.pitch_amount = limit_to(pitch, ft / 2);
	c.zoom_amount = limit_to(zoom, ft);
	c.heading_amount = limit_to(heading, ft);
	c.horizontal_amount = limit_to(horizontal, ft);
	c.bank_amount = limit_to(bank, ft);
	c.vertical_amount = limit_to(vertical, ft);
}

void kconfig_read_controls(const event_record &event, int in_automap)
{
	const int64_t t = int64_t{FrameTime} * (cheats.turbo ? 2 : 1);
	Controls.pitch_amount = Controls.zoom_amount = Controls.heading_amount = 0;
	Controls.horizontal_amount = Controls.bank_amount = Controls.vertical_amount = 0;

	// Events of a device that is switched off are ignored, though the amounts are still
	// recomputed; the keyboard has no such switch.
	const bool joystick = PlayerCfg.ControlType & CONTROL_USING_JOYSTICK;
	const bool mouse = PlayerCfg.ControlType & CONTROL_USING_MOUSE;
	switch (event.type) {
	case EVENT_KEY_COMMAND:
	case EVENT_KEY_RELEASE:
		read_binding(kc_keyboard, BT_KEY, 0, event_key_get_raw(&event), event.type == EVENT_KEY_COMMAND, in_automap);
		break;
	case EVENT_JOYSTICK_BUTTON_DOWN:
	case EVENT_JOYSTICK_BUTTON_UP:
		if (joystick)
			read_binding(kc_joystick, BT_JOY_BUTTON, 1, event_joystick_get_button(&event),
			             event.type == EVENT_JOYSTICK_BUTTON_DOWN, in_automap);
		break;
	case EVENT_MOUSE_BUTTON_DOWN:
	case EVENT_MOUSE_BUTTON_UP:
		if (mouse)
			read_binding(kc_mouse, BT_MOUSE_BUTTON, 2, event_mouse_get_button(&event),
			             event.type == EVENT_MOUSE_BUTTON_DOWN, in_automap);
		break;
	case EVENT_JOYSTICK_MOVED:
		if (joystick) {
			int axis, value;
			event_joystick_get_axis(&event, &axis, &value);
			read_joystick_axis(axis, value);
		}
		break;
	case EVENT_MOUSE_MOVED:
		if (mouse) {
			int dx, dy, dz;
			event_mouse_get_delta(&event, &dx, &dy, &dz);
			read_mouse_motion(dx, dy, dz);
		}
		break;
	default:
		// The plain mouse's motion acts for 1/30 s after its last motion event.
		if (!PlayerCfg.MouseFlightSim && game_clock_now() > mouse_delta_time) {
			std::fill(std::begin(Controls.mouse_axis_amount), std::end(Controls.mouse_axis_amount), 0);
			// Restarting the deadline keeps the clearing from being repeated on every idle event.
			mouse_delta_time = game_clock_now() + MOUSE_HOLD_TIME;
		}
		break;
	}
	// Runs after every event, even one that changed nothing, so ramps keep rising and the amounts
	// follow the current FrameTime.
	compute_amounts(t);
}
