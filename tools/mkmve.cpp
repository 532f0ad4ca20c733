// mkmve [options] OUT.mve: writes a movie of our own writer and its manifest beside it
// (OUT.manifest). Without --coverage the movie is lossless, of a scene of squares moving over
// stripes.
//   --coverage N   N frames whose blocks go through every encoding and layout
//   --frames N     frames of the scene (default 30)
//   --size WxH     frame size, a multiple of 16 by a multiple of 8 (default 320x200)
//   --16           16-bit pixels
//   --seed S       the coverage movie's seed (default 1)
//   --sound        DPCM-compressed stereo sound at 22050 Hz, a tone per frame
//   --odd          the container's odd cases
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "mve_writer.h"

namespace {

qtools::mve_picture scene(int w, int h, int f, bool sixteen)
{
	qtools::mve_picture p{w, h, std::vector<uint16_t>(static_cast<std::size_t>(w) * h)};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			int c = 1 + (y / 8) % 4;
			for (int k = 0; k < 3; ++k) {
				const int sx = (k * w / 3 + f * (k + 2)) % w, sy = (k * h / 4 + f * (3 - k)) % h;
				if (x >= sx && x < sx + 24 && y >= sy && y < sy + 24)
					c = 40 + k * 40 + (x - sx) / 6;
			}
			p.pixels[static_cast<std::size_t>(y) * w + x] =
				static_cast<uint16_t>(sixteen ? ((c * 2749) & 0x7FFF) : c);
		}
	return p;
}

std::vector<uint8_t> palette()
{
	std::vector<uint8_t> p(768);
	for (int i = 0; i < 256; ++i) {
		p[i * 3] = static_cast<uint8_t>((i * 5) % 64);
		p[i * 3 + 1] = static_cast<uint8_t>((i * 3) % 64);
		p[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
	}
	return p;
}

int usage()
{
	std::fprintf(stderr, "usage: mkmve [--coverage N] [--frames N] [--size WxH] [--16] [--seed S] [--sound] [--odd] OUT.mve\n");
	return 2;
}

} // namespace

int main(int argc, char **argv)
{
	qtools::mve_movie m;
	m.width = 320;
	m.height = 200;
	int frames = 30;
	bool sound = false;
	std::string out;
	for (int i = 1; i < argc; ++i) {
		const std::string a = argv[i];
		auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
		if (a == "--coverage") {
			const char *v = value();
			if (!v)
				return usage();
			m.mode = qtools::mve_encoding_mode::coverage;
			m.coverage_frames = std::atoi(v);
		} else if (a == "--frames") {
			const char *v = value();
			if (!v)
				return usage();
			frames = std::atoi(v);
		} else if (a == "--size") {
			const char *v = value();
			if (!v || std::sscanf(v, "%dx%d", &m.width, &m.height) != 2)
				return usage();
		} else if (a == "--16") {
			m.truecolor = true;
		} else if (a == "--seed") {
			const char *v = value();
			if (!v)
				return usage();
			m.seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
		} else if (a == "--sound") {
			sound = true;
		} else if (a == "--odd") {
			m.odd_cases = true;
		} else if (out.empty() && a[0] != '-') {
			out = a;
		} else {
			return usage();
		}
	}
	if (out.empty() || frames < 0)
		return usage();
	m.palette = palette();
	const int count = m.mode == qtools::mve_encoding_mode::lossless ? frames : m.coverage_frames;
	if (m.mode == qtools::mve_encoding_mode::lossless)
		for (int f = 0; f < frames && m.width > 0 && m.height > 0; ++f)
			m.frames.push_back(scene(m.width, m.height, f, m.truecolor));
	if (sound) {
		m.audio = qtools::mve_audio_spec{};
		for (int f = 0; f < count; ++f) {
			qtools::mve_audio_frame af;
			for (int i = 0; i < 2 * 1470; ++i)
				af.samples.push_back(static_cast<int16_t>(3000 * std::sin((f * 1470 + i / 2) * 0.05 * (1 + f % 4))));
			m.audio_frames.push_back(af);
		}
	}
	try {
		const qtools::mve_written w = qtools::write_mve(m);
		std::ofstream movie(out, std::ios::binary);
		movie << w.bytes;
		std::string base = out;
		if (const std::size_t dot = base.rfind('.'); dot != std::string::npos && base.find('/', dot) == std::string::npos)
			base.erase(dot);
		std::ofstream manifest(base + ".manifest", std::ios::binary);
		const std::size_t slash = out.rfind('/');
		manifest << qtools::mve_manifest(slash == std::string::npos ? out : out.substr(slash + 1), m, w);
		if (!movie || !manifest) {
			std::fprintf(stderr, "mkmve: cannot write %s\n", out.c_str());
			return 1;
		}
	} catch (const std::invalid_argument &e) {
		std::fprintf(stderr, "mkmve: %s\n", e.what());
		return 1;
	}
	return 0;
}
