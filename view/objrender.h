#pragma once
// Drawing objects by their render type: polygon models with their light and glow, cloaked
// objects fading and shimmering, and the sprite forms, camera-facing blobs and textured rods, in
// which explosions, shots, hostages and powerups show their clips.
#include <cstdint>

#include "data/piggy.h"
#include "graphics/3d.h"
#include "math/fix.h"

struct object;

// The fade level of a cloaked object's silhouette; it shimmers down to 4 below it.
constexpr int CLOAKED_FADE_LEVEL = 28;
// How long a player's cloak lasts.
constexpr fix CLOAK_TIME_MAX = 30 * F1_0;

// The shimmer's state, shared by every cloaked object drawn.
extern int cloak_delta, cloak_dir;
extern fix cloak_timer;

// Draws one object by its render type; a type above 7 is fatal.
void render_object(object *obj);
void draw_polygon_object(object *obj);
// glow: the two engine glow values a model takes; the cloak from start to end (game time).
void draw_cloaked_object(object *obj, const g3_lrgb &light, fix *glow, fix64 cloak_start_time, fix64 cloak_end_time);
// A sprite of the object's size facing the viewer.
void draw_object_blob(object *obj, bitmap_index bmi);
// A textured rod along the object's up vector, lit by the mine when lighted is set.
void draw_object_tmap_rod(object *obj, bitmap_index bitmapi, int lighted);
// The clip frame for the time left: frame 0 at the play time, the last near 0, none below 0.
void draw_vclip_object(object *obj, fix timeleft, int lighted, int vclip_num);
// A weapon drawn as its flight clip.
void draw_weapon_vclip(object *obj);
// The clip frame for the explosion's remaining life.
void draw_fireball(object *obj);
// A hostage: a lit rod of its clip's current frame.
void draw_hostage(object *obj);
// A powerup: its current clip frame as a blob.
void draw_powerup(object *obj);
// Draws a blob-kind weapon; kinds 0 and 2 draw nothing here; other kinds are fatal.
void Laser_render(object *obj);
// Tells a robot near the view's centre which of the player's shots this frame threatens it.
void set_robot_location_info(object *objp);
