#pragma once
// The network game. Until the multiplayer game is built the network's answers to the layers
// below it (world/multi_hooks.h) are stand-ins: the messages are logged and told to
// multi_send_hook, and the rest does what a game without a network does.
#include <cstdint>

#include "net/messages.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"

// Fills multi_hooks with the network's answers; once at start-up.
void multi_install_hooks();

// Told of every message the senders send, as "name arguments..." (the headless runner's trace);
// null: nobody.
extern void (*multi_send_hook)(const char *message);
// Set when the local player's game must end: the next multiplayer tick closes the game window.
extern int multi_quit_game;

// A peer's message of the thief's store (type byte, then the ten bytes) replaces the store; a
// message shorter than 11 bytes is dropped.
void multi_do_stolen_items(const uint8_t *buf, int len);
