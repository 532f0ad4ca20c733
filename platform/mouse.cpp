/*
 * Turns SDL mouse events into the program's events and keeps button states, a running position and
 * the motion not yet read. The button and motion handlers update Mouse before sending, so
 * receivers can query it during the event. mouse_cursor_autohide is meant to run once per poll: it
 * shows or hides the cursor by the time of last activity and also samples the pointer, which
 * note_grab_state needs to tell whether a new grab pulled the pointer in from outside.
 */
#include "platform/mouse.h"

#include <array>
#include <cstdint>

#include "platform/event.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/console.h"

namespace {

// The deltas add up until mouse_get_delta takes them, while x, y and z run on; cursor_time is the
// time of the last button event or accepted motion.
struct mouse_info {
	std::array<uint8_t, MOUSE_MAX_BUTTONS> button_state;
	std::array<fix64, MOUSE_MAX_BUTTONS> time_lastpressed;
	int delta_x, delta_y, delta_z;
	int old_delta_x, old_delta_y;
	int x, y, z;
	int cursor_enabled;
	fix64 cursor_time;
};

constexpr fix64 DOUBLE_CLICK_TIME = 0x3333;
constexpr fix64 CURSOR_IDLE_TIME = 0x20000;
constexpr fix64 CURSOR_SHOW_DELAY = 0x8000;
// A button never pressed: no first press may count as the second of a double click.
constexpr fix64 NEVER_PRESSED = INT64_MIN / 2;

mouse_info Mouse;
fix64 cursor_hidden_time = 0;

// A grab that pulls the pointer in from outside the window makes SDL report the pull as motion:
// once at once and once more with the first real movement, each time as the distance from where
// SDL last saw the pointer. Nobody moved the mouse, so those motions are dropped.
struct grab_settling {
	bool grabbed;
	bool active;
	int from_x, from_y;
};
grab_settling settle;

// Where the pointer was at the end of the last poll. SDL's grab handles the pointer's entry
// itself, so by the time the grab is noticed here SDL already counts the pointer as inside.
struct pointer_sample {
	bool in_window;
	int x, y;
};
pointer_sample before_grab;

void sample_pointer()
{
	before_grab.in_window = SDL_GetAppState() & SDL_APPMOUSEFOCUS;
	SDL_GetMouseState(&before_grab.x, &before_grab.y);
}

void note_grab_state()
{
	bool grabbed = SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON;
	// Acts only on the change from free to grabbed, so later calls during the same grab do not
	// restart the settling.
	if (grabbed && !settle.grabbed) {
		settle.active = !before_grab.in_window;
		settle.from_x = before_grab.x;
		settle.from_y = before_grab.y;
	} else if (!grabbed) {
		settle.active = false;
	}
	settle.grabbed = grabbed;
}

bool is_grab_jump(const SDL_MouseMotionEvent &m)
{
	note_grab_state();
	if (!settle.active)
		return false;
	// With the pointer last seen at 10,20, a motion to 300,200 reported as 290,180 is a pull and
	// is dropped. A later motion to 305,202 reported as 3,1 does not fit, so it ends the settling
	// and counts as real.
	if (m.xrel == m.x - settle.from_x && m.yrel == m.y - settle.from_y)
		return true;
	settle.active = false;
	return false;
}

// SDL's buttons 1..16 to ours; -1 for buttons we have no number for.
int map_button(int sdl_button)
{
	// SDL numbers middle 2 and right 3, the reverse of our order, hence the table. Buttons 6..16
	// just shift down by one.
	static constexpr int low[] = {MBTN_LEFT, MBTN_MIDDLE, MBTN_RIGHT, MBTN_Z_UP, MBTN_Z_DOWN};
	if (sdl_button >= 1 && sdl_button <= 5)
		return low[sdl_button - 1];
	if (sdl_button >= 6 && sdl_button <= MOUSE_MAX_BUTTONS)
		return sdl_button - 1;
	return -1;
}

void send_moved(int dx, int dy, int dz)
{
	event_record ev{};
	ev.type = EVENT_MOUSE_MOVED;
	ev.mouse.dx = static_cast<int16_t>(dx);
	ev.mouse.dy = static_cast<int16_t>(dy);
	ev.mouse.dz = static_cast<int16_t>(dz);
	event_send(ev);
}

} // namespace

void mouse_init()
{
	Mouse = mouse_info{};
	// Zero would not do: a first click while timer_query is still within DOUBLE_CLICK_TIME would
	// pass as a double. Half of INT64_MIN keeps the subtraction from overflowing.
	Mouse.time_lastpressed.fill(NEVER_PRESSED);
	cursor_hidden_time = 0;
	settle = grab_settling{};
	before_grab = pointer_sample{};
}

void mouse_close()
{
	SDL_ShowCursor(SDL_ENABLE);
}

void mouse_flush()
{
	Mouse.button_state.fill(0);
	Mouse.delta_x = Mouse.delta_y = Mouse.delta_z = 0;
	Mouse.old_delta_x = Mouse.old_delta_y = 0;
	Mouse.x = Mouse.y = Mouse.z = 0;
	// Motion only adds relative steps to x and y; here they are matched to SDL's own position
	// again.
	SDL_GetMouseState(&Mouse.x, &Mouse.y);
}

void mouse_get_pos(int *x, int *y, int *z)
{
	*x = Mouse.x;
	*y = Mouse.y;
	*z = Mouse.z;
}

int mouse_in_window(window *wind)
{
	const grs_bitmap &bm = window_get_canvas(wind)->cv_bitmap;
	// Both edges are inclusive: bm_x 100 with bm_w 50 accepts 100..149.
	return Mouse.x >= bm.bm_x && Mouse.x <= bm.bm_x + bm.bm_w - 1 && Mouse.y >= bm.bm_y &&
	       Mouse.y <= bm.bm_y + bm.bm_h - 1;
}

void mouse_get_delta(int *dx, int *dy, int *dz)
{
	*dx = Mouse.delta_x;
	*dy = Mouse.delta_y;
	*dz = Mouse.delta_z;
	Mouse.old_delta_x = Mouse.delta_x;
	Mouse.old_delta_y = Mouse.delta_y;
	// Reading uses the motion up, so a second caller before the next motion gets zeros.
	Mouse.delta_x = Mouse.delta_y = Mouse.delta_z = 0;
}

int mouse_get_btns()
{
	int mask = 0;
	for (int b = 0; b < MOUSE_MAX_BUTTONS; ++b)
		if (Mouse.button_state[b])
			mask |= 1 << b;
	return mask;
}

int event_mouse_get_button(const event_record *event)
{
	return event->button;
}

void event_mouse_get_delta(const event_record *event, int *dx, int *dy, int *dz)
{
	*dx = event->mouse.dx;
	*dy = event->mouse.dy;
	*dz = event->mouse.dz;
}

void mouse_toggle_cursor(int activate)
{
	// Enabling only sets the flag; the cursor itself appears at a later mouse_cursor_autohide.
	Mouse.cursor_enabled = activate && !GameArg.CtrlNoMouse;
	if (!Mouse.cursor_enabled)
		SDL_ShowCursor(SDL_DISABLE);
	note_grab_state();
}

void mouse_cursor_autohide()
{
	// Sampled before the early return, since the position is needed even while the cursor is
	// disabled.
	sample_pointer();
	bool shown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
	if (!Mouse.cursor_enabled) {
		if (shown)
			SDL_ShowCursor(SDL_DISABLE);
		return;
	}
	fix64 now = timer_query();
	bool idle = now - Mouse.cursor_time > CURSOR_IDLE_TIME;
	// A cursor just hidden stays hidden for CURSOR_SHOW_DELAY, even if the mouse moves at once.
	if (!idle && now - cursor_hidden_time > CURSOR_SHOW_DELAY && !shown) {
		SDL_ShowCursor(SDL_ENABLE);
	} else if (idle && shown) {
		SDL_ShowCursor(SDL_DISABLE);
		cursor_hidden_time = now;
	}
}

void mouse_button_handler(const SDL_MouseButtonEvent *event)
{
	if (GameArg.CtrlNoMouse)
		return;
	int button = map_button(event->button);
	if (button < 0)
		return;
	fix64 now = timer_query();
	Mouse.cursor_time = now;

	bool press = event->type == SDL_MOUSEBUTTONDOWN;
	if (press) {
		Mouse.button_state[button] = 1;
		// A wheel step arrives as a button press, so it sends a movement event first and then the
		// button event.
		if (button == MBTN_Z_UP || button == MBTN_Z_DOWN) {
			int dz = button == MBTN_Z_UP ? MOUSE_WHEEL_STEP : -MOUSE_WHEEL_STEP;
			Mouse.delta_z += dz;
			Mouse.z += dz;
			send_moved(0, 0, dz);
		}
	} else {
		Mouse.button_state[button] = 0;
	}

	event_record ev{};
	ev.type = press ? EVENT_MOUSE_BUTTON_DOWN : EVENT_MOUSE_BUTTON_UP;
	ev.button = button;
	con_printf(CON_DEBUG, "Sending event %s, button %d, coords %d,%d,%d\n", event_type_name(ev.type), button,
	           Mouse.x, Mouse.y, Mouse.z);
	event_send(ev);

	if (!press)
		return;
	// A receiver of the press may have called mouse_flush; the button then reads as released and
	// no double click follows.
	if (Mouse.button_state[button] && now - Mouse.time_lastpressed[button] <= DOUBLE_CLICK_TIME) {
		ev.type = EVENT_MOUSE_DOUBLE_CLICKED;
		con_printf(CON_DEBUG, "Sending event EVENT_MOUSE_DOUBLE_CLICKED, button %d, coords %d,%d\n", button,
		           Mouse.x, Mouse.y);
		event_send(ev);
	}
	// Stored after a double click as well, so a quick third press sends another one.
	Mouse.time_lastpressed[button] = now;
}

void mouse_motion_handler(const SDL_MouseMotionEvent *event)
{
	if (GameArg.CtrlNoMouse)
		return;
	// Checked before cursor_time is set, so a pull by the grab neither moves the position nor
	// wakes the cursor.
	if (is_grab_jump(*event))
		return;
	Mouse.cursor_time = timer_query();
	Mouse.x += event->xrel;
	Mouse.y += event->yrel;
	Mouse.delta_x += event->xrel;
	Mouse.delta_y += event->yrel;
	Mouse.old_delta_x = event->xrel;
	Mouse.old_delta_y = event->yrel;
	send_moved(event->xrel, event->yrel, 0);
}
