// Mouse events through the event poll: button numbers, the wheel, double clicks on the run-time
// clock, motion and the deltas, "-nomouse", and the cursor that hides itself.
#include <string>
#include <vector>

#include "key_mouse_fixture.h"

namespace {

using mouse_events = input_test;

constexpr int DOWN = EVENT_MOUSE_BUTTON_DOWN;
constexpr int UP = EVENT_MOUSE_BUTTON_UP;
constexpr int DOUBLE = EVENT_MOUSE_DOUBLE_CLICKED;

// SDL counts buttons from 1 and has the middle one second. From 6 on, the number is one less than
// SDL's, up to 16, which gives 15; 0, 17 and 255 lie outside and must leave both the events and
// the button state alone. Buttons 4 and 5 are the wheel and have their own test.
TEST_F(mouse_events, sdl_buttons_map_to_button_numbers)
{
	const struct {
		int sdl;
		int button;  // -1: no event
	} cases[] = {
	    {1, MBTN_LEFT}, {2, MBTN_MIDDLE}, {3, MBTN_RIGHT}, {6, 5}, {7, 6}, {16, 15}, {17, -1}, {0, -1}, {255, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.sdl);
		push_button(true, c.sdl);
		pass();
		if (c.button < 0) {
			EXPECT_TRUE(events.empty());
			EXPECT_EQ(mouse_get_btns(), 0);
		} else {
			ASSERT_EQ(events.size(), 1u);
			EXPECT_EQ(events[0], button_ev(DOWN, c.button));
			// The state is a bit mask: button 5 is held as 1 << 5, which is 32.
			EXPECT_EQ(mouse_get_btns(), 1 << c.button);
			push_button(false, c.sdl);
			pass();
			EXPECT_EQ(events.back(), button_ev(UP, c.button));
			EXPECT_EQ(mouse_get_btns(), 0);
		}
		events.clear();
		// Keeps the presses of successive cases a full second apart, well beyond the double-click
		// time.
		advance_ms(1000);
	}
}

// The text is checked through log, since comparing events ignores it. The clock stands still
// between the two passes, so the second press is a double click and the list grows to five:
// motion, down, up, down, double click.
TEST_F(mouse_events, button_log_lines_carry_the_position)
{
	push_motion(30, 40);
	push_button(true, 3);
	pass();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[1].log, "Sending event EVENT_MOUSE_BUTTON_DOWN, button 1, coords 30,40,0");
	push_button(false, 3);
	push_button(true, 3);
	pass();
	ASSERT_EQ(events.size(), 5u);
	EXPECT_EQ(events[2].log, "Sending event EVENT_MOUSE_BUTTON_UP, button 1, coords 30,40,0");
	EXPECT_EQ(events[4], button_ev(DOUBLE, MBTN_RIGHT));
	// The double-click line has two coordinates, where the button lines have three.
	EXPECT_EQ(events[4].log, "Sending event EVENT_MOUSE_DOUBLE_CLICKED, button 1, coords 30,40");
}

// A wheel step is a press of SDL button 4 or 5. The press gives a motion of 100 or -100 along z
// and then the button event; the release gives just the button event, without a second motion.
TEST_F(mouse_events, wheel_step_is_motion_before_its_button)
{
	push_button(true, 4);
	push_button(false, 4);
	push_button(true, 5);
	push_button(false, 5);
	push_button(true, 5);
	pass();
	// The second step down comes within the double-click time: wheel buttons double-click too.
	const std::vector<recorded_event> expected = {
	    moved_ev(0, 0, 100),  button_ev(DOWN, MBTN_Z_UP),   button_ev(UP, MBTN_Z_UP),
	    moved_ev(0, 0, -100), button_ev(DOWN, MBTN_Z_DOWN), button_ev(UP, MBTN_Z_DOWN),
	    moved_ev(0, 0, -100), button_ev(DOWN, MBTN_Z_DOWN), button_ev(DOUBLE, MBTN_Z_DOWN),
	};
	EXPECT_EQ(events, expected);
	// Index 7 is the third step's press. The position was moved before the line was written: 100 -
	// 100 - 100 = -100.
	EXPECT_EQ(events[7].log, "Sending event EVENT_MOUSE_BUTTON_DOWN, button 4, coords 0,0,-100");
	int x, y, z;
	mouse_get_pos(&x, &y, &z);
	EXPECT_EQ(z, -100);
	int dx, dy, dz;
	// The deltas add up over the whole pass, so the three steps give the same -100 as the
	// position.
	mouse_get_delta(&dx, &dy, &dz);
	EXPECT_EQ(dz, -100);
}

// One series of clicks, with the presses expected to be doubles named by their index.
struct click_case {
	const char *what;
	std::vector<int> gaps_ms;  // time before each press; each press is released at once
	std::vector<int> doubles;  // presses (from 0) that give a double click
};

// The limit is inclusive: 200 ms is 200 * 65536 / 1000 = 13107, or 0x3333, and still counts, while
// 201 ms gives 13172 and doesn't. In the series of three, the third press pairs with the second
// although that one was already a double click.
const click_case clicks[] = {
	{"two clicks 0.15 s apart", {0, 150}, {1}},
	{"at exactly 0x3333", {0, 200}, {1}},
	{"just past it", {0, 201}, {}},
	{"three quick clicks", {0, 100, 100}, {1, 2}},
	{"slow then quick", {0, 500, 120}, {2}},
};

// Moving to a whole second also leaves more than a second after the previous case, so the first
// press of a series can't pair with the last press of the one before. For example, a case ending
// at 3150 ms is followed by one starting at 5000.
TEST_F(mouse_events, double_clicks_follow_the_time_of_the_previous_press)
{
	for (const click_case &c : clicks) {
		SCOPED_TRACE(c.what);
		// Start on a whole second, where 200 ms of ticks make exactly 0x3333 of run time.
		fake_ms = (fake_ms / 1000 + 2) * 1000;
		std::vector<recorded_event> expected;
		for (size_t i = 0; i < c.gaps_ms.size(); ++i) {
			advance_ms(c.gaps_ms[i]);
			push_button(true, 1);
			push_button(false, 1);
			pass();
			expected.push_back(button_ev(DOWN, MBTN_LEFT));
			// The double click is expected between the press and its release, as an extra event
			// after the ordinary press.
			for (int d : c.doubles)
				if (d == static_cast<int>(i))
					expected.push_back(button_ev(DOUBLE, MBTN_LEFT));
			expected.push_back(button_ev(UP, MBTN_LEFT));
		}
		EXPECT_EQ(events, expected);
		events.clear();
	}
}

// Both presses fall into one pass at the same run time, so nothing but the differing button keeps
// them from pairing.
TEST_F(mouse_events, no_double_click_across_buttons_or_on_the_first_press)
{
	// The run time is 0 here: a first press has no previous press to pair with.
	ASSERT_EQ(timer_query(), 0);
	push_button(true, 1);
	push_button(true, 3);
	push_button(false, 1);
	push_button(false, 3);
	pass();
	const std::vector<recorded_event> expected = {
	    button_ev(DOWN, MBTN_LEFT), button_ev(DOWN, MBTN_RIGHT), button_ev(UP, MBTN_LEFT), button_ev(UP, MBTN_RIGHT)};
	EXPECT_EQ(events, expected);
}

// The press event goes out before the double click, so its handler can change the button state in
// between. Flushing there clears the held button, and the second press then gives no double click.
// The three events are press, release and press.
TEST_F(mouse_events, no_double_click_when_the_handler_released_the_button)
{
	// The lambda captures nothing, so it converts to the plain function pointer that reaction is.
	reaction = [](input_test *, const event_record *event) {
		if (event->type == EVENT_MOUSE_BUTTON_DOWN)
			mouse_flush();
		return 0;
	};
	push_button(true, 1);
	push_button(false, 1);
	push_button(true, 1);
	pass();
	for (const recorded_event &e : events)
		EXPECT_NE(e.type, DOUBLE);
	EXPECT_EQ(events.size(), 3u);
}

// Position and deltas both sum the two motions: 5 - 12 = -7 and -3 + 7 = 4. Reading the deltas
// sets them back to zero but leaves the position.
TEST_F(mouse_events, motion_accumulates_position_and_deltas)
{
	push_motion(5, -3);
	push_motion(-12, 7);
	pass();
	const std::vector<recorded_event> expected = {moved_ev(5, -3, 0), moved_ev(-12, 7, 0)};
	EXPECT_EQ(events, expected);
	int x, y, z;
	mouse_get_pos(&x, &y, &z);
	EXPECT_EQ(x, -7);
	EXPECT_EQ(y, 4);
	int dx, dy, dz;
	mouse_get_delta(&dx, &dy, &dz);
	EXPECT_EQ(dx, -7);
	EXPECT_EQ(dy, 4);
	mouse_get_delta(&dx, &dy, &dz);
	EXPECT_EQ(dx, 0) << "the deltas are handed out once";
	EXPECT_EQ(dy, 0);
	// Pushed events don't move SDL's own pointer, so a flush that takes the position from SDL
	// brings back 0.
	mouse_flush();
	mouse_get_pos(&x, &y, &z);
	EXPECT_EQ(x, 0) << "the position comes back from SDL";
	EXPECT_EQ(z, 0);
}

// The window starts at 10,20 and is 30 by 40, so it covers x from 10 to 39 and y from 20 to 59.
// The cases take both corner pixels and a point one pixel outside each side.
TEST_F(mouse_events, in_window_includes_both_edges)
{
	window *sub = window_create(&recorder->w_canv, 10, 20, 30, 40, [](window *, const event_record *, void *) { return 0; },
	                            nullptr);
	ASSERT_NE(sub, nullptr);
	const struct {
		int x, y, inside;
	} cases[] = {{10, 20, 1}, {39, 59, 1}, {9, 30, 0}, {40, 30, 0}, {20, 19, 0}, {20, 60, 0}, {25, 35, 1}};
	for (const auto &c : cases) {
		// Flushing puts the position back to 0,0, so the relative motion that follows lands
		// exactly on the point under test.
		mouse_flush();
		push_motion(c.x, c.y);
		pass();
		EXPECT_EQ(mouse_in_window(sub), c.inside) << c.x << "," << c.y;
	}
	window_close(sub);
}

// The flag is set after mouse_init and still takes effect, so it is looked at while events are
// handled. Button 4 is included because a wheel step would otherwise give both a motion and a
// press.
TEST_F(mouse_events, nomouse_sends_nothing)
{
	GameArg.CtrlNoMouse = 1;
	push_motion(5, 5);
	push_button(true, 1);
	push_button(true, 4);
	pass();
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(mouse_get_btns(), 0);
	int dx, dy, dz;
	mouse_get_delta(&dx, &dy, &dz);
	// The bitwise or is 0 only when all three deltas are 0.
	EXPECT_EQ(dx | dy | dz, 0);
	mouse_toggle_cursor(1);
	pass();
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the cursor stays off";
}

// SDL_ShowCursor(SDL_QUERY) reads the cursor state without changing it, so the check after a pass
// doesn't disturb the next step.
TEST_F(mouse_events, cursor_hides_when_idle_and_shows_on_movement)
{
	mouse_toggle_cursor(1);
	struct step {
		int ms;       // time before the pass
		bool move;    // mouse input in that pass
		int shown;    // cursor state after it
	};
	// The rows bracket two limits: the cursor hides somewhere between 1.9 and 2.1 s without input,
	// and returns no sooner than between 0.4 and 0.6 s after hiding. The sixth row shows that it
	// may return in a pass without movement, as long as the last movement is recent.
	const step steps[] = {
	    {0, true, SDL_ENABLE},
	    {1900, false, SDL_ENABLE},   // 1.9 s idle
	    {200, false, SDL_DISABLE},   // 2.1 s: hidden
	    {100, true, SDL_DISABLE},    // moved 0.1 s after hiding: not yet
	    {300, true, SDL_DISABLE},    // 0.4 s
	    {200, false, SDL_ENABLE},    // 0.6 s after hiding, input 0.2 s ago
	    {2100, false, SDL_DISABLE},
	};
	int n = 0;
	for (const step &s : steps) {
		advance_ms(s.ms);
		if (s.move)
			push_motion(1, 0);
		pass();
		EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), s.shown) << "step " << n;
		++n;
	}
	// Switching the cursor off hides it at once, without waiting for a pass.
	mouse_toggle_cursor(0);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
	advance_ms(10);
	push_motion(1, 0);
	pass();
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "a disabled cursor does not come back";
	// Closing the mouse gives the cursor back to the system whatever its state was.
	mouse_close();
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

} // namespace
