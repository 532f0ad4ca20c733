#pragma once
// A fresh directory as PhysicsFS's write directory and search path, for the fuzz targets that
// read their input as a file; and fatal errors that end an input rather than the process.
#include <physfs.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "util/error.h"

inline void fuzz_vfs_init()
{
	// Closing a written file syncs it: a memory file system keeps that cheap.
	static char shm[] = "/dev/shm/q-fuzz-XXXXXX", tmp[] = "/tmp/q-fuzz-XXXXXX";
	static const char *dir = mkdtemp(shm) ? shm : mkdtemp(tmp);
	if (!dir)
		abort();
	std::atexit([] { std::filesystem::remove_all(dir); });
	if (!PHYSFS_init(nullptr) || !PHYSFS_setWriteDir(dir) || !PHYSFS_mount(dir, nullptr, 1))
		abort();
}

inline void fuzz_vfs_put(const char *name, const uint8_t *data, size_t size)
{
	PHYSFS_File *f = PHYSFS_openWrite(name);
	if (!f || PHYSFS_writeBytes(f, data, size) != static_cast<PHYSFS_sint64>(size))
		abort();
	PHYSFS_close(f);
}

inline std::string fuzz_vfs_get(const char *name)
{
	PHYSFS_File *f = PHYSFS_openRead(name);
	if (!f)
		abort();
	std::string s(static_cast<std::size_t>(PHYSFS_fileLength(f)), '\0');
	s.resize(static_cast<std::size_t>(PHYSFS_readBytes(f, s.data(), s.size())));
	PHYSFS_close(f);
	return s;
}

// What Error throws once fuzz_fatal_init has run.
struct fuzz_fatal : std::exception {};

inline void fuzz_throw_fatal(int)
{
	throw fuzz_fatal();
}

// The file system, and Error throwing fuzz_fatal. Every fatal message is logged to standard
// output, which goes nowhere, to keep the fuzzer's output readable.
inline bool fuzz_fatal_init()
{
	fuzz_vfs_init();
	set_error_exit(fuzz_throw_fatal);
	if (!std::freopen("/dev/null", "w", stdout))
		std::abort();
	return true;
}
