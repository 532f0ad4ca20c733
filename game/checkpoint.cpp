/*
 * Applies what the local ship's segment does to it whenever the object update calls in: lava
 * damages and spins the ship, water sets a flag, and a segment holding a player start becomes the
 * checkpoint. Lava and water go by the segment passed in, while the checkpoint search uses the
 * ship's present segment and runs only when that has changed. do_checkpoint then moves the master
 * camera's parent to the start and saves the camera's settings.
 */
#include "game/checkpoint.h"

#include <algorithm>

#include "combat/damage.h"
#include "combat/fireball.h"
#include "game/camera.h"
#include "game/game.h"
#include "game/gamepal.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "game/sidescroll.h"
#include "view/hud.h"
#include "world/collide.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/segment.h"

uint8_t last_checkpoint = 0;
int last_checkpoint_cam_state = 0;
int last_checkpoint_cam_speed = 0;
int last_player_segnum = -1;
int in_water_segment = 0;

namespace {

constexpr fix LAVA_SOUND_VOLUME = 0x5555;
constexpr fix64 LAVA_SOUND_SPACING = F1_0 / 4;

void burn_in_lava(object &ship)
{
	player &plr = Players[Player_num];
	// Scaled by the frame time, so the burn per second does not depend on the frame rate: a frame
	// of 1/32 second (2048) gives 3125, and the flash below adds 3125 * 40 >> 16 = 1.
	const fix damage = fixmul(LAVA_DAMAGE_RATE, FrameTime);
	last_hit_by = LAST_HIT_BY_NON_WEAPON;
	if (!(plr.flags & PLAYER_FLAGS_INVULNERABLE))
		apply_damage_to_player(&ship, &ship, damage, 0);
	// On the raw fix value.
	PALETTE_FLASH_ADD(damage * 40 >> 16, 0, 0);
	ship.mtype.phys_info.rotvel.x = (d_rand() - 0x4000) / 12;
	ship.mtype.phys_info.rotvel.z = (d_rand() - 0x4000) / 12;
	// Earlier too: game time starts again at each level.
	if (GameTime64 > Last_volatile_scrape_sound_time + LAVA_SOUND_SPACING || GameTime64 < Last_volatile_scrape_sound_time) {
		digi_link_sound_to_pos(SOUND_LAVA_BURN, ship.segnum, 0, ship.pos, 0, LAVA_SOUND_VOLUME);
		if (Game_mode & GAME_MODE_MULTI_MASK)
			multi_send_play_sound(SOUND_LAVA_BURN, LAVA_SOUND_VOLUME);
		Last_volatile_scrape_sound_time = GameTime64;
	}
}

} // namespace

void fuelcen_check_for_gradius_special(int segnum)
{
	if (Player_is_dead || (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING) || !ConsoleObject)
		return;
	if (segnum < 0 || segnum > Highest_segment_index || segnum >= MAX_SEGMENTS)
		return;
	object &ship = *ConsoleObject;
	const uint8_t special = Segment2s[segnum].special;
	if (special == SEGMENT_IS_LAVA)
		burn_in_lava(ship);
	in_water_segment = special == SEGMENT_IS_WATER;
	// Lava and water count in a cooperative game too, but checkpoints do not.
	if (Game_mode & GAME_MODE_COOP)
		return;
	const int seg = ship.segnum;
	if (seg == last_player_segnum)
		return;
	// The highest start in the segment wins: after it, the segment is the checkpoint's own.
	// Entries past the level's own starts are left from another level.
	for (int n = std::min(NumNetPlayerPositions, MAX_PLAYERS) - 1; n >= 0; --n)
		if (Player_init[n].segnum == seg && seg != Player_init[last_checkpoint % MAX_PLAYERS].segnum)
			do_checkpoint(static_cast<uint8_t>(n));
	// Set even when no start matched, so the search runs once for each segment entered.
	last_player_segnum = seg;
}

void do_checkpoint(uint8_t n)
{
	HUD_init_message(HUD_MSG_GENERAL, "checkpoint reached");
	last_checkpoint = n;
	const player_init_info &start = Player_init[n % MAX_PLAYERS];
	if (master_cam_parent_objnum >= 0 && master_cam_parent_objnum <= Highest_object_index) {
		object &parent = Objects[master_cam_parent_objnum];
		// The camera's depth (x) stays.
		parent.pos.y = start.pos.y;
		parent.pos.z = start.pos.z;
		// Relinked after the move, so the object's segment agrees with its new position; an
		// invalid start segment leaves the old link.
		if (start.segnum >= 0 && start.segnum <= Highest_segment_index)
			obj_relink(master_cam_parent_objnum, start.segnum);
	}
	last_checkpoint_cam_state = camera_state;
	last_checkpoint_cam_speed = level_scroll_rate;
	last_checkpoint_cam_trigger = cam_trigger_num;
}
