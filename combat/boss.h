#pragma once
// Bosses: the tables by boss kind (boss flag minus 21), the cloak and teleport of each boss frame,
// robots gated in and spewed when a boss is hit, the segments a boss teleports to and gates into,
// and the slow death rolls of bosses and of robots with a death-roll value.
#include <cstdint>

#include "data/robot.h"
#include "math/fix.h"
#include "math/vecmat.h"

// Game times of the current or last boss cloak's start and end.
extern fix64 Boss_cloak_start_time, Boss_cloak_end_time;

struct object;

// By boss kind: teleports while cloaked; spews a second robot half of the time; spews a robot
// when hit by energy or by matter weapons; takes no damage from energy or matter weapons; is hurt
// only from behind.
extern const uint8_t Boss_teleports[NUM_BOSS_KINDS];
extern const uint8_t Boss_spew_more[NUM_BOSS_KINDS];
extern const uint8_t Boss_spews_bots_energy[NUM_BOSS_KINDS];
extern const uint8_t Boss_spews_bots_matter[NUM_BOSS_KINDS];
extern const uint8_t Boss_invulnerable_energy[NUM_BOSS_KINDS];
extern const uint8_t Boss_invulnerable_matter[NUM_BOSS_KINDS];
extern const uint8_t Boss_invulnerable_spot[NUM_BOSS_KINDS];

// The robot types each boss kind spews (-1 none) and how many of the three are in use.
constexpr int MAX_SPEW_BOTS = 3;
extern const int8_t Spew_bots[NUM_BOSS_KINDS][MAX_SPEW_BOTS];
extern const int8_t Max_spew_bots[NUM_BOSS_KINDS];

// The front of a boss with an invulnerable spot: hits whose direction has a dot product with its
// forward vector above this come from the front.
extern fix Boss_invulnerable_dot;
// When the boss last gated in a robot, and the least time between two.
extern fix64 Last_gate_time;
extern fix Gate_interval;

// A third of the cloak: the boss teleports only this long after the cloak starts and before it ends.
constexpr fix BOSS_TELEPORT_MARGIN = 0x25555;
// The life of a gated robot.
constexpr fix GATED_ROBOT_LIFE = 30 * F1_0;

// The boss's cloak and teleport, once per boss frame; vis is its view of the player (0 none).
void do_boss_stuff(object *objp, int player_visibility);
// The boss moves to a random teleport segment facing the player.
void teleport_boss(object *objp);
// A robot of the type morphs in at the position (null: a random point of the segment). Refused
// (-1) too soon after the last, with too many gated robots alive or without room; a refusal
// moves the last gate time back so that the next try comes after a quarter of the interval.
int create_gated_robot(int segnum, int object_id, const vms_vector *pos);
// A gated robot in the segment, or in a random gate segment for -1.
int gate_in_robot(int object_id, int segnum);
// A hit boss spews one of its kind's robots from the point, tumbling out for about a second.
// Returns the robot's object number or -1.
int boss_spew_robot(object *objp, const vms_vector &pos);

// The segments reached breadth-first from the last boss's segment (its own first), at most
// MAX_BOSS_TELEPORT_SEGS; with size_check only those the boss fits in; one_wall lets that many
// of the first neighbours examined be reached through walls.
void init_boss_segments(int16_t *segptr, int *num_segs, int size_check, int one_wall);
// The level's gate list and teleport list; a boss shut in gets its teleport list through one wall.
void init_boss_segments();
// 1 when the boss, placed at the segment's centre or halfway to one of its corners, touches no wall.
// The boss is left in the segment.
int boss_fits_in_seg(object *boss, int segnum);
// 1 when a robot, ship or reactor in the segment is closer to pos than size plus its own size.
int check_object_object_intersection(const vms_vector &pos, fix size, int segnum);

// A killed boss or death-roll robot starts to die.
void start_boss_death_sequence(object *objp);
void start_robot_death_sequence(object *objp);
// One frame of a death roll (roll 0: a quarter second): the spin, the puffs, the death sound one
// sound length before the end. 1 when the roll is over.
int do_robot_dying_frame(object *objp, fix64 start_time, fix roll_duration, int *dying_sound_playing, int death_sound,
                         fix expl_scale, fix sound_scale);
// A robot's frame while it dies: 1 while dying. At the roll's end it explodes.
int do_any_robot_dying_frame(object *objp);
// The dying boss's frame: at the roll's end the reactor's destruction runs and the boss explodes.
void do_boss_dying_frame(object *objp);
