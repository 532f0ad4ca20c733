#include "game/skarnation.h"

#include <cstdint>

#include "combat/damage.h"
#include "combat/score.h"
#include "data/robot.h"
#include "game/game.h"
#include "game/gamepal.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "game/lives.h"
#include "game/sidescroll.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "util/config.h"
#include "view/hud.h"
#include "world/collide.h"
#include "world/object.h"

fix ctt = 0;
int32_t flash_value = 0;

namespace {

constexpr fix64 TRANSITION_HOLD = 2 * F1_0;
// Robots the skarned omega cannon reaches: in view and within 228.88 units of the ship.
constexpr fix KILL_RATIO = 52000;
constexpr fix KILL_DISTANCE = 14999999;
// Below the lowest gamma: the palette layer clamps it to 0.
constexpr int SKARNED_GAMMA = -50;

// The switch's flash ends in a near-white screen.
void clear_to_grey()
{
	if (!grd_curscreen)
		return;
	gr_set_current_canvas(nullptr);
	gr_clear_canvas(gr_find_closest_color(62, 62, 62));
}

} // namespace

void do_skarnation_transition()
{
	const uint8_t held = Controls.skarnation_held;
	if (!held)
		return;
	if (held != last_key_state) {
		transition_time = GameTime64 + TRANSITION_HOLD;
		ctt = -FrameTime;
	} else
		ctt -= FrameTime;
	if (ctt < 0) {
		flash_value = static_cast<int32_t>((-int64_t{ctt} * 32) >> 16);
		// Set straight, without the flash's clamp.
		PaletteRedAdd = flash_value;
		PaletteGreenAdd = -(flash_value / 16);
		PaletteBlueAdd = flash_value / 2;
		if (PaletteBlueAdd > 64) {
			clear_to_grey();
			reset_palette_add();
		}
	}
	if (GameTime64 > transition_time && Controls.skarnation_held) {
		send_skarnation();
		transition_time = GameTime64 + TRANSITION_HOLD;
		clear_to_grey();
		reset_palette_add();
		// The control must be pressed again for another switch.
		game_flush_inputs();
	}
	last_key_state = Controls.skarnation_held;
}

void do_skarnation(const uint8_t *buf)
{
	const int pnum = buf[1];
	player &plr = Players[pnum];
	object *ship = plr.ship_object >= 0 && plr.ship_object < MAX_OBJECTS ? &Objects[plr.ship_object] : nullptr;
	if (plr.skarned_bits & 1) {
		plr.skarned_bits &= ~1u;
		HUD_init_message(HUD_MSG_GENERAL, "%s is no longer skarned", plr.callsign);
		if (ship)
			ship->skarned = 0;
		if (pnum == Player_num) {
			GameCfg.GammaLevel = og_brightness_value;
			gr_palette_set_gamma(GameCfg.GammaLevel);
		}
	} else {
		plr.skarned_bits |= 1;
		HUD_init_message(HUD_MSG_GENERAL, "%s is now skarned", plr.callsign);
		if (ship)
			ship->skarned = 1;
		if (pnum == Player_num) {
			// The configured gamma stays; only the palette goes dark.
			og_brightness_value = GameCfg.GammaLevel;
			gr_palette_set_gamma(SKARNED_GAMMA);
		}
	}
}

void kill_onscreen_robots()
{
	int count = 0;
	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i) {
		object &robot = Objects[i];
		if (robot.type != OBJ_ROBOT || !ConsoleObject)
			continue;
		const fix r = onscreen_ratio(robot.pos);
		const fix d = vm_vec_dist_quick(robot.pos, ConsoleObject->pos);
		if (r == 0 || r > KILL_RATIO || d > KILL_DISTANCE)
			continue;
		const int score = robot.id < N_robot_types && robot.id < MAX_ROBOT_TYPES ? Robot_info[robot.id].score_value : 0;
		// Twice the shields, in 64 bits: a robot at the top of the range still dies.
		const int64_t twice = int64_t{robot.shields} * 2;
		apply_damage_to_robot(&robot, twice > INT32_MAX ? INT32_MAX : static_cast<fix>(twice), objnum_of(ConsoleObject));
		add_points_to_score(score);
		++count;
	}
	HUD_init_message(HUD_MSG_GENERAL, "%d robots destroyed", count);
}

void do_skarnation_window_close()
{
	GameCfg.GammaLevel = og_brightness_value;
	gr_palette_set_gamma(GameCfg.GammaLevel);
}

void skarnation_editor() {}
