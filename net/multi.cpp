#include "net/multi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "combat/thief.h"
#include "game/game.h"
#include "platform/window.h"
#include "util/call_trace.h"
#include "util/console.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/object.h"

void (*multi_send_hook)(const char *message) = nullptr;
int multi_quit_game = 0;

// The level second of the last heartbeat sent.
static int heartbeat_second = 0;

// A message for the other players: traced for the tests, and told to the hook.
static void sent(const char *format, ...) Q_PRINTF(1, 2);
static void sent(const char *format, ...)
{
	char text[160];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	call_trace("%s", text);
	if (multi_send_hook) {
		if (char *end = std::strchr(text, '\n'))
			*end = 0;
		multi_send_hook(text);
	}
}

// The network's answers to the layers below it; until the multiplayer game is built each is a
// stand-in, and the messages are traced for the tests and told to multi_send_hook.
namespace net {

void do_spectator_frame() {}

// The in-game keys of a network game: refused until chat, macros, the kill list, flags and
// spectating are built.
static void refused(const char *what)
{
	con_printf(CON_NORMAL, "%s: not available, no network game can be played.\n", what);
}
int multi_message_input_sub(int)
{
	refused("multi_message_input_sub");
	return 0;
}
void multi_send_message_start()
{
	refused("multi_send_message_start");
}
void multi_send_macro(int)
{
	refused("multi_send_macro");
}
void multi_define_macro(int)
{
	refused("multi_define_macro");
}
void multi_sort_kill_list()
{
	refused("multi_sort_kill_list");
}
void DropFlag()
{
	refused("DropFlag");
}
void multi_make_player_spec()
{
	refused("multi_make_player_spec");
}

void multi_send_door_open(int segnum, int side, uint8_t flag)
{
	sent("multi_send_door_open %d %d %d\n", segnum, side, flag);
}

void multi_send_flags(char pnum)
{
	sent("multi_send_flags %d\n", pnum);
}

void multi_send_trigger(int trigger_num)
{
	sent("multi_send_trigger %d\n", trigger_num);
}

void multi_send_drop_blobs(char pnum)
{
	sent("multi_send_drop_blobs %d\n", pnum);
}

void multi_send_play_sound(int sound_num, fix volume)
{
	sent("multi_send_play_sound %d %d\n", sound_num, volume);
}

void multi_send_remobj(int objnum)
{
	sent("multi_send_remobj %d\n", objnum);
}

int multi_explode_robot_sub(int botnum)
{
	call_trace("multi_explode_robot_sub %d\n", botnum);
	return 1;
}

void multi_send_robot_explode(int objnum, int killer, char is_thief)
{
	sent("multi_send_robot_explode %d by %d thief %d\n", objnum, killer, is_thief);
}

void multi_send_finish_game()
{
	sent("multi_send_finish_game\n");
}

void multi_robot_request_change(object *robot, int player_num)
{
	call_trace("multi_robot_request_change %d %d\n", objnum_of(robot), player_num);
}

void multi_send_destroy_controlcen(int objnum, int player)
{
	sent("multi_send_destroy_controlcen %d %d\n", objnum, player);
}

int multi_maybe_disable_friendly_fire(object *killer)
{
	call_trace("multi_maybe_disable_friendly_fire %d\n", killer ? objnum_of(killer) : -1);
	return 0;
}

int get_team(int pnum)
{
	call_trace("get_team %d\n", pnum);
	return 0;
}

void multi_do_protocol_frame(int, int) {}

// The timed game's clock for the others: sent by the lowest-numbered connected player.
static void multi_send_heartbeat()
{
	if (!Netgame.PlayTimeAllowed)
		return;
	multibuf[0] = MULTI_HEARTBEAT;
	const uint32_t t = static_cast<uint32_t>(ThisLevelTime);
	for (int k = 0; k < 4; ++k)
		multibuf[1 + k] = static_cast<uint8_t>(t >> (8 * k));
	multi_send_data(multibuf, message_length[MULTI_HEARTBEAT], 0);
}

void multi_do_frame()
{
	if (!multiplayer() || Newdemo_state == ND_STATE_PLAYBACK)
		return;
	if ((Game_mode & GAME_MODE_NETWORK) && Netgame.PlayTimeAllowed && f2i(ThisLevelTime) != heartbeat_second) {
		for (int i = 0; i < N_players && i < MAX_PLAYERS; ++i) {
			if (!Players[i].connection_state)
				continue;
			if (i == Player_num) {
				multi_send_heartbeat();
				heartbeat_second = f2i(ThisLevelTime);
			}
			break;
		}
	}
	multi_do_protocol_frame(0, 1);
	if (multi_quit_game) {
		multi_quit_game = 0;
		if (Game_wind)
			window_close(Game_wind);
	}
}

// Stand-ins until the multiplayer game is built.
void multi_check_for_killgoal_winner()
{
	call_trace("multi_check_for_killgoal_winner\n");
}
void multi_leave_game() {}
void multi_send_score() {}
void multi_send_reappear() {}
int multi_level_sync()
{
	return 0;
}
void multi_prep_level() {}
void multi_make_player_ghost(int playernum)
{
	call_trace("multi_make_player_ghost %d\n", playernum);
}
void reset_network_objects() {}

// stand-in until the multiplayer work is built
void multi_send_fire(int weapon, int level, int flags, int nfires, int track)
{
	sent("multi_send_fire %d %d %d %d %d\n", weapon, level, flags, nfires, track);
}

void multi_send_drop_weapon(int objnum, int seed)
{
	sent("multi_send_drop_weapon %d %d\n", objnum, seed);
}

void multi_send_guided_info(object *miss, char done)
{
	sent("multi_send_guided_info %d %d\n", miss ? objnum_of(miss) : -1, done);
}

void set_killer_weapon(int killer_type, int weapon)
{
	call_trace("set_killer_weapon %d %d\n", killer_type, weapon);
}

void switch_between_piggy_and_free()
{
	call_trace("switch_between_piggy_and_free\n");
}

void switch_between_piggies()
{
	call_trace("switch_between_piggies\n");
}

void multi_send_decloak()
{
	sent("multi_send_decloak\n");
}

void multi_send_sound_function(char whichfunc, char sound)
{
	sent("multi_send_sound_function %d %d\n", whichfunc, sound);
}

// stand-in until the multiplayer work is built.
void multi_send_kill(int objnum)
{
	call_trace("multi_send_kill %d\n", objnum);
}

void multi_send_player_explode(char type)
{
	call_trace("multi_send_player_explode %d\n", type);
}

void multi_send_create_explosion(int pnum)
{
	call_trace("multi_send_create_explosion %d\n", pnum);
}

void multi_powcap_cap_objects()
{
	call_trace("multi_powcap_cap_objects\n");
}

void multi_do_death(int objnum)
{
	call_trace("multi_do_death %d\n", objnum);
}

// Stand-ins until the multiplayer work is built.
int multi_can_move_robot(int, int)
{
	return 1;
}

void multi_send_robot_position(int objnum, int force)
{
	sent("multi_send_robot_position %d %d\n", objnum, force);
}

void multi_send_robot_fire(int objnum, int gun, const vms_vector &)
{
	sent("multi_send_robot_fire %d %d\n", objnum, gun);
}

// stand-in until the multiplayer work is built: the objects made for a network message, the
// network's state, and the messages of cloaks, orbs and made powerups, traced.

void multi_send_cloak()
{
	sent("multi_send_cloak\n");
}

void multi_send_got_orb(char pnum)
{
	sent("multi_send_got_orb %d\n", pnum);
}

void multi_send_create_powerup(int powerup_type, int segnum, int objnum, const vms_vector &)
{
	sent("multi_send_create_powerup %d %d %d\n", powerup_type, segnum, objnum);
}

// stand-in until the multiplayer work is built.
void multi_send_controlcen_fire(const vms_vector &to_target, int gun_num, int objnum)
{
	call_trace("multi_send_controlcen_fire %d %d %d %d %d\n", to_target.x, to_target.y, to_target.z, gun_num,
	           objnum);
}

void multi_send_create_robot(int station, int objnum, int type)
{
	call_trace("multi_send_create_robot %d %d %d\n", station, objnum, type);
}

void multi_send_orb_bonus(char pnum)
{
	call_trace("multi_send_orb_bonus %d\n", pnum);
}

int multi_i_am_master()
{
	return Player_num == 0;
}
// Stand-ins until chat messages and the observer's status are built.
void render_spec_status() {}

// stand-in until the multiplayer work is built.
void multi_send_stolen_items()
{
	sent("multi_send_stolen_items %d %d %d %d %d %d %d %d %d %d\n", Stolen_items[0], Stolen_items[1], Stolen_items[2],
	     Stolen_items[3], Stolen_items[4], Stolen_items[5], Stolen_items[6], Stolen_items[7], Stolen_items[8],
	     Stolen_items[9]);
}

// stand-in until the multiplayer work is built.
void multi_send_boss_actions(int bossobjnum, int action, int secondary, int objnum)
{
	sent("multi_send_boss_actions %d %d %d %d\n", bossobjnum, action, secondary, objnum);
}

}  // namespace net

void multi_do_stolen_items(const uint8_t *buf, int len)
{
	if (buf && len >= 1 + MAX_STOLEN_ITEMS)
		set_stolen_items(buf + 1);
}

void multi_install_hooks()
{
#define MULTI_HOOK_INSTALL(result, name, params, args, otherwise) multi_hooks.name = net::name;
	MULTI_HOOKS(MULTI_HOOK_INSTALL)
#undef MULTI_HOOK_INSTALL
}
