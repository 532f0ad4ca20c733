/*
 * Turns SDL key events into key events that carry a row number of key_properties plus modifier
 * flags, and collects typed characters separately. key_handler puts characters in
 * unicode_frame_buffer, and key_ascii moves them on to char_queue and hands them out one at a
 * time, so they outlast the clearing of the frame buffer only if key_ascii ran before it.
 * keyd_pressed holds the state of each row; it filters repeated events and supplies the modifier
 * flags. key_flush rebuilds that state and starts the keyboard if it is not yet installed.
 */
#include "platform/key.h"

#include <cstring>

#include "platform/event.h"
#include "platform/timer.h"
#include "util/args.h"
#include "util/console.h"

namespace {

struct named_key {
	int number;
	key_props props;
};

constexpr unsigned char NC = KEY_NO_CHAR;

// Each entry names its own row, so the order here is free; rows listed nowhere keep the defaults
// set in make_key_properties.
constexpr named_key named_keys[] = {
	{KEY_ESC, {"ESC", NC, SDLK_ESCAPE}},
	{KEY_1, {"1", '1', SDLK_1}}, {KEY_2, {"2", '2', SDLK_2}}, {KEY_3, {"3", '3', SDLK_3}},
	{KEY_4, {"4", '4', SDLK_4}}, {KEY_5, {"5", '5', SDLK_5}}, {KEY_6, {"6", '6', SDLK_6}},
	{KEY_7, {"7", '7', SDLK_7}}, {KEY_8, {"8", '8', SDLK_8}}, {KEY_9, {"9", '9', SDLK_9}},
	{KEY_0, {"0", '0', SDLK_0}},
	{KEY_MINUS, {"-", '-', SDLK_MINUS}},
	{KEY_EQUAL, {"=", '=', SDLK_EQUALS}},
	{KEY_BACKSP, {"BSPC", NC, SDLK_BACKSPACE}},
	{KEY_TAB, {"TAB", NC, SDLK_TAB}},
	{KEY_Q, {"Q", 'q', SDLK_q}}, {KEY_W, {"W", 'w', SDLK_w}}, {KEY_E, {"E", 'e', SDLK_e}},
	{KEY_R, {"R", 'r', SDLK_r}}, {KEY_T, {"T", 't', SDLK_t}}, {KEY_Y, {"Y", 'y', SDLK_y}},
	{KEY_U, {"U", 'u', SDLK_u}}, {KEY_I, {"I", 'i', SDLK_i}}, {KEY_O, {"O", 'o', SDLK_o}},
	{KEY_P, {"P", 'p', SDLK_p}},
	{KEY_LBRACKET, {"[", '[', SDLK_LEFTBRACKET}},
	{KEY_RBRACKET, {"]", ']', SDLK_RIGHTBRACKET}},
	{KEY_ENTER, {"ENTER", NC, SDLK_RETURN}},
	{KEY_LCTRL, {"LCTRL", NC, SDLK_LCTRL}},
	{KEY_A, {"A", 'a', SDLK_a}}, {KEY_S, {"S", 's', SDLK_s}}, {KEY_D, {"D", 'd', SDLK_d}},
	{KEY_F, {"F", 'f', SDLK_f}}, {KEY_G, {"G", 'g', SDLK_g}}, {KEY_H, {"H", 'h', SDLK_h}},
	{KEY_J, {"J", 'j', SDLK_j}}, {KEY_K, {"K", 'k', SDLK_k}}, {KEY_L, {"L", 'l', SDLK_l}},
	{KEY_SEMICOL, {";", ';', SDLK_SEMICOLON}},
	{KEY_RAPOSTRO, {"'", '\'', SDLK_QUOTE}},
	{KEY_LAPOSTRO, {"`", '`', SDLK_BACKQUOTE}},
	{KEY_LSHIFT, {"LSHFT", NC, SDLK_LSHIFT}},
	{KEY_BACKSLASH, {"\\", '\\', SDLK_BACKSLASH}},
	{KEY_Z, {"Z", 'z', SDLK_z}}, {KEY_X, {"X", 'x', SDLK_x}}, {KEY_C, {"C", 'c', SDLK_c}},
	{KEY_V, {"V", 'v', SDLK_v}}, {KEY_B, {"B", 'b', SDLK_b}}, {KEY_N, {"N", 'n', SDLK_n}},
	{KEY_M, {"M", 'm', SDLK_m}},
	{KEY_COMMA, {",", ',', SDLK_COMMA}},
	{KEY_PERIOD, {".", '.', SDLK_PERIOD}},
	{KEY_SLASH, {"/", '/', SDLK_SLASH}},
	{KEY_RSHIFT, {"RSHFT", NC, SDLK_RSHIFT}},
	{KEY_PADMULTIPLY, {"PAD*", '*', SDLK_KP_MULTIPLY}},
	{KEY_LALT, {"LALT", NC, SDLK_LALT}},
	{KEY_SPACEBAR, {"SPC", ' ', SDLK_SPACE}},
	{KEY_CAPSLOCK, {"CPSLK", NC, SDLK_CAPSLOCK}},
	{KEY_F1, {"F1", NC, SDLK_F1}}, {KEY_F2, {"F2", NC, SDLK_F2}}, {KEY_F3, {"F3", NC, SDLK_F3}},
	{KEY_F4, {"F4", NC, SDLK_F4}}, {KEY_F5, {"F5", NC, SDLK_F5}}, {KEY_F6, {"F6", NC, SDLK_F6}},
	{KEY_F7, {"F7", NC, SDLK_F7}}, {KEY_F8, {"F8", NC, SDLK_F8}}, {KEY_F9, {"F9", NC, SDLK_F9}},
	{KEY_F10, {"F10", NC, SDLK_F10}},
	{KEY_NUMLOCK, {"NMLCK", NC, SDLK_NUMLOCK}},
	{KEY_SCROLLOCK, {"SCLK", NC, SDLK_SCROLLOCK}},
	{KEY_PAD7, {"PAD7", NC, SDLK_KP7}},
	{KEY_PAD8, {"PAD8", NC, SDLK_KP8}},
	{KEY_PAD9, {"PAD9", NC, SDLK_KP9}},
	{KEY_PADMINUS, {"PAD-", NC, SDLK_KP_MINUS}},
	{KEY_PAD4, {"PAD4", NC, SDLK_KP4}},
	{KEY_PAD5, {"PAD5", NC, SDLK_KP5}},
	{KEY_PAD6, {"PAD6", NC, SDLK_KP6}},
	{KEY_PADPLUS, {"PAD+", NC, SDLK_KP_PLUS}},
	{KEY_PAD1, {"PAD1", NC, SDLK_KP1}},
	{KEY_PAD2, {"PAD2", NC, SDLK_KP2}},
	{KEY_PAD3, {"PAD3", NC, SDLK_KP3}},
	{KEY_PAD0, {"PAD0", NC, SDLK_KP0}},
	{KEY_PADPERIOD, {"PAD.", NC, SDLK_KP_PERIOD}},
	{KEY_F11, {"F11", NC, SDLK_F11}},
	{KEY_F12, {"F12", NC, SDLK_F12}},
	{KEY_PAUSE, {"PAUSE", NC, SDLK_PAUSE}},
	{KEY_PADENTER, {"PAD ENTER", NC, SDLK_KP_ENTER}},
	{KEY_RCTRL, {"RCTRL", NC, SDLK_RCTRL}},
	{KEY_LMETA, {"LCMD", NC, SDLK_LMETA}},
	{KEY_RMETA, {"RCMD", NC, SDLK_RMETA}},
	{KEY_PADDIVIDE, {"PAD/", NC, SDLK_KP_DIVIDE}},
	{KEY_PRINT_SCREEN, {"PRSCR", NC, SDLK_PRINT}},
	{KEY_RALT, {"RALT", NC, SDLK_RALT}},
	{KEY_HOME, {"HOME", NC, SDLK_HOME}},
	{KEY_UP, {"UP", NC, SDLK_UP}},
	{KEY_PAGEUP, {"PGUP", NC, SDLK_PAGEUP}},
	{KEY_LEFT, {"LEFT", NC, SDLK_LEFT}},
	{KEY_RIGHT, {"RIGHT", NC, SDLK_RIGHT}},
	{KEY_END, {"END", NC, SDLK_END}},
	{KEY_DOWN, {"DOWN", NC, SDLK_DOWN}},
	{KEY_PAGEDOWN, {"PGDN", NC, SDLK_PAGEDOWN}},
	{KEY_INSERT, {"INS", NC, SDLK_INSERT}},
	{KEY_DELETE, {"DEL", NC, SDLK_DELETE}},
};

// SDL's 96 "world" keys: W0..W51 on rows 98..149, W52..W95 on rows 212..255.
constexpr int WORLD_KEYS = 96;
// The world keys are split because rows 150..211 belong to other keys or stay unused.
constexpr int WORLD_LOW_COUNT = 52;

// Four characters hold the longest name, W95, and its terminating zero.
struct world_key_names {
	char text[WORLD_KEYS][4];
};

constexpr world_key_names make_world_key_names()
{
	world_key_names n{};
	for (int i = 0; i < WORLD_KEYS; ++i) {
		int p = 0;
		n.text[i][p++] = 'W';
		if (i >= 10)
			n.text[i][p++] = static_cast<char>('0' + i / 10);
		n.text[i][p++] = static_cast<char>('0' + i % 10);
		n.text[i][p] = 0;
	}
	return n;
}

// Must be a lasting object, because key_text in the world rows points into it.
constexpr world_key_names world_names = make_world_key_names();

constexpr int world_key_row(int i)
{
	// Index 51 gives row 149, index 52 jumps to row 212, and index 95 gives 255, the last row.
	return i < WORLD_LOW_COUNT ? KEY_W0 + i : KEY_W52 + (i - WORLD_LOW_COUNT);
}

constexpr std::array<key_props, KEY_COUNT> make_key_properties()
{
	std::array<key_props, KEY_COUNT> t{};
	// Unused rows need -1, not 0: SDLK_UNKNOWN is 0, and key_find_sym would otherwise find an
	// unused row for it.
	for (key_props &row : t)
		row = {"", NC, -1};
	for (const named_key &k : named_keys)
		t[k.number] = k.props;
	for (int i = 0; i < WORLD_KEYS; ++i)
		t[world_key_row(i)] = {world_names.text[i], NC, SDLK_WORLD_0 + i};
	return t;
}

} // namespace

const std::array<key_props, KEY_COUNT> key_properties = make_key_properties();

unsigned char keyd_pressed[KEY_COUNT];
int keyd_last_pressed = 0;
fix64 keyd_time_when_last_pressed = 0;
int keyd_repeat = 0;
unsigned char unicode_frame_buffer[KEY_BUFFER_SIZE];

static int Installed = 0;
// Typed characters waiting for key_ascii, oldest first.
static unsigned char char_queue[KEY_BUFFER_SIZE];
static int char_queue_len = 0;

void key_init()
{
	if (Installed)
		return;
	// Set before key_toggle_repeat, which calls key_flush; key_flush calls key_init while this is
	// 0, and the two would call each other without end.
	Installed = 1;
	// Without this SDL leaves keysym.unicode at 0 and queue_typed_char would drop every character.
	SDL_EnableUNICODE(1);
	key_toggle_repeat(1);
	keyd_time_when_last_pressed = timer_query();
	key_flush();
}

void key_close()
{
	Installed = 0;
}

void key_flush()
{
	if (!Installed)
		key_init();
	// Only the frame buffer is emptied; characters already in char_queue can still be read by
	// key_ascii.
	key_clear_frame_buffer();
	int numkeys = 0;
	const Uint8 *sdl_state = SDL_GetKeyState(&numkeys);
	for (int k = 0; k < KEY_COUNT; ++k) {
		int sym = key_properties[k].sym;
		// A lock key follows SDL's current state instead of being released, so a lock that is on
		// survives the flush. With CtrlNoStickyKeys set it is cleared like the other keys.
		bool lock_on = key_ismodlck(k) == 2 && !GameArg.CtrlNoStickyKeys && sdl_state && sym >= 0 &&
		               sym < numkeys && sdl_state[sym];
		keyd_pressed[k] = lock_on ? 1 : 0;
	}
}

void key_toggle_repeat(int on)
{
	if (on) {
		// The first repeat comes after 400 ms, then one every 50 ms. SDL returns 0 on success; on
		// failure keyd_repeat keeps its old value.
		if (SDL_EnableKeyRepeat(400, 50) == 0)
			keyd_repeat = 1;
	} else {
		SDL_EnableKeyRepeat(0, 0);
		keyd_repeat = 0;
	}
	// Keys held across the switch count as released from here on.
	key_flush();
}

void key_clear_frame_buffer()
{
	std::memset(unicode_frame_buffer, 0, sizeof unicode_frame_buffer);
}

int key_ascii()
{
	int moved = 0;
	// Moves as many characters as fit. With 14 queued and 3 pending, two move and the third slides
	// to slot 0 of the frame buffer for the next call.
	while (moved < KEY_BUFFER_SIZE && unicode_frame_buffer[moved] && char_queue_len < KEY_BUFFER_SIZE)
		char_queue[char_queue_len++] = unicode_frame_buffer[moved++];
	if (moved) {
		// What did not fit stays pending, first in line.
		std::memmove(unicode_frame_buffer, unicode_frame_buffer + moved, KEY_BUFFER_SIZE - moved);
		std::memset(unicode_frame_buffer + KEY_BUFFER_SIZE - moved, 0, moved);
	}
	if (!char_queue_len)
		return KEY_NO_CHAR;
	int c = char_queue[0];
	--char_queue_len;
	std::memmove(char_queue, char_queue + 1, char_queue_len);
	return c;
}

// key_flush relies on 2 to pick out the lock keys; key_handler takes any nonzero result as a key
// that must not repeat.
int key_ismodlck(int keynum)
{
	switch (keynum) {
	case KEY_LCTRL:
	case KEY_LSHIFT:
	case KEY_RSHIFT:
	case KEY_LALT:
	case KEY_RCTRL:
	case KEY_LMETA:
	case KEY_RMETA:
	case KEY_RALT:
		return 1;
	case KEY_CAPSLOCK:
	case KEY_NUMLOCK:
	case KEY_SCROLLOCK:
		return 2;
	default:
		return 0;
	}
}

int key_find_sym(int sym)
{
	// Row 0 is left out, which keeps 0 free to mean not found.
	for (int k = KEY_COUNT - 1; k > 0; --k)
		if (key_properties[k].sym == sym)
			return k;
	return 0;
}

int event_key_get(const event_record *event)
{
	return event->keycode;
}

int event_key_get_raw(const event_record *event)
{
	return event->keycode & ~KEY_MODIFIER_FLAGS;
}

static void queue_typed_char(int c)
{
	// Leaves out control characters, 0 (a free slot) and 255 (KEY_NO_CHAR). SDL's value is 16 bits
	// wide, so characters beyond 254 are dropped rather than cut down to a byte.
	if (c < 32 || c > 254)
		return;
	// The first zero marks the end of the typed text; when all 16 slots are taken the character is
	// lost.
	for (unsigned char &slot : unicode_frame_buffer)
		if (!slot) {
			slot = static_cast<unsigned char>(c);
			return;
		}
}

void key_handler(const SDL_KeyboardEvent *event)
{
	bool press = event->type == SDL_KEYDOWN;
	// Comes before the row lookup, so a key without a row can still type its character.
	if (press)
		queue_typed_char(event->keysym.unicode);

	int keynum = key_find_sym(event->keysym.sym);
	if (!keynum)
		return;

	// An event that changes nothing is dropped when repeat is off, and for modifier and lock keys
	// even when it is on. With repeat on, the release of an ordinary key that key_flush has
	// already cleared still goes out.
	if (keyd_pressed[keynum] == (press ? 1 : 0) && (!keyd_repeat || key_ismodlck(keynum)))
		return;

	if (press)
		keyd_last_pressed = keynum;
	keyd_pressed[keynum] = press ? 1 : 0;

	// Flags are read after the key's own state is stored, so pressing left shift sends 0x12A (42
	// with KEY_SHIFTED), while releasing it sends plain 0x2A unless right shift is held.
	int keycode = keynum;
	if (keyd_pressed[KEY_LSHIFT] || keyd_pressed[KEY_RSHIFT])
		keycode |= KEY_SHIFTED;
	if (keyd_pressed[KEY_LALT] || keyd_pressed[KEY_RALT])
		keycode |= KEY_ALTED;
	if (keyd_pressed[KEY_LCTRL] || keyd_pressed[KEY_RCTRL])
		keycode |= KEY_CTRLED;
	// Delete acts as a modifier too: while it is held, other keys carry KEY_DEBUGGED.
	if (keyd_pressed[KEY_DELETE])
		keycode |= KEY_DEBUGGED;
	if (keyd_pressed[KEY_LMETA] || keyd_pressed[KEY_RMETA])
		keycode |= KEY_METAED;

	event_record out{};
	out.type = press ? EVENT_KEY_COMMAND : EVENT_KEY_RELEASE;
	out.keycode = keycode;
	con_printf(CON_DEBUG, "Sending event %s: %s %s %s %s %s %s\n", event_type_name(out.type),
	           (keycode & KEY_METAED) ? "META" : "", (keycode & KEY_DEBUGGED) ? "DEBUG" : "",
	           (keycode & KEY_CTRLED) ? "CTRL" : "", (keycode & KEY_ALTED) ? "ALT" : "",
	           (keycode & KEY_SHIFTED) ? "SHIFT" : "", key_properties[keynum].key_text);
	event_send(out);
}
