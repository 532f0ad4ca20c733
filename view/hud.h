#pragma once
// Messages for the player: every short text the game tells the player goes through
// HUD_init_message, which filters it by its class and the pilot's settings, leaves out repeats,
// queues it with a display time, logs it behind the wall-clock time and records it in a demo
// being recorded. Each drawn frame ages the queue and shows its newest four lines at the top
// of the view. The death texts are drawn here too.
#include <cstdarg>

#include "math/fix.h"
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

constexpr int HUD_MAX_NUM_STOR = 20;
// Texts hold at most this many characters (the formatted text is cut).
constexpr int HUD_MESSAGE_LENGTH = 149;

struct hud_message {
	fix time;  // still shown for this long; removed at zero or less
	char message[HUD_MESSAGE_LENGTH + 2];
};

// The queue, oldest first; entries past the count are zero.
extern hud_message HUD_messages[HUD_MAX_NUM_STOR];
extern int HUD_nmessages;
// Set by each HUD_render_message_frame when its top line has more than 38 characters.
extern int HUD_toolong;
// The colour of the text, looked up on first use; -1 until then.
extern int HUD_color;

// Formats the text and, unless the pilot's settings filter its class out, queues it. 1 when it
// was taken (queued, or logged for the console-only class), 0 when filtered or a repeat.
int HUD_init_message(int class_flag, const char *format, ...) Q_PRINTF(2, 3);
// The same without the filters.
int HUD_init_message_va(int class_flag, const char *format, va_list args);
// Ages the queue by the frame and draws its newest four lines on the current canvas.
void HUD_render_message_frame();
void HUD_clear_messages();
// The death texts: the game-over box on the last life, then the line at the bottom.
void player_dead_message();

// stand-in until the automap markers are built: the text shown when a ship touches each
// marker.
constexpr int NUM_MARKERS = 16;
constexpr int MARKER_MESSAGE_LEN = 40;
extern char MarkerMessage[NUM_MARKERS][MARKER_MESSAGE_LEN];

// Told of every message taken, with its class and its text as queued (the headless runner's
// trace); null: nobody.
extern void (*HUD_message_hook)(int class_flag, const char *text);
