#include "world/scroll_camera.h"

#include "util/hudmsg.h"
#include "world/object.h"
#include "world/player.h"

int master_cam_objnum = -1;
uint8_t camera_wall_state = 0;

void collide_camera_and_wall(object *camera)
{
	const int objnum = objnum_of(camera);
	if (objnum == master_cam_objnum) {
		camera_wall_state = 3;
		HUD_init_message(HUD_MSG_GENERAL, "master cam hit a wall");
	}
	if (objnum == Players[Player_num].sub_camera)
		HUD_init_message(HUD_MSG_GENERAL, "player cam hit a wall");
}
