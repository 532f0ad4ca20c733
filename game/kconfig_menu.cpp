/*
 * Shows one table of control bindings in a window and lets the player rebind its items. kconfig
 * allocates a zeroed kc_menu and hands it to the window, whose events then all pass through
 * kconfig_handler. Items are edited in place in the global tables, and the close event copies
 * those tables to PlayerCfg and frees the record. A rebind takes two steps: start_changing sets
 * the waiting flag, and the next input of the item's type goes through bind, which clears it.
 * Drawing and pointer tests share one layout in units scaled by the font.
 */
#include "game/kconfig_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/gamefont.h"
#include "data/text.h"
#include "game/game.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/menu_background.h"
#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/player_config.h"

constexpr int KC_MOUSE_AXES = 3;
// Last values per joystick axis and per mouse axis, for axis capture.
constexpr int KC_OLD_AXES = 1024 + KC_MOUSE_AXES;
// Joystick axes use the slots below 1024 and the mouse axes slots 1024 to 1026, so more joystick
// axes would overwrite the mouse values.
static_assert(JOY_MAX_AXES <= 1024);

// The record comes from calloc and goes to free, so its members must need no constructor or
// destructor. It owns neither items nor title: draw reads title on each frame, so the caller's
// string must outlive the window.
struct kc_menu {
	window *wind;
	kc_item *items;
	const char *title;
	int nitems;
	int table;
	int citem;
	int old_axis[KC_OLD_AXES];
	uint8_t changing;
	uint8_t q_fade_i;
	// 1 while the left button is held, which lets the cursor follow the pointer.
	uint8_t mouse_state;
};

namespace {

constexpr int UNITS_W = 320, UNITS_H = 200;

struct table_ref {
	kc_item *items;
	int n;
	const char *header;
};

// An unknown number gives the keyboard table; kconfig applies the same fallback to menu->table, so
// the two agree.
table_ref table_of(int table)
{
	switch (table) {
	case KC_TABLE_JOYSTICK: return {kc_joystick.data(), NUM_JOYSTICK_CONTROLS, "\nkc_item kc_joystick[NUM_JOYSTICK_CONTROLS] = {\n"};
	case KC_TABLE_MOUSE: return {kc_mouse.data(), NUM_MOUSE_CONTROLS, "\nkc_item kc_mouse[NUM_MOUSE_CONTROLS] = {\n"};
	case KC_TABLE_WEAPON_KEYS: return {kc_q2k.data(), NUM_Q2K_CONTROLS, "\nkc_item kc_q2k[NUM_Q2K_CONTROLS] = {\n"};
	default: return {kc_keyboard.data(), NUM_KEY_CONTROLS, "\nkc_item kc_keyboard[NUM_KEY_CONTROLS] = {\n"};
	}
}

// Brightness steps of the pulsing "?": 1 rising to 31 and back.
const std::array<int8_t, 64> fades = [] {
	std::array<int8_t, 64> f{};
	// Step 0 gives 16 - 15 = 1, step 16 gives 16 and step 32 gives 16 + 15 = 31; the second half
	// falls back the same way.
	for (int i = 0; i < 64; ++i)
		f[i] = static_cast<int8_t>(std::lround(16 - 15 * std::cos(2 * 3.14159265358979 * i / 64)));
	return f;
}();

// The order matters: refused_key drops the last three, the lock keys, by shortening its search
// from 19 to 16 entries when CtrlNoStickyKeys is set.
constexpr int system_keys[19] = {KEY_ESC, KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9,
                                 KEY_F10, KEY_F11, KEY_F12, KEY_MINUS, KEY_EQUAL, KEY_PRINT_SCREEN, KEY_CAPSLOCK,
                                 KEY_SCROLLOCK, KEY_NUMLOCK};

bool refused_key(int k)
{
	const int n = GameArg.CtrlNoStickyKeys ? 16 : 19;
	for (int i = 0; i < n; ++i)
		if (system_keys[i] == k)
			return true;
	return false;
}

const char *const mousebutton_text[16] = {"LEFT", "RIGHT", "MID", "M4", "M5", "M6", "M7", "M8",
                                          "M9", "M10", "M11", "M12", "M13", "M14", "M15", "M16"};
const char *const mouseaxis_text[KC_MOUSE_AXES] = {"L/R", "F/B", "WHEEL"};
const char *const invert_text[2] = {"N", "Y"};
const char *const type_names[6] = {"BT_KEY", "BT_MOUSE_BUTTON", "BT_MOUSE_AXIS", "BT_JOY_BUTTON", "BT_JOY_AXIS", "BT_INVERT"};

kc_menu *front_menu = nullptr;

// Binds value to the current item and unbinds it from every other item of the same type.
void bind(kc_menu *menu, int value)
{
	// The type is compared as well as the value, so key 3 and joystick button 3 can both stay
	// bound in one table.
	kc_item &cur = menu->items[menu->citem];
	for (int i = 0; i < menu->nitems; ++i)
		if (i != menu->citem && menu->items[i].type == cur.type && menu->items[i].value == value)
			menu->items[i].value = KC_UNBOUND;
	cur.value = static_cast<uint8_t>(value);
	menu->changing = 0;
}

void start_changing(kc_menu *menu)
{
	kc_item &cur = menu->items[menu->citem];
	// An invert item has just two states, so it flips at once and never waits for input.
	if (cur.type == BT_INVERT) {
		cur.value = cur.value ? 0 : 1;
		return;
	}
	menu->changing = 1;
	menu->q_fade_i = 0;
}

void move_cursor(kc_menu *menu, int16_t kc_item::*link, kc_dir dir)
{
	kc_item &cur = menu->items[menu->citem];
	// A negative link means not worked out yet. It is searched for once and stored in the table,
	// so later moves reuse it; moving an item's cell needs its links set negative again.
	if (cur.*link < 0)
		cur.*link = static_cast<int16_t>(kc_find_next_item(menu->items, menu->nitems, menu->citem, dir));
	if (cur.*link >= 0 && cur.*link < menu->nitems)
		menu->citem = cur.*link;
}

void reset_defaults(kc_menu *menu)
{
	// The weapon keys have their own row of defaults; the other tables use their number as the
	// row, so menu->table must be in range. PlayerCfg sees the result when the menu closes.
	const uint8_t *row = menu->table == KC_TABLE_WEAPON_KEYS ? DefaultKeySettingsQ2K : DefaultKeySettings[menu->table];
	for (int i = 0; i < menu->nitems; ++i)
		menu->items[i].value = row[i];
}

// 1 when the key was taken.
int key_command(kc_menu *menu, int k)
{
	if (menu->changing) {
		// Esc cancels the waiting rather than being refused: the player can always get out.
		if (k == KEY_ESC || k == -2) {
			menu->changing = 0;
			return 1;
		}
		// Other keys are left to the handler, which passes the raw key to change_key if the item
		// waits for a key.
		return 0;
	}
	switch (k) {
	case KEY_ESC:
	case -2:
		// The close event frees menu, so nothing may read it after this call.
		window_close(menu->wind);
		return 1;
	case KEY_ENTER:
	case KEY_PADENTER:
		start_changing(menu);
		return 1;
	case KEY_UP:
	case KEY_PAD8: move_cursor(menu, &kc_item::up, kc_dir::up); return 1;
	case KEY_DOWN:
	case KEY_PAD2: move_cursor(menu, &kc_item::down, kc_dir::down); return 1;
	case KEY_LEFT:
	case KEY_PAD4: move_cursor(menu, &kc_item::left, kc_dir::left); return 1;
	case KEY_RIGHT:
	case KEY_PAD6: move_cursor(menu, &kc_item::right, kc_dir::right); return 1;
	case KEY_DELETE:
	case KEY_CTRLED + KEY_D:
		menu->items[menu->citem].value = KC_UNBOUND;
		return 1;
	case KEY_CTRLED + KEY_R:
		reset_defaults(menu);
		return 1;
	case KEY_F12:
		kconfig_dump();
		return 1;
	default:
		return 0;
	}
}

void change_key(kc_menu *menu, int raw)
{
	// A key without a name would leave the cell looking unbound. A refused key changes nothing and
	// the menu goes on waiting.
	if (raw < 0 || raw >= KEY_COUNT || !key_properties[raw].key_text || !key_properties[raw].key_text[0] || refused_key(raw))
		return;
	bind(menu, raw);
}

void change_joyaxis(kc_menu *menu, int axis, int value)
{
	// The old value stays fixed during the wait, so a slow push adds up: from 0, readings of 10
	// and 31 do nothing and 32 binds. This keeps small jitter of a resting stick from being taken.
	if (axis < 0 || axis >= JOY_MAX_AXES || std::abs(value - menu->old_axis[axis]) <= 31)
		return;
	con_printf(CON_DEBUG, "Axis Movement detected: Axis %i\n", axis);
	bind(menu, axis);
}

void change_mouseaxis(kc_menu *menu, int dx, int dy, int dz)
{
	int axis;
	// The order settles a movement along several axes: dx 9 with dy 6 gives axis 1. Each needs at
	// least 6 in a single event, and the numbers index mouseaxis_text.
	if (std::abs(dz) > 5)
		axis = 2;
	else if (std::abs(dy) >= 6)
		axis = 1;
	else if (std::abs(dx) >= 6)
		axis = 0;
	else
		return;
	bind(menu, axis);
}

float unit_x()
{
	// Layout units follow the size of font 4, so cells grow with the text they hold.
	return static_cast<float>(Gamefonts[4]->ft_w) / 7 * FNTScaleX;
}

float unit_y()
{
	return static_cast<float>(Gamefonts[4]->ft_h) / 5 * FNTScaleY;
}

int px(int ux)
{
	// The product is cut to whole pixels: with a unit of 1.5 pixels, 109 units give 163.
	return static_cast<int>(ux * unit_x());
}

int py(int uy)
{
	return static_cast<int>(uy * unit_y());
}

// The item whose input cell holds the pointer, or -1.
int item_under_pointer(const kc_menu *menu)
{
	int mx, my, mz;
	mouse_get_pos(&mx, &my, &mz);
	// The pointer position is made relative to the window's canvas, where the cells are drawn.
	mx -= menu->wind->w_canv.cv_bitmap.bm_x;
	my -= menu->wind->w_canv.cv_bitmap.bm_y;
	// Text is measured in the current font, so this must be the font draw uses for the items.
	gr_set_curfont(Gamefonts[4]);
	for (int i = 0; i < menu->nitems; ++i) {
		const kc_item &it = menu->items[i];
		if (!it.input_x)
			continue;
		char text[11];
		kc_binding_text(it, text);
		int w, h, aw;
		// An unbound cell has no text; measuring "X" keeps it tall enough to be clicked, as in
		// draw_item.
		gr_get_string_size(text[0] ? text : "X", &w, &h, &aw);
		const int x1 = px(it.x + it.input_x), x2 = px(it.x + it.input_x + it.input_width);
		const int y1 = py(it.y), y2 = py(it.y) + h;
		if (mx >= x1 && mx <= x2 && my >= y1 && my <= y2)
			return i;
	}
	return -1;
}

void track_mouse(kc_menu *menu, bool released)
{
	// The press and the idle events while held move the cursor. The handler clears mouse_state
	// before a release gets here, so the release only confirms: on the current item it starts the
	// change, anywhere else it ends a wait.
	if (menu->mouse_state) {
		const int i = item_under_pointer(menu);
		if (i >= 0)
			menu->citem = i;
	}
	if (released) {
		if (item_under_pointer(menu) == menu->citem)
			start_changing(menu);
		else
			menu->changing = 0;
	}
}

void centred(int uy, const char *s)
{
	gr_string(0x8000, py(uy), s);
}

void draw_item(const kc_menu *menu, const kc_item &it, bool selected)
{
	// Relies on draw having set the window's canvas and font 4.
	gr_set_fontcolor(selected ? gr_find_closest_color(40, 40, 58) : gr_find_closest_color(30, 30, 48), -1);
	gr_string(px(it.x), py(it.y), it.text ? it.text : "");
	if (!it.input_x)
		return;
	char text[11];
	kc_binding_text(it, text);
	int w, h, aw;
	gr_get_string_size(text[0] ? text : "X", &w, &h, &aw);
	gr_setcolor(selected ? gr_find_closest_color(42, 0, 48) : gr_find_closest_color(32, 0, 38));
	const int x1 = px(it.x + it.input_x), x2 = px(it.x + it.input_x + it.input_width);
	gr_rect(x1, py(it.y) - 1, x2, py(it.y) + h);
	if (text[0]) {
		gr_get_string_size(text, &w, &h, &aw);
		gr_set_fontcolor(gr_find_closest_color(56, 56, 56), -1);
		gr_string(x1 + (x2 - x1 - w) / 2, py(it.y), text);
	}
	(void)menu;
}

void draw(kc_menu *menu)
{
	const int sw = SWIDTH, sh = SHEIGHT;
	const int bw = px(290), bh = py(170);
	// The margin grows in whole steps: a width of 1024 gives 15 * 3 = 45 pixels.
	const int mx = 15 * (sw / 320), my = 15 * (sh / 200);
	// These coordinates centre the background on the screen, so it is drawn before the window's
	// canvas becomes current.
	nm_draw_background((sw - bw) / 2 - mx, (sh - bh) / 2 - my, (sw + bw) / 2 + mx, (sh + bh) / 2 + my);
	gr_set_current_canvas(window_get_canvas(menu->wind));

	char title[128];
	// The title is copied, cut to 127 characters, so that line breaks can become spaces without
	// touching the caller's string.
	std::snprintf(title, sizeof title, "%s", menu->title ? menu->title : "");
	for (char &c : title)
		if (c == '\n')
			c = ' ';
	gr_set_curfont(Gamefonts[3]);
	centred(8, title);
	gr_set_curfont(Gamefonts[4]);
	gr_set_fontcolor(gr_find_closest_color(56, 56, 56), -1);
	centred(21, "Enter changes, ctrl-d deletes, ctrl-r resets defaults, ESC exits");
	gr_set_fontcolor(gr_find_closest_color(30, 30, 48), -1);
	const auto text = [](int n) { return Text_string[n] ? Text_string[n] : ""; };
	switch (menu->table) {
	case KC_TABLE_KEYBOARD:
		gr_string(px(109), py(40), "OR");
		gr_string(px(264), py(40), "OR");
		break;
	case KC_TABLE_JOYSTICK:
		centred(30, text(480));
		centred(137, text(481));
		for (int x : {81, 230})
			gr_string(px(x), py(145), text(482));
		for (int x : {111, 260})
			gr_string(px(x), py(145), text(483));
		gr_string(px(126), py(38), "OR");
		gr_string(px(272), py(38), "OR");
		break;
	case KC_TABLE_MOUSE:
		centred(35, text(480));
		centred(137, text(481));
		for (int x : {87, 242})
			gr_string(px(x), py(145), text(482));
		for (int x : {120, 274})
			gr_string(px(x), py(145), text(483));
		break;
	default:
		gr_string(px(152), py(60), "KEYBOARD");
		gr_string(px(210), py(60), "JOYSTICK");
		gr_string(px(273), py(60), "MOUSE");
		break;
	}
	for (int i = 0; i < menu->nitems; ++i)
		draw_item(menu, menu->items[i], false);
	// Drawn a second time so that the brighter colours cover the plain ones.
	draw_item(menu, menu->items[menu->citem], true);

	if (menu->changing) {
		const kc_item &it = menu->items[menu->citem];
		static const int prompts[5] = {471, 473, 475, 472, 474};  // by kc_type
		gr_set_fontcolor(gr_find_closest_color(56, 56, 56), -1);
		// Invert items never wait, so they have no prompt.
		if (it.type < 5)
			centred(188, text(prompts[it.type]));
		const int f = fades[menu->q_fade_i];
		// At f = 31 this is (42, 0, 48), the colour of a selected cell; at f = 1 the integer
		// division gives black.
		gr_setcolor(gr_find_closest_color(2 * (21 * f / 31), 0, 2 * (24 * f / 31)));
		int w, h, aw;
		gr_get_string_size("?", &w, &h, &aw);
		const int x1 = px(it.x + it.input_x), x2 = px(it.x + it.input_x + it.input_width);
		gr_rect(x1, py(it.y) - 1, x2, py(it.y) + h);
		// One step per frame, wrapping from 63 to 0 to stay inside fades.
		menu->q_fade_i = static_cast<uint8_t>((menu->q_fade_i + 1) % 64);
		gr_set_fontcolor(gr_find_closest_color(56, 56, 56), -1);
		gr_string(x1 + (x2 - x1 - w) / 2, py(it.y), "?");
	}
	gr_set_current_canvas(nullptr);
}

void save_back()
{
	// All four tables are copied whichever one was shown, so each must hold valid values by the
	// time a menu closes.
	for (int i = 0; i < NUM_KEY_CONTROLS; ++i)
		PlayerCfg.KeySettings[0][i] = kc_keyboard[i].value;
	for (int i = 0; i < NUM_JOYSTICK_CONTROLS; ++i)
		PlayerCfg.KeySettings[1][i] = kc_joystick[i].value;
	for (int i = 0; i < NUM_MOUSE_CONTROLS; ++i)
		PlayerCfg.KeySettings[2][i] = kc_mouse[i].value;
	for (int i = 0; i < NUM_Q2K_CONTROLS; ++i)
		PlayerCfg.KeySettingsQ2K[i] = kc_q2k[i].value;
}

int kconfig_handler(window *wind, const event_record *event, void *data)
{
	auto *menu = static_cast<kc_menu *>(data);
	// The closed event comes after the record is gone.
	if (!menu)
		return 0;
	const kc_item &cur = menu->items[menu->citem];
	switch (event->type) {
	case EVENT_IDLE:
		track_mouse(menu, false);
		return 0;
	case EVENT_JOYSTICK_BUTTON_DOWN:
		if (menu->changing && cur.type == BT_JOY_BUTTON)
			bind(menu, event_joystick_get_button(event));
		return 0;
	case EVENT_JOYSTICK_MOVED: {
		int axis, value;
		event_joystick_get_axis(event, &axis, &value);
		if (menu->changing && cur.type == BT_JOY_AXIS)
			change_joyaxis(menu, axis, value);
		else if (axis >= 0 && axis < JOY_MAX_AXES)
			menu->old_axis[axis] = value;
		return 0;
	}
	case EVENT_MOUSE_BUTTON_DOWN:
	case EVENT_MOUSE_BUTTON_UP: {
		const int b = event_mouse_get_button(event);
		const bool up = event->type == EVENT_MOUSE_BUTTON_UP;
		if (menu->changing && cur.type == BT_MOUSE_BUTTON) {
			// Binding waits for the release. Bound on the press, the release would arrive as an
			// ordinary click, and a right button would then close the menu.
			if (up)
				bind(menu, b);
			return 1;
		}
		if (b == MBTN_RIGHT) {
			if (!menu->changing && up)
				window_close(wind);
			return 1;
		}
		if (b == MBTN_LEFT) {
			// Set before track_mouse, which reads it to tell a press from a release.
			menu->mouse_state = up ? 0 : 1;
			track_mouse(menu, up);
		}
		return 1;
	}
	case EVENT_MOUSE_MOVED: {
		int dx, dy, dz;
		event_mouse_get_delta(event, &dx, &dy, &dz);
		if (menu->changing && cur.type == BT_MOUSE_AXIS)
			change_mouseaxis(menu, dx, dy, dz);
		else {
			menu->old_axis[1024] = dx;
			menu->old_axis[1025] = dy;
			menu->old_axis[1026] = dz;
		}
		return 0;
	}
	case EVENT_KEY_COMMAND: {
		// This return must come first: the key may have closed the window and freed menu. It also
		// keeps the Enter that starts a wait from being captured as the new key.
		if (key_command(menu, event_key_get(event)))
			return 1;
		if (menu->changing && cur.type == BT_KEY) {
			change_key(menu, event_key_get_raw(event));
			return 1;
		}
		return 0;
	}
	case EVENT_WINDOW_ACTIVATED:
		game_flush_inputs();
		return 0;
	case EVENT_WINDOW_DEACTIVATED:
		// The release may go to another window, and a stale flag would make the cursor follow the
		// pointer on return.
		menu->mouse_state = 0;
		return 0;
	case EVENT_WINDOW_DRAW:
		if (menu->changing)
			timer_delay(655);
		else
			timer_delay2(50);
		draw(menu);
		return 1;
	case EVENT_WINDOW_CLOSE:
		// The record is freed last because the test of front_menu still needs its address; a newer
		// menu in front is left alone.
		save_back();
		if (front_menu == menu)
			front_menu = nullptr;
		std::free(menu);
		return 0;
	default:
		return 0;
	}
}

} // namespace

// Walks the plane point by point and needs an exact hit on a cell's corner. Going down from
// (50,40), a cell at (50,48) is found after 8 steps; with that column empty, one at (60,48) is
// found after 160 + 9 * 200 + 48 = 2008.
int kc_find_next_item(const kc_item *items, int nitems, int citem, kc_dir dir)
{
	int x = items[citem].x + items[citem].input_x, y = items[citem].y;
	for (long step = 0; step < static_cast<long>(UNITS_W) * UNITS_H; ++step) {
		switch (dir) {
		case kc_dir::up:
			// Past the top the walk goes on at the bottom of the column to the left, the exact
			// reverse of down.
			if (--y < 0) {
				y = UNITS_H - 1;
				if (--x < 0)
					x = UNITS_W - 1;
			}
			break;
		case kc_dir::down:
			if (++y >= UNITS_H) {
				y = 0;
				if (++x >= UNITS_W)
					x = 0;
			}
			break;
		case kc_dir::left:
			if (--x < 0) {
				x = UNITS_W - 1;
				if (--y < 0)
					y = UNITS_H - 1;
			}
			break;
		case kc_dir::right:
			// Past the right edge it goes on at the start of the row below; left is the reverse.
			if (++x >= UNITS_W) {
				x = 0;
				if (++y >= UNITS_H)
					y = 0;
			}
			break;
		}
		for (int i = 0; i < nitems; ++i)
			if (items[i].x + items[i].input_x == x && items[i].y == y)
				return i;
	}
	// An item inside the plane never gets here, since the last of the 64000 steps returns to its
	// own cell.
	return citem;
}

void kc_binding_text(const kc_item &item, char out[11])
{
	char buf[32] = "";
	const int v = item.value;
	// An unbound item leaves the text empty, which callers test through its first character.
	if (v != KC_UNBOUND) {
		switch (item.type) {
		case BT_KEY:
			if (v < KEY_COUNT && key_properties[v].key_text)
				std::snprintf(buf, sizeof buf, "%s", key_properties[v].key_text);
			break;
		case BT_MOUSE_BUTTON:
			if (v < 16)
				std::snprintf(buf, sizeof buf, "%s", mousebutton_text[v]);
			break;
		case BT_MOUSE_AXIS:
			if (v < KC_MOUSE_AXES)
				std::snprintf(buf, sizeof buf, "%s", mouseaxis_text[v]);
			break;
		case BT_JOY_BUTTON:
			// Buttons without a name are counted from 1: value 4 reads "BTN 5" and value 11
			// "BTN12".
			if (v < JOY_MAX_BUTTONS && joybutton_text[v])
				std::snprintf(buf, sizeof buf, "%s", joybutton_text[v]);
			else
				std::snprintf(buf, sizeof buf, "BTN%2d", v + 1);
			break;
		case BT_JOY_AXIS:
			if (v < JOY_MAX_AXES && joyaxis_text[v])
				std::snprintf(buf, sizeof buf, "%s", joyaxis_text[v]);
			else
				std::snprintf(buf, sizeof buf, "AXIS%2d", v + 1);
			break;
		case BT_INVERT:
			std::snprintf(buf, sizeof buf, "%s", invert_text[v ? 1 : 0]);
			break;
		default:
			break;
		}
	}
	std::snprintf(out, 11, "%s", buf);
}

void kconfig(int table, const char *title)
{
	set_screen_mode(0);
	kc_set_controls();
	// Zeroed memory is the starting state: cursor on item 0, not waiting, no button held.
	auto *menu = static_cast<kc_menu *>(std::calloc(1, sizeof(kc_menu)));
	if (!menu)
		return;
	const table_ref t = table_of(table);
	menu->items = t.items;
	menu->nitems = t.n;
	menu->table = table < KC_TABLE_KEYBOARD || table > KC_TABLE_WEAPON_KEYS ? KC_TABLE_KEYBOARD : table;
	menu->title = title;
	// A font too large for the screen must not make a canvas past its edges.
	const int w = std::min(px(UNITS_W), static_cast<int>(SWIDTH)), h = std::min(py(UNITS_H), static_cast<int>(SHEIGHT));
	// The record is filled before this call because the handler reads its items from the first
	// event on.
	menu->wind = window_create(&grd_curscreen->sc_canvas, (SWIDTH - w) / 2, (SHEIGHT - h) / 2, w, h, kconfig_handler, menu);
	// Without a window no close event will free the record.
	if (!menu->wind) {
		std::free(menu);
		return;
	}
	front_menu = menu;
}

kc_menu *kconfig_front_menu()
{
	return front_menu;
}

// Like kconfig_menu_changing this reads through menu, so a null from kconfig_front_menu must be
// caught first.
int kconfig_menu_citem(const kc_menu *menu)
{
	return menu->citem;
}

bool kconfig_menu_changing(const kc_menu *menu)
{
	return menu->changing != 0;
}

int kconfig_dump()
{
	// Every link is worked out anew in the live tables, since the menu fills in only those the
	// cursor has used.
	for (int t = KC_TABLE_KEYBOARD; t <= KC_TABLE_WEAPON_KEYS; ++t) {
		const table_ref r = table_of(t);
		for (int i = 0; i < r.n; ++i) {
			r.items[i].up = static_cast<int16_t>(kc_find_next_item(r.items, r.n, i, kc_dir::up));
			r.items[i].down = static_cast<int16_t>(kc_find_next_item(r.items, r.n, i, kc_dir::down));
			r.items[i].left = static_cast<int16_t>(kc_find_next_item(r.items, r.n, i, kc_dir::left));
			r.items[i].right = static_cast<int16_t>(kc_find_next_item(r.items, r.n, i, kc_dir::right));
		}
	}
	std::unique_ptr<PHYSFS_File, PHYSFSX_closer> f(PHYSFSX_openWriteBuffered("kconfig.cod"));
	if (!f)
		return -1;
	// A failed write is remembered while the rest is still tried, and the result is reported at
	// the end.
	bool ok = PHYSFSX_printf(f.get(), "const ubyte DefaultKeySettings[3][MAX_CONTROLS] = {\n") >= 0;
	// These are the stored settings; changes in a menu still open appear only after it closes.
	for (const auto &row : PlayerCfg.KeySettings) {
		// Two hexadecimal digits: a space-padded "0x 5" is no number.
		ok &= PHYSFSX_printf(f.get(), "{0x%02x", row[0]) >= 0;
		for (int i = 1; i < MAX_CONTROLS; ++i)
			ok &= PHYSFSX_printf(f.get(), ",0x%02x", row[i]) >= 0;
		ok &= PHYSFSX_printf(f.get(), "},\n") >= 0;
	}
	ok &= PHYSFSX_printf(f.get(), "};\n") >= 0;
	for (int t = KC_TABLE_KEYBOARD; t <= KC_TABLE_WEAPON_KEYS; ++t) {
		const table_ref r = table_of(t);
		ok &= PHYSFSX_printf(f.get(), "%s", r.header) >= 0;
		for (int i = 0; i < r.n; ++i) {
			const kc_item &it = r.items[i];
			// The last column is always 255, not the item's current value.
			ok &= PHYSFSX_printf(f.get(), "\t{ %2d,%3d,%3d,%3d,%3d,%3d,%3d,%3d,%3d,%c%s%c, %s, 255 },\n", it.id, it.x, it.y,
			                     it.input_x, it.input_width, it.up, it.down, it.left, it.right, '"', it.text ? it.text : "",
			                     '"', it.type < 6 ? type_names[it.type] : "BT_KEY") >= 0;
		}
		ok &= PHYSFSX_printf(f.get(), "};") >= 0;
	}
	return ok ? 0 : -1;
}
