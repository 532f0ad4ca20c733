#pragma once
// Writer of font files: "TMFN", the size (28 + the data block), a 28-byte header (cell width,
// height, flags 1 colour / 2 proportional / 4 kerned, baseline, first and last code, bytes per
// row, then the glyph, width and kerning table offsets counted from byte 8), the data block
// (glyphs, then the s16 widths, then the kerning triples ended by 255), and for colour fonts a
// 768-byte 6-bit palette. One-colour glyph rows are (width + 7) / 8 bytes, most significant bit
// first; colour glyph rows are width palette indices, 255 clear.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qtools {

struct font_glyph {
	int width = 0;
	std::vector<uint8_t> pixels;  // height x width: 0 or 1 (one-colour), palette index (colour)
};

struct font_kern {
	uint8_t first, second;  // codes
	uint8_t spacing;        // the distance to the second character's origin
};

struct font_design {
	int cell_width = 0, height = 0, baseline = 0;
	int first = 32;
	bool color = false, proportional = false, kerned = false;
	std::vector<font_glyph> glyphs;  // from the first code on
	std::vector<font_kern> kerning;
	std::array<uint8_t, 768> palette{};  // colour fonts; 6-bit components
};

// Throws std::invalid_argument for glyphs that do not match the design's sizes.
std::string write_font_file(const font_design &font);

// "font CHARS FIRST LAST cell W height H baseline B flags F", one line "char CODE WIDTH" per
// glyph and one line "kern FIRST SECOND SPACING" per pair.
std::string font_manifest(const font_design &font);

// Our own glyphs for the codes 32 to 136, 10 rows high with the base line on row 6 (times the
// scale): letters, digits and punctuation, and the symbols the menus draw. Fonts for menus
// have radio buttons at 127 (off) and 128 (on), check boxes at 129 (off) and 130 (on); the small
// font has arrows there instead (127 right, 128 down, 129 left, 130 up). Both have the slider
// pieces at 131 (left end), 132 (right end), 133 (cell), 134 (knob) and arrows at 135 (up) and
// 136 (down). Every glyph but the slider pieces carries one blank column on its right.
enum class font_kind { fixed, proportional, kerned, color };
enum class font_symbols { menus, small };
font_design design_font(font_kind kind, int scale = 1, font_symbols symbols = font_symbols::menus, int hue = 0);

// The five game fonts, low resolution ("font1-1.fnt" ...) and high resolution (twice the size,
// "font1-1h.fnt" ...): titles, menu items and the current item in colour, subtitles and lines
// one-colour proportional, the small font one-colour and kerned with the arrow symbols.
std::vector<std::pair<std::string, std::string>> game_font_files();

} // namespace qtools
