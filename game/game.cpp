#include "game/game.h"

#include "platform/event.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"

window *Game_wind = nullptr;
int Game_mode = GM_GAME_OVER;
int time_paused = 0;
int Screen_mode = -1;
int Slide_segs_computed = 0;
int Game_suspended = 0;

// The game itself comes with the game-flow work.
void init_game() {}
void close_game() {}
void set_screen_mode(int) {}

void game_flush_inputs()
{
	event_flush();
	key_flush();
	joy_flush();
	mouse_flush();
}

// Only the nesting for now: the game clock comes with the game-flow work.
void stop_time()
{
	++time_paused;
}

void start_time()
{
	if (time_paused > 0)
		--time_paused;
}
