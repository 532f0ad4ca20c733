#include "game/game.h"

#include <algorithm>

#include "game/kconfig.h"
#include "platform/event.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"

window *Game_wind = nullptr;
int Game_mode = GAME_MODE_OVER;
object *Missile_viewer = nullptr;
int Global_laser_firing_count = 0;
fix Afterburner_charge = 0;
uint8_t Last_afterburner_state = 0;
int Screen_mode = -1;
int Rear_view = 0;
vms_angles Player_head_angles{};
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
	int dx, dy, dz;
	mouse_get_delta(&dx, &dy, &dz);
	Controls = {};
}

// Least forms until the palette effects are built.
int PaletteRedAdd = 0, PaletteGreenAdd = 0, PaletteBlueAdd = 0;
fix Flash_effect = 0;

void PALETTE_FLASH_ADD(int dr, int dg, int db)
{
	const int limit = Flash_effect ? 60 : 30;
	const auto add = [limit](int &c, int d) { c = std::clamp(c + d, -limit, limit); };
	add(PaletteRedAdd, dr);
	add(PaletteGreenAdd, dg);
	add(PaletteBlueAdd, db);
}
