#pragma once
// The window stack: every screen is a window. FirstWindow is the oldest, FrontWindow the newest;
// the front window is the newest visible one.
// Window events go out through the event module, whose pass draws the windows.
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
};

window *window_create(grs_canvas *src, int x, int y, int w, int h, window_handler handler, void *data);
int window_close(window *wind);
int window_exists(const window *wind);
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
