// The binding menus: a capture binds the key to the item and takes it from every other item of
// the table, system keys are refused while the menu keeps waiting, Esc cancels; the cursor finds
// its neighbours by position; the tables reach the pilot's settings when the window closes; and
// the dump is source text a compiler takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/kconfig_menu.h"
#include "menu_fixture.h"
#include "platform/key.h"
#include "util/args.h"
#include "util/config.h"
#include "world/player_config.h"

namespace {

using namespace menu_test;

// Drives a binding window the way a player would: a test opens one of the tables, sends keys to
// the front window and closes it again. Bindings travel in a circle. Opening loads the table from
// PlayerCfg, keys change the table, and closing writes it back, so a change to PlayerCfg must come
// before open() and a check of it after close().
class BindingMenu : public screen {
protected:
	kc_menu *menu = nullptr;
	void SetUp() override
	{
		screen::SetUp();
		Game_screen_mode = SM(SW, SH);
		PlayerCfg = {};
		// The cleared record above is all zeros, and zero is a real binding (mouse button 0, shown
		// as LEFT), not KC_UNBOUND. The defaults have to be copied over it before a menu reads it.
		std::memcpy(PlayerCfg.KeySettings, DefaultKeySettings, sizeof PlayerCfg.KeySettings);
		std::memcpy(PlayerCfg.KeySettingsQ2K, DefaultKeySettingsQ2K, sizeof PlayerCfg.KeySettingsQ2K);
	}
	// The title is the same for every table; the number alone picks the items. A failed ASSERT
	// leaves this helper, not the test that called it.
	void open(int table)
	{
		kconfig(table, "KEYBOARD");
		menu = kconfig_front_menu();
		ASSERT_NE(menu, nullptr);
	}
	void close()
	{
		ASSERT_TRUE(window_close(window_get_front()));
		EXPECT_EQ(kconfig_front_menu(), nullptr);
	}
};

// Item 0 of the keyboard table, and a key bound by default to another item of it.
struct capture_case {
	const char *name;
	int key;          // 0: the key of the other item
	bool sticky_off;  // -nostickykeys
	bool bound;       // item 0 takes the key
	bool waiting;     // the menu still waits afterwards
};

// Every case runs one whole round: open, Enter on item 0 where the cursor starts, one key, close,
// defaults restored.
TEST_F(BindingMenu, CapturesRefusesSystemKeysAndEscCancels)
{
	int other = -1;
	// Takes the first later item whose key differs from that of item 0. With an equal key, item 0
	// would look the same before and after the capture and the case would prove nothing.
	for (int i = 1; i < NUM_KEY_CONTROLS && other < 0; ++i)
		if (kc_keyboard[i].type == BT_KEY && kc_keyboard[i].value != KC_UNBOUND && kc_keyboard[i].value != kc_keyboard[0].value)
			other = i;
	ASSERT_GE(other, 0);
	// Caps Lock appears twice because its treatment depends on the option: refused by default,
	// bound like any key with sticky keys off. A refused key leaves the menu waiting, while Esc
	// ends the wait and binds nothing.
	const capture_case cases[] = {
	    {"another_items_key", 0, false, true, false}, {"a_free_key", KEY_Y, false, true, false},
	    {"f5", KEY_F5, false, false, true},           {"print_screen", KEY_PRINT_SCREEN, false, false, true},
	    {"caps_lock", KEY_CAPSLOCK, false, false, true}, {"caps_lock_no_sticky", KEY_CAPSLOCK, true, true, false},
	    {"esc_cancels", KEY_ESC, false, false, false},
	};
	for (const capture_case &c : cases) {
		SCOPED_TRACE(c.name);
		GameArg.CtrlNoStickyKeys = c.sticky_off;
		open(KC_TABLE_KEYBOARD);
		// Read after open(), since opening reloads the table from the settings.
		const uint8_t before0 = kc_keyboard[0].value, before_other = kc_keyboard[other].value;
		const int k = c.key ? c.key : before_other;
		key(KEY_ENTER);
		EXPECT_TRUE(kconfig_menu_changing(menu));
		key(k);
		EXPECT_EQ(kconfig_menu_changing(menu), c.waiting);
		EXPECT_EQ(kc_keyboard[0].value, c.bound ? k : before0);
		// The other item loses its key just in the case where item 0 took that very key; a free or
		// refused key leaves it alone.
		EXPECT_EQ(kc_keyboard[other].value, !c.key && c.bound ? KC_UNBOUND : before_other)
		    << "a key is bound to one item of a table only";
		ASSERT_NE(window_get_front(), nullptr) << "Esc while waiting does not close the menu";
		close();
		EXPECT_EQ(PlayerCfg.KeySettings[0][0], kc_keyboard[0].value) << "closing saves the table";
		// Closing has stored this case's binding, and the next open() would load it, so the
		// defaults go back first.
		std::memcpy(PlayerCfg.KeySettings, DefaultKeySettings, sizeof PlayerCfg.KeySettings);
	}
	GameArg.CtrlNoStickyKeys = 0;
}

TEST_F(BindingMenu, DeleteUnbindsAndCtrlRResetsEveryItemOnClose)
{
	open(KC_TABLE_MOUSE);
	key(KEY_DELETE);
	EXPECT_EQ(kc_mouse[0].value, KC_UNBOUND);
	close();
	EXPECT_EQ(PlayerCfg.KeySettings[2][0], KC_UNBOUND);

	open(KC_TABLE_MOUSE);
	EXPECT_EQ(kc_mouse[0].value, KC_UNBOUND) << "opening reloads the pilot's settings";
	// The reset is checked after closing, over the whole mouse row, so it covers the item that
	// Delete unbound as well as those never touched.
	key(KEY_CTRLED + KEY_R);
	close();
	for (int i = 0; i < NUM_MOUSE_CONTROLS; ++i)
		EXPECT_EQ(PlayerCfg.KeySettings[2][i], DefaultKeySettings[2][i]) << i;

	open(KC_TABLE_WEAPON_KEYS);
	key(KEY_ENTER);
	// Cleared so that the pixels counted below come from this one draw, made while the menu waits
	// for a key.
	std::fill(pixels.begin(), pixels.end(), 0);
	ASSERT_EQ(window_send_logged(window_get_front(), EVENT_WINDOW_DRAW), 1);
	EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; }), SW * SH / 4)
	    << "the menu draws its box and cells";
	// This Esc ends the wait begun by Enter and leaves the window open, so that Ctrl+D reaches the
	// menu as a command. The check after closing shows that Ctrl+D unbound item 0.
	key(KEY_ESC);
	key(KEY_CTRLED + KEY_D);
	close();
	EXPECT_EQ(PlayerCfg.KeySettingsQ2K[0], KC_UNBOUND);
	open(KC_TABLE_KEYBOARD);
	key(KEY_ESC);
	EXPECT_EQ(window_get_front(), nullptr) << "Esc closes a menu that is not waiting";
}

// Down finds the nearest cell below in the same column when there is one; Right the nearest
// cell to the right on the same row. An oracle by brute force over each table.
TEST(BindingNeighbours, AreTheNearestCellsBelowAndToTheRight)
{
	struct table {
		const kc_item *items;
		int n;
	};
	const table tables[] = {{kc_keyboard.data(), NUM_KEY_CONTROLS}, {kc_joystick.data(), NUM_JOYSTICK_CONTROLS},
	                        {kc_mouse.data(), NUM_MOUSE_CONTROLS}, {kc_q2k.data(), NUM_Q2K_CONTROLS}};
	// A cell's column is the place of its input field, not of its label: x = 5 with input_x = 3
	// gives 8.
	const auto cx = [](const kc_item &it) { return it.x + it.input_x; };
	int checked = 0;
	for (const table &t : tables)
		for (int i = 0; i < t.n; ++i) {
			int below = -1, right = -1;
			for (int j = 0; j < t.n; ++j) {
				// Keeps the closest match; on a tie the first stays. The checks below compare
				// positions rather than indices, so a tie cannot fail them.
				if (cx(t.items[j]) == cx(t.items[i]) && t.items[j].y > t.items[i].y &&
				    (below < 0 || t.items[j].y < t.items[below].y))
					below = j;
				if (t.items[j].y == t.items[i].y && cx(t.items[j]) > cx(t.items[i]) &&
				    (right < 0 || cx(t.items[j]) < cx(t.items[right])))
					right = j;
			}
			// Items with nothing below them in their column are passed over: where the cursor goes
			// from there is not fixed by this test.
			if (below >= 0) {
				const int got = kc_find_next_item(t.items, t.n, i, kc_dir::down);
				EXPECT_EQ(cx(t.items[got]), cx(t.items[below]));
				EXPECT_EQ(t.items[got].y, t.items[below].y);
				++checked;
			}
			if (right >= 0) {
				const int got = kc_find_next_item(t.items, t.n, i, kc_dir::right);
				EXPECT_EQ(cx(t.items[got]), cx(t.items[right]));
				EXPECT_EQ(t.items[got].y, t.items[right].y);
			}
			// Up undoes Down between two cells of a column.
			if (below >= 0) {
				const int down = kc_find_next_item(t.items, t.n, i, kc_dir::down);
				const int back = kc_find_next_item(t.items, t.n, down, kc_dir::up);
				EXPECT_EQ(cx(t.items[back]), cx(t.items[i]));
				EXPECT_EQ(t.items[back].y, t.items[i].y);
			}
		}
	// Without this, tables in which no item has another below it would pass with nothing compared.
	EXPECT_GT(checked, 0);
	// A lone item has no neighbour, so the search must return the item itself.
	kc_item alone{};
	alone.x = 5;
	alone.input_x = 3;
	alone.y = 7;
	EXPECT_EQ(kc_find_next_item(&alone, 1, 0, kc_dir::left), 0);
}

TEST(BindingCells, ShowTheBindingCutToTenCharacters)
{
	kc_item it{};
	// Ten characters and the closing zero.
	char out[11];
	// Mouse buttons are shown counted from one, so value 15 reads M16. KC_UNBOUND gives empty text
	// for a key and for an axis alike.
	const struct {
		uint8_t type, value;
		const char *text;
	} rows[] = {{BT_MOUSE_BUTTON, 0, "LEFT"}, {BT_MOUSE_BUTTON, 15, "M16"}, {BT_MOUSE_AXIS, 2, "WHEEL"},
	            {BT_INVERT, 1, "Y"},         {BT_INVERT, 0, "N"},         {BT_KEY, KEY_F5, "F5"},
	            {BT_KEY, KC_UNBOUND, ""},   {BT_MOUSE_AXIS, KC_UNBOUND, ""}};
	for (const auto &r : rows) {
		it.type = r.type;
		it.value = r.value;
		kc_binding_text(it, out);
		EXPECT_STREQ(out, r.text);
	}
}

TEST_F(BindingMenu, F12DumpsTheTablesAsSourceTextThatCompiles)
{
	// A one-digit value, to show the padding: it must be written 0x05, as a blank in place of the
	// zero would not compile.
	PlayerCfg.KeySettings[0][0] = 5;
	open(KC_TABLE_KEYBOARD);
	key(KEY_F12);
	close();
	const std::string dump = get("kconfig.cod");
	ASSERT_FALSE(dump.empty());
	EXPECT_EQ(dump.find("0x "), std::string::npos) << "a padded hexadecimal number is no number";
	EXPECT_NE(dump.find("{0x05,"), std::string::npos);
	EXPECT_EQ(dump.find("-1,"), std::string::npos) << "every cursor link is computed before the dump";
	// The dump is compiled without the game's headers, so this text declares the names it uses.
	// The counts and the order of the fields must match the real ones, or the check fails for a
	// reason that has nothing to do with the dump.
	put("check.cpp", "#include <cstdint>\nusing ubyte = uint8_t;\n"
	                 "enum { MAX_CONTROLS = 60, NUM_KEY_CONTROLS = 57, NUM_JOYSTICK_CONTROLS = 56,"
	                 " NUM_MOUSE_CONTROLS = 30, NUM_Q2K_CONTROLS = 30 };\n"
	                 "enum kc_type { BT_KEY, BT_MOUSE_BUTTON, BT_MOUSE_AXIS, BT_JOY_BUTTON, BT_JOY_AXIS, BT_INVERT };\n"
	                 "struct kc_item { short id, x, y, w1, w2, u, d, l, r; const char *text; kc_type type; ubyte value; };\n"
	                 "#include \"kconfig.cod\"\n"
	                 "static_assert(sizeof kc_keyboard / sizeof kc_keyboard[0] == NUM_KEY_CONTROLS);\n");
	// Syntax check alone, with no output file. Narrowing is made an error so that a value too
	// large or negative for its field is caught; the compiler's messages go to a log that is
	// printed on failure.
	const std::string cmd = "c++ -std=c++17 -fsyntax-only -Werror=narrowing " + root + "check.cpp 2>" + root + "cc.log";
	EXPECT_EQ(std::system(cmd.c_str()), 0) << get("cc.log");
}

} // namespace
