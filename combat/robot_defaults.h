#pragma once
// What a robot starts a level with from its type: its shields.

struct object;

// A robot's shields from its type's strength: the thief and the guide-bot by level, the guide-bot
// and the bosses by difficulty.
void copy_defaults_to_robot(object *objp);
// The same for every robot of the level.
void copy_defaults_to_robot_all();
