// The movie writer's tool and its limits; what it writes is checked by the engine's player (the
// round trips of every mode are with the movie tests).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "harness.h"
#include "movie/mveplay.h"
#include "mve_writer.h"

namespace {

// Plays movies from memory and counts their frames, to compare with what the tool was asked for
// and what its manifest lists. Bytes go from a string into a stream, and the player pulls them
// through the read callback. The callbacks are set before the movie is prepared, and it is ended
// after the last step. The writer library is also called directly with movies it must refuse.
int read_mem(void *stream, void *buf, unsigned count)
{
	auto *s = static_cast<std::istringstream *>(stream);
	// A short read sets the stream's fail bit, so the result is 1 only when all count bytes
	// arrived.
	return s->read(static_cast<char *>(buf), count) ? 1 : 0;
}

// Gives -1 when the movie cannot be prepared, which no expected count can match.
int frames_played(const std::string &bytes)
{
	std::istringstream in(bytes);
	MVE_ioCallbacks(read_mem);
	MVE_sfCallbacks(nullptr);
	MVE_sndInit(-1);
	if (MVE_rmPrepMovie(&in, -1, -1, 0))
		return -1;
	// Any nonzero step ends the loop, an error as well as the end, so a movie that breaks off
	// early shows as a low count.
	int n = 0;
	while (MVE_rmStepMovie() == 0)
		++n;
	MVE_rmEndMovie();
	return n;
}

int count_lines(const std::string &text, const std::string &prefix)
{
	std::istringstream in(text);
	int n = 0;
	// Searching backwards from position 0 can match only at the start of the line. The space in
	// "frame " keeps longer words with the same beginning out of the count.
	for (std::string line; std::getline(in, line);)
		n += line.rfind(prefix, 0) == 0;
	return n;
}

TEST(MkMve, WritesAMovieAndItsManifest)
{
	char tmpl[] = "/tmp/q-mkmve-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl;
	const std::string tool = harness::build_dir() + "/tools/mkmve";
	ASSERT_EQ(harness::run_command({tool, "--coverage", "5", "--16", "--size", "64x32", "--sound", dir + "/cov.mve"}), 0);
	ASSERT_EQ(harness::run_command({tool, "--frames", "7", dir + "/scene.mve"}), 0);
	const std::string coverage = harness::read_file(dir + "/cov.manifest");
	EXPECT_EQ(count_lines(coverage, "mve cov.mve"), 1) << coverage;
	EXPECT_EQ(count_lines(coverage, "bits 16"), 1);
	EXPECT_EQ(count_lines(coverage, "mode coverage"), 1);
	EXPECT_EQ(count_lines(coverage, "frame "), 5);
	EXPECT_EQ(count_lines(coverage, "audio 22050 stereo 16 compressed"), 1);
	EXPECT_EQ(count_lines(coverage, "audio_buffer "), 5);
	EXPECT_EQ(frames_played(harness::read_file(dir + "/cov.mve")), 5);
	EXPECT_EQ(count_lines(harness::read_file(dir + "/scene.manifest"), "frame "), 7);
	EXPECT_EQ(frames_played(harness::read_file(dir + "/scene.mve")), 7);

	// A movie that cannot be written exits with 1, an incomplete command line with 2.
	EXPECT_EQ(harness::run_command({tool, "--size", "20x8", dir + "/bad.mve"}), 1);
	EXPECT_EQ(harness::run_command({tool, "--frames"}), 2);
	EXPECT_EQ(harness::run_command({tool}), 2);
	std::filesystem::remove_all(dir);
}

TEST(MveWriter, RefusesWhatTheFormatCannotCarry)
{
	// Each call returns a fresh valid movie, so every refusal below comes from the change made to
	// that copy.
	auto movie = [] {
		qtools::mve_movie m;
		m.width = 32;
		m.height = 16;
		m.palette.assign(768, 0);
		m.frames.push_back({32, 16, std::vector<uint16_t>(32 * 16, 3)});
		return m;
	};
	EXPECT_NO_THROW(qtools::write_mve(movie()));
	qtools::mve_movie narrow = movie();
	narrow.width = 24;
	qtools::mve_movie other_size = movie();
	other_size.frames.push_back({32, 8, std::vector<uint16_t>(32 * 8, 3)});
	qtools::mve_movie no_palette = movie();
	no_palette.palette.clear();
	qtools::mve_movie eight_bit_dpcm = movie();
	eight_bit_dpcm.audio = qtools::mve_audio_spec{22050, false, false, true};
	// 640 x 480 of 16-bit blocks of every kind is more than a chunk can hold.
	qtools::mve_movie big = movie();
	big.width = 640;
	big.height = 480;
	big.frames.clear();
	big.mode = qtools::mve_encoding_mode::coverage;
	big.coverage_frames = 1;
	big.truecolor = true;
	for (const qtools::mve_movie &m : {narrow, other_size, no_palette, eight_bit_dpcm, big})
		EXPECT_THROW(qtools::write_mve(m), std::invalid_argument);
	// The list above held copies, so big can still be changed. The copy share is the one
	// difference from the refused movie, and it brings the frame within the limit.
	big.copy_share = 0.9;
	EXPECT_NO_THROW(qtools::write_mve(big));
}

} // namespace
