#pragma once
// The game window and what the frame keeps between frames, and the kind of game that runs.
#include "game/gametime.h"
#include "world/game_mode.h"
#include "math/vecmat.h"
#include "platform/window.h"

struct object;

// The game window while a game runs, null otherwise.
extern window *Game_wind;
// The afterburner control's state in the previous frame.
extern uint8_t Last_afterburner_state;

void init_game();
void close_game();
// Screen modes of the game: 0 the menus, 1 the game, 3 movies.
void set_screen_mode(int mode);
// One game frame: the game's screen mode, the homing warning, then the composition.
void game_render_frame();
// The screen mode in force; -1 makes the next set_screen_mode switch whatever it is asked.
extern int Screen_mode;
// Discards all pending input and clears the control record: play resumes from rest.
void game_flush_inputs();


// Play time of the current level in a network game with a time limit.
extern fix ThisLevelTime;
fix this_level_time();
// Set when a ship enters play: the next frame shows its appearance effect.
extern int Do_appearance_effect;
// A ship's entry into a network game made it invulnerable for a moment.
extern int FakingInvul;
// The cockpit's view area is rebuilt before the next render.
extern int force_cockpit_redraw;
// The big cockpit window is not swapped in.
extern int BigWindowSwitch;

// Hides the menus and opens the game window over the whole screen.
void game();
// The game window's set-up: the cockpit, the ship flying at rest, game time from now; null (and
// nothing else done) when the window cannot be made.
window *game_setup();
// Closes the windows in front of the game window until it is in front.
void game_leave_menus();
int game_handler(window *wind, const event_record *event, void *data);
// One frame of game logic, every per-frame activity in its fixed order.
void GameProcessFrame();
// The flash a ship makes as it enters play.
void create_player_appearance_effect(object *player_obj);
// The cockpit's view area by the cockpit mode in effect; only in the game's screen mode.
void init_cockpit();
// The rear view off, the pilot's cockpit mode back.
void reset_rear_view();
// For tests: called with each operation's name as the frame runs it; null in the program.
extern void (*Frame_step_hook)(const char *step);

