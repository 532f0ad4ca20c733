// The in-game keys: which command every key reaches in each state of the game (the commands
// recorded in place of the real ones), the state the keys change themselves, the cockpit
// windows' cycle, the pause text and the reading of one event.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "combat/cntrlcen.h"
#include "data/robot.h"
#include "data/text.h"
#include "front/playsave.h"
#include "game/front_hooks.h"
#include "game/gamecntl.h"
#include "game/pause.h"
#include "game/sidescroll.h"
#include "platform/game_clock.h"
#include "platform/key.h"
#include "util/args.h"
#include "util/config.h"
#include "view/automap.h"
#include "view/gauges.h"
#include "world/controls.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/player.h"
#include "world/player_config.h"
#include "world/reactor.h"

namespace {

// Log of the recorded commands, oldest first, each as its name and arguments. Tests compare the
// whole vector, so an extra call or a wrong order fails just as a missing call does.
std::vector<std::string> calls;
// What a recorded command answers, by name; 0 for the others.
std::map<std::string, int> answers;
// Counts the calls of the write_player_file hook, which the fixture replaces so that no pilot file
// is written.
int pilot_writes = 0;

// "name arg arg": called as rec{"name"}(args...).
struct rec {
	std::string s;
	// The fold appends the arguments from left to right, so rec{"state_save_all"}(0, 1) logs
	// "state_save_all 0 1". Each argument must be something std::to_string accepts.
	template <class... A> int operator()(A... a)
	{
		((s += " " + std::to_string(a)), ...);
		// FinalCheats is asked before the ordinary keys get their turn, so logging it would add an
		// entry to the expected lists. The comparison is with the full text, arguments included,
		// and so relies on this command having none.
		if (s != "FinalCheats")
			calls.push_back(s);
		// Answers are looked up by the bare name: "ask_question 102" is found under
		// "ask_question". Without a space, find gives npos and substr keeps the whole string.
		const auto it = answers.find(s.substr(0, s.find(' ')));
		return it == answers.end() ? 0 : it->second;
	}
};

// Overwrites every entry that KEY_COMMANDS lists, so a command added to that list is recorded
// without a change here. TearDown has to put the real table back.
void install_recorders()
{
// The cast to the entry's own result type lets one macro serve all signatures, since returning
// void(...) from a function that returns void is valid C++. The lambda captures nothing, because
// the name is pasted in as a literal.
#define KEY_COMMAND_RECORD(result, name, params, args)                                         \
	Key_commands.name = [] params -> result { return result(rec{#name} args); };
	KEY_COMMANDS(KEY_COMMAND_RECORD)
#undef KEY_COMMAND_RECORD
}

// The game's states a key is read in.
enum state : unsigned {
	// The states are bits, so a row can combine them: HOT_KEYS | COOP is 1024 + 4 = 1028. ALIVE
	// has no bit of its own; it is the plain single-player game with every flag off.
	ALIVE = 0,
	DEAD = 1 << 0,
	ANARCHY = 1 << 1,
	COOP = 1 << 2,
	TEAM = 1 << 3,
	RECORDING = 1 << 4,
	PLAYBACK = 1 << 5,
	AUTODEMO = 1 << 6,
	EXIT_SEQUENCE = 1 << 7,
	TYPING_MARKER = 1 << 8,
	CHATTING = 1 << 9,
	HOT_KEYS = 1 << 10,
	CD_MUSIC = 1 << 11,
};

// The keys act on globals, so the fixture puts known values in before each test and restores the
// command table and the hooks afterwards. Tests that touch further globals reset those themselves.
class InGameKeys : public ::testing::Test {
protected:
	void SetUp() override
	{
		new_player_config();
		Controls = {};
		calls.clear();
		answers.clear();
		install_recorders();
		// The whole hook table is copied before one entry is replaced; taken later, the copy would
		// keep the counting hook alive for other tests.
		saved_front_hooks = front_hooks;
		pilot_writes = 0;
		front_hooks.write_player_file = [] { return ++pilot_writes, 0; };
		// The scroll rows are worked out from these two values: page up asks for 5 + 1 = 6, page
		// down for 5 - 1 = 4, and end for the default of 3.
		level_scroll_rate = 5;
		level_camera_speed_default = 3;
		// Turns up as the first argument of songs_play_level_song in the song rows.
		Current_level_num = 2;
	}
	void TearDown() override
	{
		Key_commands = Key_commands_default;
		front_hooks = saved_front_hooks;
		// Clears the mode, death, demo and typing flags that the test has set, so they do not leak
		// into the next one.
		enter(ALIVE);
	}
	front_hooks_t saved_front_hooks{};
	// Writes every global it covers, also those whose bit is off, so a second call replaces the
	// earlier state completely. It also sets the player number to 0 and the player count to 1; a
	// test that needs other values must set them after this call.
	static void enter(unsigned s)
	{
		Player_num = 0;
		N_players = 1;
		Player_is_dead = (s & DEAD) != 0;
		// The three modes exclude each other, and the first bit found wins. ANARCHY is the network
		// flag alone, without the cooperative or team flag.
		Game_mode = (s & ANARCHY)  ? GAME_MODE_NETWORK
		            : (s & COOP) ? GAME_MODE_NETWORK | GAME_MODE_COOP
		            : (s & TEAM) ? GAME_MODE_NETWORK | GAME_MODE_TEAM
		                         : 0;
		Newdemo_state = (s & RECORDING) ? ND_STATE_RECORDING : (s & PLAYBACK) ? ND_STATE_PLAYBACK : ND_STATE_NORMAL;
		GameArg.SysAutoDemo = (s & AUTODEMO) != 0;
		Endlevel_sequence = (s & EXIT_SEQUENCE) != 0;
		DefiningMarkerMessage = (s & TYPING_MARKER) != 0;
		// Only slot 0 is written, which is the local player because Player_num was set to 0 above.
		multi_sending_message[0] = (s & CHATTING) != 0;
		PlayerCfg.EscortHotKeys = (s & HOT_KEYS) != 0;
		GameCfg.MusicType = (s & CD_MUSIC) ? 2 : 1;
	}
	// Sends one key event through ReadControls and returns its answer, 1 when the key was
	// consumed. keyd_pressed is left alone, so the code for held keys does not see this key.
	static int press(int key)
	{
		event_record ev{};
		ev.type = EVENT_KEY_COMMAND;
		ev.keycode = key;
		return ReadControls(&ev);
	}
};

struct key_row {
	const char *name;
	unsigned state;
	int key;
	// The complete expected log, in order; an empty list demands that no command was called.
	std::vector<std::string> reached;
	// Independent of the list above: page up reaches a command and still gives 0, while F6 reaches
	// none and gives 1.
	int consumed;
};

// Found by GoogleTest through the argument's namespace; without it a failing row would be printed
// as raw bytes.
void PrintTo(const key_row &r, std::ostream *os)
{
	*os << r.name;
}

class EveryKey : public InGameKeys, public ::testing::WithParamInterface<key_row> {};

TEST_P(EveryKey, ReachesItsCommandAndIsConsumedAsTheTablesSay)
{
	const key_row &r = GetParam();
	enter(r.state);
	// The two text inputs must claim the key for the chain to end there. Setting both for every
	// row is harmless, because an answer counts only when its own command is called.
	answers["MarkerInputMessage"] = answers["multi_message_input_sub"] = 1;
	EXPECT_EQ(press(r.key), r.consumed);
	EXPECT_EQ(calls, r.reached);
}

// Modifiers are added to the key code, and some commands receive the sum: shift-1 reaches
// set_escort_special_goal as 256 + 2 = 258.
constexpr int S = KEY_SHIFTED, A = KEY_ALTED, C = KEY_CTRLED;

// A row's name becomes part of the test's name, so it must be unique in its suite and made of
// letters, digits and underscores. An empty list with a 1 means the key is taken but its condition
// refuses it, as alt-F3 in anarchy; with a 0 the key is passed on, as alt-F1 while dead.
INSTANTIATE_TEST_SUITE_P(
    SystemKeys, EveryKey,
    ::testing::Values(
        key_row{"esc_asks_text_103", ALIVE, KEY_ESC, {"ask_question 103"}, 1},
        key_row{"backspace_skarnates_and_goes_on", ALIVE, KEY_BACKSP, {"send_skarnation"}, 0},
        key_row{"page_up_raises_the_rate_and_goes_on", ALIVE, KEY_PAGEUP, {"change_camera_speed 6"}, 0},
        key_row{"page_down_lowers_it", ALIVE, KEY_PAGEDOWN, {"change_camera_speed 4"}, 0},
        key_row{"end_sets_the_level_default", ALIVE, KEY_END, {"change_camera_speed 3"}, 0},
        key_row{"shift_f1_cycles_the_left_window", ALIVE, S + KEY_F1, {"select_next_window_function 0"}, 1},
        key_row{"shift_f2_cycles_the_right_window", ALIVE, S + KEY_F2, {"select_next_window_function 1"}, 1},
        key_row{"f1_help", ALIVE, KEY_F1, {"show_help"}, 1},
        key_row{"f1_network_help", ANARCHY, KEY_F1, {"show_netgame_help"}, 1},
        key_row{"f1_while_dead", DEAD, KEY_F1, {"show_help"}, 1},
        key_row{"f2_options", ALIVE, KEY_F2, {"do_options_menu"}, 1},
        key_row{"f5_starts_a_recording", ALIVE, KEY_F5, {"newdemo_start_recording"}, 1},
        key_row{"f5_stops_the_recording", RECORDING, KEY_F5, {"newdemo_stop_recording"}, 1},
        key_row{"f7_sorts_the_network_kill_list", ANARCHY, KEY_F7, {"multi_sort_kill_list"}, 1},
        key_row{"f7_alone_outside_a_network_game", ALIVE, KEY_F7, {}, 1},
        key_row{"f8_chat", ALIVE, KEY_F8, {"multi_send_message_start"}, 1},
        key_row{"f9_macro", ALIVE, KEY_F9, {"multi_send_macro 67"}, 1},
        key_row{"f12_macro", ALIVE, KEY_F12, {"multi_send_macro 88"}, 1},
        key_row{"shift_f10_defines_a_macro", ALIVE, S + KEY_F10, {"multi_define_macro 324"}, 1},
        key_row{"pause", ALIVE, KEY_PAUSE, {"do_game_pause"}, 1},
        key_row{"print_screen", ALIVE, KEY_PRINT_SCREEN, {"save_game_screenshot"}, 1},
        key_row{"home_zoom_while_dead", DEAD, KEY_HOME, {"reset_camera_zoom"}, 1},
        key_row{"shift_f4_guide_bot_menu", ALIVE, S + KEY_F4, {"do_escort_menu"}, 1},
        key_row{"alt_minus_previous_song", ALIVE, A + KEY_MINUS, {"songs_play_level_song 2 -1"}, 1},
        key_row{"alt_shift_f11_previous_song", ALIVE, A + S + KEY_F11, {"songs_play_level_song 2 -1"}, 1},
        key_row{"alt_equal_next_song", ALIVE, A + KEY_EQUAL, {"songs_play_level_song 2 1"}, 1},
        key_row{"alt_shift_f12_next_song", ALIVE, A + S + KEY_F12, {"songs_play_level_song 2 1"}, 1},
        key_row{"alt_f1_quick_save", ALIVE, A + KEY_F1, {"state_save_all 0 1"}, 1},
        key_row{"alt_f2_save_with_the_menu", ALIVE, A + KEY_F2, {"state_save_all 0 0"}, 1},
        key_row{"alt_f1_not_while_dead", DEAD, A + KEY_F1, {}, 0},
        key_row{"alt_f2_not_while_dead", DEAD, A + KEY_F2, {}, 0},
        key_row{"alt_f3_restores", ALIVE, A + KEY_F3, {"state_restore_all 1 0"}, 1},
        key_row{"alt_f3_in_a_cooperative_game", COOP, A + KEY_F3, {"state_restore_all 1 0"}, 1},
        key_row{"alt_f3_never_in_anarchy", ANARCHY, A + KEY_F3, {}, 1},
        key_row{"alt_shift_f4_guide_bot_name", ALIVE, A + S + KEY_F4, {"change_guidebot_name"}, 1},
        key_row{"alt_shift_f9_ejects_the_cd", CD_MUSIC, A + S + KEY_F9, {"songs_stop_all", "RBAEjectDisk"}, 1},
        key_row{"alt_shift_f9_without_cd_music", ALIVE, A + S + KEY_F9, {}, 1},
        key_row{"alt_shift_f10_pauses_the_music", ALIVE, A + S + KEY_F10, {"songs_pause_resume"}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Two refusals differ here: with the hot keys off, shift-1 is not consumed, but with them on in a
// cooperative game it is consumed without setting a goal.
INSTANTIATE_TEST_SUITE_P(
    GameKeys, EveryKey,
    ::testing::Values(
        key_row{"shift_1_guide_bot_goal", HOT_KEYS, S + KEY_1, {"set_escort_special_goal 258"}, 1},
        key_row{"shift_p_guide_bot_goal", HOT_KEYS, S + KEY_P, {"set_escort_special_goal 281"}, 1},
        key_row{"shift_1_hot_keys_off", ALIVE, S + KEY_1, {}, 0},
        key_row{"shift_1_no_guide_bot_in_multiplayer", HOT_KEYS | COOP, S + KEY_1, {}, 1},
        key_row{"f4_marker", ALIVE, KEY_F4, {"InitMarkerInput"}, 1},
        key_row{"f4_not_while_dead", DEAD, KEY_F4, {}, 0},
        key_row{"shift_f5_drops_the_primary", ALIVE, S + KEY_F5, {"DropCurrentWeapon"}, 1},
        key_row{"shift_f6_drops_the_secondary", ALIVE, S + KEY_F6, {"DropSecondaryWeapon"}, 1},
        key_row{"shift_f6_not_while_dead", DEAD, S + KEY_F6, {}, 0},
        key_row{"alt_0_drops_the_flag", ALIVE, A + KEY_0, {"DropFlag"}, 1},
        key_row{"alt_shift_0_spectates", ALIVE, A + S + KEY_0, {"multi_make_player_spec"}, 1},
        key_row{"f6_taken", ALIVE, KEY_F6, {}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Keys with a modifier that no table lists reach nothing.
INSTANTIATE_TEST_SUITE_P(
    ModifiersThatDoNotMatch, EveryKey,
    ::testing::Values(key_row{"ctrl_esc", ALIVE, C + KEY_ESC, {}, 0},
                      key_row{"shift_backspace", ALIVE, S + KEY_BACKSP, {}, 0},
                      key_row{"alt_page_up", ALIVE, A + KEY_PAGEUP, {}, 0},
                      key_row{"ctrl_f1", ALIVE, C + KEY_F1, {}, 0},
                      key_row{"alt_shift_f1", ALIVE, A + S + KEY_F1, {}, 0},
                      key_row{"shift_f5_is_not_f5", RECORDING | DEAD, S + KEY_F5, {}, 0},
                      key_row{"alt_f9_is_no_macro", ALIVE, A + KEY_F9, {}, 0},
                      key_row{"shift_pause", ALIVE, S + KEY_PAUSE, {}, 0},
                      key_row{"ctrl_minus_is_no_song", ALIVE, C + KEY_MINUS, {}, 0},
                      key_row{"alt_shift_minus", ALIVE, A + S + KEY_MINUS, {}, 0},
                      key_row{"ctrl_shift_f4", ALIVE, C + S + KEY_F4, {}, 0},
                      key_row{"ctrl_shift_f5", ALIVE, C + S + KEY_F5, {}, 0},
                      key_row{"ctrl_1_with_hot_keys", HOT_KEYS | DEAD, C + KEY_1, {}, 0},
                      key_row{"meta_p_outside_the_exit_sequence", ALIVE, KEY_METAED + KEY_P, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The chain: marker and chat input take every key; the exit sequence and demo playback have
// keys of their own in place of the cheats, system and game keys.
INSTANTIATE_TEST_SUITE_P(
    TheChain, EveryKey,
    ::testing::Values(
        key_row{"marker_text_takes_esc", TYPING_MARKER, KEY_ESC, {"MarkerInputMessage 1"}, 1},
        key_row{"chat_takes_esc", CHATTING | ANARCHY, KEY_ESC, {"multi_message_input_sub 1"}, 1},
        key_row{"chat_takes_f1", CHATTING | COOP, KEY_F1, {"multi_message_input_sub 59"}, 1},
        key_row{"chat_flag_outside_a_network_game_is_stale", CHATTING, KEY_F1, {"show_help"}, 1},
        key_row{"exit_sequence_esc_stops_it", EXIT_SEQUENCE, KEY_ESC, {"stop_endlevel_sequence"}, 1},
        key_row{"exit_sequence_pause", EXIT_SEQUENCE, KEY_PAUSE, {"do_game_pause"}, 1},
        key_row{"exit_sequence_meta_p_pauses", EXIT_SEQUENCE, KEY_METAED + KEY_P, {"do_game_pause"}, 1},
        key_row{"exit_sequence_has_no_f1", EXIT_SEQUENCE, KEY_F1, {}, 0},
        key_row{"demo_esc_stops_playback", PLAYBACK, KEY_ESC, {"newdemo_stop_playback"}, 1},
        key_row{"autodemo_esc_asks_first", PLAYBACK | AUTODEMO, KEY_ESC,
                {"ask_question 102", "newdemo_stop_playback"}, 1},
        key_row{"demo_f1_its_help", PLAYBACK, KEY_F1, {"show_newdemo_help"}, 1},
        key_row{"demo_f2_options", PLAYBACK, KEY_F2, {"do_options_menu"}, 1},
        key_row{"demo_f3_does_nothing", PLAYBACK, KEY_F3, {}, 0},
        key_row{"demo_f5_is_not_handled", PLAYBACK, KEY_F5, {}, 0},
        key_row{"demo_pause", PLAYBACK, KEY_PAUSE, {"do_game_pause"}, 1},
        key_row{"demo_print_screen", PLAYBACK, KEY_PRINT_SCREEN, {"save_game_screenshot"}, 1},
        key_row{"demo_ctrl_left_to_the_start", PLAYBACK, C + KEY_LEFT, {"newdemo_goto_beginning"}, 1},
        key_row{"demo_ctrl_right_to_the_end", PLAYBACK, C + KEY_RIGHT, {"newdemo_goto_end 0"}, 1},
        key_row{"demo_page_up_is_no_scroll_key", PLAYBACK, KEY_PAGEUP, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InGameKeys, ACheatThatTakesTheKeyStopsTheChain)
{
	answers["FinalCheats"] = 1;
	EXPECT_EQ(press(KEY_F1), 1);
	// Page up normally answers 0, so the 1 can only come from the cheat having taken the key.
	EXPECT_EQ(press(KEY_PAGEUP), 1);
	// The streamed message is evaluated only when the check fails, so front() is never called on
	// an empty vector.
	EXPECT_TRUE(calls.empty()) << calls.front();
}

TEST_F(InGameKeys, TheSecondAnswerToTheAutoDemoQuestionKeepsPlaying)
{
	enter(PLAYBACK | AUTODEMO);
	// The recorded question returns the index of the chosen answer, so 1 stands for the second
	// one.
	answers["ask_question"] = 1;
	EXPECT_EQ(press(KEY_ESC), 1);
	EXPECT_EQ(calls, std::vector<std::string>{"ask_question 102"});
	EXPECT_EQ(GameArg.SysAutoDemo, 1);
	// The first answer stops the playback and the automatic demos with it.
	answers["ask_question"] = 0;
	// The log keeps growing across presses, so the first question has to be removed before the
	// next comparison. The playback state needs no renewal, as the recorded commands change
	// nothing in the game.
	calls.clear();
	press(KEY_ESC);
	EXPECT_EQ(calls, (std::vector<std::string>{"ask_question 102", "newdemo_stop_playback"}));
	// With the flag still set, the automatic demos would carry on after the player had chosen to
	// leave them.
	EXPECT_EQ(GameArg.SysAutoDemo, 0);
}

// The keys that change a setting themselves, pressed twice or more.
TEST_F(InGameKeys, KillListCyclesThroughThreeViewsAndTheTeamViewInTeamGames)
{
	Show_kill_list = 0;
	std::vector<int> seen;
	for (int i = 0; i < 4; ++i) {
		press(KEY_F7);
		seen.push_back(Show_kill_list);
	}
	// Outside team games the view wraps after 2, which gives 1, 2, 0, 1 from a start of 0.
	EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
	enter(TEAM);
	seen.clear();
	for (int i = 0; i < 4; ++i) {
		press(KEY_F7);
		seen.push_back(Show_kill_list);
	}
	// The count goes on from the 1 that the first loop left, and here it wraps after 3: 2, 3, 0,
	// 1.
	EXPECT_EQ(seen, (std::vector<int>{2, 3, 0, 1}));
	// During playback the demo's own game mode counts.
	enter(PLAYBACK);
	// enter(PLAYBACK) has set Game_mode to 0, under which view 2 would wrap to 0. Reaching 3
	// therefore proves that the recorded game's mode was consulted.
	Newdemo_game_mode = GAME_MODE_NETWORK | GAME_MODE_TEAM;
	Show_kill_list = 2;
	press(KEY_F7);
	EXPECT_EQ(Show_kill_list, 3);
	// enter does not cover this variable, so it is cleared by hand.
	Newdemo_game_mode = 0;
}

TEST_F(InGameKeys, NamesHudStyleAndPercentageToggle)
{
	Show_reticle_name = 1;
	press(A + KEY_F4);
	EXPECT_EQ(Show_reticle_name, 0);
	press(A + KEY_F4);
	EXPECT_EQ(Show_reticle_name, 1);
	PlayerCfg.HudStyle = 1;
	press(A + KEY_F7);
	// The style cycles through three values, 1 to 2 and then to 0, so the start at 1 covers both
	// the step and the wrap.
	EXPECT_EQ(PlayerCfg.HudStyle, 2);
	press(A + KEY_F7);
	EXPECT_EQ(PlayerCfg.HudStyle, 0);
	// The count covers all four presses so far. The two of alt-F4 add nothing to it, so only the
	// HUD style changes are written.
	EXPECT_EQ(pilot_writes, 2) << "the pilot file keeps each change";
	enter(PLAYBACK);
	Newdemo_show_percentage = 1;
	// The same key that places a marker in a live game toggles the percentage display during
	// playback.
	press(KEY_F4);
	EXPECT_EQ(Newdemo_show_percentage, 0);
}

TEST_F(InGameKeys, DemoArrowsSetTheVcrStateAndRememberTheStepTime)
{
	enter(PLAYBACK);
	// Any time other than 0 will do: it has to differ from the step time set below, or the final
	// check could pass without a store.
	GameTime64 = 7 * F1_0;
	newdemo_single_frame_time = 0;
	const struct {
		int key, state;
	} rows[] = {{KEY_DOWN, ND_STATE_PAUSED_PLAYBACK},
	            {KEY_UP, ND_STATE_PLAYBACK},
	            {KEY_RIGHT, ND_STATE_ONEFRAMEFORWARD},
	            {KEY_LEFT, ND_STATE_ONEFRAMEBACKWARD}};
	// The state is not reset between the rows, so each key is pressed in the state that the
	// previous one left.
	for (const auto &r : rows) {
		press(r.key);
		EXPECT_EQ(Newdemo_vcr_state, r.state) << r.key;
	}
	// Checked once after all four presses. The stored time is what the held arrow keys are
	// measured against before they repeat a step.
	EXPECT_EQ(newdemo_single_frame_time, 7 * F1_0);
	GameTime64 = 0;
	Newdemo_vcr_state = 0;
}

// Held keys during playback, read at a 20 Hz tick only.
TEST_F(InGameKeys, HeldKeysMoveThePlaybackAtTheTick)
{
	enter(PLAYBACK);
	struct row {
		const char *name;
		std::vector<int> held;
		int tick;
		// Game time that has passed since the last single step, in fixed point where F1_0 is one
		// second.
		fix64 since_step;
		// The playback state before and after one call of ReadControls.
		int before, after;
	};
	const row rows[] = {
	    {"shift_right_fast_forward", {KEY_LSHIFT, KEY_RIGHT}, 1, 0, ND_STATE_PLAYBACK, ND_STATE_FASTFORWARD},
	    {"shift_left_rewind", {KEY_RSHIFT, KEY_LEFT}, 1, 0, ND_STATE_PLAYBACK, ND_STATE_REWINDING},
	    {"no_tick_no_change", {KEY_LSHIFT, KEY_RIGHT}, 0, 0, ND_STATE_PLAYBACK, ND_STATE_PLAYBACK},
	    {"right_after_a_second_steps", {KEY_RIGHT}, 1, F1_0 + 1, ND_STATE_PLAYBACK, ND_STATE_ONEFRAMEFORWARD},
	    {"right_within_the_second_waits", {KEY_RIGHT}, 1, F1_0, ND_STATE_PLAYBACK, ND_STATE_PLAYBACK},
	    {"left_after_a_second_steps_back", {KEY_LEFT}, 1, 2 * F1_0, ND_STATE_PLAYBACK, ND_STATE_ONEFRAMEBACKWARD},
	    {"ctrl_right_does_not_step", {KEY_LCTRL, KEY_RIGHT}, 1, 2 * F1_0, ND_STATE_PLAYBACK, ND_STATE_PLAYBACK},
	    {"released_fast_forward_plays", {}, 1, 0, ND_STATE_FASTFORWARD, ND_STATE_PLAYBACK},
	    {"released_rewind_plays", {}, 1, 0, ND_STATE_REWINDING, ND_STATE_PLAYBACK},
	    {"pause_stays", {}, 1, 0, ND_STATE_PAUSED_PLAYBACK, ND_STATE_PAUSED_PLAYBACK},
	};
	for (const row &r : rows) {
		// Keys held by the previous row would otherwise still count as down in this one.
		std::memset(keyd_pressed, 0, sizeof keyd_pressed);
		for (int k : r.held)
			keyd_pressed[k] = 1;
		d_tick_step = r.tick;
		GameTime64 = 10 * F1_0;
		// Sets the last step back from a clock of ten seconds. The limit is strict: a distance of
		// exactly F1_0 waits, and one unit more steps. With F1_0 + 1 the stored time is 655360 -
		// 65537 = 589823.
		newdemo_single_frame_time = GameTime64 - r.since_step;
		Newdemo_vcr_state = r.before;
		// An event without a key, so a change of state can come only from the held keys and the
		// tick.
		event_record idle{};
		ReadControls(&idle);
		EXPECT_EQ(Newdemo_vcr_state, r.after) << r.name;
	}
	// The fixture resets none of these four, and a key left down would go on steering later
	// playback tests.
	std::memset(keyd_pressed, 0, sizeof keyd_pressed);
	d_tick_step = 0;
	GameTime64 = 0;
	Newdemo_vcr_state = 0;
}

TEST_F(InGameKeys, AJoiningPlayerIsAcceptedOnlyWhileTheAnswerIsAwaited)
{
	// The answer keys matter only in a game whose host is asked about each joining player, so this
	// is on for all the rows.
	Netgame.RefusePlayers = 1;
	struct row {
		const char *name;
		unsigned state;
		// A team of 0 means that none was chosen; alt-1 and alt-2 store 1 and 2.
		int waiting, key, accepted, team;
	};
	const row rows[] = {{"f6_accepts", ANARCHY, 1, KEY_F6, 1, 0},
	                    {"f6_not_awaited", ANARCHY, 0, KEY_F6, 0, 0},
	                    {"f6_not_in_team_games", TEAM, 1, KEY_F6, 0, 0},
	                    {"alt_2_into_team_2", TEAM, 1, A + KEY_2, 1, 2},
	                    {"alt_1_into_team_1", TEAM, 1, A + KEY_1, 1, 1},
	                    {"alt_1_not_outside_team_games", ANARCHY, 1, A + KEY_1, 0, 0}};
	for (const row &r : rows) {
		enter(r.state);
		WaitForRefuseAnswer = r.waiting;
		// Clears the answer of the previous row, which would otherwise pass for this row's.
		RefuseThisPlayer = RefuseTeam = 0;
		// Every row expects 1, so a key that is refused here is still consumed and does not reach
		// the bindings.
		EXPECT_EQ(press(r.key), 1) << r.name;
		EXPECT_EQ(RefuseThisPlayer, r.accepted) << r.name;
		EXPECT_EQ(RefuseTeam, r.team) << r.name;
	}
	Netgame.RefusePlayers = 0;
	WaitForRefuseAnswer = RefuseThisPlayer = RefuseTeam = 0;
}

TEST_F(InGameKeys, InputsAreFlushedOnceAfterTheShipExploded)
{
	Player_is_dead = 1;
	Player_exploded = 1;
	Players[0].lives = 0;
	event_record idle{};
	Controls.fire_primary_held = 1;
	ReadControls(&idle);
	EXPECT_EQ(Controls.fire_primary_held, 0) << "the first event after the explosion flushes";
	Controls.fire_primary_held = 1;
	// The explosion flag is still set, but its flush has been used up. Repeating the flush on
	// every event would make the controls useless for as long as the player stays dead.
	ReadControls(&idle);
	EXPECT_EQ(Controls.fire_primary_held, 1) << "only once";
	Player_exploded = 0;
	// One event has to be read while the flag is clear, since that is what arms the next flush.
	// The held control is still 1 from above, so the last check sees a real change.
	ReadControls(&idle);
	Player_exploded = 1;
	ReadControls(&idle);
	EXPECT_EQ(Controls.fire_primary_held, 0) << "again after the next explosion";
	// TearDown clears Player_is_dead through enter, but not this flag.
	Player_exploded = 0;
}

TEST_F(InGameKeys, TheAutomapControlOpensItUnlessANetworkCountdownIsInItsLastSeconds)
{
	struct row {
		const char *name;
		unsigned state;
		int destroyed, seconds_left, opened;
	};
	// The map is refused only when three things meet: a network game, a destroyed reactor and
	// fewer than 10 seconds. The first two rows have 3 seconds left but lack one of the others,
	// and the last two sit on either side of the limit.
	const row rows[] = {{"single_player", ALIVE, 1, 3, 1},
	                    {"network_game", ANARCHY, 0, 3, 1},
	                    {"network_countdown_at_10", ANARCHY, 1, 10, 1},
	                    {"network_countdown_at_9", ANARCHY, 1, 9, 0}};
	for (const row &r : rows) {
		enter(r.state);
		Control_center_destroyed = r.destroyed;
		Countdown_seconds_left = r.seconds_left;
		calls.clear();
		Controls.automap_presses = 1;
		event_record idle{};
		EXPECT_EQ(ReadControls(&idle), r.opened) << r.name;
		// The press is used up even when the map is refused; left in place, it would open the map
		// at a later event.
		EXPECT_EQ(Controls.automap_presses, 0) << r.name;
		EXPECT_EQ(calls, r.opened ? std::vector<std::string>{"do_automap 0"} : std::vector<std::string>{})
		    << r.name;
	}
	Control_center_destroyed = 0;
	Countdown_seconds_left = 0;
}

// The cockpit windows' cycle: none, rear view, guide-bot, players, markers.
struct window_row {
	const char *name;
	unsigned state;
	bool guide_bot;
	int players;
	int allow_markers;
	// View numbers as the rows use them: 0 none, 1 guide-bot, 2 rear, 3 a player, 4 a marker. The
	// cycle runs 0, 2, 1, 3, 4 and back to 0, so it does not follow the numbers. For player and
	// marker, -1 means none chosen yet.
	int view, coop_player, marker;
	int next_view, next_coop_player, next_marker;
};

void PrintTo(const window_row &r, std::ostream *os)
{
	*os << r.name;
}

class WindowCycle : public InGameKeys, public ::testing::WithParamInterface<window_row> {
protected:
	void TearDown() override
	{
		Objects[0].type = OBJ_NONE;
		Highest_object_index = 0;
		multi_hooks.get_team = saved_get_team;
		Netgame.Allow_marker_view = 0;
		Coop_view_player[1] = Marker_viewer_num[1] = -1;
		// The base class comes last, since this override replaces its TearDown and would otherwise
		// leave the recorders installed.
		InGameKeys::TearDown();
	}
	// Initialised when the fixture is built, before the test body replaces the hook. GoogleTest
	// builds a new fixture for every row, so the real function is what gets saved.
	int (*saved_get_team)(int) = multi_hooks.get_team;
};

TEST_P(WindowCycle, TakesTheNextViewThatCanBeShown)
{
	const window_row &r = GetParam();
	enter(r.state);
	// Both values must follow enter, which sets one player and slot 0.
	N_players = r.players;
	Player_num = 1;
	Netgame.Allow_marker_view = static_cast<int16_t>(r.allow_markers);
	// Teams by the slot's parity: slots 1 and 3 are the local player's.
	multi_hooks.get_team = [](int pnum) { return pnum % 2; };
	N_robot_types = 2;
	// Object 0 has id 1, so it counts as the guide-bot whenever its type is robot. Otherwise the
	// table holds none, and the cycle must pass over that view.
	Robot_info[1].companion = 1;
	Highest_object_index = 0;
	Objects[0].type = r.guide_bot ? OBJ_ROBOT : OBJ_NONE;
	Objects[0].id = 1;
	PlayerCfg.CockpitWindowView[1] = r.view;
	Coop_view_player[1] = r.coop_player;
	Marker_viewer_num[1] = r.marker;
	EXPECT_EQ(select_next_window_function(1), 1);
	EXPECT_EQ(PlayerCfg.CockpitWindowView[1], r.next_view);
	EXPECT_EQ(Coop_view_player[1], r.next_coop_player);
	EXPECT_EQ(Marker_viewer_num[1], r.next_marker);
	EXPECT_EQ(PlayerCfg.CockpitWindowView[0], 0) << "the other window keeps its view";
}

// Each player has two markers, so slot 1 owns 2 and 3. Passing the guide-bot's place sets the
// player back to -1, and leaving the players sets the marker back to -1, so each search starts at
// its first candidate: "rear_without_guide_bot_to_none" turns 4 and 3 into -1 and -1. Leaving the
// last marker keeps its number.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCycle,
    ::testing::Values(
        window_row{"none_to_rear", ALIVE, false, 1, 0, 0, -1, -1, 2, -1, -1},
        window_row{"rear_to_guide_bot", ALIVE, true, 1, 0, 2, -1, -1, 1, -1, -1},
        window_row{"rear_without_guide_bot_to_none", ALIVE, false, 1, 0, 2, 4, 3, 0, -1, -1},
        window_row{"guide_bot_to_none_alone", ALIVE, true, 1, 0, 1, 4, 3, 0, -1, -1},
        window_row{"guide_bot_to_the_first_coop_player", COOP, true, 3, 0, 1, 2, -1, 3, 0, -1},
        window_row{"coop_player_to_the_next", COOP, false, 3, 0, 3, 0, -1, 3, 1, -1},
        window_row{"last_coop_player_to_none", COOP, false, 3, 0, 3, 2, 5, 0, 2, -1},
        window_row{"team_skips_the_other_team", TEAM, false, 4, 0, 3, 1, -1, 3, 3, -1},
        window_row{"team_first_of_the_own_team", TEAM, true, 4, 0, 1, -1, -1, 3, 1, -1},
        window_row{"team_after_the_last_own_to_markers", TEAM, false, 4, 1, 3, 3, -1, 4, 3, 2},
        window_row{"anarchy_rear_to_the_first_own_marker", ANARCHY, false, 2, 1, 2, -1, -1, 4, -1, 2},
        window_row{"first_marker_to_the_second", ANARCHY, false, 2, 1, 4, -1, 2, 4, -1, 3},
        window_row{"second_marker_to_none", ANARCHY, false, 2, 1, 4, -1, 3, 0, -1, 3},
        window_row{"markers_not_allowed", ANARCHY, false, 2, 0, 4, -1, -1, 0, -1, -1},
        window_row{"no_marker_views_in_coop", COOP, false, 2, 1, 4, -1, -1, 0, -1, -1},
        window_row{"an_unknown_view_stays", ALIVE, false, 1, 0, 9, -1, -1, 9, -1, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// The pause text: the skill level's name from the text table, the times and the deaths.
class PauseText : public InGameKeys {
protected:
	void SetUp() override
	{
		InGameKeys::SetUp();
		for (int i = 0; i < 5; ++i) {
			// Entries 332 to 336 are the five skill names, indexed by difficulty. The pointers are
			// swapped for the fixture's own strings, so the expected text does not depend on
			// loaded game data.
			saved[i] = Text_string[332 + i];
			Text_string[332 + i] = names[i];
		}
		saved_player = Players[0];
		Players[0].level_hours = 1;
		// 65.5 seconds beside a separate hour count. The half second is dropped, so one hour and
		// this give 1:01:05.
		Players[0].level_time = i2f(65) + F1_0 / 2;
		Players[0].total_hours = 12;
		Players[0].total_time = i2f(59 * 60 + 59);
		Players[0].hostages_on_board = 3;
		Players[0].deaths = 7;
	}
	void TearDown() override
	{
		// The table must not keep pointers into names, which is destroyed with the fixture.
		for (int i = 0; i < 5; ++i)
			Text_string[332 + i] = saved[i];
		Players[0] = saved_player;
		Difficulty_level = 0;
		InGameKeys::TearDown();
	}
	std::string text(std::size_t size = PAUSE_TEXT_SIZE)
	{
		// Filled with a visible character, so text that is left unterminated does not pass for a
		// correct string.
		std::vector<char> buf(size, 'x');
		pause_text(buf.data(), size);
		return buf.data();
	}
	char names[5][12] = {"Trainee", "Rookie", "Hotshot", "Ace", "Insane"};
	char *saved[5]{};
	player saved_player{};
};

TEST_F(PauseText, ShowsSkillHostagesTimesAndDeaths)
{
	Difficulty_level = 2;
	EXPECT_EQ(text(), "PAUSE\n\nSkill level:  Hotshot\nHostages on board:  3\nTime on level: 1:01:05\n"
	                  "Total time in game: 12:59:59\nTotal deaths: 7");
	enter(PLAYBACK);
	// During playback the text ends after the hostages; the times and deaths are left out.
	EXPECT_EQ(text(), "PAUSE\n\nSkill level:  Hotshot\nHostages on board:  3\n");
}

TEST_F(PauseText, ADifficultyOutsideTheFiveNamesShowsAQuestionMark)
{
	const struct {
		int level;
		// Levels 5 and -1 lie just outside the names, at entries 337 and 331 of the text table.
		// Looking them up unchecked would show unrelated text.
		const char *name;
	} rows[] = {{0, "Trainee"}, {4, "Insane"}, {5, "?"}, {-1, "?"}, {300, "?"}};
	for (const auto &r : rows) {
		Difficulty_level = r.level;
		EXPECT_NE(text().find(std::string("Skill level:  ") + r.name + "\n"), std::string::npos) << r.level;
	}
}

TEST_F(PauseText, ALongNameIsCutToTheBuffer)
{
	std::string long_name(2000, 'n');
	// Entry 333 belongs to difficulty 1, which is selected next. TearDown puts the saved pointer
	// back after the local string is gone.
	Text_string[333] = long_name.data();
	Difficulty_level = 1;
	const std::string t = text();
	// The text fills the buffer except for one byte, which the terminator needs.
	EXPECT_EQ(t.size(), PAUSE_TEXT_SIZE - 1);
	EXPECT_EQ(t.rfind("PAUSE\n\nSkill level:  nnnn", 0), 0u);
}

TEST(FormatTime, HoursMinutesSeconds)
{
	// Hours are printed without padding, minutes and seconds with two digits. The values lie on
	// both sides of the hour: 3599 gives 0:59:59 and 3600 gives 1:00:00.
	const struct {
		int seconds;
		const char *text;
	} rows[] = {{0, "0:00:00"}, {59, "0:00:59"}, {3599, "0:59:59"}, {3600, "1:00:00"}, {36000 + 61, "10:01:01"}};
	for (const auto &r : rows) {
		char buf[16];
		format_time(buf, sizeof buf, r.seconds);
		EXPECT_STREQ(buf, r.text) << r.seconds;
	}
}

} // namespace
