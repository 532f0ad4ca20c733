// The game text table: plain and scrambled files, line counting, backslash sequences, the
// entries the program adds, and the unscrambling routines other readers use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal.h"
#include "data/text.h"
#include "text_table.h"
#include "util/args.h"
#include "util/console.h"
#include "util/vfs_fixture.h"

namespace {

// The loader adds this text to entry 350 itself, so the tests add it to what they expect and never
// write it to a file.
const char *const suffix_350 = "\n<Ctrl-C> converts format\nIntel <-> PowerPC";

class TextTable : public vfs_test::vfs {
protected:
	// The table is freed and the option pointer cleared before the base fixture goes, because both
	// are globals that would otherwise carry over into the next test.
	void TearDown() override
	{
		free_text();
		GameArg.DbgTextFile = nullptr;
		vfs::TearDown();
	}
	// Writes the lines as a table file in the given form: plain by default, or scrambled, with CR
	// LF line ends or with another constant. A failed ASSERT here returns from this helper only,
	// so the calling test goes on and fails at its own load check.
	void put_table(const std::string &name, const std::vector<std::string> &lines, qtools::text_table_options options = {})
	{
		auto bytes = qtools::write_text_table(lines, options);
		ASSERT_TRUE(bytes) << "the writer refused the table";
		put(name, *bytes);
	}
	// Returns the text of the fatal error that loading raises, or an empty string when the table
	// loads. Tests that go on to read Text_string assert the empty string first.
	static std::string load_message()
	{
		return fatal_message_of([] { load_text(); });
	}
};

// File lines with the entries they must give.
struct table_case {
	std::vector<std::string> lines;
	std::vector<std::string> entries;
};

// Builds 644 file lines together with the 649 entries they must give. Both lists start equal, and
// each special line then changes one or both of them.
table_case sample_table()
{
	table_case t;
	t.lines = qtools::numbered_text_lines(644);
	t.entries = t.lines;
	t.lines[5] = "A\\tB";
	t.entries[5] = "A\tB";
	// In the file this reads one\ntwo\\three\\\n. Sequences are taken from left to right, so of
	// the last three backslashes two make one backslash and the third joins the n to make a line
	// feed.
	t.lines[6] = "one\\ntwo\\\\three\\\\\\n";
	t.entries[6] = "one\ntwo\\three\\\n";
	// Bytes above 0x7E are ordinary text and must come through unchanged, in scrambled files too,
	// where they must not be taken for a sign of a wrong constant.
	t.lines[7] = "caf\xe9 \xfc\x7f~";
	t.entries[7] = t.lines[7];
	// An empty line still counts as a line and gives an empty entry; skipping it would shift every
	// later entry.
	t.lines[8] = "";
	t.entries[8] = "";
	t.entries[350] += suffix_350;
	// The five entries the program supplies itself, at 644 to 648, in this order.
	for (const char *builtin : {"Z1", "UN", "P1", "R1", "Y1"})
		t.entries.push_back(builtin);
	return t;
}

struct form_case {
	const char *name;
	const char *file;
	qtools::text_table_options options;
};

// Each form holds the same sample table, so a difference in the entries can only come from how
// that form is read.
class TextTableForms : public TextTable, public ::testing::WithParamInterface<form_case> {};

TEST_P(TextTableForms, GiveTheSameEntries)
{
	table_case t = sample_table();
	put_table(GetParam().file, t.lines, GetParam().options);
	ASSERT_EQ(load_message(), "");
	for (int i = 0; i < N_TEXT_STRINGS; ++i)
		ASSERT_EQ(Text_string[i], t.entries[i]) << "entry " << i;
}

// The file name decides how the table is read: .tex is plain and .txb is scrambled. The last case
// stores the name in upper case and must still be found.
INSTANTIATE_TEST_SUITE_P(
	Files, TextTableForms,
	::testing::Values(form_case{"plain", "quelvor.tex", {}},
	                  form_case{"plain_crlf", "quelvor.tex", {.scrambled = false, .crlf = true}},
	                  form_case{"scrambled", "quelvor.txb", {.scrambled = true}},
	                  form_case{"scrambled_with_a_constant_one_bit_off", "quelvor.txb", {.scrambled = true, .key = 0x5A}},
	                  form_case{"scrambled_with_constant_0", "quelvor.txb", {.scrambled = true, .key = 0}},
	                  form_case{"upper_case_name", "QUELVOR.TEX", {}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(TextTable, TheConstantOfAScrambledTableIsFoundLoggedAndKeptForLaterLines)
{
	// A constant other than the writer's default, so the loader has to work it out from the file.
	constexpr uint8_t key = 0xA9;
	put_table("quelvor.txb", qtools::numbered_text_lines(644, "Briefing line "), {.scrambled = true, .key = key});
	ASSERT_EQ(load_message(), "");
	EXPECT_STREQ(Text_string[12], "Briefing line 12");
	EXPECT_EQ(Text_scramble_key, key);
	bool logged = false;
	// Both the file name and the constant must stand on the same console line; finding them on two
	// separate lines would not count.
	for (const console_buffer &line : con_buffer)
		logged |= std::strstr(line.line, "quelvor.txb") && std::strstr(line.line, "0xA9");
	EXPECT_TRUE(logged);
	// A later reader's line, scrambled as the table is.
	std::string later;
	for (char c : std::string("Credits"))
		later += static_cast<char>(qtools::scramble_text_byte(static_cast<uint8_t>(c), key));
	decode_text_line(later.data());
	EXPECT_EQ(later, "Credits");
	// The line feed is stored as it is between two scrambled letters, and the buffer has no
	// terminating zero, so decode_text has to go by the length it is given.
	char buf[] = {static_cast<char>(qtools::scramble_text_byte('o', key)), '\n', static_cast<char>(qtools::scramble_text_byte('k', key))};
	decode_text(buf, 3);
	EXPECT_EQ(std::string(buf, 3), "o\nk");
	// A plain table leaves the decoder with our own constant.
	free_text();
	// The constant found in the scrambled table is still set at this point, so loading the plain
	// table has to put the default back.
	put_table("quelvor.tex", qtools::numbered_text_lines(644));
	ASSERT_EQ(load_message(), "");
	EXPECT_EQ(Text_scramble_key, qtools::TEXT_SCRAMBLE_KEY);
}

TEST_F(TextTable, AScrambledTableThatNoConstantDecodesIsFatal)
{
	// Whatever the constant, some of these bytes come out as control bytes.
	std::string every_byte;
	// Takes in every byte value except zero and the line feed; a line feed would end the line
	// early and change the line count.
	for (int b = 1; b < 256; ++b)
		if (b != '\n')
			every_byte += static_cast<char>(b);
	std::string file;
	for (int i = 0; i < 644; ++i)
		file += (i == 300 ? every_byte : std::string("\x01\x02")) + "\n";
	put("quelvor.txb", file);
	EXPECT_EQ(load_message(), "Error: Cannot unscramble text file <quelvor.txb>: no scrambling constant decodes it");
}

TEST_F(TextTable, PlainFileIsPreferredToTheScrambledOne)
{
	// The two files differ only in the word before the number, so a single entry shows which one
	// was read.
	std::vector<std::string> plain = qtools::numbered_text_lines(644, "plain ");
	put_table("quelvor.tex", plain);
	put_table("quelvor.txb", qtools::numbered_text_lines(644, "scrambled "), {.scrambled = true});
	ASSERT_EQ(load_message(), "");
	EXPECT_STREQ(Text_string[3], "plain 3");
}

TEST_F(TextTable, TextOptionNamesThePlainFile)
{
	put_table("quelvor.tex", qtools::numbered_text_lines(644, "default "));
	put_table("mine.tex", qtools::numbered_text_lines(644, "mine "));
	GameArg.DbgTextFile = "mine.tex";
	ASSERT_EQ(load_message(), "");
	EXPECT_STREQ(Text_string[3], "mine 3");
}

TEST_F(TextTable, MissingTextOptionFileFallsBackToTheScrambledFileOnly)
{
	// The default plain file is present here, yet it must not be used once the option names a file
	// that is missing. The message still gives the default names, not missing.tex.
	put_table("quelvor.tex", qtools::numbered_text_lines(644));
	GameArg.DbgTextFile = "missing.tex";
	EXPECT_EQ(load_message(), "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB");
	put_table("quelvor.txb", qtools::numbered_text_lines(644, "scrambled "), {.scrambled = true});
	ASSERT_EQ(load_message(), "");
	EXPECT_STREQ(Text_string[3], "scrambled 3");
}

TEST_F(TextTable, NoFileIsFatal)
{
	EXPECT_EQ(load_message(), "Error: Cannot open file QUELVOR.TEX or QUELVOR.TXB");
}

struct count_case {
	const char *name;
	int lines;
	bool final_line_feed;
	const char *tail;  // text after the last line end
	int found;         // the count in the message, or -1 when the table loads
};

class TextTableLineCount : public TextTable, public ::testing::WithParamInterface<count_case> {};

TEST_P(TextTableLineCount, OnlyExactly644OrAFullTableLoads)
{
	const count_case &c = GetParam();
	// Counts are checked on plain files, where each line feed ends one line. Without the final
	// one, 644 lines count as 643.
	auto bytes = qtools::write_text_table(qtools::numbered_text_lines(c.lines), {.final_line_feed = c.final_line_feed});
	put("quelvor.tex", *bytes + c.tail);
	std::string message = load_message();
	// A count of zero or more stands for a refused file, so there are no entries to compare and
	// the test ends here.
	if (c.found >= 0) {
		EXPECT_EQ(message, "Error: Not enough strings in text file - expecting 649, found " + std::to_string(c.found) + "\n");
		return;
	}
	ASSERT_EQ(message, "");
	std::vector<std::string> want = qtools::numbered_text_lines(N_TEXT_STRINGS);
	// At 644 lines, the numbered entries from 644 on give way to the five the program adds. At 649
	// or more, the file's own lines fill the table, and those past 649 are ignored.
	if (c.lines == 644)
		want.erase(want.begin() + 644, want.end()), want.insert(want.end(), {"Z1", "UN", "P1", "R1", "Y1"});
	want[350] += suffix_350;
	for (int i = 0; i < N_TEXT_STRINGS; ++i)
		ASSERT_EQ(Text_string[i], want[i]) << "entry " << i;
}

// 645 and 648 lines are refused although they hold more than 644, since the added entries are
// supplied for exactly 644 only. Text after the last line feed is not counted, so that case still
// loads.
INSTANTIATE_TEST_SUITE_P(Counts, TextTableLineCount,
                         ::testing::Values(count_case{"exact", 644, true, "", -1},
                                           count_case{"tail_is_not_a_line", 644, true, "not a line", -1},
                                           count_case{"last_line_unended", 644, false, "", 643},
                                           count_case{"one_short", 643, true, "", 643}, count_case{"one_over", 645, true, "", 645},
                                           count_case{"one_below_full", 648, true, "", 648}, count_case{"full", 649, true, "", -1},
                                           count_case{"beyond_full", 700, true, "", -1}, count_case{"empty", 0, true, "", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct sequence_case {
	const char *name;
	const char *file;
	bool scrambled;
	int line;
	const char *text;
	const char *message;
};

class TextTableSequences : public TextTable, public ::testing::WithParamInterface<sequence_case> {};

TEST_P(TextTableSequences, UnknownSequenceIsFatalWithLineAndFile)
{
	const sequence_case &c = GetParam();
	std::vector<std::string> lines = qtools::numbered_text_lines(644);
	lines[c.line] = c.text;
	put_table(c.file, lines, {.scrambled = c.scrambled});
	EXPECT_EQ(load_message(), c.message);
}

// In the third case two backslashes form a valid pair and the third joins a capital N, which is
// not the same as n. In the last case the percent signs must reach the message as plain
// characters.
INSTANTIATE_TEST_SUITE_P(
	Lines, TextTableSequences,
	::testing::Values(
		sequence_case{"unknown_letter", "quelvor.tex", false, 10, "A\\xB", "Error: Unsupported key sequence <\\x> on line 11 of file <quelvor.tex>"},
		sequence_case{"trailing_backslash", "quelvor.tex", false, 0, "ends in\\", "Error: Unsupported key sequence <\\> on line 1 of file <quelvor.tex>"},
		sequence_case{"after_an_escaped_backslash", "quelvor.tex", false, 643, "\\\\\\N", "Error: Unsupported key sequence <\\N> on line 644 of file <quelvor.tex>"},
		sequence_case{"scrambled_with_percent", "quelvor.txb", true, 99, "%s\\%n", "Error: Unsupported key sequence <\\%> on line 100 of file <quelvor.txb>"}),
	[](const auto &info) { return std::string(info.param.name); });

// One edition's table is recognised by its length alone and gets the entry it lacks.
class TextTableLength : public TextTable, public ::testing::WithParamInterface<int> {};

TEST_P(TextTableLength, FileOf14677BytesGetsTheJoystickEntry)
{
	std::vector<std::string> lines = qtools::numbered_text_lines(644);
	std::size_t length = qtools::write_text_table(lines, {})->size();
	// Pads the first line until the whole file has the wanted length. The unpadded table takes
	// 5686 bytes, so 14677 needs 8991 more; the other lines keep their text and their numbers.
	lines[0] += std::string(static_cast<std::size_t>(GetParam()) - length, 'x');
	put_table("quelvor.tex", lines);
	ASSERT_EQ(load_message(), "");
	if (GetParam() == 14677) {
		EXPECT_STREQ(Text_string[168], "text 168");
		EXPECT_STREQ(Text_string[169], "Windows Joystick");
		for (int i = 170; i <= 173; ++i)
			EXPECT_EQ(Text_string[i], "text " + std::to_string(i - 1)) << "entry " << i;
		EXPECT_STREQ(Text_string[174], "text 174");
	} else {
		for (int i = 169; i <= 173; ++i)
			EXPECT_EQ(Text_string[i], "text " + std::to_string(i)) << "entry " << i;
	}
}

// One byte less and one byte more must leave the table as it is, so the length has to match
// exactly.
INSTANTIATE_TEST_SUITE_P(Lengths, TextTableLength, ::testing::Values(14677, 14676, 14678));

TEST(TextDecoding, UndoesTheWritersScramblingOfEveryByte)
{
	for (int b = 1; b < 256; ++b) {
		char line[2] = {static_cast<char>(qtools::scramble_text_byte(static_cast<uint8_t>(b))), 0};
		if (line[0] == 0)
			continue;  // such a byte cannot stand in a zero-terminated line
		decode_text_line(line);
		ASSERT_EQ(static_cast<uint8_t>(line[0]), b);
		ASSERT_EQ(line[1], 0);
	}
}

TEST(TextDecoding, LineStopsAtItsZeroAndBufferKeepsLineFeeds)
{
	auto s = [](char c) { return static_cast<char>(qtools::scramble_text_byte(static_cast<uint8_t>(c))); };
	// The x after the zero must stay scrambled, which shows that decoding ends at the first zero
	// and not at the end of the array.
	char line[] = {s('o'), s('k'), 0, s('x'), 0};
	decode_text_line(line);
	EXPECT_EQ(std::string(line, 5), std::string("ok\0", 3) + s('x') + '\0');

	char buf[] = {s('a'), '\n', s('b'), '\n', '\n', s('c'), s('d')};
	// The length is one short of the seven bytes, so the final d has to stay scrambled.
	decode_text(buf, 6);
	EXPECT_EQ(std::string(buf, 7), std::string("a\nb\n\nc") + s('d'));
}

} // namespace
