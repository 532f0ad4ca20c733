#include "game/gameseq.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>

#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/cntrlcen.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "combat/morph.h"
#include "combat/thief.h"
#include "data/eclip.h"
#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/vclip.h"
#include "data/q1_bitmaps.h"
#include "data/robot.h"
#include "data/text.h"
#include "audio/songs.h"
#include "front/menu.h"
#include "front/playsave.h"
#include "front/state.h"
#include "game/camera.h"
#include "game/cheats.h"
#include "game/checkpoint.h"
#include "game/death.h"
#include "game/endlevel.h"
#include "game/gamepal.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "graphics/ogl_texture.h"
#include "graphics/palette.h"
#include "platform/timer.h"
#include "util/error.h"
#include "view/hud.h"
#include "view/precache.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/fuelcen.h"
#include "world/gamesave.h"
#include "world/mission.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/segment.h"
#include "world/wall.h"

#include "game/game.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "game/sidescroll.h"
#include "game/variants.h"
#include "view/game_frame.h"
#include "view/gauges.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "util/console.h"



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
	return (Game_mode & GAME_MODE_NETWORK) && Netgame.Instagib;
}

static int new_ship_concussion_missiles()
{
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
	plr.energy = std::max(plr.energy, INITIAL_ENERGY);
	plr.shields = std::max(plr.shields, StartingShields);
	if (!instagib() && plr.secondary_ammo[0] < new_ship_concussion_missiles())
		plr.secondary_ammo[0] = static_cast<uint16_t>(new_ship_concussion_missiles());
}

void init_player_stats_level(int secret_flag)
{
	player &plr = Players[Player_num];
	plr.last_score = plr.score;
	plr.level = static_cast<int8_t>(Current_level_num);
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
		if ((Game_mode & GAME_MODE_MULTI_MASK) && !(Game_mode & GAME_MODE_COOP))
			plr.flags |= PLAYER_FLAGS_ALL_KEYS;
	}

	Player_is_dead = 0;
	Dead_player_camera = nullptr;
	plr.homing_distance = -F1_0;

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
	skarnation_init();
}

void init_player_stats_new_ship(int pnum)
{
	player &plr = Players[pnum];
	if (pnum == Player_num) {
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
		Global_laser_firing_count = 0;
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
	do_spectator_frame();
	skarnation_frame();
}

void start_endlevel_sequence()
{
	con_printf(CON_DEBUG, "start_endlevel_sequence\n");
}

void EnterSecretLevel()
{
	con_printf(CON_DEBUG, "EnterSecretLevel\n");
}

void ExitSecretLevel()
{
	con_printf(CON_DEBUG, "ExitSecretLevel\n");
}

int p_secret_level_destroyed()
{
	con_printf(CON_DEBUG, "p_secret_level_destroyed\n");
	return 0;
}

uint16_t my_segments_checksum = 0;
int Next_level_num = 0;

// Stand-in until the secret levels are built.
void StartNewLevelSecret(int level_num, int page_in_textures)
{
	con_printf(CON_DEBUG, "StartNewLevelSecret %d %d\n", level_num, page_in_textures);
}

void InitPlayerObject()
{
	if (Player_num != 0) {
		Players[0] = Players[Player_num];
		Player_num = 0;
	}
	Players[Player_num].ship_object = 0;
	ConsoleObject = &Objects[0];
	ConsoleObject->type = OBJ_PLAYER;
	ConsoleObject->id = 0;
	ConsoleObject->control_type = CT_FLYING;
	ConsoleObject->movement_type = MT_PHYSICS;
}

void StartNewGame(int start_level)
{
	state_quick_item = -1;
	Game_mode = 0;
	Next_level_num = 0;
	InitPlayerObject();
	init_player_stats_game(Player_num);
	N_players = 1;
	if (start_level < 0)
		StartNewLevelSecret(start_level, 0);
	else
		StartNewLevel(start_level, 0);
	Players[Player_num].starting_level = static_cast<int8_t>(start_level);
	game_disable_cheats();
	init_seismic_disturbances();
	q1_first_time = 0;
}

void StartNewLevel(int level_num, int secret_flag)
{
	hide_menus();
	GameTime64 = 0;
	ThisLevelTime = 0;
	if (level_num > 0 && !secret_flag && Current_mission)
		for (int i = 0; i < Current_mission->n_secret_levels && i < MAX_SECRET_LEVELS_PER_MISSION; ++i)
			if (Current_mission->secret_level_table[i] == level_num)
				First_secret_visit = 1;
	ShowLevelIntro(level_num);
	StartNewLevelSub(level_num, 1, secret_flag);
	last_checkpoint_cam_state = camera_state;
	last_checkpoint_cam_speed = level_scroll_rate;
}

void StartNewLevelSub(int level_num, int page_in_textures, int secret_flag)
{
	if (!multiplayer())
		last_drawn_cockpit = -1;
	BigWindowSwitch = 0;
	if (Newdemo_state == ND_STATE_PAUSED)
		Newdemo_state = ND_STATE_RECORDING;
	if (Newdemo_state == ND_STATE_RECORDING) {
		newdemo_set_new_level(level_num);
		newdemo_record_start_frame(FrameTime);
	}
	LoadLevel(level_num, page_in_textures);
	gameseq_init_network_players();
	Viewer = &Objects[Players[Player_num].ship_object];
	if ((Game_mode & GAME_MODE_NETWORK) && multi_level_sync()) {
		songs_play_song(SONG_TITLE, 1);
		return;
	}
	HUD_clear_messages();
	automap_clear_visited();
	init_player_stats_level(secret_flag);
	load_palette(Current_level_palette, 0, 1);
	if (grd_curscreen)
		gr_palette_load(gr_palette);
	if (multiplayer())
		multi_prep_level();
	gameseq_remove_unused_players();
	Game_suspended = 0;
	Control_center_destroyed = 0;
	set_screen_mode(1);
	init_cockpit();
	init_robots_for_level();
	init_ai_objects();
	init_smega_detonates();
	init_morphs();
	init_all_matcens();
	reset_palette_add();
	init_thief_for_level();
	init_stuck_objects();
	if (!multiplayer() && !cheats.enabled)
		set_highest_level(Current_level_num);
	else
		read_player_file();
	reset_special_effects();
	gr_remap_mono_fonts();
	ogl_cache_level_textures();
	if (Network_rejoined) {
		Network_rejoined = 0;
		StartLevel(1);
	} else
		StartLevel(0);
	copy_defaults_to_robot_all();
	init_controlcen_for_level();
	Last_level_path_created = -1;
	if (!multiplayer() || Newdemo_state == ND_STATE_PLAYBACK)
		full_palette_save();
	if (!Game_wind)
		game();
}

void LoadLevel(int level_num, int page_in_textures)
{
	const player save_player = Players[Player_num];
	if (!Current_mission)
		Error("No mission loaded for level %d", level_num);
	const mission &m = *Current_mission;
	const char *name = level_num > 0 && level_num <= m.last_level ? m.level_names[level_num - 1]
	                   : level_num < 0 && level_num >= m.last_secret_level ? m.secret_level_names[-level_num - 1]
	                                                                          : nullptr;
	if (!name)
		Error("Mission %s has no level %d", m.mission_name, level_num);
	if (grd_curscreen) {
		gr_set_current_canvas(nullptr);
		gr_clear_canvas(gr_find_closest_color(0, 0, 0));
	}
	init_objects();
	if (const int result = load_level(name))
		Error("Couldn't load level file <%s>, error = %d", name, result);
	Current_level_num = level_num;
	load_palette(Current_level_palette, 1, 1);
	show_boxed_message(Text_string[445], 1);
	// Headless runs with a fixed frame time do not wait.
	if (!frame_time_is_fixed())
		timer_delay(F1_0);
	load_endlevel_data(level_num);
	if (m.game_version == 1)
		load_q1_bitmap_replacements();
	else
		load_bitmap_replacements(name);
	load_level_robots(level_num);
	if (page_in_textures)
		piggy_load_level_data();
	my_segments_checksum = netmisc_calc_checksum();
	reset_network_objects();
	Players[Player_num] = save_player;
	set_sound_sources();
	songs_play_level_song(Current_level_num, 0);
	if (grd_curscreen)
		gr_palette_load(gr_palette);
}

void load_level_robots(int level_num)
{
	if (Robot_replacements_loaded) {
		free_polygon_models();
		read_hamfile((Game_mode & GAME_MODE_NETWORK) && Netgame.first_game_weapons);
		if (Current_mission && Current_mission->enhanced) {
			char t[64];
			std::snprintf(t, sizeof t, "%s.ham", Current_mission->filename);
			bm_read_extra_robots(t, Current_mission->enhanced);
		}
		Robot_replacements_loaded = 0;
	}
	const mission &m = *Current_mission;
	const char *name = level_num > 0 && level_num <= m.last_level ? m.level_names[level_num - 1]
	                   : level_num < 0 && level_num >= m.last_secret_level ? m.secret_level_names[-level_num - 1]
	                                                                          : "";
	load_robot_replacements(name);
}

void gameseq_init_network_players()
{
	ConsoleObject = &Objects[0];
	int j = 0, k = 0;
	const bool coop = (Game_mode & GAME_MODE_COOP) != 0;
	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i) {
		object &o = Objects[i];
		const bool player_like = o.type == OBJ_PLAYER || o.type == OBJ_GHOST || o.type == OBJ_COOP || o.type == 16;
		if (player_like) {
			const bool keep = coop ? (j == 0 || o.type == OBJ_COOP) : (o.type == OBJ_PLAYER || o.type == OBJ_GHOST);
			// Eight starts at most: a ninth one kept would run past the table.
			if (keep && k < MAX_PLAYERS) {
				o.type = OBJ_PLAYER;
				Player_init[k].pos = o.pos;
				Player_init[k].orient = o.orient;
				Player_init[k].segnum = static_cast<int16_t>(o.segnum);
				Players[k].ship_object = i;
				o.id = static_cast<uint8_t>(k);
				Players[k].spectator_flags &= ~(PLAYER_FLAGS_SPECTATING_ME | PLAYER_FLAGS_SPECTATING);
				++k;
			} else {
				if (keep)
					con_printf(CON_URGENT, "player start %d is past the %d kept: deleted\n", i, MAX_PLAYERS);
				obj_delete(i);
			}
			++j;
		} else if (o.type == OBJ_ROBOT && multiplayer() && o.id < N_robot_types && Robot_info[o.id].companion)
			obj_delete(i);
	}
	NumNetPlayerPositions = k;
}

void gameseq_remove_unused_players()
{
	if (multiplayer()) {
		for (int i = 0; i < NumNetPlayerPositions; ++i)
			if (!Players[i].connection_state || i >= N_players)
				multi_make_player_ghost(i);
		return;
	}
	for (int i = 1; i < NumNetPlayerPositions; ++i)
		if (Players[i].ship_object >= 0 && Players[i].ship_object < MAX_OBJECTS)
			obj_delete(Players[i].ship_object);
}

void StartLevel(int random_flag)
{
	InitPlayerPosition(random_flag);
	ConsoleObject = &Objects[Players[Player_num].ship_object];
	ConsoleObject->control_type = CT_FLYING;
	ConsoleObject->movement_type = MT_PHYSICS;
	Do_appearance_effect = 1;
	if (multiplayer()) {
		if (Game_mode & GAME_MODE_COOP)
			multi_send_score();
		multi_send_reappear();
		multi_do_protocol_frame(1, 1);
	} else {
		disable_matcens();
		clear_transient_objects(0);
		clear_stuck_objects();
	}
	ai_reset_all_paths();
	ai_init_boss_for_ship();
	reset_rear_view();
	Auto_fire_fusion_cannon_time = 0;
	Fusion_charge = 0;
}

void InitPlayerPosition(int random_flag)
{
	object *ship = &Objects[Players[Player_num].ship_object];
	if (multiplayer() && !(Game_mode & GAME_MODE_COOP) && random_flag != 1) {
		reset_player_object(ship);
		reset_cruise();
		return;
	}
	const bool ctf = (Game_mode & GAME_MODE_CAPTURE_FLAG) != 0;
	if (ctf) {
		reset_player_object(ship);
		reset_cruise();
	}
	skarnation_new_ship_init();
	const int start = last_checkpoint < NumNetPlayerPositions ? last_checkpoint : 0;
	ship->pos = Player_init[start].pos;
	ship->orient = Player_init[start].orient;
	set_default_orientation();
	obj_relink(objnum_of(ship), Player_init[start].segnum);
	if (!ctf) {
		reset_player_object(ship);
		reset_cruise();
	}
}

void copy_defaults_to_robot(object *objp)
{
	if (objp->id >= N_robot_types || objp->id >= MAX_ROBOT_TYPES)
		return;
	const robot_info &ri = Robot_info[objp->id];
	int64_t shields = ri.strength;
	if (ri.thief || ri.companion) {
		shields = shields * (std::abs(Current_level_num) + 7) / 8;
		if (ri.companion) {
			if (Difficulty_level == 0)
				shields = 20000 * int64_t{F1_0};
			else if (Difficulty_level == 1)
				shields *= 3;
			else if (Difficulty_level == 2)
				shields *= 2;
		}
	} else if (ri.boss_flag)
		shields = (shields / 8) * (Difficulty_level + 4);
	if (ri.boss_flag && Difficulty_level == 0)
		shields /= 2;
	// Strengths come from the game data: a product past the fix range is held at its top.
	objp->shields = static_cast<fix>(std::clamp<int64_t>(shields, INT32_MIN, INT32_MAX));
}

void copy_defaults_to_robot_all()
{
	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i)
		if (Objects[i].type == OBJ_ROBOT)
			copy_defaults_to_robot(&Objects[i]);
}

// Stand-in until the briefings and the intro movies are built.
void ShowLevelIntro(int) {}

void set_sound_sources()
{
	digi_init_sounds();
	Dont_start_sound_objects = 1;
	for (int segnum = 0; segnum <= Highest_segment_index && segnum < MAX_SEGMENTS; ++segnum) {
		const segment &seg = Segments[segnum];
		for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
			const int child = seg.children[sidenum];
			if (child == segment_exit)
				continue;
			const int wid = wall_is_doorway(segnum, sidenum);
			if (child >= 0 && !(wid & WID_RENDER_FLAG))
				continue;
			const side &sd = seg.sides[sidenum];
			const int overlay = sd.tmap_num2 & 0x3fff;
			int ec = -1;
			if (overlay && overlay < MAX_TEXTURES)
				ec = TmapInfo[overlay].eclip_num;
			if (ec == -1 && sd.tmap_num >= 0 && sd.tmap_num < MAX_TEXTURES)
				ec = TmapInfo[sd.tmap_num].eclip_num;
			if (ec < 0 || ec >= MAX_EFFECTS)
				continue;
			const int sound = Effects[ec].sound_num;
			if (sound < 0)
				continue;
			// The lower-numbered side of a see-through or open wall with the same overlay has it.
			if (child >= 0 && child < segnum && (wid & (WID_FLY_FLAG | WID_RENDPAST_FLAG))) {
				const int cside = find_connect_side(&seg, &Segments[child]);
				if (cside >= 0 && Segments[child].sides[cside].tmap_num2 == sd.tmap_num2)
					continue;
			}
			vms_vector centre;
			compute_center_point_on_side(centre, &seg, sidenum);
			digi_link_sound_to_pos(sound, segnum, sidenum, centre, 1, F1_0 / 2);
		}
	}
	Dont_start_sound_objects = 0;
}

uint16_t netmisc_calc_checksum()
{
	unsigned sum1 = 0;
	uint32_t sum2 = 0;
	auto add = [&](uint32_t v, int bytes) {
		for (int i = 0; i < bytes; ++i) {
			sum1 += (v >> (8 * i)) & 0xff;
			if (sum1 > 254)
				sum1 -= 255;
			sum2 += sum1;
		}
	};
	for (int s = 0; s <= Highest_segment_index && s < MAX_SEGMENTS; ++s) {
		const segment &seg = Segments[s];
		for (const side &sd : seg.sides) {
			add(static_cast<uint8_t>(sd.type), 1);
			add(0, 1);
			add(static_cast<uint16_t>(sd.wall_num), 2);
			add(static_cast<uint16_t>(sd.tmap_num), 2);
			add(static_cast<uint16_t>(sd.tmap_num2), 2);
			for (const uvl &c : sd.uvls) {
				add(static_cast<uint32_t>(c.u), 4);
				add(static_cast<uint32_t>(c.v), 4);
				add(static_cast<uint32_t>(c.l), 4);
			}
			for (const vms_vector &n : sd.normals) {
				add(static_cast<uint32_t>(n.x), 4);
				add(static_cast<uint32_t>(n.y), 4);
				add(static_cast<uint32_t>(n.z), 4);
			}
		}
		for (const int16_t c : seg.children)
			add(static_cast<uint16_t>(c), 2);
		for (const int32_t v : seg.verts)
			add(static_cast<uint16_t>(v), 2);
		add(static_cast<uint32_t>(seg.objects), 4);
	}
	return static_cast<uint16_t>(sum1 * 256 + sum2 % 255);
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
	dead_player_end();
	player &plr = Players[Player_num];
	if (multi)
		multi_do_death(plr.ship_object);
	else if (plr.lives == 0 && !(Game_mode & GAME_MODE_COOP)) {
		DoGameOver();
		return;
	}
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
	if (!Game_wind)
		return;
	digi_sync_sounds();
	window_set_visible(Game_wind, 1);
	reset_time();
}

void DoGameOver()
{
	// The game ends here: nothing of the death is left for the next one to undo.
	Player_is_dead = 0;
	Player_exploded = 0;
	Death_sequence_aborted = 0;
	Dead_player_camera = nullptr;
	if (Game_wind)
		window_close(Game_wind);
}

// Stand-ins until the ends of levels and of the game are built: the level's end closes the game
// window as the game's end does, and the full-screen message goes to the log.
void AdvanceLevel(int secret_flag)
{
	con_printf(CON_DEBUG, "AdvanceLevel %d\n", secret_flag);
	DoEndGame();
}

void DoEndGame()
{
	if (Game_wind)
		window_close(Game_wind);
}

void do_screen_message(const char *fmt, ...)
{
	char msg[1024];
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(msg, sizeof msg, fmt, ap);
	va_end(ap);
	con_printf(CON_DEBUG, "%s\n", msg);
}

namespace {

// A second-game powerup and its first-game equivalent (-1: none, the powerup goes).
struct first_game_powerup {
	int id;
	int becomes;
	const char *message;
};

constexpr first_game_powerup FIRST_GAME_POWERUPS[] = {
    {28, 13, "bashing gauss to vulcan"},
    {29, 14, "bashing helix to spread"},
    {30, 14, "bashing helix to spread"},
    {31, 16, "bashing omega to fusion"},
    {34, -1, "bashing energy converter to obj_none"},
    {36, -1, "bashing afterburner to obj_none"},
    {37, -1, "bashing headlight to obj_none"},
    {38, 10, "bashing flash to conc"},
    {39, 11, "bashing flash 4 pack to conc 4 pack"},
    {40, 18, "bashing guided to homer"},
    {41, 19, "bashing guided 4 pack to homer 4 pack"},
    {42, 17, "bashing smine to proxy "},
    {43, 20, "bashing merc and merc 4 pack to smart"},
    {44, 20, "bashing merc and merc 4 pack to smart"},
    {45, 21, "bashing earthshaker to mega"},
};

constexpr int POW_SHIELD_BOOST = 2;

void forget_in_mine(int id)
{
	if (id >= 0 && id < MAX_POWERUP_TYPES_IN_MINE)
		MaxPowerupsAllowed[id] = PowerupsInMine[id] = 0;
}

void set_powerup_clip(object &obj)
{
	if (obj.id >= MAX_POWERUP_TYPES)
		return;
	const int clip = Powerup_info[obj.id].vclip_num;
	obj.rtype.vclip_info.vclip_num = clip;
	obj.rtype.vclip_info.frametime = clip >= 0 && clip < VCLIP_MAXNUM ? Vclip[clip].frame_time : 0;
}

} // namespace

int bash_to_first(int objnum)
{
	if (!Netgame.first_game_weapons || objnum < 0 || objnum >= MAX_OBJECTS)
		return 0;
	object &obj = Objects[objnum];
	forget_in_mine(obj.id);
	for (const first_game_powerup &p : FIRST_GAME_POWERUPS) {
		if (p.id != obj.id)
			continue;
		HUD_init_message(HUD_MSG_CONSOLE, "%s", p.message);
		if (p.becomes < 0) {
			// Gone from the mine: a slot of no kind left linked into a segment would spoil the
			// table, so it is deleted.
			obj_delete(objnum);
			return 1;
		}
		obj.id = static_cast<uint8_t>(p.becomes);
		set_powerup_clip(obj);
		return 1;
	}
	return 0;
}

void bash_to_shield(int objnum, const char *name)
{
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		return;
	object &obj = Objects[objnum];
	forget_in_mine(obj.id);
	if (bash_to_first(objnum))
		return;
	HUD_init_message(HUD_MSG_CONSOLE, "bashing %s to shield", name);
	obj.id = POW_SHIELD_BOOST;
	set_powerup_clip(obj);
}
