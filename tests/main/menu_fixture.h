#pragma once
// Menu and list-box tests: SDL under its dummy video driver for the event queue, a 640 by 480
// memory screen (drawn in software), the game fonts of our font writer at a text scale of 1, the
// cube palette, a box background picture, a fake millisecond clock, and a script of key presses
// that the flip at the end of each event pass hands to SDL, one step per pass, so that modal
// menus can be answered from inside their own loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "font_file.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/gamefont.h"
#include "main/newmenu.h"
#include "main/text.h"
#include "palette_file.h"
#include "pcx_file.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "util/args.h"
#include "util/config.h"
#include "util/vfs_fixture.h"

namespace menu_test {

constexpr int SW = 640, SH = 480;
// The background picture's one colour.
constexpr uint8_t PICTURE = 100;

inline uint32_t ticks = 0;
inline const timer_source fake_clock = {[] { return ticks; }, [](uint32_t ms) { ticks += ms; }};

// One step of the script: SDL key symbols, each pressed and released, with their characters.
struct key_press {
	int sym;
	int unicode = 0;
	bool shift = false;
};
inline std::deque<std::vector<key_press>> script;
// Called at every flip before the script's next step; a test may look at the screen there.
inline std::function<void()> on_flip;
// The events that reached the default handler.
inline std::vector<event_record> unconsumed;

inline void push_sdl_key(int sym, int unicode, bool down)
{
	SDL_Event ev{};
	ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	ev.key.type = ev.type;
	ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	ev.key.keysym.sym = static_cast<SDLKey>(sym);
	ev.key.keysym.unicode = static_cast<Uint16>(down ? unicode : 0);
	SDL_PushEvent(&ev);
}

inline void push_key(const key_press &k)
{
	if (k.shift)
		push_sdl_key(SDLK_LSHIFT, 0, true);
	push_sdl_key(k.sym, k.unicode, true);
	push_sdl_key(k.sym, 0, false);
	if (k.shift)
		push_sdl_key(SDLK_LSHIFT, 0, false);
}

inline void scripted_flip()
{
	if (on_flip)
		on_flip();
	if (script.empty())
		return;
	for (const key_press &k : script.front())
		push_key(k);
	script.pop_front();
}

// A key command and the character it types, for the event walk.
struct typed_key {
	int code;
	int ch = 0;
};

inline char empty_text[] = "";
inline char text_empty_entry[] = "<empty>";

inline newmenu_item item(int type, const char *text, int value = 0)
{
	newmenu_item i{};
	i.type = type;
	i.text = const_cast<char *>(text);
	i.value = value;
	return i;
}

// An input over a buffer of the caller's.
inline newmenu_item input(int type, char *buffer, int text_len)
{
	newmenu_item i{};
	i.type = type;
	i.text = buffer;
	i.text_len = text_len;
	return i;
}

inline newmenu_item ranged(int type, const char *text, int value, int min, int max)
{
	newmenu_item i = item(type, text, value);
	i.min = min;
	i.max = max;
	return i;
}

class screen : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
		ASSERT_NE(SDL_SetVideoMode(SW, SH, 0, SDL_SWSURFACE), nullptr) << SDL_GetError();
		for (const auto &[name, bytes] : qtools::game_font_files())
			put(name, bytes);
		qtools::palette_colors pal = qtools::cube_palette();
		qtools::fade_table fade = qtools::build_fade_table(pal);
		std::copy(pal.begin(), pal.end(), gr_palette);
		std::copy(fade.begin(), fade.end(), gr_fade_table);
		Num_computed_colors = 0;
		put("scores.pcx", picture(320, 200, PICTURE));

		GameArg = game_args{};
		GameArg.GfxHiresFonts = 1;
		GameCfg.TexFilt = 0;
		for (char *&t : Text_string)
			t = empty_text;
		Text_string[67] = text_empty_entry;

		make_screen(SW, SH);
		gamefont_init();

		ticks = 1000;
		timer_set_source(&fake_clock);
		timer_reset();
		timer_update();
		key_init();
		mouse_init();
		mouse_flush();
		script.clear();
		on_flip = nullptr;
		unconsumed.clear();
		event_set_flip(scripted_flip);
		set_default_handler([](const event_record *ev) {
			unconsumed.push_back(*ev);
			return 0;
		});
		Newmenu_allowed_chars = nullptr;
	}

	void TearDown() override
	{
		while (window *w = window_get_front())
			if (!window_close(w))
				break;
		newmenu_free_background();
		set_default_handler(nullptr);
		event_set_flip(nullptr);
		on_flip = nullptr;
		key_close();
		timer_set_source(nullptr);
		gamefont_close();
		grd_curcanv = nullptr;
		grd_curscreen = nullptr;
		SDL_Quit();
		vfs::TearDown();
	}

	// A picture of one colour with the cube palette (8-bit components).
	static std::string picture(int w, int h, uint8_t color)
	{
		qtools::pcx_picture p;
		p.width = w;
		p.height = h;
		p.pixels.assign(static_cast<std::size_t>(w) * h, color);
		qtools::palette_colors pal = qtools::cube_palette();
		for (int i = 0; i < 768; ++i)
			p.palette[i] = static_cast<uint8_t>(pal[i] * 4);
		return qtools::write_pcx(p);
	}

	void make_screen(int w, int h)
	{
		pixels.assign(static_cast<std::size_t>(w) * h, 0);
		gr_init_canvas(&scr.sc_canvas, pixels.data(), BM_LINEAR, w, h);
		scr.sc_w = static_cast<int16_t>(w);
		scr.sc_h = static_cast<int16_t>(h);
		grd_curscreen = &scr;
		gr_set_current_canvas(nullptr);
	}

	uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * scr.sc_w + x]; }

	// A key command through the event walk, with the character it types.
	static void key(int keycode, int typed = 0)
	{
		if (typed) {
			for (unsigned char &slot : unicode_frame_buffer)
				if (!slot) {
					slot = static_cast<unsigned char>(typed);
					break;
				}
		}
		event_record ev{};
		ev.type = EVENT_KEY_COMMAND;
		ev.keycode = keycode;
		event_send(ev);
	}

	static void keys(const std::vector<typed_key> &presses)
	{
		for (const typed_key &k : presses)
			key(k.code, k.ch);
	}

	// Moves the pointer to a screen position.
	static void point_at(int x, int y)
	{
		int cx, cy, cz;
		mouse_get_pos(&cx, &cy, &cz);
		SDL_MouseMotionEvent m{};
		m.type = SDL_MOUSEMOTION;
		m.xrel = static_cast<Sint16>(x - cx);
		m.yrel = static_cast<Sint16>(y - cy);
		mouse_motion_handler(&m);
	}

	static void button(int type, int b)
	{
		event_record ev{};
		ev.type = static_cast<event_type>(type);
		ev.button = b;
		event_send(ev);
	}

	// Press and release of a button at a screen position.
	static void click(int x, int y, int b = MBTN_LEFT)
	{
		point_at(x, y);
		button(EVENT_MOUSE_BUTTON_DOWN, b);
		button(EVENT_MOUSE_BUTTON_UP, b);
	}

	// Where an item's text starts on the screen.
	static int item_screen_x(const newmenu *m, const newmenu_item &i) { return m->x + i.x; }
	static int item_screen_y(const newmenu *m, const newmenu_item &i)
	{
		return m->y + i.y - m->scroll_offset * nm_line_height(Gamefonts[m->tiny_mode ? GFONT_SMALL : GFONT_MEDIUM_1]);
	}

	// The pixels a text would set, drawn at (x, y) of a canvas of cw by ch whose corner lies at
	// (ox, oy) of the screen (an x of 0x8000 centres it there); a one-colour font draws in color.
	struct text_at {
		grs_font *font;
		int x, y;
		const char *text;
		int color = -1;
		int ox = 0, oy = 0, cw = SW, ch = SH;
	};
	static std::vector<std::array<int, 3>> glyph_pixels(const text_at &t)
	{
		constexpr uint8_t CLEAR = 255;
		grs_canvas *cv = gr_create_canvas(t.cw, t.ch);
		std::memset(cv->cv_bitmap.bm_data, CLEAR, static_cast<std::size_t>(t.cw) * t.ch);
		grs_canvas *save = grd_curcanv;
		gr_set_current_canvas(cv);
		gr_set_curfont(t.font);
		gr_set_fontcolor(t.color >= 0 ? t.color : gr_find_closest_color(63, 63, 63), -1);
		gr_string(t.x, t.y, t.text);
		std::vector<std::array<int, 3>> out;
		for (int yy = 0; yy < t.ch; ++yy)
			for (int xx = 0; xx < t.cw; ++xx)
				if (uint8_t v = cv->cv_bitmap.bm_data[yy * t.cw + xx]; v != CLEAR)
					out.push_back({xx + t.ox, yy + t.oy, v});
		grd_curcanv = save;
		gr_free_canvas(cv);
		return out;
	}

	// Whether the screen shows every pixel of the text (and the text has some).
	::testing::AssertionResult shows(const text_at &t) const
	{
		const auto want = glyph_pixels(t);
		int n = 0;
		for (const auto &p : want)
			n += p[0] >= 0 && p[1] >= 0 && p[0] < scr.sc_w && p[1] < scr.sc_h && at(p[0], p[1]) == p[2];
		if (!want.empty() && n == static_cast<int>(want.size()))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "\"" << t.text << "\" at " << t.x + t.ox << "," << t.y + t.oy << ": "
		                                     << n << " of " << want.size() << " pixels shown";
	}

	grs_screen scr{};
	std::vector<uint8_t> pixels;
};

} // namespace menu_test
