#pragma once
// The pause window: a box with the skill level, the hostages on board, the times and the
// deaths over the stopped game; in a network game the players' sheet instead.
#include <cstddef>

#include "platform/event.h"

struct window;

// The pause text's buffer, which the window owns.
constexpr std::size_t PAUSE_TEXT_SIZE = 1024;

// Opens the pause window (game time stops while it is in front), or in a network game toggles
// the network players' sheet.
void do_game_pause();
// seconds as "h:mm:ss" into buf of size bytes.
void format_time(char *buf, std::size_t size, int seconds);
// The pause text of the local player into buf of size bytes, cut to fit. A difficulty outside
// 0 to 4 shows as "?".
void pause_text(char *buf, std::size_t size);
// The window's handler; data is its text.
int pause_handler(window *wind, const event_record *event, void *data);
