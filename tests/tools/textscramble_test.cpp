// The scrambling tool, checked by what the engine's text-table reader makes of its output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal.h"
#include "data/text.h"
#include "text_table.h"
#include "util/vfs_fixture.h"

namespace {

class TextScramble : public vfs_test::vfs {
protected:
	void TearDown() override
	{
		// The engine's string table is global, so it is freed before the base class takes its own
		// set-up down.
		free_text();
		vfs::TearDown();
	}
	static std::vector<std::string> entries()
	{
		// Copies the characters, not the pointers, so the first set can still be compared after a
		// second load_text.
		std::vector<std::string> out(Text_string, Text_string + N_TEXT_STRINGS);
		return out;
	}
};

TEST_F(TextScramble, ScrambledTableLoadsLikeThePlainOneAndUnscramblesBack)
{
	std::vector<std::string> lines = qtools::numbered_text_lines(644, "entry \\t");
	// A byte above 127, a tilde and a percent sign, so the round trip covers more than plain
	// letters.
	lines[20] = "caf\xe9 ~%s";
	const std::string plain = *qtools::write_text_table(lines, {});
	put("plain.txt", plain);
	const std::string tool = harness::build_dir() + "/tools/textscramble";
	ASSERT_EQ(harness::run_command({tool, root + "plain.txt", root + "quelvor.txb"}), 0);
	// The entries are taken here, before quelvor.tex is written; the later load with the plain
	// file in place must give the same ones.
	ASSERT_EQ(fatal_message_of([] { load_text(); }), "");
	std::vector<std::string> from_scrambled = entries();

	ASSERT_EQ(harness::run_command({tool, "-d", root + "quelvor.txb", root + "back.txt"}), 0);
	EXPECT_EQ(get("back.txt"), plain);
	put("quelvor.tex", plain);
	ASSERT_EQ(fatal_message_of([] { load_text(); }), "");
	EXPECT_EQ(entries(), from_scrambled);
	EXPECT_EQ(from_scrambled[20], "caf\xe9 ~%s");
}

TEST_F(TextScramble, RefusesBytesThatWouldScrambleToALineEnd)
{
	// Unscrambling the line end gives the very byte whose scrambled form is a line end. Written
	// out scrambled, it would cut its line in two, so both the tool and the library function must
	// refuse it.
	std::string bad(1, static_cast<char>(qtools::unscramble_text_byte('\n')));
	put("bad.txt", "ok\n" + bad + "\n");
	EXPECT_EQ(harness::run_command({harness::build_dir() + "/tools/textscramble", root + "bad.txt", root + "out.txb"}), 1);
	EXPECT_FALSE(qtools::write_text_table({"ok", bad}, {.scrambled = true}));
}

} // namespace
