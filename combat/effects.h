#pragma once
// The effect clips that animate wall and object textures all over the mine at once, switching to
// their critical clips once the reactor is destroyed and turning a shot monitor into its
// destroyed texture at the end of its one-shot run.
#include "math/fix.h"

struct object;

// Effect flags.
constexpr int EF_CRITICAL = 1;  // shown only as another effect's critical clip
constexpr int EF_ONE_SHOT = 2;  // runs once, then its side shows the destroyed texture
constexpr int EF_STOPPED = 4;

void init_special_effects();
void reset_special_effects();
// Once a frame: every effect in use and not stopped steps on by the frame time.
void do_special_effects();
// Non-critical effects' textures back to their first frame.
void restore_effect_bitmap_icons();
void stop_effect(int effect_num);
void restart_effect(int effect_num);
