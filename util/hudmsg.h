#pragma once
// Messages for the player: every layer tells the player its short texts through
// HUD_init_message. The view's message queue (view/hud.h) takes them once it is set up at
// start-up; until then they go nowhere.
#include <cstdarg>

#include "util/error.h"

// Message classes, a set of bits.
enum : int {
	HUD_MSG_GENERAL = 0x01,
	HUD_MSG_MULTI = 0x02,      // passes the multiplayer filter
	HUD_MSG_REDUNDANT = 0x04,  // a pick-up notice the pilot may switch off
	HUD_MSG_CHECK_ALL = 0x08,  // compared with every queued message for repeats, not only the newest
	HUD_MSG_CONSOLE = 0x10,    // this class alone: the console (and a demo), never the screen
	HUD_MSG_PASS_MULTI = 0x20, // passes the multiplayer filter
};

// Texts hold at most this many characters (the formatted text is cut).
constexpr int HUD_MESSAGE_LENGTH = 149;

// Formats the text and hands it to the message queue, which filters it by its class and the
// pilot's settings. 1 when it was taken (queued, or logged for the console-only class), 0 when
// filtered, a repeat, or there is no queue.
int HUD_init_message(int class_flag, const char *format, ...) Q_PRINTF(2, 3);

// The message queue's entry, set by the view at start-up; null: none.
extern int (*hud_message_sink)(int class_flag, const char *format, va_list args);
