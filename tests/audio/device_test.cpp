// Both back ends on SDL's real audio device: tp_sound_device plays a script under the disk driver,
// which writes the mix in the back end's own format (plain: unsigned 8-bit at 22050 Hz; library:
// signed 16-bit at 44100 Hz; both stereo). The captures show each sound by its pitch and its
// left and right levels, and silence after a stop and after a close and a new open. Where a
// sound lands in a capture varies between runs, so the captures are cut at their silences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using frame = std::array<int, 2>;  // left, right; 0 is silence

std::vector<frame> read_capture(const std::string &bytes, bool plain)
{
	std::vector<frame> out;
	if (plain) {
		for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
			out.push_back({static_cast<uint8_t>(bytes[i]) - 128, static_cast<uint8_t>(bytes[i + 1]) - 128});
	} else {
		for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
			int16_t v[2];
			std::memcpy(v, bytes.data() + i, 4);
			out.push_back({v[0], v[1]});
		}
	}
	return out;
}

struct segment {
	std::size_t first = 0, count = 0;  // frames
	int left = 0, right = 0;           // the most common magnitude of each side
	double half_period = 0;            // frames between sign changes of the louder side
	std::size_t silence_before = 0;
};

// Sounding stretches, cut where both sides are silent for more than `gap` frames.
std::vector<segment> segments(const std::vector<frame> &frames, std::size_t gap = 200)
{
	std::vector<segment> out;
	std::size_t last = 0;
	bool open = false;
	auto close = [&](std::size_t end) {
		segment &s = out.back();
		s.count = end - s.first + 1;
		for (int side = 0; side < 2; ++side) {
			std::map<int, std::size_t> seen;
			for (std::size_t i = s.first; i <= end; ++i)
				++seen[std::abs(frames[i][side])];
			(side ? s.right : s.left) = std::max_element(seen.begin(), seen.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
		}
		const int side = s.left >= s.right ? 0 : 1;
		int changes = 0;
		for (std::size_t i = s.first + 1; i <= end; ++i)
			changes += (frames[i][side] > 0) != (frames[i - 1][side] > 0);
		s.half_period = changes ? static_cast<double>(s.count) / changes : 0;
	};
	for (std::size_t i = 0; i < frames.size(); ++i) {
		if (!frames[i][0] && !frames[i][1])
			continue;
		if (open && i - last > gap) {
			close(last);
			open = false;
		}
		if (!open) {
			out.push_back({});
			out.back().first = i;
			out.back().silence_before = i - (out.size() > 1 ? out[out.size() - 2].first + out[out.size() - 2].count : 0);
			open = true;
		}
		last = i;
	}
	if (open)
		close(last);
	return out;
}

// Numbered tones 3, 9, 20 and 30 (half-periods of 5, 11, 22 and 32 samples), each looping for a
// while and stopped, at pans centre, left and right, then above 1.0, then at half volume moved to
// 1.0 and full left while it plays, then at half the effects volume; one left playing over a
// close, a new open with nothing playing, one more sound.
const char *const script = R"(tone 3 6000
tone 9 6000
tone 20 6000
tone 30 6000
startup
start 3 0x10000 0x8000 1
wait 3000
stop last
wait 2000
start 9 0x10000 0 1
wait 3000
stop last
wait 2000
start 20 0x10000 0xFFFF 1
wait 3000
stop last
wait 2000
start 30 0x20000 0x8000 1
wait 3000
stop last
wait 2000
lock
start 9 0x8000 0x8000 1
chanvol last 0x10000
chanpan last 0
unlock
wait 3000
stop last
wait 2000
volume 0x4000
start 3 0x10000 0x8000 1
wait 3000
stopall
wait 2000
volume 0x8000
start 3 0x10000 0x8000 1
wait 1000
close
capture after.raw
init
wait 3000
start 9 0x10000 0x8000 1
wait 2000
stop last
wait 1000
close
)";

struct level {
	int tone, left, right;
};

struct device_case {
	const char *name;
	std::vector<std::string> options;
	bool plain;
	int rate_ratio;  // output frames per stored sample
	const char *log;
	std::vector<level> before, after;  // the sounds of the two captures, in order
};

void PrintTo(const device_case &c, std::ostream *os)
{
	*os << c.name;
}

// SDL_mixer's level for a 16384 step at library panning side `pan`, distance `distance` and
// channel volume `volume`.
int library_level(int pan, int distance, int volume)
{
	const int scaled = static_cast<int>(16384.0f * (static_cast<float>(pan) / 255.0f) * (static_cast<float>(255 - distance) / 255.0f));
	return scaled * volume / 128;
}

// The plain mixer: a 64 step at volume × effects volume, falling off on one side with the pan.
// The library: pan 0x8000 is panning 127 left and 128 right, 0 is 255 and 0, 0xFFFF 0 and 255;
// volume 1.0 at the full effects volume is distance 127, above 1.0 distance 0, and so is a
// channel volume of 1.0 set later; effects 0x4000 is channel volume 64 and, for a sound of 1.0,
// distance 191.
const device_case device_cases[] = {
	{"plain", {"-nosdlmixer"}, true, 1, "Using plain old SDL audio\n",
	 {{3, 32, 32}, {9, 32, 0}, {20, 0, 32}, {30, 64, 64}, {9, 32, 0}, {3, 16, 16}, {3, 32, 32}},
	 {{9, 32, 32}}},
	{"library", {}, false, 2, "Using SDL_mixer library\n",
	 {{3, library_level(127, 127, 128), library_level(128, 127, 128)},
	  {9, library_level(255, 127, 128), 0},
	  {20, 0, library_level(255, 127, 128)},
	  {30, library_level(127, 0, 128), library_level(128, 0, 128)},
	  {9, library_level(255, 0, 128), 0},
	  {3, library_level(127, 191, 64), library_level(128, 191, 64)},
	  {3, library_level(127, 127, 128), library_level(128, 127, 128)}},
	 {{9, library_level(127, 127, 128), library_level(128, 127, 128)}}},
};

class device_run : public ::testing::Test {
protected:
	harness::run_result play(const std::string &script_text, const std::vector<std::string> &options)
	{
		box_.write_file("script.txt", script_text);
		std::vector<std::string> args = {"script.txt"};
		args.insert(args.end(), options.begin(), options.end());
		harness::run_options run;
		run.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", box_.path("before.raw")}, {"SDL_DISKAUDIODELAY", "0"}};
		run.timeout_seconds = 60;
		harness::process p(box_.dir(), harness::build_dir() + "/tests/programs/tp_sound_device", args, run);
		return p.wait();
	}
	harness::sandbox box_{"sound-device"};
};

class device : public device_run, public ::testing::WithParamInterface<device_case> {};

void expect_sounds(const std::vector<segment> &got, const std::vector<level> &want, const device_case &c,
                   const char *capture)
{
	ASSERT_EQ(got.size(), want.size()) << capture;
	const int tolerance = c.plain ? 0 : 2;
	for (std::size_t i = 0; i < want.size(); ++i) {
		SCOPED_TRACE(std::string(capture) + " sound " + std::to_string(i) + ", tone " + std::to_string(want[i].tone));
		const double half = (want[i].tone + 2) * c.rate_ratio;
		EXPECT_NEAR(got[i].half_period, half, half * 0.03);
		EXPECT_NEAR(got[i].left, want[i].left, tolerance);
		EXPECT_NEAR(got[i].right, want[i].right, tolerance);
		EXPECT_GE(got[i].count, 2000u * c.rate_ratio / 2) << "it played while the script waited";
	}
}

TEST_P(device, CaptureShowsEachSoundAndTheSilences)
{
	const device_case &c = GetParam();
	const harness::run_result r = play(script, c.options);
	ASSERT_EQ(r.status, 0) << r.describe();
	EXPECT_NE(r.out.find(c.log), std::string::npos) << r.out;

	const std::vector<segment> before = segments(read_capture(box_.read_file("before.raw"), c.plain));
	const std::vector<segment> after = segments(read_capture(box_.read_file("after.raw"), c.plain));
	expect_sounds(before, c.before, c, "before the close");
	expect_sounds(after, c.after, c, "after the new open");
	// The script waited 2000 frames after each stop, 3000 after the new open before its sound,
	// and the sound left over the close did not come back.
	for (std::size_t i = 1; i < before.size(); ++i)
		EXPECT_GE(before[i].silence_before, 1900u) << "before sound " << i;
	ASSERT_FALSE(after.empty());
	EXPECT_GE(after[0].silence_before, 2900u);
	const std::size_t end = after.back().first + after.back().count;
	EXPECT_GE(read_capture(box_.read_file("after.raw"), c.plain).size() - end, 900u) << "silence after the stop";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, device, ::testing::ValuesIn(device_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(device_run, LibrarySixtyFifthLoopingStartGivesMinusOne)
{
	const harness::run_result r = play("tone 3 4000\nstartup\nrepeat 65 start 3 0x10000 0x8000 1\nstopall\nclose\n", {});
	ASSERT_EQ(r.status, 0) << r.describe();
	std::string want;
	for (int i = 0; i < 64; ++i)
		want += "start 3 -> " + std::to_string(i) + "\n";
	want += "start 3 -> -1\n";
	EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
}

TEST_F(device_run, WithNoSoundNothingOpensAndEveryStartGivesMinusOne)
{
	for (const auto &options : {std::vector<std::string>{"-nosound"}, std::vector<std::string>{"-nosound", "-nosdlmixer"}}) {
		const harness::run_result r = play("tone 3 4000\nstartup\nstart 3 0x10000 0x8000 0\nstart 3 0x20000 0 1\nwait 1000\n", options);
		ASSERT_EQ(r.status, 0) << r.describe();
		EXPECT_NE(r.out.find("start 3 -> -1\nstart 3 -> -1\n"), std::string::npos) << r.out;
		EXPECT_FALSE(box_.exists("before.raw")) << "the device was opened";
	}
}

} // namespace
