/*
 * Drives the thief robot frame by frame and carries out its thefts. do_thief_frame picks the wait,
 * attack or retreat step by the mode in the robot's ai_local, and those steps change the mode and
 * next_action_time for later frames. attempt_to_steal_item makes several tries in attack mode,
 * then sends the thief into retreat. Loot goes into Stolen_items at Stolen_item_index, which moves
 * on only after a success, until drop_stolen_items turns it back into powerups. recreate_thief
 * sets the time at which a later frame may refill that list.
 */
#include "combat/thief.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "combat/aipath.h"
#include "combat/aisupport.h"
#include "combat/matcen.h"
#include "combat/powerup.h"
#include "combat/view_hooks.h"
#include "combat/weapon.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/text.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/hudmsg.h"
#include "world/fuelcen.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/segment.h"
#include "world/wall.h"

const fix Thief_wait_times[5] = {F1_0 * 30, F1_0 * 25, F1_0 * 20, F1_0 * 15, F1_0 * 10};
fix64 Re_init_thief_time = THIEF_NO_REINIT;

namespace {

constexpr uint8_t EMPTY_SLOT = 255;
constexpr int TXT_PRIMARY_NAMES = 104, TXT_SECONDARY_NAMES = 114;
// A refill due more than this long ago is dropped: the level's time went past it unseen.
constexpr fix REINIT_LATE = 0x1FFFF;
constexpr fix FAR_AWAY = F1_0 * 500;

const char *text(int n)
{
	return n >= 0 && n < N_TEXT_STRINGS && Text_string[n] ? Text_string[n] : "";
}

fix wait_time()
{
	// The clamp keeps the index inside the five entries: difficulty 0 waits 30 s, difficulty 4 and
	// above 10 s.
	return Thief_wait_times[std::clamp(Difficulty_level, 0, 4)];
}

bool player_dead_or_spectating()
{
	return Player_is_dead || (Players[Player_num].spectator_flags & PLAYER_FLAGS_SPECTATING);
}

// The ship object is used only if its index is in range and the object exists; otherwise the local
// console object stands in, and -1 means there is neither.
int player_segment(int player_num)
{
	const int s = player_num >= 0 && player_num < MAX_PLAYER_SLOTS ? Players[player_num].ship_object : -1;
	if (s >= 0 && s <= Highest_object_index && Objects[s].type != OBJ_NONE)
		return Objects[s].segnum;
	return ConsoleObject ? ConsoleObject->segnum : -1;
}

// Starts a retreat that lasts half the wait time, 15 s at difficulty 0 and 5 s at difficulty 4.
// thief_retreat goes over to waiting once the timer is below zero.
void run_away(object *objp, ai_local &ail, int path_length, int player_num)
{
	create_n_segment_path(objp, path_length, player_segment(player_num));
	ail.next_action_time = wait_time() / 2;
	ail.mode = AIM_THIEF_RETREAT;
}

// Writes the slot without moving the index; attempt_to_steal_item_2 does that after the theft has
// succeeded. A second call before then would overwrite the first item.
void record(int powerup)
{
	Stolen_items[std::clamp(Stolen_item_index, 0, MAX_STOLEN_ITEMS - 1)] = static_cast<uint8_t>(powerup);
}

void stolen_sound()
{
	digi_play_sample_once(SOUND_WEAPON_STOLEN, F1_0);
}

// Ties a player flag to its message and to the powerup id that record stores, so the item can
// later be dropped.
struct flag_theft {
	uint32_t flag;
	const char *message;
	int powerup;
};

// maybe_steal_flag_item takes only flags with a row here; a flag without one is never stolen.
constexpr flag_theft Flag_thefts[] = {
	{PLAYER_FLAGS_INVULNERABLE, "Invulnerability stolen!", POW_INVULNERABILITY},
	{PLAYER_FLAGS_MAP_ALL, "Full map stolen!", POW_FULL_MAP},
	{PLAYER_FLAGS_CONVERTER, "Converter stolen!", POW_CONVERTER},
	{PLAYER_FLAGS_QUAD_LASERS, "Quad lasers stolen!", POW_QUAD_FIRE},
	{PLAYER_FLAGS_CLOAKED, "Cloak stolen!", POW_CLOAK},
	{PLAYER_FLAGS_AFTERBURNER, "Afterburner stolen!", POW_AFTERBURNER},
	{PLAYER_FLAGS_HEADLIGHT, "Headlight stolen!", POW_HEADLIGHT},
};

// The retreat's end: a new path away, a longer one when the first is short (or not long while
// the thief is badly hurt).
void new_retreat_path(object *objp, ai_local &ail)
{
	ail.player_awareness_type = 0;
	create_n_segment_path(objp, 10, player_segment(Player_num));
	const ai_static &ai = objp->ctype.ai_info;
	const robot_info &ri = Robot_info[objp->id];
	// A path of 6 is enough for a healthy thief, but is replaced when its shields are below a
	// quarter of the type's strength.
	if (ai.path_length < 4 || (ai.path_length < 8 && objp->shields * 4 < ri.strength))
		create_n_segment_path(objp, 10, -1);
	ail.mode = AIM_THIEF_RETREAT;
}

void thief_retreat(object *objp, ai_local &ail, fix dist_to_player, int player_visibility,
                   const vms_vector &vec_to_player)
{
	if (ail.next_action_time < 0) {
		ail.mode = AIM_THIEF_WAIT;
		ail.next_action_time = wait_time();
		return;
	}
	// At 100.0 or more, an unseen and undisturbed thief stays where it is. If it does move, only
	// awareness of collision level or above lets it go on to the path-end test below; nearer than
	// 100.0 that test is made on each call.
	if (dist_to_player >= F1_0 * 100) {
		if (!player_visibility && ail.player_awareness_type <= AWARENESS_WEAPON_WALL)
			return;
		ai_follow_path(objp, player_visibility, player_visibility, &vec_to_player);
		if (ail.player_awareness_type < AWARENESS_PLAYER_COLLISION) {
			ail.mode = AIM_THIEF_RETREAT;
			return;
		}
	} else
		ai_follow_path(objp, player_visibility, player_visibility, &vec_to_player);
	const ai_static &ai = objp->ctype.ai_info;
	// The path can be walked in either direction. With a length of 10, the end is index 9 going
	// forwards and index 1 or 0 going backwards.
	if ((ai.path_dir == -1 && ai.cur_path_index <= 1) || (ai.path_dir == 1 && ai.cur_path_index >= ai.path_length - 1))
		new_retreat_path(objp, ail);
}

void thief_wait(object *objp, ai_local &ail, fix dist_to_player, int player_visibility)
{
	// Strong awareness outranks both sight and the timer: the thief attacks for 5 s. The awareness
	// is cleared so that the same event does not trigger again in the next frame.
	if (ail.player_awareness_type > AWARENESS_WEAPON_WALL) {
		ail.player_awareness_type = 0;
		create_path_to_player(objp, 30, 1);
		ail.mode = AIM_THIEF_ATTACK;
		ail.next_action_time = F1_0 * 5;
		return;
	}
	// Being seen while waiting makes it flee. The timer is left running, so this retreat lasts
	// only as long as the rest of the wait.
	if (player_visibility) {
		create_n_segment_path(objp, 15, player_segment(Player_num));
		ail.mode = AIM_THIEF_RETREAT;
		return;
	}
	// Within 50.0 the timer is ignored and a route is looked for at once; farther off, the wait
	// must run out first.
	if (dist_to_player > F1_0 * 50 && ail.next_action_time > 0)
		return;
	// Set before the search, so a distant thief that finds no route waits again instead of
	// searching in each frame.
	ail.next_action_time = wait_time() / 2;
	// No connection (-1) counts as near; a remembered failure answers 1000.0.
	const fix connected = find_connected_distance(objp->pos, objp->segnum, Believed_player_pos, Believed_player_seg,
	                                              30, WID_FLY_FLAG);
	if (connected < FAR_AWAY) {
		create_path_to_player(objp, 30, 1);
		ail.mode = AIM_THIEF_ATTACK;
		ail.next_action_time = F1_0 * 10;
	}
}

void thief_attack(object *objp, ai_local &ail, fix dist_to_player, int player_visibility,
                  const vms_vector &vec_to_player)
{
	// A disturbance during an attack makes it run about three times in four, taking draws as 0 to
	// 32767. Otherwise it stays in attack mode but does nothing more this frame.
	if (ail.player_awareness_type > AWARENESS_WEAPON_WALL) {
		ail.player_awareness_type = 0;
		if (d_rand() > 0x2000)
			run_away(objp, ail, 10, Player_num);
		return;
	}
	// When the attack time is over, the path to the player is made anew and gets one more second,
	// so a long chase keeps renewing its route.
	if (ail.next_action_time < 0) {
		ail.next_action_time = F1_0;
		create_path_to_player(objp, 100, 0);
		ail.mode = AIM_THIEF_ATTACK;
		return;
	}
	// In sight and within 100.0 it heads straight for the player without the path. For unit
	// vectors, a dot product below -0.5 means the player faces within 60 degrees of the thief.
	if (player_visibility && dist_to_player < F1_0 * 100) {
		// Seen coming head-on from farther than 60.0, it thinks better of it.
		if (dist_to_player > F1_0 * 60 && ConsoleObject &&
		    vm_vec_dotprod(vec_to_player, ConsoleObject->orient.fvec) < -F1_0 / 2)
			run_away(objp, ail, 10, Player_num);
		ai_turn_towards_vector(vec_to_player, objp, F1_0 / 4);
		move_towards_player(objp, vec_to_player);
		return;
	}
	const ai_static &ai = objp->ctype.ai_info;
	// With no real path to follow, the path code runs only when the low four bits of the tick
	// count are zero, one tick in 16.
	if (ai.path_length <= 1 && (d_tick_count & 15))
		return;
	ai_follow_path(objp, player_visibility, player_visibility, &vec_to_player);
	ail.mode = AIM_THIEF_ATTACK;
}

} // namespace

void init_thief_for_level()
{
	// Single player then seeds the first slots, shield boosts at even indices and energy at odd
	// ones, so a thief that stole nothing still has something to drop. The index returns to 0, so
	// early thefts overwrite these seeds.
	std::fill(std::begin(Stolen_items), std::end(Stolen_items), EMPTY_SLOT);
	if (!(Game_mode & GAME_MODE_MULTI_MASK))
		for (int i = 0; i < THIEF_SEED_ITEMS; ++i)
			Stolen_items[i] = static_cast<uint8_t>(i & 1 ? POW_ENERGY : POW_SHIELD_BOOST);
	Stolen_item_index = 0;
	// Game time starts again at every level: a refill left from the last level is void.
	Re_init_thief_time = THIEF_NO_REINIT;
}

void do_thief_frame(object *objp, fix dist_to_player, int player_visibility, const vms_vector &vec_to_player)
{
	ai_local &ail = Ai_local_info[objnum_of(objp)];

	// Only negative level numbers refill the list. The time is cleared whether the refill was made
	// or came too late, so each setting is acted on once.
	if (Current_level_num < 0 && Re_init_thief_time < GameTime64) {
		const bool due = GameTime64 - Re_init_thief_time <= REINIT_LATE;
		if (due)
			init_thief_for_level();
		Re_init_thief_time = THIEF_NO_REINIT;
	}

	// Beyond 500.0 the thief is left alone until its timer has run out.
	if (dist_to_player > FAR_AWAY && ail.next_action_time > 0)
		return;

	// Forced before the switch in each frame, so no other mode lasts while the player is dead or
	// spectating.
	if (player_dead_or_spectating())
		ail.mode = AIM_THIEF_RETREAT;

	switch (ail.mode) {
	case AIM_THIEF_WAIT:
		thief_wait(objp, ail, dist_to_player, player_visibility);
		break;
	case AIM_THIEF_ATTACK:
		thief_attack(objp, ail, dist_to_player, player_visibility, vec_to_player);
		break;
	case AIM_THIEF_RETREAT:
		thief_retreat(objp, ail, dist_to_player, player_visibility, vec_to_player);
		break;
	// A mode foreign to the thief becomes an attack, which begins with the next frame.
	default:
		ail.mode = AIM_THIEF_ATTACK;
		ail.next_action_time = F1_0;
		break;
	}
}

int maybe_steal_flag_item(int player_num, uint32_t flagval)
{
	if (player_num < 0 || player_num >= MAX_PLAYER_SLOTS)
		return 0;
	player &p = Players[player_num];
	// About half the tries succeed with draws of 0 to 32767. Ownership is tested first, so a
	// missing item costs no draw.
	if (!(p.flags & flagval) || d_rand() > 0x3FFF)
		return 0;
	for (const flag_theft &f : Flag_thefts)
		if (f.flag == flagval) {
			p.flags &= ~flagval;
			// The lamp's on state has its own flag and must go with the headlight, or it would
			// stay lit without an owner.
			if (flagval == PLAYER_FLAGS_HEADLIGHT)
				p.flags &= ~PLAYER_FLAGS_HEADLIGHT_ON;
			thief_message("%s", f.message);
			record(f.powerup);
			stolen_sound();
			return 1;
		}
	return 0;
}

// Energy weapons are taken by ownership and the laser by its level; the cannons, whose rounds
// the ship carries, only while rounds are left.
int maybe_steal_primary_weapon(int player_num, int weapon_num)
{
	if (weapon_num < 0 || weapon_num >= MAX_PRIMARY_WEAPONS || player_num < 0 || player_num >= MAX_PLAYER_SLOTS)
		return 0;
	player &p = Players[player_num];
	if (weapon_num == LASER_INDEX) {
		if (p.laser_level == 0)
			return 0;
	} else if (!(p.primary_weapons & HAS_PRIMARY_FLAG(weapon_num)) ||
	           (Primary_ammo_max[weapon_num] && !p.primary_ammo[weapon_num]))
		return 0;
	if (d_rand() > 0x3FFF)
		return 0;
	if (weapon_num == LASER_INDEX) {
		// Recorded before the level drops, since the old level decides the powerup: above
		// MAX_LASER_LEVEL_NORMAL it is a super laser, otherwise the ordinary laser.
		record(p.laser_level > MAX_LASER_LEVEL_NORMAL ? static_cast<int>(POW_SUPER_LASER) : Primary_weapon_to_powerup[LASER_INDEX]);
		thief_message("%s level decreased!", text(TXT_PRIMARY_NAMES));
		--p.laser_level;
	} else {
		p.primary_weapons &= static_cast<uint16_t>(~HAS_PRIMARY_FLAG(weapon_num));
		record(Primary_weapon_to_powerup[weapon_num]);
		thief_message("%s stolen!", text(TXT_PRIMARY_NAMES + weapon_num));
		// Called after the ownership bit is cleared, so the selection works on what the player
		// still has.
		auto_select_weapon(0);
	}
	stolen_sound();
	return 1;
}

// Proximity bombs are taken only now and then and, like smart mines, never come back.
int maybe_steal_secondary_weapon(int player_num, int weapon_num)
{
	if (weapon_num < 0 || weapon_num >= MAX_SECONDARY_WEAPONS || player_num < 0 || player_num >= MAX_PLAYER_SLOTS)
		return 0;
	player &p = Players[player_num];
	if (!(p.secondary_weapons & HAS_SECONDARY_FLAG(weapon_num)) || !p.secondary_ammo[weapon_num] ||
	    d_rand() > 0x3FFF)
		return 0;
	if (weapon_num == PROXIMITY_INDEX) {
		// A second draw of about one in four follows the first of one in two, so a proximity bomb
		// goes in roughly one try in eight.
		if (d_rand() > 0x2000)
			return 0;
		--p.secondary_ammo[weapon_num];
	} else {
		--p.secondary_ammo[weapon_num];
		// Nothing is recorded for a smart mine or a proximity bomb, yet the theft counts as a
		// success, so the index still moves and the slot keeps what it held.
		if (weapon_num != SMART_MINE_INDEX)
			record(Secondary_weapon_to_powerup[weapon_num]);
	}
	thief_message("%s stolen!", text(TXT_SECONDARY_NAMES + weapon_num));
	if (p.secondary_ammo[weapon_num] == 0)
		auto_select_weapon(1);
	stolen_sound();
	return 1;
}

// Takes at most one item, returning at the first success. The order sets the odds:
// invulnerability, quad lasers while the laser is in use, the selected weapons, then the other
// flags and weapons.
int attempt_to_steal_item_3(object *objp, int player_num)
{
	if (player_num < 0 || player_num >= MAX_PLAYER_SLOTS)
		return 0;
	if (Ai_local_info[objnum_of(objp)].mode != AIM_THIEF_ATTACK)
		return 0;
	if (maybe_steal_flag_item(player_num, PLAYER_FLAGS_INVULNERABLE))
		return 1;
	if (Primary_weapon == LASER_INDEX && maybe_steal_flag_item(player_num, PLAYER_FLAGS_QUAD_LASERS))
		return 1;
	// The weapon in use is the likeliest loss: two draws for it.
	if (maybe_steal_primary_weapon(player_num, Primary_weapon) || maybe_steal_primary_weapon(player_num, Primary_weapon))
		return 1;
	if (maybe_steal_secondary_weapon(player_num, Secondary_weapon))
		return 1;
	// Invulnerability gets a second draw here, and so do quad lasers if the laser is in use.
	for (const uint32_t f : {PLAYER_FLAGS_INVULNERABLE, PLAYER_FLAGS_CLOAKED, PLAYER_FLAGS_QUAD_LASERS,
	                         PLAYER_FLAGS_AFTERBURNER, PLAYER_FLAGS_CONVERTER, PLAYER_FLAGS_HEADLIGHT,
	                         PLAYER_FLAGS_MAP_ALL})
		if (maybe_steal_flag_item(player_num, f))
			return 1;
	// One index serves primaries and secondaries, from the highest number down; each routine
	// rejects numbers outside its own range.
	for (int i = MAX_PRIMARY_WEAPONS - 1; i >= 0; --i)
		if (maybe_steal_primary_weapon(player_num, i) || maybe_steal_secondary_weapon(player_num, i))
			return 1;
	return 0;
}

int attempt_to_steal_item_2(object *objp, int player_num)
{
	if (!attempt_to_steal_item_3(objp, player_num))
		return 0;
	// The list is a ring, so new loot replaces old once it is full. The index sometimes moves by
	// two, which leaves the skipped slot's content alone.
	Stolen_item_index = (Stolen_item_index + 1) % MAX_STOLEN_ITEMS;
	if (d_rand() > 20000)
		Stolen_item_index = (Stolen_item_index + 1) % MAX_STOLEN_ITEMS;
	return 1;
}

int attempt_to_steal_item(object *objp, int player_num)
{
	if (objp->ctype.ai_info.dying_start_time || player_num < 0 || player_num >= MAX_PLAYER_SLOTS)
		return 0;
	int taken = attempt_to_steal_item_2(objp, player_num);
	// Up to four tries in all. After a success, each further try is reached only on a draw of
	// 10999 or less, about one in three; while nothing has been taken, the tries go on.
	for (int i = 0; i < 3; ++i) {
		if (taken && d_rand() > 10999)
			break;
		taken += attempt_to_steal_item_2(objp, player_num);
	}
	// Must follow the tries: it sets retreat mode, and attempt_to_steal_item_3 refuses in any mode
	// but attack. The thief flees even when it got nothing.
	run_away(objp, Ai_local_info[objnum_of(objp)], 10, player_num);
	if (taken) {
		PALETTE_FLASH_ADD(30, 15, -20);
		to_view::update_laser_weapon_info();
		if (Game_mode & GAME_MODE_NETWORK)
			multi_send_stolen_items();
	}
	return taken;
}

void thief_message(const char *format, ...)
{
	char message[128];
	va_list args;
	va_start(args, format);
	// Text beyond 127 characters is cut off, with the terminator kept.
	std::vsnprintf(message, sizeof message, format, args);
	va_end(args);
	// Control byte 1 sets the colour that the next byte names.
	const char prefix[] = {'\1', static_cast<char>(gr_find_closest_color(56, 0, 0)), 'T', 'H', 'I', 'E', 'F', ':',
	                       '\1', static_cast<char>(gr_find_closest_color(0, 62, 0)), '\0'};
	HUD_init_message(HUD_MSG_GENERAL, "%s %s", prefix, message);
}

void drop_stolen_items(object *objp)
{
	// Each slot is emptied as it is visited, so a second call drops nothing. The items start with
	// the thief's own velocity.
	for (uint8_t &item : Stolen_items) {
		if (item != EMPTY_SLOT)
			drop_powerup(OBJ_POWERUP, item, 1, objp->mtype.phys_info.velocity, objp->pos, objp->segnum);
		item = EMPTY_SLOT;
	}
}

void set_stolen_items(const uint8_t items[MAX_STOLEN_ITEMS])
{
	// Ids at or above the number of loaded powerup types become empty slots, so drop_stolen_items
	// does not ask for a type that is not there.
	const int known = std::clamp(N_powerup_types, 0, MAX_POWERUP_TYPES);
	for (int i = 0; i < MAX_STOLEN_ITEMS; ++i)
		Stolen_items[i] = items[i] < known ? items[i] : EMPTY_SLOT;
}

int choose_thief_recreation_segment()
{
	// Tries depths 20 down to 11, so the new thief appears well away from the player if possible,
	// and passes over control centre segments.
	if (ConsoleObject)
		for (int depth = 20; depth > 10; --depth) {
			const int segnum = pick_connected_segment(ConsoleObject, depth);
			if (segnum >= 0 && segnum <= Highest_segment_index && Segment2s[segnum].special != SEGMENT_IS_CONTROLCEN)
				return segnum;
		}
	// Scales a draw to a segment index: 16384 with a highest index of 100 gives 50.
	return (d_rand() * Highest_segment_index) >> 15;
}

void recreate_thief(object *objp)
{
	const int segnum = choose_thief_recreation_segment();
	vms_vector center;
	compute_segment_center(center, &Segments[segnum]);
	// A null result means no robot was made; the AI setup is then skipped, but the refill time
	// below is still set.
	if (object *thief = create_morph_robot(&Segments[segnum], center, objp->id))
		init_ai_object(objnum_of(thief), AIB_SNIPE, -1);
	Re_init_thief_time = GameTime64 + F1_0 * 10;
}
