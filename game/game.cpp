/*
 * Runs the game window: sets it up, follows it through focus changes and closing, and advances the
 * game as it is drawn. On a draw event game_handler measures the frame time, runs GameProcessFrame
 * unless time is stopped, and then renders; input events go to ReadControls. Losing and regaining
 * focus stop and restart clock and sound in pairs, except that a live network game runs on under a
 * menu. GameProcessFrame leaves early during the exit sequence or when a demo ends. Other code
 * asks for work through flags such as force_cockpit_redraw and Do_appearance_effect, which are
 * cleared once served.
 */
#include "game/game.h"

#include "audio/songs.h"
#include "combat/ai.h"
#include "combat/cntrlcen.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/fireball.h"
#include "combat/laser.h"
#include "combat/matcen.h"
#include "combat/weapon.h"
#include "data/vclip.h"
#include "game/cheats.h"
#include "game/controls.h"
#include "game/endlevel.h"
#include "game/flicker.h"
#include "game/gamecntl.h"
#include "game/gamepal.h"
#include "game/gameseq.h"
#include "game/kconfig.h"
#include "game/sidescroll.h"
#include "graphics/gr.h"
#include "platform/event.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "util/console.h"
#include "view/game_frame.h"
#include "view/gauges.h"
#include "view/render.h"
#include "world/collide.h"
#include "world/demo_hooks.h"
#include "world/door.h"
#include "world/fuelcen.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/object_update.h"
#include "world/switch.h"
#include "world/wall.h"

window *Game_wind = nullptr;
uint8_t Last_afterburner_state = 0;
int Screen_mode = -1;

fix ThisLevelTime = 0;
fix this_level_time()
{
	return ThisLevelTime;
}
int Do_appearance_effect = 0;
int FakingInvul = 0;
int force_cockpit_redraw = 0;
int BigWindowSwitch = 0;
void (*Frame_step_hook)(const char *step) = nullptr;

// The headlight was switched off for low energy: not again until energy has risen.
static int turned_off = 0;

constexpr int VCLIP_PLAYER_APPEARANCE = 61;
// Ten units of energy in fixed point; headlight_frame switches the light off below this.
constexpr fix HEADLIGHT_KEEP_ENERGY = 10 * F1_0;

static void step(const char *name)
{
	if (Frame_step_hook)
		Frame_step_hook(name);
}

void init_game()
{
	init_objects();
	init_special_effects();
	init_exploding_walls();
	Clear_window = 2;
}

void close_game()
{
	close_gauges();
	restore_effect_bitmap_icons();
}

void game_flush_inputs()
{
	event_flush();
	key_flush();
	joy_flush();
	mouse_flush();
	int dx, dy, dz;
	// The movement is read and thrown away, so what the mouse gathered under a menu does not turn
	// the ship.
	mouse_get_delta(&dx, &dy, &dz);
	Controls = {};
}

void game()
{
	hide_menus();
	Game_wind = game_setup();
}

window *game_setup()
{
	PlayerCfg.CockpitMode[1] = PlayerCfg.CockpitMode[0];
	last_drawn_cockpit = -1;
	Endlevel_sequence = 0;
	grs_canvas *screen = grd_curscreen ? &grd_curscreen->sc_canvas : nullptr;
	const int w = grd_curscreen ? SWIDTH : 0, h = grd_curscreen ? SHEIGHT : 0;
	window *wind = window_create(screen, 0, 0, w, h, game_handler, nullptr);
	if (!wind)
		return nullptr;
	reset_palette_add();
	init_cockpit();
	init_gauges();
	netplayerinfo_on = 0;
	Viewer = ConsoleObject;
	if (ConsoleObject) {
		ConsoleObject->control_type = CT_FLYING;
		ConsoleObject->movement_type = MT_PHYSICS;
		physics_info &pi = ConsoleObject->mtype.phys_info;
		pi.velocity = pi.thrust = pi.rotvel = pi.rotthrust = vms_vector{0, 0, 0};
	}
	Game_suspended = 0;
	reset_time();
	// Together with the clock's reset this keeps the time spent loading out of the first frame.
	FrameTime = 0;
	fix_object_segs();
	return wind;
}

void game_leave_menus()
{
	// Without a game window to stop at, the loop would close every window there is.
	if (!Game_wind)
		return;
	while (window *front = window_get_front()) {
		if (front == Game_wind)
			return;
		// A window that refuses to close would be asked for ever.
		if (!window_close(front))
			return;
	}
}

static void game_activated()
{
	set_screen_mode(1);
	event_toggle_focus(1);
	key_toggle_repeat(0);
	game_flush_inputs();
	// A live network game kept its clock running under the menu, so there is no stop to match
	// here.
	if (time_paused)
		start_time();
	// The same test as in game_deactivated, so that sounds are resumed and the palette restored
	// just where they were paused and saved.
	if (!multiplayer() || Newdemo_state == ND_STATE_PLAYBACK) {
		digi_resume_digi_sounds();
		palette_restore();
	}
	force_cockpit_redraw = 1;
	last_drawn_cockpit = -1;
}

static void game_deactivated()
{
	// A live network game goes on while a menu covers it.
	const bool keeps_running = multiplayer() && Newdemo_state != ND_STATE_PLAYBACK && !Endlevel_sequence;
	if (!keeps_running) {
		stop_time();
		// Narrower than keeps_running: a network game in its exit sequence stops its clock but
		// keeps its sounds and palette.
		if (!multiplayer() || Newdemo_state == ND_STATE_PLAYBACK) {
			digi_pause_digi_sounds();
			full_palette_save();
		}
	}
	event_toggle_focus(0);
	key_toggle_repeat(1);
}

static void game_close()
{
	digi_stop_digi_sounds();
	if (Newdemo_state == ND_STATE_RECORDING || Newdemo_state == ND_STATE_PAUSED)
		newdemo_stop_recording();
	multi_leave_game();
	if (Newdemo_state == ND_STATE_PLAYBACK)
		newdemo_stop_playback();
	songs_play_song(SONG_TITLE, 1);
	game_disable_cheats();
	do_skarnation_window_close();
	// Changed after the demo and network steps above, so that they still see the kind of game
	// being left.
	Game_mode = GAME_MODE_OVER;
	show_menus();
	Game_wind = nullptr;
	event_toggle_focus(0);
	key_toggle_repeat(1);
}

int game_handler(window *, const event_record *event, void *)
{
	switch (event->type) {
	case EVENT_WINDOW_ACTIVATED:
		game_activated();
		return 0;
	case EVENT_WINDOW_DEACTIVATED:
		game_deactivated();
		return 0;
	case EVENT_WINDOW_DRAW:
		if (!time_paused) {
			calc_frame_time();
			GameProcessFrame();
		}
		// The frame's logic has run, but the view is left undrawn while the automap is up. A
		// pending cockpit redraw waits until the game is rendered again.
		if (Automap_active)
			return 0;
		if (force_cockpit_redraw) {
			init_cockpit();
			force_cockpit_redraw = 0;
		}
		step("game_render_frame");
		game_render_frame();
		return 0;
	case EVENT_WINDOW_CLOSE:
		game_close();
		return 0;
	case EVENT_WINDOW_CLOSED:
		if (event_leave_loops)
			event_leave_loops();
		return 0;
	case EVENT_QUIT:
	case EVENT_MOUSE_DOUBLE_CLICKED:
		return 0;
	default:
		// Relies on the order of the event types: those numbered above EVENT_WINDOW_CLOSED are
		// dropped, and the rest reach ReadControls. An input event added above it would never
		// arrive there.
		if (event->type > EVENT_WINDOW_CLOSED)
			return 0;
		return ReadControls(event);
	}
}

void create_player_appearance_effect(object *player_obj)
{
	vms_vector pos = player_obj->pos;
	// Seen from the ship itself, the effect would surround the eye, so it is moved forward by
	// 0xe666, which is 0.9 in fixed point: a ship of size 5 has it 4.5 units ahead.
	if (player_obj == Viewer)
		vm_vec_scale_add(pos, player_obj->pos, player_obj->orient.fvec, fixmul(player_obj->size, 0xe666));
	const int objnum =
	    object_create_explosion(player_obj->segnum, pos, player_obj->size, VCLIP_PLAYER_APPEARANCE);
	if (objnum < 0)
		return;
	Objects[objnum].orient = player_obj->orient;
	const int sound = Vclip[VCLIP_PLAYER_APPEARANCE].sound_num;
	if (sound > -1)
		digi_link_sound_to_object(sound, objnum, 0, F1_0);
}

// Drains the headlight's energy; a low charge switches it off once.
static void headlight_frame(player &plr)
{
	constexpr uint32_t both = PLAYER_FLAGS_HEADLIGHT | PLAYER_FLAGS_HEADLIGHT_ON;
	if ((plr.flags & both) != both)
		return;
	// Three eighths of a unit a second, so draining from 100 to 10 takes four minutes. The product
	// is formed in 64 bits and cannot overflow.
	plr.energy -= static_cast<fix>(static_cast<int64_t>(FrameTime) * 3 / 8);
	if (plr.energy >= HEADLIGHT_KEEP_ENERGY) {
		turned_off = 0;
		return;
	}
	// Once turned_off is set, the pilot may switch the light on again below ten units, and it then
	// burns until the energy is gone. The flag is cleared when a lit headlight is found with ten
	// units or more.
	if (!turned_off) {
		plr.flags &= ~PLAYER_FLAGS_HEADLIGHT_ON;
		turned_off = 1;
		if (multiplayer())
			multi_send_flags(static_cast<char>(Player_num));
	}
	if (plr.energy <= 0) {
		plr.energy = 0;
		plr.flags &= ~PLAYER_FLAGS_HEADLIGHT_ON;
		if (multiplayer())
			multi_send_flags(static_cast<char>(Player_num));
	}
}

// A held fusion charge fires by itself when due (half a frame early); until then the ship shakes
// and fires nothing. The firings the frame makes.
static int fusion_auto_fire(int firing_count)
{
	if (!Auto_fire_fusion_cannon_time)
		return firing_count;
	// Changing the weapon drops the pending shot; firings asked of the new weapon stand.
	if (Primary_weapon != FUSION_INDEX) {
		Auto_fire_fusion_cannon_time = 0;
		return firing_count;
	}
	// Picks the frame nearest the due time: with frames of 100 ticks and a shot due at 1040, the
	// frame at 1000 fires, since 1050 has passed it. The result is one shot, whatever was asked.
	if (GameTime64 + FrameTime / 2 >= Auto_fire_fusion_cannon_time) {
		Auto_fire_fusion_cannon_time = 0;
		return 1;
	}
	// Shaking on tick steps alone keeps its strength from growing with the frame rate.
	if (!d_tick_step)
		return 0;
	vms_vector &rotvel = ConsoleObject->mtype.phys_info.rotvel;
	rotvel.x += (d_rand() - 16384) / 8;
	rotvel.z += (d_rand() - 16384) / 8;
	vms_vector rand_vec;
	make_random_vector(rand_vec);
	// A charge up to 2 bumps with 4, a larger one with four times itself: 3 gives 12.
	const fix bump = Fusion_charge > 2 * F1_0 ? Fusion_charge * 4 : 4 * F1_0;
	bump_one_object(ConsoleObject, rand_vec, bump);
	return 0;
}

void GameProcessFrame()
{
	player &plr = Players[Player_num];
	const fix player_shields = plr.shields;
	// Where a level's loading has ended and its play begins.
	if (GameTime64 == FrameTime)
		con_printf(CON_DEBUG, "Level %d: first frame\n", Current_level_num);

	step("update_player_stats");
	update_player_stats();
	step("diminish_palette_towards_normal");
	diminish_palette_towards_normal();
	step("do_afterburner_stuff");
	do_afterburner_stuff();
	step("do_cloak_stuff");
	do_cloak_stuff();
	step("do_invulnerable_stuff");
	do_invulnerable_stuff();
	step("remove_obsolete_stuck_objects");
	remove_obsolete_stuck_objects();
	step("init_ai_frame");
	init_ai_frame();
	step("do_final_boss_frame");
	do_final_boss_frame();

	headlight_frame(plr);

	if (multiplayer()) {
		step("multi_do_frame");
		multi_do_frame();
		// Counted in steps of five minutes: 2 allows 600 seconds.
		const int limit = Netgame.PlayTimeAllowed;
		// In 64 bits: five-minute steps of 110 or more pass the range of a fix.
		if (limit > 0 && ThisLevelTime >= static_cast<fix64>(limit) * 300 * F1_0) {
			step("multi_check_for_killgoal_winner");
			multi_check_for_killgoal_winner();
		}
	}

	step("dead_player_frame");
	dead_player_frame();
	if (Newdemo_state != ND_STATE_PLAYBACK) {
		step("do_controlcen_dead_frame");
		do_controlcen_dead_frame();
	}
	step("process_super_mines_frame");
	process_super_mines_frame();
	step("do_seismic_stuff");
	do_seismic_stuff();
	step("do_ambient_sounds");
	do_ambient_sounds();

	// Added after the test above, so the limit takes effect in the frame after it is reached.
	if (multiplayer() && Netgame.PlayTimeAllowed)
		ThisLevelTime += FrameTime;

	step("digi_sync_sounds");
	digi_sync_sounds();

	if (Endlevel_sequence) {
		step("do_endlevel_frame");
		do_endlevel_frame();
		step("powerup_grab_cheat_all");
		powerup_grab_cheat_all();
		step("do_special_effects");
		do_special_effects();
		return;
	}

	if (Newdemo_state != ND_STATE_PLAYBACK) {
		step("do_exploding_wall_frame");
		do_exploding_wall_frame();
	}
	if (Newdemo_state != ND_STATE_PLAYBACK || Newdemo_vcr_state != ND_STATE_PAUSED_PLAYBACK) {
		step("do_special_effects");
		do_special_effects();
		step("wall_frame_process");
		wall_frame_process();
		step("triggers_frame_process");
		triggers_frame_process();
	}
	if (Control_center_destroyed && Newdemo_state == ND_STATE_RECORDING) {
		step("newdemo_record_control_center_destroyed");
		newdemo_record_control_center_destroyed();
	}
	step("flash_frame");
	flash_frame();

	if (Newdemo_state == ND_STATE_PLAYBACK) {
		step("newdemo_playback_one_frame");
		newdemo_playback_one_frame();
		// The call itself may end the playback, so the state is tested again.
		if (Newdemo_state != ND_STATE_PLAYBACK) {
			// The window closes now; nothing of this frame runs after it.
			if (Game_wind)
				window_close(Game_wind);
			return;
		}
	} else {
		// Made negative before the objects move, so that last frame's distance does not linger.
		plr.homing_distance = -F1_0;
		step("object_move_all");
		object_move_all();
		step("powerup_grab_cheat_all");
		powerup_grab_cheat_all();
		// The moves or the pickups may have started the exit sequence; the makers, robots and
		// weapons then no longer run.
		if (Endlevel_sequence)
			return;
		step("fuelcen_update_all");
		fuelcen_update_all();
		// The robots think after everything moved and the makers ran: the awareness events of
		// this frame reach them in the next.
		step("do_ai_frame_all");
		do_ai_frame_all();
		int firing_count = 0;
		if (allowed_to_fire_laser()) {
			step("FireLaser");
			firing_count = FireLaser();
		}
		firing_count = fusion_auto_fire(firing_count);
		// What a ship that cannot fire was asked does not carry over to the next frame.
		if (firing_count) {
			step("do_laser_firing_player");
			do_laser_firing_player(firing_count);
		}
	}

	if (Do_appearance_effect) {
		step("create_player_appearance_effect");
		create_player_appearance_effect(ConsoleObject);
		Do_appearance_effect = 0;
		if (multiplayer() && Netgame.InvulAppear) {
			plr.flags |= PLAYER_FLAGS_INVULNERABLE;
			// Dated back 27 seconds, so this invulnerability ends that much sooner than one
			// starting now.
			plr.invulnerable_start_time = GameTime64 - 27 * F1_0;
			FakingInvul = 1;
		}
	}

	step("omega_charge_frame");
	omega_charge_frame();
	step("slide_textures");
	slide_textures();
	step("flicker_lights");
	flicker_lights();

	// Any change since the frame began counts, a gain as well as a loss.
	if (player_shields != plr.shields) {
		step("release_guided_missile");
		release_guided_missile(Player_num);
	}
}

