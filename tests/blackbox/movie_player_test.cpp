// A whole movie as the game plays it (tp_movie_player), under a private X server and SDL's disk
// audio driver: the frames it shows, the sound that reaches the device (the decoded stream,
// converted to the device's format), Escape, "-nomovies", and a screenshot of a frame kept as a
// PNG for a person to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "mve_writer.h"

namespace {

using namespace std::chrono_literals;

constexpr int FRAMES = 40, SOUND_FRAMES = 37, RATE = 22050;

// 320 x 200 frames, the left half red, the right half green with a square that moves; a chord
// that never touches zero, so that a capture's silent stretches can be told from the movie.
qtools::mve_movie test_movie()
{
	qtools::mve_movie m;
	m.width = 320;
	m.height = 200;
	m.palette.assign(768, 0);
	m.palette[10 * 3] = 63;
	m.palette[20 * 3 + 1] = 63;
	m.palette[30 * 3 + 2] = 63;
	for (int f = 0; f < FRAMES; ++f) {
		qtools::mve_picture p{320, 200, std::vector<uint16_t>(320 * 200)};
		for (int y = 0; y < 200; ++y)
			for (int x = 0; x < 320; ++x) {
				uint16_t c = x < 160 ? 10 : 20;
				if (x >= 170 + 3 * f && x < 190 + 3 * f && y >= 80 && y < 100)
					c = 30;
				p.pixels[static_cast<std::size_t>(y) * 320 + x] = c;
			}
		m.frames.push_back(p);
	}
	m.audio = qtools::mve_audio_spec{RATE, true, true, true};
	for (int f = 0; f < SOUND_FRAMES; ++f) {
		qtools::mve_audio_frame a;
		for (int i = 0; i < RATE / 15; ++i)
			for (int ch = 0; ch < 2; ++ch) {
				const double s = std::sin((f * (RATE / 15) + i) * (ch ? 0.031 : 0.047));
				a.samples.push_back(static_cast<int16_t>(s >= 0 ? 900 + 3000 * s : -900 + 3000 * s));
			}
		m.audio_frames.push_back(a);
	}
	return m;
}

std::vector<int16_t> samples_of(const std::string &bytes)
{
	std::vector<int16_t> s(bytes.size() / 2);
	std::memcpy(s.data(), bytes.data(), s.size() * 2);
	return s;
}

std::vector<int16_t> without_zeros(std::vector<int16_t> s)
{
	s.erase(std::remove(s.begin(), s.end(), 0), s.end());
	return s;
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

bool has_line(const std::string &text, const std::string &line)
{
	for (const std::string &l : lines_of(text))
		if (l == line)
			return true;
	return false;
}

class movie_program : public ::testing::Test {
protected:
	harness::xvfb x;
	harness::sandbox box{"movie"};
	qtools::mve_written written = qtools::write_mve(test_movie());

	void SetUp() override { box.write_file("test.mve", written.bytes); }

	harness::run_options options() const
	{
		harness::run_options o;
		o.display = x.display();
		o.timeout_seconds = 60;
		o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", box.path("sound.raw")}, {"SDL_DISKAUDIODELAY", "0"}};
		return o;
	}

	std::unique_ptr<harness::process> start(const std::vector<std::string> &args) const
	{
		std::vector<std::string> argv = {"test.mve"};
		argv.insert(argv.end(), args.begin(), args.end());
		return std::make_unique<harness::process>(box.dir(), harness::build_dir() + "/tests/programs/tp_movie_player",
		                                          argv, options());
	}

	int xdo(const std::vector<std::string> &args, std::string *out = nullptr) const
	{
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string o;
		const int status = harness::run_command(argv, &o, {{"DISPLAY", x.display()}}, 20);
		if (out)
			*out = o;
		return status;
	}

	// Focuses the program's window once the movie shows.
	void focus(harness::process &p) const
	{
		std::string out;
		ASSERT_EQ(xdo({"search", "--sync", "--onlyvisible", "--pid", std::to_string(p.pid())}, &out), 0) << out;
		ASSERT_EQ(xdo({"windowfocus", "--sync", out.substr(0, out.find('\n'))}), 0);
	}

	// The decoded sound of the movie as a device of that format plays it.
	std::vector<int16_t> expected_sound(Uint16 format, int channels, int rate) const
	{
		std::vector<int16_t> out;
		for (const std::vector<uint8_t> &buffer : written.audio) {
			SDL_AudioCVT cvt;
			EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, 2, RATE, format, static_cast<Uint8>(channels), rate), 0);
			std::vector<uint8_t> bytes(buffer.size() * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
			std::copy(buffer.begin(), buffer.end(), bytes.begin());
			int len = static_cast<int>(buffer.size());
			if (cvt.needed) {
				cvt.buf = bytes.data();
				cvt.len = len;
				EXPECT_EQ(SDL_ConvertAudio(&cvt), 0);
				len = cvt.len_cvt;
			}
			const std::vector<int16_t> s = samples_of(std::string(bytes.begin(), bytes.begin() + len));
			out.insert(out.end(), s.begin(), s.end());
		}
		return out;
	}
};

// The sound reaches the device as the decoded stream in the device's format; stretches where
// the device had nothing of the movie are silent, and nothing else is.
TEST_F(movie_program, ThroughTheMixerTheMoviePlaysOutWithItsSound)
{
	const std::vector<int16_t> want = expected_sound(AUDIO_S16SYS, 2, 44100);
	ASSERT_EQ(std::count(want.begin(), want.end(), 0), 0) << "the decoded sound touches zero";
	ASSERT_EQ(want.size(), static_cast<std::size_t>(SOUND_FRAMES * (RATE / 15) * 2 * 2));
	const harness::run_result r = start({"-debug"})->wait();
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_TRUE(has_line(r.out, "result 1")) << r.out;
	EXPECT_TRUE(has_line(r.out, "Movie <test.mve>: 40 frames shown")) << r.out;
	EXPECT_EQ(without_zeros(samples_of(box.read_file("sound.raw"))), want);
}

TEST_F(movie_program, WithoutTheMixerTheMovieOpensTheDeviceInItsOwnFormat)
{
	const std::vector<int16_t> want = expected_sound(AUDIO_S16LSB, 2, RATE);
	const harness::run_result r = start({"-debug", "-nosdlmixer"})->wait();
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_TRUE(has_line(r.out, "result 1")) << r.out;
	EXPECT_TRUE(has_line(r.out, "Movie <test.mve>: 40 frames shown")) << r.out;
	EXPECT_TRUE(has_line(r.out, "   success")) << r.out;
	EXPECT_EQ(without_zeros(samples_of(box.read_file("sound.raw"))), want);
	// The game's own device opened again after the movie.
	EXPECT_TRUE(box.exists("sound.raw.after"));
}

TEST_F(movie_program, EscapeAbortsAndAScreenshotShowsTheFrame)
{
	std::unique_ptr<harness::process> p = start({"-debug"});
	focus(*p);
	ASSERT_EQ(xdo({"key", "Print"}), 0);
	ASSERT_TRUE(harness::wait_until([&] { return box.exists("screenshots/scrn0000.tga"); }, 30s))
	    << "no screenshot written";
	ASSERT_EQ(xdo({"key", "Escape"}), 0);
	const harness::run_result r = p->wait();
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_TRUE(has_line(r.out, "result 2")) << r.out;

	// The frame fills the width, 400 rows high in the middle: red on the left, green on the right.
	const std::string tga = box.read_file("screenshots/scrn0000.tga");
	ASSERT_EQ(tga.size(), 18u + 640 * 480 * 3);
	auto at = [&](int x, int y) {
		const std::size_t i = 18 + (static_cast<std::size_t>(479 - y) * 640 + x) * 3;
		return std::vector<int>{static_cast<uint8_t>(tga[i + 2]), static_cast<uint8_t>(tga[i + 1]),
		                        static_cast<uint8_t>(tga[i])};
	};
	EXPECT_EQ(at(100, 240), (std::vector<int>{252, 0, 0}));
	EXPECT_EQ(at(600, 420), (std::vector<int>{0, 252, 0}));
	EXPECT_EQ(at(320, 20), (std::vector<int>{0, 0, 0}));
	const std::string dir = harness::build_dir() + "/test-output/";
	std::filesystem::create_directories(dir);
	EXPECT_EQ(harness::run_command({"convert", box.path("screenshots/scrn0000.tga"), "-auto-orient", dir + "movie_frame.png"}), 0);
}

TEST_F(movie_program, NoMoviesPlaysNothing)
{
	const harness::run_result r = start({"-nomovies"})->wait();
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_TRUE(has_line(r.out, "result 0")) << r.out;
	EXPECT_FALSE(has_line(r.out, "ready")) << r.out;
}

} // namespace
