/*
 * Lets SDL code use PhysicsFS files through an SDL_RWops whose callbacks forward to the handle
 * kept in hidden.unknown.data1. The three open functions share one helper that corrects the name,
 * opens the handle and wraps it. From then on SDL reaches the file through the stream's function
 * pointers. PhysicsFS failures become SDL_SetError text and SDL-style return values.
 */
#include "platform/physfsrwops.h"

#include <climits>
#include <cstring>

#include "util/physfsx.h"

static PHYSFS_File *rw_file(SDL_RWops *rw)
{
	return static_cast<PHYSFS_File *>(rw->hidden.unknown.data1);
}

static int SDLCALL physfsrwops_seek(SDL_RWops *rw, int offset, int whence)
{
	PHYSFS_File *f = rw_file(rw);
	PHYSFS_sint64 pos;
	if (whence == RW_SEEK_SET) {
		pos = offset;
	} else if (whence == RW_SEEK_CUR) {
		PHYSFS_sint64 current = PHYSFS_tell(f);
		if (current == -1) {
			SDL_SetError("Can't find position in file: %s", PHYSFSX_lastError());
			return -1;
		}
		// A position already above INT_MAX is refused whatever the offset, so even a step back
		// from 2147483648 fails.
		if (current > INT_MAX) {
			SDL_SetError("Can't fit current file position in an int!");
			return -1;
		}
		// The sum is made in 64 bits, so two values near INT_MAX cannot overflow before the range
		// checks below see the result.
		pos = current + offset;
	} else if (whence == RW_SEEK_END) {
		PHYSFS_sint64 len = PHYSFS_fileLength(f);
		if (len == -1) {
			SDL_SetError("Can't find end of file: %s", PHYSFSX_lastError());
			return -1;
		}
		if (len > INT_MAX) {
			SDL_SetError("Can't fit end-of-file position in an int!");
			return -1;
		}
		pos = len + offset;
	} else {
		SDL_SetError("Invalid 'whence' parameter.");
		return -1;
	}
	// This must come before the unsigned cast: offset -10 at position 4 gives -6, which would
	// otherwise turn into a huge position.
	if (pos < 0) {
		SDL_SetError("Attempt to seek past start of file.");
		return -1;
	}
	// The result must fit the int SDL returns.
	if (pos > INT_MAX) {
		SDL_SetError("Can't fit current file position in an int!");
		return -1;
	}
	if (!PHYSFS_seek(f, static_cast<PHYSFS_uint64>(pos))) {
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
		return -1;
	}
	return static_cast<int>(pos);
}

static int SDLCALL physfsrwops_read(SDL_RWops *rw, void *ptr, int size, int maxnum)
{
	if (size <= 0 || maxnum <= 0)
		return 0;
	PHYSFS_File *f = rw_file(rw);
	// Both factors are positive here and widened before multiplying; 65536 objects of 65536 bytes
	// would overflow an int.
	PHYSFS_uint64 want = static_cast<PHYSFS_uint64>(size) * static_cast<PHYSFS_uint64>(maxnum);
	PHYSFS_sint64 got = PHYSFS_readBytes(f, ptr, want);
	if (got < 0) {
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
		return -1;
	}
	// A short read at the end of the file is normal and sets no error. Elsewhere the error text is
	// set, but the whole objects already read are still reported.
	if (static_cast<PHYSFS_uint64>(got) < want && !PHYSFS_eof(f))
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
	// Only whole objects count: 10 bytes read with size 4 return 2, though the file position has
	// moved past all 10.
	return static_cast<int>(got / size);
}

static int SDLCALL physfsrwops_write(SDL_RWops *rw, const void *ptr, int size, int num)
{
	if (size <= 0 || num <= 0)
		return 0;
	PHYSFS_uint64 want = static_cast<PHYSFS_uint64>(size) * static_cast<PHYSFS_uint64>(num);
	PHYSFS_sint64 put = PHYSFS_writeBytes(rw_file(rw), ptr, want);
	if (put < 0) {
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
		return -1;
	}
	if (static_cast<PHYSFS_uint64>(put) < want)
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
	return static_cast<int>(put / size);
}

static int SDLCALL physfsrwops_close(SDL_RWops *rw)
{
	// When the close fails, the stream is not freed and still holds its handle.
	if (!PHYSFS_close(rw_file(rw))) {
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
		return -1;
	}
	SDL_FreeRW(rw);
	return 0;
}

// The stream takes ownership of the handle only on success; after a null return the caller still
// has to close it.
SDL_RWops *PHYSFSRWOPS_makeRWops(PHYSFS_File *handle)
{
	if (!handle) {
		SDL_SetError("NULL pointer passed to PHYSFSRWOPS_makeRWops().");
		return nullptr;
	}
	SDL_RWops *rw = SDL_AllocRW();
	if (!rw)
		return nullptr;
	rw->seek = physfsrwops_seek;
	rw->read = physfsrwops_read;
	rw->write = physfsrwops_write;
	rw->close = physfsrwops_close;
	rw->hidden.unknown.data1 = handle;
	return rw;
}

// The name as the file layer would look it up: at most 258 characters, its case corrected.
static bool rwops_name(char (&out)[PATH_MAX_Q], const char *name)
{
	std::size_t n = std::strlen(name);
	if (n >= PATH_MAX_Q) {
		SDL_SetError("PhysicsFS error: %s", "file name too long");
		return false;
	}
	// The extra byte is the terminator, which is why a length equal to the array size is already
	// too long.
	std::memcpy(out, name, n + 1);
	PHYSFSEXT_locateCorrectCase(out);
	return true;
}

static SDL_RWops *rwops_open(const char *name, PHYSFS_File *(*open)(const char *))
{
	char fname[PATH_MAX_Q];
	if (!rwops_name(fname, name))
		return nullptr;
	PHYSFS_File *f = open(fname);
	if (!f) {
		SDL_SetError("PhysicsFS error: %s", PHYSFSX_lastError());
		return nullptr;
	}
	SDL_RWops *rw = PHYSFSRWOPS_makeRWops(f);
	if (!rw)
		PHYSFS_close(f);
	return rw;
}

SDL_RWops *PHYSFSRWOPS_openRead(const char *name)
{
	// The lambda captures nothing, so it converts to the plain function pointer rwops_open takes.
	// A failed check gives null, handled there like a failed open.
	return rwops_open(name, [](const char *fname) -> PHYSFS_File * {
		return PHYSFSX_openableForReading(fname) ? PHYSFS_openRead(fname) : nullptr;
	});
}

SDL_RWops *PHYSFSRWOPS_openWrite(const char *name)
{
	return rwops_open(name, PHYSFS_openWrite);
}

SDL_RWops *PHYSFSRWOPS_openAppend(const char *name)
{
	return rwops_open(name, PHYSFS_openAppend);
}
