/*
 * Builds a playable level in stages. StartNewGame readies the player record and, for a level from
 * the front, enters StartNewLevel, which resets the clocks and calls StartNewLevelSub. That loads
 * the data through LoadLevel, turns the level's player objects into numbered starts, removes
 * unused ones and lets StartLevel place the ship. The order matters: Player_init,
 * NumNetPlayerPositions and the ship_object indices filled in by gameseq_init_network_players are
 * read by the later steps.
 */
#include "game/gameseq.h"

#include <cstdio>

#include "audio/songs.h"
#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/cntrlcen.h"
#include "combat/effects.h"
#include "combat/new_game.h"
#include "combat/robot_defaults.h"
#include "combat/weapon.h"
#include "data/extra_data.h"
#include "data/gamedata.h"
#include "data/gamefont.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/q1_bitmaps.h"
#include "data/robot.h"
#include "data/text.h"
#include "platform/window.h"
#include "game/camera.h"
#include "game/cheats.h"
#include "game/checkpoint.h"
#include "game/endlevel.h"
#include "game/front_hooks.h"
#include "game/game.h"
#include "game/gamepal.h"
#include "game/gametime.h"
#include "game/kconfig.h"
#include "game/level_end.h"
#include "game/new_game.h"
#include "game/player_stats.h"
#include "game/sidescroll.h"
#include "game/variants.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/ogl_screen.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "platform/timer.h"
#include "util/console.h"
#include "util/error.h"
#include "view/game_frame.h"
#include "view/new_game.h"
#include "view/precache.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/fuelcen.h"
#include "world/game_mode.h"
#include "world/gamesave.h"
#include "world/level_checksum.h"
#include "world/mission.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/new_game.h"
#include "world/object.h"
#include "world/player.h"
#include "world/sound_sources.h"
#include "world/viewer.h"
#include "world/wall.h"

// Stand-in until the briefings and the intro movies are built.
static void ShowLevelIntro(int) {}

// Stand-in until the secret levels are built.
static void StartNewLevelSecret(int level_num, int page_in_textures)
{
	con_printf(CON_DEBUG, "StartNewLevelSecret %d %d\n", level_num, page_in_textures);
}

// A new game runs in player slot 0 with object 0. The record is copied down before Player_num
// changes, or the local player's data would be left in the old slot.
static void InitPlayerObject()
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

static void load_level_robots(int level_num)
{
	// Replacements from an earlier level have altered the shared robot data, so the base set is
	// read again, then the mission's own extra robots on top, before this level's replacements go
	// in.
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
	// Relies on LoadLevel having stopped already if no mission is loaded.
	const mission &m = *Current_mission;
	const char *name = level_num > 0 && level_num <= m.last_level ? m.level_names[level_num - 1]
	                   : level_num < 0 && level_num >= m.last_secret_level ? m.secret_level_names[-level_num - 1]
	                                                                          : "";
	load_robot_replacements(name);
}

void LoadLevel(int level_num, int page_in_textures)
{
	// Loading can disturb the local player's record, so a copy is taken first and put back after
	// the last loading step that might touch it.
	const player save_player = Players[Player_num];
	if (!Current_mission)
		Error("No mission loaded for level %d", level_num);
	const mission &m = *Current_mission;
	// Level 1 reads level_names[0] and level -1 reads secret_level_names[0]. last_secret_level is
	// itself negative: if it is -2, level -3 gets no name and ends in the error below, as level 0
	// does.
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
	// Set after the read has succeeded; the music below is chosen by this number.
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

// Walks the objects with two counters: j counts the player-like objects met, k the starts kept. A
// kept start's slot, object id and Player_init index are the same number k, so the three tables
// stay in step.
void gameseq_init_network_players()
{
	ConsoleObject = &Objects[0];
	int j = 0, k = 0;
	const bool coop = (Game_mode & GAME_MODE_COOP) != 0;
	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i) {
		object &o = Objects[i];
		const bool player_like = o.type == OBJ_PLAYER || o.type == OBJ_GHOST || o.type == OBJ_COOP || o.type == 16;
		if (player_like) {
			// Cooperative games keep the first player-like object of whatever type and then just
			// the OBJ_COOP ones. Objects of type player, player, coop give starts 0 and 1, and the
			// second is deleted; other modes would keep the two players and delete the coop one.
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
			// Guide-bots are taken out of multiplayer levels. The id is checked against
			// N_robot_types first because it indexes Robot_info.
			++j;
		} else if (o.type == OBJ_ROBOT && multiplayer() && o.id < N_robot_types && Robot_info[o.id].companion)
			obj_delete(i);
	}
	NumNetPlayerPositions = k;
}

static void gameseq_remove_unused_players()
{
	// Multiplayer passes slots that are unconnected or beyond N_players to multi_make_player_ghost
	// instead of deleting their objects here. Single player keeps slot 0 and deletes the other
	// ships.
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

static void InitPlayerPosition(int random_flag)
{
	object *ship = &Objects[Players[Player_num].ship_object];
	// In competitive games the ship already stands at its own start, so it is reset in place. A
	// random_flag of 1, sent after a rejoin, goes on to the placement below, as do single player
	// and cooperative games.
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
	// A checkpoint number beyond the kept starts falls back to the first: with 2 starts,
	// checkpoint 1 is used but 2 becomes 0.
	const int start = last_checkpoint < NumNetPlayerPositions ? last_checkpoint : 0;
	ship->pos = Player_init[start].pos;
	ship->orient = Player_init[start].orient;
	set_default_orientation();
	// The new position has to be matched by the segment it lies in, so the ship is relinked to the
	// start's own segment.
	obj_relink(objnum_of(ship), Player_init[start].segnum);
	if (!ctf) {
		reset_player_object(ship);
		reset_cruise();
	}
}

void StartLevel(int random_flag)
{
	InitPlayerPosition(random_flag);
	// gameseq_init_network_players left ConsoleObject at object 0, which need not be the local
	// player's ship in multiplayer.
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
	// A fusion charge building up when the last level ended must not carry over into this one.
	Auto_fire_fusion_cannon_time = 0;
	Fusion_charge = 0;
}

static void StartNewLevelSub(int level_num, int page_in_textures, int secret_flag)
{
	if (!multiplayer())
		last_drawn_cockpit = -1;
	BigWindowSwitch = 0;
	// A paused recording resumes here, so that the test below writes the new level into the demo.
	if (Newdemo_state == ND_STATE_PAUSED)
		Newdemo_state = ND_STATE_RECORDING;
	if (Newdemo_state == ND_STATE_RECORDING) {
		newdemo_set_new_level(level_num);
		newdemo_record_start_frame(FrameTime);
	}
	LoadLevel(level_num, page_in_textures);
	gameseq_init_network_players();
	Viewer = &Objects[Players[Player_num].ship_object];
	// A nonzero result means the players could not be synchronized: the title song starts and the
	// level is abandoned before any ship is placed.
	if ((Game_mode & GAME_MODE_NETWORK) && multi_level_sync()) {
		songs_play_song(SONG_TITLE, 1);
		return;
	}
	view_new_level();
	init_player_stats_level(secret_flag);
	load_palette(Current_level_palette, 0, 1);
	if (grd_curscreen)
		gr_palette_load(gr_palette);
	if (multiplayer())
		multi_prep_level();
	gameseq_remove_unused_players();
	set_screen_mode(1);
	init_cockpit();
	world_new_level();
	combat_new_level();
	// Multiplayer and cheated games do not count towards the highest level reached; they read the
	// player file instead.
	if (!multiplayer() && !cheats.enabled) {
		if (front_hooks.set_highest_level)
			front_hooks.set_highest_level(Current_level_num);
	} else if (front_hooks.read_player_file)
		front_hooks.read_player_file();
	reset_special_effects();
	gr_remap_mono_fonts();
	ogl_cache_level_textures();
	// The mark is cleared as it is used, so the next level starts normally with 0.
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
	// A level change during play finds the game window already open and simply returns to it.
	if (!Game_wind)
		game();
}

void StartNewLevel(int level_num, int secret_flag)
{
	hide_menus();
	GameTime64 = 0;
	ThisLevelTime = 0;
	// Marks the first visit when this level is listed in the mission's secret level table.
	// Returning with secret_flag set leaves First_secret_visit alone.
	if (level_num > 0 && !secret_flag && Current_mission)
		for (int i = 0; i < Current_mission->n_secret_levels && i < MAX_SECRET_LEVELS_PER_MISSION; ++i)
			if (Current_mission->secret_level_table[i] == level_num)
				First_secret_visit = 1;
	ShowLevelIntro(level_num);
	StartNewLevelSub(level_num, 1, secret_flag);
	last_checkpoint_cam_state = camera_state;
	last_checkpoint_cam_speed = level_scroll_rate;
}

void StartNewGame(int start_level)
{
	if (front_hooks.forget_quick_save)
		front_hooks.forget_quick_save();
	world_new_game();
	Next_level_num = 0;
	InitPlayerObject();
	// Has to precede the level start: LoadLevel saves and restores this record, so the fresh
	// statistics survive the load.
	init_player_stats_game(Player_num);
	if (start_level < 0)
		StartNewLevelSecret(start_level, 0);
	else
		StartNewLevel(start_level, 0);
	Players[Player_num].starting_level = static_cast<int8_t>(start_level);
	game_new_game();
	combat_new_game();
}
