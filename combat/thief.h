#pragma once
// The thief: its three modes (hide, dash at the player, flee), stealing on contact with its
// messages, the level's store of stolen items (Stolen_items in combat/ai.h), the drop when a
// thief dies, and a thief made anew when one dies on a secret level.
#include <cstdint>

#include "combat/ai.h"
#include "math/fix.h"
#include "math/vecmat.h"
#include "util/error.h"

struct object;

// The powerups a single-player level's store starts with: three shield and three energy boosts.
constexpr int THIEF_SEED_ITEMS = 6;
// Re_init_thief_time while no refill is due.
constexpr fix64 THIEF_NO_REINIT = 0x3F000000;
// Sound of a successful theft.
constexpr int SOUND_WEAPON_STOLEN = 244;

// Seconds in hiding by difficulty 0 to 4; attacks and contacts send it off for half of it.
extern const fix Thief_wait_times[5];
// Game time at which a re-created thief's store is refilled; THIEF_NO_REINIT none.
extern fix64 Re_init_thief_time;

// Empties the store; outside multiplayer games it is seeded with the six boosts.
void init_thief_for_level();
void do_thief_frame(object *objp, fix dist_to_player, int player_visibility, const vms_vector &vec_to_player);

// Contact with the player in attack mode: up to four thefts, then away. The number taken.
int attempt_to_steal_item(object *objp, int player_num);
// One theft and the store's step; 1 when something was taken.
int attempt_to_steal_item_2(object *objp, int player_num);
// The choice of what one theft takes; 1 when something was taken.
int attempt_to_steal_item_3(object *objp, int player_num);
int maybe_steal_flag_item(int player_num, uint32_t flagval);
int maybe_steal_primary_weapon(int player_num, int weapon_num);
int maybe_steal_secondary_weapon(int player_num, int weapon_num);

// A HUD message of the thief, behind its coloured name.
void thief_message(const char *format, ...) Q_PRINTF(1, 2);

// The store becomes powerups where the thief is; every slot empties.
void drop_stolen_items(object *objp);
// A store from a saved game or a peer replaces the level's: entries that name no powerup
// become empty.
void set_stolen_items(const uint8_t items[MAX_STOLEN_ITEMS]);

// A segment 11 to 20 steps from the player that is not the reactor's, else a random one.
int choose_thief_recreation_segment();
// A dying thief's successor on a secret level, morphing in; its store refills 10 s later.
void recreate_thief(object *objp);
