#include "world/scroll_camera.h"

int master_cam_objnum = -1;
uint8_t camera_wall_state = 0;
