/*
 * Lays out, draws and runs menus over an item array that stays the caller's, either left open or
 * waited for. Opening allocates the menu, measures it and creates a window; the window's handler
 * offers an event to the caller's callback first, then acts on keys, mouse, drawing and close. A
 * callback may close the window, which frees the menu, so code that goes on after one checks a
 * window reference taken before the call. Items also hold working state: value is the cursor of an
 * input field, and group marks an input-menu item as being edited. Drawing repeats the layout
 * first when nm_layout_changed says so.
 */
#include "ui/newmenu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/gamefont.h"
#include "data/text.h"
#include "graphics/bitblt.h"
#include "graphics/font.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "platform/game_screen_hooks.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "util/strutil.h"

// Pairs of characters, the low and high end of a range each: "azAZ" lets only the letters a to z
// and A to Z into input fields. Null allows every character.
const char *Newmenu_allowed_chars = nullptr;

// The text-table entry that marks an input-menu item as still empty.
constexpr int TXT_EMPTY = 67;
// In the units of timer_query: 0x3333 is 13107, a fifth of 65536.
constexpr fix ARROW_SCROLL_INTERVAL = 0x3333;
// Tested against the running time, this bit is set for 32768 units and clear for the next 32768,
// which makes the cursor blink evenly.
constexpr fix CURSOR_BLINK_BIT = 0x8000;

// Tab stops of menus with tabs, in sevenths of the small font's cell.
static constexpr int tab_stops[] = {18, 90, 127, 165, 231, 256};

// The integer division comes first, so the margin grows in whole steps: a width of 640 gives 30,
// 800 still gives 30, and 960 gives 45. Below 320 it is 0.
int nm_margin_x()
{
	return 15 * (SWIDTH / 320);
}

int nm_margin_y()
{
	return 15 * (SHEIGHT / 200);
}

// The gap is a fifth of the small font's height whatever font is asked about. With heights of 13
// and 7 and a scale of 2 the line is (13 + 7 / 5) * 2 = 28.
int nm_line_height(const grs_font *font)
{
	if (!font)
		return 0;
	const grs_font *small = Gamefonts[GFONT_SMALL];
	const int gap = small ? small->ft_h / 5 : 0;
	return static_cast<int>(static_cast<float>(font->ft_h + gap) * FNTScaleY);
}

// Measures in the current font, so the caller must have selected the font the text is drawn in.
static int text_width(const char *s)
{
	int w, h, aw;
	gr_get_string_size(s, &w, &h, &aw);
	return w;
}

static int text_height(const char *s)
{
	int w, h, aw;
	gr_get_string_size(s, &w, &h, &aw);
	return h;
}

static int glyph_width(unsigned char c)
{
	const char s[2] = {static_cast<char>(c), 0};
	return text_width(s);
}

static grs_font *items_font(const newmenu *menu)
{
	return menu->tiny_mode ? Gamefonts[GFONT_SMALL] : Gamefonts[GFONT_MEDIUM_1];
}

static int menu_line_height(const newmenu *menu)
{
	return nm_line_height(items_font(menu));
}

// A scroll box's arrows: their column, and their glyphs in the items' font.
static int arrow_x()
{
	return nm_margin_x() - static_cast<int>(space_x(12));
}

static unsigned char arrow_glyph(const newmenu *menu, int dir)
{
	if (dir < 0)
		return menu->tiny_mode ? NM_GLYPH_UP_TINY : NM_GLYPH_UP;
	return menu->tiny_mode ? NM_GLYPH_DOWN_TINY : NM_GLYPH_DOWN;
}

// For an input-menu item group is the editing flag, not a radio group: outside editing the item
// behaves like a plain menu line.
static bool is_input(const newmenu_item &item)
{
	return item.type == NM_TYPE_INPUT || (item.type == NM_TYPE_INPUT_MENU && item.group);
}

// Copies at most NM_MAX_TEXT_LEN characters: the buffer's size, whatever the source.
static void copy_saved(char *dst, const char *src)
{
	std::snprintf(dst, NM_MAX_TEXT_LEN + 1, "%s", src ? src : "");
}

// The slider's glyphs: its left end, a cell per value, its right end; as many cells as fit.
static void make_slider_glyphs(char *dst, std::size_t size, int cells, int knob)
{
	// Each glyph leaves a byte for the terminator. With a size of 10 the left end, at most seven
	// cells and the right end fill nine bytes. A knob of -1 matches no cell, which serves for
	// measuring. The size must be at least 1, as the terminator is written regardless.
	std::size_t n = 0;
	auto put = [&](unsigned char c) {
		if (n + 1 < size)
			dst[n++] = static_cast<char>(c);
	};
	put(NM_GLYPH_SLIDER_LEFT);
	// Room for the right end is kept whatever the count.
	for (int i = 0; i < cells && n + 2 < size; ++i)
		put(i == knob ? NM_GLYPH_SLIDER_KNOB : NM_GLYPH_SLIDER_CELL);
	put(NM_GLYPH_SLIDER_RIGHT);
	dst[n] = 0;
}

// Both ends count: 0 to 7 gives 8 cells. A reversed range gives none.
static int slider_cells(const newmenu_item &item)
{
	return std::max(0, item.max - item.min + 1);
}

// Restoring copies back the text saved by the layout, so the item's buffer must hold text_len
// characters and a terminator. A value of -1 means that the cursor has no place yet.
static void stop_editing(newmenu_item &item, bool restore)
{
	item.group = 0;
	if (restore && item.text)
		std::snprintf(item.text, static_cast<std::size_t>(std::max(0, item.text_len)) + 1, "%s", item.saved_text);
	item.value = -1;
}

// Measures the items downward from the title, decides whether the menu scrolls, then fixes the box
// and shifts the items into it; radio groups and the current item are put in order last. It runs
// again on a changed layout, so it also ends any editing in progress and saves the input texts
// anew.
static void newmenu_create_structure(newmenu *menu)
{
	grs_canvas *save = grd_curcanv;
	gr_set_current_canvas(nullptr);
	nm_note_layout(*menu);

	int tw = 0, th = 0;
	if (menu->title) {
		gr_set_curfont(Gamefonts[GFONT_BIG_1]);
		tw = text_width(menu->title);
		th = text_height(menu->title);
	}
	if (menu->subtitle) {
		gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);
		tw = std::max(tw, text_width(menu->subtitle));
		th += text_height(menu->subtitle);
	}
	// From here on th is the height of the heading block, where the first item starts; the gap is
	// added even without a title.
	th += static_cast<int>(space_y(5));

	gr_set_curfont(items_font(menu));
	int width = 0, height = th, aw_max = 0, right_offset_max = 0;
	for (int i = 0; i < menu->nitems; ++i) {
		newmenu_item &item = menu->items[i];
		int w, h, aw;
		gr_get_string_size(item.text, &w, &h, &aw);
		item.y = static_cast<int16_t>(height);
		item.right_offset = 0;
		item.saved_text[0] = 0;
		switch (item.type) {
		case NM_TYPE_SLIDER: {
			// The glyph run is put into saved_text only to be measured; drawing later overwrites
			// it with the label and the knob.
			make_slider_glyphs(item.saved_text, sizeof item.saved_text, slider_cells(item), -1);
			w += text_width(item.saved_text) + aw_max;
			break;
		}
		case NM_TYPE_CHECK:
			// Room for the wider of the two states, so that toggling the item needs no new layout.
			item.right_offset = static_cast<int16_t>(std::max(glyph_width(NM_GLYPH_CHECK_OFF), glyph_width(NM_GLYPH_CHECK_ON)));
			break;
		case NM_TYPE_RADIO:
			item.right_offset = static_cast<int16_t>(std::max(glyph_width(NM_GLYPH_RADIO_OFF), glyph_width(NM_GLYPH_RADIO_ON)));
			break;
		case NM_TYPE_NUMBER: {
			char a[16], b[16];
			// Only the two ends of the range are measured: for -10 to 100 the wider of "100" and
			// "-10" sets the column.
			std::snprintf(a, sizeof a, "%d", item.max);
			std::snprintf(b, sizeof b, "%d", item.min);
			item.right_offset = static_cast<int16_t>(std::max(text_width(a), text_width(b)));
			break;
		}
		case NM_TYPE_INPUT:
		case NM_TYPE_INPUT_MENU:
			copy_saved(item.saved_text, item.text);
			// Where space_x(8) is 16, a text_len of 10 asks for 10 * 16 + 10 = 170, before the
			// opening text may widen it and a plain input field is capped.
			w = static_cast<int>(static_cast<float>(item.text_len) * space_x(8)) + item.text_len;
			// The text the field opens with shows whole, with the cursor after it.
			if (item.text)
				w = std::max(w, text_width(item.text) + text_width("_") + static_cast<int>(space_x(1)));
			if (item.type == NM_TYPE_INPUT)
				w = std::min(w, static_cast<int>(space_x(120)));
			item.value = -1;
			item.group = 0;
			break;
		default:
			break;
		}
		// The width is provisional, since the widest item's replaces it below, while the height
		// stays the item's own.
		item.w = static_cast<int16_t>(w);
		item.h = static_cast<int16_t>(h);
		width = std::max(width, w);
		right_offset_max = std::max(right_offset_max, static_cast<int>(item.right_offset));
		aw_max = std::max(aw_max, aw);
		height += h + static_cast<int>(space_y(1));
	}

	// The view opens with the current item in sight. With 10 lines, 30 items and item 8 current,
	// the offset is min(8 - 10 + 4, 20) = 2, which leaves three lines below it; for item 29 the
	// minimum holds it at 20, the last full view.
	if (menu->nitems > menu->max_on_menu) {
		menu->is_scroll_box = 1;
		height = th + menu->max_on_menu * menu_line_height(menu);
		menu->max_displayable = menu->max_on_menu;
		if (menu->citem >= menu->max_on_menu - 3)
			menu->scroll_offset = std::min(menu->citem - menu->max_on_menu + 4, menu->nitems - menu->max_on_menu);
	} else {
		menu->is_scroll_box = 0;
		menu->max_on_menu = menu->nitems;
		menu->max_displayable = menu->nitems;
	}

	// One shared width lines up the right-aligned texts and makes the clickable areas equal.
	for (int i = 0; i < menu->nitems; ++i)
		menu->items[i].w = static_cast<int16_t>(width);
	const int items_w = width + right_offset_max;
	// A title wider than the items pushes them in by half the excess. With items 200 wide, a right
	// part of 20, a title of 300 and margins of 30, the box is 360 wide and the texts start at 20
	// + 30 + 40 = 90, their state glyphs in the 20 before that.
	const int title_excess = std::max(0, tw - items_w);
	menu->w = std::max(items_w, tw) + 2 * nm_margin_x();
	menu->h = height + 2 * nm_margin_y();
	menu->x = std::max(0, (SWIDTH - menu->w) / 2);
	menu->y = std::max(0, (SHEIGHT - menu->h) / 2);

	// Reads the picture ahead of the first draw. The answer is not needed here, as drawing asks
	// again and falls back to the box.
	nm_menu_picture(menu->filename);

	for (int i = 0; i < menu->nitems; ++i) {
		newmenu_item &item = menu->items[i];
		item.x = static_cast<int16_t>(right_offset_max + nm_margin_x() + title_excess / 2);
		item.y = static_cast<int16_t>(item.y + nm_margin_y());
	}

	// Radio groups: the first item set keeps it, else the group's first item gets it.
	for (int i = 0; i < menu->nitems; ++i) {
		const newmenu_item &item = menu->items[i];
		if (item.type != NM_TYPE_RADIO)
			continue;
		// Each group is settled once, at its first member. Without this test a later member would
		// see only the rest of its group, find nothing set there and set itself too. Values of 0,
		// 1, 1 come out as 0, 1, 0.
		bool seen_earlier = false;
		for (int j = 0; j < i && !seen_earlier; ++j)
			seen_earlier = menu->items[j].type == NM_TYPE_RADIO && menu->items[j].group == item.group;
		if (seen_earlier)
			continue;
		int set = -1;
		for (int j = i; j < menu->nitems; ++j) {
			newmenu_item &other = menu->items[j];
			if (other.type != NM_TYPE_RADIO || other.group != item.group)
				continue;
			if (other.value && set < 0)
				set = j;
			else
				other.value = 0;
		}
		if (set < 0)
			menu->items[i].value = 1;
	}

	// A current item of -1 means none and is kept. Otherwise the choice moves on from text lines,
	// wrapping at the end; the count of tries stops the search in a menu of nothing but text,
	// where all_text makes the keys scroll the view instead.
	if (menu->citem != -1) {
		menu->citem = std::clamp(menu->citem, 0, menu->nitems - 1);
		int tries = 0;
		while (menu->items[menu->citem].type == NM_TYPE_TEXT && tries++ < menu->nitems)
			menu->citem = (menu->citem + 1) % menu->nitems;
		if (menu->items[menu->citem].type == NM_TYPE_TEXT) {
			menu->citem = 0;
			menu->all_text = 1;
		} else {
			menu->all_text = 0;
		}
	}
	grd_curcanv = save;
}

// Reports a change; the menu may be gone afterwards. Returns whether it still exists.
static bool report_change(newmenu *menu, window *wind)
{
	// The reference is taken before the callback, while the window is sure to be there.
	const window_ref ref = window_get_ref(wind);
	nm_send_event(menu, menu->subfunction, EVENT_NEWMENU_CHANGED);
	return window_exists(ref);
}

static void clamp_scroll_offset(newmenu *menu)
{
	// The inner maximum keeps the upper bound from falling below 0 when there are fewer items than
	// lines.
	menu->scroll_offset = std::clamp(menu->scroll_offset, 0, std::max(0, menu->nitems - menu->max_displayable));
}

// Moves the current item by a number of lines. Text lines count as steps, but the move ends only
// on another kind of item. A single step wraps around at either end; a longer one stops there.
static void newmenu_scroll(newmenu *menu, int amount)
{
	if (!amount)
		return;
	if (menu->all_text) {
		menu->scroll_offset += amount;
		clamp_scroll_offset(menu);
		return;
	}
	int first = -1, last = -1;
	for (int i = 0; i < menu->nitems; ++i)
		if (menu->items[i].type != NM_TYPE_TEXT) {
			if (first < 0)
				first = i;
			last = i;
		}
	// With no selectable item, or only one, there is nowhere to go.
	if (first < 0 || first == last)
		return;
	const int end_offset = std::max(0, menu->nitems - menu->max_displayable);
	if (amount == 1 && menu->citem == last) {
		menu->citem = first;
		menu->scroll_offset = 0;
		return;
	}
	if (amount == -1 && menu->citem == first) {
		menu->citem = last;
		menu->scroll_offset = menu->is_scroll_box ? end_offset : 0;
		return;
	}
	int steps = 0;
	if (amount > 0) {
		while (menu->citem < last) {
			++menu->citem;
			// In a view of 10 lines at offset 0, arriving on item 5 gives 5 + 5 >= 10 and shifts
			// the view to 1. The view thus moves before the current item reaches its bottom line,
			// until the last full view is shown.
			if (menu->is_scroll_box && menu->citem + 5 >= menu->scroll_offset + menu->max_displayable &&
			    menu->scroll_offset < end_offset)
				++menu->scroll_offset;
			if (++steps >= amount && menu->items[menu->citem].type != NM_TYPE_TEXT)
				break;
		}
	} else {
		while (menu->citem > first) {
			--menu->citem;
			// The mirror case: at offset 5, arriving on item 9 gives 5 >= 9 - 4 and shifts the
			// view to 4, keeping lines visible above.
			if (menu->is_scroll_box && menu->scroll_offset > 0 && menu->scroll_offset >= menu->citem - 4)
				--menu->scroll_offset;
			if (++steps >= -amount && menu->items[menu->citem].type != NM_TYPE_TEXT)
				break;
		}
	}
}

// Keeps the current item 3 lines from the top and 4 from the bottom of the view.
static void scroll_to_current(newmenu *menu)
{
	if (!menu->is_scroll_box)
		return;
	if (menu->citem < menu->scroll_offset + 3)
		menu->scroll_offset = menu->citem - 3;
	if (menu->citem > menu->scroll_offset + menu->max_displayable - 5)
		menu->scroll_offset = menu->citem - menu->max_displayable + 5;
	// Items 0 to 2 can produce a negative offset and the last ones an offset past the last full
	// view; both are pulled back here.
	clamp_scroll_offset(menu);
}

static bool char_allowed(int c)
{
	const char *p = Newmenu_allowed_chars;
	if (!p)
		return true;
	// A range needs both its characters, so a single one left at the end of the string is ignored.
	for (; p[0] && p[1]; p += 2)
		if (c >= static_cast<unsigned char>(p[0]) && c <= static_cast<unsigned char>(p[1]))
			return true;
	return false;
}

static bool first_char_matches(const char *text, int ascii)
{
	if (!text)
		return false;
	// Leading blanks do not count, so indented items can still be reached by their first letter.
	while (*text == ' ')
		++text;
	return *text && std::toupper(static_cast<unsigned char>(*text)) == std::toupper(ascii);
}

// Clears the whole group before setting the one, so exactly one member is on afterwards.
static void set_radio(newmenu *menu, int index)
{
	for (int i = 0; i < menu->nitems; ++i)
		if (menu->items[i].type == NM_TYPE_RADIO && menu->items[i].group == menu->items[index].group)
			menu->items[i].value = 0;
	menu->items[index].value = 1;
}

static void start_editing(newmenu_item &item)
{
	item.group = 1;
	const char *empty = Text_string[TXT_EMPTY];
	// The comparison ignores case and covers only the placeholder's length. A slot that still
	// holds the placeholder starts out blank, so the user need not delete it first.
	if (empty && !d_strnicmp(item.saved_text, empty, std::strlen(empty))) {
		if (item.text)
			item.text[0] = 0;
		item.value = -1;
	} else if (item.text) {
		// Blanks at the end are cut off, so that the cursor follows the last visible character.
		std::size_t n = std::strlen(item.text);
		while (n > 0 && std::isspace(static_cast<unsigned char>(item.text[n - 1])))
			item.text[--n] = 0;
	}
}

// Enter on the current item: editing starts, or the item is chosen and the menu closes unless
// the callback keeps it.
static void newmenu_enter(newmenu *menu, window *wind)
{
	newmenu_item &item = menu->items[menu->citem];
	if (item.type == NM_TYPE_INPUT_MENU && !item.group) {
		start_editing(item);
		return;
	}
	// Enter while editing ends it and keeps the new text; the item then counts as chosen in the
	// same step.
	if (item.type == NM_TYPE_INPUT_MENU)
		item.group = 0;
	const window_ref ref = window_get_ref(wind);
	if (nm_send_event(menu, menu->subfunction, EVENT_NEWMENU_SELECTED) || !window_exists(ref))
		return;
	// The result is stored before the close, because the close event frees the menu.
	if (menu->rval)
		*menu->rval = menu->citem;
	window_close(wind);
}

// Runs in two stages: navigation and commands first, then, if none of them used the key, text
// entry, number steps and the jump by first letter. Changes are only noted on the way and reported
// at the very end, because the callback may close the menu.
static int newmenu_key_command(window *wind, const event_record *event, newmenu *menu)
{
	int k = event_key_get(event);
	// Whatever the key, its typed character is taken now, so none is left over for a later key.
	const int ascii = key_ascii();
	const int old_choice = menu->citem;
	bool changed = false;
	int rval = 0;

	// With Num Lock on, the keypad types digits instead of navigating: KEY_PAD8 becomes KEY_8 and
	// no longer matches the case for moving up.
	if (keyd_pressed[KEY_NUMLOCK]) {
		static constexpr int pad[][2] = {{KEY_PAD7, KEY_7}, {KEY_PAD8, KEY_8}, {KEY_PAD9, KEY_9}, {KEY_PAD4, KEY_4},
		                                 {KEY_PAD5, KEY_5}, {KEY_PAD6, KEY_6}, {KEY_PAD1, KEY_1}, {KEY_PAD2, KEY_2},
		                                 {KEY_PAD3, KEY_3}, {KEY_PAD0, KEY_0}, {KEY_PADPERIOD, KEY_PERIOD}};
		for (const auto &p : pad)
			if (k == p[0])
				k = p[1];
	}

	// Without a current item only Esc does anything; the code below indexes the items with citem.
	if (menu->citem < 0 || menu->citem >= menu->nitems) {
		if (k == KEY_ESC) {
			window_close(wind);
			return 1;
		}
		return 0;
	}
	newmenu_item *item = &menu->items[menu->citem];

	switch (k) {
	case KEY_ESC:
		// The first Esc only abandons the edit and brings the old text back; the next one closes
		// the menu.
		if (item->type == NM_TYPE_INPUT_MENU && item->group) {
			stop_editing(*item, true);
			return 1;
		}
		window_close(wind);
		return 1;
	case KEY_SHIFTED | KEY_TAB:
	case KEY_UP:
	case KEY_PAD8:
		newmenu_scroll(menu, -1);
		rval = 1;
		break;
	case KEY_TAB:
	case KEY_DOWN:
	case KEY_PAD2:
		newmenu_scroll(menu, 1);
		rval = 1;
		break;
	case KEY_PAGEUP:
		newmenu_scroll(menu, -10);
		rval = 1;
		break;
	case KEY_PAGEDOWN:
		newmenu_scroll(menu, 10);
		rval = 1;
		break;
	case KEY_HOME:
	case KEY_PAD7:
		// No move needs as many steps as there are items, so this one ends at the first selectable
		// item, and End likewise at the last.
		newmenu_scroll(menu, -menu->nitems);
		rval = 1;
		break;
	case KEY_END:
	case KEY_PAD1:
		newmenu_scroll(menu, menu->nitems);
		rval = 1;
		break;
	case KEY_ENTER:
	case KEY_PADENTER:
		newmenu_enter(menu, wind);
		return 1;
	case KEY_SHIFTED | KEY_UP:
	case KEY_SHIFTED | KEY_DOWN:
		if (!menu->reorderitems)
			break;
		if (const int other = menu->citem + (k == (KEY_SHIFTED | KEY_UP) ? -1 : 1); other >= 0 && other < menu->nitems) {
			// Only text and value change places; type, size and position stay with the slot. The
			// values pass through an unsigned char, so a list to be reordered carries values of 0
			// to 255. The current item follows the one moved.
			newmenu_item &a = menu->items[menu->citem], &b = menu->items[other];
			std::swap(a.text, b.text);
			const int value = a.value;
			a.value = static_cast<unsigned char>(b.value);
			b.value = static_cast<unsigned char>(value);
			menu->citem = other;
			changed = true;
		}
		rval = 1;
		break;
	case KEY_SPACEBAR:
		// For other kinds of item the key stays unused here, so that a space can still be typed
		// into a field or step a number by ten.
		if (item->type == NM_TYPE_CHECK) {
			item->value = !item->value;
			changed = true;
			rval = 1;
		} else if (item->type == NM_TYPE_RADIO) {
			set_radio(menu, menu->citem);
			changed = true;
			rval = 1;
		}
		break;
	default:
		break;
	}

	if (!rval) {
		if (is_input(*item) && item->text) {
			// Typing into an input-menu item is not reported as a change; the callback hears of it
			// when Enter selects the item.
			const bool report = item->type == NM_TYPE_INPUT;
			if (k == KEY_BACKSP || k == KEY_LEFT || k == KEY_PAD4) {
				const int len = static_cast<int>(std::strlen(item->text));
				// Without a valid cursor, deletion starts at the end: "abc" with -1 gets the
				// cursor 3, then loses its "c" and keeps the cursor 2.
				if (item->value == -1 || item->value > len)
					item->value = len;
				if (item->value > 0) {
					item->text[--item->value] = 0;
					changed = report;
				}
				rval = 1;
			} else if (ascii != KEY_NO_CHAR) {
				int c = ascii;
				// A space that is not allowed turns into an underscore if that is; any other
				// refused character is dropped, though its key still counts as used.
				if (!char_allowed(c))
					c = c == ' ' && char_allowed('_') ? '_' : -1;
				// With the cursor unset, the first character typed goes to the start and is
				// followed by the terminator, so it replaces the old text.
				const int at = item->value < 0 ? 0 : item->value;
				// The limit leaves a byte for the terminator: with a text_len of 8 the last
				// character goes to index 7 and the zero to index 8, so the buffer needs text_len
				// + 1 bytes.
				if (c >= 0 && at < item->text_len) {
					item->text[at] = static_cast<char>(c);
					item->text[at + 1] = 0;
					item->value = at + 1;
					changed = report;
				}
				rval = 1;
			}
		} else if (item->type == NM_TYPE_NUMBER || item->type == NM_TYPE_SLIDER) {
			int step = 0;
			if (k == KEY_BACKSP)
				step = -10;
			else if (k == KEY_SPACEBAR)
				step = 10;
			else if (k == KEY_LEFT || k == KEY_PAD4)
				step = -1;
			else if (k == KEY_RIGHT || k == KEY_PAD6)
				step = 1;
			if (step) {
				// std::clamp needs an upper bound that is not below the lower one, hence the inner
				// maximum. A step against the end of the range is still reported as a change.
				item->value = std::clamp(item->value + step, item->min, std::max(item->min, item->max));
				changed = true;
				rval = 1;
			}
		}
		if (!rval && ascii != KEY_NO_CHAR && !is_input(*item)) {
			// The search begins after the current item and wraps: with five items and item 3
			// current it tries 4, 0, 1, 2. Pressing the same letter again thus goes through all
			// the matches.
			for (int n = 1; n < menu->nitems; ++n) {
				const int i = (menu->citem + n) % menu->nitems;
				const newmenu_item &cand = menu->items[i];
				const bool kind = cand.type == NM_TYPE_MENU || cand.type == NM_TYPE_CHECK || cand.type == NM_TYPE_RADIO ||
				                  cand.type == NM_TYPE_NUMBER || cand.type == NM_TYPE_SLIDER;
				if (kind && first_char_matches(cand.text, ascii)) {
					menu->citem = i;
					scroll_to_current(menu);
					rval = 1;
					break;
				}
			}
		}
	}

	// Moving onto an input field unsets its cursor, so typing there starts afresh. Moving off an
	// input-menu item in the middle of an edit gives it its old text back.
	if (menu->citem != old_choice) {
		newmenu_item &now = menu->items[menu->citem];
		newmenu_item &before = menu->items[old_choice];
		if (now.type == NM_TYPE_INPUT)
			now.value = -1;
		if (before.type == NM_TYPE_INPUT_MENU && before.group)
			stop_editing(before, true);
	}
	// Past this report the menu may be freed, so nothing after it may use the menu; if it is gone,
	// the key counts as used.
	if (changed && !report_change(menu, wind))
		return 1;
	return rval;
}

// Whether the pointer, in the menu's coordinates, lies on the item as it is drawn.
static bool pointer_on_item(const newmenu *menu, const newmenu_item &item, int px, int py)
{
	// The stored y is that for an unscrolled view, so each hidden line takes one line height off,
	// just as in drawing.
	const int y = item.y - menu_line_height(menu) * menu->scroll_offset;
	// The area reaches to the left of the text so that a click on a check or radio glyph counts
	// too.
	const int x1 = item.x - static_cast<int>(space_x(13));
	return px >= x1 && px <= item.x + item.w && py >= y && py <= y + item.h;
}

// Sets the value from the pointer's place on the glyph run, which ends at the item's right edge.
// For 0 to 9 with every glyph 8 wide the run is 96; with its right edge at 300 it starts at 204,
// and a click at 240 gives (240 - 204 - 8) / 8 = 3. The font in use must be the one the slider is
// drawn in, or the cells would not match.
static void slider_click(newmenu_item &item, int px)
{
	char glyph_string[NM_MAX_TEXT_LEN + 1];
	make_slider_glyphs(glyph_string, sizeof glyph_string, slider_cells(item), -1);
	const int right = item.x + item.w;
	const int glyphs = text_width(glyph_string);
	const int left = right - glyphs;
	const int left_end = glyph_width(NM_GLYPH_SLIDER_LEFT), right_end = glyph_width(NM_GLYPH_SLIDER_RIGHT);
	// A click on the label changes nothing; one on either end glyph goes straight to that end of
	// the range.
	if (px < left)
		return;
	if (px < left + left_end) {
		item.value = item.min;
		return;
	}
	if (px >= right - right_end) {
		item.value = item.max;
		return;
	}
	const int cells = slider_cells(item);
	const int cell_w = cells ? (glyphs - left_end - right_end) / cells : 0;
	// Covers a slider without cells, and cells measured as less than a unit wide, before the
	// division.
	if (cell_w <= 0)
		return;
	item.value = std::clamp(item.min + (px - left - left_end) / cell_w, item.min, item.max);
}

// The left button works in two halves: the press makes an item current and changes checks, radios
// and sliders, while the release chooses a menu line or opens an input-menu item.
static int newmenu_mouse(window *wind, const event_record *event, newmenu *menu, int was_pressed)
{
	const int button = event_mouse_get_button(event);
	const bool down = event->type == EVENT_MOUSE_BUTTON_DOWN;
	int mx, my, mz;
	mouse_get_pos(&mx, &my, &mz);
	const int px = mx - menu->x, py = my - menu->y;
	const int last_visible = std::min(menu->nitems, menu->scroll_offset + menu->max_displayable);

	if (button == MBTN_LEFT && down) {
		// The arrows lie inside the items' columns: they go first.
		if (menu->is_scroll_box) {
			const int line = menu_line_height(menu);
			gr_set_curfont(items_font(menu));
			auto on_arrow = [&](int index, int dir) {
				const newmenu_item &item = menu->items[index];
				const int x = arrow_x(), y = item.y - line * menu->scroll_offset;
				return px >= x && px <= x + glyph_width(arrow_glyph(menu, dir)) && py >= y && py <= y + item.h;
			};
			int dir = 0;
			if (menu->scroll_offset > 0 && on_arrow(menu->scroll_offset, -1))
				dir = -1;
			else if (last_visible < menu->nitems && on_arrow(last_visible - 1, 1))
				dir = 1;
			if (dir) {
				// A click that comes too soon after the last scroll is swallowed, not passed to
				// the item beneath the arrow.
				if (timer_query() - menu->last_scroll_check >= ARROW_SCROLL_INTERVAL) {
					menu->last_scroll_check = timer_query();
					newmenu_scroll(menu, dir);
				}
				return 1;
			}
		}
		// The item under the pointer becomes the current one, so widths are taken in the font of
		// the current item.
		gr_set_curfont(menu->tiny_mode ? Gamefonts[GFONT_SMALL] : Gamefonts[GFONT_MEDIUM_2]);
		if (!menu->all_text)
			for (int i = menu->scroll_offset; i < last_visible; ++i) {
				newmenu_item &item = menu->items[i];
				if (!pointer_on_item(menu, item, px, py))
					continue;
				if (item.type == NM_TYPE_TEXT) {
					// Forgetting the press keeps its release from choosing the item that was
					// current before.
					menu->mouse_state = 0;
					return 1;
				}
				const int old = menu->citem;
				menu->citem = i;
				if (old != i) {
					if (item.type == NM_TYPE_INPUT)
						item.value = -1;
					if (old >= 0 && menu->items[old].type == NM_TYPE_INPUT_MENU && menu->items[old].group)
						stop_editing(menu->items[old], true);
				}
				bool changed = true;
				if (item.type == NM_TYPE_RADIO)
					set_radio(menu, i);
				else if (item.type == NM_TYPE_CHECK)
					item.value = !item.value;
				else if (item.type == NM_TYPE_SLIDER)
					slider_click(item, px);
				else
					changed = false;
				// The menu may be gone after this, so the function returns without looking at it
				// again.
				if (changed)
					report_change(menu, wind);
				return 1;
			}
		return 0;
	}

	if (button == MBTN_LEFT && !down) {
		// A release counts only if this menu saw the press. One left over from a click that began
		// elsewhere finds was_pressed at 0 and chooses nothing.
		if (!was_pressed || menu->all_text || menu->citem < menu->scroll_offset || menu->citem >= last_visible)
			return 0;
		gr_set_curfont(menu->tiny_mode ? Gamefonts[GFONT_SMALL] : Gamefonts[GFONT_MEDIUM_2]);
		newmenu_item &item = menu->items[menu->citem];
		// Moving off the item before letting go leaves it unchosen.
		if (!pointer_on_item(menu, item, px, py))
			return 0;
		if (item.type == NM_TYPE_MENU || (item.type == NM_TYPE_INPUT_MENU && !item.group)) {
			newmenu_enter(menu, wind);
			return 1;
		}
		return 0;
	}

	if (button == MBTN_RIGHT && down) {
		// The right button follows Esc: it first abandons an edit, and closes the menu only when
		// none is open.
		if (menu->citem >= 0 && menu->items[menu->citem].type == NM_TYPE_INPUT_MENU && menu->items[menu->citem].group) {
			stop_editing(menu->items[menu->citem], true);
			return 1;
		}
		window_close(wind);
		return 1;
	}

	if ((button == MBTN_Z_UP || button == MBTN_Z_DOWN) && down) {
		newmenu_scroll(menu, button == MBTN_Z_UP ? -1 : 1);
		return 1;
	}
	return 0;
}

static void draw_item_text(const newmenu *menu, const newmenu_item &item, const char *text, int y)
{
	if (!text)
		return;
	// With tabs_flag each tab jumps to the next stop, so the second one continues at item.x + 90 *
	// space_x(1). Tabs beyond the sixth have no stop and are skipped.
	if (menu->tabs_flag) {
		float x = item.x;
		int tab = 0;
		for (const char *p = text; *p; ++p) {
			if (*p == '\t') {
				if (tab < static_cast<int>(std::size(tab_stops)))
					x = static_cast<float>(item.x) + static_cast<float>(tab_stops[tab++]) * space_x(1);
				continue;
			}
			const char one[2] = {*p, 0};
			gr_string(static_cast<int>(x), y, one);
			float w, spacing;
			// The position is kept as a float, so fractions of the advance add up over the line
			// and are not lost at each character.
			get_char_width_f(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), &w, &spacing);
			x += spacing;
		}
		return;
	}
	// Without tab stops the first tab splits the text: the rest is set against the item's right
	// edge. Sliders rely on this for their glyph run.
	if (const char *tab = std::strchr(text, '\t')) {
		const std::string left(text, tab);
		gr_string(item.x, y, left.c_str());
		gr_string(item.x + item.w - text_width(tab + 1), y, tab + 1);
		return;
	}
	gr_string(item.x, y, text);
}

static void draw_input(const newmenu_item &item, int y, bool current)
{
	const char *t = item.text ? item.text : "";
	// The dark area less the cursor: the text scrolls only when it and the cursor do not fit.
	const int room = item.w - static_cast<int>(space_x(1)) - text_width("_");
	// Characters are dropped from the front until the remainder fits, so the end of the text stays
	// in view beside the cursor.
	while (*t && text_width(t) > room)
		++t;
	int w, h, aw;
	gr_get_string_size(t, &w, &h, &aw);
	const int x = item.x, top = y - static_cast<int>(space_y(1));
	// The three rectangles overlap on purpose and must keep this order: the lighter field, its
	// darker left edge, and the black area on top, which leaves a rim showing.
	gr_setcolor(gr_find_closest_color(10, 10, 10));
	gr_rect(x - static_cast<int>(space_x(2)), top, x + item.w, y + h);
	gr_setcolor(gr_find_closest_color(4, 4, 4));
	gr_rect(x - static_cast<int>(space_x(2)), top, x, y + h);
	gr_setcolor(gr_find_closest_color(0, 0, 0));
	gr_rect(x - static_cast<int>(space_x(1)), top, x + item.w - static_cast<int>(space_x(1)), y + h);
	gr_string(x, y, t);
	if (current && (timer_query() & CURSOR_BLINK_BIT))
		gr_string(x + w, y, "_");
}

// A state glyph or a number, right-aligned to end a little left of the item.
static void draw_right_part(const newmenu_item &item, const char *s, int y)
{
	gr_string(item.x - static_cast<int>(space_x(3)) - text_width(s), y, s);
}

static void draw_item(newmenu *menu, newmenu_item &item, int y, bool current)
{
	if (menu->tiny_mode) {
		gr_set_curfont(Gamefonts[GFONT_SMALL]);
		int color = current ? gr_find_closest_color(57, 49, 20) : gr_find_closest_color(29, 29, 47);
		// A text that begins with a tab keeps a colour of its own, even when its item is the
		// current one.
		if (item.text && item.text[0] == '\t')
			color = gr_find_closest_color(63, 63, 63);
		gr_set_fontcolor(color, -1);
	} else {
		gr_set_curfont(current ? Gamefonts[GFONT_MEDIUM_2] : Gamefonts[GFONT_MEDIUM_1]);
	}
	switch (item.type) {
	case NM_TYPE_INPUT:
		draw_input(item, y, current);
		break;
	case NM_TYPE_INPUT_MENU:
		if (item.group)
			draw_input(item, y, current);
		else
			draw_item_text(menu, item, item.text, y);
		break;
	case NM_TYPE_CHECK:
	case NM_TYPE_RADIO: {
		draw_item_text(menu, item, item.text, y);
		const unsigned char glyph = item.type == NM_TYPE_CHECK ? (item.value ? NM_GLYPH_CHECK_ON : NM_GLYPH_CHECK_OFF)
		                                                       : (item.value ? NM_GLYPH_RADIO_ON : NM_GLYPH_RADIO_OFF);
		const char s[2] = {static_cast<char>(glyph), 0};
		draw_right_part(item, s, y);
		break;
	}
	case NM_TYPE_NUMBER: {
		// The callback can write any value into its items, so the range is enforced again before
		// each display.
		item.value = std::clamp(item.value, item.min, std::max(item.min, item.max));
		draw_item_text(menu, item, item.text, y);
		char s[16];
		std::snprintf(s, sizeof s, "%d", item.value);
		draw_right_part(item, s, y);
		break;
	}
	case NM_TYPE_SLIDER: {
		item.value = std::clamp(item.value, item.min, std::max(item.min, item.max));
		const int label = std::snprintf(item.saved_text, sizeof item.saved_text, "%s\t", item.text ? item.text : "");
		// snprintf returns the length the label would need, which may exceed the buffer. The cap
		// keeps the start inside it: a label that fills the buffer leaves one byte, and the glyph
		// maker then writes only the terminator.
		const std::size_t at = std::min(static_cast<std::size_t>(std::max(label, 0)), sizeof item.saved_text - 1);
		make_slider_glyphs(item.saved_text + at, sizeof item.saved_text - at, slider_cells(item), item.value - item.min);
		draw_item_text(menu, item, item.saved_text, y);
		break;
	}
	default:
		draw_item_text(menu, item, item.text, y);
		break;
	}
}

static void newmenu_draw(window *wind, newmenu *menu)
{
	// The window's canvas was cut for the old size and place, so it has to be set again along with
	// the layout.
	if (nm_layout_changed(*menu)) {
		newmenu_create_structure(menu);
		gr_init_sub_canvas(&wind->w_canv, &grd_curscreen->sc_canvas, menu->x, menu->y, menu->w, menu->h);
	}
	grs_canvas *save = grd_curcanv;
	// The background is placed in screen coordinates, while the title and items below use the
	// window's own canvas.
	gr_set_current_canvas(nullptr);
	if (grs_bitmap *picture = nm_menu_picture(menu->filename)) {
		gr_palette_load(gr_palette);
		show_fullscr(picture);
		last_palette_loaded[0] = 0;
	} else {
		const int left = menu->x - (menu->is_scroll_box ? static_cast<int>(space_x(5)) : 0);
		nm_draw_background(left, menu->y, menu->x + menu->w - 1, menu->y + menu->h - 1);
	}

	gr_set_current_canvas(window_get_canvas(wind));
	int y = nm_margin_y();
	if (menu->title) {
		gr_set_curfont(Gamefonts[GFONT_BIG_1]);
		gr_set_fontcolor(gr_find_closest_color(62, 62, 62), -1);
		gr_string(0x8000, y, menu->title);
		y += text_height(menu->title);
	}
	if (menu->subtitle) {
		gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);
		gr_set_fontcolor(gr_find_closest_color(42, 42, 42), -1);
		gr_string(0x8000, y, menu->subtitle);
	}

	const int line = menu_line_height(menu);
	const int last_visible = std::min(menu->nitems, menu->scroll_offset + menu->max_displayable);
	for (int i = menu->scroll_offset; i < last_visible; ++i) {
		newmenu_item &item = menu->items[i];
		draw_item(menu, item, item.y - line * menu->scroll_offset, i == menu->citem && !menu->all_text);
	}

	if (menu->is_scroll_box) {
		gr_set_curfont(items_font(menu));
		const int x = arrow_x();
		const char up[2] = {static_cast<char>(arrow_glyph(menu, -1)), 0};
		const char down[2] = {static_cast<char>(arrow_glyph(menu, 1)), 0};
		if (menu->scroll_offset > 0)
			gr_string(x, menu->items[menu->scroll_offset].y - line * menu->scroll_offset, up);
		if (last_visible < menu->nitems)
			gr_string(x, menu->items[last_visible - 1].y - line * menu->scroll_offset, down);
	}
	// The canvas is restored before the callback draws its own additions over the finished menu.
	// That call comes last, since the menu may not outlive it.
	grd_curcanv = save;
	nm_send_event(menu, menu->subfunction, EVENT_NEWMENU_DRAW);
}

void nm_window_activated()
{
	if (game_screen_hooks.flush_inputs)
		game_screen_hooks.flush_inputs();
	event_toggle_focus(0);
	key_toggle_repeat(1);
}

static int newmenu_handler(window *wind, const event_record *event, void *data)
{
	auto *menu = static_cast<newmenu *>(data);
	// The menu was freed on EVENT_WINDOW_CLOSE, so data must not be touched for this later event.
	if (event->type == EVENT_WINDOW_CLOSED)
		return 0;
	// An event that arrives before newmenu_open has stored the window still gives the callback a
	// menu that knows it.
	if (!menu->wind)
		menu->wind = wind;

	if (menu->subfunction) {
		const window_ref ref = window_get_ref(wind);
		const int answer = menu->subfunction(menu, event, menu->userdata);
		if (!window_exists(ref))
			return 1;
		// An answer of 0 lets the menu act on the event, and 1 or -1 consumes it. Anything lower
		// becomes the menu's result: -2 closes the menu and makes the waiting call return -2.
		if (answer < -1) {
			if (menu->rval)
				*menu->rval = answer;
			// While closing, the answer only sets the result: the close goes on.
			if (event->type != EVENT_WINDOW_CLOSE) {
				window_close(wind);
				return 1;
			}
		} else if (answer) {
			// For a close event this also skips the free below, so the menu stays allocated.
			return 1;
		}
	}

	switch (event->type) {
	case EVENT_IDLE:
		timer_delay2(50);
		return 0;
	case EVENT_MOUSE_BUTTON_DOWN:
	case EVENT_MOUSE_BUTTON_UP: {
		// The earlier state is read before being replaced, so that a release can tell whether its
		// press came to this menu.
		const int was_pressed = menu->mouse_state;
		menu->mouse_state = event->type == EVENT_MOUSE_BUTTON_DOWN;
		return newmenu_mouse(wind, event, menu, was_pressed);
	}
	case EVENT_KEY_COMMAND:
		return newmenu_key_command(wind, event, menu);
	case EVENT_WINDOW_ACTIVATED:
		nm_window_activated();
		return 0;
	case EVENT_WINDOW_DEACTIVATED:
		key_toggle_repeat(1);
		// A press made before the menu lost its place must not combine with a release after its
		// return.
		menu->mouse_state = 0;
		return 0;
	case EVENT_WINDOW_DRAW:
		newmenu_draw(wind, menu);
		return 1;
	case EVENT_WINDOW_CLOSE:
		// Only the menu itself is freed; the title, the items and their texts stay the caller's.
		std::free(menu);
		return 0;
	default:
		return 0;
	}
}

// The strings and the item array are kept as pointers, not copied, so they must last until the
// window closes.
static newmenu *newmenu_open(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                             newmenu_subfunction subfunction, void *userdata, int citem, const char *filename,
                             int tiny_mode, int tabs_flag, int reorder)
{
	// The picture cache does not compare file names, so without this a menu would be given the
	// picture of the one before.
	newmenu_free_background();
	// The layout needs at least one item to clamp the current one to. A waiting call reports this
	// refusal as -1.
	if (nitems < 1 || !items || !grd_curscreen)
		return nullptr;
	// The zeroed memory is the starting state: no scrolling, no button held and no result to fill
	// in.
	auto *menu = static_cast<newmenu *>(std::calloc(1, sizeof(newmenu)));
	if (!menu)
		return nullptr;
	menu->title = title;
	menu->subtitle = subtitle;
	menu->nitems = nitems;
	menu->items = items;
	menu->subfunction = subfunction;
	menu->userdata = userdata;
	menu->citem = citem;
	menu->filename = filename;
	menu->tiny_mode = tiny_mode;
	menu->tabs_flag = tabs_flag;
	menu->reorderitems = reorder;
	menu->max_on_menu = tiny_mode ? MAXDISPLAYABLEITEMS_TINY : MAXDISPLAYABLEITEMS;
	// The first arrow click scrolls at once, however early.
	menu->last_scroll_check = timer_query() - ARROW_SCROLL_INTERVAL;
	// Comes before the window, which is created with the size and place found here.
	newmenu_create_structure(menu);
	window *wind = window_create(&grd_curscreen->sc_canvas, menu->x, menu->y, menu->w, menu->h, newmenu_handler, menu);
	if (!wind) {
		// No window means no close event to free the menu, so it is done here.
		std::free(menu);
		return nullptr;
	}
	menu->wind = wind;
	return menu;
}

newmenu *newmenu_do4(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                     newmenu_subfunction subfunction, void *userdata, int citem, const char *filename,
                     int tiny_mode, int tabs_flag)
{
	return newmenu_open(title, subtitle, nitems, items, subfunction, userdata, citem, filename, tiny_mode, tabs_flag, 0);
}

newmenu *newmenu_do3(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                     newmenu_subfunction subfunction, void *userdata, int citem, const char *filename)
{
	return newmenu_do4(title, subtitle, nitems, items, subfunction, userdata, citem, filename, 0, 0);
}

// Passes straight on to newmenu_do3, so the result is laid out and drawn in the same fonts as any
// ordinary menu.
newmenu *newmenu_do_fixedfont(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                              newmenu_subfunction subfunction, void *userdata, int citem, const char *filename)
{
	return newmenu_do3(title, subtitle, nitems, items, subfunction, userdata, citem, filename);
}

newmenu *newmenu_dotiny(const char *title, const char *subtitle, int nitems, newmenu_item *items, int tabs_flag,
                        newmenu_subfunction subfunction, void *userdata)
{
	return newmenu_do4(title, subtitle, nitems, items, subfunction, userdata, 0, nullptr, 1, tabs_flag);
}

// Repeats the event pass while the menu's window exists.
static int run_modal(newmenu *menu)
{
	// A menu that could not be opened gives the same answer as one that was cancelled.
	if (!menu)
		return -1;
	int rval = -1;
	menu->rval = &rval;
	const window_ref ref = window_get_ref(menu->wind);
	// Left by LeaveEvents, the wait ends while its menu lives on: the menu must not write its
	// result into this frame later.
	struct lent_result {
		newmenu *menu;
		window_ref ref;
		~lent_result()
		{
			// After an ordinary end the window is gone and the menu freed with it, so the pointer
			// is used only if the window still exists.
			if (window_exists(ref))
				menu->rval = nullptr;
		}
	} lent{menu, ref};
	// The wait tests the reference and not the menu, whose memory may be freed during any pass.
	while (window_exists(ref))
		event_process();
	return rval;
}

int newmenu_do2(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                newmenu_subfunction subfunction, void *userdata, int citem, const char *filename)
{
	return run_modal(newmenu_do3(title, subtitle, nitems, items, subfunction, userdata, citem, filename));
}

int newmenu_do1(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                newmenu_subfunction subfunction, void *userdata, int citem)
{
	return newmenu_do2(title, subtitle, nitems, items, subfunction, userdata, citem, nullptr);
}

int newmenu_do(const char *title, const char *subtitle, int nitems, newmenu_item *items,
               newmenu_subfunction subfunction, void *userdata)
{
	return newmenu_do1(title, subtitle, nitems, items, subfunction, userdata, 0);
}

// The new order is left in the caller's array, whose texts and values were swapped in place; the
// return value is only the item chosen, or -1.
int newmenu_doreorder(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                      newmenu_subfunction subfunction, void *userdata)
{
	return run_modal(newmenu_open(title, subtitle, nitems, items, subfunction, userdata, 0, nullptr, 0, 0, 1));
}

// This is the caller's own array, so a value or text written through it shows at the next draw.
newmenu_item *newmenu_get_items(newmenu *menu)
{
	return menu->items;
}

int newmenu_get_nitems(newmenu *menu)
{
	return menu->nitems;
}

// May be -1 in a menu opened without a current item.
int newmenu_get_citem(newmenu *menu)
{
	return menu->citem;
}

window *newmenu_get_window(newmenu *menu)
{
	return menu->wind;
}
