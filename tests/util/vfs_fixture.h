#pragma once
// Test support for the file layer: a fresh temporary directory that is PhysicsFS's write
// directory and first search-path element.
#include <gtest/gtest.h>
#include <physfs.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace vfs_test {

// The whole content of a file of the search path, or "<missing>".
inline std::string read_vfs(const char *name)
{
	PHYSFS_File *f = PHYSFS_openRead(name);
	if (!f)
		return "<missing>";
	std::string s(static_cast<std::size_t>(PHYSFS_fileLength(f)), '\0');
	s.resize(static_cast<std::size_t>(PHYSFS_readBytes(f, s.data(), s.size())));
	PHYSFS_close(f);
	return s;
}

class vfs : public ::testing::Test {
protected:
	std::string root;  // native path, with a final "/"

	void SetUp() override
	{
		char tmpl[] = "/tmp/q-vfs-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = std::string(tmpl) + "/";
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(root.c_str()));
		ASSERT_TRUE(PHYSFS_mount(root.c_str(), nullptr, 1));
	}

	void TearDown() override
	{
		PHYSFS_deinit();
		std::filesystem::remove_all(root);
	}

	// Writes a file below the temporary directory (directories are made as needed).
	void put(const std::string &rel, const std::string &bytes) const { harness::write_file(root + rel, bytes); }
	std::string get(const std::string &rel) const { return harness::read_file(root + rel); }
	bool has(const std::string &rel) const { return std::filesystem::exists(root + rel); }

};

} // namespace vfs_test
