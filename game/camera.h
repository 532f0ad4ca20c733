#pragma once
// The side-scrolling cameras, as far as the world reads them: the master camera's object and
// whether it has run into a wall.
#include <cstdint>

// The master camera's object number, -1 none.
extern int master_cam_objnum;
// 0 while the master camera moves freely; 3 after it hit a wall.
extern uint8_t camera_wall_state;

// Stand-ins until the side-scrolling cameras are built: the scroll rate and the camera's
// state, the keys that change the rate and reset the zoom.
extern int level_scroll_rate;
extern int camera_state;
void change_camera_speed(int speed);
void reset_camera_zoom();

// stand-in until the side-scrolling cameras are built: a camera object hit a wall.
struct object;
void collide_camera_and_wall(object *camera);
