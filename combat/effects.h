#pragma once
// Sprite clips on objects and the effect clips that animate wall and object textures all over
// the mine at once, switching to their critical clips once the reactor is destroyed and turning
// a shot monitor into its destroyed texture at the end of its one-shot run.
#include "math/fix.h"

struct object;

// Effect flags.
constexpr int EF_CRITICAL = 1;  // shown only as another effect's critical clip
constexpr int EF_ONE_SHOT = 2;  // runs once, then its side shows the destroyed texture
constexpr int EF_STOPPED = 4;

// The clip frame for the time left: frame 0 at the play time, the last near 0, none below 0.
void draw_vclip_object(object *obj, fix timeleft, int lighted, int vclip_num);
// A weapon drawn as its flight clip.
void draw_weapon_vclip(object *obj);

void init_special_effects();
void reset_special_effects();
// Once a frame: every effect in use and not stopped steps on by the frame time.
void do_special_effects();
// Non-critical effects' textures back to their first frame.
void restore_effect_bitmap_icons();
void stop_effect(int effect_num);
void restart_effect(int effect_num);
