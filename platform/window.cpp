/*
 * Keeps windows in a doubly linked list from oldest to newest and sends activation events as the
 * newest visible one changes. Creation, selection and visibility changes update the list or the
 * flag before sending, so handlers see the new state. Closing asks the handler first and unlinks
 * the window only if it does not refuse. Handlers run inside these calls and may close windows,
 * which is why references are checked after them.
 */
#include "platform/window.h"

#include <cstdlib>

#include "graphics/font.h"
#include "util/console.h"

static window *FirstWindow = nullptr;
static window *FrontWindow = nullptr;
static uint64_t last_serial = 0;

int Quitting = 0;

constexpr int MAX_HIDDEN = 15;
static window_ref hidden_windows[MAX_HIDDEN];
static int num_hidden = 0;

int window_send_logged(window *wind, event_type type)
{
	con_printf(CON_DEBUG, "Sending event %s to window of dimensions %dx%d\n", event_type_name(type),
	           wind->w_canv.cv_bitmap.bm_w, wind->w_canv.cv_bitmap.bm_h);
	event_record event{};
	event.type = type;
	return window_send_event(wind, event);
}

// A window's canvas keeps its font across mode changes, which reload every font: a closed one
// must not stay named.
static void forget_font(const grs_font *font)
{
	for (window *w = FirstWindow; w; w = w->next)
		if (w->w_canv.cv_font == font)
			w->w_canv.cv_font = nullptr;
}

window *window_create(grs_canvas *src, int x, int y, int w, int h, window_handler handler, void *data)
{
	font_hooks.font_closed = forget_font;
	auto *wind = static_cast<window *>(std::calloc(1, sizeof(window)));
	if (!wind)
		return nullptr;
	// Taken before linking, because afterwards the new visible window would itself be the front.
	window *prev_front = window_get_front();
	if (src)
		gr_init_sub_canvas(&wind->w_canv, src, x, y, w, h);
	else
		gr_init_canvas(&wind->w_canv, nullptr, BM_OGL, w, h);
	wind->w_callback = handler;
	wind->w_visible = 1;
	wind->w_modal = 1;
	wind->data = data;
	// Serials start at 1, so the 0 in a null reference matches no window.
	wind->w_serial = ++last_serial;

	if (!FirstWindow)
		FirstWindow = wind;
	wind->prev = FrontWindow;
	if (FrontWindow)
		FrontWindow->next = wind;
	wind->next = nullptr;
	FrontWindow = wind;

	if (prev_front)
		window_send_logged(prev_front, EVENT_WINDOW_DEACTIVATED);
	window_send_logged(wind, EVENT_WINDOW_ACTIVATED);
	return wind;
}

int window_close(window *wind)
{
	if (wind == window_get_front())
		window_send_logged(wind, EVENT_WINDOW_DEACTIVATED);

	con_printf(CON_DEBUG, "Sending event EVENT_WINDOW_CLOSE to window of dimensions %dx%d\n",
	           wind->w_canv.cv_bitmap.bm_w, wind->w_canv.cv_bitmap.bm_h);
	event_record close_event{};
	close_event.type = EVENT_WINDOW_CLOSE;
	// The reference is taken before the call because the handler may free the window. A nonzero
	// answer refuses the close; if the window still exists and is in front, it is activated again
	// to undo the deactivation above.
	const window_ref ref = window_get_ref(wind);
	if (window_send_event(wind, close_event)) {
		if (window_exists(ref) && wind == window_get_front())
			window_send_logged(wind, EVENT_WINDOW_ACTIVATED);
		return 0;
	}

	if (wind == FrontWindow)
		FrontWindow = wind->prev;
	if (wind == FirstWindow)
		FirstWindow = wind->next;
	if (wind->next)
		wind->next->prev = wind->prev;
	if (wind->prev)
		wind->prev->next = wind->next;

	if (window *front = window_get_front())
		window_send_logged(front, EVENT_WINDOW_ACTIVATED);

	// Drawing after the close must not reach the freed canvas.
	if (grd_curcanv == &wind->w_canv)
		gr_set_current_canvas(nullptr);
	// The callback is copied out because it lives in the memory about to be freed.
	window_handler handler = wind->w_callback;
	std::free(wind);

	// The window is gone: the handler may only act globally now.
	event_record closed{};
	closed.type = EVENT_WINDOW_CLOSED;
	handler(nullptr, &closed, nullptr);
	return 1;
}

int window_exists(const window *wind)
{
	for (window *w = FirstWindow; w; w = w->next)
		if (w == wind)
			return 1;
	return 0;
}

window_ref window_get_ref(window *wind)
{
	return {wind, wind ? wind->w_serial : 0};
}

// Addresses are compared before anything is read, so a stale pointer is never dereferenced. A new
// window at the same address then fails on its serial.
int window_exists(const window_ref &ref)
{
	for (window *w = FirstWindow; w; w = w->next)
		if (w == ref.wind)
			return w->w_serial == ref.serial;
	return 0;
}

window *window_get_front()
{
	for (window *w = FrontWindow; w; w = w->prev)
		if (w->w_visible)
			return w;
	return nullptr;
}

window *window_get_first()
{
	return FirstWindow;
}

window *window_get_next(window *wind)
{
	return wind->next;
}

window *window_get_prev(window *wind)
{
	return wind->prev;
}

void window_select(window *wind)
{
	if (wind == FrontWindow)
		return;
	// The old front must be found before the relinking changes the order.
	window *prev_front = window_get_front();
	// Unlink, then link as the newest.
	if (wind == FirstWindow)
		FirstWindow = wind->next;
	if (wind->next)
		wind->next->prev = wind->prev;
	if (wind->prev)
		wind->prev->next = wind->next;
	// The old links may be overwritten only now, after the neighbours have been joined through
	// them. FrontWindow is still another window, since the early return handled the newest one.
	wind->prev = FrontWindow;
	wind->next = nullptr;
	if (FrontWindow)
		FrontWindow->next = wind;
	FrontWindow = wind;
	if (!FirstWindow)
		FirstWindow = wind;
	// A hidden window is moved without events, since it cannot become the front.
	if (wind->w_visible) {
		if (prev_front)
			window_send_logged(prev_front, EVENT_WINDOW_DEACTIVATED);
		window_send_logged(wind, EVENT_WINDOW_ACTIVATED);
	}
}

void window_set_visible(window *wind, int visible)
{
	window *old_front = window_get_front();
	wind->w_visible = visible;
	window *new_front = window_get_front();
	// With B newer than A, hiding B deactivates B and activates A, while hiding A leaves the front
	// alone and sends nothing.
	if (old_front != new_front) {
		if (old_front)
			window_send_logged(old_front, EVENT_WINDOW_DEACTIVATED);
		if (new_front)
			window_send_logged(new_front, EVENT_WINDOW_ACTIVATED);
	}
}

int window_is_visible(const window *wind)
{
	return wind->w_visible;
}

void window_set_modal(window *wind, int modal)
{
	wind->w_modal = modal;
}

int window_is_modal(const window *wind)
{
	return wind->w_modal;
}

grs_canvas *window_get_canvas(window *wind)
{
	return &wind->w_canv;
}

int window_send_event(window *wind, const event_record &event)
{
	return wind->w_callback(wind, &event, wind->data);
}

void window_update_canvases()
{
	for (window *w = FirstWindow; w; w = w->next) {
		grs_bitmap *parent = w->w_canv.cv_bitmap.bm_parent;
		if (!parent)
			continue;
		grs_bitmap &bm = w->w_canv.cv_bitmap;
		// The subtraction gives the offset inside the parent: a bitmap at 110 in a parent at 100
		// is set up again at 10.
		gr_init_sub_bitmap(&bm, parent, bm.bm_x - parent->bm_x, bm.bm_y - parent->bm_y, bm.bm_w, bm.bm_h);
	}
}

int hide_menus()
{
	if (num_hidden)
		return 0;
	// Hiding the front window exposes the next visible one, so asking for the front again moves
	// the loop on.
	for (window *w = window_get_front(); w && num_hidden < MAX_HIDDEN; w = window_get_front()) {
		// Recorded before hiding, because the events sent by hiding may lead a handler to close
		// the window.
		hidden_windows[num_hidden++] = window_get_ref(w);
		window_set_visible(w, 0);
	}
	return 1;
}

// The recorded order limits the events: if nothing else is visible and B is newer than A, B is
// shown and activated first, then A returns behind it silently.
void show_menus()
{
	// Front first: the last hidden was the oldest.
	for (int i = 0; i < num_hidden; ++i)
		if (window_exists(hidden_windows[i]))
			window_set_visible(hidden_windows[i].wind, 1);
	num_hidden = 0;
}
