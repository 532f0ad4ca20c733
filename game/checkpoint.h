#pragma once
// Checkpoints and the segment specials of the side-scrolling mode: lava (special 6) hurts and
// jolts the ship, water (special 5) is only noted, and the level's player starts become
// checkpoints as the ship reaches their segments. A new ship starts at the last checkpoint.
#include <cstdint>

// The specials a segment gives to its ship.
constexpr uint8_t SEGMENT_IS_LAVA = 6;
constexpr uint8_t SEGMENT_IS_WATER = 5;
// The lava's damage: fixmul of this by the frame time, 1.526 shield points a second.
constexpr int LAVA_DAMAGE_RATE = 100000;
constexpr int SOUND_LAVA_BURN = 151;

// The player start (0 to 7) last reached as a checkpoint, and the camera state, scroll rate and
// camera trigger kept with it.
extern uint8_t last_checkpoint;
extern int last_checkpoint_cam_state;
extern int last_checkpoint_cam_speed;
// The ship's segment at the last check; nothing but the check writes it, not even a level start.
extern int last_player_segnum;
// Set while the ship is in a water segment; nothing reads it.
extern int in_water_segment;

// The object update's call, with the segment the local ship was in at the start of its move:
// lava, water and checkpoints; nothing while the player is dead or spectating.
void fuelcen_check_for_gradius_special(int segnum);
// Player start n becomes the checkpoint: the HUD line, the parent camera moved there, the
// camera state, rate and trigger kept.
void do_checkpoint(uint8_t n);
