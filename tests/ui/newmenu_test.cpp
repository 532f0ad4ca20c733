// Menus: layout, keys, inputs, mouse, callbacks, modal results, quitting through nested menus,
// and what they draw, on a memory screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/program.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "ui/messagebox.h"
#include "menu_fixture.h"
#include "util/console.h"
#include "world/controls.h"

namespace {

using namespace menu_test;

// The screen and the fonts come from the fixture's base; this class adds the helper with which
// most tests open their menu.
class Menu : public screen {
protected:
	// A non-modal menu over the items, drawn once.
	newmenu *open(std::vector<newmenu_item> &items, int citem = 0, newmenu_subfunction cb = nullptr, void *data = nullptr,
	              const char *title = nullptr)
	{
		// The menu works on the caller's array and writes changed values back into it. So items
		// must neither grow nor be destroyed while the menu is open.
		newmenu *m = newmenu_do3(title, nullptr, static_cast<int>(items.size()), items.data(), cb, data, citem, nullptr);
		// EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
		// function that returns one.
		EXPECT_NE(m, nullptr);
		return m;
	}
};

TEST_F(Menu, LayoutCentresTheBoxStacksTheItemsAndSettlesRadioGroups)
{
	std::vector<newmenu_item> items = {item(NM_TYPE_TEXT, "Label"), item(NM_TYPE_MENU, "Alpha"),
	                                   item(NM_TYPE_RADIO, "One", 1),  item(NM_TYPE_RADIO, "Two", 1),
	                                   item(NM_TYPE_RADIO, "Three"),   item(NM_TYPE_RADIO, "Four")};
	// The last two buttons become group 1, with none set, while group 0 starts with both set. The
	// two groups thus need opposite corrections.
	items[4].group = items[5].group = 1;
	newmenu *m = newmenu_do3("Title", "Subtitle", 6, items.data(), nullptr, nullptr, 0, nullptr);
	ASSERT_NE(m, nullptr);
	// Item 0 was asked for, but it is a label, so the first entry after it becomes current.
	EXPECT_EQ(m->citem, 1) << "a label is never current";
	EXPECT_EQ(m->x, (SW - m->w) / 2);
	EXPECT_EQ(m->y, (SH - m->h) / 2);
	for (int i = 1; i < 6; ++i) {
		// Each item starts one unit of space below the end of the one before it, and all share one
		// left edge and one width.
		EXPECT_EQ(items[i].y, items[i - 1].y + items[i - 1].h + static_cast<int>(space_y(1))) << i;
		EXPECT_EQ(items[i].w, items[0].w);
		EXPECT_EQ(items[i].x, items[0].x);
	}
	EXPECT_GT(items[0].y, nm_margin_y()) << "the items start below the title block";
	// Only the first set radio button of a group keeps it; a group with none set gets its first.
	EXPECT_EQ(std::vector<int>({items[2].value, items[3].value, items[4].value, items[5].value}),
	          std::vector<int>({1, 0, 1, 0}));
	// The window's canvas covers exactly the box, so drawing inside it counts from the box's
	// corner.
	const grs_bitmap &cv = window_get_canvas(m->wind)->cv_bitmap;
	EXPECT_EQ(std::vector<int>({cv.bm_x, cv.bm_y, cv.bm_w, cv.bm_h}), std::vector<int>({m->x, m->y, m->w, m->h}));
}

// A menu coming in front drops what the game had pending: counted presses, held controls and
// held keys would act once the game is back.
TEST_F(Menu, OpeningDropsTheGamesPendingInput)
{
	Controls.fire_primary_presses = 2;
	Controls.afterburner_held = 1;
	keyd_pressed[KEY_A] = 1;
	std::vector<newmenu_item> items = {item(NM_TYPE_MENU, "Alpha")};
	open(items);
	EXPECT_EQ(Controls.fire_primary_presses, 0);
	EXPECT_EQ(Controls.afterburner_held, 0);
	EXPECT_EQ(keyd_pressed[KEY_A], 0);
}

TEST_F(Menu, AMenuWithoutItemsIsNotCreated)
{
	// An item is still passed so that the pointer is a real one; the count of 0 alone decides. The
	// plain call answers nullptr, the modal ones -1, the same as after a cancel.
	newmenu_item none{};
	EXPECT_EQ(newmenu_do3("Title", nullptr, 0, &none, nullptr, nullptr, 0, nullptr), nullptr);
	EXPECT_EQ(newmenu_do("Title", nullptr, 0, &none, nullptr, nullptr), -1);
	EXPECT_EQ(nm_messagebox("Title", 0, "%s", "no buttons"), -1);
	EXPECT_EQ(window_get_first(), nullptr);
}

// One case of the navigation test. The result is the current item together with the scroll offset,
// the number of items above the visible part.
struct nav_case {
	const char *what;
	std::vector<newmenu_item> items;
	int start;
	std::vector<typed_key> keys;
	int citem, scroll_offset;
	bool numlock = false;
};

void PrintTo(const nav_case &c, std::ostream *os)
{
	*os << c.what;
}

std::vector<newmenu_item> numbered(int n, int type = NM_TYPE_MENU)
{
	// The twenty names begin with twenty different letters, so a typed letter has one match: m
	// finds Mike, entry 12. Longer menus start over with the first name, so letters then repeat.
	static const char *const names[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel",
	                                    "India", "Juliet", "Kilo", "Lima", "Mike", "November", "Oscar", "Papa",
	                                    "Quebec", "Romeo", "Sierra", "Tango"};
	std::vector<newmenu_item> out;
	for (int i = 0; i < n; ++i)
		out.push_back(item(type, names[i % 20]));
	return out;
}

std::vector<typed_key> times(int n, int code)
{
	return std::vector<typed_key>(static_cast<std::size_t>(n), typed_key{code});
}

class Navigation : public Menu, public ::testing::WithParamInterface<nav_case> {};

TEST_P(Navigation, KeysMoveTheCurrentItemAndTheView)
{
	// A copy, because the menu writes into the items it is given and GetParam hands out a constant
	// case.
	nav_case c = GetParam();
	keyd_pressed[KEY_NUMLOCK] = c.numlock;
	newmenu *m = open(c.items, c.start);
	// Kept apart from m, because a key may close the menu, and then m must not be read any more.
	window *w = m->wind;
	keys(c.keys);
	ASSERT_TRUE(window_exists(w));
	EXPECT_EQ(m->citem, c.citem);
	EXPECT_EQ(m->scroll_offset, c.scroll_offset);
}

// Fourteen lines are visible, so twenty entries scroll to at most 20 - 14 = 6. Moving down, the
// current item stays in row 8 at the lowest: entry 8 needs no scrolling, entry 9 an offset of 1. A
// jump by letter allows row 9: Mike, 12, gives 3, while Romeo, 17, would give 8 and is held at 6.
// A letter passes over labels and input-menu items and ignores leading spaces. With labels only,
// the arrows move the view and item 0 stays current.
INSTANTIATE_TEST_SUITE_P(
    Menus, Navigation,
    ::testing::Values(
        nav_case{"down_on_the_last_entry_wraps_to_the_first", numbered(4), 3, {{KEY_DOWN}}, 0, 0},
        nav_case{"up_on_the_first_entry_wraps_to_the_last", numbered(4), 0, {{KEY_UP}}, 3, 0},
        nav_case{"labels_are_passed_over",
                 {item(NM_TYPE_MENU, "A"), item(NM_TYPE_TEXT, "B"), item(NM_TYPE_TEXT, "C"), item(NM_TYPE_MENU, "D")},
                 0, {{KEY_DOWN}}, 3, 0},
        nav_case{"a_label_first_makes_the_wrap_land_after_it",
                 {item(NM_TYPE_TEXT, "A"), item(NM_TYPE_MENU, "B"), item(NM_TYPE_MENU, "C"), item(NM_TYPE_TEXT, "D")},
                 2, {{KEY_DOWN}}, 1, 0},
        nav_case{"page_down_from_the_top_stops_at_the_last_entry", numbered(6), 0, {{KEY_PAGEDOWN}}, 5, 0},
        nav_case{"page_up_stops_at_the_first_entry", numbered(6), 5, {{KEY_PAGEUP}}, 0, 0},
        nav_case{"end_and_home", numbered(6), 2, {{KEY_END}, {KEY_PAD7}, {KEY_PAD1}}, 5, 0},
        nav_case{"tab_and_shift_tab", numbered(6), 1, {{KEY_TAB}, {KEY_PAD2}, {KEY_SHIFTED | KEY_TAB}}, 2, 0},
        nav_case{"the_view_follows_five_lines_before_its_end", numbered(20), 0, times(9, KEY_DOWN), 9, 1},
        nav_case{"not_before", numbered(20), 0, times(8, KEY_DOWN), 8, 0},
        nav_case{"end_shows_the_tail_of_a_long_menu", numbered(20), 0, {{KEY_END}}, 19, 6},
        nav_case{"home_shows_its_top", numbered(20), 19, {{KEY_HOME}}, 0, 0},
        nav_case{"up_from_the_first_shows_the_tail", numbered(20), 0, {{KEY_UP}}, 19, 6},
        nav_case{"all_labels_scroll_the_view_only", numbered(20, NM_TYPE_TEXT), 0,
                 {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_UP}}, 0, 2},
        nav_case{"one_entry_among_labels_stays",
                 {item(NM_TYPE_TEXT, "A"), item(NM_TYPE_MENU, "B"), item(NM_TYPE_TEXT, "C")}, 1,
                 {{KEY_DOWN}, {KEY_UP}, {KEY_END}}, 1, 0},
        nav_case{"a_typed_letter_jumps_to_the_next_entry_it_begins",
                 {item(NM_TYPE_MENU, "Apple"), item(NM_TYPE_TEXT, "Axe"), item(NM_TYPE_INPUT_MENU, "Anchor"),
                  item(NM_TYPE_CHECK, "  avocado"), item(NM_TYPE_MENU, "Banana")},
                 0, {{KEY_A, 'a'}}, 3, 0},
        nav_case{"and_wraps",
                 {item(NM_TYPE_MENU, "Apple"), item(NM_TYPE_MENU, "Banana"), item(NM_TYPE_SLIDER, "avocado")}, 2,
                 {{KEY_A | KEY_SHIFTED, 'A'}}, 0, 0},
        nav_case{"a_jump_keeps_the_item_four_lines_from_the_bottom", numbered(20), 0, {{KEY_M, 'm'}}, 12, 3},
        nav_case{"or_as_far_as_the_end_allows", numbered(20), 0, {{KEY_R, 'r'}}, 17, 6},
        nav_case{"with_num_lock_the_keypad_only_types", numbered(4), 1, {{KEY_PAD2, '2'}, {KEY_PAD8, '8'}}, 1, 0, true}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Menu, KeysItDoesNotUseAndIdleEventsReachTheDefaultHandler)
{
	std::vector<newmenu_item> items = numbered(3);
	open(items);
	// Forgets what arrived while the menu opened, so that the list below starts with this test's
	// keys.
	unconsumed.clear();
	key(KEY_DOWN);
	key(KEY_F5);
	key(KEY_Z, 'z');  // no entry begins with it
	event_process();
	std::vector<int> seen;
	// Keys go into the list by their code and other events by their negated type, so one list of
	// numbers shows both kinds in order. DOWN must be missing, because the menu used it.
	for (const event_record &e : unconsumed)
		seen.push_back(e.type == EVENT_KEY_COMMAND ? e.keycode : -e.type);
	EXPECT_EQ(seen, (std::vector<int>{KEY_F5, KEY_Z, -EVENT_IDLE}));
}

// A menu callback that notes changes and choices and whose answers a test can set in advance. It
// must outlive the menu that holds its address.
struct recorder {
	std::vector<std::pair<int, int>> events;  // type and citem of every menu event
	// An answer of 1 refuses the choice and the menu stays open; 0 accepts it.
	int select_answer = 0;
	// The answer to the X key alone; other keys get 0 and are left to the menu. An answer below -1
	// ends a modal menu with that value as its result.
	int key_answer = 0;
	bool close_on_select = false;

	static int callback(newmenu *menu, const event_record *ev, void *data)
	{
		auto *self = static_cast<recorder *>(data);
		switch (ev->type) {
		case EVENT_NEWMENU_CHANGED:
			self->events.emplace_back(ev->type, ev->citem);
			return 0;
		case EVENT_NEWMENU_SELECTED:
			self->events.emplace_back(ev->type, ev->citem);
			// The choice is noted before the window goes, and menu is not touched after the close.
			if (self->close_on_select)
				window_close(newmenu_get_window(menu));
			return self->select_answer;
		case EVENT_KEY_COMMAND:
			return event_key_get(ev) == KEY_X ? self->key_answer : 0;
		default:
			return 0;
		}
	}
	// The comparison gives 0 or 1, so adding it up counts the events of one type.
	int count(int type) const
	{
		int n = 0;
		for (const auto &e : events)
			n += e.first == type;
		return n;
	}
};

// One case of the typing test: the text before, the input's capacity, the characters allowed
// (nullptr for no limit), the keys, then the text after them and the number of changes reported.
struct input_case {
	const char *what;
	const char *initial;
	int text_len;
	const char *allowed;
	std::vector<typed_key> keys;
	const char *expected;
	int changes;
};

void PrintTo(const input_case &c, std::ostream *os)
{
	*os << c.what;
}

class Inputs : public Menu, public ::testing::WithParamInterface<input_case> {};

TEST_P(Inputs, TypingAndDeletingStayWithinTheLimits)
{
	const input_case &c = GetParam();
	// Larger than any capacity in the cases, which reach 8 characters, so the text and its closing
	// zero always fit.
	char buffer[32];
	std::snprintf(buffer, sizeof buffer, "%s", c.initial);
	// An ordinary entry comes first, so that the input is entered with DOWN as a player would do
	// it, which sets its cursor.
	std::vector<newmenu_item> items = {item(NM_TYPE_MENU, "Before"), input(NM_TYPE_INPUT, buffer, c.text_len)};
	recorder r;
	open(items, 0, recorder::callback, &r);
	Newmenu_allowed_chars = c.allowed;
	key(KEY_DOWN);  // the input becomes current with its cursor before the start
	// -1 marks an input that has not been touched. The first character typed then replaces the
	// whole text, while the first backspace goes to its end and deletes from there.
	EXPECT_EQ(items[1].value, -1);
	keys(c.keys);
	EXPECT_STREQ(buffer, c.expected);
	EXPECT_EQ(r.count(EVENT_NEWMENU_CHANGED), c.changes);
	EXPECT_EQ(items[1].saved_text, std::string(c.initial)) << "the text at creation is kept";
}

// Backspace on old leaves ol, and x makes olx: two changes. A key without effect is not reported:
// with a capacity of 3 the fourth letter changes nothing, and ab allows two deletions, not three.
// The allowed characters are pairs of range ends, so az lets q through and __ stands for the
// underscore alone. A space becomes an underscore where that is allowed and is dropped where it is
// not.
INSTANTIATE_TEST_SUITE_P(
    Menus, Inputs,
    ::testing::Values(
        input_case{"typing_into_a_fresh_input_replaces_its_text", "old", 8, nullptr, {{KEY_N, 'n'}, {KEY_E, 'e'}}, "ne", 2},
        input_case{"backspace_first_jumps_to_the_end", "old", 8, nullptr, {{KEY_BACKSP}, {KEY_X, 'x'}}, "olx", 2},
        input_case{"left_deletes_too_and_stops_at_the_start", "ab", 8, nullptr,
                   {{KEY_LEFT}, {KEY_PAD4}, {KEY_BACKSP}}, "", 2},
        input_case{"the_capacity_bounds_typing", "", 3, nullptr,
                   {{KEY_A, 'a'}, {KEY_B, 'b'}, {KEY_C, 'c'}, {KEY_D, 'd'}}, "abc", 3},
        input_case{"space_typed_into_an_input", "", 8, nullptr, {{KEY_A, 'a'}, {KEY_SPACEBAR, ' '}, {KEY_B, 'b'}}, "a b", 3},
        input_case{"pilot_names_take_an_underscore_for_a_space_and_drop_others", "", 8, "azAZ09__--",
                   {{KEY_A, 'a'}, {KEY_SPACEBAR, ' '}, {KEY_1 | KEY_SHIFTED, '!'}, {KEY_MINUS, '-'}}, "a_-", 3},
        input_case{"a_dropped_first_character_keeps_the_old_text", "old", 8, "az", {{KEY_1 | KEY_SHIFTED, '!'}}, "old", 0},
        input_case{"without_the_underscore_a_space_is_dropped", "", 8, "az", {{KEY_SPACEBAR, ' '}, {KEY_Q, 'q'}}, "q", 1}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Menu, InputMenuItemsEditOnEnterAndGiveTheirTextBackWhenLeft)
{
	// Two kinds of old text: one with the mark of an empty slot, which is cleared when editing
	// starts, and one with trailing spaces, which are cut off but must return if editing is given
	// up.
	char slot[16] = "<EMPTY> slot", name[16] = "name  ";
	std::vector<newmenu_item> items = {input(NM_TYPE_INPUT_MENU, slot, 12), input(NM_TYPE_INPUT_MENU, name, 12),
	                                   item(NM_TYPE_MENU, "Other")};
	recorder r;
	newmenu *m = open(items, 0, recorder::callback, &r);
	window *w = m->wind;
	// A value that is no answer of this menu, so that a write to it shows. The menu is not modal
	// and has no waiting caller, so the test supplies the address itself.
	int result = -5;
	m->rval = &result;

	key(KEY_ENTER);  // its saved text begins with the empty-slot text: cleared
	// For an input-menu item, group tells whether it is being edited: 1 while it is, 0 otherwise.
	EXPECT_EQ(items[0].group, 1);
	EXPECT_STREQ(slot, "");
	key(KEY_X, 'x');
	EXPECT_STREQ(slot, "x");
	key(KEY_ESC);  // stops editing only
	EXPECT_TRUE(window_exists(w));
	EXPECT_EQ(items[0].group, 0);
	EXPECT_STREQ(slot, "<EMPTY> slot");

	key(KEY_DOWN);
	key(KEY_PADENTER);  // trailing white space goes
	EXPECT_STREQ(name, "name");
	key(KEY_Y, 'y');
	EXPECT_STREQ(name, "y") << "the cursor starts before the text";
	key(KEY_DOWN);  // leaving the item gives the old text back
	EXPECT_EQ(items[1].group, 0);
	EXPECT_STREQ(name, "name  ");
	EXPECT_EQ(r.count(EVENT_NEWMENU_CHANGED), 0) << "input-menu items report no change";

	// Back from the last entry to the name. Its old text was restored, so editing starts afresh
	// and z replaces it.
	key(KEY_UP);
	key(KEY_ENTER);
	key(KEY_Z, 'z');
	key(KEY_ENTER);  // the edited item is chosen with its new text
	EXPECT_FALSE(window_exists(w));
	EXPECT_EQ(result, 1);
	EXPECT_STREQ(name, "z");
	EXPECT_EQ(r.events, (std::vector<std::pair<int, int>>{{EVENT_NEWMENU_SELECTED, 1}}));
}

TEST_F(Menu, ChecksRadiosNumbersAndSlidersChangeByKeyAndReportIt)
{
	// R1 and R2 share group 0, and S1 gets a group of its own below, so that setting R2 must clear
	// R1 and leave S1 alone.
	std::vector<newmenu_item> items = {item(NM_TYPE_CHECK, "Check"), item(NM_TYPE_RADIO, "R1", 1),
	                                   item(NM_TYPE_RADIO, "R2"), item(NM_TYPE_RADIO, "S1", 1),
	                                   ranged(NM_TYPE_NUMBER, "Number", 5, 0, 12), ranged(NM_TYPE_SLIDER, "Slider", 3, 0, 8)};
	items[3].group = 1;
	recorder r;
	open(items, 0, recorder::callback, &r);
	// Collects the values of all items, so that one comparison also shows a change in an item that
	// should have kept its value.
	auto values = [&] {
		std::vector<int> v;
		for (const newmenu_item &i : items)
			v.push_back(i.value);
		return v;
	};
	key(KEY_SPACEBAR, ' ');
	EXPECT_EQ(values(), (std::vector<int>{1, 1, 0, 1, 5, 3}));
	key(KEY_DOWN);
	key(KEY_DOWN);
	key(KEY_SPACEBAR, ' ');
	EXPECT_EQ(values(), (std::vector<int>{1, 0, 1, 1, 5, 3})) << "only its own group is cleared";
	key(KEY_DOWN);
	key(KEY_DOWN);
	// Backspace takes ten off and the space bar adds ten: 5 goes to 0 instead of -5, then to 10,
	// then to 12 instead of 20. The arrows move by one.
	key(KEY_BACKSP);  // -10, held at the minimum
	EXPECT_EQ(items[4].value, 0);
	key(KEY_SPACEBAR, ' ');
	key(KEY_SPACEBAR, ' ');
	EXPECT_EQ(items[4].value, 12);
	key(KEY_LEFT);
	EXPECT_EQ(items[4].value, 11);
	key(KEY_PAD6);
	key(KEY_RIGHT);
	EXPECT_EQ(items[4].value, 12);
	key(KEY_DOWN);
	for (int i = 0; i < 10; ++i)
		key(KEY_RIGHT);
	EXPECT_EQ(items[5].value, 8);
	// One change for the check box and one for the radio button, six for the keys on the number
	// and ten for the slider. A key that finds the value already at its limit is reported too: the
	// slider needs only five steps from 3 to 8.
	EXPECT_EQ(r.count(EVENT_NEWMENU_CHANGED), 2 + 6 + 10);
	EXPECT_EQ(r.events.front(), std::make_pair(int{EVENT_NEWMENU_CHANGED}, 0));
	EXPECT_EQ(r.events.back(), std::make_pair(int{EVENT_NEWMENU_CHANGED}, 5));
}

TEST_F(Menu, ReorderMovesTheCurrentItemWithItsValue)
{
	std::vector<newmenu_item> items = {item(NM_TYPE_MENU, "A", 1), item(NM_TYPE_MENU, "B", 300), item(NM_TYPE_MENU, "C", 3)};
	script = {{{SDLK_DOWN, 0, true}}, {{SDLK_DOWN, 0, true}}, {{SDLK_UP, 0, true}}, {{SDLK_RETURN}}};
	// Starting with A current, the two shifted downs give BAC and then BCA, the shifted up gives
	// BAC again, and Enter answers with A's new place, 1. B's value 300 comes out as 300 - 256 =
	// 44.
	EXPECT_EQ(newmenu_doreorder("Order", nullptr, 3, items.data(), nullptr, nullptr), 1);
	EXPECT_EQ(std::string(items[0].text) + items[1].text + items[2].text, "BAC");
	// Values travel as bytes.
	EXPECT_EQ(std::vector<int>({items[0].value, items[1].value, items[2].value}), std::vector<int>({300 & 0xFF, 1, 3}));
}

TEST_F(Menu, ShiftArrowsMoveNothingInAnOrdinaryMenu)
{
	std::vector<newmenu_item> items = numbered(3);
	newmenu *m = open(items, 1);
	// In a reorder menu this key would swap Bravo with its neighbour; here neither the order nor
	// the current item may change.
	key(KEY_SHIFTED | KEY_DOWN);
	EXPECT_EQ(m->citem, 1);
	EXPECT_STREQ(items[1].text, "Bravo");
}

TEST_F(Menu, TheMouseMakesItemsCurrentAndSetsThem)
{
	std::vector<newmenu_item> items = {item(NM_TYPE_TEXT, "Label"), item(NM_TYPE_MENU, "Entry"),
	                                   item(NM_TYPE_CHECK, "Check"), item(NM_TYPE_RADIO, "R1", 1),
	                                   item(NM_TYPE_RADIO, "R2"), ranged(NM_TYPE_SLIDER, "Slider", 4, 0, 9)};
	recorder r;
	newmenu *m = open(items, 1, recorder::callback, &r);
	// Presses and releases the left button on an item, dx pixels from the left edge of its text. A
	// negative dx reaches the state glyph in front of the text.
	auto press = [&](int index, int dx = 2) {
		point_at(item_screen_x(m, items[index]) + dx, item_screen_y(m, items[index]) + 2);
		button(EVENT_MOUSE_BUTTON_DOWN, MBTN_LEFT);
		button(EVENT_MOUSE_BUTTON_UP, MBTN_LEFT);
	};
	press(0);
	EXPECT_EQ(m->citem, 1) << "a label keeps the current item";
	press(2, -static_cast<int>(space_x(12)));  // on the state glyph left of the text
	EXPECT_EQ(m->citem, 2);
	EXPECT_EQ(items[2].value, 1);
	// Clicking the second button of the group must set it and clear the first, as the space bar
	// does.
	press(4);
	EXPECT_EQ(std::vector<int>({items[3].value, items[4].value}), std::vector<int>({0, 1}));

	// The slider's glyphs end at the item's right edge: left end, ten cells, right end.
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_2]);
	// The widths are measured, not assumed, because the places of the clicks below depend on the
	// font.
	int end_w, cell_w, h, aw;
	gr_get_string_size("\x83", &end_w, &h, &aw);
	gr_get_string_size("\x85", &cell_w, &h, &aw);
	// The range 0 to 9 makes ten cells between the two end glyphs, so the left edge follows by
	// counting back from the right.
	const int right = m->x + items[5].x + items[5].w, left = right - 2 * end_w - 10 * cell_w;
	const int y = item_screen_y(m, items[5]) + 2;
	struct slider_click {
		int x, value;
	};
	// The ends give the lowest and the highest value. The other two clicks fall on the first
	// columns of cell 3 and the last column of cell 6, where a wrong width or a shift by one would
	// give the neighbouring value.
	for (slider_click c : {slider_click{left + 1, 0}, slider_click{right - 1, 9},
	                       slider_click{left + end_w + 3 * cell_w + 1, 3}, slider_click{left + end_w + 7 * cell_w - 1, 6}}) {
		click(c.x, y);
		EXPECT_EQ(items[5].value, c.value) << "at " << c.x - left;
	}
	EXPECT_EQ(m->citem, 5);
	// One change each for the check box and the radio button, then one for each of the four clicks
	// on the slider. The releases on these items chose nothing.
	EXPECT_EQ(r.count(EVENT_NEWMENU_CHANGED), 2 + 4);
	EXPECT_EQ(r.count(EVENT_NEWMENU_SELECTED), 0);

	// From here on a result is expected, so the address is set only now; -5 cannot come from
	// choosing an entry.
	int result = -5;
	m->rval = &result;
	// Taken before the click that closes the menu, because m must not be read afterwards.
	window *w = m->wind;
	press(1);  // released on an entry: chosen
	EXPECT_EQ(result, 1);
	EXPECT_FALSE(window_exists(w));
}

TEST_F(Menu, RightButtonClosesAndTheWheelScrolls)
{
	std::vector<newmenu_item> items = numbered(20);
	newmenu *m = open(items);
	// The pointer is put inside the box before the buttons and the wheel are used. Two steps down
	// and one up then leave entry 1 current.
	point_at(m->x + m->w / 2, m->y + m->h / 2);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_DOWN);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_DOWN);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_UP);
	EXPECT_EQ(m->citem, 1);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_RIGHT);
	EXPECT_EQ(window_get_first(), nullptr);
}

TEST_F(Menu, TheScrollArrowsScrollAtMostOncePerFifthOfASecond)
{
	std::vector<newmenu_item> items = numbered(20);
	newmenu *m = open(items);
	// The arrows stand in the margin, 12 units of space left of the items' text; two pixels more
	// put the click on the glyph.
	const int x = m->x + nm_margin_x() - static_cast<int>(space_x(12)) + 2;
	const int y = item_screen_y(m, items[13]) + 2;  // the down arrow's row
	click(x, y);
	EXPECT_EQ(m->citem, 1);
	// Only 100 ms after the scroll, so the click is ignored. It must not restart the wait either:
	// after 150 ms more, 250 since the scroll, the next click counts.
	ticks += 100;
	timer_update();
	click(x, y);
	EXPECT_EQ(m->citem, 1);
	ticks += 150;
	timer_update();
	click(x, y);
	EXPECT_EQ(m->citem, 2);
}

TEST_F(Menu, AnArrowOfASmallFontMenuIsHitWhereItIsDrawn)
{
	// The small font's glyph at the larger fonts' up arrow is one blank column here.
	qtools::font_design small = qtools::design_font(qtools::font_kind::kerned, 2, qtools::font_symbols::small);
	// A font's glyphs are stored from its first character on, so the code of the arrow less that
	// character gives the index.
	qtools::font_glyph &other = small.glyphs[NM_GLYPH_UP - small.first];
	other.width = 1;
	// The glyph is one column wide, so one zero for each row of the font makes it blank.
	other.pixels.assign(static_cast<std::size_t>(small.height), 0);
	put("font3-1h.fnt", qtools::write_font_file(small));
	// The fonts were already loaded, so they are closed and read again; otherwise the changed file
	// would have no effect.
	gamefont_close();
	gamefont_init();

	// More entries than the small font can show at once, so that there is something to scroll. The
	// last visible row here is that of entry 20.
	std::vector<newmenu_item> items = numbered(25);
	newmenu *m = newmenu_dotiny("Help", nullptr, 25, items.data(), 0, nullptr, nullptr);
	ASSERT_NE(m, nullptr);
	gr_set_curfont(Gamefonts[GFONT_SMALL]);
	int w, h, aw;
	gr_get_string_size("\x80", &w, &h, &aw);
	// The arrow must be clearly wider than the one blank column. Otherwise a click on its last
	// column would be a hit even if the width had been taken from the wrong glyph.
	ASSERT_GT(w, 3);
	// The down arrow's last column, on the last visible row.
	click(m->x + nm_margin_x() - static_cast<int>(space_x(12)) + w - 1, item_screen_y(m, items[20]) + 1);
	EXPECT_EQ(m->citem, 1) << "scrolled by one";
}

// One modal run: the keys, fed in one group after another, and the answer the call must give.
struct modal_case {
	const char *what;
	std::deque<std::vector<key_press>> keys;
	int result;
};

void PrintTo(const modal_case &c, std::ostream *os)
{
	*os << c.what;
}

class MessageBox : public Menu, public ::testing::WithParamInterface<modal_case> {};

TEST_P(MessageBox, AnswersWithTheButtonOrMinusOne)
{
	// The call does not return before the box is answered, so the keys and the hook that looks at
	// the box must be in place beforehand.
	script = GetParam().keys;
	std::string shown;
	// Runs from within the box's own loop, the only time the box can be looked at. The text is
	// copied, because the box is gone when the call returns.
	on_flip = [&] {
		if (window *w = window_get_front())
			shown = static_cast<newmenu *>(w->data)->subtitle;
	};
	// The format and its values follow the buttons, so the count has to match the number of button
	// texts given.
	EXPECT_EQ(nm_messagebox("Question", 2, "Yes", "No", "Lives left: %d", 3), GetParam().result);
	EXPECT_EQ(shown, "Lives left: 3");
	EXPECT_EQ(window_get_first(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menus, MessageBox,
                         ::testing::Values(modal_case{"enter_on_the_first", {{{SDLK_RETURN}}}, 0},
                                           modal_case{"enter_on_the_second", {{{SDLK_DOWN}}, {{SDLK_KP_ENTER}}}, 1},
                                           modal_case{"escape", {{{SDLK_DOWN}}, {{SDLK_ESCAPE}}}, -1}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(Menu, AMessageBoxKeepsAtMostItsTextAndFiveButtons)
{
	// Longer than the box keeps, so that the length found is the limit itself.
	std::string long_text(3000, 'x');
	std::size_t length = 0;
	int buttons = 0;
	on_flip = [&] {
		auto *m = static_cast<newmenu *>(window_get_front()->data);
		length = std::strlen(m->subtitle);
		buttons = m->nitems;
	};
	script = {{{SDLK_END}}, {{SDLK_RETURN}}};
	// The sixth button is dropped, but its argument still has to be passed over to find the
	// format. END then leads to the last button kept, the fifth, which answers 4.
	EXPECT_EQ(nm_messagebox(nullptr, 6, "1", "2", "3", "4", "5", "6", "%s", long_text.c_str()), 4);
	EXPECT_EQ(length, static_cast<std::size_t>(NM_MESSAGEBOX_TEXT));
	EXPECT_EQ(buttons, NM_MAX_CHOICES);
}

TEST_F(Menu, ANonModalMessageBoxOwnsItsTexts)
{
	// An array of the test's own, so that it can be overwritten while the box is open. The new
	// word has the same length and fits.
	char yes[] = "Yes";
	newmenu *m = nm_messagebox_fixedfont("Note", 1, yes, "%s", "Saved.");
	ASSERT_NE(m, nullptr);
	// A box that had kept only the pointer would now show XXX. A non-modal call returns at once,
	// so the caller's texts may be gone long before the box is.
	std::strcpy(yes, "XXX");
	EXPECT_STREQ(m->items[0].text, "Yes");
	EXPECT_STREQ(m->subtitle, "Saved.");
	key(KEY_ENTER);
	EXPECT_EQ(window_get_first(), nullptr);
}

TEST_F(Menu, ModalResults)
{
	std::vector<newmenu_item> items = numbered(3);
	recorder r;
	script = {{{SDLK_ESCAPE}}};
	// Escape ends the wait with -1, and no choice is reported, so the list of events is still
	// empty for the checks below.
	EXPECT_EQ(newmenu_do("Menu", nullptr, 3, items.data(), recorder::callback, &r), -1);

	r.key_answer = -2;
	script = {{{SDLK_x, 'x'}}};
	EXPECT_EQ(newmenu_do("Menu", nullptr, 3, items.data(), recorder::callback, &r), -2)
	    << "an answer below -1 closes the menu with it";

	r.select_answer = 1;  // the first choice is refused
	script = {{{SDLK_RETURN}}, {{SDLK_DOWN}}, {{SDLK_RETURN}}};
	// The answer changes from refusing to accepting once the first choice has been noted. So Enter
	// on entry 0 leaves the menu open, and Enter on entry 1 ends it.
	on_flip = [&] {
		if (r.count(EVENT_NEWMENU_SELECTED) == 1)
			r.select_answer = 0;
	};
	EXPECT_EQ(newmenu_do1("Menu", nullptr, 3, items.data(), recorder::callback, &r, 0), 1);
	EXPECT_EQ(r.events, (std::vector<std::pair<int, int>>{{EVENT_NEWMENU_SELECTED, 0}, {EVENT_NEWMENU_SELECTED, 1}}));

	std::vector<newmenu_item> labels = numbered(3, NM_TYPE_TEXT);
	// With labels only, DOWN has no entry to go to, and Enter answers with item 0, which has been
	// current from the start.
	script = {{{SDLK_DOWN}}, {{SDLK_RETURN}}};
	EXPECT_EQ(newmenu_do("Labels", nullptr, 3, labels.data(), nullptr, nullptr), 0) << "all labels: the first";
}

TEST_F(Menu, ACallbackThatClosesItsMenuEndsTheWait)
{
	std::vector<newmenu_item> items = numbered(3);
	recorder r;
	r.close_on_select = true;
	script = {{{SDLK_DOWN}}, {{SDLK_RETURN}}};
	// The callback closed the window itself, so no choice was stored, and the wait ends with the
	// same -1 as after a cancel, although entry 1 was chosen.
	EXPECT_EQ(newmenu_do("Menu", nullptr, 3, items.data(), recorder::callback, &r), -1);
	EXPECT_EQ(r.events, (std::vector<std::pair<int, int>>{{EVENT_NEWMENU_SELECTED, 1}}));
	EXPECT_EQ(window_get_first(), nullptr);
}

// The game window's close leaves every nested loop by LeaveEvents: a modal menu whose wait is
// left so lives on and must no longer write its result into the wait's frame.
TEST_F(Menu, AWaitLeftByLeaveEventsTakesItsResultAddressBack)
{
	std::vector<newmenu_item> items = numbered(2);
	// Static, because the callback is passed as a plain function pointer and so cannot capture
	// anything.
	static newmenu *left;
	// A static keeps its value when the test is repeated in one run, and the callback acts only
	// while this is null.
	left = nullptr;
	auto callback = [](newmenu *menu, const event_record *ev, void *) {
		// The first idle event is the sign that the modal wait is running. The menu is noted
		// before LeaveEvents throws, because nothing after that call is reached.
		if (ev->type == EVENT_IDLE && !left) {
			left = menu;
			LeaveEvents();
		}
		return 0;
	};
	EXPECT_THROW(newmenu_do("Menu", nullptr, 2, items.data(), callback, nullptr), leave_events);
	ASSERT_NE(left, nullptr);
	ASSERT_TRUE(window_exists(left->wind)) << "the menu outlives its wait";
	// The result lay in the frame of the call that has just been left. A menu still holding its
	// address would write into dead stack memory when it closes.
	EXPECT_EQ(left->rval, nullptr);
}

// Three modal menus, each opened by choosing an entry of the one below it; a quit request closes
// them one per pass.
struct nested {
	// The number of menus open, the outer one included. Once it is 3, a choice opens no further
	// menu.
	int depth = 1;
	int idles = 0;
	bool quit_sent = false;
	std::vector<int> closed_at;  // idle count when each menu closed, innermost first
	std::vector<int> results;
	std::vector<newmenu_item> items = {item(NM_TYPE_MENU, "Entry")};

	static int callback(newmenu *, const event_record *ev, void *data)
	{
		auto *self = static_cast<nested *>(data);
		if (ev->type == EVENT_WINDOW_CLOSE)
			self->closed_at.push_back(self->idles);
		// The next menu is run from inside the callback, so the waits are really nested on the
		// stack. The answer 1 refuses the choice, so the lower menu stays open and only the quit
		// request can close it.
		if (ev->type == EVENT_NEWMENU_SELECTED && self->depth < 3) {
			++self->depth;
			self->results.push_back(newmenu_do("Nested", nullptr, 1, self->items.data(), callback, self));
			return 1;
		}
		// Waits until the innermost menu draws, when all three are open, and sends the request
		// once only, although draws keep coming.
		if (ev->type == EVENT_NEWMENU_DRAW && self->depth == 3 && !self->quit_sent) {
			self->quit_sent = true;
			event_record quit{};
			quit.type = EVENT_QUIT;
			// The request goes straight to the default handler, where it would arrive after the
			// windows had let it pass.
			call_default_handler(quit);
		}
		return 0;
	}
};

// The default handler gets no data pointer, so it finds the counter through this global.
nested *nesting = nullptr;

TEST_F(Menu, QuittingClosesNestedMenusOnePerPass)
{
	nested n;
	nesting = &n;
	// Counts the idle events and passes each event on, since standard_handler is what acts on the
	// quit request.
	set_default_handler([](const event_record *ev) {
		nesting->idles += ev->type == EVENT_IDLE;
		return standard_handler(ev);
	});
	// The flag is global: cleared here so that the menus start normally, and again after the run
	// so that it does not carry over into later tests.
	Quitting = 0;
	// Two choices, one in the outer menu and one in the second, bring the depth to three. No key
	// is left that could close a menu.
	script = {{{SDLK_RETURN}}, {{SDLK_RETURN}}};
	n.results.push_back(newmenu_do("Outer", nullptr, 1, n.items.data(), nested::callback, &n));
	Quitting = 0;
	ASSERT_TRUE(n.quit_sent);
	ASSERT_EQ(n.closed_at.size(), 3u);
	// The idle count serves as a clock of passes: a difference of exactly one means that each menu
	// closed one pass after the one above it, not all in the same pass.
	EXPECT_EQ(n.closed_at[1], n.closed_at[0] + 1);
	EXPECT_EQ(n.closed_at[2], n.closed_at[1] + 1);
	EXPECT_EQ(n.results, (std::vector<int>{-1, -1, -1}));
	EXPECT_EQ(window_get_first(), nullptr);
}

TEST_F(Menu, DrawsTheBoxWithShadedEdgesTheTitleAndTheCurrentItemInItsOwnFont)
{
	std::vector<newmenu_item> items = {item(NM_TYPE_MENU, "First"), item(NM_TYPE_MENU, "Second"),
	                                   item(NM_TYPE_CHECK, "Check", 1)};
	bool drawn_before_callback = false;
	newmenu *m = nullptr;
	on_flip = nullptr;
	// The callback takes a single pointer, so what it needs is gathered in one struct. Both must
	// live until the drawing below is done.
	struct state {
		bool *flag;
		newmenu **menu;
		const std::vector<uint8_t> *pixels;
	} st{&drawn_before_callback, &m, &pixels};
	m = newmenu_do3("Title", "Sub", 3, items.data(),
	                [](newmenu *menu, const event_record *ev, void *data) {
		                auto *s = static_cast<state *>(data);
		                // Looks at a pixel just inside the box's corner. If the picture's colour
		                // is already there when the event arrives, the menu has drawn first, and a
		                // callback can draw on top of it.
		                if (ev->type == EVENT_NEWMENU_DRAW)
			                *s->flag = (*s->pixels)[static_cast<std::size_t>(menu->y + 1) * SW + menu->x + 1] == PICTURE;
		                return 0;
	                },
	                &st, 1, nullptr);
	ASSERT_NE(m, nullptr);
	event_process();
	EXPECT_TRUE(drawn_before_callback) << "the callback's draw event comes after the menu drew";

	// The far corner is the last pixel that belongs to the box, hence the - 1.
	const int x1 = m->x, y1 = m->y, x2 = m->x + m->w - 1, y2 = m->y + m->h - 1;
	// Level 14 of the fade table for the picture's colour; the next check makes sure that it can
	// be told apart from the unshaded one.
	const uint8_t shaded = gr_fade_table[14 * 256 + PICTURE];
	ASSERT_NE(shaded, PICTURE);
	EXPECT_EQ(at(x1 - 1, y1 + 5), 0) << "outside the box";
	EXPECT_EQ(at(x1 + 1, y1 + 1), PICTURE);
	// A 320 by 200 picture on a 640 by 480 screen: ten shaded columns, twelve shaded rows.
	const int mid_y = (y1 + y2) / 2, mid_x = (x1 + x2) / 2;
	// The checks come in pairs, on the innermost shaded pixel and the one next to it, so a border
	// too wide or too narrow by one pixel fails either way.
	EXPECT_EQ(at(x2 - 10, mid_y), shaded);
	EXPECT_EQ(at(x2 - 11, mid_y), PICTURE);
	EXPECT_EQ(at(x2 - 1, y1), PICTURE) << "the edge narrows towards the corner";
	EXPECT_EQ(at(mid_x, y2 - 12), shaded);
	EXPECT_EQ(at(mid_x, y2 - 13), PICTURE);

	EXPECT_TRUE(shows({Gamefonts[GFONT_BIG_1], 0x8000, nm_margin_y(), "Title", -1, x1, y1, m->w, m->h}));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_1], item_screen_x(m, items[0]), item_screen_y(m, items[0]), "First"}));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_2], item_screen_x(m, items[1]), item_screen_y(m, items[1]), "Second"}));
	EXPECT_FALSE(shows({Gamefonts[GFONT_MEDIUM_1], item_screen_x(m, items[1]), item_screen_y(m, items[1]), "Second"}))
	    << "the current item has a font of its own";
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_1]);
	int glyph_w, h, aw;
	// The state glyph ends three units of space left of the text, so its width is needed to find
	// where it starts.
	gr_get_string_size("\x82", &glyph_w, &h, &aw);
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_1], item_screen_x(m, items[2]) - static_cast<int>(space_x(3)) - glyph_w,
	                   item_screen_y(m, items[2]), "\x82"}))
	    << "a set check box";
}

TEST_F(Menu, ALongMenuShowsItsScrollArrows)
{
	// One entry more than the 14 lines shown, the shortest menu that has to scroll.
	std::vector<newmenu_item> items = numbered(15);
	newmenu *m = open(items);
	event_process();
	grs_font *f = Gamefonts[GFONT_MEDIUM_1];
	const int x = m->x + nm_margin_x() - static_cast<int>(space_x(12));
	EXPECT_EQ(m->max_displayable, 14);
	EXPECT_TRUE(shows({f, x, item_screen_y(m, items[13]), "\x88"})) << "the 14th line shows the down arrow";
	EXPECT_FALSE(shows({f, x, item_screen_y(m, items[0]), "\x87"}));
	// END moves the view by one: entries 1 to 14 are visible, so the up arrow now stands beside
	// entry 1, and beside entry 14, the last of all, there is no down arrow.
	key(KEY_END);
	event_process();
	EXPECT_TRUE(shows({f, x, item_screen_y(m, items[1]), "\x87"})) << "the first visible line shows the up arrow";
	EXPECT_FALSE(shows({f, x, item_screen_y(m, items[14]), "\x88"}));
}

TEST_F(Menu, InputsNumbersAndSlidersDrawTheirValues)
{
	char buffer[16] = "typed";
	// The number starts at 17, above its maximum of 12, to show that drawing brings it back into
	// range.
	std::vector<newmenu_item> items = {input(NM_TYPE_INPUT, buffer, 10), ranged(NM_TYPE_NUMBER, "Number", 17, 0, 12),
	                                   ranged(NM_TYPE_SLIDER, "Slider", 2, 0, 4)};
	newmenu *m = open(items, 1);
	event_process();
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_1], item_screen_x(m, items[0]), item_screen_y(m, items[0]), "typed"}));
	EXPECT_EQ(at(item_screen_x(m, items[0]) + items[0].w - static_cast<int>(space_x(1)) - 1, item_screen_y(m, items[0])),
	          gr_find_closest_color(0, 0, 0))
	    << "the input field's dark area";
	EXPECT_EQ(items[1].value, 12) << "a number is held within its range when drawn";
	// The range 0 to 4 makes five cells between the end glyphs, and the value 2 puts the marker in
	// the third. The name and the bar are kept as one text, parted by a tab.
	EXPECT_EQ(std::string(items[2].saved_text), "Slider\t\x83\x85\x85\x86\x85\x85\x84");
}

// A text that fits the field shows whole, the cursor after it; a longer one shows its end.
TEST_F(Menu, AnInputShowsAsMuchOfItsTextAsItsFieldHolds)
{
	// A shown of nullptr means that the text is too long to appear whole; only the shown part of
	// the check depends on it.
	struct row {
		const char *text;
		int len;
		const char *shown;
	};
	for (const row &r : {row{"player", 8, "player"}, row{"typed", 10, "typed"},
	                     row{"a much longer text than eight", 8, nullptr}}) {
		char buffer[40];
		std::snprintf(buffer, sizeof buffer, "%s", r.text);
		std::vector<newmenu_item> items = {input(NM_TYPE_INPUT, buffer, r.len)};
		newmenu *m = open(items);
		event_process();
		// A text is looked for as one whole string, drawn from the item's left edge, so a
		// shortened one does not match.
		const bool whole = shows({Gamefonts[GFONT_MEDIUM_2], item_screen_x(m, items[0]), item_screen_y(m, items[0]), r.text});
		EXPECT_EQ(whole, r.shown != nullptr) << r.text;
		// The buffer and the items live for one round of the loop only, so the menu that points to
		// them has to close before the round ends.
		window_close(newmenu_get_window(m));
	}
}

TEST_F(Menu, SmallFontMenusColourTheirItemsAndStopAtTabs)
{
	// Two tabs in one item for the two stops, and an item that begins with a tab, which is drawn
	// as a heading in a colour of its own.
	std::vector<newmenu_item> items = {item(NM_TYPE_MENU, "One\tA\tB"), item(NM_TYPE_MENU, "\tHeading"),
	                                   item(NM_TYPE_MENU, "Two")};
	newmenu *m = newmenu_dotiny("Help", nullptr, 3, items.data(), 1, nullptr, nullptr);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->max_on_menu, 3);
	event_process();
	grs_font *f = Gamefonts[GFONT_SMALL];
	// The unit is cut to whole pixels before it is multiplied. The stops lie at 18 and 90 of these
	// units, so rounding only at the end could miss them by some pixels.
	const int sx = static_cast<int>(space_x(1));
	const int x = item_screen_x(m, items[0]);
	const int current = gr_find_closest_color(57, 49, 20);
	EXPECT_TRUE(shows({f, x, item_screen_y(m, items[0]), "One", current}));
	EXPECT_TRUE(shows({f, x + 18 * sx, item_screen_y(m, items[0]), "A", current}));
	EXPECT_TRUE(shows({f, x + 90 * sx, item_screen_y(m, items[0]), "B", current}));
	EXPECT_TRUE(shows({f, x + 18 * sx, item_screen_y(m, items[1]), "Heading", gr_find_closest_color(63, 63, 63)}));
	EXPECT_TRUE(shows({f, x, item_screen_y(m, items[2]), "Two", gr_find_closest_color(29, 29, 47)}));
}

TEST_F(Menu, AFullScreenPictureReplacesTheBox)
{
	// A picture of one colour, 7, so that a single pixel tells whether it covers a place on the
	// screen.
	put("title.pcx", picture(320, 200, 7));
	std::vector<newmenu_item> items = numbered(2);
	// Pretends that this palette is loaded. The picture replaces the palette, so the name must be
	// cleared, or a later load of the same name would take it as still in place.
	std::snprintf(last_palette_loaded, sizeof last_palette_loaded, "%s", "default.256");
	ASSERT_NE(newmenu_do3(nullptr, nullptr, 2, items.data(), nullptr, nullptr, 0, "title.pcx"), nullptr);
	event_process();
	EXPECT_EQ(at(0, 0), 7);
	EXPECT_EQ(at(SW - 1, SH - 1), 7);
	EXPECT_EQ(at(SW / 2, SH - 3), 7) << "no shaded box";
	EXPECT_STREQ(last_palette_loaded, "") << "the next palette load is not skipped";
}

TEST_F(Menu, APictureFreedAfterTheMenuOpenedIsReadAgainForTheNextFrame)
{
	put("title.pcx", picture(320, 200, 7));
	std::vector<newmenu_item> items = numbered(2);
	ASSERT_NE(newmenu_do3(nullptr, nullptr, 2, items.data(), nullptr, nullptr, 0, "title.pcx"), nullptr);
	// A palette load frees it, as the main menu's activation does.
	newmenu_free_background();
	// The pass has to draw a background that is no longer in memory. It must read the file again
	// and not fall back to the box.
	event_process();
	EXPECT_EQ(at(0, 0), 7);
	EXPECT_EQ(at(SW / 2, SH - 3), 7) << "no shaded box";
}

// The picture with another byte where the palette's tag belongs: a picture without a palette.
std::string untagged(std::string pcx)
{
	// A PCX file keeps its 256 colours in the last 768 bytes, with a tag byte just before them, so
	// the tag is the 769th byte from the end.
	pcx[pcx.size() - 769] = 0;
	return pcx;
}

TEST_F(Menu, ABoxPictureWithoutAPaletteIsInTheCurrentOne)
{
	// Replaces the box's usual picture before the menu opens. Without colours of its own, its
	// pixel values must reach the screen as they are.
	put("scores.pcx", untagged(picture(320, 200, PICTURE)));
	std::vector<newmenu_item> items = numbered(2);
	newmenu *m = open(items);
	event_process();
	EXPECT_EQ(at(m->x + 1, m->y + 1), PICTURE);
	EXPECT_EQ(at(m->x + 2, m->y + m->h / 2), PICTURE);
}

TEST_F(Menu, AFullScreenPictureThatFailsPartWayGivesWayToTheBox)
{
	const std::string whole = picture(320, 200, 7);
	// The palette and its tag take 769 bytes. Half of what comes before them ends in the middle of
	// the pixels, so reading starts well and fails later.
	put("title.pcx", whole.substr(0, (whole.size() - 769) / 2));
	// All 256 colours with three bytes each, kept to show that a picture that fails leaves the
	// palette alone.
	const std::vector<uint8_t> palette_before(gr_palette, gr_palette + 768);
	std::vector<newmenu_item> items = numbered(2);
	newmenu *m = newmenu_do3(nullptr, nullptr, 2, items.data(), nullptr, nullptr, 0, "title.pcx");
	ASSERT_NE(m, nullptr);
	event_process();
	EXPECT_EQ(at(0, 0), 0) << "no half-read picture";
	EXPECT_EQ(at(m->x + 1, m->y + 1), PICTURE) << "the box";
	EXPECT_TRUE(std::equal(palette_before.begin(), palette_before.end(), gr_palette));
}

TEST_F(Menu, WithoutABackgroundPictureTheBoxIsPlain)
{
	PHYSFS_delete("scores.pcx");
	std::vector<newmenu_item> items = numbered(2);
	newmenu *m = open(items);
	// Two passes, because a menu that tried to read the missing picture for each frame would
	// complain again in the second.
	event_process();
	event_process();
	EXPECT_EQ(at(m->x + 1, m->y + 1), gr_find_closest_color(0, 0, 0));
	// The console keeps its messages in a buffer, so the complaints can be counted there by the
	// file name they contain.
	int complaints = 0;
	for (const console_buffer &line : con_buffer)
		complaints += std::strstr(line.line, "scoresb.pcx") != nullptr;
	EXPECT_EQ(complaints, 1) << "asked for once";
}

TEST_F(Menu, AChangedScreenSizeLaysTheMenuOutAgain)
{
	std::vector<newmenu_item> items = numbered(3);
	newmenu *m = open(items);
	// Kept for comparison, because the same menu is laid out anew and its width is overwritten.
	const int wide = m->w;
	// The screen and the fonts change while the menu is open. The menu is not told; it has to
	// notice the new size by itself in the next pass.
	make_screen(320, 200);
	gamefont_choose_game_font(320, 200);
	event_process();
	EXPECT_EQ(m->swidth, 320);
	EXPECT_LT(m->w, wide);
	EXPECT_EQ(m->x, (320 - m->w) / 2);
	const grs_bitmap &cv = window_get_canvas(m->wind)->cv_bitmap;
	EXPECT_EQ(std::vector<int>({cv.bm_x, cv.bm_y, cv.bm_w, cv.bm_h}), std::vector<int>({m->x, m->y, m->w, m->h}));
	// The new screen has 320 pixels to a row, so the box's corner lies y rows of 320 and x pixels
	// into its memory. A canvas left from before would still point into the old screen.
	EXPECT_EQ(cv.bm_data, pixels.data() + m->y * 320 + m->x) << "the window draws on the new screen";
}

} // namespace
