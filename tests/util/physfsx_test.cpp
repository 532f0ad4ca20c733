/*
 * Checks the file layer over PhysicsFS: case correction, which paths are accepted, typed reads,
 * line reading and the search order. Files tests create their files in the fixture's directory,
 * which is both searched and written to. FileLayer builds its own directory tree instead, because
 * it tests how the search path itself is set up. Readers that run out of data raise a fatal error,
 * which fatal_message_of catches as text.
 */
#include "util/physfsx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hog_writer.h"
#include "util/args.h"
#include "fatal.h"
#include "vfs_fixture.h"

namespace {

class Files : public vfs_test::vfs {
protected:
	// An open handle on a file of the temporary directory holding these bytes.
	PHYSFS_File *open_bytes(const std::string &bytes)
	{
		// Each call overwrites the same file, so close the previous handle before asking for the
		// next; the caller owns the handle returned.
		put("bytes.bin", bytes);
		PHYSFS_File *f = PHYSFSX_openReadBuffered("bytes.bin");
		EXPECT_NE(f, nullptr);
		return f;
	}
};

struct case_row {
	const char *name, *corrected;
	// 0 when the whole path was found, -1 when just the last element is missing, -2 when a
	// directory on the way is missing.
	int result;
};

TEST_F(Files, CaseCorrectionRewritesEachElementThatExists)
{
	put("data/groupa.pig", "pig");
	put("data/Sub/Level.RL2", "level");
	// Correction runs from left to right and stops at the first element it cannot find. In
	// "DATA/nosub/GroupA.PIG" the first element becomes "data", "nosub" is not found, and the rest
	// keeps the spelling it was given.
	const case_row rows[] = {
		{"DATA/GroupA.PIG", "data/groupa.pig", 0},
		{"data/groupa.pig", "data/groupa.pig", 0},
		{"/Data/GROUPA.pig", "/data/groupa.pig", 0},
		{"data/SUB/level.rl2", "data/Sub/Level.RL2", 0},
		{"DATA/missing.pig", "data/missing.pig", -1},
		{"DATA/nosub/GroupA.PIG", "data/nosub/GroupA.PIG", -2},
		{"NODIR/GroupA.PIG", "NODIR/GroupA.PIG", -2},
		{"DATA/GroupA.PIGX", "data/GroupA.PIGX", -1},
		{"", "", 0},
		{"/", "/", 0},
	};
	for (const case_row &r : rows) {
		// The name is rewritten in place, so each row gets a writable copy.
		char name[PATH_MAX_Q];
		std::strcpy(name, r.name);
		EXPECT_EQ(PHYSFSEXT_locateCorrectCase(name), r.result) << r.name;
		EXPECT_STREQ(name, r.corrected) << r.name;
	}
}

TEST_F(Files, CaseCorrectionReachesIntoArchives)
{
	qtools::write_hog(root + "main.hog", {{"groupa.pig", "in the archive"}});
	// A null mount point puts the archive's entries at the root of the tree, where the bare name
	// below is looked up.
	ASSERT_TRUE(PHYSFS_mount((root + "main.hog").c_str(), nullptr, 1));
	char name[PATH_MAX_Q] = "GroupA.Pig";
	EXPECT_EQ(PHYSFSEXT_locateCorrectCase(name), 0);
	EXPECT_STREQ(name, "groupa.pig");
}

TEST_F(Files, EveryOpenAndQueryCorrectsTheCase)
{
	put("data/groupa.pig", "0123456789");
	const char *mixed = "DATA/GroupA.PIG";
	PHYSFS_File *f = PHYSFSX_openReadBuffered(mixed);
	ASSERT_NE(f, nullptr);
	PHYSFS_close(f);
	// The literal is split because D and A are hex digits and would otherwise join the escape.
	f = PHYSFSX_openReadBuffered("\x01" "DATA/GroupA.PIG");  // a leading byte 1 is dropped
	ASSERT_NE(f, nullptr);
	PHYSFS_close(f);
	EXPECT_EQ(PHYSFSX_fsize(mixed), 10);
	EXPECT_EQ(PHYSFSX_fsize("data/none.pig"), -1);
	// The second argument asks for case to be ignored; with 0 the name has to match as it is
	// spelled.
	EXPECT_EQ(PHYSFSX_exists(mixed, 1), 1);
	EXPECT_EQ(PHYSFSX_exists(mixed, 0), 0);
	char real[PATH_MAX_Q];
	ASSERT_EQ(PHYSFSX_getRealPath(mixed, real), 1);
	EXPECT_EQ(std::string(real), root + "data/groupa.pig");

	// A write replaces the file a later read would find instead of making a second spelling.
	f = PHYSFSX_openWriteBuffered("DATA/GROUPA.PIG");
	ASSERT_NE(f, nullptr);
	PHYSFSX_printf(f, "new");
	PHYSFS_close(f);
	// Reading through the lower-case name finds the new text, so the existing file was the one
	// overwritten.
	EXPECT_EQ(get("data/groupa.pig"), "new");
	EXPECT_FALSE(has("data/GROUPA.PIG"));
}

// Only regular files are opened for reading: a named pipe would block the open for good, and a
// link to a regular file is still read.
TEST_F(Files, OnlyRegularFilesOpenForReading)
{
	put("plain.txt", "abc");
	// Nobody opens the other end of this pipe, so an open that got as far as the pipe would hang
	// the test.
	ASSERT_EQ(mkfifo((root + "pipe.txt").c_str(), 0600), 0);
	std::filesystem::create_symlink(root + "plain.txt", root + "link.txt");
	std::filesystem::create_symlink(root + "pipe.txt", root + "pipelink.txt");
	PHYSFS_permitSymbolicLinks(1);  // as the game's file layer does
	struct row {
		const char *name;
		bool opens;
	} rows[] = {{"plain.txt", true}, {"link.txt", true}, {"pipe.txt", false}, {"pipelink.txt", false}};
	for (const row &r : rows) {
		PHYSFS_File *f = PHYSFSX_openReadBuffered(r.name);
		EXPECT_EQ(f != nullptr, r.opens) << r.name;
		if (f)
			PHYSFS_close(f);
		// The size query follows the same rule: 3 bytes for the file and its link, -1 for the pipe
		// and its link.
		EXPECT_EQ(PHYSFSX_fsize(r.name), r.opens ? 3 : -1) << r.name;
	}
	// The permission is global in PhysicsFS, so it is taken back for the tests that follow.
	PHYSFS_permitSymbolicLinks(0);
}

TEST_F(Files, NamesOfMoreThan258CharactersAreRefusedNotCut)
{
	// A real file whose name has 258 characters, and one more directory level that makes 259.
	std::string dir;
	// Each round adds 51 characters, giving 51, 102, 153, 204 and then 255, where the loop ends.
	// Three more characters make 258. The short directory names stay below the length a file
	// system allows for one element.
	while (dir.size() < 240)
		dir += std::string(50, 'd') + "/";
	std::string name258 = dir + std::string(258 - dir.size(), 'f');
	ASSERT_EQ(name258.size(), 258u);
	put(name258, "x");
	EXPECT_EQ(PHYSFSX_fsize(name258.c_str()), 1);
	// The tail is "FFFf" where the first file has "fff". Cut to 258 characters and compared
	// without case, this name would match the other file, so a cut would be noticed as a wrong
	// success.
	std::string name259 = dir + std::string(258 - dir.size(), 'F') + "f";
	// The file really exists, so the refusals below come from the length and not from a missing
	// file.
	put(name259, "y");
	EXPECT_EQ(PHYSFSX_fsize(name259.c_str()), -1);
	EXPECT_EQ(PHYSFSX_openReadBuffered(name259.c_str()), nullptr);
	EXPECT_EQ(PHYSFSX_openWriteBuffered(name259.c_str()), nullptr);
	EXPECT_EQ(PHYSFSX_exists(name259.c_str(), 0), 0);
	// The native path of the 258-character name is longer than 258: refused too.
	char real[PATH_MAX_Q] = "junk";
	// The directory in front of the name pushes the native path over the limit, although the name
	// itself fits.
	EXPECT_EQ(PHYSFSX_getRealPath(name258.c_str(), real), 0);
	EXPECT_STREQ(real, "");
}

TEST_F(Files, RealPathsStayInsideTheSearchPathAndTheWriteDirectory)
{
	put("data/file.txt", "in data");
	std::string second = root + "second/";
	put("second/only_here.txt", "second");
	ASSERT_TRUE(PHYSFS_mount(second.c_str(), nullptr, 1));
	char real[PATH_MAX_Q];
	// The result names the directory in which the file was found, here the second one on the
	// search path.
	ASSERT_EQ(PHYSFSX_getRealPath("only_here.txt", real), 1);
	EXPECT_EQ(std::string(real), second + "only_here.txt");
	ASSERT_EQ(PHYSFSX_getRealPath("data/new.txt", real), 1);  // not there yet: the write directory
	EXPECT_EQ(std::string(real), root + "data/new.txt");
	for (const char *bad : {"../outside.txt", "data/../../outside.txt", "..", "./file.txt", "data/./file.txt",
	                        "/etc/passwd", "data\\file.txt", "c:file.txt"}) {
		// Old contents in the buffer prove that a refusal empties it rather than leaving it
		// untouched.
		std::strcpy(real, "junk");
		EXPECT_EQ(PHYSFSX_getRealPath(bad, real), 0) << bad;
		EXPECT_STREQ(real, "") << bad;
	}
	EXPECT_EQ(PHYSFSX_addRelToSearchPath("../", 1), 0);
	// 0 for a directory already on the search path, 1 for one that is not.
	EXPECT_EQ(PHYSFSX_isNewPath(second.c_str()), 0);
	EXPECT_EQ(PHYSFSX_isNewPath((root + "other/").c_str()), 1);
}

TEST_F(Files, RenameMovesWithinTheWriteDirectoryOnly)
{
	put("old.plr", "pilot");
	// The source name is corrected for case, so "OLD.PLR" finds old.plr.
	EXPECT_EQ(PHYSFSX_rename("OLD.PLR", "new.plr"), 1);
	EXPECT_EQ(get("new.plr"), "pilot");
	EXPECT_FALSE(has("old.plr"));
	// `root` ends in a slash, so the first parent_path just removes that slash and the second one
	// goes up a directory.
	std::string outside = std::filesystem::path(root).parent_path().parent_path() / "escaped.plr";
	// Each bad name is tried as the target and as the source, since either could lead out of the
	// write directory.
	for (const char *bad : {"../escaped.plr", "/tmp/escaped.plr", "sub/../../escaped.plr"}) {
		EXPECT_EQ(PHYSFSX_rename("new.plr", bad), 0) << bad;
		EXPECT_EQ(PHYSFSX_rename(bad, "x.plr"), 0) << bad;
	}
	EXPECT_FALSE(std::filesystem::exists(outside));
	EXPECT_TRUE(has("new.plr"));
	EXPECT_EQ(PHYSFSX_rename("missing.plr", "x.plr"), 0);
}

// A safe name may contain directories but no "." or ".." element, leading slash, backslash or
// colon. A plain name is a single element and not empty. Dots inside a longer name do no harm, as
// in "a..b" and ".hidden".
TEST_F(Files, PlainAndSafeNames)
{
	for (const char *ok : {"pilot", "a..b", "name.plr", ".hidden"}) {
		EXPECT_TRUE(PHYSFSX_isPlainName(ok)) << ok;
		EXPECT_TRUE(PHYSFSX_isSafeName(ok)) << ok;
	}
	EXPECT_TRUE(PHYSFSX_isSafeName("missions/sub/x.mn2"));
	EXPECT_FALSE(PHYSFSX_isPlainName("missions/x.mn2"));
	EXPECT_FALSE(PHYSFSX_isPlainName(""));
	for (const char *bad : {"..", ".", "../x", "a/..", "/abs", "a\\b", "c:x"}) {
		EXPECT_FALSE(PHYSFSX_isSafeName(bad)) << bad;
		EXPECT_FALSE(PHYSFSX_isPlainName(bad)) << bad;
	}
}

// Takes over the list and frees it. The set makes the comparison independent of the order in which
// PhysicsFS returns the names.
std::set<std::string> listed(char **list)
{
	std::set<std::string> names;
	for (char **i = list; i && *i; ++i)
		names.insert(*i);
	PHYSFS_freeList(list);
	return names;
}

TEST_F(Files, FindersKeepEntriesByExtensionIgnoringCase)
{
	// "qka" has no dot and therefore no extension, and "d.qka.bak" has the wanted one in the
	// middle; neither may be kept.
	for (const char *n : {"a.QKA", "b.qka", "c.txt", "qka", "d.qka.bak", "e.Mn2"})
		put(std::string("dir/") + n, "x");
	// An extension works with or without its dot, and the null ends the list.
	const char *const exts[] = {".qka", "mn2", nullptr};
	EXPECT_EQ(listed(PHYSFSX_findFiles("dir", exts)), (std::set<std::string>{"a.QKA", "b.qka", "e.Mn2"}));

	std::string second = root + "second/";
	put("second/dir/f.qka", "x");
	ASSERT_TRUE(PHYSFS_mount(second.c_str(), nullptr, 1));
	// The search is limited to one real directory: f.qka is returned from the second one, and the
	// three files of the first stay out.
	EXPECT_EQ(listed(PHYSFSX_findabsoluteFiles("dir", second.c_str(), exts)), (std::set<std::string>{"f.qka"}));
	// A trailing slash on the directory is accepted, and f.qka is not counted here.
	EXPECT_EQ(listed(PHYSFSX_findabsoluteFiles("dir/", root.c_str(), exts)).size(), 3u);
}

struct reader_row {
	const char *what;
	std::string bytes;
	std::function<void(PHYSFS_File *)> read;
	const char *message;
};

TEST_F(Files, FixedWidthReadersAreLittleEndianAndAShortReadIsFatal)
{
	// The length is given because the bytes contain zeros. They divide into 1 for the byte, 2 for
	// the short, 4 for the int, 4 for the fix and 2 for the angle, 13 in all. FE FF read low byte
	// first is 0xFFFE, which is -2 as a signed short.
	PHYSFS_File *f = open_bytes(std::string("\xff\xfe\xff\x78\x56\x34\x12\x00\x00\x01\x00\x00\x80", 13));
	EXPECT_EQ(PHYSFSX_readByte(f), -1);
	EXPECT_EQ(PHYSFSX_readShort(f), -2);
	EXPECT_EQ(PHYSFSX_readInt(f), 0x12345678);
	EXPECT_EQ(PHYSFSX_readFix(f), 0x10000);
	EXPECT_EQ(PHYSFSX_readFixAng(f), -0x8000);
	PHYSFS_close(f);

	// Three 4-byte fixes and three 2-byte angles, 18 bytes. Different values show that the angles
	// are stored in the order p, b, h.
	f = open_bytes(std::string("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\5\0\6\0", 18));
	vms_vector v;
	vms_angles a;
	PHYSFSX_readVector(f, v);
	PHYSFSX_readAngleVec(f, a);
	EXPECT_EQ((std::vector<int>{v.x, v.y, v.z, a.p, a.b, a.h}), (std::vector<int>{1, 2, 3, 4, 5, 6}));
	PHYSFS_close(f);

	// Most rows are one byte short. The 11 bytes for the vector hold two whole fixes and 3 bytes
	// of the third, so the message comes from the fix reader.
	const reader_row rows[] = {
		{"byte", "", [](PHYSFS_File *h) { PHYSFSX_readByte(h); }, "Error: Error reading byte in PHYSFSX_readByte()"},
		{"short", "1", [](PHYSFS_File *h) { PHYSFSX_readShort(h); }, "Error: Error reading short in PHYSFSX_readShort()"},
		{"int", "123", [](PHYSFS_File *h) { PHYSFSX_readInt(h); }, "Error: Error reading int in PHYSFSX_readInt()"},
		{"fix", "123", [](PHYSFS_File *h) { PHYSFSX_readFix(h); }, "Error: Error reading fix in PHYSFSX_readFix()"},
		{"fixang", "1", [](PHYSFS_File *h) { PHYSFSX_readFixAng(h); },
		 "Error: Error reading fixang in PHYSFSX_readFixAng()"},
		{"vector", std::string(11, 'v'), [](PHYSFS_File *h) { vms_vector v; PHYSFSX_readVector(h, v); },
		 "Error: Error reading fix in PHYSFSX_readFix()"},
	};
	for (const reader_row &r : rows) {
		f = open_bytes(r.bytes);
		// The error is caught before the process ends, so the handle is still open and is closed
		// here.
		EXPECT_EQ(fatal_message_of([&] { r.read(f); }), r.message) << r.what;
		PHYSFS_close(f);
	}
}

TEST_F(Files, ReadsFromATruncatedArchiveEntryStopAtItsRealEnd)
{
	std::string hog = qtools::hog_archive({{"first.bin", "1234"}, {"cut.bin", std::string(100, 'c')}});
	// Works because "cut.bin" is the last entry, so its data ends the archive.
	put("cut.hog", hog.substr(0, hog.size() - 98));  // "cut.bin" keeps 2 of its 100 bytes
	ASSERT_TRUE(PHYSFS_mount((root + "cut.hog").c_str(), nullptr, 0));
	EXPECT_EQ(PHYSFSX_fsize("CUT.BIN"), 100);  // the declared length
	PHYSFS_File *f = PHYSFSX_openReadBuffered("cut.bin");
	ASSERT_NE(f, nullptr);
	// An int needs 4 bytes and 2 are left, so the read must fail although the declared length
	// would allow it.
	EXPECT_EQ(fatal_message_of([&] { PHYSFSX_readInt(f); }), "Error: Error reading int in PHYSFSX_readInt()");
	PHYSFS_close(f);
	f = PHYSFSX_openReadBuffered("first.bin");
	// The entry before the cut is intact: the characters 1 to 4 are bytes 31 to 34, with the first
	// one lowest.
	EXPECT_EQ(PHYSFSX_readInt(f), 0x34333231);
	PHYSFS_close(f);
}

// Origins are 0 for the start, 1 for the current position and 2 for the end. After the read at 4
// the position is 5, so moving on by 2 reads '7'. From the end, -11 would land before the start of
// the 10 bytes, and origin 3 does not exist.
TEST_F(Files, SeekFromStartCurrentAndEnd)
{
	PHYSFS_File *f = open_bytes("0123456789");
	EXPECT_EQ(PHYSFSX_fseek(f, 4, 0), 0);
	EXPECT_EQ(PHYSFSX_readByte(f), '4');
	EXPECT_EQ(PHYSFSX_fseek(f, 2, 1), 0);
	EXPECT_EQ(PHYSFSX_readByte(f), '7');
	EXPECT_EQ(PHYSFSX_fseek(f, -1, 2), 0);
	EXPECT_EQ(PHYSFSX_readByte(f), '9');
	EXPECT_NE(PHYSFSX_fseek(f, -11, 2), 0);
	EXPECT_NE(PHYSFSX_fseek(f, -1, 0), 0);
	EXPECT_NE(PHYSFSX_fseek(f, 0, 3), 0);
	EXPECT_EQ(PHYSFS_tell(f), 10);  // failed seeks leave the position
	PHYSFS_close(f);
}

TEST_F(Files, PrintfAndWriteString)
{
	PHYSFS_File *f = PHYSFSX_openWriteBuffered("out.txt");
	ASSERT_NE(f, nullptr);
	// The return value is the number of bytes written: "Key=42" and the line feed make 7.
	EXPECT_EQ(PHYSFSX_printf(f, "%s=%d\n", "Key", 42), 7);
	std::string long_text(2000, 'L');
	EXPECT_EQ(PHYSFSX_printf(f, "[%s]", long_text.c_str()), 2002);  // longer than the 1024-byte buffer
	EXPECT_EQ(PHYSFSX_writeString(f, "end"), 1);
	PHYSFS_close(f);
	// The string is written with its terminating null, so "end" takes four bytes in the file.
	EXPECT_EQ(get("out.txt"), "Key=42\n[" + long_text + "]" + std::string("end\0", 4));
}

TEST_F(Files, FgetsEndsLinesAtLfCrLfAndALoneCr)
{
	// A buffer of 8 holds 7 characters, so the 14 of "long line here" fill it exactly twice and
	// leave an empty rest. In "four\r\r\n" the first CR ends the line, and the CR LF after it ends
	// an empty one.
	PHYSFS_File *f = open_bytes("one\ntwo\r\nthree\rfour\r\r\nlong line here\nlast");
	char buf[8];
	std::vector<std::string> lines;
	while (PHYSFSX_fgets(buf, sizeof buf, f))
		lines.push_back(buf);
	// A line longer than the buffer goes on as the next line; here the rest is only its line end.
	EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "long li", "ne here", ""}));
	EXPECT_STREQ(buf, "last");  // the end came before a line end: null, but the text is there
	PHYSFS_close(f);
}

TEST_F(Files, UnlimitedLinesGrowAsNeeded)
{
	std::string a(300, 'a'), b(1000, 'b');
	PHYSFS_File *f = open_bytes(a + "\r\n" + b + "\rc\n");
	std::vector<std::string> lines;
	while (!PHYSFS_eof(f)) {
		char *line = fgets_unlimited(f);
		ASSERT_NE(line, nullptr);
		lines.push_back(line);
		// Each line is allocated for the caller, who has to free it.
		free(line);
	}
	EXPECT_EQ(lines, (std::vector<std::string>{a, b, "c"}));
	// At the end of the file the result is an allocated empty string, not null, so the loop has to
	// test PHYSFS_eof.
	char *at_end = fgets_unlimited(f);
	EXPECT_STREQ(at_end, "");
	free(at_end);
	PHYSFS_close(f);
}

TEST_F(Files, SplitwordReturnsTheTextBeforeTheSeparatorAndKeepsTheRest)
{
	struct row {
		const char *text, *word, *rest;
	} rows[] = {
		{"key=value", "key", "value"}, {"novalue", "novalue", ""}, {"a=b=c", "a", "b=c"}, {"=x", "", "x"}, {"", "", ""},
	};
	for (const row &r : rows) {
		char text[32];
		std::strcpy(text, r.text);
		// The word is returned in memory of its own, while `text` is overwritten with what follows
		// the first separator. Without a separator the word is the whole text and the rest is
		// empty.
		char *word = splitword(text, '=');
		EXPECT_STREQ(word, r.word) << r.text;
		EXPECT_STREQ(text, r.rest) << r.text;
		free(word);
	}
}

TEST_F(Files, ArchiveTypesAreCheckedAndLogged)
{
	std::vector<std::string> argv_s = {"prog", "-debug"};
	// The pointers lead into argv_s, which has to stay alive and unchanged while the arguments are
	// in use.
	std::vector<char *> argv = {argv_s[0].data(), argv_s[1].data()};
	InitArgs(2, argv.data());
	testing::internal::CaptureStdout();
	EXPECT_EQ(PHYSFSX_checkSupportedArchiveTypes(), 1);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(out.starts_with("PHYSFS: Checking supported archive types.\n")) << out;
	EXPECT_NE(out.find("PHYSFS: Supported archive: [HOG], which is ["), std::string::npos) << out;
	EXPECT_NE(out.find("PHYSFS: Supported archive: [MVL], which is ["), std::string::npos) << out;
	EXPECT_EQ(out.find("not supported"), std::string::npos) << out;
	args_exit();
}

// Search-path order: add-on archives, the write directory, "-hogdir", "data", the main archive.
// Layer r holds probes 0 to r, so probe i lies in layer i and in every layer behind it, and
// must be read from layer i.
class FileLayer : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		// mkdtemp replaces the X characters in place, so this must be a writable array and not a
		// pointer to a literal.
		char tmpl[] = "/tmp/q-order-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = std::string(tmpl) + "/";
	}

	void TearDown() override
	{
		args_exit();
		PHYSFS_deinit();
		// Removed after PHYSFS_deinit, when PhysicsFS holds no more archives or directories open.
		std::filesystem::remove_all(root);
	}
};

TEST_F(FileLayer, SearchPathIsBuiltInItsOrderAndTheFrontLayerWins)
{
	std::string write = root + "write/", shared = root + "shared/";
	// Rank 0 gives probe0 alone, rank 4 gives probe0 to probe4. The contents are the layer's name,
	// so a read tells where it came from.
	auto probes = [](int rank, const std::string &layer) {
		std::vector<qtools::hog_file> files;
		for (int i = 0; i <= rank; ++i)
			files.push_back({"probe" + std::to_string(i), layer});
		return files;
	};
	auto put_dir = [&](const std::string &dir, int rank, const std::string &layer) {
		for (const qtools::hog_file &f : probes(rank, layer))
			harness::write_file(dir + f.name, f.data);
	};
	std::filesystem::create_directories(write + "demos");
	std::filesystem::create_directories(shared + "data");
	qtools::write_hog(write + "addon.qka", probes(0, "addon"));
	// The same demo also lies in the write directory with other text, which shows which of the two
	// wins.
	qtools::write_hog(write + "demos/extra.qka", {{"show.dem", "demo from the add-on"}});
	harness::write_file(write + "demos/show.dem", "demo from the directory");
	put_dir(write, 1, "write");
	put_dir(shared, 2, "hogdir");
	put_dir(shared + "data/", 3, "data");
	qtools::write_hog(shared + "data/quelvor2.hog", probes(4, "main"));

	ASSERT_TRUE(PHYSFS_init(nullptr));
	// The write directory must be set before PHYSFSX_init, which builds the search path around it.
	ASSERT_TRUE(PHYSFS_setWriteDir(write.c_str()));
	std::vector<std::string> argv_s = {"prog", "-hogdir", shared};
	std::vector<char *> argv;
	for (std::string &a : argv_s)
		argv.push_back(a.data());
	PHYSFSX_init(static_cast<int>(argv.size()), argv.data());
	EXPECT_STREQ(GameArg.SysDataDir, shared.c_str());
	// The archive lies in the "data" directory and is found through the search path, so this works
	// after PHYSFSX_init has added that directory. The 1 appends it behind the other layers.
	ASSERT_EQ(PHYSFSX_addRelToSearchPath("quelvor2.hog", 1), 1);
	PHYSFSX_addArchiveContent();

	const char *expected[] = {"addon", "write", "hogdir", "data", "main"};
	// If two layers changed places, a probe would give it away: with "write" and "hogdir" swapped,
	// probe1 would read "hogdir".
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(vfs_test::read_vfs(("probe" + std::to_string(i)).c_str()), expected[i]) << "probe" << i;
	EXPECT_EQ(vfs_test::read_vfs("demos/show.dem"), "demo from the add-on");

	PHYSFSX_removeArchiveContent();
	// Without the add-ons, the next layer holding probe0 answers.
	EXPECT_EQ(vfs_test::read_vfs("probe0"), "write");
	EXPECT_EQ(vfs_test::read_vfs("demos/show.dem"), "demo from the directory");
	EXPECT_EQ(PHYSFSX_removeRelFromSearchPath("QUELVOR2.HOG"), 1);
	// probe4 exists in the main archive alone, so it disappears with it, while probe3 is still
	// read from "data".
	EXPECT_EQ(vfs_test::read_vfs("probe4"), "<missing>");
	EXPECT_EQ(vfs_test::read_vfs("probe3"), "data");
}

} // namespace
