// The key table against the key numbers, names and SDL symbol numbers the system is defined by
// (written here as plain numbers, independent of SDL's header names the table uses).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/key.h"

namespace {

// One row of the key table as it must be; number is the index into key_properties.
struct expected_key {
	int number;
	const char *name;
	int sym;
};

// Every named row that is not a letter or a digit.
const expected_key named_rows[] = {
	{1, "ESC", 27}, {12, "-", 45}, {13, "=", 61}, {14, "BSPC", 8}, {15, "TAB", 9}, {26, "[", 91},
	{27, "]", 93}, {28, "ENTER", 13}, {29, "LCTRL", 306}, {39, ";", 59}, {40, "'", 39}, {41, "`", 96},
	{42, "LSHFT", 304}, {43, "\\", 92}, {51, ",", 44}, {52, ".", 46}, {53, "/", 47}, {54, "RSHFT", 303},
	{55, "PAD*", 268}, {56, "LALT", 308}, {57, "SPC", 32}, {58, "CPSLK", 301}, {59, "F1", 282},
	{60, "F2", 283}, {61, "F3", 284}, {62, "F4", 285}, {63, "F5", 286}, {64, "F6", 287}, {65, "F7", 288},
	{66, "F8", 289}, {67, "F9", 290}, {68, "F10", 291}, {69, "NMLCK", 300}, {70, "SCLK", 302},
	{71, "PAD7", 263}, {72, "PAD8", 264}, {73, "PAD9", 265}, {74, "PAD-", 269}, {75, "PAD4", 260},
	{76, "PAD5", 261}, {77, "PAD6", 262}, {78, "PAD+", 270}, {79, "PAD1", 257}, {80, "PAD2", 258},
	{81, "PAD3", 259}, {82, "PAD0", 256}, {83, "PAD.", 266}, {87, "F11", 292}, {88, "F12", 293},
	{97, "PAUSE", 19}, {98, "W0", 160}, {99, "W1", 161}, {108, "W10", 170}, {149, "W51", 211},
	{156, "PAD ENTER", 271}, {157, "RCTRL", 305}, {158, "LCMD", 310}, {159, "RCMD", 309},
	{181, "PAD/", 267}, {183, "PRSCR", 316}, {184, "RALT", 307}, {199, "HOME", 278}, {200, "UP", 273},
	{201, "PGUP", 280}, {203, "LEFT", 276}, {205, "RIGHT", 275}, {207, "END", 279}, {208, "DOWN", 274},
	{209, "PGDN", 281}, {210, "INS", 277}, {211, "DEL", 127}, {212, "W52", 212}, {255, "W95", 255},
};

// The printable rows in keyboard order, from their first key number.
const struct {
	// Row of the first character; the following characters take the following rows. In the run
	// from 16, "e" is at index 2 and so belongs to row 18.
	int first;
	const char *chars;
} printable_runs[] = {
	{2, "1234567890-="}, {16, "qwertyuiop[]"}, {30, "asdfghjkl;'`"}, {43, "\\zxcvbnm,./"}, {57, " "},
};

// Letters and digits are left to the next test, which derives their rows from printable_runs.
TEST(key_table, named_rows_have_their_name_and_symbol)
{
	for (const expected_key &k : named_rows) {
		SCOPED_TRACE(k.number);
		EXPECT_STREQ(key_properties[k.number].key_text, k.name);
		EXPECT_EQ(key_properties[k.number].sym, k.sym);
	}
}

// Checks both directions: the listed rows hold their character, and the remaining rows hold
// KEY_NO_CHAR. The set collects the rows already checked, so the second loop can skip them.
TEST(key_table, printable_rows_carry_their_character_as_symbol)
{
	std::set<int> printable;
	for (const auto &run : printable_runs) {
		for (int i = 0; run.chars[i]; ++i) {
			int row = run.first + i;
			unsigned char c = static_cast<unsigned char>(run.chars[i]);
			SCOPED_TRACE(row);
			EXPECT_EQ(key_properties[row].ascii_value, c);
			EXPECT_EQ(key_properties[row].sym, c);
			if (c >= 'a' && c <= 'z') {
				// Letters have upper case names but lower case characters: for "q", 'q' - 'a' +
				// 'A' gives "Q".
				EXPECT_EQ(key_properties[row].key_text, std::string(1, static_cast<char>(c - 'a' + 'A')));
			}
			printable.insert(row);
		}
	}
	// The keypad star types a character although its symbol is 268, so it can't stand in
	// printable_runs, where character and symbol are equal.
	EXPECT_EQ(key_properties[KEY_PADMULTIPLY].ascii_value, '*');
	printable.insert(KEY_PADMULTIPLY);
	for (int row = 0; row < KEY_COUNT; ++row) {
		if (!printable.count(row)) {
			EXPECT_EQ(key_properties[row].ascii_value, KEY_NO_CHAR) << row;
		}
	}
}

// A row has a name exactly when it has a symbol. Symbols must be unique because key_find_sym goes
// from a symbol back to one row; with a duplicate, one of the two keys would be reported as the
// other.
TEST(key_table, unnamed_rows_are_empty_and_symbols_unique)
{
	std::set<int> seen;
	int named = 0;
	for (int row = 0; row < KEY_COUNT; ++row) {
		const key_props &k = key_properties[row];
		bool has_name = k.key_text[0] != 0;
		EXPECT_EQ(has_name, k.sym != -1) << row;
		if (!has_name)
			continue;
		++named;
		EXPECT_TRUE(seen.insert(k.sym).second) << "symbol " << k.sym << " twice, row " << row;
		EXPECT_EQ(key_find_sym(k.sym), row);
	}
	// 10 digits, 26 letters, the rows listed above less the world keys listed there, 96 world keys.
	EXPECT_EQ(named, 10 + 26 + static_cast<int>(std::size(named_rows)) - 6 + 96);
	// Row 0 holds no key, which lets key_find_sym use 0 as its answer for "not found".
	EXPECT_EQ(key_properties[0].sym, -1);
	// F15 is a real SDL symbol without a row in the table.
	EXPECT_EQ(key_find_sym(SDLK_F15), 0);
	// SDLK_UNKNOWN is 0, while empty rows hold -1, so it doesn't match an empty row by accident.
	EXPECT_EQ(key_find_sym(SDLK_UNKNOWN), 0);
}

// Walks the whole table, so an ordinary key wrongly classed as a modifier (1) or a lock (2) fails
// as well as a missing one.
TEST(key_table, modifier_and_lock_keys)
{
	const std::set<int> modifiers = {29, 42, 54, 56, 157, 158, 159, 184};
	const std::set<int> locks = {58, 69, 70};
	for (int row = 0; row < KEY_COUNT; ++row) {
		int expected = modifiers.count(row) ? 1 : locks.count(row) ? 2 : 0;
		EXPECT_EQ(key_ismodlck(row), expected) << row;
	}
}

} // namespace
