/*
 * Shows the log buffer in a window whose height follows con_size, with con_state telling which way
 * it is moving. con_showup sets the state and makes the window; from then on each draw event first
 * moves the slide and then paints, so there is no animation without drawing. The slide's end
 * closes the window from within the draw event. State, size and scroll offset are globals, and
 * neither opening nor closing resets the scroll offset, so the console reopens where it was
 * scrolled to.
 */
#include "ui/console_window.h"

#include "data/gamefont.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_screen_hooks.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/console.h"
#include "util/version.h"

int con_state = CON_STATE_CLOSED;
int con_size = 0;
int con_scroll_offset = 0;
fix64 last_scroll_time = 0;

static int level_color(int level)
{
	switch (level) {
	case CON_CRITICAL:
		return gr_find_closest_color(56, 0, 0);
	case CON_URGENT:
		return gr_find_closest_color(108, 108, 0);
	case CON_HUD:
		return gr_find_closest_color(0, 56, 0);
	case CON_VERBOSE:
	case CON_DEBUG:
		return gr_find_closest_color(28, 28, 28);
	default:
		return gr_find_closest_color(510, 510, 510);
	}
}

static void con_draw()
{
	gr_set_current_canvas(nullptr);
	grs_font *font = Gamefonts[GFONT_SMALL];
	if (!font)
		return;
	gr_set_curfont(font);
	const float line_height = space_y(1) + static_cast<float>(font->ft_h) * FNTScaleY;
	// The height grows with con_size, which makes the slide visible. With a spacing of 1 and a
	// scaled font height of 7, a line takes 8, so 18 lines end at 8 * 18 + 1 = 145.
	const int bottom = static_cast<int>(line_height * static_cast<float>(con_size) + space_y(1));
	const int black = gr_find_closest_color(0, 0, 0);
	gr_setcolor(black);
	// Only the backdrop is blended; blending goes off again before the text and the title strip
	// are drawn.
	gr_settransblend(7, GR_BLEND_NORMAL);
	gr_rect(0, 0, SWIDTH, bottom);
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);

	// Newest visible line at the bottom, older ones above it; entry 0 only when the view starts
	// there.
	float y = static_cast<float>(bottom);
	for (int i = CON_LINES_MAX - 1 - con_scroll_offset; i >= 0; --i) {
		int w, h, aw;
		gr_get_string_size(con_buffer[i].line, &w, &h, &aw);
		// Each entry moves up by its own measured height, so one taller than a line still fits
		// above its successor.
		y -= static_cast<float>(h) + space_y(1);
		if (y < 0)
			break;
		gr_set_fontcolor(level_color(con_buffer[i].level), -1);
		gr_string(static_cast<int>(space_x(1)), static_cast<int>(y), con_buffer[i].line);
		if (i <= 1)
			break;
	}

	// The title strip is painted last so that it covers log text reaching into the top line.
	gr_setcolor(black);
	gr_rect(0, 0, SWIDTH, static_cast<int>(line_height));
	gr_set_fontcolor(level_color(CON_NORMAL), -1);
	gr_printf(static_cast<int>(space_x(1)), static_cast<int>(space_y(1)), "%s LOG", GAME_TITLE);
	gr_string(static_cast<int>(static_cast<float>(SWIDTH) - space_x(110)), static_cast<int>(space_y(1)), "PAGE-UP/DOWN TO SCROLL");
}

// One line more (opening) or fewer (closing) each time a slide step has passed.
static void con_slide()
{
	// At most one line is moved per draw, however late it comes, so slow drawing lengthens the
	// slide.
	const bool due = timer_query() > last_scroll_time + CON_SLIDE_STEP;
	if (con_state == CON_STATE_OPENING) {
		if (con_size < CON_WINDOW_LINES && due) {
			++con_size;
			last_scroll_time = timer_query();
		}
		if (con_size >= CON_WINDOW_LINES)
			con_state = CON_STATE_OPEN;
	} else if (con_state == CON_STATE_CLOSING) {
		if (con_size > 0 && due) {
			--con_size;
			last_scroll_time = timer_query();
		}
		if (con_size <= 0)
			con_state = CON_STATE_CLOSED;
	}
}

static int con_handler(window *wind, const event_record *event, void *)
{
	switch (event->type) {
	case EVENT_WINDOW_DEACTIVATED:
		// The window itself stays until its next draw event, which finds the closed state and
		// closes it.
		con_size = 0;
		con_state = CON_STATE_CLOSED;
		return 0;
	case EVENT_KEY_COMMAND:
		switch (event->keycode) {
		case KEY_PAGEDOWN:
			con_scroll_offset = con_scroll_offset > CON_SCROLL_LINES ? con_scroll_offset - CON_SCROLL_LINES : 0;
			break;
		case KEY_PAGEUP:
			// With 10 messages at the end of the buffer, a page up from 0 gives 15 and the loop
			// below walks back to 9, the oldest of them.
			con_scroll_offset += CON_SCROLL_LINES;
			if (con_scroll_offset > CON_LINES_MAX - 1)
				con_scroll_offset = CON_LINES_MAX - 1;
			// Stop at the oldest kept message.
			while (con_scroll_offset > 0 && !con_buffer[CON_LINES_MAX - 1 - con_scroll_offset].line[0])
				--con_scroll_offset;
			break;
		case KEY_SHIFTED | KEY_ESC:
			// con_size is left alone, so a slide reversed halfway continues from the height it has
			// reached.
			con_state = con_state == CON_STATE_OPENING || con_state == CON_STATE_OPEN ? CON_STATE_CLOSING : CON_STATE_OPENING;
			break;
		default:
			break;
		}
		return 1;
	case EVENT_WINDOW_DRAW:
		timer_delay2(50);
		con_slide();
		if (con_state == CON_STATE_CLOSED) {
			window_close(wind);
			return 0;
		}
		con_draw();
		return 0;
	default:
		return 0;
	}
}

void con_showup()
{
	// Without a screen there is nothing to open the window over.
	if (!grd_curscreen)
		return;
	if (game_screen_hooks.flush_inputs)
		game_screen_hooks.flush_inputs();
	// This must precede the first draw event, which would close the window at once if it found the
	// closed state.
	con_state = CON_STATE_OPENING;
	window_create(&grd_curscreen->sc_canvas, 0, 0, SWIDTH, SHEIGHT, con_handler, nullptr);
}
