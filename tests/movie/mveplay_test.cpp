// The player: what each opcode sets up, frames and palettes handed to the sinks, frame pacing
// on a clock of the test's, and the sound ring with its DPCM decompression.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "le_bytes.h"
#include "movie/mveplay.h"
#include "mve_fixture.h"
#include "mve_writer.h"

namespace {

using mve_test::frames;
using mve_test::logged;
using mve_test::now;
using mve_test::sleeps;
using qtools::mve_segment;

// Builds whole movies out of opcode segments, plays them and compares what comes out: frames,
// palettes, sleeps, log lines and drained sound bytes. Small builders make the segments, which are
// grouped into chunks, turned into file bytes and handed to the fixture; stepping the movie then
// fills the shared lists of the test sinks. Time is a variable that tests move by hand, with the
// requested sleeps recorded beside it. Sound is queued while stepping and fetched by calling the
// audio callback directly, so a step has to come before a drain. Tests that play several movies
// end one before preparing the next.
std::string le16(int v)
{
	std::string s;
	qtools::put_le16(s, static_cast<uint32_t>(v));
	return s;
}

std::string le32(uint32_t v)
{
	std::string s;
	qtools::put_le32(s, v);
	return s;
}

// The frame delay in microseconds is the product of the two values: 66667 x 1 gives about 15
// frames a second.
mve_segment timer(uint32_t rate, int subdivision)
{
	return {2, 0, le32(rate) + le16(subdivision)};
}

// Sizes are stored in blocks of 8 pixels: 16 x 8 becomes 2 and 1. The last word selects 16-bit
// pixels.
mve_segment video_buffers(int w, int h, bool truecolor = false)
{
	return {5, 2, le16(w / 8) + le16(h / 8) + le16(1) + le16(truecolor)};
}

// 16-bit stereo compressed sound at 22050 Hz, or what the flags say.
mve_segment audio_setup(int flags = 7, int rate = 22050)
{
	return {3, 1, le16(0) + le16(flags) + le16(rate) + le32(0x10000)};
}

// Ends a frame: a step of the movie runs up to this segment, so it goes last in its chunk.
mve_segment show()
{
	return {7, 1, le16(0) + le16(0)};
}

// One frame of 16 x 8 pixels: both blocks in one colour.
std::vector<mve_segment> solid_frame(uint8_t colour)
{
	// The map byte 0xEE gives both blocks encoding 14, which fills a block with one colour byte.
	// The picture data starts after 14 bytes of header, so the colour follows twice, once for a
	// block. The map has to come before the picture that uses it.
	return {{15, 0, "\xEE"}, {17, 3, std::string(14, '\0') + std::string(2, static_cast<char>(colour))}, show()};
}

std::string movie_of(std::vector<std::vector<mve_segment>> chunks)
{
	return qtools::mve_file(chunks);
}

// A movie of n solid frames at the given timer.
std::string paced_movie(uint32_t rate, int subdivision, int n)
{
	// Timer and buffers get chunks of their own ahead of the frames, and opcode 0 closes the
	// movie, so that playing it out is a regular end.
	std::vector<std::vector<mve_segment>> chunks = {{timer(rate, subdivision)}, {video_buffers(16, 8)}};
	for (int i = 0; i < n; ++i)
		chunks.push_back(solid_frame(static_cast<uint8_t>(i)));
	chunks.push_back({{0, 0, {}}});
	return movie_of(chunks);
}

class MoviePlayer : public mve_test::player {};

TEST_F(MoviePlayer, FramesGoToTheSinkWithTheirPlaceAndSizes)
{
	ASSERT_TRUE(prepare(movie_of({{timer(66667, 1)},
	                              {video_buffers(16, 8), {10, 0, le16(320) + le16(200)}},
	                              solid_frame(3),
	                              solid_frame(9),
	                              {{0, 0, {}}}}),
	                    40, 30));
	EXPECT_EQ(play_out(), 2);
	ASSERT_EQ(frames.size(), 2u);
	// The frames are 8-bit, but the sink keeps pixels as 16-bit values: 128 palette indices of 9.
	EXPECT_EQ(frames[1].pixels, std::vector<uint16_t>(128, 9));
	EXPECT_EQ((std::vector<int>{frames[1].x, frames[1].y, frames[1].w, frames[1].h, frames[1].sw, frames[1].sh}),
	          (std::vector<int>{40, 30, 16, 8, 320, 200}));
	// The end of the movie is no damage.
	EXPECT_EQ(logged("Movie ended before its end: damaged or cut short"), 0);
}

TEST_F(MoviePlayer, FrameDelayIsRateTimesSubdivisionWithinAMillisecondAndASecond)
{
	// The products are held between 1000 and 1000000. The subdivision is signed: 1000 x -3 is
	// -3000 and ends at the lower bound, where 65533 would have reached the upper one. The rate is
	// unsigned: 4294967295 read as -1 would give -2 and the lower bound instead of the upper.
	const struct {
		uint32_t rate;
		int subdivision;
		int64_t delay_us;
	} cases[] = {
		{500, 2, 1000}, {66667, 1, 66667}, {0, 5, 1000}, {2000000, 1, 1000000}, {1000, -3, 1000}, {4294967295u, 2, 1000000},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rate << " x " << c.subdivision);
		ASSERT_TRUE(prepare(paced_movie(c.rate, c.subdivision, 6)));
		// Drops whatever was slept while preparing, so that only the six frames count.
		sleeps.clear();
		EXPECT_EQ(play_out(), 6);
		// Six frames of 66667 us are 400002 us, so sleeps adding up to 400 ms are 2 us off.
		// Dropping the fraction each time would give 6 x 66 = 396 ms, which is 4002 us off and
		// fails.
		int64_t slept = 0;
		for (uint32_t ms : sleeps)
			slept += ms;
		// Whole milliseconds each time, the rest carried to the next frame.
		EXPECT_LT(std::abs(slept * 1000 - 6 * c.delay_us), 1000);
		MVE_rmEndMovie();
	}
}

TEST_F(MoviePlayer, AMovieThatFallsBehindCatchesUpWithoutSleeping)
{
	ASSERT_TRUE(prepare(paced_movie(100000, 1, 20)));
	// The first step starts the schedule; the second spent elsewhere is then measured against it.
	ASSERT_EQ(MVE_rmStepMovie(), 0);
	now += 1000000;  // a second spent elsewhere
	sleeps.clear();
	// At 100 ms a frame the lost second covers ten frames. The due time must move on by one delay
	// for a frame shown, not start again from the current time, or the backlog would be lost and
	// the first ten steps would sleep too.
	for (int i = 0; i < 12; ++i)
		ASSERT_EQ(MVE_rmStepMovie(), 0);
	// Ten frames fell due meanwhile: ten steps show at once, the next ones wait again.
	EXPECT_EQ(sleeps, (std::vector<uint32_t>{100, 100}));
}

TEST_F(MoviePlayer, AfterAHoldTimingStartsAfresh)
{
	ASSERT_TRUE(prepare(paced_movie(100000, 1, 20)));
	ASSERT_EQ(MVE_rmStepMovie(), 0);
	// Without the hold, the ten seconds that follow would count as 100 overdue frames and none of
	// the three steps would sleep.
	MVE_rmHoldMovie();
	now += 10000000;
	sleeps.clear();
	for (int i = 0; i < 3; ++i)
		ASSERT_EQ(MVE_rmStepMovie(), 0);
	EXPECT_EQ(sleeps, (std::vector<uint32_t>{100, 100, 100}));
}

TEST_F(MoviePlayer, ASecondFrameBufferSetUpIsIgnored)
{
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1)}, {video_buffers(16, 8), video_buffers(64, 32, true)},
	                              solid_frame(4), {{0, 0, {}}}})));
	// The first set-up is the one reported. The screen width stays 0 because no opcode 10 segment
	// gave one.
	MVE_videoSpec spec;
	MVE_getVideoSpec(&spec);
	EXPECT_EQ((std::vector<int>{spec.width, spec.height, spec.truecolor, spec.screenWidth}),
	          (std::vector<int>{16, 8, 0, 0}));
	EXPECT_EQ(play_out(), 1);
	// The one-byte map and the 8-bit colours still fit, which they would not if the 64 x 32 true
	// colour set-up had taken effect.
	EXPECT_EQ(frames.at(0).pixels, std::vector<uint16_t>(128, 4));
}

// Frames that cannot be decoded are skipped; a frame size the player refuses ends the movie.
TEST_F(MoviePlayer, FramesWithoutBuffersOrWholeMapsAreSkipped)
{
	// Four colour bytes, one for each block of a 16 x 16 frame; the map for it takes two bytes, at
	// half a byte a block.
	const std::string picture = std::string(14, '\0') + "\x05\x05\x05\x05";
	ASSERT_TRUE(prepare(movie_of({
		{timer(1000, 1)},
		{{15, 0, "\xEE"}, {17, 3, picture}, show()},  // before the buffers
		{video_buffers(16, 16)},
		{{17, 3, picture}, show()},                    // no map
		{{15, 0, "\xEE"}, {17, 3, picture}, show()},  // a map of one byte for two
		// A map left behind by a chunk without its end, then a chunk that moves the buffer.
		{{15, 0, "\xEE\xEE"}},
		{{21, 0, std::string(5000, 'x')}, {17, 3, picture}, show()},
		{{15, 0, "\xEE\xEE"}, {17, 3, picture}, show()},
		{{0, 0, {}}},
	})));
	// Five chunks hold a show segment and count as steps, but the one before the buffers has no
	// picture to hand over, so four frames arrive.
	EXPECT_EQ(play_out(), 5);
	ASSERT_EQ(frames.size(), 4u);
	// A skipped picture leaves the buffer at zero, and it is still shown. That includes the third
	// frame, whose map came from an earlier chunk: the 5000-byte segment outgrows the chunk
	// buffer, so a kept pointer to that map would no longer be valid.
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(frames[i].pixels, std::vector<uint16_t>(256, 0)) << i;
	EXPECT_EQ(frames[3].pixels, std::vector<uint16_t>(256, 5));
}

TEST_F(MoviePlayer, RefusedFrameSizesEndTheMovieWithALogLine)
{
	// No width, a negative height, and one block more than the largest width of 1024 and height of
	// 768.
	const std::pair<int, int> sizes[] = {{0, 8}, {16, -8}, {1032, 8}, {16, 776}};
	for (auto [w, h] : sizes) {
		SCOPED_TRACE(testing::Message() << w << "x" << h);
		std::memset(con_buffer, 0, sizeof con_buffer);
		ASSERT_TRUE(prepare(movie_of({{timer(1000, 1)}, {video_buffers(w, h)}, solid_frame(1), {{0, 0, {}}}})));
		// A step returns 0 after a frame and 1 at the end, so the refusal ends the movie before
		// its solid frame.
		EXPECT_EQ(MVE_rmStepMovie(), 1);
		EXPECT_EQ(logged("Movie frame size " + std::to_string(w / 8 * 8) + "x" + std::to_string(h / 8 * 8) + " refused"), 1);
		MVE_rmEndMovie();
	}
	// The largest frame is played.
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1)}, {video_buffers(1024, 768)}, {show()}, {{0, 0, {}}}})));
	// The chunk has no picture at all; showing the untouched buffer counts as a frame.
	EXPECT_EQ(play_out(), 1);
}

TEST_F(MoviePlayer, ACutMovieEndsEarlyWithALogLine)
{
	std::string bytes = paced_movie(1000, 1, 3);
	// The closing chunk is 8 bytes, 4 of its own header and 4 of an empty segment, so the other 4
	// bytes are missing from the last frame.
	bytes.resize(bytes.size() - 12);  // the end, and into the last frame's chunk
	ASSERT_TRUE(prepare(bytes));
	// The second frame is shown, but the chunk after it cannot be read: that step is the end.
	EXPECT_EQ(play_out(), 1);
	EXPECT_EQ(frames.size(), 2u);
	EXPECT_EQ(logged("Movie ended before its end: damaged or cut short"), 1);
}

TEST_F(MoviePlayer, PalettesAreKeptInsideTheTableAndTheSegment)
{
	std::string colours;
	for (int i = 0; i < 30; ++i)
		colours += static_cast<char>(i);
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1)},
	                              {video_buffers(16, 8), {12, 0, le16(250) + le16(10) + colours},
	                               {12, 0, le16(10) + le16(20) + colours.substr(0, 9) + "xy"},
	                               {12, 0, le16(-1) + le16(2) + colours}, {12, 0, le16(300) + le16(2) + colours}},
	                              {{0, 0, {}}}})));
	// Entries 250 to 255 of the first, 10 to 12 of the second; nothing of the last two.
	ASSERT_EQ(mve_test::palettes.size(), 2u);
	// From 250 only six of the ten entries fit. Entry 255 is the sixth, so its last component is
	// byte 5 x 3 + 2 = 17.
	EXPECT_EQ(mve_test::palette[255 * 3 + 2], 17);
	EXPECT_EQ(mve_test::palette[12 * 3 + 2], 8);
	// The second segment promises 20 entries but carries 11 bytes, which is three whole colours;
	// the two bytes left over must not start entry 13.
	EXPECT_EQ(mve_test::palette[13 * 3], 0);
}

// ---------------------------------------------------------------------------------------------
// Sound

// The sound segment of opcode 8 for 16-bit samples, compressed.
mve_segment compressed_audio(const std::vector<int16_t> &samples, int stream_mask = 1)
{
	// The first two samples, one for each channel, are stored as they are and the others as one
	// step byte each. The length field counts the decoded bytes without those two: 2002 samples
	// give 4000. There must be at least two samples, since both are read and taken off the count.
	const qtools::dpcm_result r = qtools::dpcm_encode(samples);
	std::string d = le16(0) + le16(stream_mask) + le16(static_cast<int>((samples.size() - 2) * 2)) +
	                le16(static_cast<uint16_t>(samples[0])) + le16(static_cast<uint16_t>(samples[1]));
	d.append(r.steps.begin(), r.steps.end());
	return {8, 1, d};
}

std::vector<uint8_t> le_bytes(const std::vector<int16_t> &samples)
{
	std::vector<uint8_t> out;
	for (int16_t s : samples) {
		out.push_back(static_cast<uint8_t>(s & 0xFF));
		// The sample is made unsigned before the shift, so -2, or 0xFFFE, gives the bytes 0xFE and
		// 0xFF.
		out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
	}
	return out;
}

// What the drain gives into a buffer of n bytes of 0xAA.
std::vector<uint8_t> drain(int n)
{
	// The filler shows where the callback stopped writing: bytes it has no sound for keep 0xAA,
	// which differs from both kinds of silence.
	std::vector<uint8_t> out(static_cast<std::size_t>(n), 0xAA);
	mve_audio_callback(nullptr, out.data(), n);
	return out;
}

// A jagged wave whose even and odd samples, the two channels, lie 1000 apart. The values stay
// between -30500 and 30200 and so fit 16 bits: for sample 0 with seed 1, (1 - 100) x 300 - 500 =
// -30200.
std::vector<int16_t> wave(int n, int seed)
{
	std::vector<int16_t> s(static_cast<std::size_t>(n));
	for (int i = 0; i < n; ++i)
		s[i] = static_cast<int16_t>(((i * 37 + seed) % 200 - 100) * 300 + (i % 2 ? 500 : -500));
	return s;
}

TEST_F(MoviePlayer, CompressedStereoSoundOfLength4000QueuesItsDecodedSamples)
{
	const std::vector<int16_t> samples = wave(2002, 1);
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1), audio_setup()},
	                              {video_buffers(16, 8)},
	                              {compressed_audio(samples), {4, 0, {}}, show()},
	                              {{0, 0, {}}}})));
	ASSERT_EQ(MVE_rmStepMovie(), 0);
	const std::vector<uint8_t> out = drain(5000);
	// The steps only approximate the sound, so the drained bytes are compared with what the
	// encoder says they decode to, not with the samples. All 2002 samples are expected, 4004
	// bytes, though the length field says 4000.
	std::vector<uint8_t> want = le_bytes(qtools::dpcm_encode(samples).decoded);
	ASSERT_EQ(want.size(), 4004u);
	want.resize(5000, 0xAA);
	EXPECT_EQ(out, want);
}

TEST_F(MoviePlayer, TheDrainPlaysBuffersAcrossItsCallsAndFreesThem)
{
	const std::vector<int16_t> a = wave(50, 2), b = wave(30, 3);
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1), audio_setup()},
	                              {video_buffers(16, 8)},
	                              {compressed_audio(a), compressed_audio(b), show()},
	                              {{0, 0, {}}}})));
	ASSERT_EQ(MVE_rmStepMovie(), 0);
	std::vector<uint8_t> all = le_bytes(qtools::dpcm_encode(a).decoded);
	const std::vector<uint8_t> second = le_bytes(qtools::dpcm_encode(b).decoded);
	all.insert(all.end(), second.begin(), second.end());
	std::vector<uint8_t> got;
	// The buffers hold 100 and 60 bytes. 7 + 93 stops inside the first and then exactly at its
	// end; 59 + 1 leaves a single last byte in the second.
	for (int n : {7, 93, 59, 1}) {
		const std::vector<uint8_t> part = drain(n);
		got.insert(got.end(), part.begin(), part.end());
	}
	EXPECT_EQ(got, all);
	// Nothing may be left to play once both buffers have been used up.
	EXPECT_EQ(drain(4), std::vector<uint8_t>(4, 0xAA));
}

TEST_F(MoviePlayer, SoundSegmentsOfOtherKinds)
{
	std::string plain;
	for (int i = 0; i < 20; ++i)
		plain += static_cast<char>(i + 1);
	// The length of plain sound counts from the start of the segment's data, so 12 less the 8
	// bytes in front leaves 4 to play; 500 is cut to the 5 bytes present. Silence is 0x80 for
	// 8-bit samples, the middle of their unsigned range, and 0 for 16-bit ones. The DPCM segment
	// has two step bytes for a stated 4000 bytes: 10 and 20 are played, then 11 and 21, and
	// decoding stops there.
	const struct {
		const char *what;
		int flags;
		mve_segment segment;
		std::vector<uint8_t> plays;
	} cases[] = {
		{"8-bit silence", 0, {9, 0, le16(0) + le16(1) + le16(6)}, std::vector<uint8_t>(6, 0x80)},
		{"16-bit silence", 2, {9, 0, le16(0) + le16(1) + le16(6)}, std::vector<uint8_t>(6, 0)},
		{"plain bytes from offset 8", 2, {8, 0, le16(0) + le16(1) + le16(12) + "pp" + plain}, {1, 2, 3, 4}},
		{"plain bytes kept in the segment", 2, {8, 0, le16(0) + le16(1) + le16(500) + "pp" + plain.substr(0, 5)},
		 {1, 2, 3, 4, 5}},
		{"stream 1 only", 2, {9, 0, le16(0) + le16(2) + le16(6)}, {}},
		{"a cut DPCM segment", 7, {8, 1, le16(0) + le16(1) + le16(4000) + le16(10) + le16(20) + "\x01\x01"}, {10, 0, 20, 0, 11, 0, 21, 0}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(prepare(movie_of({{timer(1000, 1), audio_setup(c.flags)}, {video_buffers(16, 8)},
		                              {c.segment, show()}, {{0, 0, {}}}})));
		ASSERT_EQ(MVE_rmStepMovie(), 0);
		std::vector<uint8_t> want = c.plays;
		// The expected sound is filled up to the size of the drain, so sound beyond its end fails
		// the test too.
		want.resize(64, 0xAA);
		EXPECT_EQ(drain(64), want);
		MVE_rmEndMovie();
	}
}

TEST_F(MoviePlayer, AFullRingDropsTheNewBufferWithALogLine)
{
	std::vector<mve_segment> many;
	// One buffer more than the ring takes. They are silent and 2 bytes long, so what is played
	// tells how many were kept.
	for (int i = 0; i < 64; ++i)
		many.push_back({9, 0, le16(i) + le16(1) + le16(2)});
	many.push_back(show());
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1), audio_setup(2)}, {video_buffers(16, 8)}, many, {{0, 0, {}}}})));
	ASSERT_EQ(MVE_rmStepMovie(), 0);
	EXPECT_EQ(logged("d'oh!  buffer ring overrun (63)"), 1);
	// The 63 buffers already queued survive, 126 bytes of zeros; the extra 10 bytes asked for
	// would show the 64th if it had been taken.
	std::vector<uint8_t> want(63 * 2, 0);
	want.resize(63 * 2 + 10, 0xAA);
	EXPECT_EQ(drain(63 * 2 + 10), want);
}

TEST_F(MoviePlayer, WithSoundOffTheSoundOpcodesDoNothing)
{
	// Has to come before the movie is prepared, as the sound set-up is among its first segments.
	MVE_sndInit(-1);
	ASSERT_TRUE(prepare(movie_of({{timer(1000, 1), audio_setup()},
	                              {video_buffers(16, 8)},
	                              {compressed_audio(wave(100, 4)), {9, 0, le16(0) + le16(1) + le16(8)}, {4, 0, {}}, show()},
	                              {{0, 0, {}}}})));
	EXPECT_EQ(play_out(), 1);
	EXPECT_EQ(drain(16), std::vector<uint8_t>(16, 0xAA));
}

// The decompressor against the writer's own encoder, which keeps the samples it decodes to;
// samples near the ends of the range make the predictors wrap.
TEST(MovieSound, DpcmDecodesToTheEncodersReconstruction)
{
	std::vector<int16_t> samples = wave(3000, 5);
	// Both channels swing between the ends of the range every two samples. Going from 32700 to
	// -32698 is a step of -65398, too large for 16 bits, but adding 138 gets there as well by
	// wrapping round.
	for (int i = 0; i < 200; ++i)
		samples.push_back(static_cast<int16_t>(i % 4 < 2 ? 32700 - i : -32700 + i));
	const qtools::dpcm_result r = qtools::dpcm_encode(samples);
	std::string seg = le16(0) + le16(1) + le16(static_cast<int>((samples.size() - 2) * 2)) +
	                  le16(static_cast<uint16_t>(samples[0])) + le16(static_cast<uint16_t>(samples[1]));
	seg.append(r.steps.begin(), r.steps.end());
	std::vector<int16_t> out(samples.size());
	// Called without the player: the output has exactly the room needed, and the result is the
	// number of bytes written, the two stored samples included.
	const int bytes = mveaudio_uncompress(out.data(), static_cast<int>(out.size() * 2),
	                                      reinterpret_cast<const uint8_t *>(seg.data()), static_cast<int>(seg.size()));
	EXPECT_EQ(bytes, static_cast<int>(samples.size() * 2));
	EXPECT_EQ(out, r.decoded);
	// The encoder follows the sound, jumps of 20000 and more included.
	int worst = 0;
	// The difference is taken as int, so samples at opposite ends of the range cannot overflow it.
	for (std::size_t i = 0; i < samples.size(); ++i)
		worst = std::max(worst, std::abs(r.decoded[i] - samples[i]));
	EXPECT_LT(worst, 4000);
}

TEST(MovieSound, DpcmStepTable)
{
	// Steps equal their index up to 43 and then grow faster. Opposite indices have opposite signs:
	// 44 gives 47 and 256 - 44 = 212 gives -47. Entries around the middle are listed because the
	// large steps have wrapped there: 120 gives a negative value.
	const std::pair<int, int> entries[] = {{0, 0},     {43, 43},   {44, 47},    {100, 6202}, {120, -29973},
	                                       {127, -1},  {128, 1},   {129, 1},    {130, 5481},  {212, -47},
	                                       {255, -1}};
	// Decoder and encoder have a table each; if they differed, the encoder's reconstruction would
	// no longer match the decoded sound.
	for (auto [index, step] : entries) {
		EXPECT_EQ(audio_exp_table[index], step) << index;
		EXPECT_EQ(qtools::dpcm_step(static_cast<uint8_t>(index)), step) << index;
	}
}

} // namespace
