#pragma once
// Writer for ".256" palette files: 256 x red, green, blue (0 to 63), then the fade table of
// 34 levels x 256 indices, level 0 the darkest. Nothing else.
#include <array>
#include <cstdint>
#include <string>

namespace qtools {

constexpr int PALETTE_FADE_LEVELS = 34;
using palette_colors = std::array<uint8_t, 256 * 3>;
using fade_table = std::array<uint8_t, PALETTE_FADE_LEVELS * 256>;

std::string write_palette_file(const palette_colors &palette, const fade_table &fade);

// A palette with a 6 x 6 x 6 colour cube at 0 to 215 and a grey ramp after it.
palette_colors cube_palette();
// Level l takes each colour to l / 31 of its brightness (full from level 31 up), matched to the
// nearest of entries 0 to 253; entry 255 stays 255 and 254 stays 254.
fade_table build_fade_table(const palette_colors &palette);

} // namespace qtools
