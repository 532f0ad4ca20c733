// The binding tables and the control record: what each binding sets, how held keys ramp, axes
// and the two mouse kinds, the modifiers, cruise, the limits and the weapon keys.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "front/playsave.h"
#include "game/cheats.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "view/game_frame.h"

namespace {

using field = uint8_t control_info::*;
using c = control_info;

// The value of an unbound item, in the tables and in the settings.
constexpr uint8_t NONE = 255;
// 65536 / 60, cut to a whole number. Amounts below are worked out from it by hand, so changing it
// changes the expected event counts and roundings too.
constexpr fix FT = 1092;  // a frame at 60 frames a second

// This clock stands still unless a test adds to it, and the code under test sees the new time
// after the next timer_update().
uint32_t fake_ms = 0;
uint32_t fake_ticks()
{
	return fake_ms;
}
void fake_delay(uint32_t ms)
{
	fake_ms += ms;
}
const timer_source fake = {fake_ticks, fake_delay};

// Feeds single events to kconfig_read_controls and looks at what they leave in Controls. Bindings
// go the other way round: a test writes them into PlayerCfg and kc_set_controls loads them into
// the tables that the reader searches. FrameTime is fixed and the clock is faked, so an amount
// depends on the bindings, the events sent and the settings alone.
class Controls_ : public ::testing::Test {
protected:
	void SetUp() override
	{
		fake_ms = 1000;
		timer_reset();
		// The source is set before timer_update(), so the first reading the controls can see is
		// the fake one.
		timer_set_source(&fake);
		timer_update();
		new_player_config();
		Controls = {};
		cheats = cheat_flags{};
		FrameTime = FT;
		// The cruise speed lives outside Controls, so clearing the record does not clear it; a
		// speed left by an earlier test would show up as a vertical amount.
		reset_cruise();
	}
	void TearDown() override { timer_set_source(nullptr); }

	// The event carries its number in a different member by type: keys in keycode, everything else
	// in button. An idle event has no use for it, but passing one still brings the amounts up to
	// date.
	static void send(event_type type, int value = 0)
	{
		event_record ev{};
		ev.type = type;
		switch (type) {
		case EVENT_KEY_COMMAND:
		case EVENT_KEY_RELEASE:
			ev.keycode = value;
			break;
		default:
			ev.button = value;
			break;
		}
		kconfig_read_controls(ev, 0);
	}
	// Separate from send() because of the automap flag, which the weapon keys depend on.
	static void press(int key, int in_automap = 0)
	{
		event_record ev{};
		ev.type = EVENT_KEY_COMMAND;
		ev.keycode = key;
		kconfig_read_controls(ev, in_automap);
	}
	static void release(int key) { send(EVENT_KEY_RELEASE, key); }
	static void idle() { send(EVENT_IDLE); }
	// The axis number goes in unchecked, so a test can send one outside the table.
	static void axis(int a, int v)
	{
		event_record ev{};
		ev.type = EVENT_JOYSTICK_MOVED;
		ev.joy.axis = a;
		ev.joy.value = v;
		kconfig_read_controls(ev, 0);
	}
	static void mouse_move(int dx, int dy, int dz)
	{
		event_record ev{};
		ev.type = EVENT_MOUSE_MOVED;
		ev.mouse.dx = static_cast<int16_t>(dx);
		ev.mouse.dy = static_cast<int16_t>(dy);
		ev.mouse.dz = static_cast<int16_t>(dz);
		kconfig_read_controls(ev, 0);
	}
	// Binds one item of a device row (0 keyboard, 1 joystick, 2 mouse) and loads the tables.
	static void bind(int row, int item, uint8_t value)
	{
		// Written to the settings and then loaded, as a value put straight into the table would be
		// lost at the next load.
		PlayerCfg.KeySettings[row][item] = value;
		kc_set_controls();
	}
	// Only this item of the row is bound.
	static void bind_only(int row, int item, uint8_t value)
	{
		// Fills the whole row, the invert items included; loading turns their 255 into 0, so no
		// axis ends up inverted. The other device rows and the weapon keys keep their bindings.
		std::memset(PlayerCfg.KeySettings[row], NONE, MAX_CONTROLS);
		bind(row, item, value);
	}

	// A member pointer held in a variable cannot be given to offsetof, so the distance is measured
	// on the real record.
	static std::size_t offset(field f)
	{
		return static_cast<std::size_t>(reinterpret_cast<const uint8_t *>(&(Controls.*f)) -
		                                reinterpret_cast<const uint8_t *>(&Controls));
	}
	// The held bytes and press counts, from the first held byte to the end of the record.
	static std::vector<uint8_t> held_and_counts()
	{
		// Relies on the record's layout: pitch_plus_held comes first among the held bytes, and
		// they and the counts run to the end. Comparing the whole stretch also catches a binding
		// that sets a byte it should not touch.
		const auto *p = reinterpret_cast<const uint8_t *>(&Controls);
		return {p + offset(&c::pitch_plus_held), p + sizeof(control_info)};
	}
	// What held_and_counts should read when only this byte holds this bit and this count is 1.
	static std::vector<uint8_t> only(field held, int bit, field presses)
	{
		// Starts from zeros at the same length as held_and_counts(). A null pointer means that
		// nothing is expected of that kind, so two nulls describe a record at rest.
		std::vector<uint8_t> v(sizeof(control_info) - offset(&c::pitch_plus_held), 0);
		if (held)
			v[offset(held) - offset(&c::pitch_plus_held)] = static_cast<uint8_t>(bit);
		if (presses)
			v[offset(presses) - offset(&c::pitch_plus_held)] = 1;
		return v;
	}
};

// What each keyboard action sets when pressed: the held byte and the press count, two items an
// action (the second slot of the last one is not an item).
struct key_row {
	field held;
	field presses;
};
// Row n describes items 2n and 2n + 1, so the order must follow the keyboard table. An action that
// repeats while held has a held byte, one that acts once per press has a count, and some have
// both.
const key_row keyboard_rows[] = {
	{&c::pitch_plus_held, nullptr},     {&c::pitch_minus_held, nullptr},     {&c::heading_minus_held, nullptr},
	{&c::heading_plus_held, nullptr},   {&c::slide_on_held, nullptr},        {&c::move_left_held, nullptr},
	{&c::move_right_held, nullptr},     {&c::zoom_in_held, nullptr},         {&c::zoom_out_held, nullptr},
	{&c::bank_on_held, nullptr},        {&c::bank_plus_held, nullptr},       {&c::bank_minus_held, nullptr},
	{&c::fire_primary_held, &c::fire_primary_presses}, {&c::fire_secondary_held, &c::fire_secondary_presses},
	{nullptr, &c::fire_flare_presses},  {&c::move_up_held, nullptr},         {&c::move_down_held, nullptr},
	{nullptr, &c::drop_bomb_presses},   {&c::rear_view_held, &c::rear_view_presses},
	{&c::cruise_faster_held, nullptr},  {&c::cruise_slower_held, nullptr},   {nullptr, &c::cruise_off_presses},
	{&c::automap_held, &c::automap_presses}, {&c::afterburner_held, nullptr},
	{nullptr, &c::cycle_primary_presses}, {nullptr, &c::cycle_secondary_presses},
	{nullptr, &c::headlight_presses},   {&c::skarnation_held, nullptr},      {nullptr, &c::toggle_bomb_presses},
};

// The keyboard defaults that the README's key list gives a new player.
struct default_key {
	int item;
	const char *text;
	uint8_t key;
};
const default_key documented_keys[] = {
	{11, "Move left", KEY_PAD1},     {13, "Move right", KEY_PAD3},       {15, "Zoom in", KEY_PADMINUS},
	{17, "Zoom out", KEY_PADPLUS},   {24, "Fire primary", KEY_LCTRL},    {26, "Fire secondary", KEY_SPACEBAR},
	{30, "Move Up", KEY_A},          {32, "Move Down", KEY_Z},           {46, "Afterburner", KEY_S},
};

// The live table and DefaultKeySettings hold the defaults separately, so both are compared: a key
// changed in one of them alone fails here.
TEST_F(Controls_, TheDocumentedKeyboardDefaultsAreBound)
{
	for (const default_key &k : documented_keys) {
		SCOPED_TRACE("item " + std::to_string(k.item));
		EXPECT_STREQ(kc_keyboard[k.item].text, k.text);
		EXPECT_EQ(kc_keyboard[k.item].type, BT_KEY);
		EXPECT_EQ(kc_keyboard[k.item].value, k.key);
		EXPECT_EQ(DefaultKeySettings[0][k.item], k.key);
	}
}

// Item 25, for example, is row 12 in its second slot: pressing its key must put 0x2 into
// fire_primary_held and 1 into fire_primary_presses, and leave the rest at zero.
TEST_F(Controls_, EveryKeyboardItemSetsItsFieldWithItsSlotsBit)
{
	// 29 rows of two slots, less the missing last one, make 57 items. A row forgotten or added
	// above would shift every later pair.
	ASSERT_EQ(std::size(keyboard_rows) * 2 - 1, static_cast<std::size_t>(NUM_KEY_CONTROLS));
	for (int i = 0; i < NUM_KEY_CONTROLS; ++i) {
		const key_row &r = keyboard_rows[i / 2];
		const int slot = i % 2;
		SCOPED_TRACE("item " + std::to_string(i));
		bind_only(0, i, KEY_X);
		// Releasing a key does not take back its press count, so the count of the item before
		// would still be here.
		Controls = {};
		press(KEY_X);
		// Stopping the cruise is acted on, and its count reset, within the same event.
		const field presses = r.presses == &c::cruise_off_presses ? nullptr : r.presses;
		EXPECT_EQ(held_and_counts(), only(r.held, slot ? 0x2 : 0x1, presses));
		release(KEY_X);
		// After the release the held bit is gone but the count stays, until some reader takes it.
		EXPECT_EQ(held_and_counts(), only(nullptr, 0, presses));
	}
}

// Joystick and mouse tables as described: text, kind, held byte and bit, press count, default.
struct device_row {
	const char *text;
	kc_type type;
	field held;
	// The sources of an action share one held byte, each with a bit of its own: 0x1 and 0x2 for
	// the two keys, 0x4 and 0x8 for the two joystick buttons, 0x10 for the mouse button. Releasing
	// one therefore leaves the others held.
	int bit;
	field presses;
	uint8_t value;
};
constexpr kc_type JB = BT_JOY_BUTTON, JA = BT_JOY_AXIS, IV = BT_INVERT, MB = BT_MOUSE_BUTTON, MA = BT_MOUSE_AXIS;
// The position in this list is the item number. Items labelled "Unused" are still live: a button
// bound to item 5 sets slide_on_held. Items 31 to 39 repeat earlier actions as second buttons,
// hence their 0x8. Axis and invert items have no byte or count; the axis tests cover them.
const device_row joystick_rows[] = {
	/* 0 */ {"Fire primary", JB, &c::fire_primary_held, 0x4, &c::fire_primary_presses, 0},
	/* 1 */ {"Fire secondary", JB, &c::fire_secondary_held, 0x4, &c::fire_secondary_presses, 1},
	/* 2 */ {"Move up", JB, &c::move_up_held, 0x4, nullptr, NONE},
	/* 3 */ {"Move down", JB, &c::move_down_held, 0x4, nullptr, NONE},
	/* 4 */ {"Fire flare", JB, nullptr, 0, &c::fire_flare_presses, NONE},
	/* 5 */ {"Unused", JB, &c::slide_on_held, 0x4, nullptr, NONE},
	/* 6 */ {"Move left", JB, &c::button_move_left_held, 0x4, nullptr, NONE},
	/* 7 */ {"Move right", JB, &c::button_move_right_held, 0x4, nullptr, NONE},
	/* 8 */ {"Zoom in", JB, &c::button_zoom_in_held, 0x4, nullptr, NONE},
	/* 9 */ {"Zoom out", JB, &c::button_zoom_out_held, 0x4, nullptr, NONE},
	/* 10 */ {"Unused", JB, &c::bank_on_held, 0x4, nullptr, NONE},
	/* 11 */ {"Unused", JB, &c::button_bank_plus_held, 0x4, nullptr, NONE},
	/* 12 */ {"Unused", JB, &c::button_bank_minus_held, 0x4, nullptr, NONE},
	/* 13 */ {"Unused", JA, nullptr, 0, nullptr, 1},
	/* 14 */ {"Unused", IV, nullptr, 0, nullptr, 0},
	/* 15 */ {"Unused", JA, nullptr, 0, nullptr, 0},
	/* 16 */ {"Unused", IV, nullptr, 0, nullptr, 0},
	/* 17 */ {"Move L/R", JA, nullptr, 0, nullptr, NONE},
	/* 18 */ {"Move L/R", IV, nullptr, 0, nullptr, 0},
	/* 19 */ {"Slide U/D", JA, nullptr, 0, nullptr, NONE},
	/* 20 */ {"Slide U/D", IV, nullptr, 0, nullptr, 0},
	/* 21 */ {"Bank L/R", JA, nullptr, 0, nullptr, NONE},
	/* 22 */ {"Bank L/R", IV, nullptr, 0, nullptr, 0},
	/* 23 */ {"throttle", JA, nullptr, 0, nullptr, NONE},
	/* 24 */ {"throttle", IV, nullptr, 0, nullptr, 0},
	/* 25 */ {"REAR VIEW", JB, &c::rear_view_held, 0x4, &c::rear_view_presses, NONE},
	/* 26 */ {"Drop Bomb", JB, nullptr, 0, &c::drop_bomb_presses, NONE},
	/* 27 */ {"Afterburner", JB, &c::afterburner_held, 0x4, nullptr, NONE},
	/* 28 */ {"Cycle Primary", JB, nullptr, 0, &c::cycle_primary_presses, NONE},
	/* 29 */ {"Cycle Secondary", JB, nullptr, 0, &c::cycle_secondary_presses, NONE},
	/* 30 */ {"Headlight", JB, nullptr, 0, &c::headlight_presses, NONE},
	/* 31 */ {"Fire primary", JB, &c::fire_primary_held, 0x8, &c::fire_primary_presses, NONE},
	/* 32 */ {"Fire secondary", JB, &c::fire_secondary_held, 0x8, &c::fire_secondary_presses, NONE},
	/* 33 */ {"Fire flare", JB, nullptr, 0, &c::fire_flare_presses, NONE},
	/* 34 */ {"REAR VIEW", JB, &c::rear_view_held, 0x8, &c::rear_view_presses, NONE},
	/* 35 */ {"Drop Bomb", JB, nullptr, 0, &c::drop_bomb_presses, NONE},
	/* 36 */ {"Afterburner", JB, &c::afterburner_held, 0x8, nullptr, NONE},
	/* 37 */ {"Cycle Primary", JB, nullptr, 0, &c::cycle_primary_presses, NONE},
	/* 38 */ {"Cycle Secondary", JB, nullptr, 0, &c::cycle_secondary_presses, NONE},
	/* 39 */ {"Headlight", JB, nullptr, 0, &c::headlight_presses, NONE},
	/* 40 */ {"Automap", JB, &c::automap_held, 0x4, &c::automap_presses, NONE},
	/* 41 */ {"Automap", JB, &c::automap_held, 0x8, &c::automap_presses, NONE},
	/* 42 */ {"Energy->Shield", JB, &c::skarnation_held, 0x4, nullptr, NONE},
	/* 43 */ {"Energy->Shield", JB, &c::skarnation_held, 0x8, nullptr, NONE},
	/* 44 */ {"Toggle Bomb", JB, nullptr, 0, &c::toggle_bomb_presses, NONE},
	/* 45 */ {"Toggle Bomb", JB, nullptr, 0, &c::toggle_bomb_presses, NONE},
};
// One button per action here, so a single bit serves for the whole table. Moves, zooms and banks
// by button go to button_ bytes, apart from the bytes the keys set, while fire, rear view and
// afterburner share theirs with the keyboard.
const device_row mouse_rows[] = {
	/* 0 */ {"Fire primary", MB, &c::fire_primary_held, 0x10, &c::fire_primary_presses, 0},
	/* 1 */ {"Fire secondary", MB, &c::fire_secondary_held, 0x10, &c::fire_secondary_presses, 1},
	/* 2 */ {"Move up", MB, &c::move_up_held, 0x10, nullptr, NONE},
	/* 3 */ {"Move down", MB, &c::move_down_held, 0x10, nullptr, NONE},
	/* 4 */ {"Fire flare", MB, nullptr, 0, &c::fire_flare_presses, NONE},
	/* 5 */ {"Slide on", MB, &c::slide_on_held, 0x10, nullptr, NONE},
	/* 6 */ {"Move left", MB, &c::button_move_left_held, 0x10, nullptr, NONE},
	/* 7 */ {"Move right", MB, &c::button_move_right_held, 0x10, nullptr, NONE},
	/* 8 */ {"Zoom in", MB, &c::button_zoom_in_held, 0x10, nullptr, NONE},
	/* 9 */ {"Zoom out", MB, &c::button_zoom_out_held, 0x10, nullptr, NONE},
	/* 10 */ {"Bank on", MB, &c::bank_on_held, 0x10, nullptr, NONE},
	/* 11 */ {"Bank left", MB, &c::button_bank_plus_held, 0x10, nullptr, NONE},
	/* 12 */ {"Bank right", MB, &c::button_bank_minus_held, 0x10, nullptr, NONE},
	/* 13 */ {"Pitch U/D", MA, nullptr, 0, nullptr, 1},
	/* 14 */ {"Pitch U/D", IV, nullptr, 0, nullptr, 0},
	/* 15 */ {"Turn L/R", MA, nullptr, 0, nullptr, 0},
	/* 16 */ {"Turn L/R", IV, nullptr, 0, nullptr, 0},
	/* 17 */ {"Slide L/R", MA, nullptr, 0, nullptr, NONE},
	/* 18 */ {"Slide L/R", IV, nullptr, 0, nullptr, 0},
	/* 19 */ {"Slide U/D", MA, nullptr, 0, nullptr, NONE},
	/* 20 */ {"Slide U/D", IV, nullptr, 0, nullptr, 0},
	/* 21 */ {"Bank L/R", MA, nullptr, 0, nullptr, NONE},
	/* 22 */ {"Bank L/R", IV, nullptr, 0, nullptr, 0},
	/* 23 */ {"Throttle", MA, nullptr, 0, nullptr, NONE},
	/* 24 */ {"Throttle", IV, nullptr, 0, nullptr, 0},
	/* 25 */ {"REAR VIEW", MB, &c::rear_view_held, 0x10, &c::rear_view_presses, NONE},
	/* 26 */ {"Drop Bomb", MB, nullptr, 0, &c::drop_bomb_presses, NONE},
	/* 27 */ {"Afterburner", MB, &c::afterburner_held, 0x10, nullptr, NONE},
	/* 28 */ {"Cycle Primary", MB, nullptr, 0, &c::cycle_primary_presses, NONE},
	/* 29 */ {"Cycle Secondary", MB, nullptr, 0, &c::cycle_secondary_presses, NONE},
};

struct device_table {
	const char *name;
	const device_row *rows;
	int nrows;
	kc_item *items;
	// May be larger than nrows; the items past the described rows must then be empty.
	int nitems;
	int settings_row;
	event_type down, up;
	// Buttons of a device are ignored unless the player's control type includes it, so the test
	// sets this before sending events.
	uint8_t control_type;
};

void PrintTo(const device_table &t, std::ostream *os)
{
	*os << t.name;
}

class DeviceTable : public Controls_, public ::testing::WithParamInterface<device_table> {};

// Two passes, in this order: the first compares the defaults, and the second destroys them, since
// bind_only wipes the row and reloads the table for each button item.
TEST_P(DeviceTable, EveryItemHasItsTextKindDefaultAndSetsItsFieldWithItsBit)
{
	const device_table &t = GetParam();
	PlayerCfg.ControlType = t.control_type;
	for (int i = 0; i < t.nitems; ++i) {
		SCOPED_TRACE("item " + std::to_string(i));
		if (i >= t.nrows) {
			// Beyond the used items: empty.
			EXPECT_STREQ(t.items[i].text, "");
			EXPECT_EQ(t.items[i].type, BT_KEY);
			EXPECT_EQ(t.items[i].value, NONE);
			EXPECT_EQ(t.items[i].id, i);
			continue;
		}
		const device_row &r = t.rows[i];
		EXPECT_STREQ(t.items[i].text, r.text);
		EXPECT_EQ(t.items[i].type, r.type);
		EXPECT_EQ(t.items[i].value, r.value);
		EXPECT_EQ(DefaultKeySettings[t.settings_row][i], r.value);
	}
	for (int i = 0; i < t.nrows; ++i) {
		const device_row &r = t.rows[i];
		SCOPED_TRACE("item " + std::to_string(i));
		// Axis and invert items do not answer to buttons.
		if (r.type != BT_JOY_BUTTON && r.type != BT_MOUSE_BUTTON)
			continue;
		// Any button number would do, as the rest of the row is unbound.
		bind_only(t.settings_row, i, 9);
		Controls = {};
		send(t.down, 9);
		EXPECT_EQ(held_and_counts(), only(r.held, r.bit, r.presses));
		send(t.up, 9);
		EXPECT_EQ(held_and_counts(), only(nullptr, 0, r.presses));
	}
}

INSTANTIATE_TEST_SUITE_P(
	Devices, DeviceTable,
	::testing::Values(device_table{"joystick", joystick_rows, static_cast<int>(std::size(joystick_rows)),
	                               kc_joystick.data(), NUM_JOYSTICK_CONTROLS, 1, EVENT_JOYSTICK_BUTTON_DOWN,
	                               EVENT_JOYSTICK_BUTTON_UP, CONTROL_USING_JOYSTICK},
	                  device_table{"mouse", mouse_rows, static_cast<int>(std::size(mouse_rows)), kc_mouse.data(),
	                               NUM_MOUSE_CONTROLS, 2, EVENT_MOUSE_BUTTON_DOWN, EVENT_MOUSE_BUTTON_UP,
	                               CONTROL_USING_MOUSE}),
	[](const auto &info) { return std::string(info.param.name); });

// An id is a label and not an index: item 34 has id 44, and items 36 and 46 both have id 46. Code
// that looks up an item by its id would therefore go wrong for this table.
TEST_F(Controls_, JoystickItemsThirtyThreeToFortyFiveAreNumberedForTheDump)
{
	const int16_t ids[] = {35, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55};
	for (int i = 0; i < NUM_JOYSTICK_CONTROLS; ++i)
		EXPECT_EQ(kc_joystick[i].id, i >= 33 && i <= 45 ? ids[i - 33] : i) << "item " << i;
}

// Three items to a weapon: i / 3 is the weapon and i % 3 the device. Item 7 is thus the joystick
// entry of the third weapon, unbound by default.
TEST_F(Controls_, WeaponKeysAreTheDigitsInWeaponOrderWithAJoystickAndAMouseEntryEach)
{
	const char *texts[] = {"(SUPER)LASER CANNON",   "VULCAN/GAUSS CANNON",      "SPREADFIRE/HELIX CANNON",
	                       "PLASMA/PHOENIX CANNON", "FUSION/OMEGA CANNON",      "CONCUSSION/FLASH MISSILE",
	                       "HOMING/GUIDED MISSILE", "PROXIMITY BOMB/SMART MINE", "SMART/MERCURY MISSILE",
	                       "MEGA/EARTHSHAKER MISSILE"};
	const uint8_t keys[] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
	const kc_type types[] = {BT_KEY, BT_JOY_BUTTON, BT_MOUSE_BUTTON};
	for (int i = 0; i < NUM_Q2K_CONTROLS; ++i) {
		SCOPED_TRACE("item " + std::to_string(i));
		EXPECT_STREQ(kc_q2k[i].text, texts[i / 3]);
		EXPECT_EQ(kc_q2k[i].type, types[i % 3]);
		EXPECT_EQ(kc_q2k[i].value, i % 3 ? NONE : keys[i / 3]);
		EXPECT_EQ(DefaultKeySettingsQ2K[i], kc_q2k[i].value);
		// Null because a weapon entry holds no byte and counts nothing; its result is the number
		// left in select_weapon_key.
		EXPECT_EQ(kc_q2k[i].state, nullptr);
		EXPECT_EQ(kc_q2k[i].count, nullptr);
	}
}

// The binding menu finds its neighbours by position: no two items shown may share a cell.
TEST_F(Controls_, ItemsShownInAMenuHaveCellsOfTheirOwn)
{
	for (auto [table, n] : {std::pair{kc_keyboard.data(), NUM_KEY_CONTROLS}, {kc_joystick.data(), NUM_JOYSTICK_CONTROLS},
	                        {kc_mouse.data(), NUM_MOUSE_CONTROLS}, {kc_q2k.data(), NUM_Q2K_CONTROLS}}) {
		for (int i = 0; i < n; ++i) {
			// A zero input_x marks an item that the menu does not show. Such items may lie on top
			// of each other.
			if (!table[i].input_x)
				continue;
			EXPECT_GE(table[i].x + table[i].input_x, 0);
			// Positions are in a space of 320 by 200, whatever the real screen size.
			EXPECT_LE(table[i].x + table[i].input_x + table[i].input_width, 320);
			EXPECT_LT(table[i].y, 200);
			EXPECT_EQ(table[i].input_width, table[i].type == BT_INVERT ? 8 : 26);
			// Comparing with the earlier items alone meets each pair once and never an item with
			// itself.
			for (int j = 0; j < i; ++j) {
				if (table[j].input_x) {
					EXPECT_FALSE(table[i].x + table[i].input_x == table[j].x + table[j].input_x &&
					             table[i].y == table[j].y)
						<< "items " << j << " and " << i;
				}
			}
		}
	}
}

// KEY_UP and KEY_PAD8 are the two default keys for one action, so their bits add up to 0x3. The
// amount must last while either bit is set and drop to zero with the second release.
TEST_F(Controls_, BothSlotsHeldThenOneReleasedKeepsTheActionHeld)
{
	press(KEY_UP);
	press(KEY_PAD8);
	EXPECT_EQ(Controls.pitch_plus_held, 0x3);
	release(KEY_UP);
	EXPECT_EQ(Controls.pitch_plus_held, 0x2);
	EXPECT_GT(Controls.pitch_amount, 0);
	release(KEY_PAD8);
	EXPECT_EQ(Controls.pitch_plus_held, 0);
	EXPECT_EQ(Controls.pitch_amount, 0);
}

TEST_F(Controls_, AKeyBoundToTwoActionsSetsBoth)
{
	// Even items are first slots and set 0x1, odd ones are second slots and set 0x2, so the same
	// key leaves different bits in the two bytes.
	bind(0, 30, KEY_X);  // "Move Up", first slot
	bind(0, 47, KEY_X);  // "Afterburner", second slot
	press(KEY_X);
	EXPECT_EQ(Controls.move_up_held, 0x1);
	EXPECT_EQ(Controls.afterburner_held, 0x2);
	// The flare is bound after the first press, so the count of 1 comes from the second press
	// alone.
	bind(0, 28, KEY_X);
	press(KEY_X);
	EXPECT_EQ(Controls.fire_flare_presses, 1);
}

// 255 means unbound; the key and the button numbered 255 do not take the unbound items.
TEST_F(Controls_, KeyAndButtonNumber255HoldNoUnboundAction)
{
	// Switches the joystick on; otherwise its button would be dropped before any comparison with
	// the bindings. Most joystick items hold 255 by default, so a plain match on the number would
	// set many bytes at once.
	PlayerCfg.ControlType = CONTROL_USING_JOYSTICK;
	press(255);
	send(EVENT_JOYSTICK_BUTTON_DOWN, 255);
	EXPECT_EQ(held_and_counts(), only(nullptr, 0, nullptr));
}

struct ramp_case {
	const char *name;
	int sensitivity;
	int key;
	// Used as a yes or no: when it is set the test holds KEY_LALT, whichever field is named.
	field held_first;  // a modifier held first, or none
	fix c::*amount;
	fix first;         // the amount at the first event
	// Counts the first press too. At sensitivity 8 the ramp starts at half, and the other 32767 at
	// 274 an event take 120 more, so 121.
	int full_after;    // events until the full rate
};

void PrintTo(const ramp_case &r, std::ostream *os)
{
	*os << r.name;
}

class KeyRamp : public Controls_, public ::testing::WithParamInterface<ramp_case> {};

// With sensitivity 16 a key gives its full rate at once; with 0 it starts at almost nothing
// and grows by frame time / 4 + 1 per event: 65535 / 274 events, 240, after the first.
TEST_P(KeyRamp, RisesFromTheSensitivityToTheFullRate)
{
	const ramp_case &r = GetParam();
	for (int32_t &s : PlayerCfg.KeyboardSensitivity)
		s = r.sensitivity;
	if (r.held_first)
		press(KEY_LALT);
	press(r.key);
	EXPECT_EQ(Controls.*r.amount, r.first);
	// Pitch from the keys runs at half the rate of the other turns. With the slide key held it
	// feeds the zoom instead, and there it gets the whole frame.
	const fix full = r.amount == &c::pitch_amount && !r.held_first ? FT / 2 : FT;
	int events = 1;
	fix last = Controls.*r.amount;
	// The limit of 1000 events keeps a ramp that never reaches its full rate from hanging the
	// test; the count below then fails.
	while (Controls.*r.amount < full && events < 1000) {
		// The ramp moves by events and not by the clock, which stands still here.
		idle();
		++events;
		EXPECT_GE(Controls.*r.amount, last);
		last = Controls.*r.amount;
	}
	EXPECT_EQ(events, r.full_after);
	// Released and pressed again, the ramp starts over.
	release(r.key);
	// The first value has to come back after the release, so the ramp must be cleared and not
	// merely paused.
	EXPECT_EQ(Controls.*r.amount, 0);
	press(r.key);
	EXPECT_EQ(Controls.*r.amount, r.first);
}

INSTANTIATE_TEST_SUITE_P(
	Sensitivities, KeyRamp,
	::testing::Values(ramp_case{"full_at_16", 16, KEY_RIGHT, nullptr, &c::heading_amount, FT, 1},
	                  ramp_case{"from_nothing_at_0", 0, KEY_RIGHT, nullptr, &c::heading_amount, 0, 241},
	                  ramp_case{"half_at_8", 8, KEY_PAD3, nullptr, &c::horizontal_amount, 546, 121},
	                  ramp_case{"pitch_at_half_rate", 16, KEY_UP, nullptr, &c::pitch_amount, FT / 2, 1},
	                  ramp_case{"pitch_sliding_feeds_zoom", 16, KEY_UP, &c::slide_on_held, &c::zoom_amount, FT, 1}),
	[](const auto &info) { return std::string(info.param.name); });

struct modifier_case {
	const char *name;
	// Pressed in this order and never released, so a modifier comes before the key it acts on.
	std::vector<int> keys;
	fix pitch, zoom, heading, horizontal, bank;
};

void PrintTo(const modifier_case &m, std::ostream *os)
{
	*os << m.name;
}

class Modifiers : public Controls_, public ::testing::WithParamInterface<modifier_case> {};

constexpr int BANK_ON_KEY = KEY_X;  // bound to "bank on" below

// All five amounts are compared, because a turn sent elsewhere must also vanish from where it
// came. Full amounts are expected at the first event, which holds as long as a new player's
// keyboard sensitivity starts keys at the full rate.
TEST_P(Modifiers, RouteTheTurnsIntoMovesAndBanks)
{
	bind(0, 18, BANK_ON_KEY);
	for (int k : GetParam().keys)
		press(k);
	const modifier_case &m = GetParam();
	EXPECT_EQ(Controls.pitch_amount, m.pitch);
	EXPECT_EQ(Controls.zoom_amount, m.zoom);
	EXPECT_EQ(Controls.heading_amount, m.heading);
	EXPECT_EQ(Controls.horizontal_amount, m.horizontal);
	EXPECT_EQ(Controls.bank_amount, m.bank);
}

// The signs are not uniform: a turn to the right is positive as heading and as sideways move but
// negative as bank. In the last case two full amounts meet in one field, and FT + FT is cut back
// to FT.
INSTANTIATE_TEST_SUITE_P(
	Cases, Modifiers,
	::testing::Values(modifier_case{"turn", {KEY_RIGHT}, 0, 0, FT, 0, 0},
	                  modifier_case{"pitch", {KEY_DOWN}, -FT / 2, 0, 0, 0, 0},
	                  modifier_case{"slide_heading_moves_sideways", {KEY_LALT, KEY_RIGHT}, 0, 0, 0, FT, 0},
	                  modifier_case{"slide_pitch_moves_in_depth", {KEY_LALT, KEY_DOWN}, 0, -FT, 0, 0, 0},
	                  modifier_case{"bank_heading_banks", {BANK_ON_KEY, KEY_RIGHT}, 0, 0, 0, 0, -FT},
	                  modifier_case{"bank_heading_left_banks_plus", {BANK_ON_KEY, KEY_LEFT}, 0, 0, 0, 0, FT},
	                  modifier_case{"bank_keeps_pitch", {BANK_ON_KEY, KEY_UP}, FT / 2, 0, 0, 0, 0},
	                  modifier_case{"slide_wins_over_bank", {KEY_LALT, BANK_ON_KEY, KEY_RIGHT}, 0, 0, 0, FT, 0},
	                  // Both add into one amount, which stays within the frame.
	                  modifier_case{"slide_and_move_add_then_clamp", {KEY_LALT, KEY_RIGHT, KEY_PAD3}, 0, 0, 0, FT, 0}),
	[](const auto &info) { return std::string(info.param.name); });

// The keys already give a full frame, so turbo's doubling is cut off by the limit and both rounds
// read the same.
TEST_F(Controls_, MoveUpGivesTheFrameTimeAlsoUnderTurbo)
{
	for (int turbo : {0, 1}) {
		cheats.turbo = turbo;
		press(KEY_A);
		EXPECT_EQ(Controls.vertical_amount, FT) << "turbo " << turbo;
		release(KEY_A);
		press(KEY_Z);
		EXPECT_EQ(Controls.vertical_amount, -FT) << "turbo " << turbo;
		release(KEY_Z);
	}
	// Turbo doubles what stays below the limit.
	for (int32_t &s : PlayerCfg.KeyboardSensitivity)
		s = 8;
	cheats.turbo = 0;
	press(KEY_RIGHT);
	const fix plain = Controls.heading_amount;
	release(KEY_RIGHT);
	cheats.turbo = 1;
	press(KEY_RIGHT);
	EXPECT_EQ(plain, 546);
	// Twice 546 is exactly the limit of 1092, so the doubling shows whole, with nothing cut off.
	EXPECT_EQ(Controls.heading_amount, 1092);
}

struct axis_case {
	const char *name;
	int item;          // the joystick axis item bound to axis 3
	int deadzone;      // JoystickDeadzone of that item's axis
	int invert;
	int value;
	int32_t expected;  // joy_axis_value[3]
	fix c::*amount;
	// The table's own direction. The player's invert setting flips it once more, in the last check
	// of the test.
	int sign;          // of the movement amount, by the table of amounts
};

void PrintTo(const axis_case &a, std::ostream *os)
{
	*os << a.name;
}

class JoystickAxis : public Controls_, public ::testing::WithParamInterface<axis_case> {};

TEST_P(JoystickAxis, DeadZoneScalesTheRestToTheFullRange)
{
	const axis_case &a = GetParam();
	PlayerCfg.ControlType = CONTROL_USING_JOYSTICK;
	// Axis items lie two apart from 13 on, but the dead zones are stored with heading before
	// pitch. Item 15 gives (15 - 13) / 2 = 1, and so dead zone 0.
	const int deadzone_index[] = {1, 0, 2, 3, 4, 5};  // pitch, heading, horizontal, zoom, bank, throttle
	PlayerCfg.JoystickDeadzone[deadzone_index[(a.item - 13) / 2]] = a.deadzone;
	bind_only(1, a.item, 3);
	// Each axis item is followed by its invert item. It is bound second, as bind_only would wipe
	// it.
	bind(1, a.item + 1, static_cast<uint8_t>(a.invert));
	axis(3, a.value);
	EXPECT_EQ(Controls.joy_axis_value[3], a.expected);
	// Whole-number division towards zero: 42 x 1092 / 128 gives 358, and -42 gives -358.
	const fix amount = a.expected * FT / 128;
	EXPECT_EQ(Controls.joy_axis_amount[3], amount);
	// Sensitivity 8 passes the amount as it is.
	EXPECT_EQ(Controls.*a.amount, a.sign * (a.invert ? -1 : 1) * amount);
}

// A dead zone step is 8 units, and what lies beyond it is stretched to 128. For step 4 and value
// 64 that is (64 - 32) x 128 / 96 = 42. Step 16 covers the full 128, so nothing gets through. On
// the throttle 127 gives (127 - 48) x 128 / 80 = 126.
INSTANTIATE_TEST_SUITE_P(
	Cases, JoystickAxis,
	::testing::Values(axis_case{"no_dead_zone", 15, 0, 0, 100, 100, &c::heading_amount, 1},
	                  axis_case{"dead_zone_16_up", 15, 16, 0, 127, 0, &c::heading_amount, 1},
	                  axis_case{"dead_zone_16_down", 17, 16, 0, -128, 0, &c::horizontal_amount, 1},
	                  axis_case{"dead_zone_4_scales", 15, 4, 0, 64, 42, &c::heading_amount, 1},
	                  axis_case{"negative_truncates_towards_zero", 15, 4, 0, -64, -42, &c::heading_amount, 1},
	                  axis_case{"inside_dead_zone", 19, 4, 0, 30, 0, &c::zoom_amount, 1},
	                  axis_case{"pitch_subtracts", 13, 0, 0, 64, 64, &c::pitch_amount, -1},
	                  axis_case{"inverted", 15, 0, 1, 50, 50, &c::heading_amount, 1},
	                  axis_case{"bank_subtracts", 21, 0, 0, -40, -40, &c::bank_amount, -1},
	                  // The throttle's dead zone is 3 per step, not 8: 48, not 128.
	                  axis_case{"throttle_dead_zone_16", 23, 16, 0, 127, 126, &c::vertical_amount, -1},
	                  axis_case{"throttle_full_down", 23, 16, 0, -128, -128, &c::vertical_amount, -1}),
	[](const auto &info) { return std::string(info.param.name); });

// The defaults bind button 0 of both devices to primary fire, and axes to both as well, so it is
// the control type and not a missing binding that keeps these events out.
TEST_F(Controls_, DevicesTheControlTypeLeavesOutAreIgnored)
{
	PlayerCfg.ControlType = 0;
	send(EVENT_JOYSTICK_BUTTON_DOWN, 0);
	axis(1, 100);
	mouse_move(50, 50, 0);
	send(EVENT_MOUSE_BUTTON_DOWN, 0);
	EXPECT_EQ(Controls.fire_primary_held, 0);
	EXPECT_EQ(Controls.joy_axis_value[1], 0);
	EXPECT_EQ(Controls.mouse_axis_raw[0], 0);
	// Axes beyond the table are not read.
	PlayerCfg.ControlType = CONTROL_USING_JOYSTICK;
	// One past the last axis, then one before the first. Neither may write to the record.
	axis(CONTROL_JOY_AXES, 100);
	axis(-1, 100);
	for (int32_t v : Controls.joy_axis_value)
		ASSERT_EQ(v, 0);
}

TEST_F(Controls_, PlainMouseMotionActsForAThirtiethOfASecond)
{
	PlayerCfg.ControlType = CONTROL_USING_MOUSE;
	mouse_move(2, 0, 0);
	// Eight counts of motion make a full frame, so two give 2 x 1092 / 8 = 273.
	const fix amount = 2 * FT / 8;
	EXPECT_EQ(Controls.mouse_axis_amount[0], amount);
	EXPECT_EQ(Controls.heading_amount, amount);
	fake_ms += 33;  // 2162 units: not yet past 0x888
	// Moving the clock is not enough: the controls see the time of the last update, and they drop
	// old motion when the next event arrives, here an idle one.
	timer_update();
	idle();
	EXPECT_EQ(Controls.heading_amount, amount);
	fake_ms += 1;   // 2228 units
	timer_update();
	idle();
	EXPECT_EQ(Controls.mouse_axis_amount[0], 0);
	EXPECT_EQ(Controls.heading_amount, 0);
	// Forward and back pitches, the wheel counts whole.
	mouse_move(0, 8, 3);
	// Eight counts forward are one whole frame, while the wheel is neither divided nor cut off:
	// three notches are three frames. Pitch takes the motion with its sign turned and at half the
	// rate.
	EXPECT_EQ(Controls.mouse_axis_amount[1], FT);
	EXPECT_EQ(Controls.mouse_axis_amount[2], 3 * FT);
	EXPECT_EQ(Controls.pitch_amount, -FT / 2);
}

// Here motion adds up to a position that steers until it is moved back, where the plain mouse
// forgets its motion after a thirtieth of a second.
TEST_F(Controls_, FlightSimulatorMouseSteersByItsPosition)
{
	PlayerCfg.ControlType = CONTROL_USING_MOUSE;
	PlayerCfg.MouseFlightSim = 1;
	PlayerCfg.MouseFlightSimDeadzone = 4;  // 32
	mouse_move(100, 0, 0);
	// (100 - 32) x 512 / 480 = 72, x frame time / 512.
	EXPECT_EQ(Controls.mouse_axis_amount[0], 72 * FT / 512);
	// A full second without motion, and the turn goes on unchanged.
	fake_ms += 1000;
	timer_update();
	idle();
	EXPECT_EQ(Controls.heading_amount, 72 * FT / 512);
	// 100 + 2000 stops at 512, which is full deflection and gives the whole frame time.
	mouse_move(2000, 0, 0);
	EXPECT_EQ(Controls.mouse_axis_raw[0], 512);
	EXPECT_EQ(Controls.mouse_axis_amount[0], FT);
	// Moving back by 532 lands at -20, inside the dead zone of 32. That works because the position
	// was stored at its limit; kept as 2100 it would still be far to the right.
	mouse_move(-512 - 20, 0, 0);
	EXPECT_EQ(Controls.mouse_axis_raw[0], -20);
	EXPECT_EQ(Controls.mouse_axis_amount[0], 0);
}

TEST_F(Controls_, CruiseKeepsASpeedWhileNoVerticalInputIsGiven)
{
	bind(0, 38, KEY_X);  // faster
	bind(0, 40, KEY_Y);  // slower
	bind(0, 42, KEY_U);  // off
	press(KEY_X);
	// Each event with the key held adds 80 times the frame time: 1092 x 80 = 87360, or about 1.33.
	EXPECT_EQ(Cruise_speed, FT * 80);
	// The speed is a percentage of the frame time: 87360 x 1092 / 65536 is 1455, and a hundredth
	// of that is 14.
	EXPECT_EQ(Controls.vertical_amount, fixmul(FT * 80, FT) / 100);
	release(KEY_X);
	idle();
	// The idle event after the release must not speed it up further, yet it still has to produce
	// the forward amount.
	EXPECT_EQ(Cruise_speed, FT * 80);
	EXPECT_EQ(Controls.vertical_amount, fixmul(FT * 80, FT) / 100);
	// A vertical input replaces the cruise.
	press(KEY_Z);
	EXPECT_EQ(Controls.vertical_amount, -FT);
	release(KEY_Z);
	// Limits: 0 to 100.0.
	Cruise_speed = 100 * F1_0 - 5;
	press(KEY_X);
	EXPECT_EQ(Cruise_speed, 100 * F1_0);
	release(KEY_X);
	Cruise_speed = 5;
	press(KEY_Y);
	EXPECT_EQ(Cruise_speed, 0);
	release(KEY_Y);
	Cruise_speed = 50 * F1_0;
	press(KEY_U);
	EXPECT_EQ(Cruise_speed, 0);
	// The count is used up by the event that raised it, which is why the keyboard test expects no
	// count for this action.
	EXPECT_EQ(Controls.cruise_off_presses, 0);
	EXPECT_EQ(Controls.vertical_amount, 0);
	Cruise_speed = 50 * F1_0;
	reset_cruise();
	EXPECT_EQ(Cruise_speed, 0);
}

TEST_F(Controls_, WeaponKeysSelectByDeviceButNotInTheAutomap)
{
	// The same key with the automap flag set, sent first, while the field is still 0 and a
	// selection would show.
	press(KEY_3, 1);
	EXPECT_EQ(Controls.select_weapon_key, 0);
	press(KEY_3);
	EXPECT_EQ(Controls.select_weapon_key, 3);
	press(KEY_0);
	// Weapons are numbered from 1, and the 0 key is the tenth, so 0 can mean that none was chosen.
	EXPECT_EQ(Controls.select_weapon_key, 10);
	// The first weapon in order wins a key bound twice.
	PlayerCfg.KeySettingsQ2K[3 * 6] = KEY_3;
	kc_set_controls();
	press(KEY_3);
	EXPECT_EQ(Controls.select_weapon_key, 3);
	// Joystick and mouse entries, with their devices on.
	PlayerCfg.ControlType = CONTROL_USING_JOYSTICK | CONTROL_USING_MOUSE;
	// The same button number on both devices, for different weapons: each event must be matched
	// against the entries of its own device.
	PlayerCfg.KeySettingsQ2K[3 * 4 + 1] = 6;  // weapon 5 on joystick button 6
	PlayerCfg.KeySettingsQ2K[3 * 8 + 2] = 6;  // weapon 9 on mouse button 6
	kc_set_controls();
	send(EVENT_JOYSTICK_BUTTON_DOWN, 6);
	EXPECT_EQ(Controls.select_weapon_key, 5);
	send(EVENT_MOUSE_BUTTON_DOWN, 6);
	EXPECT_EQ(Controls.select_weapon_key, 9);
	send(EVENT_MOUSE_BUTTON_UP, 6);
	// Letting go of the button does not take the choice back.
	EXPECT_EQ(Controls.select_weapon_key, 9);
}

TEST_F(Controls_, LoadingTheTablesMakesInvertValuesZeroOrOneInTheSettingsToo)
{
	// Anything but 1 becomes 0: neither 7 nor 255 counts as inverted, though both are non-zero and
	// odd.
	PlayerCfg.KeySettings[1][14] = 7;
	PlayerCfg.KeySettings[1][16] = 1;
	PlayerCfg.KeySettings[2][24] = 255;
	PlayerCfg.KeySettings[1][13] = 200;  // an axis keeps its number
	// The last item of the keyboard table, and below it the last weapon entry, so a load that
	// stops one short is noticed.
	PlayerCfg.KeySettings[0][56] = KEY_G;
	PlayerCfg.KeySettingsQ2K[29] = 4;
	kc_set_controls();
	EXPECT_EQ(kc_joystick[14].value, 0);
	// The corrected value is written back, so the settings and the table agree from then on.
	EXPECT_EQ(PlayerCfg.KeySettings[1][14], 0);
	EXPECT_EQ(kc_joystick[16].value, 1);
	EXPECT_EQ(kc_mouse[24].value, 0);
	EXPECT_EQ(PlayerCfg.KeySettings[2][24], 0);
	EXPECT_EQ(kc_joystick[13].value, 200);
	EXPECT_EQ(kc_keyboard[56].value, KEY_G);
	EXPECT_EQ(kc_q2k[29].value, 4);
}

} // namespace
