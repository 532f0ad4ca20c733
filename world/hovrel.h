#pragma once
// What the physics does for the side-scrolling mode with gravity: debris slowed by wall hits,
// weapons falling under gravity turned along their path, and a scraping ship standing on a side.
struct object;

// After a wall hit: a debris object loses half its velocity; others are left alone.
void hovrel_do_friction(object *obj);
// A physics weapon with a vertical velocity and no homing target faces along its falling path.
void weapon_drag_orientation(object *obj);

// Stand-in until the side-scrolling mode with gravity is built: each call is logged.
// A ship scraping a side may stand on it.
void hovrel_check_for_grounded(object *obj, int segnum, int sidenum);
// Does nothing.
void do_wall_damage();
