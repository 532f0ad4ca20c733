#pragma once
// Messages for the player: every short text the game tells the player goes through
// HUD_init_message (util/hudmsg.h) to this queue, which filters it by its class and the pilot's
// settings, leaves out repeats, queues it with a display time, logs it behind the wall-clock
// time and records it in a demo being recorded. Each drawn frame ages the queue and shows its newest four lines at the top
// of the view. The death texts are drawn here too.
#include <cstdarg>

#include "math/fix.h"
#include "util/error.h"
#include "util/hudmsg.h"

constexpr int HUD_MAX_NUM_STOR = 20;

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

// Makes the queue the taker of HUD_init_message's texts (util/hudmsg.h); once at start-up.
void HUD_install();
// The same without the filters.
int HUD_init_message_va(int class_flag, const char *format, va_list args);
// Ages the queue by the frame and draws its newest four lines on the current canvas.
void HUD_render_message_frame();
void HUD_clear_messages();
// The death texts: the game-over box on the last life, then the line at the bottom.
void player_dead_message();


// Told of every message taken, with its class and its text as queued (the headless runner's
// trace); null: nobody.
extern void (*HUD_message_hook)(int class_flag, const char *text);
