#pragma once
// The keyboard: SDL key events become key events with the system's own key numbers (the rows of
// key_properties) plus modifier flags, and typed characters are queued for text input.
// Sends its events through the event module, whose pass polls it.
#include <SDL.h>

#include <array>

#include "math/fix.h"

struct event_record;

// Key numbers: rows of key_properties.
enum key_number : int {
	KEY_ESC = 1,
	KEY_1 = 2, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0,
	KEY_MINUS = 12,
	KEY_EQUAL = 13,
	KEY_BACKSP = 14,
	KEY_TAB = 15,
	KEY_Q = 16, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P,
	KEY_LBRACKET = 26,
	KEY_RBRACKET = 27,
	KEY_ENTER = 28,
	KEY_LCTRL = 29,
	KEY_A = 30, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L,
	KEY_SEMICOL = 39,
	KEY_RAPOSTRO = 40,
	KEY_LAPOSTRO = 41,
	KEY_LSHIFT = 42,
	KEY_BACKSLASH = 43,
	KEY_Z = 44, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M,
	KEY_COMMA = 51,
	KEY_PERIOD = 52,
	KEY_SLASH = 53,
	KEY_RSHIFT = 54,
	KEY_PADMULTIPLY = 55,
	KEY_LALT = 56,
	KEY_SPACEBAR = 57,
	KEY_CAPSLOCK = 58,
	KEY_F1 = 59, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
	KEY_NUMLOCK = 69,
	KEY_SCROLLOCK = 70,
	KEY_PAD7 = 71,
	KEY_PAD8 = 72,
	KEY_PAD9 = 73,
	KEY_PADMINUS = 74,
	KEY_PAD4 = 75,
	KEY_PAD5 = 76,
	KEY_PAD6 = 77,
	KEY_PADPLUS = 78,
	KEY_PAD1 = 79,
	KEY_PAD2 = 80,
	KEY_PAD3 = 81,
	KEY_PAD0 = 82,
	KEY_PADPERIOD = 83,
	KEY_F11 = 87,
	KEY_F12 = 88,
	KEY_PAUSE = 97,
	KEY_W0 = 98,      // W0..W51 are rows 98..149
	KEY_PADENTER = 156,
	KEY_RCTRL = 157,
	KEY_LMETA = 158,
	KEY_RMETA = 159,
	KEY_PADDIVIDE = 181,
	KEY_PRINT_SCREEN = 183,
	KEY_RALT = 184,
	KEY_HOME = 199,
	KEY_UP = 200,
	KEY_PAGEUP = 201,
	KEY_LEFT = 203,
	KEY_RIGHT = 205,
	KEY_END = 207,
	KEY_DOWN = 208,
	KEY_PAGEDOWN = 209,
	KEY_INSERT = 210,
	KEY_DELETE = 211,
	KEY_W52 = 212,    // W52..W95 are rows 212..255
};

// Flags added to a key number in a key event's code.
constexpr int KEY_SHIFTED = 0x100;
constexpr int KEY_ALTED = 0x200;
constexpr int KEY_CTRLED = 0x400;
constexpr int KEY_DEBUGGED = 0x800;
constexpr int KEY_METAED = 0x1000;
constexpr int KEY_MODIFIER_FLAGS = KEY_SHIFTED | KEY_ALTED | KEY_CTRLED | KEY_DEBUGGED | KEY_METAED;

constexpr int KEY_COUNT = 256;
constexpr int KEY_BUFFER_SIZE = 16;
constexpr unsigned char KEY_NO_CHAR = 255;

struct key_props {
	const char *key_text;       // shown in the controls menus; "" for an unused row
	unsigned char ascii_value;  // the key's plain character, KEY_NO_CHAR for none
	int sym;                    // SDL key symbol, -1 for none
};

// One row per key number.
extern const std::array<key_props, KEY_COUNT> key_properties;

// 1 while the key is held; a sticky lock key is 1 while its lock is on.
extern unsigned char keyd_pressed[KEY_COUNT];
// Key number of the last press.
extern int keyd_last_pressed;
// Run time stored when the keyboard starts; the main menu resets it.
extern fix64 keyd_time_when_last_pressed;
// 1 while SDL key repeat is on.
extern int keyd_repeat;
// Characters typed during the current poll; 0 is a free slot.
extern unsigned char unicode_frame_buffer[KEY_BUFFER_SIZE];

void key_init();
void key_close();
void key_flush();
void key_toggle_repeat(int on);
// The next typed character (32..254), taken off the queue, or KEY_NO_CHAR.
int key_ascii();
// 1 for a modifier key, 2 for a lock key, 0 otherwise.
int key_ismodlck(int keynum);
// The row whose SDL symbol this is, searched from the last row down; 0 when none has it.
int key_find_sym(int sym);
int event_key_get(const event_record *event);
int event_key_get_raw(const event_record *event);
// Clears the characters typed during the previous poll.
void key_clear_frame_buffer();
void key_handler(const SDL_KeyboardEvent *event);
