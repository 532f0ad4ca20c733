/*
 * Opens the SDL joysticks and turns their axis, button and hat events into the program's own
 * events. joy_init gives each opened joystick a slot in SDL_Joysticks, whose maps lead from device
 * numbers to flat indexes in Joystick and the name arrays. A handler finds the slot by SDL device
 * index, maps the number, stores the new state and then sends the event, so a receiver already
 * sees that state in Joystick. Before joy_init and after joy_close no slot is in use and the
 * handlers drop what they get.
 */
#include "platform/joy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/event.h"
#include "util/console.h"
#include "util/error.h"
#include "util/strutil.h"

joystick_state Joystick;
int joy_num_axes = 0;
char *joyaxis_text[JOY_MAX_AXES];
char *joybutton_text[JOY_MAX_BUTTONS];

namespace {

struct sdl_joystick {
	SDL_Joystick *handle;
	int n_axes, n_buttons, n_hats;
	int hat_map[MAX_HATS_PER_JOYSTICK];         // the first of the hat's four flat buttons
	int axis_map[MAX_AXES_PER_JOYSTICK];
	int button_map[MAX_BUTTONS_PER_JOYSTICK];
};

// Filled without gaps: the first num_joysticks slots are open, and a failed open leaves its slot
// for the next device.
sdl_joystick SDL_Joysticks[MAX_JOYSTICKS];
int num_joysticks = 0;

// The game font's arrow glyphs, one per hat direction: up, right, down, left.
constexpr char hat_glyphs[4] = {'\202', '\177', '\200', '\201'};

int capped(int count, int limit, const char *what)
{
	if (count > limit) {
		Warning("sdl-joystick: found %d %s, only %d supported.\n", count, what, limit);
		return limit;
	}
	return count;
}

// The copy is released with std::free in joy_close.
char *joy_name(const char *fmt, int joystick, int number)
{
	char name[32];
	std::snprintf(name, sizeof name, fmt, joystick, number);
	return d_strdup(name);
}

// Flat buttons run out before eight joysticks with every button and hat they may have: the
// rest get no flat number (-1) and send nothing.
int next_button()
{
	return Joystick.n_buttons < JOY_MAX_BUTTONS ? Joystick.n_buttons++ : -1;
}

void send_button_event(event_type type, int button)
{
	con_printf(CON_DEBUG, "Sending event %s, button %d\n", event_type_name(type), button);
	event_record event{};
	event.type = type;
	event.button = button;
	event_send(event);
}

void open_joystick(int index)
{
	sdl_joystick &joy = SDL_Joysticks[num_joysticks];
	joy.handle = SDL_JoystickOpen(index);
	if (!joy.handle) {
		con_printf(CON_NORMAL, "sdl-joystick: initialization failed!\n");
		return;
	}
	// Names count SDL's devices, not slots: if device 0 fails to open, device 1 takes slot 0 but
	// is still called J2.
	const int number = index + 1;
	joy.n_axes = capped(SDL_JoystickNumAxes(joy.handle), MAX_AXES_PER_JOYSTICK, "axes");
	joy.n_buttons = capped(SDL_JoystickNumButtons(joy.handle), MAX_BUTTONS_PER_JOYSTICK, "buttons");
	joy.n_hats = capped(SDL_JoystickNumHats(joy.handle), MAX_HATS_PER_JOYSTICK, "hats");
	con_printf(CON_NORMAL, "sdl-joystick: %d axes\n", joy.n_axes);
	con_printf(CON_NORMAL, "sdl-joystick: %d buttons\n", joy.n_buttons);
	con_printf(CON_NORMAL, "sdl-joystick: %d hats\n", joy.n_hats);

	for (int a = 0; a < joy.n_axes; ++a) {
		// Eight joysticks of 128 axes fill the flat range exactly.
		const int flat = Joystick.n_axes++;
		joy.axis_map[a] = flat;
		joyaxis_text[flat] = joy_name("J%d A%d", number, a + 1);
	}
	for (int b = 0; b < joy.n_buttons; ++b) {
		const int flat = next_button();
		joy.button_map[b] = flat;
		if (flat >= 0)
			joybutton_text[flat] = joy_name("J%d B%d", number, b + 1);
	}
	for (int h = 0; h < joy.n_hats; ++h) {
		// A hat gets four consecutive buttons or none. With 1024 flat buttons, a hat arriving at
		// 1020 takes 1020..1023; one arriving at 1021 is mapped to -1 and ignored.
		joy.hat_map[h] = Joystick.n_buttons + 4 <= JOY_MAX_BUTTONS ? Joystick.n_buttons : -1;
		if (joy.hat_map[h] < 0)
			continue;
		// The glyph order must match direction_bits in joy_hat_handler, or the names would show
		// the wrong directions.
		for (char glyph : hat_glyphs) {
			char name[32];
			std::snprintf(name, sizeof name, "J%d H%d%c", number, h + 1, glyph);
			joybutton_text[next_button()] = d_strdup(name);
		}
	}
	++num_joysticks;
}

} // namespace

void joy_init()
{
	if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) {
		con_printf(CON_NORMAL, "sdl-joystick: initialisation failed: %s.", SDL_GetError());
		return;
	}
	// Old name pointers are cleared here without being freed, so joy_close must come before a
	// second joy_init.
	std::memset(&Joystick, 0, sizeof Joystick);
	std::memset(joyaxis_text, 0, sizeof joyaxis_text);
	std::memset(joybutton_text, 0, sizeof joybutton_text);
	num_joysticks = 0;

	const int n = SDL_NumJoysticks();
	con_printf(CON_NORMAL, "sdl-joystick: found %d joysticks\n", n);
	for (int i = 0; i < n && num_joysticks < MAX_JOYSTICKS; ++i) {
		const char *name = SDL_JoystickName(i);
		con_printf(CON_NORMAL, "sdl-joystick %d: %s\n", i, name ? name : "");
		open_joystick(i);
		con_printf(CON_NORMAL, "sdl-joystick: %d axes (total)\n", Joystick.n_axes);
		con_printf(CON_NORMAL, "sdl-joystick: %d buttons (total)\n", Joystick.n_buttons);
	}
	joy_num_axes = Joystick.n_axes;
}

void joy_close()
{
	for (int i = 0; i < num_joysticks; ++i)
		SDL_JoystickClose(SDL_Joysticks[i].handle);
	// With no slots left, find_joystick matches nothing and later events are dropped.
	num_joysticks = 0;
	while (Joystick.n_axes > 0) {
		--Joystick.n_axes;
		std::free(joyaxis_text[Joystick.n_axes]);
		joyaxis_text[Joystick.n_axes] = nullptr;
	}
	while (Joystick.n_buttons > 0) {
		--Joystick.n_buttons;
		std::free(joybutton_text[Joystick.n_buttons]);
		joybutton_text[Joystick.n_buttons] = nullptr;
	}
	joy_num_axes = 0;
}

void joy_flush()
{
	if (!num_joysticks)
		return;
	// Axis values stay. A hat direction still held is sent as a new press at the hat's next event,
	// since its stored state is now 0.
	std::memset(Joystick.button_state, 0, sizeof Joystick.button_state);
}

// SDL numbers joysticks by device; ours are numbered in the order they opened.
static sdl_joystick *find_joystick(int which)
{
	for (int i = 0; i < num_joysticks; ++i)
		if (SDL_JoystickIndex(SDL_Joysticks[i].handle) == which)
			return &SDL_Joysticks[i];
	return nullptr;
}

int joy_axis_handler(const SDL_JoyAxisEvent *event)
{
	const sdl_joystick *joy = find_joystick(event->which);
	// Numbers past the capped count have no entry in axis_map, so they must be turned away before
	// the lookup.
	if (!joy || event->axis >= joy->n_axes)
		return 0;
	const int axis = joy->axis_map[event->axis];
	// Brings SDL's 16-bit range to -128..127, rounding toward zero: 300 and 500 both give 1, so
	// going from one to the other sends nothing, and -255..255 all count as centred.
	const int value = event->value / 256;
	if (Joystick.axis_value[axis] == value)
		return 0;
	Joystick.axis_value[axis] = value;
	con_printf(CON_DEBUG, "Sending event EVENT_JOYSTICK_MOVED, axis: %d, value: %d\n", axis, value);
	event_record ev{};
	ev.type = EVENT_JOYSTICK_MOVED;
	ev.joy.axis = axis;
	ev.joy.value = value;
	event_send(ev);
	return 1;
}

void joy_button_handler(const SDL_JoyButtonEvent *event)
{
	const sdl_joystick *joy = find_joystick(event->which);
	if (!joy || event->button >= joy->n_buttons)
		return;
	const int button = joy->button_map[event->button];
	if (button < 0)
		return;
	Joystick.button_state[button] = event->state;
	send_button_event(event->type == SDL_JOYBUTTONDOWN ? EVENT_JOYSTICK_BUTTON_DOWN : EVENT_JOYSTICK_BUTTON_UP, button);
}

void joy_hat_handler(const SDL_JoyHatEvent *event)
{
	const sdl_joystick *joy = find_joystick(event->which);
	if (!joy || event->hat >= joy->n_hats || joy->hat_map[event->hat] < 0)
		return;
	const int first = joy->hat_map[event->hat];
	static constexpr int direction_bits[4] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT};
	// All four directions are stored before the first event goes out, so no receiver sees a
	// half-updated hat. Going from up to up-right leaves button first alone and sends one press,
	// for first + 1.
	for (int d = 0; d < 4; ++d) {
		const int b = first + d;
		Joystick.button_last_state[b] = Joystick.button_state[b];
		Joystick.button_state[b] = (event->value & direction_bits[d]) ? 1 : 0;
	}
	for (int d = 0; d < 4; ++d) {
		const int b = first + d;
		if (Joystick.button_last_state[b] && !Joystick.button_state[b])
			send_button_event(EVENT_JOYSTICK_BUTTON_UP, b);
		else if (!Joystick.button_last_state[b] && Joystick.button_state[b])
			send_button_event(EVENT_JOYSTICK_BUTTON_DOWN, b);
	}
}

void event_joystick_get_axis(const event_record *event, int *axis, int *value)
{
	*axis = event->joy.axis;
	*value = event->joy.value;
}

int event_joystick_get_button(const event_record *event)
{
	// Reads the field send_button_event fills; in an axis event it has no meaning.
	return event->button;
}
