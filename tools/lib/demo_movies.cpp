// The demonstration set's movies: a title movie of drifting stars behind a striped bar that
// slides in, with a soft chord and two subtitles, and a small spinning bar for the briefings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demodata.h"
#include "mve_writer.h"

namespace qtools {

namespace {

constexpr double PI = 3.14159265358979323846;

// The default palette's ramps: 1 to 31 grey, then seven hues of 31 steps from 32 on.
constexpr int GREY = 1;
constexpr int HUE = 32;

std::vector<uint8_t> default_palette_bytes()
{
	const palette_colors p = demo_default_palette();
	return std::vector<uint8_t>(p.begin(), p.end());
}

// x is the column at frame 0; speed runs from 1 to 4 and sets both how far the star drifts and
// which grey it takes.
struct star {
	int x, y, speed;
};

// Draws positions and speeds from a small generator with a fixed seed, so each run gets the same
// field. The three draws sit in a braced initializer, which C++ evaluates left to right, so x, y
// and speed take successive values in that order.
std::vector<star> stars(int count, int w, int h)
{
	std::vector<star> out;
	uint32_t seed = 12345;
	auto next = [&] {
		seed = seed * 1103515245u + 12345u;
		// The low bits of a generator that wraps at a power of two repeat after short periods, so
		// the lowest eight are dropped.
		return (seed >> 8) & 0xFFFF;
	};
	for (int i = 0; i < count; ++i)
		out.push_back({static_cast<int>(next() % static_cast<unsigned>(w)),
		               static_cast<int>(next() % static_cast<unsigned>(h)), 1 + static_cast<int>(next() % 4)});
	return out;
}

mve_picture intro_frame(int f)
{
	constexpr int W = 640, H = 480;
	mve_picture p{W, H, std::vector<uint16_t>(W * H, 0)};
	auto put = [&](int x, int y, int c) {
		if (x >= 0 && y >= 0 && x < W && y < H)
			p.pixels[static_cast<std::size_t>(y) * W + x] = static_cast<uint16_t>(c);
	};
	// Built on the first call and shared by the later frames, so a star keeps its row and speed
	// from one frame to the next.
	static const std::vector<star> field = stars(90, W, H);
	for (const star &s : field) {
		// A star moves left by 3 * speed pixels a frame and comes back at the right edge. In C++
		// the remainder of a negative number is negative, hence the + W: x 10, speed 4 and frame 5
		// give -50, which becomes 590.
		const int x = ((s.x - s.speed * f * 3) % W + W) % W;
		// Speed 1 gives grey 13 and speed 4 gives 31, the last of the grey ramp.
		for (int dy = 0; dy < 2; ++dy)
			for (int dx = 0; dx < 2; ++dx)
				put(x + dx, s.y + dy, GREY + 6 * s.speed + 6);
	}
	// The bar: 384 x 48, sliding in from the right over the first 16 frames, in stripes of two
	// shades of the first hue.
	const int left = 128 + std::max(0, 16 - f) * 32;
	// Drawn after the stars so that the bar covers them. The stripes are four rows high, starting
	// with the +26 shade, since 216 / 4 = 54 is even.
	for (int y = 216; y < 264; ++y)
		for (int x = left; x < left + 384; ++x)
			put(x, y, HUE + ((y / 4) % 2 ? 20 : 26));
	return p;
}

// A soft chord of two tones, faded in and out, the right channel a fifth above the left.
std::vector<mve_audio_frame> intro_sound(int frames, int rate, double fps)
{
	// At 22050 and 15 frames a second this is 1470 sample pairs a frame; a fraction would be cut
	// off.
	const int per_frame = static_cast<int>(rate / fps);
	const int total = per_frame * frames;
	std::vector<mve_audio_frame> out;
	for (int f = 0; f < frames; ++f) {
		mve_audio_frame af;
		// i counts on from frame to frame instead of restarting, so the waves run through the
		// frame borders without a jump.
		for (int i = f * per_frame; i < (f + 1) * per_frame; ++i) {
			const double t = static_cast<double>(i) / rate;
			// Rises from 0 to 1 over the first 0.3 seconds (6615 sample pairs at 22050) and falls
			// the same way at the end.
			const double fade = std::min(1.0, std::min(i, total - i) / (0.3 * rate));
			const double left = std::sin(2 * PI * 220 * t) + 0.5 * std::sin(2 * PI * 277.2 * t);
			const double right = std::sin(2 * PI * 330 * t) + 0.5 * std::sin(2 * PI * 415.3 * t);
			// The samples alternate left, right. Two tones of weight 1 and 0.5 peak at 1.5 at
			// most, so the value stays within 6000 and fits 16 bits.
			af.samples.push_back(static_cast<int16_t>(std::lround(4000 * fade * left)));
			af.samples.push_back(static_cast<int16_t>(std::lround(4000 * fade * right)));
		}
		out.push_back(std::move(af));
	}
	return out;
}

mve_picture robot_frame(int f)
{
	constexpr int W = 160, H = 128;
	mve_picture p{W, H, std::vector<uint16_t>(W * H, 0)};
	// Each frame turns the bar by 15 degrees, so frame 24 would equal frame 0 and the 24 frames
	// loop without a jump.
	const double a = 2 * PI * f / 24;
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			// The half moves the point to the pixel's centre, so dx runs evenly from -79.5 to
			// 79.5.
			const double dx = x - W / 2.0 + 0.5, dy = y - H / 2.0 + 0.5;
			// Turning the offset by the angle gives its distance along and across the bar, so the
			// test for a 100 x 20 bar needs no slanted edges.
			const double along = dx * std::cos(a) + dy * std::sin(a);
			const double across = -dx * std::sin(a) + dy * std::cos(a);
			// along / 10 is cut towards zero to -4 to 4, so the colours are 166 to 174, inside the
			// fifth hue's ramp of 156 to 186.
			if (std::abs(along) < 50 && std::abs(across) < 10)
				p.pixels[static_cast<std::size_t>(y) * W + x] = static_cast<uint16_t>(HUE + 4 * 31 + 14 + static_cast<int>(along / 10));
		}
	return p;
}

} // namespace

std::vector<demo_movie> demo_movies()
{
	std::vector<demo_movie> out;

	demo_movie intro{DEMO_INTRO_LIBRARY, "intro.mve", {}};
	intro.movie.width = 640;
	intro.movie.height = 480;
	intro.movie.palette = default_palette_bytes();
	for (int f = 0; f < DEMO_INTRO_FRAMES; ++f)
		intro.movie.frames.push_back(intro_frame(f));
	intro.movie.audio = mve_audio_spec{22050, true, true, true};
	// The rate must be the one in the audio spec above, and the frame count the one of the
	// pictures.
	intro.movie.audio_frames = intro_sound(DEMO_INTRO_FRAMES, 22050, 15.0);
	out.push_back(std::move(intro));

	demo_movie robot{"robots-h.mvl", "rba.mve", {}};
	robot.movie.width = 160;
	robot.movie.height = 128;
	robot.movie.palette = default_palette_bytes();
	for (int f = 0; f < 24; ++f)
		robot.movie.frames.push_back(robot_frame(f));
	out.push_back(std::move(robot));
	return out;
}

std::string demo_intro_subtitles()
{
	return "; The title movie's subtitles: first frame, last frame, text.\n"
	       "0 20 A demonstration movie of our own\n"
	       "21 44 Written by the project's movie writer\n";
}

// Groups the movies by library name, in order of first appearance, so movies naming the same
// library share one file.
std::vector<demo_library> demo_movie_libraries(const std::vector<demo_movie> &movies)
{
	std::vector<demo_library> out;
	for (const demo_movie &m : movies) {
		auto lib = std::find_if(out.begin(), out.end(), [&](const demo_library &l) { return l.name == m.library; });
		if (lib == out.end()) {
			out.push_back({m.library, {}});
			// push_back may move the elements and make old iterators invalid, so the new entry is
			// looked up afresh.
			lib = out.end() - 1;
		}
		lib->files.push_back({m.name, write_mve(m.movie).bytes});
	}
	for (demo_library &lib : out)
		if (lib.name == DEMO_INTRO_LIBRARY)
			lib.files.push_back({"intro.tex", demo_intro_subtitles()});
	return out;
}

std::string demo_movie_manifest(const std::vector<demo_movie> &movies)
{
	std::string out;
	for (const demo_movie &m : movies)
		out += "movie " + m.library + " " + m.name + " " + std::to_string(m.movie.width) + "x" +
		       std::to_string(m.movie.height) + " " + std::to_string(m.movie.frames.size()) + " frames\n";
	out += std::string("subtitles ") + DEMO_INTRO_LIBRARY + " intro.tex\n";
	return out;
}

} // namespace qtools
