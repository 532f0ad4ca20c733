/*
 * Turns the game window's input events into actions. ReadControls decides who gets a key: a dead
 * player's input, a marker's text, the chat, the exit sequence, a demo playback or the ordinary
 * game. A handler's nonzero result means the key is used up; what is left over goes on to the
 * configured controls that steer the ship. Most operations are called through the Key_commands
 * table, so an entry can be replaced without touching the key handling, while some keys change
 * settings or playback state directly.
 */
#include "game/gamecntl.h"

#include "audio/rbaudio.h"
#include "audio/songs.h"
#include "combat/cntrlcen.h"
#include "combat/escort.h"
#include "combat/weapon.h"
#include "data/gamefont.h"
#include "data/text.h"
#include "game/camera.h"
#include "game/cheats.h"
#include "game/controls.h"
#include "game/death.h"
#include "game/endlevel.h"
#include "game/escort_menu.h"
#include "game/front_hooks.h"
#include "game/game.h"
#include "game/kconfig.h"
#include "game/lives.h"
#include "game/pause.h"
#include "game/sidescroll.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "platform/game_clock.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/help.h"
#include "ui/messagebox.h"
#include "util/args.h"
#include "util/config.h"
#include "util/hudmsg.h"
#include "view/automap.h"
#include "view/game_frame.h"
#include "view/gauges.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/player.h"
#include "world/player_config.h"
#include "world/reactor.h"

namespace cmd {

// Game text n as a question with the answers game texts 32 and 33: the answer's index, -1 none.
// The question is data from the text table: shown, never used as a format.
int ask_question(int text)
{
	return nm_messagebox(nullptr, 2, Text_string[32], Text_string[33], "%s", Text_string[text]);
}

// The leading :: in this and the next two wrappers picks the global function; without it each
// would call itself without end.
void show_help()
{
	::show_help();
}
void show_netgame_help()
{
	::show_netgame_help();
}
void show_newdemo_help()
{
	::show_newdemo_help();
}
void do_options_menu()
{
	if (front_hooks.do_options_menu)
		front_hooks.do_options_menu();
}
int state_save_all(int secret_save, int blind_save)
{
	// Without a front end the answer is 0, the same as for a save that was not done. The null
	// leaves the file name to the hook.
	return front_hooks.state_save_all ? front_hooks.state_save_all(secret_save, nullptr, blind_save) : 0;
}
int state_restore_all(int in_game, int secret_restore)
{
	return front_hooks.state_restore_all ? front_hooks.state_restore_all(in_game, secret_restore, nullptr) : 0;
}

// With the pilot's no-HUD setting the 3D view alone is taken, with the game's name in a corner;
// otherwise the whole frame as it shows, without the demo's percentage. The screenshot is taken
// at the next flip, of the frame then in the back buffer: this one.
void save_game_screenshot()
{
	if (!PlayerCfg.PrShot) {
		// The setting is put back right after the render, so the percentage is missing from this
		// one picture and not from later frames.
		const int show_percentage = Newdemo_show_percentage;
		if (Newdemo_state == ND_STATE_PLAYBACK)
			Newdemo_show_percentage = 0;
		game_render_frame_mono();
		Newdemo_show_percentage = show_percentage;
		gr_set_current_canvas(nullptr);
		save_screen_shot(0);
		if (GameArg.DbgDoubleBuffer)
			gr_flip();
		return;
	}
	render_frame(0, 0);
	gr_set_current_canvas(nullptr);
	grs_font *small = Gamefonts[GFONT_SMALL];
	// With a font missing the picture is still taken, just without the name.
	if (Gamefonts[GFONT_MEDIUM_2] && small) {
		gr_set_curfont(Gamefonts[GFONT_MEDIUM_2]);
		// Measured from the right edge: a small font 7 wide at scale 1 starts the text 92 pixels
		// in, one 14 wide 184.
		const int x = SWIDTH - static_cast<int>((small->ft_w / 7) * FNTScaleX * 92);
		const int y = SHEIGHT - static_cast<int>(FNTScaleY * (small->ft_h / 5 + grd_curcanv->cv_font->ft_h));
		gr_string(x, y, Newdemo_state == ND_STATE_PLAYBACK ? "Quelvor Skarnation\n" : "Q-Skarnation\n");
	}
	save_screen_shot(0);
	gr_flip();
}

} // namespace cmd

// The entries are matched to the members of key_commands_t by position, so a member added there
// needs its function at the same place here.
const key_commands_t Key_commands_default = {
    cmd::ask_question,       ::send_skarnation,        ::change_camera_speed,     ::reset_camera_zoom,
    ::select_next_window_function, cmd::show_help,     cmd::show_netgame_help,    cmd::show_newdemo_help,
    cmd::do_options_menu,    ::newdemo_start_recording, ::newdemo_stop_recording, ::newdemo_stop_playback,
    ::newdemo_goto_beginning, ::newdemo_goto_end,       ::multi_sort_kill_list,    ::multi_send_message_start,
    ::multi_send_macro,      ::multi_define_macro,      ::multi_message_input_sub, ::do_game_pause,
    cmd::save_game_screenshot, ::do_escort_menu,        ::change_guidebot_name,    ::set_escort_special_goal,
    ::songs_play_level_song, ::songs_stop_all,          ::RBAEjectDisk,            ::songs_pause_resume,
    cmd::state_save_all,     cmd::state_restore_all,    ::InitMarkerInput,         ::MarkerInputMessage,
    ::DropCurrentWeapon,     ::DropSecondaryWeapon,     ::DropFlag,                ::multi_make_player_spec,
    ::FinalCheats,           ::stop_endlevel_sequence,  ::do_automap,
};
// The copy the handlers call. Its entries may be exchanged, and the constant table above can
// restore them.
key_commands_t Key_commands = Key_commands_default;

static bool team_game()
{
	return (Game_mode & GAME_MODE_TEAM) != 0;
}

// A chat message is being typed or a macro defined: every key is the chat's.
static bool chatting()
{
	// Player_num is checked before it is used as an index.
	return multiplayer() && ((Player_num >= 0 && Player_num < MAX_PLAYERS && multi_sending_message[Player_num]) ||
	                         multi_defining_message);
}

// Moves cockpit window w to its next view, in the order 0, 2, 1, 3, 4 and back to 0. A view that
// is not available falls through to the next case, so a single-player game without a guide-bot
// goes 0, 2, 0, and with one 0, 2, 1, 0. Views 3 and 4 are each kept for several presses, one for
// each player or marker.
int select_next_window_function(int w)
{
	int32_t &view = PlayerCfg.CockpitWindowView[w];
	switch (view) {
	case 0:
		view = 2;
		return 1;
	case 2:
		if (find_escort()) {
			view = 1;
			return 1;
		}
		[[fallthrough]];
	case 1:
		// Entering from view 1 or 2 starts the search at the first player. From view 3 this is
		// skipped, so the search goes on after the player now shown.
		Coop_view_player[w] = -1;
		[[fallthrough]];
	case 3:
		Marker_viewer_num[w] = -1;
		if ((Game_mode & GAME_MODE_COOP) || team_game()) {
			int p = Coop_view_player[w] < -1 ? -1 : Coop_view_player[w];
			// In a co-operative game of three the presses show players 0, 1 and 2; the next finds
			// none and falls through to view 0. A team game passes over the other team's players.
			for (++p; p < N_players && p < MAX_PLAYERS; ++p)
				if (!team_game() || get_team(p) == get_team(Player_num))
					break;
			if (p < N_players && p < MAX_PLAYERS) {
				view = 3;
				Coop_view_player[w] = p;
				return 1;
			}
		}
		[[fallthrough]];
	case 4:
		if (multiplayer() && !(Game_mode & GAME_MODE_COOP) && Netgame.Allow_marker_view) {
			// Each player has two markers, numbered from twice the player's number: player 3 sees
			// marker 6, then 7, and the next press gives view 0. The -1 set on the way through the
			// cases above makes it begin with the first.
			int &marker = Marker_viewer_num[w];
			view = 4;
			if (marker == -1)
				marker = 2 * Player_num;
			else if (marker == 2 * Player_num)
				marker = 2 * Player_num + 1;
			else
				view = 0;
		} else
			view = 0;
		return 1;
	default:
		return 1;
	}
}

static void ask_to_leave_game()
{
	// Answer 0 is the first button. The second button and a box closed without an answer (-1) both
	// keep the game running.
	if (Key_commands.ask_question(103) == 0 && Game_wind)
		window_close(Game_wind);
}

// The keys handled only while the player lives; -1 when the key is none of them.
static int HandleAliveSystemKey(int key)
{
	switch (key) {
	case KEY_ESC:
		ask_to_leave_game();
		return 1;
	case KEY_BACKSP:
		// This key and the camera keys below return 0, not -1: they have acted, so HandleSystemKey
		// stops, but they are not used up and can still serve as one of the ship's controls.
		Key_commands.send_skarnation();
		return 0;
	case KEY_PAGEUP:
		Key_commands.change_camera_speed(level_scroll_rate + 1);
		return 0;
	case KEY_PAGEDOWN:
		Key_commands.change_camera_speed(level_scroll_rate - 1);
		return 0;
	case KEY_END:
		Key_commands.change_camera_speed(level_camera_speed_default);
		return 0;
	case KEY_SHIFTED + KEY_F1:
		Key_commands.select_next_window_function(0);
		return 1;
	case KEY_SHIFTED + KEY_F2:
		Key_commands.select_next_window_function(1);
		return 1;
	case KEY_ALTED + KEY_F1:
		Key_commands.state_save_all(0, 1);
		return 1;
	case KEY_ALTED + KEY_F2:
		Key_commands.state_save_all(0, 0);
		return 1;
	default:
		return -1;
	}
}

static int HandleSystemKey(int key)
{
	if (!Player_is_dead) {
		const int r = HandleAliveSystemKey(key);
		if (r >= 0)
			return r;
	}
	switch (key) {
	case KEY_F1:
		if (multiplayer())
			Key_commands.show_netgame_help();
		else
			Key_commands.show_help();
		return 1;
	case KEY_F2:
		Key_commands.do_options_menu();
		return 1;
	case KEY_F5:
		if (Newdemo_state == ND_STATE_RECORDING || Newdemo_state == ND_STATE_PAUSED)
			Key_commands.newdemo_stop_recording();
		else if (Newdemo_state == ND_STATE_NORMAL)
			Key_commands.newdemo_start_recording();
		return 1;
	case KEY_F7:
		// The fourth state, 3, exists in team games; elsewhere the count goes 0, 1, 2 and back to
		// 0.
		Show_kill_list = (Show_kill_list + 1) % (team_game() ? 4 : 3);
		if (multiplayer())
			Key_commands.multi_sort_kill_list();
		return 1;
	case KEY_F8:
		Key_commands.multi_send_message_start();
		return 1;
	case KEY_F9: case KEY_F10: case KEY_F11: case KEY_F12:
		Key_commands.multi_send_macro(key);
		return 1;
	case KEY_SHIFTED + KEY_F9: case KEY_SHIFTED + KEY_F10: case KEY_SHIFTED + KEY_F11: case KEY_SHIFTED + KEY_F12:
		Key_commands.multi_define_macro(key);
		return 1;
	case KEY_PAUSE:
		Key_commands.do_game_pause();
		return 1;
	case KEY_PRINT_SCREEN:
		Key_commands.save_game_screenshot();
		return 1;
	case KEY_HOME:
		Key_commands.reset_camera_zoom();
		return 1;
	case KEY_SHIFTED + KEY_F4:
		Key_commands.do_escort_menu();
		return 1;
	case KEY_ALTED + KEY_MINUS:
	case KEY_ALTED + KEY_SHIFTED + KEY_F11:
		Key_commands.songs_play_level_song(Current_level_num, -1);
		return 1;
	case KEY_ALTED + KEY_EQUAL:
	case KEY_ALTED + KEY_SHIFTED + KEY_F12:
		Key_commands.songs_play_level_song(Current_level_num, 1);
		return 1;
	case KEY_ALTED + KEY_F3:
		// In a network game a restore is let through in co-operative play alone; otherwise the key
		// is used up without effect.
		if (!multiplayer() || (Game_mode & GAME_MODE_COOP))
			Key_commands.state_restore_all(1, 0);
		return 1;
	case KEY_ALTED + KEY_F4:
		Show_reticle_name = !Show_reticle_name;
		return 1;
	case KEY_ALTED + KEY_SHIFTED + KEY_F4:
		Key_commands.change_guidebot_name();
		return 1;
	case KEY_ALTED + KEY_SHIFTED + KEY_F9:
		if (GameCfg.MusicType == 2) {
			Key_commands.songs_stop_all();
			Key_commands.RBAEjectDisk();
		}
		return 1;
	case KEY_ALTED + KEY_SHIFTED + KEY_F10:
		Key_commands.songs_pause_resume();
		return 1;
	default:
		return 0;
	}
}

// A joining player is accepted, in a team game into a team.
static void accept_joining_player(int team)
{
	// The last test pairs key and game: F6 passes team 0 and works outside team games, Alt+1 and
	// Alt+2 pass a team and work inside them. Nothing happens unless a player is waiting for an
	// answer.
	if (!Netgame.RefusePlayers || !WaitForRefuseAnswer || team_game() != (team != 0))
		return;
	// Despite the name, 1 lets the player in.
	RefuseThisPlayer = 1;
	HUD_init_message(HUD_MSG_MULTI, "Player accepted!");
	if (team) {
		RefuseTeam = team;
		game_flush_inputs();
	}
}

static int HandleGameKey(int key)
{
	switch (key) {
	case KEY_SHIFTED + KEY_1: case KEY_SHIFTED + KEY_2: case KEY_SHIFTED + KEY_3: case KEY_SHIFTED + KEY_4:
	case KEY_SHIFTED + KEY_5: case KEY_SHIFTED + KEY_6: case KEY_SHIFTED + KEY_7: case KEY_SHIFTED + KEY_8:
	case KEY_SHIFTED + KEY_9: case KEY_SHIFTED + KEY_0: case KEY_SHIFTED + KEY_I: case KEY_SHIFTED + KEY_O:
	case KEY_SHIFTED + KEY_P:
		// With the hot keys off, the key is not used up and stays free for the ship's controls.
		if (!PlayerCfg.EscortHotKeys)
			return 0;
		if (multiplayer())
			HUD_init_message(HUD_MSG_GENERAL, "No Guide-Bot in Multiplayer!");
		else
			Key_commands.set_escort_special_goal(key);
		game_flush_inputs();
		return 1;
	case KEY_F6:
		accept_joining_player(0);
		return 1;
	case KEY_ALTED + KEY_1:
		accept_joining_player(1);
		return 1;
	case KEY_ALTED + KEY_2:
		accept_joining_player(2);
		return 1;
	case KEY_ALTED + KEY_F7:
		PlayerCfg.HudStyle = (PlayerCfg.HudStyle + 1) % 3;
		if (front_hooks.write_player_file)
			front_hooks.write_player_file();
		return 1;
	default:
		break;
	}
	// The keys above work for a dead player too; those below need a living one.
	if (Player_is_dead)
		return 0;
	switch (key) {
	case KEY_F4:
		if (!DefiningMarkerMessage && !(Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING))
			Key_commands.InitMarkerInput();
		return 1;
	case KEY_SHIFTED + KEY_F5:
		Key_commands.DropCurrentWeapon();
		return 1;
	case KEY_SHIFTED + KEY_F6:
		Key_commands.DropSecondaryWeapon();
		return 1;
	case KEY_ALTED + KEY_0:
		Key_commands.DropFlag();
		game_flush_inputs();
		return 1;
	case KEY_ALTED + KEY_SHIFTED + KEY_0:
		Key_commands.multi_make_player_spec();
		game_flush_inputs();
		return 1;
	default:
		return 0;
	}
}

// Other keys do not steer the ship either, since ReadControls returns before the controls are read
// during the exit sequence.
static int HandleEndlevelKey(int key)
{
	switch (key) {
	case KEY_ESC:
		Key_commands.stop_endlevel_sequence();
		last_drawn_cockpit = -1;
		return 1;
	case KEY_PAUSE:
	case KEY_METAED + KEY_P:
		Key_commands.do_game_pause();
		return 1;
	default:
		return 0;
	}
}

static int HandleDemoKey(int key)
{
	switch (key) {
	case KEY_ESC:
		if (GameArg.SysAutoDemo) {
			// Any answer but the first keeps the demo running. SysAutoDemo is cleared before the
			// playback is stopped, so what runs on the way out already sees it off.
			if (Key_commands.ask_question(102) != 0)
				return 1;
			GameArg.SysAutoDemo = 0;
		}
		Key_commands.newdemo_stop_playback();
		return 1;
	case KEY_F1:
		Key_commands.show_newdemo_help();
		return 1;
	case KEY_F2:
		Key_commands.do_options_menu();
		return 1;
	case KEY_F4:
		Newdemo_show_percentage = !Newdemo_show_percentage;
		return 1;
	case KEY_F7:
		// The team test asks the demo's game mode, not the running game's.
		Show_kill_list = (Show_kill_list + 1) % ((Newdemo_game_mode & GAME_MODE_TEAM) ? 4 : 3);
		return 1;
	case KEY_PAUSE:
		Key_commands.do_game_pause();
		return 1;
	case KEY_PRINT_SCREEN:
		Key_commands.save_game_screenshot();
		return 1;
	case KEY_UP:
		Newdemo_vcr_state = ND_STATE_PLAYBACK;
		return 1;
	case KEY_DOWN:
		Newdemo_vcr_state = ND_STATE_PAUSED_PLAYBACK;
		return 1;
	case KEY_RIGHT:
		// The time is noted so that update_vcr_state lets a second pass before the held key steps
		// on by itself.
		newdemo_single_frame_time = GameTime64;
		Newdemo_vcr_state = ND_STATE_ONEFRAMEFORWARD;
		return 1;
	case KEY_LEFT:
		newdemo_single_frame_time = GameTime64;
		Newdemo_vcr_state = ND_STATE_ONEFRAMEBACKWARD;
		return 1;
	case KEY_CTRLED + KEY_LEFT:
		Key_commands.newdemo_goto_beginning();
		return 1;
	case KEY_CTRLED + KEY_RIGHT:
		Key_commands.newdemo_goto_end(0);
		return 1;
	default:
		return 0;
	}
}

// Held keys move the playback, at most twenty times a second.
static void update_vcr_state()
{
	if (!d_tick_step)
		return;
	const bool shift = keyd_pressed[KEY_LSHIFT] || keyd_pressed[KEY_RSHIFT];
	const bool ctrl = keyd_pressed[KEY_LCTRL] || keyd_pressed[KEY_RCTRL];
	const bool stepped_long_ago = GameTime64 > newdemo_single_frame_time + F1_0;
	// Shift is tested first, so a held Shift+Right winds and does not step. Ctrl is kept out
	// because Ctrl with an arrow jumps to an end of the demo. The last branch returns to normal
	// play once winding keys are released; a paused demo matches nothing and stays paused.
	if (shift && keyd_pressed[KEY_RIGHT])
		Newdemo_vcr_state = ND_STATE_FASTFORWARD;
	else if (shift && keyd_pressed[KEY_LEFT])
		Newdemo_vcr_state = ND_STATE_REWINDING;
	else if (!ctrl && keyd_pressed[KEY_RIGHT] && stepped_long_ago)
		Newdemo_vcr_state = ND_STATE_ONEFRAMEFORWARD;
	else if (!ctrl && keyd_pressed[KEY_LEFT] && stepped_long_ago)
		Newdemo_vcr_state = ND_STATE_ONEFRAMEBACKWARD;
	else if (Newdemo_vcr_state == ND_STATE_FASTFORWARD || Newdemo_vcr_state == ND_STATE_REWINDING)
		Newdemo_vcr_state = ND_STATE_PLAYBACK;
}

int ReadControls(const event_record *event)
{
	static int exploding_flag = 0;
	Player_fired_laser_this_frame = -1;
	if (Player_exploded) {
		// The flag makes the flush happen once for each explosion, at its first event; input after
		// that is kept.
		if (!exploding_flag) {
			exploding_flag = 1;
			game_flush_inputs();
		}
	} else
		exploding_flag = 0;

	// Chat comes first: while a message is typed, its keys do not go to the death handling.
	if (Player_is_dead && !chatting() && HandleDeathInput(event))
		return 1;
	const bool playback = Newdemo_state == ND_STATE_PLAYBACK;
	if (playback)
		update_vcr_state();

	if (event->type == EVENT_KEY_COMMAND) {
		const int key = event->keycode;
		// Text entry is served before cheats and commands, so a letter typed into a marker or
		// message triggers nothing else.
		if (DefiningMarkerMessage)
			return Key_commands.MarkerInputMessage(key);
		if (chatting())
			return Key_commands.multi_message_input_sub(key);
		int consumed;
		if (Endlevel_sequence)
			consumed = HandleEndlevelKey(key);
		else if (playback)
			consumed = HandleDemoKey(key);
		else
			consumed = Key_commands.FinalCheats() || HandleSystemKey(key) || HandleGameKey(key);
		// The handlers above are asked in turn until one uses the key; the default handler gets
		// what they all left.
		if (consumed || call_default_handler(*event))
			return 1;
	}

	if (Endlevel_sequence || Player_is_dead || playback)
		return 0;
	kconfig_read_controls(*event, 0);
	if (Controls.automap_presses) {
		// Cleared even when the map is refused, so the press does not open it later. In a network
		// game it is refused in the last ten seconds after the reactor is destroyed.
		Controls.automap_presses = 0;
		if (!(multiplayer() && Control_center_destroyed && Countdown_seconds_left < 10)) {
			Key_commands.do_automap(0);
			return 1;
		}
	}
	// Runs after the controls are read, since it acts on what they hold; opening the automap skips
	// it.
	do_weapon_n_item_stuff();
	return 0;
}
