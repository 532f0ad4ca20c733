#pragma once
// The file layer over PhysicsFS: the search path and write directory, names resolved regardless
// of case, buffered opening, fixed-width little-endian readers (a short read is fatal), text
// helpers and file lists.
#include <physfs.h>

#include <cstdint>

#include "util/error.h"

// Names are copied into buffers of this size before case correction (258 characters at most).
constexpr int PATH_MAX_Q = 259;

int PHYSFSX_init(int argc, char **argv);
int PHYSFSX_checkSupportedArchiveTypes();
void PHYSFSX_listSearchPathContent();
int PHYSFSX_addRelToSearchPath(const char *name, int append);
int PHYSFSX_removeRelFromSearchPath(const char *name);
void PHYSFSX_addArchiveContent();
void PHYSFSX_removeArchiveContent();

int PHYSFSEXT_locateCorrectCase(char *name);
int PHYSFSX_getRealPath(const char *name, char *out);
int PHYSFSX_isNewPath(const char *path);
int PHYSFSX_exists(const char *name, int ignore_case);
int PHYSFSX_fsize(const char *name);
int PHYSFSX_rename(const char *old_name, const char *new_name);
char **PHYSFSX_findFiles(const char *dir, const char *const *exts);
char **PHYSFSX_findabsoluteFiles(const char *dir, const char *real_dir, const char *const *exts);

PHYSFS_File *PHYSFSX_openReadBuffered(const char *name);
PHYSFS_File *PHYSFSX_openWriteBuffered(const char *name);

int8_t PHYSFSX_readByte(PHYSFS_File *f);
int16_t PHYSFSX_readShort(PHYSFS_File *f);
int32_t PHYSFSX_readInt(PHYSFS_File *f);
int32_t PHYSFSX_readFix(PHYSFS_File *f);
int16_t PHYSFSX_readFixAng(PHYSFS_File *f);

int PHYSFSX_fseek(PHYSFS_File *f, long offset, int whence);
int PHYSFSX_printf(PHYSFS_File *f, const char *fmt, ...) Q_PRINTF(2, 3);
int PHYSFSX_writeString(PHYSFS_File *f, const char *text);
char *PHYSFSX_fgets(char *buf, int size, PHYSFS_File *f);
// One line of any length in new memory (malloc; the caller frees it); null only without memory.
char *fgets_unlimited(PHYSFS_File *f);
// The text before the first separator, in new memory (malloc); the rest moves to the front.
char *splitword(char *text, char separator);

// PhysicsFS's text for its last error.
const char *PHYSFSX_lastError();
