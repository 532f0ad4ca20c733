// The demonstration set's content: palettes, full-screen pictures, archive bitmaps and sounds,
// all computed from a few numbers. Pictures are painted in colour and then matched to their
// palette with an ordered dither.
#include "demodata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "font_file.h"

namespace qtools {

namespace {

constexpr double PI = 3.14159265358979323846;

// Deterministic numbers, the same on every machine.
struct random_bits {
	uint32_t state;
	// The added constant keeps seed 0 from giving state 0, from which the shifts and exclusive-ors
	// in next() could never leave.
	explicit random_bits(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
	uint32_t next()
	{
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		return state;
	}
	// Keeps the upper 24 bits and divides by 2^24, so the result can be 0 but stays below 1.
	double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
};

// Mixes a grid point and a seed into 32 bits. The casts make negative coordinates wrap, and
// unsigned overflow is defined, so the same point gives the same number everywhere.
uint32_t hash3(int x, int y, uint32_t seed)
{
	uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
	h ^= h >> 13;
	h *= 0x5BD1E995u;
	h ^= h >> 15;
	return h;
}

// The 32-bit FNV-1a hash. Each character goes through uint8_t so that a platform's signed char
// cannot change the result; styles, colours and sounds all hang on this value.
uint32_t name_hash(const std::string &name)
{
	uint32_t h = 2166136261u;
	for (char c : name)
		h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
	return h;
}

double lattice(int x, int y, uint32_t seed)
{
	return (hash3(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

// Eases a fraction so that its slope is 0 at both 0 and 1, which hides the cell borders in the
// noise. For example, 0.25 becomes 0.15625.
double smooth(double t)
{
	return t * t * (3 - 2 * t);
}

// Value noise in 0..1, repeating every `period` lattice cells (0: never).
double value_noise(double x, double y, uint32_t seed, int period = 0)
{
	// Rounds down before converting, as a plain cast would round -0.5 to 0 and leave a negative
	// fraction. With floor it becomes cell -1 and fraction 0.5.
	const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
	const double fx = smooth(x - x0), fy = smooth(y - y0);
	auto at = [&](int ix, int iy) {
		if (period > 0) {
			// The remainder of a negative number is negative in C++, so the period is added and
			// the remainder taken again: with period 4, -1 becomes 3.
			ix = ((ix % period) + period) % period;
			iy = ((iy % period) + period) % period;
		}
		return lattice(ix, iy, seed);
	};
	const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
	return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Adds layers of noise, each twice as fine and half as strong as the one before, then divides by
// the total strength to stay within 0..1. At least one octave is needed, or the division has
// nothing to divide by.
double fbm(double x, double y, uint32_t seed, int octaves, int period = 0)
{
	double sum = 0, amp = 0.5, norm = 0;
	for (int o = 0; o < octaves; ++o) {
		sum += amp * value_noise(x, y, seed + static_cast<uint32_t>(o) * 101u, period);
		norm += amp;
		x *= 2;
		y *= 2;
		// The coordinates have just doubled, so the period must double too; otherwise the finer
		// layers would repeat sooner than the first.
		if (period)
			period *= 2;
		amp *= 0.5;
	}
	return sum / norm;
}

struct rgb {
	double r, g, b;
};

rgb operator+(rgb a, rgb b)
{
	return {a.r + b.r, a.g + b.g, a.b + b.b};
}

rgb operator*(rgb a, double k)
{
	return {a.r * k, a.g * k, a.b * k};
}

// Gives a at t = 0 and b at t = 1. t is not clamped, so values outside that range run past the two
// colours.
rgb mix(rgb a, rgb b, double t)
{
	return a + (b + a * -1) * t;
}

// A picture being painted: colours 0..1 per channel, rows from the top.
struct canvas {
	int w, h;
	std::vector<rgb> px;
	canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), rgb{0, 0, 0}) {}
	// Unchecked access for loops that stay inside the picture. Drawing that may cross an edge goes
	// through add, which drops outside points. Sums may exceed 1 and are clamped only when matched
	// to the palette.
	rgb &at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
	void add(int x, int y, rgb c)
	{
		if (x >= 0 && y >= 0 && x < w && y < h)
			at(x, y) = at(x, y) + c;
	}
};

// A soft bright line from a to b, `width` pixels across.
void glow_line(canvas &cv, double ax, double ay, double bx, double by, double width, rgb colour)
{
	const double len = std::hypot(bx - ax, by - ay);
	// Two samples per pixel of length, and at least one step so that a line of no length does not
	// divide by zero.
	const int steps = std::max(1, static_cast<int>(len * 2));
	const int reach = static_cast<int>(std::ceil(width * 2));
	for (int s = 0; s <= steps; ++s) {
		const double t = static_cast<double>(s) / steps;
		const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
		for (int dy = -reach; dy <= reach; ++dy)
			for (int dx = -reach; dx <= reach; ++dx) {
				const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
				const double d2 = (px - x) * (px - x) + (py - y) * (py - y);
				// The fall-off is divided by the samples per pixel, so overlapping samples do not
				// brighten long lines. A 10-pixel line has 20 steps and a peak weight of 0.25 per
				// sample; a star 0.01 long has one step and two samples of 0.5.
				const double k = std::exp(-d2 / (width * width)) / (steps / std::max(len, 1.0)) * 0.5;
				cv.add(px, py, colour * k);
			}
	}
}

// Deep space: a dark gradient, a faint cloud and stars.
void paint_space(canvas &cv, uint32_t seed, rgb cloud_colour)
{
	for (int y = 0; y < cv.h; ++y)
		for (int x = 0; x < cv.w; ++x) {
			const double u = static_cast<double>(x) / cv.w, v = static_cast<double>(y) / cv.h;
			const double n = fbm(u * 5, v * 4, seed, 5);
			// Noise below 0.45 leaves the sky dark, and only the excess shows as cloud: 0.7 gives
			// 0.4 of the cloud colour.
			const double cloud = std::max(0.0, n - 0.45) * 1.6;
			cv.at(x, y) = mix(rgb{0.02, 0.03, 0.10}, rgb{0.0, 0.0, 0.02}, v) + cloud_colour * cloud;
		}
	random_bits rnd(seed);
	const int stars = cv.w * cv.h / 900;
	// Each star draws six numbers in a fixed order. Adding or removing a draw would move and
	// recolour all the stars after it.
	for (int i = 0; i < stars; ++i) {
		const double x = rnd.unit() * cv.w, y = rnd.unit() * cv.h;
		// The product of two random numbers leans towards 0, so faint stars outnumber bright ones.
		const double bright = 0.3 + 0.7 * rnd.unit() * rnd.unit();
		const rgb tint = mix(rgb{0.8, 0.85, 1.0}, rgb{1.0, 0.9, 0.7}, rnd.unit());
		const double size = cv.h / 480.0 * (0.5 + rnd.unit());
		glow_line(cv, x, y, x + 0.01, y, size, tint * bright);
	}
}

// A square shaft into the distance, its rings and rails drawn as glowing lines.
void paint_shaft(canvas &cv, double cx, double cy)
{
	const double scale = cv.h / 480.0;
	const rgb rail{0.10, 0.55, 0.60};
	// Projects one corner of the square at depth z: bit 0 of k picks right over left, bit 1 bottom
	// over top. Dividing by z draws deeper squares closer to the vanishing point (cx, cy).
	auto corner = [&](double z, int k, double &x, double &y) {
		const double sx = k & 1 ? 1 : -1, sy = k & 2 ? 1 : -1;
		x = cx + sx * cv.w * 0.62 / z;
		y = cy + sy * cv.h * 0.62 / z;
	};
	for (int ring = 0; ring < 9; ++ring) {
		const double z = 1.0 + ring * 0.9;
		const double fade = 1.0 / (0.6 + ring * 0.5);
		double x[4], y[4];
		for (int k = 0; k < 4; ++k)
			corner(z, k, x[k], y[k]);
		// Walks around the square. In plain order 0, 1, 2, 3 the second and fourth edges would be
		// diagonals.
		const int order[4] = {0, 1, 3, 2};
		for (int e = 0; e < 4; ++e) {
			const int a = order[e], b = order[(e + 1) % 4];
			glow_line(cv, x[a], y[a], x[b], y[b], 1.6 * scale * fade + 0.4, rail * fade);
		}
	}
	for (int k = 0; k < 4; ++k) {
		double x0, y0, x1, y1;
		corner(1.0, k, x0, y0);
		// The depth of the last ring, 1.0 + 8 * 0.9, so the rails end exactly at its corners.
		corner(8.2, k, x1, y1);
		glow_line(cv, x0, y0, x1, y1, 1.2 * scale, rail * 0.6);
	}
	// The far end glows.
	const double radius = cv.h * 0.18;
	for (int y = 0; y < cv.h; ++y)
		for (int x = 0; x < cv.w; ++x) {
			const double d = std::hypot(x - cx, y - cy) / radius;
			cv.at(x, y) = cv.at(x, y) + rgb{0.30, 0.20, 0.05} * std::exp(-d * d);
		}
}

// Text from our font's glyphs at `scale` pixels per glyph pixel, as a coverage mask.
struct text_mask {
	int w = 0, h = 0;
	std::vector<double> cover;
};

// Works in two passes: the first adds up the widths to size the mask, the second draws. Both must
// skip the same characters, or the pen would run past the measured width; a character the font
// lacks leaves no gap.
text_mask render_text(const std::string &text, int scale)
{
	static const font_design font = design_font(font_kind::proportional);
	text_mask m;
	for (char c : text) {
		const int code = static_cast<uint8_t>(c) - font.first;
		if (code >= 0 && code < static_cast<int>(font.glyphs.size()))
			m.w += font.glyphs[static_cast<std::size_t>(code)].width * scale;
	}
	m.h = font.height * scale;
	m.cover.assign(static_cast<std::size_t>(m.w * m.h), 0.0);
	int pen = 0;
	for (char c : text) {
		const int code = static_cast<uint8_t>(c) - font.first;
		if (code < 0 || code >= static_cast<int>(font.glyphs.size()))
			continue;
		const font_glyph &g = font.glyphs[static_cast<std::size_t>(code)];
		for (int gy = 0; gy < font.height; ++gy)
			for (int gx = 0; gx < g.width; ++gx) {
				if (!g.pixels[static_cast<std::size_t>(gy * g.width + gx)])
					continue;
				// Enlarges each set glyph pixel to a block of scale by scale mask pixels.
				for (int sy = 0; sy < scale; ++sy)
					for (int sx = 0; sx < scale; ++sx)
						m.cover[static_cast<std::size_t>((gy * scale + sy) * m.w + pen + gx * scale + sx)] = 1.0;
			}
		pen += g.width * scale;
	}
	return m;
}

// Centred text with a glow around it; the letters shade from `top` to `bottom`.
void paint_text(canvas &cv, const std::string &text, int scale, double cy, rgb top, rgb bottom, rgb glow)
{
	const text_mask m = render_text(text, scale);
	// The left edge is negative when the text is wider than the picture; the bounds check further
	// down then clips it.
	const int x0 = (cv.w - m.w) / 2, y0 = static_cast<int>(cy) - m.h / 2;
	const int reach = scale * 2;
	for (int y = -reach; y < m.h + reach; ++y)
		for (int x = -reach; x < m.w + reach; ++x) {
			double halo = 0;
			// Looks for the nearest covered mask pixel around this one, in steps that grow with
			// the scale to save time. At scale 10 the reach is 20 and the step 5, so 81 points are
			// tested instead of 1681.
			for (int dy = -reach; dy <= reach; dy += std::max(1, scale / 2))
				for (int dx = -reach; dx <= reach; dx += std::max(1, scale / 2)) {
					const int mx = x + dx, my = y + dy;
					if (mx >= 0 && my >= 0 && mx < m.w && my < m.h && m.cover[static_cast<std::size_t>(my * m.w + mx)])
						halo = std::max(halo, 1.0 - std::hypot(dx, dy) / (reach + 1));
				}
			const int px = x0 + x, py = y0 + y;
			if (px < 0 || py < 0 || px >= cv.w || py >= cv.h)
				continue;
			const bool inside = x >= 0 && y >= 0 && x < m.w && y < m.h && m.cover[static_cast<std::size_t>(y * m.w + x)];
			// Letters replace what is beneath them, while the halo is added to it. Squaring the
			// halo makes it fade faster away from the letters.
			if (inside)
				cv.at(px, py) = mix(top, bottom, static_cast<double>(y) / m.h);
			else
				cv.at(px, py) = cv.at(px, py) + glow * (halo * halo);
		}
}

void paint_menu(canvas &cv)
{
	// The space picture assigns every pixel, so it has to come first; the shaft only adds light on
	// top.
	paint_space(cv, 11, rgb{0.12, 0.05, 0.20});
	paint_shaft(cv, cv.w * 0.5, cv.h * 0.42);
}

void paint_title(canvas &cv)
{
	paint_space(cv, 23, rgb{0.05, 0.10, 0.22});
	// Text sizes follow the picture height: at 480 rows the three lines use scales 10, 6 and 3.
	// The minimum of 2 keeps two thirds of it at 1 or more after integer division.
	const int big = std::max(2, cv.h / 48), small = std::max(1, cv.h / 160);
	paint_text(cv, "QUELVOR", big, cv.h * 0.38, rgb{1.0, 0.85, 0.35}, rgb{0.85, 0.35, 0.05}, rgb{0.2, 0.35, 0.9});
	paint_text(cv, "SKARNATION", big * 2 / 3, cv.h * 0.56, rgb{0.75, 0.85, 1.0}, rgb{0.3, 0.45, 0.9}, rgb{0.1, 0.2, 0.5});
	paint_text(cv, "demonstration data", small, cv.h * 0.86, rgb{0.6, 0.6, 0.65}, rgb{0.45, 0.45, 0.5}, rgb{0, 0, 0});
}

void paint_logo(canvas &cv)
{
	const double cx = cv.w * 0.5, cy = cv.h * 0.42, scale = cv.h / 480.0;
	for (int y = 0; y < cv.h; ++y)
		for (int x = 0; x < cv.w; ++x) {
			const double d = std::hypot(x - cx, y - cy) / cv.h;
			cv.at(x, y) = rgb{0.02, 0.05, 0.06} + rgb{0.05, 0.12, 0.12} * std::exp(-d * d * 8);
		}
	for (int ring = 0; ring < 3; ++ring) {
		const double r = cv.h * (0.22 - ring * 0.055);
		const rgb c = mix(rgb{0.2, 0.9, 0.8}, rgb{1.0, 0.75, 0.2}, ring / 2.0);
		for (int k = 0; k < 6; ++k) {
			// Joins neighbouring corners 60 degrees apart, starting at 30 degrees, so six lines
			// close one hexagon. The three hexagons have radii of 0.22, 0.165 and 0.11 of the
			// height.
			const double a0 = PI / 6 + k * PI / 3, a1 = a0 + PI / 3;
			glow_line(cv, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1),
			          2.2 * scale, c);
		}
	}
	const int s = std::max(1, cv.h / 120);
	paint_text(cv, "A QUELVOR PROJECT SET", s, cv.h * 0.78, rgb{0.8, 0.95, 0.9}, rgb{0.4, 0.7, 0.65}, rgb{0.05, 0.2, 0.2});
}

// Brushed steel for the boxes behind message texts and lists.
void paint_box(canvas &cv)
{
	for (int y = 0; y < cv.h; ++y)
		for (int x = 0; x < cv.w; ++x) {
			const double u = static_cast<double>(x) / cv.w, v = static_cast<double>(y) / cv.h;
			// The noise varies 20 times faster down the picture than across it, which stretches it
			// into horizontal streaks.
			const double streak = fbm(u * 3, v * 60, 37, 4);
			const double grain = fbm(u * 40, v * 40, 41, 2);
			const double k = 0.08 + 0.22 * streak + 0.06 * grain;
			cv.at(x, y) = rgb{k * 0.85, k, k * 1.3};
		}
}

// Colour matching against a palette's entries 0 to 253, cached per 6-bit colour.
class palette_matcher {
public:
	// Keeps a reference to the palette, which must outlive the matcher and stay unchanged, as
	// cached answers are not recomputed. Entries are 16 bits wide so that -1 can mark a colour not
	// yet looked up beside the indices 0 to 253.
	explicit palette_matcher(const palette_colors &p) : pal_(p), cache_(std::make_unique<int16_t[]>(64 * 64 * 64))
	{
		std::fill_n(cache_.get(), 64 * 64 * 64, int16_t{-1});
	}
	uint8_t nearest(int r, int g, int b)
	{
		// Dithering can step one level outside 0..63; without the clamp the cache index would go
		// wrong.
		r = std::clamp(r, 0, 63);
		g = std::clamp(g, 0, 63);
		b = std::clamp(b, 0, 63);
		int16_t &slot = cache_[static_cast<std::size_t>((r * 64 + g) * 64 + b)];
		if (slot < 0) {
			int best = 0, best_d = 1 << 30;
			// Stops before the two see-through entries, so an opaque pixel cannot turn into a
			// hole. On a tie the lower index wins.
			for (int i = 0; i < 254; ++i) {
				const int dr = r - pal_[i * 3], dg = g - pal_[i * 3 + 1], db = b - pal_[i * 3 + 2];
				const int d = dr * dr + dg * dg + db * db;
				if (d < best_d) {
					best_d = d;
					best = i;
				}
			}
			slot = static_cast<int16_t>(best);
		}
		return static_cast<uint8_t>(slot);
	}
	// A colour of 0..1 components at pixel (x, y), dithered.
	uint8_t dithered(rgb c, int x, int y)
	{
		static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
		// Turns the pattern's 0 to 15 into offsets evenly spread around 0, from -0.46875 to
		// 0.46875. Doubled, they move a component by just under one level: 0.5 becomes 31 where
		// the pattern is lowest and 32 where it is highest.
		const double d = (bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
		auto level = [&](double v) { return static_cast<int>(std::floor(std::clamp(v, 0.0, 1.0) * 63.0 + 0.5 + d * 2.0)); };
		return nearest(level(c.r), level(c.g), level(c.b));
	}

private:
	const palette_colors &pal_;
	std::unique_ptr<int16_t[]> cache_;
};

// Palettes: black, a grey ramp, seven colour ramps of 31 steps (dark, the colour, towards
// white), the pure colours, and the two see-through entries.
palette_colors ramp_palette(const std::array<rgb, 7> &hues)
{
	palette_colors p{};
	auto put = [&](int i, rgb c) {
		p[static_cast<std::size_t>(i * 3)] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 1.0) * 63));
		p[static_cast<std::size_t>(i * 3 + 1)] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 1.0) * 63));
		p[static_cast<std::size_t>(i * 3 + 2)] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 1.0) * 63));
	};
	put(0, {0, 0, 0});
	for (int i = 1; i < 32; ++i)
		put(i, rgb{1, 1, 1} * (i / 31.0));
	for (int h = 0; h < 7; ++h)
		for (int s = 0; s < 31; ++s) {
			// Runs from 1/31 to 1. Below 0.72 the hue rises from dark to full strength; above it,
			// it is mixed with white, up to 80 percent at the last step. The seven ramps fill
			// entries 32 to 248, just before the pure colours.
			const double t = (s + 1) / 31.0;
			const rgb c = t < 0.72 ? hues[static_cast<std::size_t>(h)] * (t / 0.72)
			                       : mix(hues[static_cast<std::size_t>(h)], rgb{1, 1, 1}, (t - 0.72) / 0.28 * 0.8);
			put(32 + h * 31 + s, c);
		}
	const rgb pure[5] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
	for (int i = 0; i < 5; ++i)
		put(249 + i, pure[i]);
	put(254, {1, 0, 1});
	put(255, {1, 1, 1});
	return p;
}

// Widens 6-bit components to 8 bits by repeating the top bits at the bottom, so that 63 becomes
// 255 rather than 252, and 32 becomes 130.
std::array<uint8_t, 768> eight_bit(const palette_colors &p)
{
	std::array<uint8_t, 768> out{};
	for (std::size_t i = 0; i < out.size(); ++i)
		out[i] = static_cast<uint8_t>((p[i] << 2) | (p[i] >> 4));
	return out;
}

// Archive bitmaps, painted in the level palette. The style follows from the name.
enum class bitmap_style { rock, panel, light, sprite, glow, icon, hull, cockpit };

bitmap_style style_of(const std::string &name, uint32_t h)
{
	auto starts = [&](const char *p) { return name.rfind(p, 0) == 0; };
	if (starts("cock"))
		return bitmap_style::cockpit;
	if (starts("vc"))
		return bitmap_style::sprite;
	if (starts("ec"))
		return bitmap_style::light;
	if (starts("blob"))
		return bitmap_style::glow;
	if (starts("wpic") || starts("gauge"))
		return bitmap_style::icon;
	if (starts("obj"))
		return bitmap_style::hull;
	// Names without a known prefix are taken as wall textures. The repeated entries weight the
	// choice: rock and panel two in five each, light one in five.
	static constexpr bitmap_style walls[] = {bitmap_style::rock, bitmap_style::rock, bitmap_style::panel, bitmap_style::light,
	                                         bitmap_style::panel};
	return walls[h % 5];
}

rgb style_colour(uint32_t h)
{
	static const rgb colours[] = {{0.55, 0.40, 0.28}, {0.42, 0.46, 0.52}, {0.40, 0.52, 0.30}, {0.62, 0.52, 0.38}};
	return colours[h % 4];
}

// Where the weapon windows of the full cockpit (mode 0) and the status bar (mode 2) lie in
// their art (the status bar's rows counted from its own top): 0 outside, 1 glass, 2 frame.
int weapon_pane(int cockpit_mode, int art_w, int x, int y)
{
	struct pane {
		int left, top, right, bottom;
	};
	static constexpr pane full_low[2] = {{60, 148, 124, 196}, {199, 148, 266, 196}};
	static constexpr pane full_high[2] = {{116, 358, 247, 475}, {399, 357, 534, 474}};
	static constexpr pane bar_low[2] = {{32, 4, 91, 51}, {167, 4, 226, 51}};
	static constexpr pane bar_high[2] = {{64, 8, 183, 107}, {334, 8, 453, 107}};
	const bool hires = art_w >= 640;
	const pane *panes = cockpit_mode == 0 ? (hires ? full_high : full_low) : cockpit_mode == 2 ? (hires ? bar_high : bar_low) : nullptr;
	if (!panes)
		return 0;
	const int frame = hires ? 3 : 1;
	for (int i = 0; i < 2; ++i) {
		const pane &p = panes[i];
		if (x < p.left || x > p.right || y < p.top || y > p.bottom)
			continue;
		// Pane bounds are inclusive, and the frame is the outermost 1 or 3 pixels within them. In
		// the left low-resolution pane of the full cockpit, x = 60 is frame, while the point (62,
		// 150) is glass.
		const bool edge = x < p.left + frame || x > p.right - frame || y < p.top + frame || y > p.bottom - frame;
		return edge ? 2 : 1;
	}
	return 0;
}

// The gauges by number, as the status bar and cockpit draw them: rings, bars, lamps, ships.
void paint_gauge(canvas &cv, int number, std::vector<bool> &clear)
{
	const int w = cv.w, ht = cv.h;
	static const rgb ship_colours[8] = {{0.3, 0.5, 1.0}, {1.0, 0.25, 0.2}, {0.3, 0.9, 0.3}, {1.0, 0.5, 0.8},
	                                    {1.0, 0.6, 0.1}, {0.7, 0.3, 1.0}, {0.9, 0.9, 0.9}, {0.9, 0.9, 0.3}};
	static const rgb key_colours[3] = {{0.25, 0.45, 1.0}, {1.0, 0.8, 0.15}, {1.0, 0.2, 0.15}};
	for (int y = 0; y < ht; ++y)
		for (int x = 0; x < w; ++x) {
			// Samples at pixel centres, which keeps small gauges symmetrical. r reaches 1 at the
			// middle of each edge and more in the corners.
			const double u = (x + 0.5) / w, v = (y + 0.5) / ht;
			const double cu = u - 0.5, cv_ = v - 0.5, r = std::hypot(cu, cv_) * 2;
			// A ship from above: an arrowhead pointing up.
			const bool ship = v > 0.1 && v < 0.9 && std::abs(cu) < 0.45 * (v - 0.1) / 0.8 + 0.04;
			rgb c{0.05, 0.06, 0.08};
			bool hole = false;
			if (number < 10) {
				// The ring's lit arc shrinks as the shields fall, clockwise from the top.
				const double turn = std::fmod(std::atan2(cu, -cv_) / (2 * PI) + 1, 1);
				const bool lit = turn < (10 - number) / 10.0;
				hole = r < 0.78 || r > 1.0;
				c = lit ? mix(rgb{0.2, 0.4, 1.0}, rgb{0.6, 0.8, 1.0}, (r - 0.78) / 0.22) : rgb{0.12, 0.14, 0.22};
			} else if (number < 20) {
				// Each number shifts the glint by a tenth of a full wave, so gauges 10 to 19
				// played in order loop without a jump.
				const double glint = 0.5 + 0.5 * std::cos((u + v) * 6 - (number - 10) * PI / 5);
				hole = !ship && r > 0.8;
				c = ship ? mix(rgb{0.9, 0.75, 0.3}, rgb{1, 1, 0.9}, glint) : rgb{0.6, 0.5, 0.2} * glint;
			} else if (number == 20 || number == 36 || number == 71) {
				// Vertical bars: energy yellow, afterburner red, brighter at the top.
				const rgb hot = number == 36 ? rgb{1.0, 0.9, 0.2} : rgb{1.0, 0.35, 0.1};
				c = mix(hot, hot * 0.45, v);
			} else if (number == 21 || number == 22) {
				// The two bars mirror each other: 21 is brightest at its right end and 22 at its
				// left.
				c = mix(rgb{1.0, 0.9, 0.2}, rgb{0.5, 0.4, 0.05}, number == 21 ? 1 - u : u);
			} else if ((number >= 24 && number <= 29) || (number >= 30 && number <= 35)) {
				// Both ranges hold three lit lamps followed by three dim ones in the same colour
				// order. Gauge 28 gives k = 1 and is not below 27, so it shows the second colour
				// at 0.22 strength.
				const int k = (number - (number >= 30 ? 30 : 24)) % 3;
				const bool on = number < (number >= 30 ? 33 : 27);
				const bool lamp = std::abs(cu) < 0.4 && std::abs(cv_) < 0.36;
				c = lamp ? key_colours[k] * (on ? 1.0 : 0.22) : rgb{0.15, 0.15, 0.17};
			} else if (number == 37) {
				hole = !ship;
				c = rgb{0.3, 0.9, 0.35};
			} else if (number >= 38 && number <= 45) {
				hole = !ship;
				c = ship_colours[number - 38] * (0.75 + 0.25 * (1 - v));
			} else if (number == 56 || number == 57) {
				c = r < 0.8 ? (number == 56 ? rgb{1.0, 0.15, 0.1} : rgb{0.25, 0.06, 0.05}) : rgb{0.15, 0.15, 0.17};
			} else {
				const bool shape = std::abs(cu) + std::abs(cv_) < 0.35;
				c = shape ? mix(rgb{0.2, 0.9, 0.3}, rgb{0.9, 0.9, 0.2}, v) : rgb{0.05, 0.08, 0.1};
			}
			cv.at(x, y) = c;
			clear[static_cast<std::size_t>(y * w + x)] = hole;
		}
}

// Fills the canvas and the see-through marks for one style. `frame` moves only the lights and
// sprites, with a negative frame drawn as frame 0, and `cockpit_mode` matters only to the cockpit
// style.
void paint_bitmap(canvas &cv, bitmap_style style, uint32_t h, int frame, std::vector<bool> &clear, int cockpit_mode)
{
	const int w = cv.w, ht = cv.h;
	const double phase = frame < 0 ? 0 : frame;
	const rgb base = style_colour(h);
	for (int y = 0; y < ht; ++y)
		for (int x = 0; x < w; ++x) {
			const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / ht;
			const double cu = u - 0.5, cv_ = v - 0.5, r = std::hypot(cu, cv_) * 2;
			rgb c{0, 0, 0};
			bool hole = false;
			switch (style) {
			case bitmap_style::rock: {
				// Four noise cells across the bitmap with a period of 4 make opposite edges meet,
				// so the texture tiles. The cracks do the same with 6 and 6; they are drawn where
				// a second noise passes close to 0.5, which traces thin lines.
				const double n = fbm(u * 4, v * 4, h, 5, 4);
				const double cracks = std::abs(value_noise(u * 6, v * 6, h + 7, 6) - 0.5) < 0.03 ? 0.5 : 1.0;
				c = base * ((0.35 + 0.75 * n) * cracks);
				break;
			}
			case bitmap_style::panel: {
				const double seam = (x % (w / 2) == 0 || y % (ht / 2) == 0) ? 0.45 : 1.0;
				// A rivet sits 3 pixels in from the seams of each quarter. Squared distances below
				// 3 cover a block of 3 by 3 pixels. Width and height must be at least 2, since
				// half of each is used as a divisor.
				const bool rivet = ((x % (w / 2)) - 3) * ((x % (w / 2)) - 3) + ((y % (ht / 2)) - 3) * ((y % (ht / 2)) - 3) < 3;
				const double n = fbm(u * 8, v * 8, h, 3, 8);
				c = rgb{0.42, 0.45, 0.50} * ((0.7 + 0.3 * n) * seam) + (rivet ? rgb{0.2, 0.2, 0.2} : rgb{0, 0, 0});
				break;
			}
			case bitmap_style::light: {
				// The pulse repeats every 8 frames, between half and full brightness.
				const double pulse = 0.75 + 0.25 * std::cos(phase * PI / 4);
				const bool lamp = std::abs(cu) < 0.3 && std::abs(cv_) < 0.18;
				const double n = fbm(u * 8, v * 8, h, 3, 8);
				c = lamp ? mix(rgb{1.0, 0.85, 0.4}, rgb{1, 1, 0.9}, 1 - r) * pulse : rgb{0.35, 0.37, 0.4} * (0.6 + 0.4 * n);
				break;
			}
			case bitmap_style::sprite: {
				// The burst grows with each frame, its radius going from 0.3 at frame 0 to 0.7 at
				// frame 5. Where its strength reaches 0 the pixel becomes a hole.
				const double size = 0.3 + 0.08 * phase;
				const double spikes = 0.8 + 0.2 * std::cos(std::atan2(cv_, cu) * 7 + phase);
				const double k = std::max(0.0, 1 - r / (size * spikes));
				hole = k <= 0;
				c = mix(rgb{0.9, 0.2, 0.05}, rgb{1, 0.95, 0.6}, k);
				break;
			}
			case bitmap_style::glow: {
				hole = r >= 1;
				c = mix(rgb{0.2, 0.4, 1.0}, rgb{0.9, 0.95, 1}, std::max(0.0, 1 - r));
				break;
			}
			case bitmap_style::icon: {
				const bool shape = std::abs(cu) + std::abs(cv_) < 0.35;
				c = shape ? mix(rgb{0.2, 0.9, 0.3}, rgb{0.9, 0.9, 0.2}, v) : rgb{0.05, 0.08, 0.1};
				break;
			}
			case bitmap_style::hull: {
				const double n = fbm(u * 6, v * 6, h, 4, 6);
				const bool stripe = std::abs(v - 0.7) < 0.06;
				c = stripe ? rgb{0.8, 0.45, 0.1} : rgb{0.5, 0.52, 0.56} * (0.6 + 0.4 * n);
				break;
			}
			case bitmap_style::cockpit: {
				// By cockpit mode: the full cockpit sees through its upper two thirds, the
				// rear-view cockpit through a window in its top middle; the status bar is a
				// solid bar with a bright top edge.
				bool window = false;
				if (cockpit_mode == 0)
					window = y < ht * 2 / 3;
				else if (cockpit_mode == 1)
					window = x >= w / 4 && x < w * 3 / 4 && y >= ht / 20 && y < ht * 2 / 5;
				// The weapon windows change only the colour, not this mark. In 200-row art the
				// upper window ends before row 133 and the panes start at row 148, so their glass
				// stays opaque.
				hole = window;
				const double n = fbm(u * 10, v * 10, h, 3);
				c = cockpit_mode == 2 && y < std::max(2, ht / 25) ? rgb{0.75, 0.78, 0.82} : rgb{0.22, 0.24, 0.28} * (0.7 + 0.3 * n);
				// The weapon windows are tinted glass in a bright frame, a little larger than
				// the boxes the gauges draw into, so that the holes cut in them show.
				if (const int pane = weapon_pane(cockpit_mode, w, x, y); pane == 2)
					c = rgb{0.62, 0.64, 0.70};
				else if (pane == 1)
					c = mix(rgb{0.08, 0.28, 0.34}, rgb{0.16, 0.42, 0.46}, v);
				break;
			}
			}
			cv.at(x, y) = c;
			clear[static_cast<std::size_t>(y * w + x)] = hole;
		}
}

// Sounds: a few recipes, chosen and tuned by the name.
// `step` scales the noise filters to the sample rate.
double synth(uint32_t h, double t, double length, double step, random_bits &noise, double &low)
{
	const double left = 1 - t / length;
	// Rises to full volume within 5 milliseconds to avoid a click, then falls with the square of
	// the time left and ends at 0.
	const double env = std::min(1.0, t * 200) * left * left;
	const double f0 = 200 + (h >> 8) % 900;
	switch (h % 5) {
	case 0:  // a falling zap
		return env * (std::fmod(t * f0 * (1.5 - t / length), 1.0) < 0.5 ? 0.6 : -0.6);
	case 1:  // a rumble
		// A low-pass filter: `low` moves part of the way to each new random value. A larger `step`
		// at a lower sample rate keeps the tone similar, and the limit of 1 stops it from
		// overshooting.
		low += (noise.unit() * 2 - 1 - low) * std::min(1.0, 0.08 * step);
		return env * low * 2.5;
	case 2:  // two bright notes
		return env * 0.5 * std::sin(2 * PI * f0 * (t < length / 2 ? 1.0 : 1.5) * t);
	case 3:  // a hum
		return std::min(1.0, t * 50) * std::min(1.0, (length - t) * 50) * 0.4 *
		       (std::sin(2 * PI * 80 * t) + 0.5 * std::sin(2 * PI * 160 * t));
	default:  // a rising sweep of noise
		low += (noise.unit() * 2 - 1 - low) * std::min(1.0, (0.05 + 0.4 * t / length) * step);
		return env * low * 1.5;
	}
}

} // namespace

palette_colors demo_default_palette()
{
	return ramp_palette({rgb{0.25, 0.45, 1.0}, {0.10, 0.85, 0.80}, {0.25, 1.0, 0.25}, {1.0, 0.72, 0.15}, {1.0, 0.18, 0.12},
	                     {0.65, 0.30, 1.0}, {0.75, 0.42, 0.25}});
}

palette_colors demo_level_palette()
{
	return ramp_palette({rgb{0.62, 0.45, 0.32}, {0.45, 0.50, 0.58}, {0.45, 0.60, 0.30}, {1.0, 0.70, 0.20}, {1.0, 0.20, 0.10},
	                     {0.30, 0.50, 1.0}, {0.20, 0.80, 0.75}});
}

palette_colors demo_credits_palette()
{
	return ramp_palette({rgb{0.20, 0.30, 1.0}, {0.35, 0.55, 1.0}, {0.10, 0.70, 0.90}, {0.60, 0.70, 1.0}, {1.0, 0.80, 0.30},
	                     {0.50, 0.40, 0.90}, {0.80, 0.80, 0.90}});
}

// Paints in full colour first and reduces to palette indices at the end. Matching uses the
// manifest's 6-bit palette, while the picture carries the same colours widened to 8 bits.
pcx_picture demo_picture_image(const demo_manifest &m, const demo_picture &picture)
{
	canvas cv(picture.width, picture.height);
	switch (picture.kind) {
	case demo_picture_kind::menu:
		paint_menu(cv);
		break;
	case demo_picture_kind::title:
		paint_title(cv);
		break;
	case demo_picture_kind::logo:
		paint_logo(cv);
		break;
	case demo_picture_kind::box:
		paint_box(cv);
		break;
	}
	pcx_picture out;
	out.width = cv.w;
	out.height = cv.h;
	out.palette = eight_bit(m.default_palette);
	palette_matcher match(m.default_palette);
	out.pixels.resize(cv.px.size());
	for (int y = 0; y < cv.h; ++y)
		for (int x = 0; x < cv.w; ++x)
			out.pixels[static_cast<std::size_t>(y * cv.w + x)] = match.dithered(cv.at(x, y), x, y);
	return out;
}

pig_bitmap demo_bitmap_pixels(const demo_manifest &m, const demo_bitmap &bitmap)
{
	const uint32_t h = name_hash(bitmap.name);
	canvas cv(bitmap.width, bitmap.height);
	std::vector<bool> clear(cv.px.size());
	// Cockpit pictures are named by their mode's digit last.
	const int cockpit_mode = bitmap.name.empty() ? -1 : bitmap.name.back() - '0';
	// Gauges are named by their number last.
	if (bitmap.name.rfind("gauge", 0) == 0 && bitmap.name.size() >= 2)
		paint_gauge(cv, std::stoi(bitmap.name.substr(bitmap.name.size() - 2)), clear);
	else
		paint_bitmap(cv, style_of(bitmap.name, h), h, bitmap.frame, clear, cockpit_mode);

	pig_bitmap out;
	out.name = bitmap.name;
	out.frame = bitmap.frame;
	out.width = bitmap.width;
	out.height = bitmap.height;
	palette_matcher match(m.level_palette);
	out.pixels.resize(cv.px.size());
	rgb sum{0, 0, 0};
	int opaque = 0;
	for (int y = 0; y < cv.h; ++y)
		for (int x = 0; x < cv.w; ++x) {
			const std::size_t i = static_cast<std::size_t>(y * cv.w + x);
			if (clear[i]) {
				// Holes take the see-through index and stay out of the average colour, which would
				// otherwise be pulled towards whatever was painted beneath them.
				out.pixels[i] = 255;
				continue;
			}
			out.pixels[i] = match.dithered(cv.px[i], x, y);
			sum = sum + cv.px[i];
			++opaque;
		}
	if (opaque < static_cast<int>(cv.px.size()))
		out.flags |= 1;  // see-through
	if (opaque) {
		// Averages the opaque pixels and scales to the palette's 0..63 in one step. A bitmap made
		// only of holes skips this, as the count would be a zero divisor.
		const rgb avg = sum * (63.0 / opaque);
		out.avg_color = match.nearest(static_cast<int>(avg.r), static_cast<int>(avg.g), static_cast<int>(avg.b));
	}
	// A coded row may take two bytes a pixel: wide bitmaps need the 16-bit row sizes.
	out.coding = bitmap.width * 2 + 1 > 255 ? pig_coding::rle_big : pig_coding::rle;
	return out;
}

std::vector<uint8_t> demo_sound_samples(const demo_sound &sound, int rate)
{
	const uint32_t h = name_hash(sound.name);
	// The name picks a length from 0.12 to 0.71 seconds. The noise is seeded by the name too, so a
	// sound comes out the same on each run.
	const double length = 0.12 + ((h >> 4) % 60) / 100.0;
	const int n = static_cast<int>(length * rate);
	std::vector<uint8_t> out(static_cast<std::size_t>(n));
	random_bits noise(h);
	double low = 0;
	for (int i = 0; i < n; ++i) {
		const double v = synth(h, static_cast<double>(i) / rate, length, static_cast<double>(DEMO_SOUND_RATE) / rate, noise, low);
		// Samples are unsigned with silence at 128, and a value of 0.5 gives 183. The clamp
		// catches peaks of the amplified noise and keeps 0 out of the data.
		out[static_cast<std::size_t>(i)] = static_cast<uint8_t>(std::clamp(128 + static_cast<int>(std::lround(v * 110)), 1, 255));
	}
	return out;
}

} // namespace qtools
