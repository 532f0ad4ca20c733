/*
 * Runs a scrolling list of strings in its own window. newmenu_listbox1 allocates the structure and
 * measures it before creating the window, whose size comes from that layout. listbox_handler then
 * offers events to the caller's callback first and handles what it leaves: keys and mouse move
 * citem, drawing lays out anew when the layout changed, and closing frees the structure. citem is
 * both the highlighted line and the outcome, -1 meaning aborted. The title, the item array and its
 * strings stay the caller's and must outlive the window.
 */
#include "ui/listbox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/gamefont.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_screen_hooks.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "ui/newmenu.h"

// A third of a second between two steps of the marquee.
constexpr fix MARQUEE_STEP = 0x5555;

// The current line of the last marquee drawn.
static int marquee_citem = -1;

// Layout, hit testing and drawing all take their line step from here; if one used another font's
// height, clicks would land on the wrong lines.
static int lb_line_height()
{
	return nm_line_height(Gamefonts[GFONT_MEDIUM_3]);
}

static void update_scroll_position(listbox *lb)
{
	lb->citem = std::clamp(lb->citem, 0, std::max(0, lb->nitems - 1));
	if (lb->citem < lb->first_item)
		lb->first_item = lb->citem;
	if (lb->citem >= lb->first_item + LB_ITEMS_ON_SCREEN)
		lb->first_item = lb->citem - LB_ITEMS_ON_SCREEN + 1;
	if (lb->nitems <= LB_ITEMS_ON_SCREEN)
		lb->first_item = 0;
	lb->first_item = std::max(0, std::min(lb->first_item, lb->nitems - LB_ITEMS_ON_SCREEN));
}

static void listbox_create_structure(listbox *lb)
{
	grs_canvas *save = grd_curcanv;
	gr_set_current_canvas(nullptr);
	nm_note_layout(*lb);
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);

	int w, h, aw;
	lb->box_w = 0;
	for (int i = 0; i < lb->nitems; ++i) {
		gr_get_string_size(lb->item[i], &w, &h, &aw);
		lb->box_w = std::max(lb->box_w, w);
	}
	// Room for the indent of 5 that listbox_draw puts before the text, and as much after it.
	lb->box_w += static_cast<int>(space_x(10));
	lb->height = lb_line_height() * LB_ITEMS_ON_SCREEN;
	gr_get_string_size(lb->title, &w, &h, &aw);
	lb->box_w = std::max(lb->box_w, w);
	lb->title_height = h + static_cast<int>(space_y(5));

	// Zero means that everything fits and no text is shortened.
	lb->marquee_maxchars = 0;
	if (lb->box_w + 2 * nm_margin_x() > SWIDTH) {
		// On a screen 320 wide with margins of 15 the box shrinks to 290; if an "O" is 8 wide,
		// marquee_maxchars becomes 36. The count is an estimate, since letters may differ in
		// width.
		lb->box_w = SWIDTH - 2 * nm_margin_x();
		gr_get_string_size("O", &w, &h, &aw);
		lb->marquee_maxchars = w > 0 ? lb->box_w / w : 0;
		lb->marquee_charpos = lb->marquee_scrollback = 0;
		lb->marquee_lasttime = timer_query();
	}
	lb->box_x = (SWIDTH - lb->box_w) / 2;
	lb->box_y = std::max(lb->title_height, lb->title_height + (SHEIGHT - lb->title_height - lb->height) / 2);

	if (lb->citem < 0 || lb->citem >= lb->nitems)
		lb->citem = 0;
	lb->first_item = 0;
	update_scroll_position(lb);
	grd_curcanv = save;
}

static void listbox_select(window *wind, listbox *lb)
{
	// The callback may close the window, which frees lb, so the window is checked through a
	// reference taken beforehand. A nonzero answer keeps the list open.
	const window_ref ref = window_get_ref(wind);
	if (nm_send_event(lb, lb->listbox_callback, EVENT_NEWMENU_SELECTED) || !window_exists(ref))
		return;
	window_close(wind);
}

static int listbox_key_command(window *wind, const event_record *event, listbox *lb)
{
	const int ascii = key_ascii();
	switch (event_key_get(event)) {
	case KEY_ESC:
		if (lb->allow_abort_flag) {
			// Set before closing, so that the callback can tell an abort from a choice when it
			// gets the close event.
			lb->citem = -1;
			window_close(wind);
			return 1;
		}
		update_scroll_position(lb);
		return 1;
	case KEY_ENTER:
	case KEY_PADENTER:
		listbox_select(wind, lb);
		return 1;
	case KEY_HOME:
	case KEY_PAD7:
		lb->citem = 0;
		break;
	case KEY_END:
	case KEY_PAD1:
		lb->citem = lb->nitems - 1;
		break;
	case KEY_UP:
	case KEY_PAD8:
		--lb->citem;
		break;
	case KEY_DOWN:
	case KEY_PAD2:
		++lb->citem;
		break;
	case KEY_PAGEUP:
	case KEY_PAD9:
		// Overshooting is fine, as the call after the switch clamps it; the movement keys
		// therefore stop at the ends and do not wrap.
		lb->citem -= LB_ITEMS_ON_SCREEN;
		break;
	case KEY_PAGEDOWN:
	case KEY_PAD3:
		lb->citem += LB_ITEMS_ON_SCREEN;
		break;
	default:
		if (ascii != KEY_NO_CHAR)
			for (int n = 1; n < lb->nitems; ++n) {
				const int i = (lb->citem + n) % lb->nitems;
				const char *s = lb->item[i];
				if (s && s[0] && std::toupper(static_cast<unsigned char>(s[0])) == std::toupper(ascii)) {
					lb->citem = i;
					update_scroll_position(lb);
					break;
				}
			}
		return 0;
	}
	update_scroll_position(lb);
	return 1;
}

// The visible line under the pointer, or -1.
static int line_under_pointer(const listbox *lb)
{
	int mx, my, mz;
	mouse_get_pos(&mx, &my, &mz);
	gr_set_current_canvas(nullptr);
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);
	const int line = lb_line_height();
	// Stops at the last real item, so the blank rows of a short list do not react.
	const int last = std::min(lb->nitems, lb->first_item + LB_ITEMS_ON_SCREEN);
	for (int i = lb->first_item; i < last; ++i) {
		int w, h, aw;
		gr_get_string_size(lb->item[i], &w, &h, &aw);
		const int y = lb->box_y + (i - lb->first_item) * line;
		// The hit height is that of the text, not the line step, while the width is the whole box.
		if (mx >= lb->box_x && mx <= lb->box_x + lb->box_w && my >= y && my <= y + h)
			return i;
	}
	return -1;
}

static int listbox_mouse(window *wind, const event_record *event, listbox *lb)
{
	const int button = event_mouse_get_button(event);
	const bool down = event->type == EVENT_MOUSE_BUTTON_DOWN;
	if (button == MBTN_LEFT) {
		const int line = line_under_pointer(lb);
		if (line < 0)
			return 0;
		if (down) {
			lb->citem = line;
			return 1;
		}
		if (line == lb->citem) {
			listbox_select(wind, lb);
			return 1;
		}
		return 0;
	}
	if (button == MBTN_RIGHT && down && lb->allow_abort_flag) {
		lb->citem = -1;
		window_close(wind);
		return 1;
	}
	if ((button == MBTN_Z_UP || button == MBTN_Z_DOWN) && down) {
		lb->citem += button == MBTN_Z_UP ? -1 : 1;
		update_scroll_position(lb);
		return 1;
	}
	return 0;
}

// What the marquee shows of the current line: a window of marquee_maxchars - 1 characters that
// slides to the end of the text and back.
static std::string marquee_text(listbox *lb, const char *s)
{
	const int len = static_cast<int>(std::strlen(s));
	const int shown = lb->marquee_maxchars - 1;
	// Moving to another line restarts the text from its beginning.
	if (lb->citem != marquee_citem) {
		lb->marquee_charpos = lb->marquee_scrollback = 0;
		lb->marquee_lasttime = timer_query();
		marquee_citem = lb->citem;
	}
	if (timer_query() - lb->marquee_lasttime > MARQUEE_STEP) {
		lb->marquee_charpos += lb->marquee_scrollback ? -1 : 1;
		lb->marquee_lasttime = timer_query();
	}
	if (lb->marquee_charpos < 0) {
		lb->marquee_charpos = 0;
		lb->marquee_scrollback = 0;
	}
	// With 40 characters and 35 shown, the position climbs to 5; the step to 6 would pass the end,
	// so it returns to 5 and the direction turns. Going below 0 turns it again.
	if (lb->marquee_charpos + shown > len) {
		lb->marquee_charpos = std::max(0, len - shown);
		lb->marquee_scrollback = 1;
	}
	return std::string(s + lb->marquee_charpos, static_cast<std::size_t>(std::max(0, std::min(shown, len - lb->marquee_charpos))));
}

static void listbox_draw(listbox *lb)
{
	if (nm_layout_changed(*lb))
		listbox_create_structure(lb);
	grs_canvas *save = grd_curcanv;
	gr_set_current_canvas(nullptr);
	nm_draw_background(lb->box_x - nm_margin_x(), lb->box_y - lb->title_height - nm_margin_y(),
	                   lb->box_x + lb->box_w + nm_margin_x(), lb->box_y + lb->height + nm_margin_y());
	gr_set_curfont(Gamefonts[GFONT_MEDIUM_3]);
	gr_set_fontcolor(gr_find_closest_color(62, 62, 62), -1);
	gr_string(0x8000, lb->box_y - lb->title_height, lb->title);

	const int line = lb_line_height();
	const int sx1 = static_cast<int>(space_x(1)), sy1 = static_cast<int>(space_y(1)), sx5 = static_cast<int>(space_x(5));
	// All rows are painted, also those past the last item, so the box keeps its full height with a
	// short list.
	for (int i = lb->first_item; i < lb->first_item + LB_ITEMS_ON_SCREEN; ++i) {
		const int y = lb->box_y + (i - lb->first_item) * line;
		gr_setcolor(gr_find_closest_color(10, 10, 10));
		gr_rect(lb->box_x + lb->box_w - sx1, y - sy1, lb->box_x + lb->box_w, y + line);
		gr_setcolor(gr_find_closest_color(4, 4, 4));
		gr_rect(lb->box_x - sx1, y - sy1, lb->box_x, y + line);
		gr_setcolor(gr_find_closest_color(0, 0, 0));
		gr_rect(lb->box_x, y - sy1, lb->box_x + lb->box_w - sx1, y + line);
		if (i >= lb->nitems || !lb->item[i])
			continue;
		gr_set_curfont(i == lb->citem ? Gamefonts[GFONT_MEDIUM_2] : Gamefonts[GFONT_MEDIUM_1]);
		const char *s = lb->item[i];
		// Of the texts that are too long only the current one slides; the others show their
		// beginning, cut to the same length.
		if (lb->marquee_maxchars && static_cast<int>(std::strlen(s)) > lb->marquee_maxchars) {
			const std::string shown = i == lb->citem
			                              ? marquee_text(lb, s)
			                              : std::string(s, static_cast<std::size_t>(std::max(0, lb->marquee_maxchars - 1)));
			gr_string(lb->box_x + sx5, y, shown.c_str());
		} else {
			gr_string(lb->box_x + sx5, y, s);
		}
	}
	grd_curcanv = save;
	// Sent after the list is painted and the canvas restored, so what the callback draws now lies
	// on top. It saw the window's own draw event before any painting.
	nm_send_event(lb, lb->listbox_callback, EVENT_NEWMENU_DRAW);
}

static int listbox_handler(window *wind, const event_record *event, void *data)
{
	auto *lb = static_cast<listbox *>(data);
	// This test must come first: the close event has already freed lb, so it may not be read here.
	if (event->type == EVENT_WINDOW_CLOSED)
		return 0;
	// Events can arrive while window_create is still running, before newmenu_listbox1 has stored
	// the window, and the callback may ask for it.
	if (!lb->wind)
		lb->wind = wind;
	if (lb->listbox_callback) {
		const window_ref ref = window_get_ref(wind);
		const int answer = lb->listbox_callback(lb, event, lb->userdata);
		// If the callback closed the window, lb is gone and nothing below may touch it.
		if (!window_exists(ref))
			return 1;
		if (answer)
			return 1;
	}
	switch (event->type) {
	case EVENT_IDLE:
		timer_delay2(50);
		return 0;
	case EVENT_MOUSE_BUTTON_DOWN:
	case EVENT_MOUSE_BUTTON_UP:
		lb->mouse_state = event->type == EVENT_MOUSE_BUTTON_DOWN;
		return listbox_mouse(wind, event, lb);
	case EVENT_KEY_COMMAND:
		return listbox_key_command(wind, event, lb);
	case EVENT_WINDOW_ACTIVATED:
		nm_window_activated();
		return 0;
	case EVENT_WINDOW_DEACTIVATED:
		key_toggle_repeat(0);
		return 0;
	case EVENT_WINDOW_DRAW:
		listbox_draw(lb);
		return 1;
	case EVENT_WINDOW_CLOSE:
		std::free(lb);
		return 0;
	default:
		return 0;
	}
}

listbox *newmenu_listbox1(const char *title, int nitems, const char **items, int allow_abort_flag, int citem,
                          listbox_callback_t callback, void *userdata)
{
	newmenu_free_background();
	if (!grd_curscreen || nitems < 0 || (nitems > 0 && !items))
		return nullptr;
	auto *lb = static_cast<listbox *>(std::calloc(1, sizeof(listbox)));
	if (!lb)
		return nullptr;
	// Comes before the layout, which reads the screen size and the fonts.
	if (game_screen_hooks.set_screen_mode)
		game_screen_hooks.set_screen_mode(0);
	lb->title = title;
	lb->nitems = nitems;
	lb->item = items;
	lb->allow_abort_flag = allow_abort_flag;
	lb->listbox_callback = callback;
	lb->citem = citem;
	lb->userdata = userdata;
	listbox_create_structure(lb);
	window *wind = window_create(&grd_curscreen->sc_canvas, lb->box_x - nm_margin_x(),
	                             lb->box_y - lb->title_height - nm_margin_y(), lb->box_w + 2 * nm_margin_x(),
	                             lb->height + 2 * nm_margin_y(), listbox_handler, lb);
	// No window means no close event to free the structure, so it is freed here.
	if (!wind) {
		std::free(lb);
		return nullptr;
	}
	lb->wind = wind;
	return lb;
}

listbox *newmenu_listbox(const char *title, int nitems, const char **items, int allow_abort_flag,
                         listbox_callback_t callback, void *userdata)
{
	return newmenu_listbox1(title, nitems, items, allow_abort_flag, 0, callback, userdata);
}

const char **listbox_get_items(listbox *lb)
{
	// This is the caller's own array, not a copy, so changes to it show in the list.
	return lb->item;
}

int listbox_get_nitems(listbox *lb)
{
	return lb->nitems;
}

int listbox_get_citem(listbox *lb)
{
	// After an abort this is -1, so check it before using it as an index.
	return lb->citem;
}

window *listbox_get_window(listbox *lb)
{
	return lb->wind;
}

void listbox_delete_item(listbox *lb, int item)
{
	if (lb->nitems <= 0 || item < 0 || item >= lb->nitems)
		return;
	// The caller's array is changed in place and the removed string is not freed. Deleting item 1
	// of A, B, C, D leaves A, C, D and a null pointer, with nitems 3.
	for (int i = item; i < lb->nitems - 1; ++i)
		lb->item[i] = lb->item[i + 1];
	lb->item[lb->nitems - 1] = nullptr;
	--lb->nitems;
	// Otherwise citem keeps its number, and so refers to the following item if it was at or after
	// the deleted one.
	if (lb->citem >= lb->nitems)
		lb->citem = std::max(0, lb->nitems - 1);
}
