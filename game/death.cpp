/*
 * Carries the local player from the kill to a new ship, the next level or the end of the game.
 * start_player_death_sequence saves the ship's state and moves the view to a camera object; each
 * dead_player_frame then advances time_dead, places that camera and, past the explosion time,
 * blows the ship up once. A key or button release after the explosion raises
 * Death_sequence_aborted, and the next frame answers it with DoPlayerDead. That calls
 * dead_player_end to undo the saved changes before it chooses what to start.
 */
#include "game/death.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "combat/damage.h"
#include "combat/fireball.h"
#include "data/text.h"
#include "game/camera.h"
#include "game/game.h"
#include "game/gamepal.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "game/level_end.h"
#include "game/lives.h"
#include "game/player_stats.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "platform/key.h"
#include "platform/window.h"
#include "ui/messagebox.h"
#include "util/console.h"
#include "util/error.h"
#include "view/game_frame.h"
#include "view/hud.h"
#include "view/render.h"
#include "world/collide.h"
#include "world/fvi.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"

int Death_sequence_aborted = 0;
object *Viewer_save = nullptr;
uint8_t Player_flags_save = 0, Control_type_save = 0, Render_type_save = 0;
fix Camera_to_player_dist_goal = 0;
fix time_dead = 0;

namespace {

constexpr fix DEAD_SHIP_SHIELDS = 0x3e80000;  // 1000.0: the ship outlives its sequence
constexpr fix CAMERA_DRIFT_TIME = 4 * F1_0;
// A network death may last: the time stops where the camera's distance, 8 x time, still fits.
constexpr fix MAX_TIME_DEAD = std::numeric_limits<fix>::max() / 8;
constexpr fix MAX_CAMERA_DISTANCE = 20 * F1_0;
constexpr int CAMERA_TRIES = 6;

object *local_ship()
{
	const int n = Players[Player_num].ship_object;
	return n >= 0 && n < MAX_OBJECTS ? &Objects[n] : nullptr;
}

// A camera object at the ship, or null when the table has no room.
object *make_death_camera(const object &ship)
{
	const int n = obj_create(OBJ_CAMERA, 0, ship.segnum, ship.pos, &ship.orient, 0, CT_NONE, MT_NONE, RT_NONE);
	return n < 0 ? nullptr : &Objects[n];
}

void drop_eggs(object &ship)
{
	if (Game_mode & GAME_MODE_NETWORK)
		multi_powcap_cap_objects();
	drop_player_eggs(&ship);
	// Tells the frame code that the ship's goods are out, so a sequence cut short does not drop
	// them twice.
	Player_eggs_dropped = 1;
	if (multiplayer())
		multi_send_player_explode(5);
}

void explode_ship(object &ship)
{
	player &plr = Players[Player_num];
	char msg[128];
	// The message is built before the hostage count is cleared below.
	hostage_loss_message(msg, sizeof msg, plr.hostages_on_board);
	HUD_init_message(HUD_MSG_GENERAL, "%s", msg);
	plr.hostages_on_board = 0;
	Player_exploded = 1;
	drop_eggs(ship);
	explode_badass_player(&ship);
	explode_object(&ship, 0);
	// The explosion may mark the ship for removal, but its slot must stay: dead_player_end turns
	// this ghost back into the player's ship.
	ship.flags &= ~OF_SHOULD_BE_DEAD;
	ship.render_type = RT_NONE;
	ship.type = OBJ_GHOST;
	plr.flags &= ~PLAYER_FLAGS_HEADLIGHT_ON;
}

// One integer conversion (flags and width allowed), and no other but "%%".
bool holds_one_int_conversion(const char *fmt)
{
	// Guards a format that comes from data and is printed with a single int. "%2d lost, 100%%"
	// passes; "%s", "%ld", "%*d", a lone % at the end, or two numbers fail, and the caller falls
	// back to its fixed text.
	int ints = 0;
	for (const char *p = fmt; *p; ++p) {
		if (*p != '%')
			continue;
		++p;
		if (*p == '%')
			continue;
		while (*p && std::strchr("-+ #0123456789", *p))
			++p;
		if (*p != 'd' && *p != 'i')
			return false;
		++ints;
	}
	return ints == 1;
}

} // namespace

void hostage_loss_message(char *buf, int size, int hostages)
{
	const char *none = Text_string[522] ? Text_string[522] : "";
	const char *one = Text_string[523] ? Text_string[523] : "";
	const char *many = Text_string[524];
	if (hostages <= 0)
		std::snprintf(buf, size, "%s", none);
	else if (hostages == 1)
		std::snprintf(buf, size, "%s", one);
	else if (many && holds_one_int_conversion(many)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		std::snprintf(buf, size, many, hostages);
#pragma GCC diagnostic pop
	} else
		std::snprintf(buf, size, "%d hostages lost", hostages);
}

void start_player_death_sequence(object *player)
{
	// A death camera lives only while the player is dead.
	if (Player_is_dead || Dead_player_camera || !player)
		return;
	reset_rear_view();
	if (!multiplayer())
		HUD_clear_messages();
	Death_sequence_aborted = 0;
	if (multiplayer())
		multi_send_kill(Players[Player_num].ship_object);
	Player_is_dead = 1;
	++Players[Player_num].deaths;
	// The velocity is kept: the ship drifts on.
	player->mtype.phys_info.thrust = vmd_zero_vector;
	player->mtype.phys_info.rotthrust = vmd_zero_vector;
	Viewer_save = Viewer;
	// When no camera can be made, Dead_player_camera is set to the old viewer. Being equal to
	// Viewer_save then marks that there is no camera of our own, and later code tests this before
	// moving or deleting it.
	if (object *camera = make_death_camera(*player)) {
		Dead_player_camera = camera;
		Viewer = camera;
	} else
		Dead_player_camera = Viewer;
	// Saved before the lines below change them, for dead_player_end to put back.
	Player_flags_save = player->flags;
	Control_type_save = player->control_type;
	Render_type_save = player->render_type;
	player->flags &= ~OF_SHOULD_BE_DEAD;
	player->control_type = CT_NONE;
	player->shields = DEAD_SHIP_SHIELDS;
	PaletteRedAdd = PaletteGreenAdd = PaletteBlueAdd = 0;
}

// Only pushes the camera outward: one already at the goal distance or beyond is left alone. The
// first try keeps the present direction and the other five take random ones; if every ray hits
// something, the camera stays where it is until the next call.
void set_camera_pos(vms_vector &camera_pos, object *obj)
{
	if (vm_vec_dist_quick(camera_pos, obj->pos) >= Camera_to_player_dist_goal)
		return;
	vms_vector dir;
	vm_vec_sub(dir, camera_pos, obj->pos);
	// The camera is created at the ship's own position, which gives no direction to normalize, so
	// an arbitrary one is used.
	if (dir.x == 0 && dir.y == 0 && dir.z == 0)
		dir.x = 0x1000;
	fix factor = F1_0;
	const int ignore[] = {objnum_of(obj), -1};
	for (int tries = 0; tries < CAMERA_TRIES; ++tries) {
		vm_vec_normalize(dir);
		vms_vector candidate, reach;
		vm_vec_scale_add(candidate, obj->pos, dir, Camera_to_player_dist_goal);
		vm_vec_scale_add(reach, obj->pos, dir, fixmul(Camera_to_player_dist_goal, factor));
		fvi_query fq{&obj->pos, &reach, obj->segnum, 0, static_cast<int16_t>(objnum_of(obj)), ignore, 0};
		fvi_info hit{};
		if (find_vector_intersection(&fq, &hit) == HIT_NONE) {
			camera_pos = candidate;
			return;
		}
		make_random_vector(dir);
		// The ray then reaches half as far again as the camera will sit.
		factor = F1_0 * 3 / 2;
	}
}

void dead_player_frame()
{
	if (!Player_is_dead) {
		time_dead = 0;
		return;
	}
	object *ship = local_ship();
	if (!ship)
		return;
	// The frame time is subtracted from the limit, not added to the time first, so the comparison
	// cannot overflow. The limit is about 4096 seconds.
	time_dead = time_dead < MAX_TIME_DEAD - FrameTime ? time_dead + FrameTime : MAX_TIME_DEAD;
	// No camera of our own yet, so try again each frame until the object table has room.
	if (Dead_player_camera == Viewer_save)
		if (object *camera = make_death_camera(*ship)) {
			Dead_player_camera = camera;
			Viewer = camera;
		}
	// The spin fades to nothing as the explosion nears: one second in, s is 1.0 and the rates are
	// 0.25, 0.5 and 0.33.
	const fix s = std::max<fix>(DEATH_EXPLODE_TIME - time_dead, 0);
	ship->mtype.phys_info.rotvel = {s / 4, s / 2, s / 3};
	// The camera backs off by 8 units a second and stops at 20 after 2.5 seconds, with the ship's
	// size added so that the distance counts from its hull.
	Camera_to_player_dist_goal = std::min<fix>(time_dead * 8, MAX_CAMERA_DISTANCE) + ship->size;
	const bool real_camera = Dead_player_camera && Dead_player_camera != Viewer_save;
	if (real_camera) {
		object &camera = *Dead_player_camera;
		set_camera_pos(camera.pos, ship);
		if (time_dead < CAMERA_DRIFT_TIME) {
			vms_vector fvec;
			vm_vec_sub(fvec, ship->pos, camera.pos);
			if (fvec.x || fvec.y || fvec.z)
				vm_vector_2_matrix(camera.orient, fvec, nullptr, nullptr);
			// Copied on every frame of the first four seconds, so that when the camera is then
			// given to physics it coasts on with the ship's last velocity. Without clearing the
			// wiggle flag it could bob like a ship.
			camera.mtype.phys_info = ship->mtype.phys_info;
			camera.mtype.phys_info.flags &= ~PF_WIGGLE;
		} else
			camera.movement_type = MT_PHYSICS;
	}
	if (time_dead <= DEATH_EXPLODE_TIME) {
		// The chance grows with the frame's length, which keeps the sparks about as frequent at
		// any frame rate: d_rand() runs from 0 to 0x7fff, so a frame of 1/64 second passes one
		// time in eight, or about eight times a second.
		if (d_rand() < FrameTime * 4) {
			if (multiplayer())
				multi_send_create_explosion(Player_num);
			create_small_fireball_on_object(ship, F1_0, 1);
		}
	} else if (!Player_exploded)
		explode_ship(*ship);
	// Comes last, because DoPlayerDead restores the ship and may start another level or end the
	// game.
	if (Death_sequence_aborted) {
		if (!Player_eggs_dropped)
			drop_eggs(*ship);
		DoPlayerDead();
	}
}

void dead_player_end()
{
	if (!Player_is_dead)
		return;
	player &plr = Players[Player_num];
	// Without lives nothing is restored and Player_is_dead stays set; DoPlayerDead deals with the
	// game's end after this returns.
	if (plr.lives == 0) {
		do_no_lives_message();
		return;
	}
	send_subtract_life();
	Player_is_dead = 0;
	Player_exploded = 0;
	// The old viewer may stand in as the camera, and it must not be deleted.
	if (Dead_player_camera && Dead_player_camera != Viewer_save)
		obj_delete(objnum_of(Dead_player_camera));
	Dead_player_camera = nullptr;
	PlayerCfg.CockpitMode[1] = PlayerCfg.CockpitMode[0];
	init_cockpit();
	// The old viewer may have gone meanwhile (a robot, a missile).
	Viewer = Viewer_save && Viewer_save->type != OBJ_NONE ? Viewer_save : ConsoleObject;
	// Undoes both the start of the death and the ghost that the explosion left.
	if (object *ship = local_ship()) {
		ship->type = OBJ_PLAYER;
		ship->flags = Player_flags_save;
		ship->control_type = Control_type_save;
		ship->render_type = Render_type_save;
	}
	plr.flags &= ~PLAYER_FLAGS_INVULNERABLE;
	Player_eggs_dropped = 0;
	change_camera_state(CAMERA_RESUME);
}

// Stand-in until full-screen messages are built: the text goes to the log.
static void do_screen_message(const char *fmt, ...) Q_PRINTF(1, 2);
static void do_screen_message(const char *fmt, ...)
{
	char msg[1024];
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(msg, sizeof msg, fmt, ap);
	va_end(ap);
	con_printf(CON_DEBUG, "%s\n", msg);
}

// The single-player game's end without lives.
static void end_game_without_lives()
{
	// The game ends here: nothing of the death is left for the next one to undo.
	Player_is_dead = 0;
	Player_exploded = 0;
	Death_sequence_aborted = 0;
	Dead_player_camera = nullptr;
	DoGameOver();
}

void DoPlayerDead()
{
	const bool multi = multiplayer();
	if (Game_wind)
		window_set_visible(Game_wind, 0);
	reset_palette_add();
	if (grd_curscreen)
		gr_palette_load(gr_palette);
	digi_stop_digi_sounds();
	// Has to run before the choices below: it takes the life and brings the ship back, and they
	// then read the lives left.
	dead_player_end();
	player &plr = Players[Player_num];
	if (multi)
		multi_do_death(plr.ship_object);
	else if (plr.lives == 0 && !(Game_mode & GAME_MODE_COOP)) {
		end_game_without_lives();
		return;
	}
	// Dying after the reactor is destroyed still leads to the next level, but hostages, energy and
	// shields are zeroed before AdvanceLevel runs; the new ship's stats come after it.
	if (Control_center_destroyed) {
		plr.hostages_on_board = 0;
		plr.energy = 0;
		plr.shields = 0;
		plr.connection_state = 3;
		do_screen_message("%s", Text_string[515] ? Text_string[515] : "");
		if (Current_level_num > 0) {
			AdvanceLevel(0);
			init_player_stats_new_ship(Player_num);
			last_drawn_cockpit = -1;
		} else
			DoEndGame();
	} else if (Current_level_num >= 0) {
		init_player_stats_new_ship(Player_num);
		StartLevel(1);
	} else {
		// Secret levels come with their own work: the game ends there until then.
		do_screen_message("%s", Text_string[515] ? Text_string[515] : "");
		DoEndGame();
	}
	// The calls above can end the game, so the window is tested again before it is shown.
	if (!Game_wind)
		return;
	digi_sync_sounds();
	window_set_visible(Game_wind, 1);
	reset_time();
}

int HandleDeathInput(const event_record *event)
{
	// Escape works at any point of the death and is consumed whatever the answer; only the first
	// choice closes the game window.
	if (event->type == EVENT_KEY_COMMAND && event->keycode == KEY_ESC) {
		// The question is data from the text table: shown, never used as a format.
		const int choice = nm_messagebox(nullptr, 2, Text_string[32], Text_string[33], "%s", Text_string[103]);
		if (choice == 0 && Game_wind)
			window_close(Game_wind);
		return 1;
	}
	if (Players[Player_num].lives == 0)
		return 0;
	if (Player_exploded) {
		// Modifiers are stripped so that a function key is still recognised with Shift or Ctrl
		// held. Function keys do not end the sequence, so they keep their usual use while the
		// player looks on.
		const int key = event->type == EVENT_KEY_COMMAND ? event->keycode & ~KEY_MODIFIER_FLAGS : -1;
		const bool function_key = (key >= KEY_F1 && key <= KEY_F10) || key == KEY_F11 || key == KEY_F12;
		if ((event->type == EVENT_KEY_COMMAND && !function_key) || event->type == EVENT_JOYSTICK_BUTTON_UP ||
		    event->type == EVENT_MOUSE_BUTTON_UP)
			Death_sequence_aborted = 1;
	}
	// Flushed so that the key which ended the death does not also act on the new ship. Later
	// events are swallowed too until the flag is cleared.
	if (Death_sequence_aborted) {
		game_flush_inputs();
		return 1;
	}
	return 0;
}
