// The console window: its slide open and closed on the clock, its keys, its end when another
// window comes in front, and what it draws (here on a memory screen, drawn in software).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "font_file.h"
#include "data/gamefont.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "ui/console_window.h"
#include "palette_file.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/config.h"
#include "util/console.h"
#include "util/vfs_fixture.h"
#include "world/controls.h"

namespace {

// Milliseconds on the fake clock. They advance when a test adds to them or when the timer is asked
// to wait, which adds the time instead of sleeping, so the steps of the slide do not depend on how
// fast the test runs.
uint32_t ticks = 0;
const timer_source fake_clock = {[] { return ticks; }, [](uint32_t ms) { ticks += ms; }};

constexpr int SW = 640, SH = 480;
constexpr uint8_t BACKGROUND = 100;

// Gives each test a closed console, an empty message buffer, fonts and a palette built in memory,
// and a 640 by 480 screen whose pixels the test can read.
class ConsoleWindow : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		// The base class goes first, because the font files are put into the file system it
		// prepares, and gamefont_init further down needs those files.
		vfs::SetUp();
		for (const auto &[name, bytes] : qtools::game_font_files())
			put(name, bytes);
		qtools::palette_colors pal = qtools::cube_palette();
		qtools::fade_table fade = qtools::build_fade_table(pal);
		std::copy(pal.begin(), pal.end(), gr_palette);
		std::copy(fade.begin(), fade.end(), gr_fade_table);
		Num_computed_colors = 0;
		GameArg.GfxHiresFonts = 1;
		GameArg.DbgVerbosity = 0;
		GameCfg.TexFilt = 0;
		GameCfg.VSync = 0;
		// The canvas draws straight into this vector's memory. The vector must keep its size while
		// the screen is in use, or the canvas would point at freed memory.
		pixels.assign(SW * SH, BACKGROUND);
		gr_init_canvas(&screen.sc_canvas, pixels.data(), BM_LINEAR, SW, SH);
		screen.sc_w = SW;
		screen.sc_h = SH;
		grd_curscreen = &screen;
		gr_set_current_canvas(nullptr);
		gamefont_init();
		// The console's buffer, state, size and offset are globals, so they are put back by hand;
		// otherwise lines printed by one test would turn up in the next.
		std::memset(con_buffer, 0, sizeof con_buffer);
		con_state = CON_STATE_CLOSED;
		con_size = con_scroll_offset = 0;
		last_scroll_time = 0;
		ticks = 1000;
		// The fake source has to be in place before the reset and the update, so that both read
		// its 1000 and not the real time.
		timer_set_source(&fake_clock);
		timer_reset();
		timer_update();
	}
	void TearDown() override
	{
		// Closes one window after another. A window may refuse to close, and without the break the
		// loop would then run for ever on the same one.
		while (window *w = window_get_first())
			if (!window_close(w))
				break;
		timer_set_source(nullptr);
		gamefont_close();
		// Both pointers lead into the fixture's own screen, which is gone once the test object is
		// destroyed.
		grd_curcanv = nullptr;
		grd_curscreen = nullptr;
		vfs::TearDown();
	}
	static int send(window *w, event_type type, int keycode = 0)
	{
		// The event goes directly to the given window, not through the queue, and the window's
		// answer comes back: 1 for a key it took, 0 for one it left.
		event_record e{};
		e.type = type;
		e.keycode = keycode;
		return window_send_event(w, e);
	}
	// Lets the clock run on by ms, then sends a draw.
	static void draw_after(window *w, uint32_t ms)
	{
		ticks += ms;
		timer_update();
		send(w, EVENT_WINDOW_DRAW);
	}
	grs_screen screen{};
	std::vector<uint8_t> pixels;
};

TEST_F(ConsoleWindow, SlidesOpenLineByLineAndClosesItself)
{
	con_showup();
	window *w = window_get_front();
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(con_state, CON_STATE_OPENING);
	// Each draw 40 ms on adds one line, and another only 5 ms later adds none. One round thus
	// checks both that the step comes and that drawing more often does not speed up the slide.
	for (int n = 1; n <= CON_WINDOW_LINES; ++n) {
		draw_after(w, 40);
		ASSERT_EQ(con_size, n);
		// Sooner than a step after the last one: no line more.
		draw_after(w, 5);
		ASSERT_EQ(con_size, n);
	}
	EXPECT_EQ(con_state, CON_STATE_OPEN);
	EXPECT_EQ(send(w, EVENT_KEY_COMMAND, KEY_SHIFTED | KEY_ESC), 1);
	EXPECT_EQ(con_state, CON_STATE_CLOSING);
	// The loop ends with one line left and the window still in front. The next draw takes that
	// line and closes the window, so w is compared afterwards but must not be used.
	for (int n = CON_WINDOW_LINES - 1; n > 0; --n) {
		draw_after(w, 40);
		ASSERT_EQ(con_size, n);
	}
	EXPECT_EQ(window_get_front(), w);
	draw_after(w, 40);
	EXPECT_EQ(con_state, CON_STATE_CLOSED);
	EXPECT_EQ(window_get_front(), nullptr) << "the console closes itself at its last line";
}

TEST_F(ConsoleWindow, OpeningDropsTheGamesPendingInput)
{
	// A counted press, a held control and a held key, one of each kind of input, as if the player
	// were in the middle of a game.
	Controls.fire_primary_presses = 2;
	Controls.afterburner_held = 1;
	keyd_pressed[KEY_A] = 1;
	con_showup();
	ASSERT_NE(window_get_front(), nullptr);
	EXPECT_EQ(Controls.fire_primary_presses, 0);
	EXPECT_EQ(Controls.afterburner_held, 0);
	EXPECT_EQ(keyd_pressed[KEY_A], 0);
}

TEST_F(ConsoleWindow, EveryKeyIsTakenAndScrollingStopsAtTheOldestMessage)
{
	for (int i = 0; i < 20; ++i)
		con_printf(CON_NORMAL, "message %d\n", i);
	con_showup();
	window *w = window_get_front();
	EXPECT_EQ(send(w, EVENT_KEY_COMMAND, KEY_PAGEUP), 1);
	// The offset counts back from the newest message and a page is 15 lines. With twenty messages
	// the second page stops at 19 instead of 30; on the way back, 19 - 15 gives 4 and the next
	// page stops at 0.
	EXPECT_EQ(con_scroll_offset, 15);
	send(w, EVENT_KEY_COMMAND, KEY_PAGEUP);
	EXPECT_EQ(con_scroll_offset, 19);
	// The newest message sits in the last entry of the buffer, so an offset of 19 leads back to
	// the first of the twenty. The stored line has lost its newline.
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1 - con_scroll_offset].line, "message 0");
	send(w, EVENT_KEY_COMMAND, KEY_PAGEDOWN);
	EXPECT_EQ(con_scroll_offset, 4);
	send(w, EVENT_KEY_COMMAND, KEY_PAGEDOWN);
	EXPECT_EQ(con_scroll_offset, 0);
	EXPECT_EQ(send(w, EVENT_KEY_COMMAND, KEY_A), 1);
	EXPECT_EQ(send(w, EVENT_KEY_RELEASE, KEY_A), 0);
	// Shift+Esc while opening turns it round, and again.
	send(w, EVENT_KEY_COMMAND, KEY_SHIFTED | KEY_ESC);
	// No draw lies between the two key presses, so the direction changes with the key itself and
	// not with the next step of the clock.
	EXPECT_EQ(con_state, CON_STATE_CLOSING);
	send(w, EVENT_KEY_COMMAND, KEY_SHIFTED | KEY_ESC);
	EXPECT_EQ(con_state, CON_STATE_OPENING);
}

TEST_F(ConsoleWindow, AWindowInFrontClosesIt)
{
	con_showup();
	window *console = window_get_front();
	draw_after(console, 40);
	window *other = window_create(nullptr, 0, 0, 10, 10, [](window *, const event_record *, void *) { return 0; }, nullptr);
	// State and size are reset as soon as the other window comes in front; the console's own
	// window is expected to be gone after the draw that follows.
	EXPECT_EQ(con_state, CON_STATE_CLOSED);
	EXPECT_EQ(con_size, 0);
	send(console, EVENT_WINDOW_DRAW);
	EXPECT_FALSE(window_exists(console));
	EXPECT_EQ(window_get_front(), other);
}

TEST_F(ConsoleWindow, DrawsTheNewestLinesByLevelOverADarkenedScreenUnderATitleBar)
{
	con_printf(CON_URGENT, "urgent line\n");
	con_printf(CON_NORMAL, "normal line\n");
	con_showup();
	window *w = window_get_front();
	// State and size are set by hand to skip the slide; one draw then shows the window at full
	// height.
	con_state = CON_STATE_OPEN;
	con_size = CON_WINDOW_LINES;
	send(w, EVENT_WINDOW_DRAW);

	// Lines of the small font: 20 high plus a gap of 20 / 5; 18 of them and a gap.
	const int line = 24, bottom = line * CON_WINDOW_LINES + 4;
	// A level of the fade table is 256 entries long, so level 7 of colour 100 stands at 7 * 256 +
	// 100 = 1892.
	const uint8_t dark = gr_fade_table[7 * 256 + BACKGROUND];
	ASSERT_NE(dark, BACKGROUND);
	auto row = [&](int y) { return std::vector<uint8_t>(pixels.begin() + y * SW, pixels.begin() + (y + 1) * SW); };
	// With 18 lines, bottom is 24 * 18 + 4 = 436, the last darkened row; row 437 must still hold
	// the fill.
	EXPECT_EQ(row(bottom + 1), std::vector<uint8_t>(SW, BACKGROUND));
	EXPECT_EQ(row(bottom), std::vector<uint8_t>(SW, dark));
	EXPECT_EQ(row(line + 1), std::vector<uint8_t>(SW, dark));
	EXPECT_EQ(row(0), std::vector<uint8_t>(SW, gr_find_closest_color(0, 0, 0)));

	// Each line as the same font draws it alone, at x = 1 (a seventh of the 12-pixel cell).
	auto reference = [&](const char *text, int color, uint8_t under) {
		grs_canvas *cv = gr_create_canvas(SW, 20);
		std::memset(cv->cv_bitmap.bm_data, under, SW * 20);
		gr_set_current_canvas(cv);
		gr_set_curfont(Gamefonts[GFONT_SMALL]);
		gr_set_fontcolor(color, -1);
		gr_string(1, 0, text);
		std::vector<uint8_t> out(cv->cv_bitmap.bm_data, cv->cv_bitmap.bm_data + SW * 20);
		gr_set_current_canvas(nullptr);
		gr_free_canvas(cv);
		return out;
	};
	auto band = [&](int y) { return std::vector<uint8_t>(pixels.begin() + y * SW, pixels.begin() + (y + 20) * SW); };
	const int white = gr_find_closest_color(63, 63, 63), yellow = gr_find_closest_color(108, 108, 0);
	EXPECT_NE(white, yellow);
	// The newest message stands lowest, its top at 436 - 24 = 412, and the one before it at 388.
	EXPECT_EQ(band(bottom - line), reference("normal line", white, dark));
	EXPECT_EQ(band(bottom - 2 * line), reference("urgent line", yellow, dark));
	EXPECT_EQ(band(bottom - 3 * line), std::vector<uint8_t>(SW * 20, dark)) << "older entries are empty";
	std::vector<uint8_t> title = reference("Quelvor Skarnation v0.0.3 LOG", white, gr_find_closest_color(0, 0, 0));
	std::vector<uint8_t> scroll = reference("PAGE-UP/DOWN TO SCROLL", white, gr_find_closest_color(0, 0, 0));
	// The scrolling hint starts 110 sevenths of the cell from the right edge: 640 - 110.
	std::vector<uint8_t> got = band(4);
	for (int y = 0; y < 20; ++y)
		for (int x = 0; x < SW; ++x) {
			// The reference hint was drawn at x = 1 and the real one starts at 530, so the two
			// differ by 529 columns. Left of that the title's reference applies.
			uint8_t want = x < 529 ? title[y * SW + x] : scroll[y * SW + x - 529];
			ASSERT_EQ(got[y * SW + x], want) << x << "," << y;
		}
}

} // namespace
