// List boxes: layout, keys, mouse, the callback, deleting lines, the marquee and drawing, on a
// memory screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/screen.h"
#include "menu_fixture.h"
#include "ui/listbox.h"

namespace {

using namespace menu_test;

// The lines "Line 0", "Line 1", ...; strings and pointers stay with the test, as with any caller.
struct lines {
	std::vector<std::string> text;
	// These point into text, so text must not change and the struct must not be copied while a box
	// uses it. The box edits this array itself: deleting a line moves the pointers up and leaves
	// nullptr at the end.
	std::vector<const char *> ptrs;
	explicit lines(int n, const std::string &prefix = "Line ")
	{
		// All strings are in place before the first pointer is taken. Growing the vector moves
		// them, and a short string may carry its characters inside itself, so an earlier pointer
		// would be left dangling.
		for (int i = 0; i < n; ++i)
			text.push_back(prefix + std::to_string(i));
		for (const std::string &t : text)
			ptrs.push_back(t.c_str());
	}
	explicit lines(std::vector<std::string> given) : text(std::move(given))
	{
		for (const std::string &t : text)
			ptrs.push_back(t.c_str());
	}
};

// Stands in for a caller: it records what the box reports and answers a choice with select_answer.
// It must outlive the box, which reports its close to it as well.
struct watcher {
	std::vector<std::pair<int, int>> events;  // type and citem of selections and of the close
	// An answer of 1 to a choice keeps the box open, 0 lets it close.
	int select_answer = 0;
	static int callback(listbox *lb, const event_record *ev, void *data)
	{
		auto *self = static_cast<watcher *>(data);
		if (ev->type == EVENT_NEWMENU_SELECTED) {
			self->events.emplace_back(ev->type, ev->citem);
			return self->select_answer;
		}
		// On a close the line is asked of the box itself. That shows how it ended: the chosen line
		// after Enter, -1 after a cancel.
		if (ev->type == EVENT_WINDOW_CLOSE)
			self->events.emplace_back(ev->type, listbox_get_citem(lb));
		return 0;
	}
};

class ListBox : public screen {};

TEST_F(ListBox, LayoutCentresEightLinesUnderTheTitle)
{
	lines l(5);
	listbox *lb = newmenu_listbox1("Pick one", 5, l.ptrs.data(), 1, 9, nullptr, nullptr);
	ASSERT_NE(lb, nullptr);
	EXPECT_EQ(lb->citem, 0) << "a current line outside the list becomes the first";
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);
	int w, h, aw, tw, th;
	gr_get_string_size("Line 4", &w, &h, &aw);
	gr_get_string_size("Pick one", &tw, &th, &aw);
	// The box is as wide as its widest line plus ten units of space, or as the title if that is
	// wider.
	EXPECT_EQ(lb->box_w, std::max(w + static_cast<int>(space_x(10)), tw));
	EXPECT_EQ(lb->height, 8 * nm_line_height(Gamefonts[GFONT_MEDIUM_3]));
	EXPECT_EQ(lb->title_height, th + static_cast<int>(space_y(5)));
	EXPECT_EQ(lb->box_x, (SW - lb->box_w) / 2);
	// The title stands above box_y, so the lines are centred in what is left of the screen below
	// it.
	EXPECT_EQ(lb->box_y, lb->title_height + (SH - lb->title_height - lb->height) / 2);
	EXPECT_EQ(lb->marquee_maxchars, 0);
	const grs_bitmap &cv = window_get_canvas(listbox_get_window(lb))->cv_bitmap;
	EXPECT_EQ(std::vector<int>({cv.bm_x, cv.bm_y, cv.bm_w, cv.bm_h}),
	          std::vector<int>({lb->box_x - 30, lb->box_y - lb->title_height - 30, lb->box_w + 60, lb->height + 60}))
	    << "margins of 15 pixels per 320 by 200";
}

TEST_F(ListBox, OpensInTheMenuScreenMode)
{
	lines l(3);
	// Set to the game's mode first, so that the change to the menu's mode can be seen.
	Screen_mode = SCREEN_GAME;
	ASSERT_NE(newmenu_listbox("List", 3, l.ptrs.data(), 0, nullptr, nullptr), nullptr);
	EXPECT_EQ(Screen_mode, SCREEN_MENU);
}

// One case of the key test: the list's length, its first current line, the keys, and then the
// current line and the topmost visible one that must result.
struct lb_case {
	const char *what;
	int nitems;
	int start;
	std::vector<typed_key> keys;
	int citem, first_item;
};

// GoogleTest calls this to print a case; without it a failure would show the struct as raw bytes.
void PrintTo(const lb_case &c, std::ostream *os)
{
	*os << c.what;
}

class ListKeys : public ListBox, public ::testing::WithParamInterface<lb_case> {};

TEST_P(ListKeys, KeysMoveTheCurrentLineAndTheView)
{
	const lb_case &c = GetParam();
	lines l(c.nitems);
	listbox *lb = newmenu_listbox1("List", c.nitems, l.ptrs.data(), 0, c.start, nullptr, nullptr);
	// Fetched before the keys are sent, since a key could close the box and lb must not be read
	// after that; the check on the window comes first for the same reason.
	window *w = listbox_get_window(lb);
	keys(c.keys);
	ASSERT_TRUE(window_exists(w));
	EXPECT_EQ(lb->citem, c.citem);
	EXPECT_EQ(lb->first_item, c.first_item);
}

INSTANTIATE_TEST_SUITE_P(
    ListBoxes, ListKeys,
    ::testing::Values(lb_case{"five_lines_end", 5, 0, {{KEY_END}}, 4, 0},
                      lb_case{"then_home", 5, 0, {{KEY_END}, {KEY_HOME}}, 0, 0},
                      lb_case{"down_from_line_seven_scrolls_by_one", 20, 7, {{KEY_DOWN}}, 8, 1},
                      lb_case{"page_down_from_fifteen_stops_at_the_last", 20, 15, {{KEY_PAGEDOWN}}, 19, 12},
                      lb_case{"page_up_and_the_keypad", 20, 19, {{KEY_PAGEUP}, {KEY_PAD8}, {KEY_PAD9}}, 2, 2},
                      lb_case{"up_at_the_top_stays", 20, 0, {{KEY_UP}, {KEY_PAD7}}, 0, 0},
                      lb_case{"keypad_end_and_down", 20, 0, {{KEY_PAD1}, {KEY_PAD2}, {KEY_PAD3}}, 19, 12},
                      lb_case{"esc_without_abort_only_settles_the_view", 20, 5, {{KEY_ESC}}, 5, 0}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(ListBox, ATypedLetterJumpsToTheNextLineItBeginsAndIsNotConsumed)
{
	lines l(std::vector<std::string>{"apple", "Banana", "avocado", "cherry", "Apricot"});
	listbox *lb = newmenu_listbox("Fruit", 5, l.ptrs.data(), 0, nullptr, nullptr);
	// Drops what reached the default handler while the box opened, so that the count at the end
	// covers the keys of this test.
	unconsumed.clear();
	key(KEY_A | KEY_SHIFTED, 'A');
	// Case does not matter and the search starts after the current line: from apple, A finds
	// avocado (2), then a finds Apricot (4), and the next a wraps round to apple (0).
	EXPECT_EQ(lb->citem, 2);
	key(KEY_A, 'a');
	key(KEY_A, 'a');
	EXPECT_EQ(lb->citem, 0) << "wrapping";
	key(KEY_Z, 'z');
	EXPECT_EQ(lb->citem, 0) << "no line begins with it";
	key(KEY_DOWN);
	EXPECT_EQ(unconsumed.size(), 4u) << "letters reach the default handler, DOWN does not";
}

TEST_F(ListBox, EnterAsksTheCallbackAndEscapeCancels)
{
	lines l(4);
	watcher w;
	w.select_answer = 1;
	// The abort flag is 1, which lets Escape cancel further down. The window pointer is kept to
	// see later whether this very box still exists.
	window *first = listbox_get_window(newmenu_listbox("List", 4, l.ptrs.data(), 1, watcher::callback, &w));
	key(KEY_DOWN);
	key(KEY_ENTER);
	EXPECT_TRUE(window_exists(first)) << "the callback keeps it";
	w.select_answer = 0;
	key(KEY_PADENTER);
	EXPECT_EQ(window_get_first(), nullptr);
	EXPECT_EQ(w.events, (std::vector<std::pair<int, int>>{
	                        {EVENT_NEWMENU_SELECTED, 1}, {EVENT_NEWMENU_SELECTED, 1}, {EVENT_WINDOW_CLOSE, 1}}));

	w.events.clear();
	newmenu_listbox("List", 4, l.ptrs.data(), 1, watcher::callback, &w);
	key(KEY_DOWN);
	key(KEY_ESC);
	EXPECT_EQ(window_get_first(), nullptr);
	EXPECT_EQ(w.events, (std::vector<std::pair<int, int>>{{EVENT_WINDOW_CLOSE, -1}})) << "a cancel shows as -1";

	newmenu_listbox("List", 4, l.ptrs.data(), 0, nullptr, nullptr);
	key(KEY_ENTER);
	EXPECT_EQ(window_get_first(), nullptr) << "without a callback Enter closes";
}

TEST_F(ListBox, TheMouseChoosesLinesAndTheWheelMoves)
{
	lines l(20);
	watcher w;
	listbox *lb = newmenu_listbox1("List", 20, l.ptrs.data(), 1, 10, watcher::callback, &w);
	EXPECT_EQ(lb->first_item, 3);
	const int line = nm_line_height(Gamefonts[GFONT_MEDIUM_3]);
	point_at(lb->box_x + 4, lb->box_y + 2 * line + 1);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_LEFT);
	EXPECT_EQ(lb->citem, 5);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_UP);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_UP);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_UP);
	EXPECT_EQ(lb->citem, 2);
	EXPECT_EQ(lb->first_item, 2);
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_Z_DOWN);
	EXPECT_EQ(lb->citem, 3);
	point_at(lb->box_x + 4, lb->box_y + line + 1);  // over line 3, now current
	button(EVENT_MOUSE_BUTTON_UP, MBTN_LEFT);
	EXPECT_EQ(w.events, (std::vector<std::pair<int, int>>{{EVENT_NEWMENU_SELECTED, 3}, {EVENT_WINDOW_CLOSE, 3}}));

	w.events.clear();
	newmenu_listbox("List", 20, l.ptrs.data(), 1, watcher::callback, &w);
	// With the abort flag set, the right button cancels as Escape does, already when pressed.
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_RIGHT);
	EXPECT_EQ(w.events, (std::vector<std::pair<int, int>>{{EVENT_WINDOW_CLOSE, -1}}));

	window *kept = listbox_get_window(newmenu_listbox("List", 20, l.ptrs.data(), 0, nullptr, nullptr));
	button(EVENT_MOUSE_BUTTON_DOWN, MBTN_RIGHT);
	EXPECT_TRUE(window_exists(kept)) << "nothing to cancel without the abort flag";
}

TEST_F(ListBox, DeletingLines)
{
	lines l(3);
	listbox *lb = newmenu_listbox1("List", 3, l.ptrs.data(), 0, 2, nullptr, nullptr);
	listbox_delete_item(lb, 2);
	EXPECT_EQ(listbox_get_nitems(lb), 2);
	EXPECT_EQ(listbox_get_citem(lb), 1) << "the last line of three gone: line 1 current";
	// The box works on the caller's own pointer array, so the freed last place is seen here as
	// nullptr.
	EXPECT_EQ(l.ptrs[2], nullptr);
	listbox_delete_item(lb, 0);
	EXPECT_STREQ(listbox_get_items(lb)[0], "Line 1");
	EXPECT_EQ(listbox_get_citem(lb), 0);
	listbox_delete_item(lb, 5);
	EXPECT_EQ(listbox_get_nitems(lb), 1) << "an index outside the list changes nothing";
	listbox_delete_item(lb, 0);
	// The list is already empty, so 0 now lies outside it, and the count must not fall below zero.
	listbox_delete_item(lb, 0);
	EXPECT_EQ(listbox_get_nitems(lb), 0);
	EXPECT_EQ(listbox_get_citem(lb), 0);
}

TEST_F(ListBox, DrawsTheCurrentLineInItsOwnFont)
{
	lines l(10);
	listbox *lb = newmenu_listbox1("Title", 10, l.ptrs.data(), 0, 1, nullptr, nullptr);
	event_process();
	// Rows are spaced by the line height of MEDIUM_3, although the lines are drawn in MEDIUM_1 and
	// the current one in MEDIUM_2.
	const int line = nm_line_height(Gamefonts[GFONT_MEDIUM_3]), x = lb->box_x + static_cast<int>(space_x(5));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_3], 0x8000, lb->box_y - lb->title_height, "Title", gr_find_closest_color(62, 62, 62)}));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_1], x, lb->box_y, "Line 0"}));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_2], x, lb->box_y + line, "Line 1"}));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_1], x, lb->box_y + 7 * line, "Line 7"}));
	EXPECT_FALSE(shows({Gamefonts[GFONT_MEDIUM_1], x, lb->box_y + 8 * line, "Line 8"})) << "eight lines at a time";
	// Each row: a dark field, a lighter strip at its right.
	EXPECT_EQ(at(lb->box_x + 1, lb->box_y + line - 1), gr_find_closest_color(0, 0, 0));
	EXPECT_EQ(at(lb->box_x + lb->box_w, lb->box_y + 3), gr_find_closest_color(10, 10, 10));
	EXPECT_EQ(at(lb->box_x - 1, lb->box_y + 3), gr_find_closest_color(4, 4, 4)) << "and a darker one at its left";
	EXPECT_EQ(at(lb->box_x - nm_margin_x() + 1, lb->box_y), PICTURE) << "the box background around it";
}

TEST_F(ListBox, AStringWiderThanTheScreenSlidesToItsEndAndBack)
{
	// 153 characters, far too many for the screen, and with an end that differs from the rest. The
	// box is then held at the screen's width less 60.
	lines l(std::vector<std::string>{"short", std::string(150, 'x') + "END"});
	listbox *lb = newmenu_listbox1("Wide", 2, l.ptrs.data(), 0, 1, nullptr, nullptr);
	ASSERT_EQ(lb->box_w, SW - 60);
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);
	int ow, h, aw;
	gr_get_string_size("O", &ow, &h, &aw);
	ASSERT_EQ(lb->marquee_maxchars, lb->box_w / ow);
	// One character fewer than the maximum is shown, and last is the start position at which the
	// string's end comes into view. Were 40 shown, it would be 153 - 40 = 113.
	const int shown = lb->marquee_maxchars - 1, last = 153 - shown;
	ASSERT_GT(last, 5);

	std::vector<int> positions;
	// Moves the clock, runs one pass and notes the first character shown, so positions has one
	// entry for each pass.
	auto draw_after = [&](uint32_t ms) {
		ticks += ms;
		event_process();  // the idle pass waits for its frame too
		positions.push_back(lb->marquee_charpos);
	};
	draw_after(0);
	draw_after(200);  // a fifth of a second: not yet
	draw_after(150);
	// Index 2 already holds position 1, so position last is reached at index last + 1. The loop
	// goes on past that, to see the pause of one step at the end and the way back.
	for (int i = 0; i < last + 2; ++i)
		draw_after(340);
	EXPECT_EQ(positions[0], 0);
	EXPECT_EQ(positions[1], 0);
	EXPECT_EQ(positions[2], 1);
	EXPECT_EQ(positions[2 + last - 1], last) << "one character every third of a second";
	EXPECT_EQ(positions[2 + last], last) << "held at the end, then back";
	EXPECT_EQ(positions[2 + last + 1], last - 1);
	EXPECT_EQ(lb->marquee_scrollback, 1);

	const int x = lb->box_x + static_cast<int>(space_x(5)), y = lb->box_y + nm_line_height(Gamefonts[GFONT_MEDIUM_3]);
	// The text drawn is the part of the string that starts at the current position, as long as the
	// number of characters shown.
	const std::string window_text = l.text[1].substr(static_cast<std::size_t>(lb->marquee_charpos), static_cast<std::size_t>(shown));
	EXPECT_TRUE(shows({Gamefonts[GFONT_MEDIUM_2], x, y, window_text.c_str()}));
}

} // namespace
