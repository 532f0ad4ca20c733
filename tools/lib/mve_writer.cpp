/*
 * Writes a movie container together with a record of what a player should show and play from it.
 * write_mve emits set-up chunks, then one chunk of sound, block map and video data per frame. For
 * the video, walk_frame asks for an encoding per 8 by 8 block and applies it to a model of the
 * player's two buffers, so later blocks and frames can copy from real decoder state. Lossless mode
 * searches for an exact encoding, while coverage mode cycles or draws encodings from a seed. A
 * table of layouts drives fitting, drawing, painting and byte output alike.
 */
#include "mve_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

namespace {

// ---------------------------------------------------------------------------------------------
// Sound

// Steps 44 to 127 of the DPCM table; 0 to 43 are their own index, 128 is 1, 256 - i is -(i).
constexpr int32_t DPCM_UPPER[84] = {
	47,    51,    56,    61,    66,    72,    79,     86,     94,     102,    112,    122,    133,   145,
	158,   173,   189,   206,   225,   245,   267,    292,    318,    348,    379,    414,    452,   493,
	538,   587,   640,   699,   763,   832,   908,    991,    1081,   1180,   1288,   1405,   1534,  1673,
	1826,  1993,  2175,  2373,  2590,  2826,  3084,   3365,   3672,   4008,   4373,   4772,   5208,  5683,
	6202,  6767,  7385,  8059,  8794,  9597,  10472,  11428,  12471,  13609,  14851,  16206,  17685, 19298,
	21060, 22981, 25078, 27367, 29864, 32589, -29973, -26728, -23186, -19322, -15105, -10503, -5481, -1,
};

// Keeps the low 16 bits, so 32768 turns into -32768 as in 16-bit sample arithmetic.
int16_t wrap16(int32_t v)
{
	return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF));
}

// ---------------------------------------------------------------------------------------------
// Block layouts, as the bytes of the data stream describe them.

enum class item_kind { colours, pattern, cells, checker };

// One step of a block's payload. Which fields count depends on the kind: a pattern uses the
// region, cell size and bits, cells use the cell size over the whole block, and a checker needs
// none of them.
struct item {
	item_kind kind;
	int count = 0;                       // colours: how many
	int x0 = 0, y0 = 0, rw = 8, rh = 8;  // pattern and cells: the region of the block
	int cw = 1, ch = 1;                  // the cell size
	int bits = 1;                        // pattern: bits per cell, least significant first
};

// Chooses the layout: in 8-bit movies colour a <= colour b of the group is the first choice;
// in 16-bit movies bit 15 of colour a clear is.
struct selector {
	// For example {0, 0, 1, true} asks that colour 0 of group 0 be no greater than colour 1, and
	// false asks that it be strictly greater.
	int group, a, b;
	bool first;
};

// One way to store a block. Items stand in stream order, and a pattern takes its colours from the
// nearest colours item before it. The selectors must hold together for a reader to pick this
// layout among those with the same code.
struct layout {
	int code;
	std::vector<item> items;
	std::vector<selector> selectors;
};

item colours(int n)
{
	return {item_kind::colours, n};
}

item pattern(int x0, int y0, int rw, int rh, int cw, int ch, int bits)
{
	return {item_kind::pattern, 0, x0, y0, rw, rh, cw, ch, bits};
}

item cells(int cw, int ch)
{
	return {item_kind::cells, 0, 0, 0, 8, 8, cw, ch, 0};
}

// Built once on the first call and kept for the program's life, so the pointers held in
// block_choice stay valid. Order within a code matters: lossless mode takes the first layout that
// fits, and coverage mode picks by position.
const std::vector<layout> &layouts()
{
	static const std::vector<layout> all = [] {
		// Quarters of the block, for one and for two bits per pixel. Those of the left half come
		// first in the stream, then those of the right, each from top to bottom.
		const item tl1 = pattern(0, 0, 4, 4, 1, 1, 1), bl1 = pattern(0, 4, 4, 4, 1, 1, 1);
		const item tr1 = pattern(4, 0, 4, 4, 1, 1, 1), br1 = pattern(4, 4, 4, 4, 1, 1, 1);
		const item tl2 = pattern(0, 0, 4, 4, 1, 1, 2), bl2 = pattern(0, 4, 4, 4, 1, 1, 2);
		const item tr2 = pattern(4, 0, 4, 4, 1, 1, 2), br2 = pattern(4, 4, 4, 4, 1, 1, 2);
		// Selectors tell apart the layouts of one code. For code 8, group 0 in order means four
		// quarters with their own colours. If it is out of order, group 1 decides: in order means
		// left and right halves, out of order means top and bottom halves.
		return std::vector<layout>{
			{7, {colours(2), pattern(0, 0, 8, 8, 1, 1, 1)}, {{0, 0, 1, true}}},
			{7, {colours(2), pattern(0, 0, 8, 8, 2, 2, 1)}, {{0, 0, 1, false}}},
			{8, {colours(2), tl1, colours(2), bl1, colours(2), tr1, colours(2), br1}, {{0, 0, 1, true}}},
			{8, {colours(2), tl1, bl1, colours(2), tr1, br1}, {{0, 0, 1, false}, {1, 0, 1, true}}},
			{8,
			 {colours(2), pattern(0, 0, 8, 4, 1, 1, 1), colours(2), pattern(0, 4, 8, 4, 1, 1, 1)},
			 {{0, 0, 1, false}, {1, 0, 1, false}}},
			{9, {colours(4), pattern(0, 0, 8, 8, 1, 1, 2)}, {{0, 0, 1, true}, {0, 2, 3, true}}},
			{9, {colours(4), pattern(0, 0, 8, 8, 2, 2, 2)}, {{0, 0, 1, true}, {0, 2, 3, false}}},
			{9, {colours(4), pattern(0, 0, 8, 8, 2, 1, 2)}, {{0, 0, 1, false}, {0, 2, 3, true}}},
			{9, {colours(4), pattern(0, 0, 8, 8, 1, 2, 2)}, {{0, 0, 1, false}, {0, 2, 3, false}}},
			{10, {colours(4), tl2, colours(4), bl2, colours(4), tr2, colours(4), br2}, {{0, 0, 1, true}}},
			{10, {colours(4), tl2, bl2, colours(4), tr2, br2}, {{0, 0, 1, false}, {1, 0, 1, true}}},
			{10,
			 {colours(4), pattern(0, 0, 8, 4, 1, 1, 2), colours(4), pattern(0, 4, 8, 4, 1, 1, 2)},
			 {{0, 0, 1, false}, {1, 0, 1, false}}},
			{11, {cells(1, 1)}, {}},
			{12, {cells(2, 2)}, {}},
			{13, {cells(4, 4)}, {}},
			{14, {cells(8, 8)}, {}},
			{15, {{item_kind::checker}}, {}},
		};
	}();
	return all;
}

// Gives an empty list for codes without a payload, such as 0 to 6, which choose_coverage relies
// on.
std::vector<const layout *> layouts_of(int code)
{
	std::vector<const layout *> out;
	for (const layout &l : layouts())
		if (l.code == code)
			out.push_back(&l);
	return out;
}

using block = std::array<uint16_t, 64>;

// A layout's payload as values: colours (per group) and the index of every pattern cell, or
// the colour of every raw cell.
struct payload {
	// Each list is filled in the order of the layout's items. Readers step through them with
	// separate counters, so a payload makes sense only with the layout it was made for.
	std::vector<std::vector<uint16_t>> groups;
	std::vector<std::vector<int>> indices;  // per pattern item
	std::vector<std::vector<uint16_t>> raw;  // per cells or checker item
};

bool selector_holds(const selector &s, const std::vector<uint16_t> &g, bool sixteen)
{
	// In 16-bit movies the top bit of colour a decides alone; colour b plays no part.
	if (sixteen)
		return ((g[s.a] & 0x8000) == 0) == s.first;
	return (g[s.a] <= g[s.b]) == s.first;
}

// The block a payload paints.
block render(const layout &l, const payload &p)
{
	block out{};
	// One counter per payload list, each moving on when an item of its kind is met. current stays
	// set across pattern items, which is how two quarters can share one colour group; a layout
	// must therefore put colours before its first pattern.
	std::size_t group = 0, pat = 0, raw = 0;
	const std::vector<uint16_t> *current = nullptr;
	for (const item &it : l.items) {
		switch (it.kind) {
		case item_kind::colours:
			current = &p.groups[group++];
			break;
		case item_kind::pattern: {
			const std::vector<int> &idx = p.indices[pat++];
			// Cells run left to right, then down. With 2 by 2 cells over the whole block, across
			// is 4, so cell 5 is column 1 of row 1 and paints from pixel (2, 2).
			const int across = it.rw / it.cw;
			for (std::size_t n = 0; n < idx.size(); ++n) {
				const int cx = it.x0 + static_cast<int>(n) % across * it.cw;
				const int cy = it.y0 + static_cast<int>(n) / across * it.ch;
				for (int y = cy; y < cy + it.ch; ++y)
					for (int x = cx; x < cx + it.cw; ++x)
						out[y * 8 + x] = (*current)[idx[n]];
			}
			break;
		}
		case item_kind::cells: {
			const std::vector<uint16_t> &c = p.raw[raw++];
			const int across = 8 / it.cw;
			// With 4 by 4 cells, pixel (5, 2) falls in column 1 of row 0 and takes colour 1.
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 8; ++x)
					out[y * 8 + x] = c[(y / it.ch) * across + x / it.cw];
			break;
		}
		case item_kind::checker: {
			const std::vector<uint16_t> &c = p.raw[raw++];
			// The first colour goes where x + y is even, the second where it is odd.
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 8; ++x)
					out[y * 8 + x] = c[(x + y) & 1];
			break;
		}
		}
	}
	return out;
}

// The payload's bytes in stream order.
void emit_payload(const layout &l, const payload &p, bool sixteen, std::vector<uint8_t> &out)
{
	// A colour takes one byte in an 8-bit movie and two, low byte first, in a 16-bit one.
	auto colour = [&](uint16_t c) {
		out.push_back(static_cast<uint8_t>(c & 0xFF));
		if (sixteen)
			out.push_back(static_cast<uint8_t>(c >> 8));
	};
	std::size_t group = 0, pat = 0, raw = 0;
	for (const item &it : l.items) {
		switch (it.kind) {
		case item_kind::colours:
			for (uint16_t c : p.groups[group++])
				colour(c);
			break;
		case item_kind::pattern: {
			// Packs indices from the lowest bit up. The 2-bit indices 1, 2, 3, 0 make 1 + 8 + 48 +
			// 0 = 0x39. Every pattern in the table fills whole bytes, so no bits are left over; a
			// new layout has to keep to that.
			uint32_t acc = 0;
			int nbits = 0;
			for (int idx : p.indices[pat++]) {
				acc |= static_cast<uint32_t>(idx) << nbits;
				nbits += it.bits;
				while (nbits >= 8) {
					out.push_back(static_cast<uint8_t>(acc & 0xFF));
					acc >>= 8;
					nbits -= 8;
				}
			}
			break;
		}
		case item_kind::cells:
		case item_kind::checker:
			for (uint16_t c : p.raw[raw++])
				colour(c);
			break;
		}
	}
}

int cell_count(const item &it)
{
	return (it.rw / it.cw) * (it.rh / it.ch);
}

// A random payload that meets the layout's selectors.
payload random_payload(const layout &l, bool sixteen, std::mt19937 &rng)
{
	// One draw per value. The order of draws decides the whole movie for a given seed, so moving a
	// call changes the output that follows it.
	auto value = [&] { return static_cast<uint16_t>(sixteen ? rng() & 0xFFFF : rng() & 0xFF); };
	payload p;
	for (const item &it : l.items) {
		switch (it.kind) {
		case item_kind::colours: {
			std::vector<uint16_t> g(static_cast<std::size_t>(it.count));
			for (uint16_t &c : g)
				c = value();
			p.groups.push_back(g);
			break;
		}
		case item_kind::pattern: {
			std::vector<int> idx(static_cast<std::size_t>(cell_count(it)));
			for (int &v : idx)
				v = static_cast<int>(rng() % (1u << it.bits));
			p.indices.push_back(idx);
			break;
		}
		case item_kind::cells: {
			std::vector<uint16_t> c(static_cast<std::size_t>(cell_count(it)));
			for (uint16_t &v : c)
				v = value();
			p.raw.push_back(c);
			break;
		}
		case item_kind::checker:
			// A braced list is evaluated left to right, which keeps the order of these two draws
			// fixed.
			p.raw.push_back({value(), value()});
			break;
		}
	}
	// Colours are drawn freely first and then adjusted. The selectors of one group touch separate
	// slots, so satisfying one cannot undo another.
	for (const selector &s : l.selectors) {
		std::vector<uint16_t> &g = p.groups[static_cast<std::size_t>(s.group)];
		if (sixteen) {
			g[s.a] = static_cast<uint16_t>(s.first ? g[s.a] & 0x7FFF : g[s.a] | 0x8000);
			continue;
		}
		// Out of order means strictly greater, which equal colours cannot meet even when swapped,
		// so b is redrawn until they differ. After that a swap is enough: {5, 9} becomes {9, 5}.
		while (!s.first && g[s.a] == g[s.b])
			g[s.b] = value();
		if ((g[s.a] <= g[s.b]) != s.first)
			std::swap(g[s.a], g[s.b]);
	}
	return p;
}

// Slots for a group's colours that meet its selectors, or nothing.
std::optional<std::vector<uint16_t>> assign_slots(const std::vector<uint16_t> &used, int count,
                                                  const std::vector<selector> &sels, bool sixteen)
{
	// Fewer colours than slots is fine, because free slots are filled to suit the selectors; more
	// can never fit.
	if (static_cast<int>(used.size()) > count)
		return std::nullopt;
	std::vector<int> where(static_cast<std::size_t>(count), -1);  // slot -> index into used, -1 free
	std::vector<int> order(static_cast<std::size_t>(count));
	// next_permutation reaches every arrangement only when it starts from ascending order. With
	// four slots there are at most 24 to try.
	for (int i = 0; i < count; ++i)
		order[i] = i;
	// Every placement of the used colours into slots, free slots filled to fit.
	do {
		std::vector<uint16_t> g(static_cast<std::size_t>(count), 0);
		std::vector<bool> fixed(static_cast<std::size_t>(count), false);
		for (std::size_t u = 0; u < used.size(); ++u) {
			// The first entries of order name the slots for the used colours, and the slots named
			// by the rest stay free.
			g[order[u]] = used[u];
			fixed[order[u]] = true;
		}
		bool ok = true;
		for (const selector &s : sels) {
			if (sixteen) {
				// A free slot a can take whichever top bit is wanted, but a colour the block needs
				// must be kept as it is.
				if (!fixed[s.a])
					g[s.a] = s.first ? 0 : 0x8000;
				ok = ok && selector_holds(s, g, true);
				continue;
			}
			// With both slots free, 0 and 0 count as in order, and 1 and 0 as out of order.
			if (!fixed[s.a] && !fixed[s.b]) {
				g[s.a] = s.first ? 0 : 1;
				g[s.b] = 0;
			} else if (!fixed[s.a]) {
				// Equality satisfies the in-order case. Otherwise a must exceed b, which is
				// impossible when b is already 255.
				if (s.first)
					g[s.a] = g[s.b];
				else if (g[s.b] < 255)
					g[s.a] = static_cast<uint16_t>(g[s.b] + 1);
				else
					ok = false;
			} else if (!fixed[s.b]) {
				// The mirror case: b has to be below a, so an a of 0 rules this placement out.
				if (s.first)
					g[s.b] = g[s.a];
				else if (g[s.a] > 0)
					g[s.b] = static_cast<uint16_t>(g[s.a] - 1);
				else
					ok = false;
			}
			ok = ok && selector_holds(s, g, false);
		}
		if (ok)
			return g;
	} while (std::next_permutation(order.begin(), order.end()));
	return std::nullopt;
}

// The payload of a layout that paints exactly the block, if there is one.
std::optional<payload> fit_payload(const layout &l, const block &src, bool sixteen)
{
	// Works in two passes, because a cell's index depends on the slot its colour finally gets, and
	// slots can be assigned only after a group's colours have been gathered from all of its
	// patterns.
	payload p;
	// First pass: every cell must be of one colour; gather each group's colours.
	std::vector<std::vector<uint16_t>> used;
	std::vector<int> group_count;
	int group = -1;
	for (const item &it : l.items) {
		if (it.kind == item_kind::colours) {
			used.emplace_back();
			group_count.push_back(it.count);
			++group;
			continue;
		}
		if (it.kind == item_kind::checker) {
			// The first two pixels of the top row give the two colours, and the other pixels must
			// alternate between them.
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 8; ++x)
					if (src[y * 8 + x] != src[(x + y) & 1])
						return std::nullopt;
			p.raw.push_back({src[0], src[1]});
			continue;
		}
		const int across = it.rw / it.cw;
		std::vector<uint16_t> cell_colours;
		for (int n = 0; n < cell_count(it); ++n) {
			const int cx = it.x0 + n % across * it.cw, cy = it.y0 + n / across * it.ch;
			// The cell's top left pixel stands for the cell; a single differing pixel rejects the
			// layout.
			const uint16_t c = src[cy * 8 + cx];
			for (int y = cy; y < cy + it.ch; ++y)
				for (int x = cx; x < cx + it.cw; ++x)
					if (src[y * 8 + x] != c)
						return std::nullopt;
			cell_colours.push_back(c);
			// The pattern belongs to the latest colour group, and a colour is noted once per group
			// however many cells use it.
			if (it.kind == item_kind::pattern &&
			    std::find(used[group].begin(), used[group].end(), c) == used[group].end())
				used[group].push_back(c);
		}
		if (it.kind == item_kind::cells)
			p.raw.push_back(cell_colours);
	}
	for (std::size_t g = 0; g < used.size(); ++g) {
		// Sorting makes the slot assignment depend on which colours occur, not on where they
		// appear in the block.
		std::sort(used[g].begin(), used[g].end());
		std::vector<selector> sels;
		for (const selector &s : l.selectors)
			if (s.group == static_cast<int>(g))
				sels.push_back(s);
		auto slots = assign_slots(used[g], group_count[g], sels, sixteen);
		if (!slots)
			return std::nullopt;
		p.groups.push_back(*slots);
	}
	// Second pass: the pattern indices.
	group = -1;
	for (const item &it : l.items) {
		if (it.kind == item_kind::colours) {
			++group;
			continue;
		}
		if (it.kind != item_kind::pattern)
			continue;
		const int across = it.rw / it.cw;
		std::vector<int> idx;
		for (int n = 0; n < cell_count(it); ++n) {
			const uint16_t c = src[(it.y0 + n / across * it.ch) * 8 + it.x0 + n % across * it.cw];
			const auto &g = p.groups[group];
			// A filler slot may repeat a used colour. find then returns the first match, which
			// paints the same pixel value.
			idx.push_back(static_cast<int>(std::find(g.begin(), g.end(), c) - g.begin()));
		}
		p.indices.push_back(idx);
	}
	// Paints the result again and compares, so a disagreement between the fitting and painting
	// code stops the run instead of writing a wrong block.
	if (render(l, p) != src)
		throw std::logic_error("a fitted block payload does not reproduce its block");
	return p;
}

// ---------------------------------------------------------------------------------------------
// The frame buffers and the walk over the blocks.

void far_offset(int b, int &dx, int &dy)
{
	// Bytes below 56 reach 8 to 14 pixels right and 0 to 7 down: 10 gives (11, 1). The others
	// reach 8 to 14 down and up to 14 either way: 56 gives (-14, 8) and 255 gives (11, 14). One
	// axis moves by at least 8, so source and destination do not overlap.
	if (b < 56) {
		dx = 8 + b % 7;
		dy = b / 7;
	} else {
		dx = -14 + (b - 56) % 29;
		dy = 8 + (b - 56) / 29;
	}
}

// The decoder's state as it stands during a frame. buf1 is painted in place and still holds older
// pixels where no block has been put yet; buf2 stays untouched during the walk over a frame.
struct frame_model {
	int w, h;
	std::vector<uint16_t> buf1, buf2;  // the frame decoded into, the other one

	// The whole 8 by 8 block has to fit. get, put and equal_at do not test this themselves.
	bool inside(int x, int y) const { return x >= 0 && y >= 0 && x + 8 <= w && y + 8 <= h; }

	block get(const std::vector<uint16_t> &b, int x, int y) const
	{
		block out;
		for (int r = 0; r < 8; ++r)
			for (int c = 0; c < 8; ++c)
				out[r * 8 + c] = b[static_cast<std::size_t>(y + r) * w + x + c];
		return out;
	}

	void put(int x, int y, const block &v)
	{
		for (int r = 0; r < 8; ++r)
			for (int c = 0; c < 8; ++c)
				buf1[static_cast<std::size_t>(y + r) * w + x + c] = v[r * 8 + c];
	}
};

// One block's choice: its encoding, the motion byte or offsets, or the layout and payload.
struct block_choice {
	// The default, encoding 1, leaves the block as it is and writes no data. lay is set only for
	// encodings that carry a payload.
	int code = 1;
	int motion = 0;  // encodings 2, 3, 4: the byte
	int dx = 0, dy = 0;  // encoding 5
	const layout *lay = nullptr;
	payload pay;
};

// Where a copying encoding reads from: the buffer and the block's corner; false when it reads
// nothing (encoding 1, or a source outside the frame).
bool copy_source(const frame_model &m, const block_choice &c, int x, int y, const std::vector<uint16_t> *&from,
                 int &sx, int &sy)
{
	int dx = 0, dy = 0;
	switch (c.code) {
	case 0:
		from = &m.buf2;
		break;
	case 2:
	case 3:
		far_offset(c.motion, dx, dy);
		// Encoding 3 mirrors the offset of encoding 2, so it reads from the left or above. In a
		// walk without skips those blocks are already painted in this frame, whereas encoding 2
		// reads ones that still hold older pixels.
		if (c.code == 3) {
			dx = -dx;
			dy = -dy;
		}
		from = &m.buf1;
		break;
	case 4:
		// The low half of the byte moves across and the high half down, each from -8 to 7: 0x2B
		// gives dx 3 and dy -6.
		dx = (c.motion & 0x0F) - 8;
		dy = (c.motion >> 4) - 8;
		from = &m.buf2;
		break;
	case 5:
		dx = c.dx;
		dy = c.dy;
		from = &m.buf2;
		break;
	default:
		return false;
	}
	sx = x + dx;
	sy = y + dy;
	return m.inside(sx, sy);
}

// The block the choice makes at (x, y), from the buffers as they stand.
block apply(const frame_model &m, const block_choice &c, int x, int y)
{
	// A payload takes precedence over copying. When there is no usable source, the block's present
	// pixels are returned, so putting them back changes nothing. (x, y) must be inside the frame.
	if (c.lay)
		return render(*c.lay, c.pay);
	const std::vector<uint16_t> *from = nullptr;
	int sx, sy;
	if (copy_source(m, c, x, y, from, sx, sy))
		return m.get(*from, sx, sy);
	return m.get(m.buf1, x, y);
}

// Bytes gathered over one frame. In an 8-bit movie motion stays empty, as everything goes to main
// in block order.
struct streams {
	std::vector<uint8_t> main, motion;
};

void emit_choice(const block_choice &c, bool sixteen, streams &s)
{
	// The motion byte of encodings 2 to 4 has its own stream in 16-bit movies, while the two
	// offset bytes of encoding 5 go to main in both kinds.
	std::vector<uint8_t> &motion = sixteen ? s.motion : s.main;
	switch (c.code) {
	case 2:
	case 3:
	case 4:
		motion.push_back(static_cast<uint8_t>(c.motion));
		return;
	case 5:
		// Offsets are stored as signed bytes, so -1 becomes 0xFF.
		s.main.push_back(static_cast<uint8_t>(static_cast<int8_t>(c.dx)));
		s.main.push_back(static_cast<uint8_t>(static_cast<int8_t>(c.dy)));
		return;
	default:
		if (c.lay)
			emit_payload(*c.lay, c.pay, sixteen, s.main);
	}
}

// Block sums of the other buffer at every position, for a quick test before a whole compare.
struct block_sums {
	// A table of running sums with an extra row and column of zeros, which spares the edges a
	// special case. Entry (x, y) is the sum of the pixels above and left of that point.
	int w = 0, h = 0;
	std::vector<int64_t> integral;  // (w + 1) x (h + 1)

	void build(const std::vector<uint16_t> &b, int bw, int bh)
	{
		w = bw;
		h = bh;
		integral.assign(static_cast<std::size_t>(w + 1) * (h + 1), 0);
		// Each entry builds on those to its left and above, so rows and columns have to be filled
		// in ascending order.
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				integral[static_cast<std::size_t>(y + 1) * (w + 1) + x + 1] =
					b[static_cast<std::size_t>(y) * w + x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
	}
	int64_t at(int x, int y) const { return integral[static_cast<std::size_t>(y) * (w + 1) + x]; }
	// Four look-ups give the sum of any block, whatever its position: the large corner, less the
	// two strips beside it, plus the part taken off twice.
	int64_t sum(int x, int y) const { return at(x + 8, y + 8) - at(x, y + 8) - at(x + 8, y) + at(x, y); }
};

bool equal_at(const frame_model &m, const std::vector<uint16_t> &b, int sx, int sy, const block &src)
{
	for (int r = 0; r < 8; ++r) {
		const uint16_t *row = b.data() + static_cast<std::size_t>(sy + r) * m.w + sx;
		for (int c = 0; c < 8; ++c)
			if (row[c] != src[r * 8 + c])
				return false;
	}
	return true;
}

// Lossless: the first encoding that makes the source block from the buffers as they stand.
block_choice choose_lossless(const frame_model &m, const block_sums &sums, const block &src, int x, int y,
                             bool sixteen)
{
	// Candidates run from the shortest data to the longest: 0 and 1 need no bytes, 2 to 4 one
	// byte, 5 two, and the payload layouts more. The first exact match wins, even if a later one
	// would do as well.
	block_choice c;
	c.code = 0;
	if (equal_at(m, m.buf2, x, y, src))
		return c;
	c.code = 1;
	if (equal_at(m, m.buf1, x, y, src))
		return c;
	// Tries each motion byte, passing over those whose source leaves the frame.
	for (int code : {2, 3, 4}) {
		c.code = code;
		for (c.motion = 0; c.motion < 256; ++c.motion) {
			const std::vector<uint16_t> *from = nullptr;
			int sx, sy;
			if (copy_source(m, c, x, y, from, sx, sy) && equal_at(m, *from, sx, sy, src))
				return c;
		}
	}
	c.code = 5;
	c.motion = 0;
	// Equal blocks have equal sums, so a differing sum rules a position out cheaply. Equal sums
	// prove nothing by themselves, hence the pixel comparison that follows.
	int64_t want = 0;
	for (uint16_t v : src)
		want += v;
	// Covers what a signed byte can hold. The bounds are tested before the sum is looked up, since
	// the table has no entries outside the frame.
	for (int dy = -128; dy < 128; ++dy) {
		if (y + dy < 0 || y + dy + 8 > m.h)
			continue;
		for (int dx = -128; dx < 128; ++dx) {
			if (x + dx < 0 || x + dx + 8 > m.w || sums.sum(x + dx, y + dy) != want)
				continue;
			if (equal_at(m, m.buf2, x + dx, y + dy, src)) {
				c.dx = dx;
				c.dy = dy;
				return c;
			}
		}
	}
	// Payload layouts come last. Code 11 keeps all 64 pixels raw and so fits any block, which
	// means the search ends there at the latest.
	for (int code : {7, 8, 9, 10, 11, 12, 13, 14, 15})
		for (const layout *l : layouts_of(code))
			if (auto p = fit_payload(*l, src, sixteen)) {
				block_choice fit;
				fit.code = code;
				fit.lay = l;
				fit.pay = std::move(*p);
				return fit;
			}
	throw std::logic_error("no encoding reproduces a block");
}

// Coverage: the encoding is given; the payload is seeded.
block_choice choose_coverage(int code, int layout_turn, bool sixteen, std::mt19937 &rng)
{
	block_choice c;
	c.code = code;
	switch (code) {
	case 2:
	case 3:
	case 4:
		// The byte is drawn without regard to the frame's edges. A source outside the frame is a
		// valid case here, and apply then leaves the block unchanged.
		c.motion = static_cast<int>(rng() & 0xFF);
		break;
	case 5:
		c.dx = static_cast<int>(static_cast<int8_t>(rng() & 0xFF));
		c.dy = static_cast<int>(static_cast<int8_t>(rng() & 0xFF));
		break;
	default: {
		const std::vector<const layout *> ls = layouts_of(code);
		// Codes without a layout, such as 0, 1 and 6, keep the plain choice. For the others the
		// turn wraps around the number of layouts.
		if (!ls.empty()) {
			c.lay = ls[static_cast<std::size_t>(layout_turn) % ls.size()];
			c.pay = random_payload(*c.lay, sixteen, rng);
		}
	}
	}
	return c;
}

// The coverage sequence: every encoding but 6 in turn, and one skip (encoding 6) in every
// eighth frame; or, with a share of copies asked, copies that often and no skips.
struct coverage_plan {
	// Holds the generator by reference, so its draws interleave with those for payloads. A
	// negative copy_share means no share was asked for, and a skip_at of -1 matches no block
	// because counting starts at 0.
	std::mt19937 &rng;
	double copy_share;
	int turn = 0;
	int skip_at = -1;
	int dispatched = 0;

	int next()
	{
		// The first six entries are the encodings without a payload and the other nine carry one.
		// The draw by copy_share splits the list at that point, so the order must stay as it is.
		static constexpr int order[15] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
		// Counts the calls, skips included, while turn moves on only when the cycle supplies a
		// code. A skip therefore delays the cycle without dropping an encoding from it.
		const int n = dispatched++;
		if (n == skip_at)
			return 6;
		if (copy_share >= 0) {
			const bool copy = std::uniform_real_distribution<double>(0, 1)(rng) < copy_share;
			return copy ? order[rng() % 6] : order[6 + rng() % 9];
		}
		return order[turn++ % 15];
	}
};

// Besides the map and data, codes keeps the encodings in the order they were met, for the
// manifest.
struct walked_frame {
	std::vector<uint8_t> map;
	streams data;
	std::vector<uint8_t> codes;
};

// The walk a player makes over the map: a byte per pair of blocks, left block first, the
// cursor 8 pixels on per block and 7 rows down after each row of blocks; encoding 6 moves it
// twice by 16 pixels and a map byte, wrapping at width / 8 and ending at the last block row.
template <class Choose> walked_frame walk_frame(frame_model &m, bool sixteen, Choose &&choose)
{
	walked_frame out;
	const int pairs = m.w / 16, rows = m.h / 8;
	// The cursor is a pixel index into the frame, row after row. i and j are declared outside the
	// loops because encoding 6 moves them from within dispatch.
	long cursor = 0;
	int i = 0, j = 0;
	auto dispatch = [&]() -> int {
		const int x = static_cast<int>(cursor % m.w), y = static_cast<int>(cursor / m.w);
		// After a skip the cursor can stand where no whole block fits. A choice is still made and
		// its data written there, but nothing is painted.
		const bool inside = x + 8 <= m.w && y + 8 <= m.h;
		block_choice c = choose(x, y, inside);
		out.codes.push_back(static_cast<uint8_t>(c.code));
		emit_choice(c, sixteen, out.data);
		if (c.code == 6) {
			for (int k = 0; k < 2; ++k) {
				cursor += 16;
				if (++i == m.w / 8) {
					cursor += 7L * m.w;
					i = 0;
					if (++j == rows)
						break;
				}
			}
		} else if (inside) {
			// Painted at once rather than at the end of the frame, so that later blocks can copy
			// these pixels.
			m.put(x, y, apply(m, c, x, y));
		}
		// Applies to encoding 6 as well, on top of its own two moves.
		cursor += 8;
		return c.code;
	};
	for (j = 0; j < rows; ++j) {
		for (i = 0; i < pairs; ++i) {
			// Two separate statements, because inside a single expression the order of the two
			// calls would not be fixed and the data streams could be swapped.
			const int lo = dispatch();
			const int hi = dispatch();
			// The left block takes the low half of the byte: encodings 1 and 11 give 0xB1.
			out.map.push_back(static_cast<uint8_t>(lo | (hi << 4)));
		}
		// A row of blocks has moved the cursor across one row of pixels, so seven more complete
		// the block height. At a width of 320 that is 320 + 2240 = 2560, or eight rows.
		cursor += 7L * m.w;
	}
	// A player needs the whole map, whatever the skips left unread.
	out.map.resize(static_cast<std::size_t>(pairs * rows), 0);
	return out;
}

// ---------------------------------------------------------------------------------------------
// The container.

std::string bytes_of(const std::vector<uint8_t> &v)
{
	return std::string(v.begin(), v.end());
}

std::string palette_segment_data(const std::vector<uint8_t> &palette)
{
	// Two 16-bit words, 0 and 256, come before the colour bytes. write_mve makes sure beforehand
	// that there are 768 of these, three per entry.
	std::string d;
	put_le16(d, 0);
	put_le16(d, 256);
	return d + bytes_of(palette);
}

std::string picture_digest(const mve_picture &p)
{
	char buf[20];
	// Hashes the pixels as they lie in memory, so the digest depends on the byte order of the
	// machine. Sixteen digits and the terminator fit in the 20 bytes.
	std::snprintf(buf, sizeof buf, "%016llx",
	              static_cast<unsigned long long>(fnv1a(p.pixels.data(), p.pixels.size() * sizeof(uint16_t))));
	return buf;
}

} // namespace

std::string mve_header(uint16_t third_word)
{
	// The explicit length of 19 takes the 0x1A byte in and leaves the literal's own terminator
	// out. The zero byte and three words after it bring the header to 26 bytes.
	std::string out("Vorkastel MVE File\x1a", 19);
	out += '\0';
	put_le16(out, 0x001A);
	put_le16(out, 0x0100);
	put_le16(out, third_word);
	return out;
}

std::string mve_segment_bytes(const mve_segment &s)
{
	std::string out;
	// The length covers the data alone, not the four bytes of the segment's head, so 5 bytes of
	// data make a segment of 9.
	put_le16(out, static_cast<uint32_t>(s.data.size()));
	out += static_cast<char>(s.opcode);
	out += static_cast<char>(s.version);
	return out + s.data;
}

std::string mve_chunk(uint16_t type, const std::vector<mve_segment> &segs, const std::string &tail)
{
	std::string body;
	for (const mve_segment &s : segs)
		body += mve_segment_bytes(s);
	// The tail is added raw but counted in the chunk's size, which lets a caller place bytes that
	// are not a well-formed segment.
	body += tail;
	// The size field has 16 bits. Since segment data is part of the body, this also stops a single
	// segment that is too long for its own length field.
	if (body.size() > 0xFFFF)
		throw std::invalid_argument("an MVE chunk holds at most 65535 bytes: " + std::to_string(body.size()));
	std::string out;
	put_le16(out, static_cast<uint32_t>(body.size()));
	put_le16(out, type);
	return out + body;
}

std::string mve_file(const std::vector<std::vector<mve_segment>> &chunks)
{
	std::string out = mve_header();
	for (const auto &c : chunks)
		out += mve_chunk(0, c);
	return out;
}

// Index 45 gives 51, and index 200 mirrors 56 to give -133. Index 128 needs its own case, since
// mirroring it would read one entry past the table's end.
int32_t dpcm_step(uint8_t index)
{
	auto lower = [](int i) { return i < 44 ? i : DPCM_UPPER[i - 44]; };
	if (index < 128)
		return lower(index);
	if (index == 128)
		return 1;
	return -lower(256 - index);
}

dpcm_result dpcm_encode(const std::vector<int16_t> &samples)
{
	dpcm_result r;
	if (samples.size() < 2)
		throw std::invalid_argument("DPCM sound starts with two samples");
	// Even and odd samples each have a predictor, started from the first two samples. Those two
	// are stored whole and get no step byte.
	int32_t predictor[2] = {samples[0], samples[1]};
	r.decoded = {samples[0], samples[1]};
	for (std::size_t i = 2; i < samples.size(); ++i) {
		int32_t &p = predictor[i % 2];
		int best = 0;
		int best_error = 1 << 30;
		// Tries all 256 steps, including those that reach the sample by wrapping around 16 bits.
		// On a tie the lowest index stays, because only a smaller error replaces the best.
		for (int k = 0; k < 256; ++k) {
			const int error = std::abs(wrap16(p + dpcm_step(static_cast<uint8_t>(k))) - samples[i]);
			if (error < best_error) {
				best_error = error;
				best = k;
			}
		}
		// Continues from the decoded value, not the source, as a decoder has nothing else to go
		// on; errors are thus corrected by later steps. From 100 towards 150 the best step is 51,
		// so the next prediction starts at 151.
		p = wrap16(p + dpcm_step(static_cast<uint8_t>(best)));
		r.steps.push_back(static_cast<uint8_t>(best));
		r.decoded.push_back(static_cast<int16_t>(p));
	}
	return r;
}

uint64_t fnv1a(const void *data, std::size_t size)
{
	// XOR comes before the multiplication for each byte, and arithmetic wraps at 64 bits. The
	// start value is part of every digest, so changing it changes every digest in a manifest;
	// empty input returns it unchanged.
	uint64_t h = 1469598103934665603ull;
	const auto *p = static_cast<const uint8_t *>(data);
	for (std::size_t i = 0; i < size; ++i) {
		h ^= p[i];
		h *= 1099511628211ull;
	}
	return h;
}

mve_written write_mve(const mve_movie &movie)
{
	const bool sixteen = movie.truecolor;
	const bool lossless = movie.mode == mve_encoding_mode::lossless;
	// A map byte describes two blocks side by side, hence a width in multiples of 16, while the
	// height needs only whole blocks.
	if (movie.width <= 0 || movie.height <= 0 || movie.width % 16 || movie.height % 8)
		throw std::invalid_argument("MVE frames are a multiple of 16 pixels wide and of 8 high");
	// Lossless mode writes one frame per source picture; coverage mode makes up its content and
	// needs just a number of frames.
	const int frame_count = lossless ? static_cast<int>(movie.frames.size()) : movie.coverage_frames;
	for (const mve_picture &p : movie.frames)
		if (p.width != movie.width || p.height != movie.height ||
		    p.pixels.size() != static_cast<std::size_t>(movie.width) * movie.height)
			throw std::invalid_argument("a source frame is not of the movie's size");
	if (movie.audio && movie.audio->compressed && !movie.audio->sixteen)
		throw std::invalid_argument("compressed sound is 16-bit");
	std::vector<uint8_t> palette = movie.palette;
	if (!sixteen && palette.size() != 768)
		throw std::invalid_argument("an 8-bit movie has a palette of 768 bytes");

	mve_written out;
	// A single generator serves swaps, skips, encodings and payloads, so an extra draw anywhere
	// alters what comes after it.
	std::mt19937 rng(movie.seed);
	out.bytes = mve_header();

	// Set-up: timer and sound, then the frame buffers, screen and palette.
	std::vector<mve_segment> setup;
	{
		std::string t;
		put_le32(t, movie.timer_rate);
		put_le16(t, static_cast<uint16_t>(movie.timer_subdivision));
		setup.push_back({2, 0, t});
	}
	if (movie.audio) {
		const mve_audio_spec &a = *movie.audio;
		std::string d;
		put_le16(d, 0);
		// Stereo adds 1, 16-bit adds 2 and compression adds 4, so compressed 16-bit stereo is
		// written as 7.
		put_le16(d, (a.stereo ? 1 : 0) | (a.sixteen ? 2 : 0) | (a.compressed ? 4 : 0));
		put_le16(d, static_cast<uint32_t>(a.rate));
		put_le32(d, 0x10000);
		setup.push_back({3, 1, d});
	}
	setup.push_back({1, 0, {}});
	out.bytes += mve_chunk(0, setup);

	std::vector<mve_segment> video_setup;
	{
		std::string d;
		// The buffer size is given in blocks: a width of 320 is written as 40. The optional screen
		// segment below uses pixels instead.
		put_le16(d, static_cast<uint32_t>(movie.width / 8));
		put_le16(d, static_cast<uint32_t>(movie.height / 8));
		put_le16(d, 1);
		put_le16(d, sixteen ? 1 : 0);
		video_setup.push_back({5, 2, d});
	}
	if (movie.screen_size) {
		std::string d;
		put_le16(d, static_cast<uint32_t>(movie.width));
		put_le16(d, static_cast<uint32_t>(movie.height));
		put_le16(d, 0);
		video_setup.push_back({10, 2, d});
	}
	if (!sixteen)
		video_setup.push_back({12, 0, palette_segment_data(palette)});
	if (movie.odd_cases) {
		video_setup.push_back({40, 0, "not dispatched"});
		video_setup.push_back({20, 3, "no handler"});
	}
	video_setup.push_back({1, 0, {}});
	out.bytes += mve_chunk(1, video_setup);

	// Both buffers begin as zeros, so copies made in the first frame have a definite result.
	frame_model m{movie.width, movie.height,
	              std::vector<uint16_t>(static_cast<std::size_t>(movie.width) * movie.height, 0),
	              std::vector<uint16_t>(static_cast<std::size_t>(movie.width) * movie.height, 0)};
	bool audio_started = false;
	for (int f = 0; f < frame_count; ++f) {
		std::vector<mve_segment> segs;
		std::string tail;

		// Sound may end before the picture does; the remaining frames then carry none.
		if (movie.audio && f < static_cast<int>(movie.audio_frames.size())) {
			const mve_audio_spec &a = *movie.audio;
			const mve_audio_frame &af = movie.audio_frames[static_cast<std::size_t>(f)];
			std::string d;
			put_le16(d, static_cast<uint32_t>(f));
			put_le16(d, 1);
			// Collects the bytes a player should end up with, separately from the segment data,
			// which may be compressed.
			std::vector<uint8_t> plays;
			if (af.samples.empty()) {
				put_le16(d, static_cast<uint32_t>(af.silence_bytes));
				// Silence is 0 for signed 16-bit samples and 0x80 for unsigned 8-bit ones. A frame
				// with no samples and no silence bytes writes no segment at all.
				plays.assign(static_cast<std::size_t>(af.silence_bytes), a.sixteen ? 0 : 0x80);
				if (!plays.empty())
					segs.push_back({9, 0, d});
			} else if (a.compressed) {
				const dpcm_result r = dpcm_encode(af.samples);
				// Gives the decoded size without the two starting samples: for 10 samples it is
				// 16, although 4 bytes of start values and 8 step bytes follow.
				put_le16(d, static_cast<uint32_t>((af.samples.size() - 2) * 2));
				put_le16(d, static_cast<uint16_t>(af.samples[0]));
				put_le16(d, static_cast<uint16_t>(af.samples[1]));
				d += bytes_of(r.steps);
				// Compression loses detail, so the expected sound is the decoded samples rather
				// than the source.
				for (int16_t s : r.decoded) {
					plays.push_back(static_cast<uint8_t>(s & 0xFF));
					plays.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
				}
				segs.push_back({8, 1, d});
			} else {
				for (int16_t s : af.samples) {
					if (a.sixteen) {
						plays.push_back(static_cast<uint8_t>(s & 0xFF));
						plays.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
					} else {
						// Takes the high byte and shifts it to unsigned: -32768 becomes 0, 0
						// becomes 128 and 32767 becomes 255.
						plays.push_back(static_cast<uint8_t>((s >> 8) + 128));
					}
				}
				// The sound bytes start 8 bytes in, and the length counts those 8.
				put_le16(d, static_cast<uint32_t>(plays.size() + 8));
				put_le16(d, 0);
				d += bytes_of(plays);
				segs.push_back({8, 0, d});
			}
			if (!plays.empty()) {
				out.audio.push_back(plays);
				// Opcode 4 is written once, directly after the first sound that holds any bytes.
				if (!audio_started) {
					segs.push_back({4, 0, {}});
					audio_started = true;
				}
			}
		}

		if (!sixteen) {
			if (auto change = movie.palette_changes.find(f); change != movie.palette_changes.end()) {
				if (change->second.size() != 768)
					throw std::invalid_argument("a palette change gives the whole palette");
				// A change stays in force until the next one, and the palette in use is recorded
				// for each frame, changed or not.
				palette = change->second;
				segs.push_back({12, 0, palette_segment_data(palette)});
			}
			out.palettes.push_back(palette);
		}

		// Lossless mode swaps on odd frames, so frame 0 keeps the buffers as they are, and
		// coverage mode draws it. The swap has to come before the walk, because the encodings are
		// chosen against the buffers in their new roles.
		const bool swap = lossless ? f % 2 == 1 : (rng() & 1) != 0;
		if (swap)
			std::swap(m.buf1, m.buf2);
		out.swapped.push_back(swap);

		walked_frame w;
		if (lossless) {
			const mve_picture &src = movie.frames[static_cast<std::size_t>(f)];
			block_sums sums;
			// Built after the swap. It remains valid for the whole frame because the walk paints
			// into buf1 alone.
			sums.build(m.buf2, m.w, m.h);
			w = walk_frame(m, sixteen, [&](int x, int y, bool inside) {
				if (!inside)
					return block_choice{};
				block b;
				for (int r = 0; r < 8; ++r)
					for (int c = 0; c < 8; ++c)
						b[r * 8 + c] = src.pixels[static_cast<std::size_t>(y + r) * src.width + x + c];
				return choose_lossless(m, sums, b, x, y, sixteen);
			});
		} else {
			// A new plan per frame, so without a copy share each frame starts the cycle over at
			// encoding 0.
			coverage_plan plan{rng, movie.copy_share};
			const int blocks = (movie.width / 8) * (movie.height / 8);
			// Picks one block to skip in frames 5, 13, 21 and so on.
			if (f % 8 == 5 && movie.copy_share < 0)
				plan.skip_at = static_cast<int>(rng() % static_cast<unsigned>(blocks));
			// Each encoding's layouts in turn, starting from another one in each frame.
			int seen[16] = {};
			w = walk_frame(m, sixteen, [&](int, int, bool) {
				const int code = plan.next();
				// The frame number shifts the starting layout. Encoding 7 has two, so frame 0
				// begins with the first and frame 1 with the second.
				return choose_coverage(code, f + seen[code]++, sixteen, rng);
			});
		}
		out.encodings.push_back(w.codes);

		// The block data starts after 14 bytes, of which byte 12 holds the swap flag and the rest
		// stay zero.
		std::string video(14, '\0');
		video[12] = swap ? 1 : 0;
		if (sixteen) {
			// Tells where the motion bytes begin, counted from this word itself: 100 bytes of main
			// data give 102. An 8-bit movie has no such word, as its motion bytes lie among the
			// rest.
			put_le16(video, static_cast<uint32_t>(2 + w.data.main.size()));
			video += bytes_of(w.data.main);
			video += bytes_of(w.data.motion);
		} else {
			video += bytes_of(w.data.main);
		}
		segs.push_back({15, 0, bytes_of(w.map)});
		segs.push_back({17, 3, video});
		{
			std::string d;
			put_le16(d, 0);
			put_le16(d, 0);
			segs.push_back({7, 1, d});
		}
		if (movie.odd_cases && f == 0) {
			segs.push_back({0xFF, 0, {}});
			segs.push_back({0, 0, {}});  // after the 0xFF: never played
		}
		segs.push_back({1, 0, {}});
		if (movie.odd_cases && f == 1) {
			// A segment that claims more than its chunk holds.
			tail += "\xff\xff\x15";
			// The zero is added as a character, because appending a string literal stops at its
			// first zero byte.
			tail += '\0';
			tail += "short";
		}
		out.bytes += mve_chunk(2, segs, tail);

		mve_picture shown{movie.width, movie.height, m.buf1};
		// Compares the modelled picture with the source, so a wrong choice of encoding ends the
		// run rather than producing a bad file.
		if (lossless && shown != movie.frames[static_cast<std::size_t>(f)])
			throw std::logic_error("a lossless frame does not show its source");
		out.shown.push_back(std::move(shown));

		if (movie.odd_cases && f == 0)
			out.bytes += mve_chunk(3, {{21, 0, std::string(5000, '\x5a')}});
	}

	if (movie.odd_cases) {
		// The end of the movie is a chunk cut short.
		std::string cut = mve_chunk(4, {{21, 0, std::string(400, '\x33')}});
		// The whole chunk would take 4 + 4 + 400 = 408 bytes, so keeping 100 leaves its size field
		// claiming far more than is there.
		out.bytes += cut.substr(0, 100);
	} else {
		out.bytes += mve_chunk(4, {{0, 0, {}}});
	}
	// Must come last, since it reads the finished byte count and the per-frame lists.
	out.manifest = mve_manifest("movie.mve", movie, out);
	return out;
}

std::string mve_manifest(const std::string &name, const mve_movie &movie, const mve_written &written)
{
	// Writes one fact per line, with pictures and sounds as digests, so that two results can be
	// compared as text.
	std::ostringstream s;
	s << "mve " << name << '\n';
	s << "size " << movie.width << 'x' << movie.height << '\n';
	s << "bits " << (movie.truecolor ? 16 : 8) << '\n';
	s << "mode " << (movie.mode == mve_encoding_mode::lossless ? "lossless" : "coverage") << '\n';
	s << "seed " << movie.seed << '\n';
	s << "timer " << movie.timer_rate << ' ' << movie.timer_subdivision << '\n';
	s << "bytes " << written.bytes.size() << '\n';
	s << "frames " << written.shown.size() << '\n';
	for (std::size_t f = 0; f < written.shown.size(); ++f) {
		int counts[16] = {};
		// Counts how often each encoding was used, skips and blocks outside the frame included.
		for (uint8_t c : written.encodings[f])
			++counts[c & 15];
		s << "frame " << f << " swap " << (written.swapped[f] ? 1 : 0) << " picture " << picture_digest(written.shown[f])
		  << " encodings";
		for (int c = 0; c < 16; ++c)
			s << ' ' << counts[c];
		s << '\n';
	}
	for (const auto &[frame, pal] : movie.palette_changes)
		s << "palette_change " << frame << '\n';
	if (movie.audio) {
		const mve_audio_spec &a = *movie.audio;
		s << "audio " << a.rate << (a.stereo ? " stereo" : " mono") << (a.sixteen ? " 16" : " 8")
		  << (a.compressed ? " compressed" : " plain") << '\n';
		// Buffers are numbered by their place among those that hold sound, which differs from the
		// frame number once a frame has none.
		for (std::size_t i = 0; i < written.audio.size(); ++i) {
			char digest[20];
			std::snprintf(digest, sizeof digest, "%016llx",
			              static_cast<unsigned long long>(fnv1a(written.audio[i].data(), written.audio[i].size())));
			s << "audio_buffer " << i << ' ' << written.audio[i].size() << ' ' << digest << '\n';
		}
	}
	if (movie.odd_cases)
		s << "odd_cases 1\n";
	return s.str();
}

} // namespace qtools
