/*
 * Opens files through PhysicsFS as SDL_RWops streams and checks that reading, seeking, writing and
 * appending give the results SDL callers expect. Each test starts with a ten-byte file in the
 * search path. SDL keeps its last error text until it is replaced or cleared, so SetUp clears it,
 * and tests clear it again before a later step whose message they check.
 */
#include "platform/physfsrwops.h"

#include <gtest/gtest.h>

#include <string>

#include "util/vfs_fixture.h"

namespace {

class Rwops : public vfs_test::vfs {
protected:
	void SetUp() override
	{
		vfs::SetUp();
		put("data/Movie.MVE", "0123456789");
		SDL_ClearError();
	}
};

TEST_F(Rwops, ReadsAndSeeksAFileOfTheSearchPath)
{
	SDL_RWops *rw = PHYSFSRWOPS_openRead("DATA/movie.mve");  // the case is corrected
	ASSERT_NE(rw, nullptr) << SDL_GetError();
	EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_END), 10);
	EXPECT_EQ(SDL_RWseek(rw, 4, RW_SEEK_SET), 4);
	// Relative to the 4 set before: 4 - 2 = 2.
	EXPECT_EQ(SDL_RWseek(rw, -2, RW_SEEK_CUR), 2);
	EXPECT_EQ(SDL_RWtell(rw), 2);
	// Twelve zeroed bytes leave a terminator after the eight that are read, which EXPECT_STREQ
	// needs.
	char buf[12] = {};
	EXPECT_EQ(SDL_RWread(rw, buf, 3, 4), 2);  // 8 bytes left: two whole objects of 3
	// All eight remaining bytes arrive, although the result counts just the two whole objects, six
	// bytes.
	EXPECT_STREQ(buf, "23456789");
	EXPECT_STREQ(SDL_GetError(), "");  // a short read at the end of the file is no error
	EXPECT_EQ(SDL_RWclose(rw), 0);
}

TEST_F(Rwops, SeekErrorsNameTheirCause)
{
	SDL_RWops *rw = PHYSFSRWOPS_openRead("data/Movie.MVE");
	ASSERT_NE(rw, nullptr);
	// The stream stays at 0, so -1 is before the start from there too; from the end, 10 - 11 = -1.
	// The whence values run from 0 to 2, which makes 3 invalid.
	struct row {
		int offset, whence;
		const char *error;
	} rows[] = {
		{-1, RW_SEEK_SET, "Attempt to seek past start of file."},
		{-11, RW_SEEK_END, "Attempt to seek past start of file."},
		{-1, RW_SEEK_CUR, "Attempt to seek past start of file."},
		{0, 3, "Invalid 'whence' parameter."},
	};
	for (const row &r : rows) {
		SDL_ClearError();
		EXPECT_EQ(SDL_RWseek(rw, r.offset, r.whence), -1) << r.error;
		EXPECT_STREQ(SDL_GetError(), r.error);
	}
	// Failed seeks must leave the position where it was.
	EXPECT_EQ(SDL_RWtell(rw), 0);
	SDL_RWclose(rw);
}

TEST_F(Rwops, OpenFailuresLeavePhysicsFsErrors)
{
	EXPECT_EQ(PHYSFSRWOPS_openRead("data/none.mve"), nullptr);
	EXPECT_TRUE(std::string(SDL_GetError()).starts_with("PhysicsFS error: ")) << SDL_GetError();
	SDL_ClearError();
	// A null handle is caught by the function itself, so the message lacks the PhysicsFS prefix.
	EXPECT_EQ(PHYSFSRWOPS_makeRWops(nullptr), nullptr);
	EXPECT_STREQ(SDL_GetError(), "NULL pointer passed to PHYSFSRWOPS_makeRWops().");
}

TEST_F(Rwops, WritesAndAppendsInTheWriteDirectory)
{
	SDL_RWops *rw = PHYSFSRWOPS_openWrite("out.bin");
	ASSERT_NE(rw, nullptr);
	// The result counts objects, not bytes: three objects of two bytes.
	EXPECT_EQ(SDL_RWwrite(rw, "abcdef", 2, 3), 3);
	EXPECT_EQ(SDL_RWclose(rw), 0);
	// Appending must keep the six bytes already there; opening for writing again would start the
	// file afresh.
	rw = PHYSFSRWOPS_openAppend("out.bin");
	ASSERT_NE(rw, nullptr);
	EXPECT_EQ(SDL_RWwrite(rw, "gh", 1, 2), 2);
	EXPECT_EQ(SDL_RWclose(rw), 0);
	EXPECT_EQ(get("out.bin"), "abcdefgh");

	rw = PHYSFSRWOPS_openRead("out.bin");
	ASSERT_NE(rw, nullptr);
	SDL_ClearError();
	// Accepts 0 as well as -1, since either says that nothing was written.
	EXPECT_LE(SDL_RWwrite(rw, "x", 1, 1), 0);  // a read-only stream takes nothing
	EXPECT_TRUE(std::string(SDL_GetError()).starts_with("PhysicsFS error: ")) << SDL_GetError();
	SDL_RWclose(rw);
}

} // namespace
