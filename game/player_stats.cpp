/*
 * Resets the player record at three depths, game, level and new ship, and advances its play-time
 * counters each frame. A game reset ends in a new-ship reset, while a level reset only tops the
 * ship up and then sets up the side-scrolling mode. Besides the record, the resets write shared
 * globals such as the selected weapons, the death state and the fire times; in the game and
 * new-ship resets this happens only when the slot is the local player's.
 */
#include "game/player_stats.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "combat/ai.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "game/death.h"
#include "game/game.h"
#include "game/sidescroll.h"
#include "game/variants.h"
#include "platform/game_clock.h"
#include "view/gauges.h"
#include "world/controls.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/player.h"

// One hour of play: the time counters carry whole hours into their hour counts.
constexpr fix ONE_HOUR = 3600 * F1_0;

// The flags a new ship loses; the keys (and the two bits without a name) stay.
constexpr uint32_t NEW_SHIP_CLEARED_FLAGS = PLAYER_FLAGS_INVULNERABLE | PLAYER_FLAGS_FLAG | PLAYER_FLAGS_MAP_ALL |
                                            PLAYER_FLAGS_AMMO_RACK | PLAYER_FLAGS_CONVERTER |
                                            PLAYER_FLAGS_QUAD_LASERS | PLAYER_FLAGS_CLOAKED |
                                            PLAYER_FLAGS_AFTERBURNER | PLAYER_FLAGS_HEADLIGHT |
                                            PLAYER_FLAGS_HEADLIGHT_ON;

static bool instagib()
{
	// The Netgame setting counts only in a network game, so a value left there cannot affect
	// single player.
	return (Game_mode & GAME_MODE_NETWORK) && Netgame.Instagib;
}

static int new_ship_concussion_missiles()
{
	// The easiest level, 0, gives 7 missiles and the hardest, 4, gives 3.
	return 7 - Difficulty_level;
}

void init_player_stats_game(int pnum)
{
	player &plr = Players[pnum];
	plr.score = 0;
	plr.last_score = 0;
	plr.lives = (Game_mode & GAME_MODE_COOP) ? 10 : 3;
	plr.level = 1;
	plr.level_time = 0;
	plr.total_time = 0;
	plr.level_hours = 0;
	plr.total_hours = 0;
	plr.killer_object = -1;
	plr.killed_total = 0;
	plr.kills_total = 0;
	plr.level_kills = 0;
	plr.total_kills = 0;
	plr.level_robots = 0;
	plr.total_robots = 0;
	plr.kill_goal_count = 0;
	plr.hostages_rescued = 0;
	plr.level_hostages = 0;
	plr.hostages_total = 0;
	plr.laser_level = 0;
	// Clears the keys as well, which the new-ship reset below would leave in place.
	plr.flags = 0;
	plr.spectator_flags &= ~(PLAYER_FLAGS_SPECTATING_ME | PLAYER_FLAGS_SPECTATING);
	init_player_stats_new_ship(pnum);
	if (pnum == Player_num)
		First_secret_visit = 1;
}

void init_ammo_and_energy()
{
	player &plr = Players[Player_num];
	last_killed = 0;
	killstreak = 0;
	highest_killstreak = 0;
	// Taking the larger value lets a ship that finished the last level with more than the starting
	// amount keep it.
	plr.energy = std::max(plr.energy, INITIAL_ENERGY);
	plr.shields = std::max(plr.shields, StartingShields);
	if (!instagib() && plr.secondary_ammo[0] < new_ship_concussion_missiles())
		plr.secondary_ammo[0] = static_cast<uint16_t>(new_ship_concussion_missiles());
}

// The level's objects must be loaded before this runs, because it counts them and the scrolling
// set-up at the end scans them.
void init_player_stats_level(int secret_flag)
{
	player &plr = Players[Player_num];
	plr.last_score = plr.score;
	plr.level = static_cast<int8_t>(Current_level_num);
	// A player who rejoins a network game keeps the level time already in the record.
	if (!Network_rejoined) {
		plr.level_time = 0;
		plr.level_hours = 0;
	}
	plr.killer_object = -1;
	plr.level_kills = 0;

	int robots = 0, hostages = 0;
	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i) {
		if (Objects[i].type == OBJ_ROBOT)
			++robots;
		else if (Objects[i].type == OBJ_HOSTAGE)
			++hostages;
	}
	plr.level_robots = static_cast<int16_t>(robots);
	// The totals add up over levels: 20 robots so far and 12 here make 32. Running this twice for
	// one level would count its robots and hostages twice.
	plr.total_robots = static_cast<int16_t>(plr.total_robots + robots);
	plr.level_hostages = static_cast<uint8_t>(hostages);
	plr.hostages_total = static_cast<uint16_t>(plr.hostages_total + hostages);
	plr.hostages_on_board = 0;

	// Entering or leaving a secret level keeps the ship as it is.
	if (!secret_flag) {
		init_ammo_and_energy();
		plr.flags &= ~(PLAYER_FLAGS_INVULNERABLE | PLAYER_FLAGS_ALL_KEYS | PLAYER_FLAGS_MAP_ALL | PLAYER_FLAGS_CLOAKED);
		plr.cloak_start_time = 0;
		plr.invulnerable_start_time = 0;
		// Must follow the clearing above, or the keys given here would be lost at once.
		// Competitive games start with all doors open to everyone; cooperative players have to
		// find the keys.
		if ((Game_mode & GAME_MODE_MULTI_MASK) && !(Game_mode & GAME_MODE_COOP))
			plr.flags |= PLAYER_FLAGS_ALL_KEYS;
	}

	Player_is_dead = 0;
	Dead_player_camera = nullptr;
	plr.homing_distance = -F1_0;

	// Fire times are absolute game times, so setting them to now lets every weapon fire at once,
	// with no wait carried over from before.
	Next_laser_fire_time = GameTime64;
	Next_missile_fire_time = GameTime64;
	Next_flare_fire_time = GameTime64;
	Last_laser_fired_time = GameTime64;
	Controls.afterburner_held = 0;
	Last_afterburner_state = 0;

	digi_kill_sound_linked_to_object(plr.ship_object);
	init_gauges();
	Missile_viewer = nullptr;

	plr.spectator_flags &= ~(PLAYER_FLAGS_SPECTATING_ME | PLAYER_FLAGS_SPECTATING);
	// Runs for secret levels too, as it stands outside the secret_flag test.
	skarnation_init();
}

void init_player_stats_new_ship(int pnum)
{
	player &plr = Players[pnum];
	// The globals below describe the local ship only; resetting another slot must not touch the
	// local player's weapons, camera or death state.
	if (pnum == Player_num) {
		// Recorded before the resets below, while laser_level still holds the old ship's value.
		if (Newdemo_state == ND_STATE_RECORDING) {
			newdemo_record_laser_level(plr.laser_level, 0);
			newdemo_record_player_weapon(0, 0);
			newdemo_record_player_weapon(1, 0);
		}
		Primary_weapon = 0;
		Secondary_weapon = 0;
		std::fill(std::begin(Primary_last_was_super), std::end(Primary_last_was_super), 0);
		std::fill(std::begin(Secondary_last_was_super), std::end(Secondary_last_was_super), 0);

		dead_player_end();
		Player_is_dead = 0;
		Player_exploded = 0;
		Player_eggs_dropped = 0;
		Dead_player_camera = nullptr;
		Afterburner_charge = F1_0;
		Controls.afterburner_held = 0;
		Last_afterburner_state = 0;
		Missile_viewer = nullptr;
		init_ai_for_ship();
	}

	plr.energy = INITIAL_ENERGY;
	plr.shields = StartingShields;
	plr.laser_level = 0;
	plr.killer_object = -1;
	plr.hostages_on_board = 0;

	std::fill(std::begin(plr.primary_ammo), std::end(plr.primary_ammo), 0);
	// Starts at slot 1, because the concussion missiles in slot 0 are handled separately below.
	std::fill(std::begin(plr.secondary_ammo) + 1, std::end(plr.secondary_ammo), 0);

	// An Instagib ship keeps whatever secondary weapons and concussion missiles it had.
	if (instagib()) {
		plr.primary_weapons = 1;
	} else {
		plr.secondary_ammo[0] = static_cast<uint16_t>(new_ship_concussion_missiles());
		plr.primary_weapons = 1;
		plr.secondary_weapons = 1;
	}

	plr.flags &= ~NEW_SHIP_CLEARED_FLAGS;

	plr.cloak_start_time = 0;
	plr.invulnerable_start_time = 0;
	plr.homing_distance = -F1_0;
	digi_kill_sound_linked_to_object(plr.ship_object);
	killstreak = 0;
	highest_killstreak = 0;

	// The ship may have no object yet, so the index is checked before use. Clearing both flags
	// keeps an object left from a death from being treated as still dying.
	if (plr.ship_object >= 0 && plr.ship_object < MAX_OBJECTS)
		Objects[plr.ship_object].flags &= ~(OF_EXPLODING | OF_SHOULD_BE_DEAD);

	if ((Game_mode & GAME_MODE_NETWORK) && Netgame.first_game_weapons)
		init_q1_stuff();
}

// Adds the frame to a play-time counter; only past a whole hour does the hour carry, so 3600.0
// itself stays.
static void add_play_time(fix &time, int8_t &hours)
{
	time += FrameTime;
	// At 3599.9 seconds a 0.2 second frame gives 3600.1, which becomes 0.1 and one more hour. The
	// carry also keeps the 16.16 counter far below its limit of about 32767 seconds.
	if (time > ONE_HOUR) {
		time -= ONE_HOUR;
		++hours;
	}
}

void update_player_stats()
{
	player &plr = Players[Player_num];
	add_play_time(plr.level_time, plr.level_hours);
	add_play_time(plr.total_time, plr.total_hours);
	// The side-scrolling frame comes last, after the clocks and the spectator view.
	do_spectator_frame();
	skarnation_frame();
}
