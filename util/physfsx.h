#pragma once
// The file layer over PhysicsFS: the search path and write directory, names resolved regardless
// of case, buffered opening, fixed-width little-endian readers (a short read is fatal), text
// helpers and file lists.
// Reads the options that place the search path and logs through the console; both open their
// files through it.
#include <physfs.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "math/vecmat.h"
#include "util/error.h"

// Names are copied into buffers of this size before case correction: a name holds at most 258
// characters, and a longer one is refused rather than cut (a cut name may name another file).
// Native paths built by PHYSFSX_getRealPath have the same limit.
constexpr int PATH_MAX_Q = 259;

// Whether a virtual name, as it may come from a data file, a pilot or a peer, stays inside the
// search path and the write directory once made native: relative, with no "." or ".." element
// and no "\" or ":".
bool PHYSFSX_isSafeName(const char *name);
// The same for a name that must be a plain file name: not empty and without "/".
bool PHYSFSX_isPlainName(const char *name);

int PHYSFSX_init(int argc, char **argv);
int PHYSFSX_checkSupportedArchiveTypes();
void PHYSFSX_listSearchPathContent();
int PHYSFSX_addRelToSearchPath(const char *name, int append);
int PHYSFSX_removeRelFromSearchPath(const char *name);
void PHYSFSX_addArchiveContent();
void PHYSFSX_removeArchiveContent();

// 0 when every element of the name was found (each is rewritten to the spelling found), -2 when
// a directory element is missing, -1 when the last element is missing.
int PHYSFSEXT_locateCorrectCase(char *name);
// The native path of a virtual name into `out` (PATH_MAX_Q bytes); 0 and an empty `out` when
// the name is unsafe, no directory holds it and there is no write directory, or the path is
// too long.
int PHYSFSX_getRealPath(const char *name, char *out);
int PHYSFSX_isNewPath(const char *path);
int PHYSFSX_exists(const char *name, int ignore_case);
int PHYSFSX_fsize(const char *name);
int PHYSFSX_rename(const char *old_name, const char *new_name);
char **PHYSFSX_findFiles(const char *dir, const char *const *exts);
char **PHYSFSX_findabsoluteFiles(const char *dir, const char *real_dir, const char *const *exts);

// A first byte 1 of the name is dropped. The read buffer takes the file's whole length (at most
// 16 MiB), halved until PhysicsFS accepts it.
PHYSFS_File *PHYSFSX_openReadBuffered(const char *name);
// Only regular files are opened for reading: a named pipe or a device would block the open, or
// the read, for good. 1 for a regular file (or a link to one) of the search path, or for a name
// that does not exist (the open then says so). The file layer's opens for reading ask it.
int PHYSFSX_openableForReading(const char *name);
// The same for a native path.
int PHYSFSX_isRegularNative(const char *real);
PHYSFS_File *PHYSFSX_openWriteBuffered(const char *name);
// Closes a file opened for writing under that name: 1 when it closed and holds every byte written
// to it. A buffered flush that wrote only part (a full disk) reports success by itself.
int PHYSFSX_closeWritten(PHYSFS_File *f, const char *name);

// An open file closed when it goes out of scope, also when a fatal error unwinds through a
// reader (tests and fuzzers turn Error into an exception).
struct PHYSFSX_closer {
	void operator()(PHYSFS_File *f) const { PHYSFS_close(f); }
};
using PHYSFSX_file = std::unique_ptr<PHYSFS_File, PHYSFSX_closer>;

int8_t PHYSFSX_readByte(PHYSFS_File *f);
int16_t PHYSFSX_readShort(PHYSFS_File *f);
int32_t PHYSFSX_readInt(PHYSFS_File *f);
int32_t PHYSFSX_readFix(PHYSFS_File *f);
int16_t PHYSFSX_readFixAng(PHYSFS_File *f);
// Three fixes x, y, z; three angles pitch, bank, heading.
void PHYSFSX_readVector(PHYSFS_File *f, vms_vector &v);
void PHYSFSX_readAngleVec(PHYSFS_File *f, vms_angles &a);
// n bytes, each as PHYSFSX_readByte reads it.
void PHYSFSX_readByteArray(PHYSFS_File *f, uint8_t *p, int n);

int PHYSFSX_fseek(PHYSFS_File *f, long offset, int whence);
// Writes the text built from the format, however long; returns the bytes written or -1.
int PHYSFSX_printf(PHYSFS_File *f, const char *fmt, ...) Q_PRINTF(2, 3);
int PHYSFSX_writeString(PHYSFS_File *f, const char *text);
// One line of at most size - 1 characters, ending at "\n", "\r\n" or a lone "\r" (not stored);
// the rest of a longer line stays for the next call. Null when the file ends before a line end
// (what was read stays in buf).
char *PHYSFSX_fgets(char *buf, int size, PHYSFS_File *f);
// One line of any length in new memory (malloc; the caller frees it); null only without memory.
char *fgets_unlimited(PHYSFS_File *f);
// The text before the first separator, in new memory (malloc); the rest moves to the front.
char *splitword(char *text, char separator);

// At most `limit` bytes from the current position on: as many as reads give, never more than
// the file really holds (a truncated archive entry gives fewer than its stated length).
std::vector<uint8_t> PHYSFSX_readUpTo(PHYSFS_File *f, std::size_t limit);

// PhysicsFS's text for its last error.
const char *PHYSFSX_lastError();
