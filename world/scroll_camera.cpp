#include "world/scroll_camera.h"

#include "platform/game_clock.h"
#include "util/hudmsg.h"
#include "world/object.h"
#include "world/player.h"

int master_cam_objnum = -1;
uint8_t camera_wall_state = 0;

namespace {

// Game times of each camera's last wall hit: a camera that hit a wall this frame or the one
// before is still in the same contact, which is told once.
fix64 master_cam_hit_time = -1, player_cam_hit_time = -1;

bool new_contact(fix64 &last_hit)
{
	const bool same = last_hit >= 0 && last_hit <= GameTime64 && GameTime64 - last_hit <= FrameTime;
	last_hit = GameTime64;
	return !same;
}

} // namespace

void collide_camera_and_wall(object *camera)
{
	const int objnum = objnum_of(camera);
	if (objnum == master_cam_objnum) {
		camera_wall_state = 3;
		if (new_contact(master_cam_hit_time))
			HUD_init_message(HUD_MSG_GENERAL, "master cam hit a wall");
	}
	if (objnum == Players[Player_num].sub_camera && new_contact(player_cam_hit_time))
		HUD_init_message(HUD_MSG_GENERAL, "player cam hit a wall");
}
