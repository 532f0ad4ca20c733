/*
 * Checks the allocator's byte count, its leak report and its messages for a zero size and a null
 * pointer. Each test starts with mem_init and reads the results from the counter, captured output
 * or console buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fatal.h"
#include "util/console.h"
#include "util/mem.h"

namespace {

TEST(Mem, CountsBytesUntilTheyAreFreed)
{
	mem_init();
	int before = mem_bytes_allocated();
	auto *p = static_cast<unsigned char *>(CALLOC(100, buffer));
	for (int i = 0; i < 100; ++i)
		ASSERT_EQ(p[i], 0);
	// Measured against the count at the start, so the check does not depend on blocks that were
	// already allocated.
	EXPECT_EQ(mem_bytes_allocated(), before + 100);
	mem_free(p);
	EXPECT_EQ(mem_bytes_allocated(), before);
}

TEST(Mem, ReportNamesWhatWasNotFreed)
{
	mem_init();
	// The second macro argument is a bare name; the allocator uses it as text when it reports a
	// block.
	void *p = MALLOC(40, leak);
	testing::internal::CaptureStdout();
	mem_display_blocks();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("MEM_LEAKAGE: 40 bytes of memory have not been freed."), std::string::npos) << out;
	mem_free(p);
	testing::internal::CaptureStdout();
	mem_display_blocks();
	EXPECT_EQ(testing::internal::GetCapturedStdout().find("MEM_LEAKAGE"), std::string::npos);
}

TEST(Mem, ZeroBytesIsFatal)
{
	mem_init();
	EXPECT_EQ(fatal_message_of([] { MALLOC(0, nothing); }), "Error: MEM_MALLOC_ZERO");
	// The detail line is logged before the fatal text, so it is the second newest entry.
	EXPECT_NE(std::strstr(con_buffer[CON_LINES_MAX - 2].line, "Var nothing, file"), nullptr);
}

TEST(Mem, FreeingNullWarns)
{
	mem_init();
	// Without an installed output, the warning lands in the console buffer, where it can be
	// compared.
	clear_warn_func();
	mem_free(nullptr);
	EXPECT_STREQ(con_buffer[CON_LINES_MAX - 1].line, "Warning: MEM: Freeing the NULL pointer!");
	EXPECT_NE(std::strstr(con_buffer[CON_LINES_MAX - 2].line, "MEM_FREE_NULL"), nullptr);
}

} // namespace
