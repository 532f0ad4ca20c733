#pragma once
// A level as the game settles it when it reads the level with this game data: what its repairs
// and set-up steps set, written into the records beforehand, so that the level reads back as
// written.
//   robots: their type's model, that model's radius as size, the type's mass and drag
//   powerups: the powerup control, their type's size; types 13 and 28 a count of 196, type 31
//     one of 65536 (from game-data version 25, where the count is stored)
//   hostages: hostage drawing and powerup control; reactors: model drawing and reactor control,
//     in levels of version 1 and below type 0 with reactor type 0's model
//   the player start in slot 0: the ship at rest (slew control, the ship's model and radius,
//     mass and drag, no motion, physics flags 0x4b, no angles, no texture override, no flags)
//   other player starts: the ship's model; every player start its player number as id
//   walls: the last trigger that links to each, except robot-maker and light triggers, as its
//     controlling trigger (-1 none); sides whose wall's clip replaces the base texture show the
//     clip's first frame and no overlay
// Orientations are left as given: the game makes a player's orthonormal, so give the identity or
// another orthonormal matrix.
#include "ham_writer.h"
#include "level_writer.h"

namespace qtools {

void settle_level(level_data &level, const ham_data &data);

// The type an older trigger's flags give (game-data versions below 31).
int old_trigger_type(int64_t flags);

} // namespace qtools
