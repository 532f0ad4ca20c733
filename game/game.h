#pragma once
// The game window and what the frame keeps between frames, and the kind of game that runs.
#include "game/gametime.h"
#include "math/vecmat.h"
#include "platform/window.h"

struct object;

// The bits of Game_mode.
enum game_mode_flags : int {
	GAME_MODE_NETWORK = 0x4,
	GAME_MODE_ROBOTS = 0x8,        // robots in a network game
	GAME_MODE_COOP = 0x10,
	GAME_MODE_MULTI_MASK = 0x26,   // nonzero AND: any multiplayer game
	GAME_MODE_OVER = 0x80,         // the whole value while no game runs
	GAME_MODE_TEAM = 0x100,
	GAME_MODE_CAPTURE_FLAG = 0x200,
	GAME_MODE_HOARD = 0x400,
	GAME_MODE_BOUNTY = 0x800,
};

// The game window while a game runs, null otherwise.
extern window *Game_wind;
// What kind of game runs: game_mode_flags; 0 a single-player game, GAME_MODE_OVER none.
extern int Game_mode;
// Whether the list of sliding textures was gathered for the mine; a level load clears it.
extern int Slide_segs_computed;
// The missile whose view replaces the ship's, null none.
extern object *Missile_viewer;
// Primary shots still to be fired; never left negative.
extern int Global_laser_firing_count;
// The afterburner's charge, 0 to 1.0.
extern fix Afterburner_charge;
// The afterburner control's state in the previous frame.
extern uint8_t Last_afterburner_state;

void init_game();
void close_game();
// Screen modes of the game: 0 the menus, 1 the game, 3 movies.
void set_screen_mode(int mode);
// The screen mode in force; -1 makes the next set_screen_mode switch whatever it is asked.
extern int Screen_mode;
// Nonzero while the view looks backwards; the head's angles the rear view turns by.
extern int Rear_view;
extern vms_angles Player_head_angles;
// Discards all pending input and clears the control record: play resumes from rest.
void game_flush_inputs();

// What is frozen: SUSP_ROBOTS stops the robots' AI and movement.
constexpr int SUSP_ROBOTS = 1;
extern int Game_suspended;

// Least forms until the palette effects are built: the screen's colour tint, how long the
// flash of a blast lasts, and the factors of a blast's flash.
extern int PaletteRedAdd, PaletteGreenAdd, PaletteBlueAdd;
extern fix Flash_effect;
constexpr int PK1 = 1, PK2 = 8;
// Adds to the tint, each component kept within -30 to 30 (-60 to 60 while Flash_effect runs).
void PALETTE_FLASH_ADD(int dr, int dg, int db);
