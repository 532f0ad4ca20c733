#pragma once
// The local player's death: the outside camera backing away from the spinning ship, the
// explosion two seconds in, and on a key after it the end of the sequence: a new ship at the
// last checkpoint while lives remain, else the end of the game. The flags (Player_is_dead and
// the others) are world/player.h's.
#include <cstdint>

#include "math/fix.h"
#include "math/vecmat.h"
#include "platform/event.h"

struct object;

// The player asked to go on after the explosion: the next frame ends the death.
extern int Death_sequence_aborted;
// The viewer before the death.
extern object *Viewer_save;
// The ship object's flags, control kind and render kind before the death.
extern uint8_t Player_flags_save, Control_type_save, Render_type_save;
// How far the death camera tries to keep from the ship.
extern fix Camera_to_player_dist_goal;
// Time since the death began; 0 in every frame the player is alive.
extern fix time_dead;

// Until the explosion the ship only spins and sparks.
constexpr fix DEATH_EXPLODE_TIME = 2 * F1_0;

// The death camera out to Camera_to_player_dist_goal from the object, where six ray casts find
// room for it.
void set_camera_pos(vms_vector &camera_pos, object *obj);
// An input event while dead: 1 when consumed.
int HandleDeathInput(const event_record *event);
// The hostage line of the explosion: game text 522, 523, or 524 as a format of the count when it
// holds exactly one integer conversion (it is data), else a fixed one. Written into buf.
void hostage_loss_message(char *buf, int size, int hostages);

// Starts the local player's death sequence; the ship stays in the object table.
void start_player_death_sequence(object *player);
// The local player's death frame: spin, camera, fireballs, the explosion past two seconds, and
// the sequence's end once the player asks.
void dead_player_frame();
// Restores the living ship after a death; nothing when the player is not dead.
void dead_player_end();
// The end of the death sequence: a new ship at the last checkpoint, or the game's end without
// lives, or the next level after the reactor's destruction.
void DoPlayerDead();
