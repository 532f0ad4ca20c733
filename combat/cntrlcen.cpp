/*
 * Runs the reactor through a level: whether it is in play, its aim and fire, and after its death
 * the countdown to the player's death. init_controlcen_for_level has to come first, as it fills
 * the gun points and flags that do_controlcen_frame works from. do_controlcen_destroyed_stuff then
 * sets Control_center_destroyed and the timer, after which do_controlcen_dead_frame drives
 * do_countdown_frame until it calls DoPlayerDead. special_reactor_stuff lengthens a countdown that
 * is already running. The state is global, so a level has one working reactor; times are 16.16
 * fixed-point seconds, 65536 to the second.
 */
#include "combat/cntrlcen.h"

#include <algorithm>
#include <cstdlib>

#include "combat/ai.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "data/reactor_info.h"
#include "data/robot.h"
#include "data/weapon_info.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "util/console.h"
#include "util/physfsx.h"
#include "world/cheat_flags.h"
#include "world/door.h"
#include "world/game_hooks.h"
#include "world/game_mode.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/segment.h"
#include "world/wall.h"

int Reactor_countdown_times[5] = {90, 60, 45, 35, 30};

int Control_center_present = 0;
int Control_center_been_hit = 0;
int Control_center_player_been_seen = 0;
fix Control_center_next_fire_time = 0;
fix64 Last_time_cc_vis_check = 0;
int Dead_controlcen_object_num = -1;
int N_controlcen_guns = 0;
// Worked out once at level start, so the guns would fire from the old place if the reactor object
// were moved or turned later.
vms_vector Gun_pos[MAX_CONTROLCEN_GUNS], Gun_dir[MAX_CONTROLCEN_GUNS];
// Runs on below 0 after the blast; the white-out is computed from how far below it is.
fix Countdown_timer = 0;
int Countdown_seconds_left = 0;
int Total_countdown_time = 0;
fix controlcen_death_silence = 0;

namespace {

constexpr int CONTROLCEN_WEAPON_NUM = 6;
// The built-in missions' archive sizes whose last level keeps its countdown.
constexpr int Countdown_archive_sizes[] = {6132957, 4292746, 2292566};
// Seconds between shots by difficulty level (doubled in multiplayer).
constexpr fix Fire_interval[NDL] = {F1_0 * 7 / 4, F1_0, F1_0 * 3 / 4, F1_0 / 2, F1_0 / 4};
// The elapsed countdown between two beeps, about 0.65 s.
constexpr fix Countdown_beep_interval = 42598;

int difficulty()
{
	return std::clamp(Difficulty_level, 0, NDL - 1);
}

bool local_spectating()
{
	return Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING;
}

int base_time()
{
	return std::clamp(Base_control_center_explosion_time, 0, MAX_CONTROLCEN_EXPLOSION_TIME);
}

bool segment_has_neighbour(int segnum)
{
	for (const int16_t c : Segments[segnum].children)
		if (c >= 0)
			return true;
	return false;
}

// The countdown of a built-in mission's last level does not run.
bool countdown_suppressed()
{
	if (multiplayer() && !(Game_mode & GAME_MODE_ROBOTS))
		return false;
	if (!Current_mission)
		return false;
	const int size = Current_mission->builtin_hogsize;
	// With a size of 0, as with the listed sizes, the countdown runs on the last level too.
	if (size == 0 || std::find(std::begin(Countdown_archive_sizes), std::end(Countdown_archive_sizes), size) !=
	                     std::end(Countdown_archive_sizes))
		return false;
	return Current_level_num == Current_mission->last_level;
}

} // namespace

// The transposed orientation turns model space into world space. The point is rotated and then
// moved by the object's position, while the direction is only rotated. A type past the loaded
// reactors uses type 0; gun_num is not checked, so the caller keeps it within the type's guns.
void calc_controlcen_gun_point(vms_vector &gun_point, vms_vector &gun_dir, const object *obj, int gun_num)
{
	const int id = obj->id < Num_reactors ? obj->id : 0;
	const reactor &r = Reactors[id];
	vms_matrix m;
	vm_copy_transpose_matrix(m, obj->orient);
	vm_vec_rotate(gun_point, r.gun_points[gun_num], m);
	vm_vec_add2(gun_point, obj->pos);
	vm_vec_rotate(gun_dir, r.gun_dirs[gun_num], m);
}

int calc_best_gun(int num_guns, const vms_vector *gun_pos, const vms_vector *gun_dir, const vms_vector &objpos)
{
	int best = -1;
	// Unit vectors give dot products from -1 to 1, so a start of -2 lets the first gun win. Dots
	// of -0.3, 0.6 and 0.2 pick gun 1; with no guns the -2 stays and the result is -1.
	fix best_dot = -F1_0 * 2;
	for (int i = 0; i < num_guns; ++i) {
		vms_vector to_target;
		vm_vec_normalized_dir(to_target, objpos, gun_pos[i]);
		const fix dot = vm_vec_dotprod(gun_dir[i], to_target);
		if (dot > best_dot) {
			best_dot = dot;
			best = i;
		}
	}
	return best_dot < 0 ? -1 : best;
}

void init_controlcen_for_level()
{
	int cntrlcen = -1, boss = -1;
	for (int i = 0; i <= Highest_object_index; ++i) {
		const object &o = Objects[i];
		if (o.type == OBJ_CNTRLCEN && cntrlcen == -1)
			cntrlcen = i;
		if (o.type == OBJ_ROBOT && o.id < N_robot_types && Robot_info[o.id].boss_flag && boss == -1)
			boss = i;
	}

	// In multiplayer without robots a boss does not count, and the reactor stays in play.
	if (boss != -1 && (!multiplayer() || (Game_mode & GAME_MODE_ROBOTS))) {
		// The boss ends the level; the reactor stays as a ghost nobody sees.
		if (cntrlcen != -1) {
			Objects[cntrlcen].type = OBJ_GHOST;
			Objects[cntrlcen].render_type = RT_NONE;
		}
		Control_center_present = 0;
	} else if (cntrlcen != -1) {
		object &cc = Objects[cntrlcen];
		if (cc.id >= Num_reactors) {
			con_printf(CON_URGENT, "Reactor %d: type %d is not among the %d reactor types; type 0 is used\n", cntrlcen,
			           cc.id, Num_reactors);
			cc.id = 0;
		}
		N_controlcen_guns = std::clamp<int>(Reactors[cc.id].n_guns, 0, MAX_CONTROLCEN_GUNS);
		for (int i = 0; i < N_controlcen_guns; ++i)
			calc_controlcen_gun_point(Gun_pos[i], Gun_dir[i], &cc, i);
		Control_center_present = 1;
		// A strength of -1 asks for the default by level: level 5 gets 200 + 5 * 50 = 450 shields,
		// level -2 gets 200 + 2 * 150 = 500.
		const int strength = std::min(Reactor_strength, MAX_REACTOR_STRENGTH);
		if (strength != -1)
			cc.shields = i2f(strength);
		else if (Current_level_num < 0)
			cc.shields = F1_0 * 200 + F1_0 * 150 * std::abs(Current_level_num);
		else
			cc.shields = F1_0 * 200 + F1_0 * 50 * Current_level_num;
	} else {
		Control_center_present = 0;
	}

	Control_center_been_hit = 0;
	Control_center_player_been_seen = 0;
	Control_center_next_fire_time = 0;
	Dead_controlcen_object_num = -1;
}

void do_controlcen_frame(object *obj)
{
	if (!Control_center_present || cheats.robots_hold_fire)
		return;

	// Until it is hit or sees the player the reactor sleeps and looks around on one tick in eight,
	// within 200 units. Waking takes effect on a later frame because this branch returns.
	if (!Control_center_been_hit && !Control_center_player_been_seen) {
		if (!d_tick_step || d_tick_count % 8)
			return;
		if (multiplayer())
			Believed_player_pos = ConsoleObject->pos;
		if (!segment_has_neighbour(obj->segnum))
			return;
		vms_vector vec_to_player;
		const fix dist = vm_vec_normalized_dir_quick(vec_to_player, ConsoleObject->pos, obj->pos);
		if (dist < F1_0 * 200) {
			Control_center_player_been_seen = player_is_visible_from_object(obj, obj->pos, 0, vec_to_player) != 0;
			Control_center_next_fire_time = 0;
		}
		return;
	}

	// Awake, it looks again after 5 seconds; a near player out of sight puts it back to sleep, one
	// beyond 120 units changes nothing. The second test catches a stored time ahead of the clock,
	// which would otherwise block the check until the clock caught up.
	if (Last_time_cc_vis_check + F1_0 * 5 < GameTime64 || Last_time_cc_vis_check > GameTime64) {
		vms_vector vec_to_player;
		const fix dist = vm_vec_normalized_dir_quick(vec_to_player, ConsoleObject->pos, obj->pos);
		Last_time_cc_vis_check = GameTime64;
		if (dist < F1_0 * 120) {
			Control_center_player_been_seen = player_is_visible_from_object(obj, obj->pos, 0, vec_to_player) != 0;
			if (!Control_center_player_been_seen)
				Control_center_been_hit = 0;
		}
	}

	// The value for spectators is about 76 s, far over the 2 s limit below, so the guns fall
	// silent at once.
	if (Player_is_dead)
		controlcen_death_silence += FrameTime;
	else if (local_spectating())
		controlcen_death_silence = 5000000;
	else
		controlcen_death_silence = 0;

	// A shot needs a time below 0. At exactly 0 this frame still subtracts FrameTime and a later
	// one fires.
	if (Control_center_next_fire_time >= 0 || controlcen_death_silence > F1_0 * 2) {
		Control_center_next_fire_time -= FrameTime;
		return;
	}

	const vms_vector target =
		(Players[Player_num].flags & PLAYER_FLAGS_CLOAKED) ? Believed_player_pos : ConsoleObject->pos;
	const int best_gun = calc_best_gun(N_controlcen_guns, Gun_pos, Gun_dir, target);
	// The fire time is left below 0, so the reactor tries again next frame and shoots as soon as a
	// gun faces the target.
	if (best_gun == -1)
		return;
	vms_vector vec_to_goal;
	const fix dist_to_player = vm_vec_normalized_dir(vec_to_goal, target, Gun_pos[best_gun]);
	if (dist_to_player > F1_0 * 300) {
		Control_center_been_hit = 0;
		Control_center_player_been_seen = 0;
		return;
	}

	const int objnum = objnum_of(obj);
	const bool send = multiplayer() && !local_spectating();
	if (send)
		multi_send_controlcen_fire(vec_to_goal, best_gun, objnum);
	Laser_create_new_easy(vec_to_goal, Gun_pos[best_gun], objnum, CONTROLCEN_WEAPON_NUM, 1);

	// Higher levels add spread shots, each a little wider than the last.
	const int p = 65536 / (std::abs(Current_level_num) / 4 + 2);
	for (int count = 0; count < 4 && d_rand() > p; ++count) {
		vms_vector randvec;
		make_random_vector(randvec);
		vm_vec_scale_add2(vec_to_goal, randvec, F1_0 / 6);
		vm_vec_normalize_quick(vec_to_goal);
		if (send)
			multi_send_controlcen_fire(vec_to_goal, best_gun, objnum);
		Laser_create_new_easy(vec_to_goal, Gun_pos[best_gun], objnum, CONTROLCEN_WEAPON_NUM, 0);
	}

	fix delta = Fire_interval[difficulty()];
	if (multiplayer())
		delta *= 2;
	Control_center_next_fire_time = delta;
}

void do_controlcen_destroyed_stuff(object *objp)
{
	// A second report of the death must not toggle the walls back or restart the countdown.
	if (multiplayer() && (Game_mode & GAME_MODE_ROBOTS) && Control_center_destroyed)
		return;

	const int links = std::clamp<int>(ControlCenterTriggers.num_links, 0, MAX_CONTROLCEN_LINKS);
	for (int i = 0; i < links; ++i)
		wall_toggle(ControlCenterTriggers.seg[i], ControlCenterTriggers.side[i]);

	Control_center_destroyed = 1;

	if (Current_level_num < 0)
		PHYSFS_delete(GameArg.SysPlayersDir ? "Players/secret.sgc" : "secret.sgc");

	// Base 30 takes the table. Otherwise each step below the hardest level adds half the base:
	// base 40 gives 40 s at the hardest and 60 s one step easier.
	const int base = base_time();
	Total_countdown_time =
		base == 30 ? Reactor_countdown_times[difficulty()] : base + (NDL - 1 - difficulty()) * base / 2;
	Countdown_timer = i2f(Total_countdown_time);

	// Without an object the countdown still runs; there is just no wreck to throw fireballs.
	if (!Control_center_present || !objp)
		return;
	Dead_controlcen_object_num = objnum_of(objp);
}

void special_reactor_stuff()
{
	if (!Control_center_destroyed)
		return;
	const int base = base_time();
	// Summed in 64 bits and capped before the cast, so repeated extensions cannot overflow the
	// timer. With base 40, one step below the hardest level, 40 + 10 = 50 s are added.
	const int64_t timer = static_cast<int64_t>(Countdown_timer) + i2f(base + (NDL - 1 - difficulty()) * base / 4);
	Countdown_timer = static_cast<fix>(std::min<int64_t>(timer, i2f(MAX_CONTROLCEN_EXPLOSION_TIME * 3)));
	// The extra 2 keeps the total above the time left, so the elapsed time behind the beeps stays
	// positive.
	Total_countdown_time = f2i(Countdown_timer) + 2;
}

void do_controlcen_dead_frame()
{
	if (multiplayer() && Players[Player_num].connection_state != CONNECT_PLAYING)
		return;
	// The slot is checked again on each call because the wreck may have gone. The roll scales with
	// FrameTime and gives about 8 fireballs a second at usual frame rates.
	if (Dead_controlcen_object_num >= 0 && Dead_controlcen_object_num <= Highest_object_index &&
	    Objects[Dead_controlcen_object_num].type != OBJ_NONE && Countdown_seconds_left > 0)
		if (d_rand() < FrameTime * 4)
			create_small_fireball_on_object(&Objects[Dead_controlcen_object_num], F1_0, 1);
	if (Control_center_destroyed && !Endlevel_sequence)
		do_countdown_frame();
}

void do_countdown_frame()
{
	if (!Control_center_destroyed || countdown_suppressed())
		return;

	if (d_tick_step) {
		// The ship shakes harder as the end nears.
		const int fc = std::min(Countdown_seconds_left, 16);
		fix scale = F1_0 * (22 - fc) / 32;
		if (Difficulty_level == 0)
			scale /= 4;
		physics_info &pi = ConsoleObject->mtype.phys_info;
		pi.rotvel.x += fixmul(d_rand() - 16384, scale);
		pi.rotvel.z += fixmul(d_rand() - 16384, scale);
	}

	const fix old_time = Countdown_timer;
	Countdown_timer -= FrameTime;
	// The 7/8 makes the number change late: 9.2 s left still counts as 10, 9.1 s as 9.
	Countdown_seconds_left = f2i(Countdown_timer + F1_0 * 7 / 8);

	constexpr fix twelve_and_three_quarters = F1_0 * 51 / 4;
	// Comparing the time before and after the frame plays the cue once, however long the frame is.
	if (old_time > twelve_and_three_quarters && Countdown_timer <= twelve_and_three_quarters)
		digi_play_sample(113, F1_0 * 3);
	if (f2i(old_time + F1_0 * 7 / 8) != Countdown_seconds_left) {
		if (Countdown_seconds_left >= 0 && Countdown_seconds_left < 10)
			digi_play_sample(100 + Countdown_seconds_left, F1_0 * 3);
		if (Countdown_seconds_left == Total_countdown_time - 1)
			digi_play_sample(114, F1_0 * 3);
	}

	if (Countdown_timer > 0) {
		// A beep falls where the elapsed time crosses a multiple of the interval: from 85000 to
		// 85400 the quotient goes from 1 to 2. The opening seconds stay without beeps.
		const fix size = i2f(Total_countdown_time) - Countdown_timer;
		const fix old_size = i2f(Total_countdown_time) - old_time;
		if (size / Countdown_beep_interval != old_size / Countdown_beep_interval &&
		    Countdown_seconds_left < Total_countdown_time - 5)
			digi_play_sample(32, F1_0 * 3);
		return;
	}

	if (old_time > 0)
		digi_play_sample(33, F1_0);
	// The screen whitens, 16 steps a second; past full white the player dies.
	const int flash_value = f2i(-Countdown_timer * 16);
	// Two seconds past zero the value is 32; it exceeds 64 a little over 4 s past zero.
	PaletteRedAdd = PaletteGreenAdd = PaletteBlueAdd = flash_value;
	if (flash_value > 64) {
		// The world also runs without a screen.
		if (grd_curcanv)
			gr_clear_canvas(gr_find_closest_color(62, 62, 62));
		reset_palette_add();
		to_game::DoPlayerDead();
	}
}
