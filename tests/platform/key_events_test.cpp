// Key events through the event poll: codes with modifier flags, the log line, repeat filtering,
// typed characters and the flush of the key state.
#include <string>
#include <vector>

#include "key_mouse_fixture.h"

namespace {

using key_events = input_test;

// A set of held keys and one more key, with the event that the last one must give.
struct combo_case {
	const char *what;
	std::vector<int> held;  // SDL symbols pressed first, in order
	int sym;                // then this one
	int code;               // the code of its EVENT_KEY_COMMAND
	const char *log;        // and its log line
};

// A code is the key number plus one bit for each kind of modifier: alt+enter is 28 + 0x200 = 540,
// and all five together are 0x1F00. A modifier pressed alone carries its own flag, and delete
// counts as one. In the log an absent modifier still leaves its space, so shift+esc has five
// spaces before SHIFT: the usual one and four for META, DEBUG, CTRL and ALT.
const combo_case combos[] = {
	{"shift+esc", {SDLK_LSHIFT}, SDLK_ESCAPE, 257, "Sending event EVENT_KEY_COMMAND:     SHIFT ESC"},
	{"alt+enter", {SDLK_LALT}, SDLK_RETURN, 540, "Sending event EVENT_KEY_COMMAND:    ALT  ENTER"},
	{"alt+pad enter", {SDLK_RALT}, SDLK_KP_ENTER, 668, "Sending event EVENT_KEY_COMMAND:    ALT  PAD ENTER"},
	{"lshift alone", {}, SDLK_LSHIFT, 42 | 0x100, "Sending event EVENT_KEY_COMMAND:     SHIFT LSHFT"},
	{"rshift+1", {SDLK_RSHIFT}, SDLK_1, 2 | 0x100, "Sending event EVENT_KEY_COMMAND:     SHIFT 1"},
	{"rctrl+a", {SDLK_RCTRL}, SDLK_a, 30 | 0x400, "Sending event EVENT_KEY_COMMAND:   CTRL   A"},
	{"del+a", {SDLK_DELETE}, SDLK_a, 30 | 0x800, "Sending event EVENT_KEY_COMMAND:  DEBUG    A"},
	{"del alone", {}, SDLK_DELETE, 211 | 0x800, "Sending event EVENT_KEY_COMMAND:  DEBUG    DEL"},
	{"lmeta+q", {SDLK_LMETA}, SDLK_q, 16 | 0x1000, "Sending event EVENT_KEY_COMMAND: META     Q"},
	{"all five", {SDLK_RMETA, SDLK_DELETE, SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT}, SDLK_F4, 62 | 0x1F00,
	 "Sending event EVENT_KEY_COMMAND: META DEBUG CTRL ALT SHIFT F4"},
	{"plain page down", {}, SDLK_PAGEDOWN, 209, "Sending event EVENT_KEY_COMMAND:      PGDN"},
};

TEST_F(key_events, modifier_combinations_give_flagged_codes_and_log_lines)
{
	for (const combo_case &c : combos) {
		SCOPED_TRACE(c.what);
		for (int sym : c.held)
			push_key(true, sym);
		push_key(true, c.sym);
		pass();
		// The held keys send events too, hence the one extra. It has to stop the test on a
		// mismatch, since back() on an empty list is undefined.
		ASSERT_EQ(events.size(), c.held.size() + 1);
		EXPECT_EQ(events.back(), key_ev(EVENT_KEY_COMMAND, c.code));
		EXPECT_EQ(events.back().log, c.log);
		event_record ev{};
		ev.type = EVENT_KEY_COMMAND;
		ev.keycode = c.code;
		// Taking the flags off the code must give the plain key number again.
		EXPECT_EQ(event_key_get_raw(&ev), key_find_sym(c.sym));
		events.clear();
		// Releases the held keys, whose modifiers would otherwise flag the codes of the next row.
		key_flush();
	}
}

TEST_F(key_events, release_drops_the_modifier_flag_of_the_released_key)
{
	push_key(true, SDLK_LSHIFT);
	push_key(true, SDLK_RSHIFT);
	push_key(true, SDLK_x);
	push_key(false, SDLK_LSHIFT);
	push_key(false, SDLK_RSHIFT);
	push_key(false, SDLK_x);
	pass();
	// The flag follows the state after the change. Releasing the left shift still gives 42 | 0x100
	// because the right one is down; releasing the right one then gives a plain 54, and X is
	// released without a flag although it was pressed with one.
	const std::vector<recorded_event> expected = {
		key_ev(EVENT_KEY_COMMAND, 42 | 0x100), key_ev(EVENT_KEY_COMMAND, 54 | 0x100),
		key_ev(EVENT_KEY_COMMAND, 45 | 0x100), key_ev(EVENT_KEY_RELEASE, 42 | 0x100),
		key_ev(EVENT_KEY_RELEASE, 54),         key_ev(EVENT_KEY_RELEASE, 45),
	};
	EXPECT_EQ(events, expected);
	EXPECT_EQ(events[4].log, "Sending event EVENT_KEY_RELEASE:      RSHFT");
	// Releases do not touch the last pressed key, so X stays even though the shifts were let go
	// around it.
	EXPECT_EQ(keyd_last_pressed, KEY_X);
	EXPECT_EQ(keyd_pressed[KEY_X] + keyd_pressed[KEY_LSHIFT] + keyd_pressed[KEY_RSHIFT], 0);
}

// One key event that does not change the key's state, under one repeat setting.
struct repeat_case {
	const char *what;
	int repeat;
	bool down;        // a second press (down) or a release of a released key (up)
	int sym;
	size_t events;    // events that reach the window
};

// In the held rows the first press always counts, so 2 means the repeat came through and 1 that it
// was dropped. In the released rows there is no press before, so the count is that of the release
// alone.
const repeat_case repeats[] = {
	{"held letter, repeat on", 1, true, SDLK_a, 2},
	{"held letter, repeat off", 0, true, SDLK_a, 1},
	{"held shift, repeat on", 1, true, SDLK_LSHIFT, 1},
	{"held right alt, repeat on", 1, true, SDLK_RALT, 1},
	{"held caps lock, repeat on", 1, true, SDLK_CAPSLOCK, 1},
	{"held scroll lock, repeat on", 1, true, SDLK_SCROLLOCK, 1},
	{"released letter, repeat on", 1, false, SDLK_a, 1},
	{"released letter, repeat off", 0, false, SDLK_a, 0},
	{"released ctrl, repeat on", 1, false, SDLK_LCTRL, 0},
};

TEST_F(key_events, unchanged_state_passes_only_repeatable_keys_with_repeat_on)
{
	for (const repeat_case &c : repeats) {
		SCOPED_TRACE(c.what);
		key_toggle_repeat(c.repeat);
		// A held row needs a real press first; the push after it is then the repeat.
		if (c.down)
			push_key(true, c.sym);
		push_key(c.down, c.sym);
		pass();
		EXPECT_EQ(events.size(), c.events);
		for (const recorded_event &e : events)
			EXPECT_EQ(e.type, c.down ? EVENT_KEY_COMMAND : EVENT_KEY_RELEASE);
		// A dropped event must leave the key state correct all the same.
		EXPECT_EQ(keyd_pressed[key_find_sym(c.sym)], c.down ? 1 : 0);
		events.clear();
		key_flush();
	}
}

TEST_F(key_events, toggle_repeat_sets_sdl_delay_and_interval)
{
	// Start values that SDL would not report, so a call that fills in nothing is noticed.
	int delay = -1, interval = -1;
	SDL_GetKeyRepeat(&delay, &interval);
	EXPECT_EQ(delay, 400);
	EXPECT_EQ(interval, 50);
	EXPECT_EQ(keyd_repeat, 1);
	push_key(true, SDLK_b);
	pass();
	ASSERT_EQ(keyd_pressed[KEY_B], 1);
	key_toggle_repeat(0);
	SDL_GetKeyRepeat(&delay, &interval);
	// In SDL a delay of 0 means that key repeat is off.
	EXPECT_EQ(delay, 0);
	EXPECT_EQ(keyd_repeat, 0);
	EXPECT_EQ(keyd_pressed[KEY_B], 0) << "toggling repeat flushes the key state";
	// The argument -1 only asks for the setting. Character translation must stay on when repeat is
	// turned off, or typing would yield no characters.
	EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
}

// Twenty letters arrive in one poll; "q" to "t" come after the first sixteen and are lost.
TEST_F(key_events, typed_characters_keep_the_first_sixteen_of_a_poll)
{
	const std::string typed = "abcdefghijklmnopqrst";
	for (char c : typed) {
		push_key(true, c, c);
		push_key(false, c);
	}
	pass();
	std::string got;
	for (int c; (c = key_ascii()) != KEY_NO_CHAR;)
		got += static_cast<char>(c);
	EXPECT_EQ(got, typed.substr(0, 16));
}

// After the first read, fifteen letters are still queued when two more arrive. All must come out
// in order, "b" to "p" and then "q" and "r", with none lost or overtaking.
TEST_F(key_events, a_full_queue_leaves_the_rest_pending_in_order)
{
	const std::string first = "abcdefghijklmnop", second = "qr";
	for (char c : first)
		push_key(true, c, c);
	pass();
	EXPECT_EQ(key_ascii(), 'a');  // the whole poll moved to the queue, one taken
	for (char c : second)
		push_key(true, c, c);
	pass();
	std::string got;
	for (int c; (c = key_ascii()) != KEY_NO_CHAR;)
		got += static_cast<char>(c);
	EXPECT_EQ(got, first.substr(1) + second);
}

TEST_F(key_events, typed_characters_outside_the_range_are_not_queued)
{
	// 255 first: taken for a character it would end the reading below.
	const int codes[] = {0, 8, 13, 31, 255, 32, 126, 0x263A, 233, 254, 256};
	for (int u : codes)
		push_key(true, SDLK_F1, u);
	// A release carries no character of its own, whatever SDL puts in it.
	push_key(false, SDLK_F1, 'r');
	pass();
	std::vector<int> got;
	for (int c; (c = key_ascii()) != KEY_NO_CHAR;)
		got.push_back(c);
	EXPECT_EQ(got, (std::vector<int>{32, 126, 233, 254}));
}

// The character comes from the SDL event and not from the key table, so a key that the table does
// not know can still type.
TEST_F(key_events, a_key_without_a_row_sends_nothing_but_keeps_its_character)
{
	push_key(true, SDLK_F15, 'x');
	push_key(true, SDLK_UNKNOWN, 'y');
	pass();
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(key_ascii(), 'x');
	EXPECT_EQ(key_ascii(), 'y');
	EXPECT_EQ(key_ascii(), KEY_NO_CHAR);
}

// Nothing is read between the first two polls, so the "a" has not yet moved to the queue, and the
// next poll with a key event replaces it.
TEST_F(key_events, characters_unread_by_the_next_key_poll_are_lost)
{
	push_key(true, SDLK_a, 'a');
	pass();
	push_key(true, SDLK_b, 'b');
	pass();
	EXPECT_EQ(key_ascii(), 'b');
	EXPECT_EQ(key_ascii(), KEY_NO_CHAR);
	// A poll without key events leaves the pending characters alone.
	push_key(true, SDLK_c, 'c');
	pass();
	push_motion(1, 1);
	pass();
	EXPECT_EQ(key_ascii(), 'c');
}

TEST_F(key_events, queue_takes_from_the_frame_in_order_as_it_drains)
{
	// Read one per key event, as text entry does: each handler gets its own character.
	reaction = [](input_test *, const event_record *event) {
		if (event->type == EVENT_KEY_COMMAND) {
			EXPECT_EQ(key_ascii(), key_properties[event_key_get_raw(event)].ascii_value);
		}
		return 0;
	};
	for (char c : std::string("q1 z"))
		push_key(true, c, c);
	pass();
	EXPECT_EQ(events.size(), 4u);
	EXPECT_EQ(key_ascii(), KEY_NO_CHAR);
}

// A state of SDL's keys and the sticky setting, with the keys the flush must leave pressed.
struct flush_case {
	const char *what;
	int nosticky;
	std::vector<int> sdl_down;  // SDL symbols SDL reports down
	std::vector<int> kept;      // key numbers still pressed after the flush
};

const flush_case flushes[] = {
	{"sticky locks stay", 0, {SDLK_CAPSLOCK, SDLK_NUMLOCK, SDLK_SCROLLOCK, SDLK_a, SDLK_LSHIFT},
	 {KEY_CAPSLOCK, KEY_NUMLOCK, KEY_SCROLLOCK}},
	{"lock that is off", 0, {SDLK_a}, {}},
	{"non-sticky locks are released", 1, {SDLK_CAPSLOCK, SDLK_NUMLOCK}, {}},
};

TEST_F(key_events, flush_releases_all_but_the_sticky_lock_keys)
{
	int numkeys = 0;
	// The array belongs to SDL, and writing to it makes keys look held without any event. The
	// entries must be cleared after each row, or they would count in the next.
	Uint8 *state = SDL_GetKeyState(&numkeys);
	ASSERT_GT(numkeys, SDLK_SCROLLOCK);
	for (const flush_case &c : flushes) {
		SCOPED_TRACE(c.what);
		GameArg.CtrlNoStickyKeys = c.nosticky;
		// Every key starts as pressed, so whatever remains afterwards was kept by the flush. Only
		// lock keys that SDL reports down may stay; the letter and the shift are released although
		// SDL has them down too.
		for (int k = 0; k < KEY_COUNT; ++k)
			keyd_pressed[k] = 1;
		// A character waiting to be read, which the flush must drop as well.
		unicode_frame_buffer[0] = 'p';
		for (int sym : c.sdl_down)
			state[sym] = 1;
		key_flush();
		std::vector<int> kept;
		for (int k = 0; k < KEY_COUNT; ++k)
			if (keyd_pressed[k])
				kept.push_back(k);
		EXPECT_EQ(kept, c.kept);
		EXPECT_EQ(key_ascii(), KEY_NO_CHAR);
		for (int sym : c.sdl_down)
			state[sym] = 0;
	}
}

TEST_F(key_events, init_runs_once_and_stores_the_run_time)
{
	fix64 at_init = keyd_time_when_last_pressed;
	// Moves the clock on, so a second init that did run would store a different time.
	advance_ms(3000);
	timer_update();
	key_init();
	EXPECT_EQ(keyd_time_when_last_pressed, at_init);
	key_close();
	key_flush();  // starts the keyboard again
	EXPECT_EQ(keyd_time_when_last_pressed, timer_query());
	EXPECT_GT(timer_query(), at_init);
}

// Runs without the input fixture and its window, so it starts SDL itself and the event can only
// end in the default handler.
TEST(key_without_window, key_events_reach_the_default_handler)
{
	// SDL picks its video driver during SDL_Init, so the variable must be set before that call.
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
	GameArg = game_args{};
	key_init();
	// Static, so that the handler can reach it without a capture.
	static std::vector<int> codes;
	set_default_handler([](const event_record *e) {
		if (e->type == EVENT_KEY_COMMAND)
			codes.push_back(e->keycode);
		return 0;
	});
	SDL_Event ev{};
	ev.type = SDL_KEYDOWN;
	ev.key.type = SDL_KEYDOWN;
	ev.key.keysym.sym = SDLK_PRINT;
	SDL_PushEvent(&ev);
	event_poll();
	// Removes the handler before the test ends, since later tests in the same process would
	// otherwise still feed this list.
	set_default_handler(nullptr);
	EXPECT_EQ(codes, std::vector<int>{KEY_PRINT_SCREEN});
	SDL_Quit();
}

} // namespace
