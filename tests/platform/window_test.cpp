// The window stack and the event pass, with SDL's dummy video driver behind the event queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/console.h"
#include "window_reuse.h"

namespace {

// Every event a test window gets, as "name:type".
std::vector<std::string> trace;
// Calls of test_default, whatever the event type.
int default_calls = 0;
// Calls of the flip callback, which stand for finished drawing passes.
int flips = 0;

// Settings and name of one window, handed to window_create as its data. The handler reads it at
// each event, so it has to outlive the window or be detached from it, as TearDown does.
struct test_window {
	const char *name;
	int consume = 0;          // answer to input and idle events
	// Answer to EVENT_WINDOW_CLOSE; anything but 0 keeps the window open.
	int refuse_close = 0;
	// Works once: the handler clears it before closing.
	bool close_self_on_draw = false;
	bool open_on_idle = false;
	// Keeps the old address after the window is closed; from then on it is fit for window_exists
	// and comparisons only.
	window *self = nullptr;
};

// Writes the trace entry before acting, so events sent from inside a reaction, such as those of
// window_close, come after the event that caused them.
int test_handler(window *wind, const event_record *ev, void *data)
{
	auto *t = static_cast<test_window *>(data);
	// EVENT_WINDOW_CLOSED arrives without data, as do events for windows that TearDown has
	// detached. They are traced as "?", since no name is known.
	if (!t) {
		trace.push_back(std::string("?:") + std::to_string(ev->type));
		return 0;
	}
	trace.push_back(std::string(t->name) + ":" + std::to_string(ev->type));
	switch (ev->type) {
	case EVENT_WINDOW_CLOSE:
		return t->refuse_close;
	case EVENT_WINDOW_DRAW:
		if (t->close_self_on_draw) {
			// Cleared first because window_close calls this handler again before it returns.
			t->close_self_on_draw = false;
			window_close(wind);
		}
		// The window may be gone by now, so nothing after the close touches wind.
		return 1;
	default:
		return t->consume;
	}
}

// Owns the records of windows opened by test_default. The pointers keep each record at its address
// when the vector grows, which matters because the windows hold that address.
std::vector<std::unique_ptr<test_window>> opened;
// How many quit events still open a window; each one that does lowers it.
int default_handler_opens = 0;

// Gets the events no window consumed, and quit events directly. Opening a window from here lets a
// test change the stack in the middle of polling.
int test_default(const event_record *ev)
{
	++default_calls;
	trace.push_back("default:" + std::to_string(ev->type));
	if (ev->type == EVENT_QUIT && default_handler_opens) {
		--default_handler_opens;
		opened.push_back(std::make_unique<test_window>(test_window{"opened"}));
		test_window *t = opened.back().get();
		t->self = window_create(nullptr, 0, 0, 10, 10, test_handler, t);
	}
	return 1;
}

class Windows : public ::testing::Test {
protected:
	// SDL's video driver is chosen before SDL_Init reads it. The hooks go in after the counters
	// are cleared, so a test starts from zero.
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
		trace.clear();
		default_calls = 0;
		flips = 0;
		set_default_handler(test_default);
		event_set_flip([] { ++flips; });
	}
	void TearDown() override
	{
		// The test's windows records are gone by now: close without them.
		for (window *w = window_get_first(); w; w = window_get_next(w))
			w->data = nullptr;
		// With null data the handler answers 0, so no window refuses to close and the loop ends.
		// All the pointers are cleared before the first close because closing one window also
		// sends events to others.
		while (window *w = window_get_first()) {
			window_set_visible(w, 1);
			window_close(w);
		}
		opened.clear();
		event_set_flip(nullptr);
		set_default_handler(nullptr);
		SDL_Quit();
	}
	// The window keeps the address of t, so t must stay in place while the window is open.
	window *open(test_window &t)
	{
		t.self = window_create(nullptr, 0, 0, 10, 10, test_handler, &t);
		return t.self;
	}
	static void push_quit()
	{
		SDL_Event ev{};
		ev.type = SDL_QUIT;
		SDL_PushEvent(&ev);
	}
};

// The event type as it appears in a trace entry after the colon.
std::string s(int type)
{
	return std::to_string(type);
}

// The old front hears of its loss before the new window is activated. The first window is the
// oldest and the front one the newest.
TEST_F(Windows, CreateDeactivatesThePreviousFrontAndActivatesTheNewWindow)
{
	test_window a{"a"}, b{"b"};
	open(a);
	open(b);
	EXPECT_EQ(trace, (std::vector<std::string>{"a:" + s(EVENT_WINDOW_ACTIVATED), "a:" + s(EVENT_WINDOW_DEACTIVATED),
	                                           "b:" + s(EVENT_WINDOW_ACTIVATED)}));
	EXPECT_EQ(window_get_front(), b.self);
	EXPECT_EQ(window_get_first(), a.self);
}

// The window is asked to close while it still has its record; the window below is activated before
// the last event, which comes without data and so shows as "?".
TEST_F(Windows, CloseOfTheFrontWindowRunsItsSevenSteps)
{
	test_window a{"a"}, b{"b"};
	open(a);
	open(b);
	trace.clear();
	EXPECT_EQ(window_close(b.self), 1);
	EXPECT_EQ(trace, (std::vector<std::string>{"b:" + s(EVENT_WINDOW_DEACTIVATED), "b:" + s(EVENT_WINDOW_CLOSE),
	                                           "a:" + s(EVENT_WINDOW_ACTIVATED), "?:" + s(EVENT_WINDOW_CLOSED)}));
	EXPECT_FALSE(window_exists(b.self));
	EXPECT_EQ(window_get_front(), a.self);
}

// The window behind isn't active, so it gets no deactivation. The front window is activated once
// more although it never lost its place.
TEST_F(Windows, ClosingBehindTheFrontActivatesTheFrontAgain)
{
	test_window a{"a"}, b{"b"};
	open(a);
	open(b);
	trace.clear();
	EXPECT_EQ(window_close(a.self), 1);
	EXPECT_EQ(trace, (std::vector<std::string>{"a:" + s(EVENT_WINDOW_CLOSE), "b:" + s(EVENT_WINDOW_ACTIVATED),
	                                           "?:" + s(EVENT_WINDOW_CLOSED)}));
	EXPECT_EQ(window_get_first(), b.self);
}

// Deactivation comes before the question, so a refusal has to be followed by a new activation.
TEST_F(Windows, RefusedCloseOfTheFrontWindowReactivatesIt)
{
	test_window a{"a"};
	a.refuse_close = 1;
	open(a);
	trace.clear();
	EXPECT_EQ(window_close(a.self), 0);
	EXPECT_EQ(trace, (std::vector<std::string>{"a:" + s(EVENT_WINDOW_DEACTIVATED), "a:" + s(EVENT_WINDOW_CLOSE),
	                                           "a:" + s(EVENT_WINDOW_ACTIVATED)}));
	EXPECT_TRUE(window_exists(a.self));
}

// Nothing was deactivated before the question, so a refusal leaves nothing to restore.
TEST_F(Windows, RefusedCloseBehindTheFrontSendsNothingMore)
{
	test_window a{"a"}, b{"b"};
	a.refuse_close = 1;
	open(a);
	open(b);
	trace.clear();
	EXPECT_EQ(window_close(a.self), 0);
	EXPECT_EQ(trace, std::vector<std::string>{"a:" + s(EVENT_WINDOW_CLOSE)});
}

// Hidden windows stay in the stack but can't be the front. With both hidden there is no front
// window, and showing b again activates it while a stays hidden.
TEST_F(Windows, HidingTheFrontWindowMovesActivationToTheNextVisible)
{
	test_window a{"a"}, b{"b"};
	open(a);
	open(b);
	trace.clear();
	window_set_visible(b.self, 0);
	EXPECT_EQ(window_get_front(), a.self);
	window_set_visible(a.self, 0);
	EXPECT_EQ(window_get_front(), nullptr);
	window_set_visible(b.self, 1);
	EXPECT_EQ(trace, (std::vector<std::string>{"b:" + s(EVENT_WINDOW_DEACTIVATED), "a:" + s(EVENT_WINDOW_ACTIVATED),
	                                           "a:" + s(EVENT_WINDOW_DEACTIVATED), "b:" + s(EVENT_WINDOW_ACTIVATED)}));
}

// Selecting moves a from the oldest place to the newest, which leaves the order b, c, a; hence b
// is now the first.
TEST_F(Windows, SelectMovesAWindowToTheFront)
{
	test_window a{"a"}, b{"b"}, c{"c"};
	open(a);
	open(b);
	open(c);
	trace.clear();
	window_select(a.self);
	EXPECT_EQ(window_get_front(), a.self);
	EXPECT_EQ(window_get_first(), b.self);
	EXPECT_EQ(window_get_next(b.self), c.self);
	EXPECT_EQ(trace, (std::vector<std::string>{"c:" + s(EVENT_WINDOW_DEACTIVATED), "a:" + s(EVENT_WINDOW_ACTIVATED)}));
	trace.clear();
	// Selecting the window already in front changes nothing and must send nothing.
	window_select(a.self);
	EXPECT_TRUE(trace.empty());
}

// With no input in the queue, the pass sends an idle event, which falls through the empty stack.
TEST_F(Windows, WithoutAnyWindowEventsGoToTheDefaultHandlerAndThePassStillFlips)
{
	event_process();
	EXPECT_EQ(trace, std::vector<std::string>{"default:" + s(EVENT_IDLE)});
	EXPECT_EQ(flips, 1);
}

// A new window is modal unless told otherwise, so a sees nothing in either case. Consuming decides
// whether the default handler is called; being modal decides whether older windows are. The
// entries rely on EVENT_IDLE being 0.
TEST_F(Windows, ModalFrontWindowStopsTheWalkAndUnconsumedEventsReachTheDefaultHandler)
{
	test_window a{"a"}, b{"b"};
	open(a);
	open(b);
	trace.clear();
	event_record idle{};
	idle.type = EVENT_IDLE;
	event_send(idle);
	EXPECT_EQ(trace, (std::vector<std::string>{"b:0", "default:0"}));
	trace.clear();
	b.consume = 1;
	event_send(idle);
	EXPECT_EQ(trace, std::vector<std::string>{"b:0"});
}

// The walk runs from newest to oldest. The stack is changed before the trace is cleared, so the
// activation events don't show up in the result.
TEST_F(Windows, NonModalWindowsPassTheEventToOlderOnes)
{
	test_window a{"a"}, b{"b"}, c{"c"};
	open(a);
	open(b);
	open(c);
	window_set_modal(c.self, 0);
	window_set_visible(b.self, 0);
	trace.clear();
	event_record idle{};
	idle.type = EVENT_IDLE;
	event_send(idle);
	// c is not modal, b is hidden, a is modal: the walk ends at a, then the default handler.
	EXPECT_EQ(trace, (std::vector<std::string>{"c:0", "a:0", "default:0"}));
}

// Drawing runs opposite to the event walk, so newer windows paint over older ones. c consumes the
// idle event, which keeps the default handler out of the trace; modal windows don't stop the
// drawing, but hidden ones are left out.
TEST_F(Windows, DrawPassGoesFromOldestToNewestThenFlips)
{
	test_window a{"a"}, b{"b"}, c{"c"};
	open(a);
	open(b);
	open(c);
	window_set_visible(b.self, 0);
	c.consume = 1;
	trace.clear();
	event_process();
	EXPECT_EQ(trace, (std::vector<std::string>{"c:" + s(EVENT_IDLE), "a:" + s(EVENT_WINDOW_DRAW),
	                                           "c:" + s(EVENT_WINDOW_DRAW)}));
	EXPECT_EQ(flips, 1);
}

// b is removed in the middle of the drawing walk, so the walk can't go on from b itself; c must
// still be reached.
TEST_F(Windows, WindowClosingItselfWhileDrawingLetsTheNewerOnesDraw)
{
	test_window a{"a"}, b{"b"}, c{"c"};
	open(a);
	open(b);
	open(c);
	b.close_self_on_draw = true;
	c.consume = 1;
	trace.clear();
	event_process();
	std::vector<std::string> draws;
	// Window names here have one letter, so the type starts at index 2; the other window events of
	// the close are filtered out.
	for (const std::string &t : trace)
		if (t.size() > 2 && t.substr(2) == s(EVENT_WINDOW_DRAW))
			draws.push_back(t.substr(0, 1));
	EXPECT_EQ(draws, (std::vector<std::string>{"a", "b", "c"}));
	EXPECT_EQ(flips, 1);
}

// The counterpart of the test above: here the closing window has no older one beneath it, and b
// isn't drawn in this pass, though the pass still flips.
TEST_F(Windows, OldestWindowClosingItselfWhileDrawingEndsTheDrawing)
{
	test_window a{"a"}, b{"b"};
	open(a);
	open(b);
	a.close_self_on_draw = true;
	b.consume = 1;
	trace.clear();
	event_process();
	std::vector<std::string> draws;
	for (const std::string &t : trace)
		if (t.size() > 2 && t.substr(2) == s(EVENT_WINDOW_DRAW))
			draws.push_back(t.substr(0, 1));
	EXPECT_EQ(draws, std::vector<std::string>{"a"});
	EXPECT_EQ(flips, 1);
}

// The first quit opens a window, which stops the polling with the second quit still in SDL's
// queue. The new window isn't drawn until the next pass, which takes the second quit first.
TEST_F(Windows, InputThatOpensAWindowEndsPollingAndThatPassDoesNotDraw)
{
	default_handler_opens = 1;
	push_quit();
	push_quit();
	event_process();
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(default_calls, 1);  // the second quit waits for the next pass
	EXPECT_EQ(flips, 0);
	trace.clear();
	opened[0]->consume = 1;
	event_process();
	EXPECT_EQ(default_calls, 2);
	EXPECT_EQ(flips, 1);
	// Input this pass: no idle event, then the drawing.
	EXPECT_EQ(trace, (std::vector<std::string>{"default:" + s(EVENT_QUIT), "opened:" + s(EVENT_WINDOW_DRAW)}));
}

// An axis value that doesn't differ from the stored one gives no event, so the pass counts as idle
// and sends the idle event.
TEST_F(Windows, JoystickAxisWithoutAChangeCountsAsNoInput)
{
	SDL_Event ev{};
	ev.type = SDL_JOYAXISMOTION;
	ev.jaxis.axis = 0;
	ev.jaxis.value = 10;  // 10 / 256 is 0, the axis's value already
	SDL_PushEvent(&ev);
	event_process();
	EXPECT_EQ(trace, std::vector<std::string>{"default:" + s(EVENT_IDLE)});
}

// Calls the poll alone, so neither an idle event nor a draw joins the trace. The window is in
// front and modal, yet sees nothing.
TEST_F(Windows, QuitGoesToTheDefaultHandlerOnly)
{
	test_window a{"a"};
	open(a);
	trace.clear();
	push_quit();
	event_poll();
	EXPECT_EQ(trace, std::vector<std::string>{"default:" + s(EVENT_QUIT)});
}

// The box takes the activation from a and gives it back, so the two events sent to a are also the
// two newest log lines.
TEST_F(Windows, MessageBoxLogsTheFrontWindowsEventsLikeEveryWindowEvent)
{
	test_window a{"a"};
	open(a);
	trace.clear();
	// At debug level the event lines are kept in con_buffer; the level is put back below so that
	// later tests don't inherit it.
	GameArg.DbgVerbosity = CON_DEBUG;
	// Keeps the warning out of the test's own output; the captured text isn't used.
	testing::internal::CaptureStderr();
	msgbox_warning("Warning: careful");
	testing::internal::GetCapturedStderr();
	GameArg.DbgVerbosity = 0;
	EXPECT_EQ(trace, (std::vector<std::string>{"a:" + s(EVENT_WINDOW_DEACTIVATED), "a:" + s(EVENT_WINDOW_ACTIVATED)}));
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 2].line, "Sending event EVENT_WINDOW_DEACTIVATED to window of dimensions 10x10");
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1].line, "Sending event EVENT_WINDOW_ACTIVATED to window of dimensions 10x10");
}

// Window a is closed and b created so that b can get the same address, in which case a bare
// pointer couldn't tell them apart. The reference, taken while a exists, must still say that a is
// gone.
TEST_F(Windows, AClosedWindowIsNotTakenForANewOneAtItsAddress)
{
	window *a = window_create(nullptr, 0, 0, 10, 10, window_reuse_quiet, nullptr);
	const window_ref closed = window_get_ref(a);
	EXPECT_TRUE(window_exists(closed));
	reuse_next_window_record();
	window_close(a);
	window *b = window_create(nullptr, 0, 0, 10, 10, window_reuse_quiet, nullptr);
	end_window_record_reuse();
	EXPECT_FALSE(window_exists(closed)) << (b == a ? "the new window has the old one's address" : "");
	EXPECT_TRUE(window_exists(window_get_ref(b)));
	// A default reference must not match a window that happens to exist.
	EXPECT_FALSE(window_exists(window_ref{})) << "a reference to no window";
}

// The window's canvas shares the parent's pixels instead of having its own: position 5,6 in a
// parent 40 wide is byte 6 * 40 + 5 = 245. The color is taken over from the parent at creation.
TEST_F(Windows, CanvasIsASubCanvasOfItsParent)
{
	unsigned char pixels[40 * 30] = {};
	grs_canvas parent;
	gr_init_canvas(&parent, pixels, BM_OGL, 40, 30);
	parent.cv_color = 7;
	test_window t{"t"};
	window *w = window_create(&parent, 5, 6, 20, 10, test_handler, &t);
	grs_canvas *cv = window_get_canvas(w);
	// The canvas lies at the very start of the window, so both have the same address.
	EXPECT_EQ(static_cast<void *>(cv), static_cast<void *>(w));
	EXPECT_EQ(cv->cv_bitmap.bm_data, pixels + 6 * 40 + 5);
	EXPECT_EQ(cv->cv_bitmap.bm_w, 20);
	EXPECT_EQ(cv->cv_color, 7);
	// Closed here, while pixels, parent and t still exist, rather than in TearDown.
	window_close(w);
}

TEST_F(Windows, ClosingTheWindowWhoseCanvasIsCurrentLeavesTheScreenCurrent)
{
	// A null canvas selects the screen, whose address is kept for the comparison at the end.
	gr_set_current_canvas(nullptr);
	grs_canvas *screen = grd_curcanv;
	test_window t{"t"};
	window *w = open(t);
	gr_set_current_canvas(window_get_canvas(w));
	// Closing frees the window together with its canvas, so the current canvas has to be changed
	// or later drawing would go to freed memory.
	window_close(w);
	EXPECT_EQ(grd_curcanv, screen) << "the current canvas is the freed window's";
}

} // namespace
