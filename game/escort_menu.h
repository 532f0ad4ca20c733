#pragma once
// The guide-bot's command menu, a full-screen window listing its command keys, and the prompt
// that renames the guide-bot. The commands themselves are the guide-bot's (combat/escort.h).
#include <cstddef>

#include "platform/event.h"

struct window;

// The menu's text buffer: the window owns it and frees it when it closes.
constexpr std::size_t ESCORT_MENU_TEXT_SIZE = 300;

// Opens the menu, or says why it cannot (a network game, no guide-bot, not released).
void do_escort_menu();
// The window's handler; data is the menu's text.
int escort_menu_handler(window *wind, const event_record *event, void *data);
// 1 when the key was the menu's (and the window may be closed).
int escort_menu_keycommand(window *wind, const event_record *event);
void show_escort_menu(const char *text);
// Fills text (size bytes) with the menu as it reads now; the special goal is cleared as opening
// the menu clears it (keep-away stays).
void escort_menu_text(char *text, std::size_t size);
// Asks for the guide-bot's name; when accepted it is stored with the pilot and the pilot files
// are written.
void change_guidebot_name();
