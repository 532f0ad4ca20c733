#pragma once
// The console window: Shift+Esc slides the newest log lines down over the top of the screen,
// coloured by level; PgUp and PgDn scroll, Shift+Esc slides it back up.
// Opening it flushes the game's pending input: a call up into the game.
#include "math/fix.h"

enum con_window_state {
	CON_STATE_CLOSED = -2,
	CON_STATE_CLOSING = -1,
	CON_STATE_OPENING = 1,
	CON_STATE_OPEN = 2,
};

constexpr int CON_WINDOW_LINES = 18;
// A slide step of a line takes a little over 1/30 s.
constexpr fix CON_SLIDE_STEP = 0x887;
constexpr int CON_SCROLL_LINES = 15;

// The window's state, how many lines it shows, how far the view is scrolled back, and when it
// last slid a line.
extern int con_state;
extern int con_size;
extern int con_scroll_offset;
extern fix64 last_scroll_time;

// Opens the console over the whole screen (nothing more when the window cannot be made, nothing
// at all before there is a screen).
void con_showup();
