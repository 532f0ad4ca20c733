#include "game/camera.h"

#include "util/console.h"

int master_cam_objnum = -1;
uint8_t camera_wall_state = 0;

// Stand-ins until the side-scrolling cameras are built.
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

// stand-in until the side-scrolling cameras are built.
#include "game/gameseq.h"
#include "util/console.h"
#include "view/hud.h"
#include "world/object.h"

void collide_camera_and_wall(object *camera)
{
	const int objnum = objnum_of(camera);
	con_printf(CON_DEBUG, "collide_camera_and_wall %d\n", objnum);
	if (objnum == master_cam_objnum) {
		camera_wall_state = 3;
		HUD_init_message(1, "master cam hit a wall");
	} else if (objnum == Players[Player_num].sub_camera)
		HUD_init_message(1, "player cam hit a wall");
}
