#pragma once
// The skarned state of a ship: held twice, in bit 0 of the player record's skarned_bits and in
// the ship object's skarned byte (which the weapons and collisions read). It switches after the
// skarnation control is held for two seconds of game time, or at once with Backspace, always
// through the skarnation message so every machine agrees. While the local ship is skarned the
// view is drawn inverted, the gamma is at its lowest and the shields drain.
#include <cstdint>

#include "math/fix.h"

// Minus the frame times summed over the controls passes since the control was pressed, and the
// flash it gives (whole 1/32 s since the press).
extern fix ctt;
extern int32_t flash_value;

// One controls pass while the skarnation control is held: the growing red flash, the switch
// once game time passes transition_time.
void do_skarnation_transition();
// Toggles the state of the player named by byte 1 of the message.
void do_skarnation(const uint8_t *buf);
// The skarned omega cannon: every robot in view within 228.88 units of the ship is destroyed
// and scores; the HUD counts them.
void kill_onscreen_robots();
// The game window's close: the configured gamma back.
void do_skarnation_window_close();
// An in-game key's empty hook.
void skarnation_editor();
