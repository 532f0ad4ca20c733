#pragma once
// Messages for the player: queued for the game screen, or sent to the console only.
#include "util/error.h"

// Message classes.
enum : int {
	HM_DEFAULT = 1,
	HM_MULTI = 2,
	HM_REDUNDANT = 4,  // may be left out by the pilot's choice
	HM_MAYDUPL = 8,    // not queued again while an equal message is stored
	HM_CONSOLE = 16,   // this class alone: the console, not the screen
};

constexpr int HUD_MAX_NUM_STOR = 20;
constexpr int HUD_MESSAGE_LENGTH = 150;

struct hudmsg {
	char message[HUD_MESSAGE_LENGTH + 1];
};

// The stored messages, oldest first, and how many there are.
extern hudmsg HUD_messages[HUD_MAX_NUM_STOR];
extern int HUD_nmessages;

// Formats the message and queues it (the oldest giving way when the list is full), or with
// class HM_CONSOLE alone logs it. Returns nonzero when it was queued or logged, 0 when it was
// left out as a duplicate.
int HUD_init_message(int class_flag, const char *format, ...) Q_PRINTF(2, 3);
