#pragma once
// List boxes: a window showing eight lines of the caller's list of strings, with a title,
// keyboard and mouse navigation, jumping by first letter, and a sliding display (marquee) of
// the current line when the strings are too wide for the screen. Not modal: the caller's
// callback acts on EVENT_NEWMENU_SELECTED and on the window's close.
// Opening one sets the menu screen mode: a call up into the game.
#include <cstdint>

#include "math/fix.h"
#include "platform/event.h"

struct window;
struct listbox;

// Gets every event before the list box; a nonzero answer consumes it.
using listbox_callback_t = int (*)(listbox *lb, const event_record *event, void *userdata);

constexpr int LB_ITEMS_ON_SCREEN = 8;

struct listbox {
	window *wind;
	const char *title;
	int nitems;
	const char **item;       // the caller's
	int allow_abort_flag;    // Esc and the right button cancel
	listbox_callback_t listbox_callback;
	int citem;               // -1 after a cancel
	int first_item;          // the top visible line
	int marquee_maxchars;    // 0 when the strings fit
	int marquee_charpos, marquee_scrollback;
	fix64 marquee_lasttime;
	int box_w, height, box_x, box_y, title_height;
	int16_t swidth, sheight;  // the screen and the text scale at layout time
	float fntscalex, fntscaley;
	int mouse_state;
	void *userdata;
};

// Null when memory or the window cannot be had.
listbox *newmenu_listbox1(const char *title, int nitems, const char **items, int allow_abort_flag, int citem,
                          listbox_callback_t callback, void *userdata);
listbox *newmenu_listbox(const char *title, int nitems, const char **items, int allow_abort_flag,
                         listbox_callback_t callback, void *userdata);

const char **listbox_get_items(listbox *lb);
int listbox_get_nitems(listbox *lb);
int listbox_get_citem(listbox *lb);
window *listbox_get_window(listbox *lb);
// Removes one string pointer; the later ones move up. An empty list or an index outside it is
// left unchanged.
void listbox_delete_item(listbox *lb, int item);
