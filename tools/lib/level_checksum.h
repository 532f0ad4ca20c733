#pragma once
// The level checksum network players compare, worked out from a level's records as the level
// loader will hold them after reading the file: two running sums over each segment's bytes (per
// side its type, a pad byte, the wall, base and overlay textures, the corners' u, v and light,
// the two normals; then the children, the vertex numbers and the head of its object list),
// sum1 * 256 + sum2 mod 255. Written from the records alone, so that a test can hold it against
// the game's own sum.
#include <cstdint>

#include "level_writer.h"

namespace qtools {

// Throws std::invalid_argument for what it cannot foresee: a side whose four corners are not in
// one plane (the loader splits it into triangles), or a level of version 1 and below (whose
// texture numbers the loader converts).
uint16_t level_checksum(const level_data &level);

} // namespace qtools
