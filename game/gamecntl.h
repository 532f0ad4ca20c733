#pragma once
// The game window's input: the in-game keys, then the control bindings into the control record.
#include "platform/event.h"

// One input event of the game window: 1 when it was consumed. Marker and chat input take keys
// first, then the exit-sequence or demo keys, the cheats, the system keys, the game keys and
// the default handler; the scroll-rate and skarnation keys act and are still seen by the
// bindings.
int ReadControls(const event_record *event);

// Cycles what cockpit window w (0 left, 1 right) shows: none, rear view, guide-bot, another
// player, marker. Returns 1.
int select_next_window_function(int w);

// X(result, name, parameters, arguments): every command an in-game key reaches. The keys call
// them through Key_commands, which holds these functions; a test puts recorders in its place to
// see which command each key reached.
#define KEY_COMMANDS(X)                                                                          \
	X(int, ask_question, (int text), (text))                                                   \
	X(void, send_skarnation, (), ())                                                           \
	X(void, change_camera_speed, (int rate), (rate))                                           \
	X(void, reset_camera_zoom, (), ())                                                         \
	X(int, select_next_window_function, (int w), (w))                                          \
	X(void, show_help, (), ())                                                                 \
	X(void, show_netgame_help, (), ())                                                         \
	X(void, show_newdemo_help, (), ())                                                         \
	X(void, do_options_menu, (), ())                                                           \
	X(void, newdemo_start_recording, (), ())                                                   \
	X(void, newdemo_stop_recording, (), ())                                                    \
	X(void, newdemo_stop_playback, (), ())                                                     \
	X(void, newdemo_goto_beginning, (), ())                                                    \
	X(void, newdemo_goto_end, (int to_rewrite), (to_rewrite))                                  \
	X(void, multi_sort_kill_list, (), ())                                                      \
	X(void, multi_send_message_start, (), ())                                                  \
	X(void, multi_send_macro, (int key), (key))                                                \
	X(void, multi_define_macro, (int key), (key))                                              \
	X(int, multi_message_input_sub, (int key), (key))                                          \
	X(void, do_game_pause, (), ())                                                             \
	X(void, save_game_screenshot, (), ())                                                      \
	X(void, do_escort_menu, (), ())                                                            \
	X(void, change_guidebot_name, (), ())                                                      \
	X(void, set_escort_special_goal, (int key), (key))                                         \
	X(int, songs_play_level_song, (int levelnum, int offset), (levelnum, offset))              \
	X(void, songs_stop_all, (), ())                                                            \
	X(void, RBAEjectDisk, (), ())                                                              \
	X(void, songs_pause_resume, (), ())                                                        \
	X(int, state_save_all, (int secret_save, int blind_save), (secret_save, blind_save))       \
	X(int, state_restore_all, (int in_game, int secret_restore), (in_game, secret_restore))    \
	X(void, InitMarkerInput, (), ())                                                           \
	X(int, MarkerInputMessage, (int key), (key))                                               \
	X(void, DropCurrentWeapon, (), ())                                                         \
	X(void, DropSecondaryWeapon, (), ())                                                       \
	X(void, DropFlag, (), ())                                                                  \
	X(void, multi_make_player_spec, (), ())                                                    \
	X(int, FinalCheats, (), ())                                                                \
	X(void, stop_endlevel_sequence, (), ())                                                    \
	X(int, do_automap, (int key_code), (key_code))

struct key_commands_t {
#define KEY_COMMAND_FIELD(result, name, params, args) result(*name) params;
	KEY_COMMANDS(KEY_COMMAND_FIELD)
#undef KEY_COMMAND_FIELD
};
extern key_commands_t Key_commands;
// The commands themselves, for putting Key_commands back.
extern const key_commands_t Key_commands_default;
