#pragma once
// Menus: a window over an array of items that the caller owns, either driven by its callback
// (non-modal) or waited for in a nested loop of event passes (modal), which returns the chosen
// item. Menus are drawn over ui/menu_background.h; message boxes (ui/messagebox.h) are menus.
// A menu coming in front drops the game's pending input (platform/game_screen_hooks.h).
#include <cstdint>

#include "graphics/font.h"
#include "graphics/gr.h"
#include "platform/event.h"
#include "util/error.h"

struct window;

enum newmenu_item_type : int {
	NM_TYPE_MENU = 0,        // selectable entry
	NM_TYPE_INPUT = 1,       // text input
	NM_TYPE_CHECK = 2,
	NM_TYPE_RADIO = 3,
	NM_TYPE_TEXT = 4,        // label, never current
	NM_TYPE_NUMBER = 5,
	NM_TYPE_INPUT_MENU = 6,  // entry that becomes an input on Enter
	NM_TYPE_SLIDER = 7,
};

constexpr int NM_MAX_TEXT_LEN = 255;
// Visible items of a menu before it scrolls, and of the small-font variant.
constexpr int MAXDISPLAYABLEITEMS = 14;
constexpr int MAXDISPLAYABLEITEMS_TINY = 21;

// Glyphs of the game fonts.
constexpr unsigned char NM_GLYPH_RADIO_OFF = 127, NM_GLYPH_RADIO_ON = 128;
constexpr unsigned char NM_GLYPH_CHECK_OFF = 129, NM_GLYPH_CHECK_ON = 130;
constexpr unsigned char NM_GLYPH_SLIDER_LEFT = 131, NM_GLYPH_SLIDER_RIGHT = 132;
constexpr unsigned char NM_GLYPH_SLIDER_CELL = 133, NM_GLYPH_SLIDER_KNOB = 134;
constexpr unsigned char NM_GLYPH_UP = 135, NM_GLYPH_DOWN = 136;
constexpr unsigned char NM_GLYPH_UP_TINY = 130, NM_GLYPH_DOWN_TINY = 128;

// Built by the caller (zeroed, then type, text and values set); the toolkit fills the rest.
struct newmenu_item {
	int type;        // newmenu_item_type
	int value;       // check and radio state, number and slider value, an input's cursor (-1 before typing)
	int min, max;    // numbers and sliders
	int group;       // radio group; 1 while an input-menu item is edited
	int text_len;    // an input's capacity, without the terminator
	char *text;
	int16_t x, y, w, h, right_offset;
	char saved_text[NM_MAX_TEXT_LEN + 1];  // an input's text at creation, or the slider's glyphs
};

struct newmenu;
// Gets every event before the menu; 0 lets the menu handle it, -1 and above consume it, below
// -1 closes the menu with that result.
using newmenu_subfunction = int (*)(newmenu *menu, const event_record *event, void *userdata);

struct newmenu {
	window *wind;
	int x, y, w, h;
	int16_t swidth, sheight;  // the screen and the text scale at layout time
	float fntscalex, fntscaley;
	const char *title, *subtitle;
	int nitems;
	newmenu_item *items;
	newmenu_subfunction subfunction;
	int citem;
	const char *filename;     // full-screen background picture, or null
	int tiny_mode, tabs_flag, reorderitems;
	int scroll_offset;
	fix64 last_scroll_check;  // run time of the last scroll by an arrow click
	int max_displayable;
	int all_text, is_scroll_box, max_on_menu;
	int mouse_state;
	int *rval;                // a modal wrapper's result
	void *userdata;
};

// Pairs of characters, each an inclusive range, that inputs accept; null accepts everything.
extern const char *Newmenu_allowed_chars;

// Null when there are no items or no window could be had.
newmenu *newmenu_do4(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                     newmenu_subfunction subfunction, void *userdata, int citem, const char *filename,
                     int tiny_mode, int tabs_flag);
newmenu *newmenu_do3(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                     newmenu_subfunction subfunction, void *userdata, int citem, const char *filename);
newmenu *newmenu_do_fixedfont(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                              newmenu_subfunction subfunction, void *userdata, int citem, const char *filename);
newmenu *newmenu_dotiny(const char *title, const char *subtitle, int nitems, newmenu_item *items, int tabs_flag,
                        newmenu_subfunction subfunction, void *userdata);

// Modal: the chosen item, a result below -1 from the callback, or -1.
int newmenu_do2(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                newmenu_subfunction subfunction, void *userdata, int citem, const char *filename);
int newmenu_do1(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                newmenu_subfunction subfunction, void *userdata, int citem);
int newmenu_do(const char *title, const char *subtitle, int nitems, newmenu_item *items,
               newmenu_subfunction subfunction, void *userdata);
// Shift+Up and Shift+Down move the current item.
int newmenu_doreorder(const char *title, const char *subtitle, int nitems, newmenu_item *items,
                      newmenu_subfunction subfunction, void *userdata);

newmenu_item *newmenu_get_items(newmenu *menu);
int newmenu_get_nitems(newmenu *menu);
int newmenu_get_citem(newmenu *menu);
window *newmenu_get_window(newmenu *menu);

// The spacing of menus: 15 pixels of a 320 by 200 screen, scaled by whole steps.
int nm_margin_x();
int nm_margin_y();
// A menu or list box that comes in front: pending game input goes, the pointer is free and
// keys repeat.
void nm_window_activated();
// The height of one line in a font: its own height and a fifth of the small font's, scaled.
int nm_line_height(const grs_font *font);

// Menus and list boxes remember the screen size and text scale of their layout, and a draw lays
// them out again when either changed.
template <class Box>
void nm_note_layout(Box &box)
{
	box.swidth = SWIDTH;
	box.sheight = SHEIGHT;
	box.fntscalex = FNTScaleX;
	box.fntscaley = FNTScaleY;
}

template <class Box>
bool nm_layout_changed(const Box &box)
{
	return box.swidth != SWIDTH || box.sheight != SHEIGHT || box.fntscalex != FNTScaleX || box.fntscaley != FNTScaleY;
}

// A menu event for a menu's or a list box's callback: a fresh record with the current item.
template <class Box>
int nm_send_event(Box *box, int (*callback)(Box *, const event_record *, void *), event_type type)
{
	if (!callback)
		return 0;
	event_record ev{};
	ev.type = type;
	ev.citem = box->citem;
	return callback(box, &ev, box->userdata);
}
