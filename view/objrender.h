#pragma once
// Drawing objects by their render type: polygon models with their light and glow, cloaked
// objects fading and shimmering, and the two sprite forms the combat drawing uses, camera-facing
// blobs and textured rods. Combat calls the sprite forms, so this header names no drawing layer.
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
// Tells a robot near the view's centre which of the player's shots this frame threatens it.
void set_robot_location_info(object *objp);
