#pragma once
// The window stack: every screen is a window. FirstWindow is the oldest, FrontWindow the newest;
// the front window is the newest visible one.
// Window events go out through the event module, whose pass draws the windows.
#include <cstdint>

#include "graphics/gr.h"
#include "platform/event.h"

struct window;
using window_handler = int (*)(window *wind, const event_record *event, void *data);

struct window {
	grs_canvas w_canv;  // first, so a window is also its canvas
	window_handler w_callback;
	int w_visible;
	int w_modal;
	void *data;
	window *prev;  // older
	window *next;  // newer
	uint64_t w_serial;  // never reused: tells this window from a later one at the same address
};

// A window as a caller keeps it across passes or across a handler call that may close it: its
// address and its serial number, so a new window at the freed address is not taken for it.
struct window_ref {
	window *wind = nullptr;
	uint64_t serial = 0;
};

window *window_create(grs_canvas *src, int x, int y, int w, int h, window_handler handler, void *data);
int window_close(window *wind);
// 1 while the pointer is linked in the stack. Only for a pointer that cannot have been freed
// since it was taken; a kept window is checked through its window_ref.
int window_exists(const window *wind);
window_ref window_get_ref(window *wind);
// 1 while the window the reference was taken from is still open.
int window_exists(const window_ref &ref);
window *window_get_front();
window *window_get_first();
window *window_get_next(window *wind);
window *window_get_prev(window *wind);
void window_select(window *wind);
void window_set_visible(window *wind, int visible);
int window_is_visible(const window *wind);
void window_set_modal(window *wind, int modal);
int window_is_modal(const window *wind);
grs_canvas *window_get_canvas(window *wind);
int window_send_event(window *wind, const event_record &event);
// Sends a window event that carries no more than its type, logged as every window event is.
int window_send_logged(window *wind, event_type type);
void window_update_canvases();

// 1 while the program closes its windows one by one.
extern int Quitting;

// Hides every window (up to 15, front first) under a game or a movie that takes the screen: 1,
// or 0 when windows are hidden already.
int hide_menus();
// Shows again the hidden windows that still exist.
void show_menus();
