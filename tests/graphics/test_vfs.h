/*
 * Each object makes its own temporary directory, starts PhysicsFS with it both as write directory
 * and mounted root, and undoes both at destruction, while files are written and removed behind
 * PhysicsFS through the ordinary file system.
 */
#pragma once
// Test support: a fresh directory as PhysicsFS's write directory and search path.
#include <physfs.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class temp_vfs {
public:
	temp_vfs()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "q-vfs-XXXXXX").string();
		// mkdtemp replaces the X's in place, so only afterwards does pattern hold the real name.
		if (!mkdtemp(pattern.data()))
			throw std::runtime_error("mkdtemp failed");
		dir_ = pattern;
		if (!PHYSFS_init(nullptr) || !PHYSFS_setWriteDir(dir_.c_str()) || !PHYSFS_mount(dir_.c_str(), nullptr, 1))
			throw std::runtime_error("PhysicsFS set-up failed");
	}
	~temp_vfs()
	{
		// PhysicsFS lets go of the directory before it is deleted.
		PHYSFS_deinit();
		std::error_code ec;
		std::filesystem::remove_all(dir_, ec);
	}
	temp_vfs(const temp_vfs &) = delete;
	temp_vfs &operator=(const temp_vfs &) = delete;

	void write(const std::string &name, const std::string &bytes) const
	{
		std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
	}
	void remove(const std::string &name) const { std::filesystem::remove(dir_ + "/" + name); }
	const std::string &dir() const { return dir_; }

private:
	std::string dir_;
};
