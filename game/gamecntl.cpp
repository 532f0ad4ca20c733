#include "game/gamecntl.h"

#include "combat/weapon.h"
#include "data/text.h"
#include "front/newdemo.h"
#include "game/camera.h"
#include "game/death.h"
#include "game/controls.h"
#include "game/endlevel.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "game/sidescroll.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/newmenu.h"
#include "view/render.h"
#include "world/mission.h"

// The question is data from the text table: shown, never used as a format.
static void ask_to_leave_game()
{
	const int choice = nm_messagebox(nullptr, 2, Text_string[32], Text_string[33], "%s", Text_string[103]);
	if (choice == 0 && Game_wind)
		window_close(Game_wind);
}

// The system keys built so far: 1 when the key was consumed.
static int HandleSystemKey(int key)
{
	if (Player_is_dead)
		return key == KEY_HOME ? (reset_camera_zoom(), 1) : 0;
	switch (key) {
	case KEY_ESC:
		ask_to_leave_game();
		return 1;
	case KEY_BACKSP:
		send_skarnation();
		return 0;
	case KEY_PAGEUP:
		change_camera_speed(level_scroll_rate + 1);
		return 0;
	case KEY_PAGEDOWN:
		change_camera_speed(level_scroll_rate - 1);
		return 0;
	case KEY_END:
		change_camera_speed(level_camera_speed_default);
		return 0;
	case KEY_HOME:
		reset_camera_zoom();
		return 1;
	default:
		return 0;
	}
}

int ReadControls(const event_record *event)
{
	Player_fired_laser_this_frame = -1;
	if (Player_is_dead && !Endlevel_sequence && Newdemo_state != ND_STATE_PLAYBACK && HandleDeathInput(event))
		return 1;
	if (event->type == EVENT_KEY_COMMAND && !Endlevel_sequence && Newdemo_state != ND_STATE_PLAYBACK) {
		if (HandleSystemKey(event->keycode))
			return 1;
		if (call_default_handler(*event))
			return 1;
	}
	if (Endlevel_sequence || Player_is_dead || Newdemo_state == ND_STATE_PLAYBACK)
		return 0;
	kconfig_read_controls(*event, 0);
	do_weapon_n_item_stuff();
	return 0;
}

