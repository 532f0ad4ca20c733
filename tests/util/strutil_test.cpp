/*
 * Runs the string helpers over small tables of inputs and expected results, so a new case is
 * usually one more row. Several helpers write into buffers the caller supplies, and the tests also
 * cover buffers that are too small and parts that are not wanted. The string_array tests follow
 * the container through its order of calls, string_array_new, adds, string_array_tidy where wanted
 * and string_array_free, and read its fields directly.
 */
#include "util/strutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct compare_row {
	const char *a, *b;
	std::size_t n;  // 0: d_stricmp, else d_strnicmp with n
	// Compared exactly, so the functions must return -1, 0 or 1, not just a value of the right
	// sign.
	int expected;
};

TEST(Strings, CaseInsensitiveComparisonUpperCasesBothSides)
{
	const compare_row rows[] = {
		{"groupa.PIG", "GROUPA.pig", 0, 0},
		{"abc", "abd", 0, -1},
		{"b", "A", 0, 1},
		{"ab", "abc", 0, -1},
		{"abc", "ab", 0, 1},
		// '_' lies between the upper- and the lower-case letters: upper-casing puts it after "a".
		{"_", "a", 0, 1},
		{"", "", 0, 0},
		{"abcX", "ABCy", 3, 0},
		{"abcX", "ABCy", 4, -1},
		{"ab", "abc", 5, -1},
		{"same", "SAME", 1000, 0},
	};
	for (const compare_row &r : rows) {
		// With n = 3, "abcX" and "ABCy" are equal because the comparison ends before the fourth
		// character; with n = 4, X against Y gives -1.
		int got = r.n ? d_strnicmp(r.a, r.b, r.n) : d_stricmp(r.a, r.b);
		EXPECT_EQ(got, r.expected) << '"' << r.a << "\" vs \"" << r.b << "\" n=" << r.n;
	}
}

TEST(Strings, CaseChangesAndReversalWorkInPlace)
{
	char mixed[] = "Mixed Case 1.PIG";
	d_strlwr(mixed);
	EXPECT_STREQ(mixed, "mixed case 1.pig");
	d_strupr(mixed);
	EXPECT_STREQ(mixed, "MIXED CASE 1.PIG");
	// The first element names the type, which lets the bare braces after it become pairs too.
	for (auto [in, out] : {std::pair{"abc", "cba"}, {"ab", "ba"}, {"a", "a"}, {"", ""}}) {
		char buf[8];
		std::strcpy(buf, in);
		d_strrev(buf);
		EXPECT_STREQ(buf, out);
	}
	char *copy = d_strdup("copy me");
	EXPECT_STREQ(copy, "copy me");
	free(copy);
}

TEST(Strings, ChangeFilenameExtension)
{
	struct row {
		const char *name, *ext, *expected;
	} rows[] = {
		{"level01.rl2", ".HXM", "level01.HXM"},
		{"level01.rl2", "HXM", "level01.HXM"},
		{"a.b.c", "x", "a.b.x"},
		{"abcdefgh", "pog", "abcdefgh.pog"},
		{"abcdefghij", "pog", "abcdefghij"},  // longer than 8 without a dot: unchanged
		{"name.", "ext", "name.ext"},
	};
	for (const row &r : rows) {
		char dest[32];
		EXPECT_EQ(change_filename_extension(dest, sizeof dest, r.name, r.ext), 1);
		EXPECT_STREQ(dest, r.expected) << r.name;
	}
	// Starts non-empty to prove that a failed call empties it: "level01.HXM" needs 12 bytes with
	// its terminator and only 8 are there.
	char small[8] = "x";
	EXPECT_EQ(change_filename_extension(small, sizeof small, "level01.rl2", "HXM"), 0);
	EXPECT_STREQ(small, "");
	EXPECT_EQ(change_filename_extension(small, sizeof small, "abc.rl2", "HXM"), 1);
	EXPECT_STREQ(small, "abc.HXM");  // exactly 7 characters fit
}

TEST(Strings, SplitPathIntoDriveDirectoryBaseAndExtension)
{
	struct row {
		const char *path, *drive, *dir, *base, *ext;
	} rows[] = {
		{"c:\\games\\data\\level.rl2", "c", "\\games\\data\\", "level", "rl2"},
		{"missions/sub/quest.mn2", "", "missions/sub/", "quest", "mn2"},
		{"archive.tar.gz", "", "", "archive", "tar.gz"},
		{"d:file.txt", "d", "", "file", "txt"},
		{"noext", "", "", "noext", ""},
	};
	for (const row &r : rows) {
		char drive[SPLITPATH_PART_SIZE], dir[SPLITPATH_PART_SIZE], base[SPLITPATH_PART_SIZE], ext[SPLITPATH_PART_SIZE];
		// The extension starts at the first dot of the file name, so "archive.tar.gz" gives
		// "archive" and "tar.gz"; removeext cuts at the last dot instead. The drive loses its
		// colon, the directory keeps its final separator.
		d_splitpath(r.path, drive, dir, base, ext);
		EXPECT_STREQ(drive, r.drive) << r.path;
		EXPECT_STREQ(dir, r.dir) << r.path;
		EXPECT_STREQ(base, r.base) << r.path;
		EXPECT_STREQ(ext, r.ext) << r.path;
	}
	char base[SPLITPATH_PART_SIZE];
	// A null pointer skips that part.
	d_splitpath("x/only.base", nullptr, nullptr, base, nullptr);
	EXPECT_STREQ(base, "only");
	std::string longname(400, 'n');
	d_splitpath((longname + ".e").c_str(), nullptr, nullptr, base, nullptr);
	EXPECT_EQ(std::strlen(base), SPLITPATH_PART_SIZE - 1);
}

TEST(Strings, RemoveExtensionDropsOnlyTheLast)
{
	char out[16];
	removeext("a.b.c", out, sizeof out);
	EXPECT_STREQ(out, "a.b");
	removeext("plain", out, sizeof out);
	EXPECT_STREQ(out, "plain");
}

std::vector<std::string> entries(const string_array &a)
{
	return {a.list, a.list + a.count};
}

TEST(StringArray, GrowsPastItsFirstCapacitiesAndKeepsEveryString)
{
	string_array a;
	ASSERT_EQ(string_array_new(&a), 1);
	std::vector<std::string> added;
	// 3000 strings need more than the first 1024 pointers and bytes; each growth moves the text.
	for (int i = 0; i < 3000; ++i) {
		added.push_back("entry" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), '+'));
		ASSERT_EQ(string_array_add(&a, added.back().c_str()), 1);
	}
	// Checked only after the last add, so a pointer left stale by an earlier growth would show.
	EXPECT_EQ(entries(a), added);
	EXPECT_LE(a.text_used, a.text_size);
	ASSERT_EQ(string_array_add(&a, std::string(5000, 'L').c_str()), 1);  // larger than half the buffer
	EXPECT_EQ(std::strlen(a.list[a.count - 1]), 5000u);
	string_array_free(&a);
}

TEST(StringArray, TidySortsFromTheFirstIndexAndDropsDuplicates)
{
	string_array a;
	ASSERT_EQ(string_array_new(&a), 1);
	for (const char *s : {"b", "A", "a", "c"})
		string_array_add(&a, s);
	// "A" and "a" are equal to d_stricmp; which of them survives is not fixed, so the check
	// accepts either.
	string_array_tidy(&a, 0, d_stricmp);
	ASSERT_EQ(a.count, 3);
	EXPECT_TRUE(std::string(a.list[0]) == "A" || std::string(a.list[0]) == "a") << a.list[0];
	EXPECT_STREQ(a.list[1], "b");
	EXPECT_STREQ(a.list[2], "c");
	// Shrunk to what is used, with the pointers moved along.
	EXPECT_EQ(a.text_size, a.text_used);
	// One slot more than the three entries; the empty array below likewise keeps a list size of 1.
	EXPECT_EQ(a.list_size, 4);
	string_array_free(&a);

	ASSERT_EQ(string_array_new(&a), 1);
	for (const char *s : {"zz", "zz", "y", "x", "Y"})
		string_array_add(&a, s);
	// Only "y", "x" and "Y" are sorted and thinned, to "x" and one y; with the two "zz" before
	// index 2 that makes 4.
	string_array_tidy(&a, 2, d_stricmp);
	ASSERT_EQ(a.count, 4);
	EXPECT_STREQ(a.list[0], "zz");  // entries before the first index are left alone
	EXPECT_STREQ(a.list[1], "zz");
	EXPECT_STREQ(a.list[2], "x");
	EXPECT_EQ(d_stricmp(a.list[3], "y"), 0);
	string_array_free(&a);

	ASSERT_EQ(string_array_new(&a), 1);
	string_array_tidy(&a, 0, d_stricmp);
	EXPECT_EQ(a.count, 0);
	EXPECT_EQ(a.list_size, 1);
	EXPECT_EQ(a.text_size, 1);
	string_array_free(&a);
}

struct format_row {
	// One letter in expected for each argument: i for an integer, s for a string.
	const char *fmt, *expected;
	bool ok;
};

TEST(Strings, FormatConversionsMustMatchWhatTheCallerPasses)
{
	const format_row rows[] = {
		{"%d items", "i", true},
		{"%-5.2s and %x", "si", true},
		{"100%% done", "", true},
		{"plain", "", true},
		{"%s", "i", false},
		{"%d", "", false},          // more conversions than arguments
		{"", "i", false},           // fewer
		{"%n", "i", false},
		{"%*d", "i", false},
		{"%ld", "i", false},
		{"%1$d", "i", false},
		{"%", "i", false},
		{"%c%u%o%X%i", "iiiii", true},
	};
	for (const format_row &r : rows)
		EXPECT_EQ(format_conversions_are(r.fmt, r.expected), r.ok) << '"' << r.fmt << "\" with \"" << r.expected << '"';
}

} // namespace
