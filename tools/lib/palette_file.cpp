/*
 * Builds a 256-colour palette and the table that darkens it, and joins the two into the bytes of a
 * palette file. The fade table holds indices into the palette it was built from, so the two given
 * to write_palette_file must belong together.
 */
#include "palette_file.h"

namespace qtools {

std::string write_palette_file(const palette_colors &palette, const fade_table &fade)
{
	std::string out(palette.begin(), palette.end());
	out.append(fade.begin(), fade.end());
	return out;
}

palette_colors cube_palette()
{
	palette_colors p{};
	int i = 0;
	for (int r = 0; r < 6; ++r)
		for (int g = 0; g < 6; ++g)
			for (int b = 0; b < 6; ++b, ++i) {
				p[i * 3] = static_cast<uint8_t>(r * 63 / 5);
				p[i * 3 + 1] = static_cast<uint8_t>(g * 63 / 5);
				p[i * 3 + 2] = static_cast<uint8_t>(b * 63 / 5);
			}
	for (; i < 256; ++i) {
		// 40 greys: index 216 gives 0 and index 255 gives 39 * 63 / 39 = 63.
		uint8_t v = static_cast<uint8_t>((i - 216) * 63 / 39);
		p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = v;
	}
	return p;
}

fade_table build_fade_table(const palette_colors &palette)
{
	fade_table t{};
	for (int level = 0; level < PALETTE_FADE_LEVELS; ++level) {
		int scale = level < 31 ? level : 31;
		for (int i = 0; i < 256; ++i) {
			if (i >= 254) {
				t[level * 256 + i] = static_cast<uint8_t>(i);
				continue;
			}
			int r = palette[i * 3] * scale / 31, g = palette[i * 3 + 1] * scale / 31, b = palette[i * 3 + 2] * scale / 31;
			int best = 0, best_d = 1 << 30;
			for (int j = 0; j < 254; ++j) {
				int dr = r - palette[j * 3], dg = g - palette[j * 3 + 1], db = b - palette[j * 3 + 2];
				int d = dr * dr + dg * dg + db * db;
				// The strict comparison keeps the lowest index on a tie: with cube_palette, the
				// black at 216 maps to 0 even at full level.
				if (d < best_d) {
					best_d = d;
					best = j;
				}
			}
			t[level * 256 + i] = static_cast<uint8_t>(best);
		}
	}
	return t;
}

} // namespace qtools
