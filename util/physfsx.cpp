/*
 * Puts the program's file access on top of PhysicsFS. PHYSFSX_init must run first, as it starts
 * the library and builds the search path and write directory that the rest relies on; add-on
 * archives are then mounted in front, and their native paths are remembered so that they can be
 * unmounted later. Names are copied into a bounded buffer and mostly case-corrected before
 * PhysicsFS sees them, and opening for reading also requires a regular file. The binary readers
 * take the open handle and end in Error on a short read, while the text functions report trouble
 * through their return value.
 */
#include "util/physfsx.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "util/args.h"
#include "util/console.h"
#include "util/strutil.h"

// The null entry ends the list for has_extension, which also accepts extensions written without
// the dot.
static const char *const archive_exts[] = {".qka", nullptr};

const char *PHYSFSX_lastError()
{
	// Asking PhysicsFS for the last error code also resets it, so a second call in a row no longer
	// names the same error.
	const char *e = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
	return e ? e : "unknown error";
}

// Copies a name for case correction; false when it holds more than 258 characters.
static bool copy_name(char (&out)[PATH_MAX_Q], const char *name)
{
	std::size_t n = std::strlen(name);
	if (n >= PATH_MAX_Q)
		return false;
	std::memcpy(out, name, n + 1);
	return true;
}

// A copied and case-corrected name; false when it does not fit.
static bool corrected_name(char (&out)[PATH_MAX_Q], const char *name)
{
	if (!copy_name(out, name))
		return false;
	// A failed search is no error here: the part that was not found keeps the caller's spelling,
	// so a file that does not exist yet can still be named.
	PHYSFSEXT_locateCorrectCase(out);
	return true;
}

// Walks the name once and judges an element when the '/' or terminator after it is reached.
// "a/../b" fails at its second slash, while "a/..b" passes because that element has three
// characters. An empty name passes too; PHYSFSX_isPlainName is the test that refuses it.
bool PHYSFSX_isSafeName(const char *name)
{
	if (name[0] == '/')
		return false;
	const char *element = name;
	for (const char *p = name;; ++p) {
		if (*p == '\\' || *p == ':')
			return false;
		if (*p == '/' || !*p) {
			std::size_t len = static_cast<std::size_t>(p - element);
			if ((len == 1 && element[0] == '.') || (len == 2 && element[0] == '.' && element[1] == '.'))
				return false;
			if (!*p)
				return true;
			element = p + 1;
		}
	}
}

bool PHYSFSX_isPlainName(const char *name)
{
	return *name && !std::strchr(name, '/') && PHYSFSX_isSafeName(name);
}

int PHYSFSX_init(int argc, char **argv)
{
	if (!PHYSFS_isInit() && !PHYSFS_init(argc > 0 ? argv[0] : nullptr))
		Error("PhysicsFS could not start: %s\n", PHYSFSX_lastError());
	PHYSFS_permitSymbolicLinks(1);

	// The base directory is on the search path while InitArgs runs, so files there can be opened
	// through PhysicsFS, and is taken off again before the lasting order is built.
	const char *base = PHYSFS_getBaseDir();
	PHYSFS_mount(base, nullptr, 1);
	InitArgs(argc, argv);
	PHYSFS_unmount(base);

	// A write directory that is already set at this point is kept; the base directory is the
	// fallback.
	if (!PHYSFS_getWriteDir()) {
		if (!PHYSFS_setWriteDir(base))
			Error("can't set write dir: %s\n", PHYSFSX_lastError());
	}
	// Mounted in front, so a file in the write directory hides one of the same name in the data
	// directories, which are appended.
	PHYSFS_mount(PHYSFS_getWriteDir(), nullptr, 0);

	if (GameArg.SysDataDir)
		PHYSFS_mount(GameArg.SysDataDir, nullptr, 1);
	// Must follow the mounts above, because "data" is itself looked up through the search path.
	// When it is missing, nothing is mounted and start-up goes on.
	PHYSFSX_addRelToSearchPath("data", 1);
	return 1;
}

int PHYSFSX_checkSupportedArchiveTypes()
{
	int hog = 0, mvl = 0;
	con_printf(CON_DEBUG, "PHYSFS: Checking supported archive types.\n");
	for (const PHYSFS_ArchiveInfo *const *i = PHYSFS_supportedArchiveTypes(); *i; ++i) {
		con_printf(CON_DEBUG, "PHYSFS: Supported archive: [%s], which is [%s].\n", (*i)->extension,
		           (*i)->description);
		if (!d_stricmp((*i)->extension, "HOG"))
			hog = 1;
		if (!d_stricmp((*i)->extension, "MVL"))
			mvl = 1;
	}
	if (!hog)
		con_printf(CON_CRITICAL, "PHYSFS: HOG not supported. The game will not work without!\n");
	if (!mvl)
		con_printf(CON_URGENT, "PHYSFS: MVL not supported. Won't be able to play movies!\n");
	// The result depends on HOG alone; a missing MVL is only logged.
	return hog;
}

void PHYSFSX_listSearchPathContent()
{
	con_printf(CON_DEBUG, "PHYSFS: Listing contents of Search Path.\n");
	char **list = PHYSFS_getSearchPath();
	// PhysicsFS returns a null list when it cannot build one, hence the test of the pointer before
	// its entries.
	for (char **i = list; i && *i; ++i)
		con_printf(CON_DEBUG, "PHYSFS: [%s] is in the Search Path.\n", *i);
	PHYSFS_freeList(list);
	list = PHYSFS_enumerateFiles("");
	for (char **i = list; i && *i; ++i)
		con_printf(CON_DEBUG, "PHYSFS: * We've got [%s].\n", *i);
	PHYSFS_freeList(list);
	con_printf(CON_DEBUG, "\n");
}

// Corrects one element in place; `element` points into `path`, at the start of its last element. A
// spelling that already exists returns at once without listing a directory. Otherwise the '/'
// before the element is zeroed for a moment so that `path` reads as the parent: "data/Foo.txt"
// lists "data" and looks for "Foo.txt" there.
static int correct_element(char *path, char *element)
{
	if (PHYSFS_exists(path))
		return 1;
	// List the parent (the root when there is none) and take the first entry equal when upper-cased.
	char saved = 0;
	const char *parent = "";
	if (element != path) {
		saved = element[-1];
		element[-1] = 0;
		parent = path;
	}
	char **list = PHYSFS_enumerateFiles(parent);
	if (element != path)
		element[-1] = saved;
	int found = 0;
	for (char **i = list; i && *i; ++i) {
		// The match has as many bytes as the element, so it can be written over it without
		// touching what follows.
		if (!d_stricmp(*i, element) && std::strlen(*i) == std::strlen(element)) {
			std::memcpy(element, *i, std::strlen(element));
			found = 1;
			break;
		}
	}
	PHYSFS_freeList(list);
	return found;
}

// Corrects from left to right, since a directory can be listed only under its true spelling:
// "DATA/Maps/x" is settled as "DATA", then "DATA/Maps", then the whole. Elements corrected before
// a miss stay corrected.
int PHYSFSEXT_locateCorrectCase(char *name)
{
	while (*name == '/')
		++name;
	if (!*name)
		return 0;
	char *element = name;
	for (char *p = name; *p; ++p) {
		if (*p != '/')
			continue;
		*p = 0;
		// The slash is zeroed during this call, so the name ends at the current element. It is put
		// back before the result is judged, so a miss still leaves the caller a whole name.
		int ok = correct_element(name, element);
		*p = '/';
		if (!ok)
			return -2;
		element = p + 1;
	}
	// A name that ends in '/' has no last element left to look for.
	if (!*element)
		return 0;
	return correct_element(name, element) ? 0 : -1;
}

int PHYSFSX_getRealPath(const char *name, char *out)
{
	out[0] = 0;
	char fname[PATH_MAX_Q];
	if (!PHYSFSX_isSafeName(name) || !corrected_name(fname, name))
		return 0;
	// A name that is found resolves to the directory holding it, one that is not found to the
	// write directory, which gives a new file its path. For a file inside a mounted archive
	// PhysicsFS names the archive itself, so the path built here need not exist natively.
	const char *dir = PHYSFS_getRealDir(fname);
	if (!dir)
		dir = PHYSFS_getWriteDir();
	if (!dir)
		return 0;
	const char *sep = PHYSFS_getDirSeparator();
	std::string path = dir;
	if (!path.ends_with(sep))
		path += sep;
	// Virtual names separate elements with '/', which becomes the platform's own separator here.
	for (const char *p = fname; *p; ++p) {
		if (*p == '/')
			path += sep;
		else
			path += *p;
	}
	if (path.size() >= PATH_MAX_Q)
		return 0;
	std::memcpy(out, path.c_str(), path.size() + 1);
	return 1;
}

// Compares byte for byte, so a different spelling of a mounted directory, such as one with a
// trailing separator, counts as new.
int PHYSFSX_isNewPath(const char *path)
{
	int is_new = 1;
	char **list = PHYSFS_getSearchPath();
	for (char **i = list; i && *i; ++i)
		if (!std::strcmp(*i, path)) {
			is_new = 0;
			break;
		}
	PHYSFS_freeList(list);
	return is_new;
}

// Only regular files are read as archives: opening a named pipe or a device to look at its
// contents can block start-up for good.
static bool is_regular_file(const char *real)
{
	struct stat st;
	// stat follows symbolic links, so a link to a regular file passes.
	return stat(real, &st) == 0 && S_ISREG(st.st_mode);
}

static bool is_directory(const char *real)
{
	struct stat st;
	return stat(real, &st) == 0 && S_ISDIR(st.st_mode);
}

int PHYSFSX_isRegularNative(const char *real)
{
	return is_regular_file(real);
}

int PHYSFSX_openableForReading(const char *fname)
{
	PHYSFS_Stat st;
	// What cannot be asked about the open reports itself.
	if (!PHYSFS_stat(fname, &st))
		return 1;
	bool regular = st.filetype == PHYSFS_FILETYPE_REGULAR;
	// PhysicsFS describes the link and not its target, so the target is judged through its native
	// path. A link whose directory cannot be found counts as not regular.
	if (st.filetype == PHYSFS_FILETYPE_SYMLINK)
		if (const char *dir = PHYSFS_getRealDir(fname))
			regular = is_regular_file((std::string(dir) + "/" + fname).c_str());
	// Sets the error so that PHYSFSX_lastError can give the reason when a caller stops here
	// without trying to open.
	if (!regular)
		PHYSFS_setErrorCode(PHYSFS_ERR_NOT_A_FILE);
	return regular;
}

int PHYSFSX_addRelToSearchPath(const char *name, int append)
{
	char real[PATH_MAX_Q];
	// PHYSFSX_getRealPath also gives a path for names that do not exist yet, so the path is
	// checked on disk before it is mounted.
	if (!PHYSFSX_getRealPath(name, real) || (!is_directory(real) && !is_regular_file(real)))
		return 0;
	return PHYSFS_mount(real, nullptr, append);
}

int PHYSFSX_removeRelFromSearchPath(const char *name)
{
	char real[PATH_MAX_Q];
	if (!PHYSFSX_getRealPath(name, real))
		return 0;
	// PhysicsFS finds the entry by its path text, so the name must still resolve to the same
	// string as when it was mounted.
	return PHYSFS_unmount(real);
}

int PHYSFSX_exists(const char *name, int ignore_case)
{
	// Case correction writes into its argument, so it works on a copy of the caller's name.
	char fname[PATH_MAX_Q];
	if (!copy_name(fname, name))
		return 0;
	if (ignore_case)
		PHYSFSEXT_locateCorrectCase(fname);
	return PHYSFS_exists(fname);
}

int PHYSFSX_fsize(const char *name)
{
	char fname[PATH_MAX_Q];
	if (!corrected_name(fname, name) || !PHYSFSX_openableForReading(fname))
		return -1;
	PHYSFS_File *f = PHYSFS_openRead(fname);
	if (!f)
		return -1;
	PHYSFS_sint64 len = PHYSFS_fileLength(f);
	PHYSFS_close(f);
	// A length that PhysicsFS cannot tell is -1 and passes through as the failure value; one too
	// large for an int is capped.
	return len > INT_MAX ? INT_MAX : static_cast<int>(len);
}

// PhysicsFS has no rename, so both names are made native. A new name that exists nowhere resolves
// to the write directory, wherever the old file lies.
int PHYSFSX_rename(const char *old_name, const char *new_name)
{
	char old_real[PATH_MAX_Q], new_real[PATH_MAX_Q];
	if (!PHYSFSX_getRealPath(old_name, old_real) || !PHYSFSX_getRealPath(new_name, new_real))
		return 0;
	return std::rename(old_real, new_real) == 0;
}

static bool has_extension(const char *name, const char *const *exts)
{
	// The last dot decides: "a.b.qka" has the extension "qka", and a name without a dot has none.
	const char *dot = std::strrchr(name, '.');
	if (!dot)
		return false;
	for (; *exts; ++exts) {
		const char *e = *exts;
		if (*e == '.')
			++e;
		if (!d_stricmp(dot + 1, e))
			return true;
	}
	return false;
}

// Keeps the entries of a PhysicsFS list that pass, so the caller can release it with PHYSFS_freeList.
template <class Keep> static char **filter_list(char **list, Keep keep)
{
	if (!list)
		return nullptr;
	// Compacts in place, with `out` trailing `i`: "a.qka", "b.txt", "c.qka" becomes "a.qka",
	// "c.qka", null. A rejected string is freed at once because PHYSFS_freeList stops at the first
	// null and would not reach it.
	char **out = list;
	for (char **i = list; *i; ++i) {
		if (keep(*i))
			*out++ = *i;
		else
			PHYSFS_getAllocator()->Free(*i);
	}
	*out = nullptr;
	return list;
}

char **PHYSFSX_findFiles(const char *dir, const char *const *exts)
{
	return filter_list(PHYSFS_enumerateFiles(dir), [exts](const char *n) { return has_extension(n, exts); });
}

char **PHYSFSX_findabsoluteFiles(const char *dir, const char *real_dir, const char *const *exts)
{
	// Enumeration gives bare names, so the directory is put back in front for the lookup; "demos"
	// and "demos/" both lead to "demos/x.qka".
	std::string prefix = dir;
	if (!prefix.empty() && prefix.back() != '/')
		prefix += '/';
	return filter_list(PHYSFS_enumerateFiles(dir), [&](const char *n) {
		if (!has_extension(n, exts))
			return false;
		// PhysicsFS names the first place in the search path that holds the file, so a file in
		// real_dir that is hidden by an earlier mount is left out.
		const char *r = PHYSFS_getRealDir((prefix + n).c_str());
		return r && !std::strcmp(r, real_dir);
	});
}

// The add-on archives mounted at start-up, by native path, for their removal at shut-down.
static std::vector<std::string> added_archives;

void PHYSFSX_addArchiveContent()
{
	int content_updated = 0;
	con_printf(CON_DEBUG, "PHYSFS: Adding archives to the game.\n");
	// The list is complete before the first mount, so mounting does not disturb the loop.
	char **list = PHYSFSX_findFiles("", archive_exts);
	for (char **i = list; i && *i; ++i) {
		char real[PATH_MAX_Q];
		// An archive lying inside another mounted archive has no regular native file and is
		// skipped.
		if (!PHYSFSX_getRealPath(*i, real) || !is_regular_file(real))
			continue;
		// Mounted in front, so an add-on hides game files of the same name, and of several add-ons
		// the one listed last is searched first.
		if (PHYSFS_mount(real, nullptr, 0)) {
			con_printf(CON_DEBUG, "PHYSFS: Added %s to Search Path\n", real);
			added_archives.push_back(real);
			content_updated = 1;
		}
	}
	PHYSFS_freeList(list);
	list = PHYSFSX_findFiles("demos/", archive_exts);
	for (char **i = list; i && *i; ++i) {
		char real[PATH_MAX_Q];
		if (!PHYSFSX_getRealPath((std::string("demos/") + *i).c_str(), real) || !is_regular_file(real))
			continue;
		// The mount point places the archive's contents below "demos/" instead of the root.
		if (PHYSFS_mount(real, "demos/", 0)) {
			con_printf(CON_DEBUG, "PHYSFS: Added %s to %s\n", real, "demos/");
			added_archives.push_back(real);
			content_updated = 1;
		}
	}
	PHYSFS_freeList(list);
	if (content_updated) {
		con_printf(CON_DEBUG, "Game content updated!\n");
		PHYSFSX_listSearchPathContent();
	}
}

void PHYSFSX_removeArchiveContent()
{
	// PhysicsFS refuses to unmount an archive that still has open files, so those must be closed
	// first. Clearing the list makes a repeated call do nothing.
	for (const std::string &path : added_archives)
		PHYSFS_unmount(path.c_str());
	added_archives.clear();
}

// Beyond this a larger buffer saves nothing, and a damaged archive may declare gigabytes.
constexpr PHYSFS_uint64 READ_BUFFER_MAX = 16 * 1024 * 1024;

PHYSFS_File *PHYSFSX_openReadBuffered(const char *name)
{
	if (name[0] == 1)
		++name;
	char fname[PATH_MAX_Q];
	if (!corrected_name(fname, name) || !PHYSFSX_openableForReading(fname))
		return nullptr;
	PHYSFS_File *f = PHYSFS_openRead(fname);
	if (!f)
		return nullptr;
	PHYSFS_sint64 len = PHYSFS_fileLength(f);
	// An empty file or an unknown length gives 0 and the handle stays unbuffered. A 40 MiB file
	// asks for 16 MiB, then 8, then 4 when refused; if even 1 byte is refused the size reaches 0
	// and the file is still returned.
	PHYSFS_uint64 size = len > 0 ? std::min(static_cast<PHYSFS_uint64>(len), READ_BUFFER_MAX) : 0;
	while (size && !PHYSFS_setBuffer(f, size))
		size /= 2;
	return f;
}

int PHYSFSX_closeWritten(PHYSFS_File *f, const char *name)
{
	// The position must be taken before closing, which ends the handle, and it includes bytes
	// still in the buffer. It has to stand at the end of the file: after a seek back it would
	// differ from the size on disk and the result would be 0.
	const PHYSFS_sint64 told = PHYSFS_tell(f);
	if (!PHYSFS_close(f) || told < 0)
		return 0;
	char real[PATH_MAX_Q];
	struct stat st{};
	return PHYSFSX_getRealPath(name, real) && ::stat(real, &st) == 0 && st.st_size == told;
}

PHYSFS_File *PHYSFSX_openWriteBuffered(const char *name)
{
	// Corrected so that the write replaces the file a later read would find.
	char fname[PATH_MAX_Q];
	if (!corrected_name(fname, name))
		return nullptr;
	PHYSFS_File *f = PHYSFS_openWrite(fname);
	if (!f)
		return nullptr;
	// Starting from 1 MiB, twenty halvings reach 1 byte and the last of the 22 tries asks for 0,
	// which means no buffer to PhysicsFS.
	PHYSFS_uint64 size = 1024 * 1024;
	for (int tries = 0; tries < 22 && !PHYSFS_setBuffer(f, size); ++tries)
		size /= 2;
	return f;
}

std::vector<uint8_t> PHYSFSX_readUpTo(PHYSFS_File *f, std::size_t limit)
{
	std::vector<uint8_t> bytes;
	uint8_t chunk[65536];
	while (bytes.size() < limit) {
		// With a limit of 100000 this asks for 65536 and then 34464 bytes. Memory grows with what
		// arrives and not with the limit, so a large limit costs nothing in advance.
		std::size_t want = std::min(sizeof chunk, limit - bytes.size());
		PHYSFS_sint64 got = PHYSFS_readBytes(f, chunk, want);
		if (got <= 0)
			break;
		bytes.insert(bytes.end(), chunk, chunk + got);
	}
	return bytes;
}

int8_t PHYSFSX_readByte(PHYSFS_File *f)
{
	int8_t v;
	if (PHYSFS_readBytes(f, &v, 1) != 1)
		Error("Error reading byte in PHYSFSX_readByte()");
	return v;
}

// The SLE calls turn little-endian data into the machine's order, so the bytes 34 12 give 0x1234
// on any machine. They fail unless the whole value could be read; the three readers below work the
// same way.
int16_t PHYSFSX_readShort(PHYSFS_File *f)
{
	PHYSFS_sint16 v;
	if (!PHYSFS_readSLE16(f, &v))
		Error("Error reading short in PHYSFSX_readShort()");
	return v;
}

int32_t PHYSFSX_readInt(PHYSFS_File *f)
{
	PHYSFS_sint32 v;
	if (!PHYSFS_readSLE32(f, &v))
		Error("Error reading int in PHYSFSX_readInt()");
	return v;
}

// Returns the stored 32 bits as they are, without scaling.
int32_t PHYSFSX_readFix(PHYSFS_File *f)
{
	PHYSFS_sint32 v;
	if (!PHYSFS_readSLE32(f, &v))
		Error("Error reading fix in PHYSFSX_readFix()");
	return v;
}

int16_t PHYSFSX_readFixAng(PHYSFS_File *f)
{
	PHYSFS_sint16 v;
	if (!PHYSFS_readSLE16(f, &v))
		Error("Error reading fixang in PHYSFSX_readFixAng()");
	return v;
}

void PHYSFSX_readVector(PHYSFS_File *f, vms_vector &v)
{
	// Separate statements fix the reading order, which must match the order of the values in the
	// file.
	v.x = PHYSFSX_readFix(f);
	v.y = PHYSFSX_readFix(f);
	v.z = PHYSFSX_readFix(f);
}

void PHYSFSX_readAngleVec(PHYSFS_File *f, vms_angles &a)
{
	a.p = PHYSFSX_readFixAng(f);
	a.b = PHYSFSX_readFixAng(f);
	a.h = PHYSFSX_readFixAng(f);
}

// An n of zero or less reads nothing. A short read ends in Error from inside the loop, with the
// earlier bytes already stored.
void PHYSFSX_readByteArray(PHYSFS_File *f, uint8_t *p, int n)
{
	for (int i = 0; i < n; ++i)
		p[i] = static_cast<uint8_t>(PHYSFSX_readByte(f));
}

// Returns 0 on success, as C's fseek does and opposite to PhysicsFS. The values 0, 1 and 2 of
// `whence` count from the start, the current position and the end.
int PHYSFSX_fseek(PHYSFS_File *f, long offset, int whence)
{
	PHYSFS_sint64 base;
	switch (whence) {
	case 0:
		base = 0;
		break;
	case 1:
		base = PHYSFS_tell(f);
		break;
	case 2:
		base = PHYSFS_fileLength(f);
		break;
	default:
		return 1;
	}
	if (base < 0)
		return 1;
	// From position 100 an offset of -150 gives -50, which must be refused before the cast to
	// unsigned turns it into a huge position.
	PHYSFS_sint64 target = base + offset;
	if (target < 0)
		return 1;
	return !PHYSFS_seek(f, static_cast<PHYSFS_uint64>(target));
}

int PHYSFSX_printf(PHYSFS_File *f, const char *fmt, ...)
{
	char buffer[1024];
	va_list ap, copy;
	va_start(ap, fmt);
	// The first vsnprintf uses up `ap`, so a second pass over the arguments needs its own copy.
	va_copy(copy, ap);
	int n = std::vsnprintf(buffer, sizeof buffer, fmt, ap);
	va_end(ap);
	int written;
	if (n < 0) {
		written = -1;
	} else if (static_cast<std::size_t>(n) < sizeof buffer) {
		// n leaves out the terminator, which is not written to the file: 1023 characters still fit
		// the buffer, 1024 take the branch below.
		written = static_cast<int>(PHYSFS_writeBytes(f, buffer, n));
	} else {
		// Longer texts are written whole rather than cut at the buffer.
		std::vector<char> big(static_cast<std::size_t>(n) + 1);
		std::vsnprintf(big.data(), big.size(), fmt, copy);
		written = static_cast<int>(PHYSFS_writeBytes(f, big.data(), n));
	}
	va_end(copy);
	return written;
}

int PHYSFSX_writeString(PHYSFS_File *f, const char *text)
{
	// The terminator is written too, so "ab" takes 3 bytes.
	std::size_t n = std::strlen(text) + 1;
	return PHYSFS_writeBytes(f, text, n) == static_cast<PHYSFS_sint64>(n);
}

// Reads one byte; -1 at the end of the file.
static int read_char(PHYSFS_File *f)
{
	// Unsigned, so that a byte 0xff comes back as 255 and is not taken for the end of the file.
	unsigned char c;
	return PHYSFS_readBytes(f, &c, 1) == 1 ? c : -1;
}

// After a '\r', a following '\n' belongs to the same line end; anything else stays unread.
static void finish_cr(PHYSFS_File *f)
{
	PHYSFS_sint64 pos = PHYSFS_tell(f);
	int c = read_char(f);
	if (c != '\n' && c != -1)
		PHYSFS_seek(f, static_cast<PHYSFS_uint64>(pos));
}

char *PHYSFSX_fgets(char *buf, int size, PHYSFS_File *f)
{
	if (size <= 0)
		return nullptr;
	int i = 0;
	// One byte is kept for the terminator. With size 4 the line "abcdef" comes as "abc", "def" and
	// then an empty string, because its line end is still unread after the second call.
	for (; i < size - 1; ++i) {
		int c = read_char(f);
		if (c == -1) {
			buf[i] = 0;
			return nullptr;
		}
		if (c == '\n')
			break;
		if (c == '\r') {
			finish_cr(f);
			break;
		}
		buf[i] = static_cast<char>(c);
	}
	buf[i] = 0;
	return buf;
}

// The end of the file closes a line just as a line end does, so an empty result may mean either; a
// loop over a file needs its own test for the end.
char *fgets_unlimited(PHYSFS_File *f)
{
	std::size_t cap = 256, len = 0;
	char *buf = static_cast<char *>(std::malloc(cap));
	if (!buf)
		return nullptr;
	for (;;) {
		int c = read_char(f);
		if (c == -1 || c == '\n')
			break;
		if (c == '\r') {
			finish_cr(f);
			break;
		}
		// Grows while there is still room for the terminator: 256 bytes become 512 before the
		// 256th character is stored.
		if (len + 1 >= cap) {
			char *bigger = static_cast<char *>(std::realloc(buf, cap * 2));
			if (!bigger) {
				// A failed realloc leaves the old block allocated, so it is freed here.
				std::free(buf);
				return nullptr;
			}
			buf = bigger;
			cap *= 2;
		}
		buf[len++] = static_cast<char>(c);
	}
	buf[len] = 0;
	return buf;
}

// Takes the first word off `text` in place: "a b c" split at a space returns "a" and leaves "b c".
// Without a separator the whole text is returned and `text` becomes empty.
char *splitword(char *text, char separator)
{
	char *sep = std::strchr(text, separator);
	if (!sep) {
		char *word = d_strdup(text);
		text[0] = 0;
		return word;
	}
	*sep = 0;
	char *word = d_strdup(text);
	// The two ranges overlap, which memmove allows, and the count includes the terminator. The
	// word must be copied before this overwrites it.
	std::memmove(text, sep + 1, std::strlen(sep + 1) + 1);
	return word;
}
