/*
 * Queues text messages, oldest first, in a fixed array and draws up to four of the newest. Text
 * sent to the sink passes take_message's filters and reaches HUD_init_message_va, which either
 * re-times a repeat or appends the text, then logs it, records it and hands it to the hook.
 * HUD_render_message_frame both ages and draws the queue, so times run down only on frames that
 * call it. The death prompt shares the lazily found message colour.
 */
#include "view/hud.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "data/gamefont.h"
#include "data/text.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/console.h"
#include "util/strutil.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/player_config.h"

hud_message HUD_messages[HUD_MAX_NUM_STOR];
int HUD_nmessages = 0;
int HUD_toolong = 0;
int HUD_color = -1;

namespace {

constexpr int SHOWN_LINES = 4;
constexpr fix NEW_MESSAGE_TIME = 0x30000;
constexpr int TOO_LONG = 38;

// The shown lines, oldest 2 s, then 4, 6 and 8 s.
void retime_shown()
{
	fix t = 2 * F1_0;
	for (int i = std::max(HUD_nmessages - SHOWN_LINES, 0); i < HUD_nmessages; ++i, t += 2 * F1_0)
		HUD_messages[i].time = t;
}

void find_color()
{
	if (HUD_color == -1)
		HUD_color = gr_find_closest_color(0, 56, 0);
}

// The result is the caller's buffer, so several calls within one expression need a buffer each.
const char *two_digits(char (&buf)[8], int v)
{
	std::snprintf(buf, sizeof buf, v < 10 ? "0%d" : "%d", v);
	return buf;
}

} // namespace

int HUD_init_message_va(int class_flag, const char *format, va_list args)
{
	char text[HUD_MESSAGE_LENGTH + 2] = {};
	std::vsnprintf(text, HUD_MESSAGE_LENGTH + 1, format, args);

	// A repeat only re-times what is shown.
	if (HUD_nmessages > 0) {
		// Without HUD_MSG_CHECK_ALL only the newest message counts as a repeat, so A, B, A queues
		// all three.
		const int first = class_flag & HUD_MSG_CHECK_ALL ? 0 : HUD_nmessages - 1;
		for (int i = first; i < HUD_nmessages; ++i) {
			if (d_strnicmp(text, HUD_messages[i].message, HUD_MESSAGE_LENGTH + 1))
				continue;
			HUD_messages[i].time = 2 * F1_0;
			// With seven queued, a repeat of index 5 re-times indices 3 to 6 to 2, 4, 6 and 8 s; a
			// repeat of index 1, not shown, just gets 2 s.
			if (i >= HUD_nmessages - SHOWN_LINES)
				retime_shown();
			return 0;
		}
	}

	// Stored texts may later be drawn through a formatting call.
	for (char *p = text; *p; ++p)
		if (*p == '%')
			*p = ' ';

	// A class of exactly HUD_MSG_CONSOLE skips the queue but is still logged, recorded and hooked;
	// combined with other bits it is queued.
	if (class_flag != HUD_MSG_CONSOLE) {
		// A full queue drops its oldest entry to make room.
		if (HUD_nmessages == HUD_MAX_NUM_STOR) {
			std::memmove(HUD_messages, HUD_messages + 1, sizeof HUD_messages[0] * (HUD_MAX_NUM_STOR - 1));
			--HUD_nmessages;
		}
		hud_message &m = HUD_messages[HUD_nmessages++];
		// Copies the whole buffer, so message must hold at least HUD_MESSAGE_LENGTH + 2 bytes.
		std::memcpy(m.message, text, sizeof text);
		// The count already includes the new message. The fourth staggers indices 0 to 3; a fifth
		// staggers 1 to 4 and leaves index 0 its remaining time.
		if (HUD_nmessages <= 3)
			m.time = NEW_MESSAGE_TIME;
		else
			retime_shown();
	}

	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	char h[8], m[8], s[8];
	con_printf(CON_HUD, "[%s:%s:%s] %s\n", two_digits(h, local.tm_hour), two_digits(m, local.tm_min),
	           two_digits(s, local.tm_sec), text);
	find_color();
	if (Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_hud_message(text);
	if (HUD_message_hook)
		HUD_message_hook(class_flag, text);
	return 1;
}

// The filters by class and the pilot's settings, then the queue.
static int take_message(int class_flag, const char *format, va_list args)
{
	if (PlayerCfg.NoRedundancy && (class_flag & HUD_MSG_REDUNDANT))
		return 0;
	// In multiplayer with this setting on, a message needs one of these three bits to get through.
	if (PlayerCfg.MultiMessages && multiplayer() && !(class_flag & (HUD_MSG_MULTI | HUD_MSG_CONSOLE | HUD_MSG_PASS_MULTI)))
		return 0;
	return HUD_init_message_va(class_flag, format, args);
}

void HUD_install()
{
	hud_message_sink = take_message;
}

void HUD_clear_messages()
{
	HUD_nmessages = 0;
	HUD_toolong = 0;
	std::memset(HUD_messages, 0, sizeof HUD_messages);
	// Makes find_color search the current palette again.
	HUD_color = -1;
}

void HUD_render_message_frame()
{
	HUD_toolong = 0;
	if (HUD_nmessages == 0)
		return;
	const fix frame = FrameTime;
	for (int i = 0; i < HUD_nmessages;) {
		// Hidden entries age too, and before the font check, so messages expire even when nothing
		// can be drawn.
		HUD_messages[i].time -= frame;
		if (HUD_messages[i].time > 0) {
			++i;
			continue;
		}
		// The entries after it move down and are aged in their new place.
		std::memmove(HUD_messages + i, HUD_messages + i + 1, sizeof HUD_messages[0] * (HUD_nmessages - 1 - i));
		std::memset(&HUD_messages[HUD_nmessages - 1], 0, sizeof HUD_messages[0]);
		--HUD_nmessages;
	}
	if (HUD_nmessages == 0)
		return;
	const int top = std::max(HUD_nmessages - SHOWN_LINES, 0);
	// Judges only the topmost shown line, after expired ones are gone.
	HUD_toolong = std::strlen(HUD_messages[top].message) > TOO_LONG;
	find_color();
	grs_font *small = Gamefonts[GFONT_SMALL];
	if (!small)
		return;
	gr_set_curfont(small);
	const int fh = small->ft_h, h5 = fh / 5;
	int y = static_cast<int>(FNTScaleY * static_cast<float>(h5));
	for (int i = top; i < HUD_nmessages; ++i) {
		gr_set_fontcolor(HUD_color, -1);
		gr_string(0x8000, y, HUD_messages[i].message);
		// With a font height of 10 and a scale of 1.5, lines start at 3, 21, 39 and 57.
		y = static_cast<int>(static_cast<float>(y) + FNTScaleY * static_cast<float>(fh + h5));
	}
}

void player_dead_message()
{
	if (!Player_exploded)
		return;
	grs_canvas &c = *grd_curcanv;
	if (Players[Player_num].lives <= 1 && Gamefonts[GFONT_BIG_1] && Text_string[440]) {
		gr_set_curfont(Gamefonts[GFONT_BIG_1]);
		int w, h, aw;
		gr_get_string_size(Text_string[440], &w, &h, &aw);
		w += 20;
		h += 8;
		// Text of 100 x 24 on a 640 x 480 canvas gives a 120 x 32 box at (260, 224), with the text
		// at y 228.
		const int x = (c.cv_bitmap.bm_w - w) / 2, y = (c.cv_bitmap.bm_h - h) / 2;
		gr_settransblend(14, GR_BLEND_NORMAL);
		gr_setcolor(gr_find_closest_color(0, 0, 0));
		gr_rect(x, y, x + w, y + h);
		// Restores unfaded drawing, which the text and later drawing would otherwise inherit.
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
		gr_string(0x8000, y + h / 8, Text_string[440]);
		// The game is over: no ship to fly again.
		return;
	}
	grs_font *small = Gamefonts[GFONT_SMALL];
	if (!small)
		return;
	find_color();
	gr_set_curfont(small);
	gr_set_fontcolor(HUD_color, -1);
	const int fh = small->ft_h, h5 = fh / 5;
	const int y = static_cast<int>(static_cast<float>(c.cv_bitmap.bm_h) - FNTScaleY * static_cast<float>(h5 + fh));
	const char *line = (Game_mode & GAME_MODE_CAPTURE_FLAG) ? "Press any key or button to respawn." : Text_string[464];
	if (line)
		gr_string(0x8000, y, line);
}

// stand-in until the automap markers are built.

void (*HUD_message_hook)(int class_flag, const char *text) = nullptr;
