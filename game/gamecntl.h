#pragma once
// The game window's input: the in-game keys, then the control bindings into the control record.
#include "platform/event.h"

// One input event of the game window: 1 when it was consumed. Esc asks whether to leave the game;
// the scroll-rate, zoom and skarnation keys act and are still seen by the bindings.
int ReadControls(const event_record *event);
