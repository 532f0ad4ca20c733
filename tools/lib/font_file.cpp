/*
 * Draws the game's fonts from rows of text and packs them into font files. design_font joins the
 * text glyphs with a set of symbols, scales them and adds kerning or colours as the kind asks;
 * write_font_file turns such a design into bytes, and font_manifest describes it as text.
 * game_font_files runs the first two for each font at two scales. Throughout, a glyph's place in
 * the list is its character code less the first code, so the glyph lists must stay in code order
 * without gaps.
 */
#include "font_file.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

namespace {

constexpr int DESIGN_ROWS = 10;
// Rows count from 0, so row 6 is the last row of a seven-row capital. Tails such as those of g and
// p use rows 7 and 8, and row 9 stays blank as space between lines.
constexpr int DESIGN_BASELINE = 6;
constexpr int FIRST_CODE = 32;

// Rows from the top, '#' set; rows left out below are blank.
struct glyph_rows {
	// Used only to recognise slider pieces; which character a glyph stands for follows from its
	// place in the list.
	int code;
	// The first row sets the glyph's width, so it must be written out in full even when blank, and
	// no later row may be longer.
	std::vector<const char *> rows;
};

// Codes 32 to 126, one entry each in ascending order. Leaving one out would shift each later
// character by one. The table is built once, on the first call.
const std::vector<glyph_rows> &text_glyphs()
{
	static const std::vector<glyph_rows> glyphs = {
		{' ', {"...", "...", "...", "...", "...", "...", "..."}},
		{'!', {"#", "#", "#", "#", "#", ".", "#"}},
		{'"', {"#.#", "#.#"}},
		{'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
		{'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
		{'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
		{'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
		{'\'', {"#", "#"}},
		{'(', {"..#", ".#.", "#..", "#..", "#..", ".#.", "..#"}},
		{')', {"#..", ".#.", "..#", "..#", "..#", ".#.", "#.."}},
		{'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#.."}},
		{'+', {".....", "..#..", "..#..", "#####", "..#..", "..#.."}},
		{',', {"..", "..", "..", "..", "..", ".#", ".#", "#."}},
		{'-', {"....", "....", "....", "####"}},
		{'.', {".", ".", ".", ".", ".", ".", "#"}},
		{'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
		{'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
		{'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
		{'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
		{'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
		{'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
		{'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
		{'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
		{'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
		{'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
		{'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
		{':', {".", ".", "#", ".", ".", "#"}},
		{';', {"..", "..", ".#", "..", "..", ".#", "#."}},
		{'<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}},
		{'=', {"....", "....", "####", "....", "####"}},
		{'>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}},
		{'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
		{'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}},
		{'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
		{'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
		{'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
		{'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
		{'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
		{'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
		{'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
		{'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
		{'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
		{'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
		{'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
		{'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
		{'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
		{'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
		{'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
		{'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
		{'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
		{'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
		{'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
		{'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
		{'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
		{'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
		{'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
		{'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
		{'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
		{'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
		{'[', {"###", "#..", "#..", "#..", "#..", "#..", "###"}},
		{'\\', {"#....", ".#...", ".#...", "..#..", "...#.", "...#.", "....#"}},
		{']', {"###", "..#", "..#", "..#", "..#", "..#", "###"}},
		{'^', {"..#..", ".#.#.", "#...#"}},
		{'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
		{'`', {"#.", ".#"}},
		{'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
		{'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
		{'c', {"....", "....", ".###", "#...", "#...", "#...", ".###"}},
		{'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
		{'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
		{'f', {"..##", ".#..", "####", ".#..", ".#..", ".#..", ".#.."}},
		{'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
		{'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
		{'i', {"#", ".", "#", "#", "#", "#", "#"}},
		{'j', {"..#", "...", "..#", "..#", "..#", "..#", "..#", "#.#", ".#."}},
		{'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
		{'l', {"#.", "#.", "#.", "#.", "#.", "#.", ".#"}},
		{'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
		{'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
		{'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
		{'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
		{'q', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#", "....#"}},
		{'r', {"....", "....", "#.##", "##..", "#...", "#...", "#..."}},
		{'s', {"....", "....", ".###", "#...", ".##.", "...#", "###."}},
		{'t', {".#.", ".#.", "###", ".#.", ".#.", ".#.", "..#"}},
		{'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
		{'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
		{'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
		{'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
		{'y', {".....", ".....", "#...#", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
		{'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
		{'{', {"..#", ".#.", ".#.", "#..", ".#.", ".#.", "..#"}},
		{'|', {"#", "#", "#", "#", "#", "#", "#"}},
		{'}', {"#..", ".#.", ".#.", "..#", ".#.", ".#.", "#.."}},
		{'~', {".....", ".....", ".#...", "#.#.#", "...#."}},
	};
	return glyphs;
}

const std::vector<const char *> arrow_up = {"..#..", ".###.", "#.#.#", "..#..", "..#..", "..#..", "..#.."};
const std::vector<const char *> arrow_down = {"..#..", "..#..", "..#..", "..#..", "#.#.#", ".###.", "..#.."};
const std::vector<const char *> arrow_right = {".....", "..#..", "...#.", "#####", "...#.", "..#.."};
const std::vector<const char *> arrow_left = {".....", "..#..", ".#...", "#####", ".#...", "..#.."};

// Gives codes 127 to 136, to follow straight after the text glyphs. Only the first four depend on
// the set; both sets yield ten glyphs, so each font ends at the same code.
std::vector<glyph_rows> symbol_glyphs(font_symbols symbols)
{
	std::vector<glyph_rows> out;
	if (symbols == font_symbols::small) {
		out.push_back({127, arrow_right});
		out.push_back({128, arrow_down});
		out.push_back({129, arrow_left});
		out.push_back({130, arrow_up});
	} else {
		// An empty ring, a ring with a mark in it, an empty box and a crossed box, in place of the
		// small set's four arrows.
		out.push_back({127, {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}});
		out.push_back({128, {"..###..", ".#...#.", "#..#..#", "#.###.#", "#..#..#", ".#...#.", "..###.."}});
		out.push_back({129, {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}});
		out.push_back({130, {"#######", "##...##", "#.#.#.#", "#..#..#", "#.#.#.#", "##...##", "#######"}});
	}
	// The slider: its left end, its right end, the rails between them and the filled handle. These
	// codes must agree with is_slider_piece.
	out.push_back({131, {"##", "#.", "#.", "#.", "#.", "#.", "##"}});
	out.push_back({132, {"##", ".#", ".#", ".#", ".#", ".#", "##"}});
	out.push_back({133, {"####", "....", "....", "....", "....", "....", "####"}});
	out.push_back({134, {".##.", "####", "####", "####", "####", "####", ".##."}});
	out.push_back({135, arrow_up});
	out.push_back({136, arrow_down});
	return out;
}

// The slider's pieces are drawn edge to edge: they carry no blank column.
bool is_slider_piece(int code)
{
	return code >= 131 && code <= 134;
}

// A glyph from its rows, one blank column added on the right unless it is a slider piece, every
// pixel scale x scale.
font_glyph make_glyph(const glyph_rows &design, int scale, int width_override = -1)
{
	const std::vector<const char *> &rows = design.rows;
	// at() throws for a design without rows. An A of five columns becomes 6 wide with its blank
	// column, and 12 at scale 2.
	const int design_w = static_cast<int>(std::string(rows.at(0)).size()) + (is_slider_piece(design.code) ? 0 : 1);
	// The override replaces the design's width before scaling. Fixed fonts use it to give each
	// glyph the same cell, with the spare columns blank on the right.
	const int w = (width_override >= 0 ? width_override : design_w) * scale;
	font_glyph g;
	g.width = w;
	// Room for all ten design rows, cleared, which is what makes the rows left out of a design
	// blank.
	g.pixels.assign(static_cast<std::size_t>(w) * DESIGN_ROWS * scale, 0);
	for (std::size_t r = 0; r < rows.size(); ++r) {
		const std::string row = rows[r];
		// Each '#' fills a block of scale x scale pixels. At scale 2 and width 12, row 3, column 1
		// starts at (3 * 2) * 12 + 1 * 2 = 74.
		for (std::size_t c = 0; c < row.size(); ++c)
			if (row[c] == '#')
				for (int dy = 0; dy < scale; ++dy)
					for (int dx = 0; dx < scale; ++dx)
						g.pixels[(r * scale + dy) * w + c * scale + dx] = 1;
	}
	return g;
}

} // namespace

// Builds the glyphs, widths and kerning first, because the header holds their offsets and total
// length, and then writes the header and the three parts in that order. Throws
// std::invalid_argument for a character range or a glyph that does not fit the font's fields.
std::string write_font_file(const font_design &font)
{
	const int n = static_cast<int>(font.glyphs.size());
	// The last code must fit in one byte: a font that starts at 32 can hold at most 224 glyphs.
	if (n < 1 || n > 256 - font.first || font.first < 0 || font.height < 0)
		throw std::invalid_argument("font: character range out of bounds");
	// Bytes in one glyph row: a byte per pixel in a colour font, otherwise a bit per pixel rounded
	// up to whole bytes, so a width of 6 takes 1 and a width of 12 takes 2.
	auto row_bytes = [&](int w) { return font.color ? w : (w + 7) / 8; };

	std::string glyphs;
	for (const font_glyph &g : font.glyphs) {
		const int w = font.proportional ? g.width : font.cell_width;
		// The row pointer below relies on this check; a glyph with too few pixels would be read
		// past its end.
		if (g.width != w || g.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(font.height))
			throw std::invalid_argument("font: glyph does not match the font's sizes");
		for (int r = 0; r < font.height; ++r) {
			const uint8_t *row = g.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
			// Colour pixels are already palette indices and are copied as they are.
			if (font.color) {
				glyphs.append(reinterpret_cast<const char *>(row), static_cast<std::size_t>(w));
				continue;
			}
			std::string bits(static_cast<std::size_t>(row_bytes(w)), '\0');
			// The leftmost pixel goes into the highest bit: column 0 sets 0x80 of the first byte,
			// column 9 sets 0x40 of the second. Each row starts on a new byte.
			for (int c = 0; c < w; ++c)
				if (row[c])
					bits[static_cast<std::size_t>(c / 8)] = static_cast<char>(bits[static_cast<std::size_t>(c / 8)] | (0x80 >> (c % 8)));
			glyphs += bits;
		}
	}
	// Stays empty for a fixed font, where cell_width speaks for each glyph.
	std::string widths;
	if (font.proportional)
		for (const font_glyph &g : font.glyphs)
			put_le16(widths, g.width);
	std::string kerning;
	if (font.kerned) {
		for (const font_kern &k : font.kerning) {
			// The pair is stored relative to the first code, so A (65) in a font starting at 32
			// becomes 33.
			kerning.push_back(static_cast<char>(k.first - font.first));
			kerning.push_back(static_cast<char>(k.second - font.first));
			kerning.push_back(static_cast<char>(k.spacing));
		}
		// The list has no count; this byte in the place of a first character ends it, and it is
		// written even when there are no pairs.
		kerning.push_back(static_cast<char>(0xFF));
	}

	// The size of the header fields after the signature and the length. The offsets below count
	// from that point, byte 8 of the file, so an offset of 28 means byte 36.
	constexpr int header = 28;
	// design_font sets proportional for kerned and colour fonts too, so its kerned fonts get 6 and
	// its colour fonts 3.
	const int flags = (font.color ? 1 : 0) | (font.proportional ? 2 : 0) | (font.kerned ? 4 : 0);
	std::string out = "TMFN";
	// Leaves out the eight bytes up to and including this field, and also the palette that follows
	// the block.
	put_le32(out, header + static_cast<int32_t>(glyphs.size() + widths.size() + kerning.size()));
	put_le16(out, font.cell_width);
	put_le16(out, font.height);
	put_le16(out, flags);
	put_le16(out, font.baseline);
	out.push_back(static_cast<char>(font.first));
	// The last code itself, not one past it.
	out.push_back(static_cast<char>(font.first + n - 1));
	put_le16(out, row_bytes(font.cell_width));
	put_le32(out, header);  // glyphs start the block
	put_le32(out, 0);
	// An offset of 0 says that the table is absent. The sums must follow the order in which the
	// parts are appended below.
	put_le32(out, font.proportional ? header + static_cast<int32_t>(glyphs.size()) : 0);
	put_le32(out, font.kerned ? header + static_cast<int32_t>(glyphs.size() + widths.size()) : 0);
	out += glyphs + widths + kerning;
	if (font.color)
		out.append(reinterpret_cast<const char *>(font.palette.data()), font.palette.size());
	return out;
}

// Uses real character codes for the kerning pairs, where the font file has them relative to the
// first code, and repeats the file's flag values.
std::string font_manifest(const font_design &font)
{
	std::ostringstream m;
	const int n = static_cast<int>(font.glyphs.size());
	const int flags = (font.color ? 1 : 0) | (font.proportional ? 2 : 0) | (font.kerned ? 4 : 0);
	m << "font " << n << ' ' << font.first << ' ' << font.first + n - 1 << " cell " << font.cell_width << " height "
	  << font.height << " baseline " << font.baseline << " flags " << flags << '\n';
	for (int i = 0; i < n; ++i)
		m << "char " << font.first + i << ' ' << font.glyphs[static_cast<std::size_t>(i)].width << '\n';
	// int{} is needed because a stream prints byte-sized integers as characters instead of
	// numbers.
	for (const font_kern &k : font.kerning)
		m << "kern " << int{k.first} << ' ' << int{k.second} << ' ' << int{k.spacing} << '\n';
	return m.str();
}

// Sizes are multiplied by scale, so the same drawing serves both resolutions. Colouring must come
// last, since it replaces the 0 and 1 pixels that make_glyph leaves with palette indices.
font_design design_font(font_kind kind, int scale, font_symbols symbols, int hue)
{
	// A copy, because the symbols are appended to it and the shared table must stay as it is.
	std::vector<glyph_rows> rows = text_glyphs();
	for (glyph_rows &s : symbol_glyphs(symbols))
		rows.push_back(s);
	font_design f;
	f.first = FIRST_CODE;
	f.height = DESIGN_ROWS * scale;
	f.baseline = DESIGN_BASELINE * scale + scale - 1;
	f.proportional = kind != font_kind::fixed;
	f.kerned = kind == font_kind::kerned;
	f.color = kind == font_kind::color;
	// Measured with the same blank column that make_glyph adds. With the menu symbols the widest
	// glyph is 7 + 1 = 8 columns, with the small ones 5 + 1 = 6.
	int widest = 0;
	for (const glyph_rows &g : rows)
		widest = std::max(widest, static_cast<int>(std::string(g.rows.at(0)).size()) + (is_slider_piece(g.code) ? 0 : 1));
	// In a proportional font this is only a nominal width, that of a common five-column letter
	// with its blank; each glyph there keeps its own width.
	f.cell_width = (f.proportional ? 6 : widest) * scale;
	for (const glyph_rows &g : rows)
		f.glyphs.push_back(make_glyph(g, scale, f.proportional ? -1 : widest));

	if (f.kerned) {
		// Finds a glyph by its place, which holds only while the list starts at FIRST_CODE and has
		// no gaps.
		auto width_of = [&](int code) { return f.glyphs[static_cast<std::size_t>(code - FIRST_CODE)].width; };
		const std::pair<char, char> pairs[] = {{'A', 'V'}, {'V', 'A'}, {'T', 'o'}, {'L', 'T'}, {'F', '.'}, {'W', 'a'}};
		// The spacing is the full width to use for the first character, not a difference: one
		// design pixel less than normal, so A goes from 6 to 5 at scale 1 and from 12 to 10 at
		// scale 2.
		for (auto [a, b] : pairs)
			f.kerning.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(width_of(a) - scale)});
	}
	if (f.color) {
		// A vertical gradient: row r of the design takes entry r of the font's palette.
		for (int i = 0; i < DESIGN_ROWS; ++i) {
			// Three bytes an entry, each kept between 0 and 63: this one falls from 63 to 36 over
			// the ten rows. hue changes only the other two.
			f.palette[static_cast<std::size_t>(i) * 3] = static_cast<uint8_t>(63 - i * 3);
			f.palette[static_cast<std::size_t>(i) * 3 + 1] = static_cast<uint8_t>((hue ? 20 : 60) - i * 2);
			f.palette[static_cast<std::size_t>(i) * 3 + 2] = static_cast<uint8_t>(hue ? 63 - i : 10 + i * 2);
		}
		for (font_glyph &g : f.glyphs)
			for (std::size_t p = 0; p < g.pixels.size(); ++p)
				g.pixels[p] = g.pixels[p] ? static_cast<uint8_t>(p / static_cast<std::size_t>(g.width) / static_cast<std::size_t>(scale)) : 255;
	}
	return f;
}

// Each font is made twice, at scale 1 with glyphs 10 lines high and at scale 2 with 20; the larger
// one gets an h after its name, as in "font1-1.fnt" and "font1-1h.fnt".
std::vector<std::pair<std::string, std::string>> game_font_files()
{
	std::vector<std::pair<std::string, std::string>> files;
	struct which {
		const char *base;
		font_kind kind;
		font_symbols symbols;
		int hue;
	};
	const which fonts[] = {{"font1-1", font_kind::color, font_symbols::menus, 0},
	                       {"font2-1", font_kind::color, font_symbols::menus, 1},
	                       {"font2-2", font_kind::color, font_symbols::menus, 0},
	                       {"font2-3", font_kind::proportional, font_symbols::menus, 0},
	                       {"font3-1", font_kind::kerned, font_symbols::small, 0}};
	for (const which &w : fonts) {
		files.emplace_back(std::string(w.base) + ".fnt", write_font_file(design_font(w.kind, 1, w.symbols, w.hue)));
		files.emplace_back(std::string(w.base) + "h.fnt", write_font_file(design_font(w.kind, 2, w.symbols, w.hue)));
	}
	return files;
}

} // namespace qtools
