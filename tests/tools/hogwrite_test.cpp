// The HOG writer's tool, checked by what PhysicsFS reads from its archive.
#include <gtest/gtest.h>

#include <string>

#include "hog_writer.h"
#include "util/vfs_fixture.h"

namespace {

// Builds small archives, some with the command-line tool and some straight from the writer
// library, then mounts them and compares the bytes that come back. The fixture supplies the
// scratch directory root, where put writes the inputs and get fetches raw files. Each test mounts
// under its own mount point, and an archive has to be on disk before it is mounted. Refusals are
// checked as exceptions from the library and as an exit status from the tool.
class HogWrite : public vfs_test::vfs {};

TEST_F(HogWrite, ToolPacksFilesThatPhysicsFsReadsBack)
{
	put("in/first.txt", "first file");
	// The length is given because the data starts with a zero byte, at which a plain C string
	// would end.
	put("in/second.bin", std::string("\0\1\2", 3));
	std::string out;
	ASSERT_EQ(harness::run_command({harness::build_dir() + "/tools/hogwrite", root + "pack.hog", root + "in/first.txt",
	                                "RENAMED.BIN=" + root + "in/second.bin"},
	                               &out),
	          0);
	// Offsets count the 3 bytes at the start and 17 for each entry: 3 + 17 = 20, then 20 + 10 + 17
	// = 47.
	EXPECT_EQ(out, "files 2\nfirst.txt 10 20\nRENAMED.BIN 3 47\n");
	ASSERT_TRUE(PHYSFS_mount((root + "pack.hog").c_str(), "hog", 1));
	EXPECT_EQ(vfs_test::read_vfs("hog/first.txt"), "first file");
	EXPECT_EQ(vfs_test::read_vfs("hog/RENAMED.BIN"), std::string("\0\1\2", 3));
	std::string raw = get("pack.hog");
	EXPECT_EQ(raw.substr(20, 10), "first file");  // the manifest's offsets point at the bytes
	EXPECT_EQ(raw.substr(47, 3), std::string("\0\1\2", 3));
}

TEST_F(HogWrite, NamesThatDoNotFitAreRefused)
{
	EXPECT_THROW(qtools::hog_archive({{"thirteen.char", "x"}}), std::invalid_argument);
	EXPECT_THROW(qtools::hog_archive({{"", "x"}}), std::invalid_argument);
	EXPECT_EQ(qtools::hog_archive({{"twelve.chars", ""}}).size(), 3u + 13 + 4);
	// The source file exists, so the name is what the tool refuses.
	put("long.txt", "x");
	std::string out;
	EXPECT_EQ(harness::run_command({harness::build_dir() + "/tools/hogwrite", root + "bad.hog",
	                                "much_too_long_name.txt=" + root + "long.txt"},
	                               &out),
	          1);
}

TEST_F(HogWrite, MovieLibrariesAreReadByPhysicsFs)
{
	put("movies.mvl", qtools::mvl_archive({{"intro.mve", "the movie"}, {"intro.tex", "0 1 hi\n"}, {"empty.mve", ""}}));
	ASSERT_TRUE(PHYSFS_mount((root + "movies.mvl").c_str(), "mvl", 1));
	EXPECT_EQ(vfs_test::read_vfs("mvl/intro.mve"), "the movie");
	EXPECT_EQ(vfs_test::read_vfs("mvl/intro.tex"), "0 1 hi\n");
	EXPECT_EQ(vfs_test::read_vfs("mvl/empty.mve"), "");
	EXPECT_THROW(qtools::mvl_archive({{"thirteen.char", "x"}}), std::invalid_argument);
}

TEST_F(HogWrite, PaddingMakesTheArchiveExactlyTheSizeAskedFor)
{
	const std::vector<qtools::hog_file> files = {{"a.txt", "alpha"}, {"b.bin", std::string(100, 'b')}};
	// Here bare is 3 + (17 + 5) + (17 + 100) = 142, so the sizes tried are 159, 160 and 5142, with
	// padding contents of 0, 1 and 4983 bytes.
	const std::size_t bare = qtools::hog_archive(files).size();
	// The least room a padding file takes is its entry: 17 bytes, an empty file.
	for (std::size_t size : {bare + 17, bare + 18, bare + 5000}) {
		std::vector<qtools::hog_file> padded = files;
		padded.push_back(qtools::hog_padding(files, size, "pad.bin"));
		const std::string bytes = qtools::hog_archive(padded);
		ASSERT_EQ(bytes.size(), size);
		put("padded.hog", bytes);
		ASSERT_TRUE(PHYSFS_mount((root + "padded.hog").c_str(), "p", 1));
		EXPECT_EQ(vfs_test::read_vfs("p/a.txt"), "alpha");
		EXPECT_EQ(vfs_test::read_vfs("p/b.bin"), std::string(100, 'b'));
		EXPECT_EQ(vfs_test::read_vfs("p/pad.bin").size(), size - bare - 17);
		// The next round writes the same path again, so the old archive must be unmounted first.
		ASSERT_TRUE(PHYSFS_unmount((root + "padded.hog").c_str()));
	}
	// These fall short by 1, 17 and 18 bytes; for 158 the message must contain "1 more than the
	// 158".
	for (std::size_t size : {bare + 16, bare, bare - 1}) {
		try {
			qtools::hog_padding(files, size, "pad.bin");
			ADD_FAILURE() << size << " bytes were accepted";
		} catch (const std::length_error &e) {
			EXPECT_NE(std::string(e.what()).find(std::to_string(bare + 17 - size) + " more than the " + std::to_string(size)),
			          std::string::npos)
			    << e.what();
		}
	}
}

} // namespace
