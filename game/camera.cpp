#include "game/camera.h"

#include "util/console.h"

int master_cam_objnum = -1;
uint8_t camera_wall_state = 0;

// Least forms until the side-scrolling cameras are built.
int level_scroll_rate = 0;
int camera_state = 0;
void change_camera_speed(int speed)
{
	con_printf(CON_DEBUG, "change_camera_speed %d\n", speed);
}
void reset_camera_zoom()
{
	con_printf(CON_DEBUG, "reset_camera_zoom\n");
}
