#include "game/gamecntl.h"

#include "combat/escort.h"
#include "combat/weapon.h"
#include "data/text.h"
#include "game/camera.h"
#include "game/death.h"
#include "game/controls.h"
#include "game/endlevel.h"
#include "game/escort_menu.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "game/sidescroll.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/messagebox.h"
#include "view/hud.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/mission.h"
#include "world/player_config.h"

// The question is data from the text table: shown, never used as a format.
static void ask_to_leave_game()
{
	const int choice = nm_messagebox(nullptr, 2, Text_string[32], Text_string[33], "%s", Text_string[103]);
	if (choice == 0 && Game_wind)
		window_close(Game_wind);
}

// The guide-bot's keys: its menu, its name, and (with the pilot's hot keys on) its commands.
static int HandleEscortKey(int key)
{
	switch (key) {
	case KEY_SHIFTED + KEY_F4:
		do_escort_menu();
		return 1;
	case KEY_ALTED + KEY_SHIFTED + KEY_F4:
		change_guidebot_name();
		return 1;
	case KEY_SHIFTED + KEY_1: case KEY_SHIFTED + KEY_2: case KEY_SHIFTED + KEY_3: case KEY_SHIFTED + KEY_4:
	case KEY_SHIFTED + KEY_5: case KEY_SHIFTED + KEY_6: case KEY_SHIFTED + KEY_7: case KEY_SHIFTED + KEY_8:
	case KEY_SHIFTED + KEY_9: case KEY_SHIFTED + KEY_0: case KEY_SHIFTED + KEY_I: case KEY_SHIFTED + KEY_O:
	case KEY_SHIFTED + KEY_P:
		if (!PlayerCfg.EscortHotKeys)
			return 0;
		if (Game_mode & GAME_MODE_MULTI_MASK)
			HUD_init_message(HUD_MSG_GENERAL, "No Guide-Bot in Multiplayer!");
		else
			set_escort_special_goal(key);
		game_flush_inputs();
		return 1;
	default:
		return 0;
	}
}

// The system keys built so far: 1 when the key was consumed.
static int HandleSystemKey(int key)
{
	if (Player_is_dead)
		return key == KEY_HOME ? (reset_camera_zoom(), 1) : 0;
	if (HandleEscortKey(key))
		return 1;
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

