/*
 * Runs the real key, mouse, event and window code against made-up input and stores what a 320 by
 * 240 window receives. A test pushes SDL events, calls pass(), which updates the clock before it
 * polls, and compares the stored list with one built by key_ev, button_ev and moved_ev. SDL, the
 * timer, the arguments, the key and mouse state and the window are set up anew for each test, in
 * an order that matters: the clock comes before the code that reads it, and the window comes last.
 */
#pragma once
// Keyboard and mouse tests: SDL under its dummy video driver, a fake millisecond clock, and one
// window on the stack that records the input events reaching it. SDL events are pushed into
// SDL's queue and taken by the real event poll.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/console.h"

struct recorded_event {
	int type;
	int value;  // key code or button
	int dx, dy, dz;
	std::string log;  // the newest log line when the event arrived

	// Leaves log out, so an expected event built with an empty log equals a recorded one; tests
	// that care about the text compare log themselves.
	bool operator==(const recorded_event &o) const
	{
		return type == o.type && value == o.value && dx == o.dx && dy == o.dy && dz == o.dz;
	}
};

// GoogleTest prints events through this operator when a comparison fails.
inline std::ostream &operator<<(std::ostream &os, const recorded_event &e)
{
	return os << event_type_name(e.type) << " " << e.value << " (" << e.dx << "," << e.dy << "," << e.dz << ")";
}

inline recorded_event key_ev(int type, int code)
{
	return {type, code, 0, 0, 0, {}};
}
inline recorded_event button_ev(int type, int button)
{
	return {type, button, 0, 0, 0, {}};
}
inline recorded_event moved_ev(int dx, int dy, int dz)
{
	return {EVENT_MOUSE_MOVED, 0, dx, dy, dz, {}};
}

class input_test : public ::testing::Test {
protected:
	// Static because timer_source takes plain function pointers, which carry no object; SetUp
	// therefore has to put the value back for the next test.
	static inline uint32_t fake_ms = 0;
	static uint32_t fake_ticks() { return fake_ms; }
	// A delay moves the clock at once, so code that waits finishes without real time passing.
	static void fake_delay(uint32_t ms) { fake_ms += ms; }
	static constexpr timer_source fake_clock = {fake_ticks, fake_delay};

	std::vector<recorded_event> events;
	window *recorder = nullptr;
	// What the recording window answers; a test may install a reaction to an event.
	int (*reaction)(input_test *self, const event_record *event) = nullptr;

	// Window handler; data is the fixture passed to window_create. The event is stored before the
	// reaction runs, so a reaction finds it already in events, and the reaction's answer becomes
	// the window's.
	static int record(window *, const event_record *event, void *data)
	{
		auto *self = static_cast<input_test *>(data);
		// A range test, so it depends on the order of the event type numbers. Window events such
		// as activation fall outside it and are answered with 0.
		if (event->type < EVENT_JOYSTICK_BUTTON_DOWN || event->type > EVENT_KEY_RELEASE)
			return 0;
		// The text is copied now because later log lines shift or overwrite the console buffer.
		recorded_event r{event->type, 0, 0, 0, 0, con_buffer[CON_LINES_MAX - 1].line};
		if (event->type == EVENT_MOUSE_MOVED) {
			event_mouse_get_delta(event, &r.dx, &r.dy, &r.dz);
		} else if (event->type == EVENT_KEY_COMMAND || event->type == EVENT_KEY_RELEASE) {
			r.value = event_key_get(event);
		} else {
			r.value = event_mouse_get_button(event);
		}
		self->events.push_back(r);
		return self->reaction ? self->reaction(self, event) : 0;
	}

	void SetUp() override
	{
		// SDL reads this variable during SDL_Init, so it has to be set first.
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
		ASSERT_NE(SDL_SetVideoMode(320, 240, 0, SDL_SWSURFACE), nullptr) << SDL_GetError();
		// The first update after a reset only fixes the starting tick count, so a test begins at
		// run time 0 although the clock reads 1000.
		fake_ms = 1000;
		timer_set_source(&fake_clock);
		timer_reset();
		timer_update();
		// Clears flags an earlier test set, such as CtrlNoMouse; the debug level then lets the
		// event log lines reach con_buffer.
		GameArg = game_args{};
		GameArg.DbgVerbosity = CON_DEBUG;
		key_init();
		mouse_init();
		mouse_flush();
		recorder = window_create(nullptr, 0, 0, 320, 240, record, this);
		ASSERT_NE(recorder, nullptr);
	}

	void TearDown() override
	{
		// TearDown also runs after a failed SetUp, when recorder may still be null, and a test may
		// have closed the window itself.
		if (recorder && window_exists(recorder))
			window_close(recorder);
		key_close();
		SDL_Quit();
		timer_set_source(nullptr);
	}

	// ASSERT_EQ needs a function returning void; a failure here ends push but not its caller.
	static void push(SDL_Event &ev) { ASSERT_EQ(SDL_PushEvent(&ev), 0); }

	static void push_key(bool down, int sym, int unicode = 0)
	{
		SDL_Event ev{};
		ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		ev.key.type = ev.type;
		ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		ev.key.keysym.sym = static_cast<SDLKey>(sym);
		ev.key.keysym.unicode = static_cast<Uint16>(unicode);
		push(ev);
	}

	static void push_button(bool down, int sdl_button)
	{
		SDL_Event ev{};
		ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		ev.button.type = ev.type;
		ev.button.button = static_cast<Uint8>(sdl_button);
		ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
		push(ev);
	}

	// The relative values are what moves the game's position; x and y may stay 0.
	static void push_motion(int xrel, int yrel, int x = 0, int y = 0)
	{
		SDL_Event ev{};
		ev.type = SDL_MOUSEMOTION;
		ev.motion.type = ev.type;
		ev.motion.x = static_cast<Uint16>(x);
		ev.motion.y = static_cast<Uint16>(y);
		ev.motion.xrel = static_cast<Sint16>(xrel);
		ev.motion.yrel = static_cast<Sint16>(yrel);
		push(ev);
	}

	// One event pass without drawing: the clock's update and the poll.
	static void pass()
	{
		timer_update();
		event_poll();
	}

	// Moves the ticks only; the run time follows at the next pass().
	static void advance_ms(uint32_t ms) { fake_ms += ms; }

	// Swapping leaves events empty, so the next pass records into a fresh list.
	std::vector<recorded_event> take_events()
	{
		std::vector<recorded_event> out;
		out.swap(events);
		return out;
	}
};
