#pragma once
// The side-scrolling master camera as physics sees it each frame: its object number and the
// frames in which a wall it hit holds back the ship's scroll thrust. The cameras themselves are
// the game's.
#include <cstdint>

// The master camera's object number; 0 (the ship) or below when the level made none.
extern int master_cam_objnum;
// Frames left in which the ship gets no scroll thrust after the master camera hit a wall.
extern uint8_t camera_wall_state;

struct object;

// The collisions' call when a camera hits a wall: the master camera's hit holds back the scroll.
void collide_camera_and_wall(object *camera);
