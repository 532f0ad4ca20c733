/*
 * The list macro MULTI_HOOKS is expanded twice: into a struct of function pointers, and into
 * inline functions of the same names that the rest of the program calls like ordinary functions.
 * Such a call looks up its pointer in the shared multi_hooks table, passes its arguments on when
 * the pointer is set, and otherwise returns the fallback written as the last field of the list
 * entry. Because both expansions come from one list, a pointer and its caller cannot differ in
 * signature. A new hook needs one new X entry here and an assignment where the table is filled.
 */
#pragma once
// What the layers below the network ask of it: every message to the other players, the
// network's part of each frame and of each level, and the answers it gives about the game. The
// network fills multi_hooks at start-up (multi_install_hooks); an entry it has not filled does
// nothing and gives the answer of a game without a network, so the world runs headless.
#include <cstdint>

#include "math/fix.h"
#include "world/player.h"

// Forward declarations are enough, because the hooks take objects by pointer and vectors by
// reference; callers that build such arguments include the full types themselves.
struct object;
struct vms_vector;

// X(result, name, parameters, arguments, the answer without a network)
#define MULTI_HOOKS(X)                                                                          \
	/* the network's frame, the kill goal and leaving */                                       \
	X(void, multi_do_frame, (), (), )                                                          \
	X(void, multi_do_protocol_frame, (int force, int listen), (force, listen), )               \
	X(void, multi_check_for_killgoal_winner, (), (), )                                         \
	X(void, multi_leave_game, (), (), )                                                        \
	X(void, do_spectator_frame, (), (), )                                                      \
	X(void, switch_between_piggy_and_free, (), (), )                                           \
	X(void, switch_between_piggies, (), (), )                                                  \
	X(void, render_spec_status, (), (), )                                                      \
	/* the level's start: nonzero when its synchronisation failed */                           \
	X(int, multi_level_sync, (), (), 0)                                                        \
	X(void, multi_prep_level, (), (), )                                                        \
	X(void, multi_make_player_ghost, (int playernum), (playernum), )                           \
	X(void, reset_network_objects, (), (), )                                                   \
	X(void, multi_powcap_cap_objects, (), (), )                                                \
	/* answers about the game */                                                               \
	X(int, multi_explode_robot_sub, (int botnum), (botnum), 1)                                 \
	X(int, multi_maybe_disable_friendly_fire, (object * killer), (killer), 0)                  \
	X(int, get_team, (int pnum), (pnum), 0)                                                    \
	X(int, multi_can_move_robot, (int objnum, int agitation), (objnum, agitation), 1)          \
	X(int, multi_i_am_master, (), (), Player_num == 0)                                         \
	X(void, multi_robot_request_change, (object * robot, int player_num), (robot, player_num), ) \
	X(void, set_killer_weapon, (int killer_type, int weapon), (killer_type, weapon), )         \
	/* the in-game keys: chat input (1 when the key was taken), macros, the kill list, the  */ \
	/* flag and becoming a spectator */                                                        \
	X(int, multi_message_input_sub, (int key), (key), 0)                                       \
	X(void, multi_send_message_start, (), (), )                                                \
	X(void, multi_send_macro, (int key), (key), )                                              \
	X(void, multi_define_macro, (int key), (key), )                                            \
	X(void, multi_sort_kill_list, (), (), )                                                    \
	X(void, DropFlag, (), (), )                                                                \
	X(void, multi_make_player_spec, (), (), )                                                  \
	/* messages: the first len bytes of a built message at a priority */                       \
	X(void, multi_send_data, (const uint8_t *buf, int len, int priority), (buf, len, priority), ) \
	X(void, multi_send_door_open, (int segnum, int side, uint8_t flag), (segnum, side, flag), ) \
	X(void, multi_send_flags, (char pnum), (pnum), )                                           \
	X(void, multi_send_trigger, (int trigger_num), (trigger_num), )                            \
	X(void, multi_send_drop_blobs, (char pnum), (pnum), )                                      \
	X(void, multi_send_score, (), (), )                                                        \
	X(void, multi_send_reappear, (), (), )                                                     \
	X(void, multi_send_play_sound, (int sound_num, fix volume), (sound_num, volume), )         \
	X(void, multi_send_remobj, (int objnum), (objnum), )                                       \
	X(void, multi_send_robot_explode, (int objnum, int killer, char is_thief), (objnum, killer, is_thief), ) \
	X(void, multi_send_finish_game, (), (), )                                                  \
	X(void, multi_send_destroy_controlcen, (int objnum, int player), (objnum, player), )       \
	X(void, multi_send_fire, (int weapon, int level, int flags, int nfires, int track),        \
	  (weapon, level, flags, nfires, track), )                                                 \
	X(void, multi_send_drop_weapon, (int objnum, int seed), (objnum, seed), )                  \
	X(void, multi_send_guided_info, (object * miss, char done), (miss, done), )                \
	X(void, multi_send_decloak, (), (), )                                                      \
	X(void, multi_send_sound_function, (char whichfunc, char sound), (whichfunc, sound), )     \
	X(void, multi_send_kill, (int objnum), (objnum), )                                         \
	X(void, multi_send_player_explode, (char type), (type), )                                  \
	X(void, multi_send_create_explosion, (int pnum), (pnum), )                                 \
	X(void, multi_do_death, (int objnum), (objnum), )                                          \
	X(void, multi_send_robot_position, (int objnum, int force), (objnum, force), )             \
	X(void, multi_send_robot_fire, (int objnum, int gun, const vms_vector &fire), (objnum, gun, fire), ) \
	X(void, multi_send_cloak, (), (), )                                                        \
	X(void, multi_send_got_orb, (char pnum), (pnum), )                                         \
	X(void, multi_send_create_powerup, (int powerup_type, int segnum, int objnum, const vms_vector &pos), \
	  (powerup_type, segnum, objnum, pos), )                                                   \
	X(void, multi_send_controlcen_fire, (const vms_vector &to_target, int gun_num, int objnum), \
	  (to_target, gun_num, objnum), )                                                          \
	X(void, multi_send_create_robot, (int station, int objnum, int type), (station, objnum, type), ) \
	X(void, multi_send_orb_bonus, (char pnum), (pnum), )                                       \
	X(void, multi_send_stolen_items, (), (), )                                                 \
	X(void, multi_send_boss_actions, (int bossobjnum, int action, int secondary, int objnum),  \
	  (bossobjnum, action, secondary, objnum), )

// One function pointer per X entry, in the order of the list. The parameter and argument lists
// stand in their own parentheses in each entry, so that the commas inside them do not split the
// macro's arguments.
struct multi_hooks_t {
// Uses the first three fields of an entry and ignores the other two. The entry for get_team, for
// example, becomes the member int (*get_team)(int pnum).
#define MULTI_HOOK_FIELD(result, name, params, args, otherwise) result(*name) params;
	// The helper macro has to be defined before this expansion and is undefined right after it, so
	// its name does not reach the files that include this header.
	MULTI_HOOKS(MULTI_HOOK_FIELD)
#undef MULTI_HOOK_FIELD
};
// Each call reads its pointer from this table again, so a hook that is set or cleared takes effect
// at the next call, with no other registration step.
extern multi_hooks_t multi_hooks;

// The fallback is written as result(otherwise), a conversion to the result type. For a void hook
// the last field is empty and the line becomes return void(), which the language allows in a void
// function, so one macro serves both kinds. The fallback is evaluated at each call and not when
// the table is built: multi_i_am_master compares Player_num with 0 at that moment. With its
// pointer null, get_team(3) returns int(0), while multi_can_move_robot returns 1, so a robot may
// move.
#define MULTI_HOOK_CALL(result, name, params, args, otherwise)                                 \
	inline result name params                                                                  \
	{                                                                                          \
		if (multi_hooks.name)                                                                  \
			return multi_hooks.name args;                                                      \
		return result(otherwise);                                                              \
	}
// The generated functions are inline, so many source files can include this header without
// duplicate definitions at link time. Inside each one, the member access multi_hooks.name picks
// the pointer, not the function of the same name, so a call does not recurse.
MULTI_HOOKS(MULTI_HOOK_CALL)
#undef MULTI_HOOK_CALL
