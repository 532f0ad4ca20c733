// The movie container: the header check, chunks and their buffer, the segment walk and what
// stops it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "le_bytes.h"
#include "mve_fixture.h"
#include "mve_writer.h"
#include "movie/mvelib.h"

namespace {

using mve_test::memory_stream;
using qtools::mve_chunk;
using qtools::mve_header;
using qtools::mve_segment;

// Plays small movies held in memory and checks which segments reach their handlers, what ends a
// chunk and what ends the movie. A test opens a byte string through the fixture, which puts the
// same recording handler on opcodes 0 to 31 with the call list as context, then plays chunk by
// chunk and compares the list with the expected calls. The list and the opcode to stop at are
// globals shared by handler and tests. Both are reset before a test, but a test that compares
// chunks separately must clear the list itself in between.
struct call {
	int opcode, version;
	std::string data;
	bool operator==(const call &) const = default;
};

std::vector<call> calls;
// An opcode arrives as an unsigned char, so -1 matches none and the handler lets the movie go on.
int stop_at_opcode = -1;

// The bytes are copied into a string, because the recorded call is compared after the walk, when
// the chunk buffer may hold the next chunk.
int record(unsigned char major, unsigned char minor, const unsigned char *data, int len, void *context)
{
	EXPECT_EQ(context, &calls);
	calls.push_back({major, minor, std::string(reinterpret_cast<const char *>(data), static_cast<std::size_t>(len))});
	// Zero tells the walk to stop, so only the chosen opcode ends the movie.
	return major != stop_at_opcode;
}

class container : public ::testing::Test {
protected:
	// The opened movie goes on reading through the address of this member, so it has to outlive
	// the movie.
	memory_stream stream;
	mvestream *movie = nullptr;

	void SetUp() override
	{
		MVE_ioCallbacks(mve_test::memory_read);
		MVE_memCallbacks(nullptr, nullptr);
		calls.clear();
		stop_at_opcode = -1;
	}
	// Also reached with a null movie, after a failed open or in a test that keeps its own pointer;
	// closing has to accept that.
	void TearDown() override { mve_close(movie); }

	// Opens the bytes with every opcode recorded.
	bool open(std::string bytes)
	{
		stream = {std::move(bytes), 0};
		movie = mve_open(&stream);
		if (!movie)
			return false;
		for (int op = 0; op < 32; ++op)
			mve_set_handler(movie, op, record);
		// The context is set once for the movie and handed to the handlers, which is what the
		// handler's first check compares.
		mve_set_handler_context(movie, &calls);
		return true;
	}
};

TEST_F(container, HeaderMustBeTheSignatureAndItsThreeWords)
{
	const std::string chunk = mve_chunk(0, {{1, 0, {}}});
	std::string bad_signature = mve_header();
	bad_signature[0] = 'v';
	std::string bad_first = mve_header();
	// The signature takes bytes 0 to 19, so byte 20 belongs to the first word and byte 23 to the
	// second.
	bad_first[20] = 0x1B;
	std::string bad_second = mve_header();
	bad_second[23] = 0x02;
	const std::pair<std::string, bool> cases[] = {
		{mve_header() + chunk, true},
		{mve_header(0x1134) + chunk, false},
		{bad_signature + chunk, false},
		{bad_first + chunk, false},
		{bad_second + chunk, false},
		{mve_header().substr(0, 25), false},
		// A good header without a first chunk to read.
		{mve_header(), false},
		{mve_header() + chunk.substr(0, 3), false},
	};
	for (const auto &[bytes, good] : cases) {
		stream = {bytes, 0};
		mvestream *m = mve_open(&stream);
		EXPECT_EQ(m != nullptr, good) << bytes.size() << " bytes";
		mve_close(m);
	}
}

TEST_F(container, SegmentsGoToTheirHandlersInOrderAndTheNextChunkIsRead)
{
	ASSERT_TRUE(open(mve_header() + mve_chunk(0, {{2, 0, "abcdef"}, {5, 2, "xy"}, {9, 1, {}}}) +
	                 mve_chunk(7, {{17, 3, "frame"}})));
	// Opening has already loaded the first chunk. A call plays the loaded chunk and then reads the
	// one after it, so 1 means that another chunk is ready.
	EXPECT_EQ(mve_play_next_chunk(movie), 1);
	EXPECT_EQ(calls, (std::vector<call>{{2, 0, "abcdef"}, {5, 2, "xy"}, {9, 1, ""}}));
	calls.clear();
	// The last chunk plays; there is no next one.
	EXPECT_EQ(mve_play_next_chunk(movie), 0);
	EXPECT_EQ(calls, (std::vector<call>{{17, 3, "frame"}}));
}

TEST_F(container, TheBufferGrowsToALongChunkAndAHundredBytesMore)
{
	// A segment has 4 bytes of length, opcode and version before its data. The chunks are
	// therefore 1000, 1024, 5000 and 5 bytes long: the second just fills the first buffer of 1024,
	// the third makes it grow to 5000 + 100, and the last must not shrink it.
	ASSERT_TRUE(open(mve_header() + mve_chunk(0, {{3, 0, std::string(996, 'a')}}) +
	                 mve_chunk(0, {{3, 0, std::string(1020, 'b')}}) +
	                 mve_chunk(0, {{3, 0, std::string(4996, 'c')}}) + mve_chunk(0, {{3, 0, "d"}})));
	EXPECT_EQ(movie->movie->buf_size, 1024);
	ASSERT_EQ(mve_play_next_chunk(movie), 1);
	EXPECT_EQ(movie->movie->buf_size, 1024);
	ASSERT_EQ(mve_play_next_chunk(movie), 1);
	// The size changes during the second call already, since that call reads the third chunk
	// ahead.
	EXPECT_EQ(movie->movie->buf_size, 5100);
	ASSERT_EQ(mve_play_next_chunk(movie), 1);
	EXPECT_EQ(calls.back(), (call{3, 0, std::string(4996, 'c')}));
	EXPECT_EQ(mve_play_next_chunk(movie), 0);
	EXPECT_EQ(calls.back(), (call{3, 0, "d"}));
	EXPECT_EQ(movie->movie->buf_size, 5100);
}

// What ends the walk through a chunk early, and what is only skipped.
TEST_F(container, WalkEndsAtOpcodeFFAndAtWhatCannotBeASegment)
{
	std::string long_segment;
	qtools::put_le16(long_segment, 0x8000);  // would be negative as a signed length
	long_segment += "\x02\x00rest";
	std::string past_end;
	qtools::put_le16(past_end, 7);
	past_end += "\x02\x00six!!";
	const struct {
		const char *what;
		std::string chunk;
		std::vector<call> played;
	} cases[] = {
		{"0xFF mid-chunk", mve_chunk(0, {{4, 0, "a"}, {0xFF, 0, {}}, {5, 0, "b"}}), {{4, 0, "a"}}},
		{"3 bytes left", mve_chunk(0, {{4, 0, "a"}}, "\x01\x00\x04"), {{4, 0, "a"}}},
		{"opcode 40 skipped", mve_chunk(0, {{40, 0, "x"}, {4, 0, "a"}}), {{4, 0, "a"}}},
		{"length 0x8000", mve_chunk(0, {{4, 0, "a"}}, long_segment), {{4, 0, "a"}}},
		{"length past the chunk", mve_chunk(0, {{4, 0, "a"}}, past_end), {{4, 0, "a"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		calls.clear();
		mve_close(movie);
		// The second chunk shows that a walk which ends early gives up only its own chunk: the
		// movie goes on with the next one.
		ASSERT_TRUE(open(mve_header() + c.chunk + mve_chunk(0, {{6, 0, "next"}})));
		EXPECT_EQ(mve_play_next_chunk(movie), 1);
		EXPECT_EQ(calls, c.played);
		calls.clear();
		EXPECT_EQ(mve_play_next_chunk(movie), 0);
		EXPECT_EQ(calls, (std::vector<call>{{6, 0, "next"}}));
	}
}

TEST_F(container, AHandlerThatStopsEndsTheMovieAtOnce)
{
	stop_at_opcode = 0;
	// The first handler call returns 0, so neither the rest of its chunk nor the second chunk,
	// which is there to be read, may be played.
	ASSERT_TRUE(open(mve_header() + mve_chunk(0, {{0, 0, {}}, {4, 0, "after"}}) + mve_chunk(0, {{4, 0, "x"}})));
	EXPECT_EQ(mve_play_next_chunk(movie), 0);
	EXPECT_EQ(calls, (std::vector<call>{{0, 0, ""}}));
}

TEST_F(container, OnlyOpcodesWithAHandlerAreCalled)
{
	ASSERT_TRUE(open(mve_header() + mve_chunk(0, {{4, 0, "a"}, {8, 0, "b"}, {31, 0, "c"}})));
	// A null handler empties the slot that the fixture filled, and the walk passes over the
	// segment.
	mve_set_handler(movie, 8, nullptr);
	mve_set_handler(movie, 40, record);  // beyond the 32 slots: ignored
	mve_set_handler(movie, -1, record);
	EXPECT_EQ(mve_play_next_chunk(movie), 0);
	EXPECT_EQ(calls, (std::vector<call>{{4, 0, "a"}, {31, 0, "c"}}));
}

TEST_F(container, ACutChunkEndsTheMovie)
{
	// The whole chunk announces 104 bytes of segment, 4 in front of 100 of data; 50 bytes of the
	// chunk cannot hold them.
	const std::string cut = mve_chunk(0, {{4, 0, std::string(100, 'z')}});
	ASSERT_TRUE(open(mve_header() + mve_chunk(0, {{4, 0, "a"}}) + cut.substr(0, 50)));
	// The complete chunk is still played before the failed read ends the movie.
	EXPECT_EQ(mve_play_next_chunk(movie), 0);
	EXPECT_EQ(calls.size(), 1u);
}

TEST_F(container, ResetPlaysFromTheFirstChunkAgainOrEndsOnABadHeader)
{
	const std::string file = mve_header() + mve_chunk(0, {{4, 0, "first"}}) + mve_chunk(0, {{4, 0, "second"}});
	ASSERT_TRUE(open(file));
	ASSERT_EQ(mve_play_next_chunk(movie), 1);
	ASSERT_EQ(mve_play_next_chunk(movie), 0);
	// Reset reads the header from where the stream stands and does not rewind it, so the caller
	// has to do that first.
	stream.pos = 0;
	EXPECT_EQ(mve_reset(movie), 1);
	calls.clear();
	EXPECT_EQ(mve_play_next_chunk(movie), 1);
	EXPECT_EQ(calls, (std::vector<call>{{4, 0, "first"}}));

	// Reset from the middle of the file: no header there.
	EXPECT_EQ(mve_reset(movie), 0);
	// A failed reset drops the inner movie but leaves the outer object valid: playing it returns 0
	// and the fixture can still close it.
	EXPECT_EQ(movie->movie, nullptr);
	EXPECT_EQ(mve_play_next_chunk(movie), 0);
}

} // namespace
