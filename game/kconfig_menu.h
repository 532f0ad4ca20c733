#pragma once
// The binding menus: one window per binding table that shows the items with their bindings,
// moves a cursor over them and captures a new key, button or axis for the item under it. The
// tables go back into the pilot's settings when the window closes.
#include "game/kconfig.h"

struct window;

enum kc_table { KC_TABLE_KEYBOARD = 0, KC_TABLE_JOYSTICK, KC_TABLE_MOUSE, KC_TABLE_WEAPON_KEYS };

// Opens the menu over table (kc_table) and returns at once; the window runs on its own.
void kconfig(int table, const char *title);

// The menu in front, for the controls menu's tests: null when none is open.
struct kc_menu;
kc_menu *kconfig_front_menu();
int kconfig_menu_citem(const kc_menu *menu);
bool kconfig_menu_changing(const kc_menu *menu);

// The neighbour of item citem in a direction, found by the items' input cells on a 320 by 200
// plane that wraps; citem itself when it is alone.
enum class kc_dir { up, down, left, right };
int kc_find_next_item(const kc_item *items, int nitems, int citem, kc_dir dir);

// The text of a binding cell, at most 10 characters.
void kc_binding_text(const kc_item &item, char out[11]);

// Writes the binding tables as source text to "kconfig.cod" in the write directory: 0, or -1.
int kconfig_dump();
