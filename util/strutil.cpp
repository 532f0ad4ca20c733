/*
 * Compares strings without regard to case, takes file names apart, checks format strings and
 * gathers strings in a growable list. The comparisons and the list's sort share one upper-casing
 * function, so they agree on what is equal. A string_array goes through string_array_new,
 * string_array_add, string_array_tidy and string_array_free in that order. Adding or tidying may
 * move its buffers, so pointers taken from it earlier must not be kept.
 */
#include "util/strutil.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

static int upper(char c)
{
	// toupper accepts only unsigned char values and EOF, while a plain char may be negative above
	// 127.
	return std::toupper(static_cast<unsigned char>(c));
}

// Order follows the upper-cased characters, so in ASCII '_' sorts after the letters: "a_" against
// "ab" gives 1.
int d_stricmp(const char *a, const char *b)
{
	for (;; ++a, ++b) {
		int ca = upper(*a), cb = upper(*b);
		if (ca != cb)
			return ca > cb ? 1 : -1;
		if (!ca)
			return 0;
	}
}

int d_strnicmp(const char *a, const char *b, std::size_t n)
{
	for (; n; --n, ++a, ++b) {
		int ca = upper(*a), cb = upper(*b);
		if (ca != cb)
			return ca > cb ? 1 : -1;
		if (!ca)
			return 0;
	}
	return 0;
}

void d_strlwr(char *text)
{
	for (; *text; ++text)
		*text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void d_strupr(char *text)
{
	for (; *text; ++text)
		*text = static_cast<char>(upper(*text));
}

void d_strrev(char *text)
{
	std::size_t n = std::strlen(text);
	// Swaps pairs from both ends inwards; in "abcde" i takes 0 and 1, and the middle character
	// stays.
	for (std::size_t i = 0; i < n / 2; ++i) {
		char t = text[i];
		text[i] = text[n - 1 - i];
		text[n - 1 - i] = t;
	}
}

char *d_strdup(const char *text)
{
	std::size_t n = std::strlen(text) + 1;
	char *copy = static_cast<char *>(std::malloc(n));
	if (copy)
		std::memcpy(copy, text, n);
	return copy;
}

// Copies `text` into dest (size bytes), cut to fit.
static void copy_cut(char *dest, std::size_t size, std::string_view text)
{
	// size must be at least 1, or size - 1 would wrap round. An empty view may have a null data
	// pointer, so memcpy is skipped for it.
	std::size_t n = std::min(text.size(), size - 1);
	if (n)
		std::memcpy(dest, text.data(), n);
	dest[n] = 0;
}

int change_filename_extension(char *dest, std::size_t dest_size, const char *name, const char *ext)
{
	if (!dest_size)
		return 0;
	if (*ext == '.')
		++ext;
	std::string_view n = name;
	// Counts the characters kept before the new dot, with npos standing for an unchanged copy.
	// "level.txt" with "abc" keeps 5 and needs 5 + 1 + 3 = 9 characters, so dest_size must be at
	// least 10.
	std::size_t keep;
	if (const char *dot = std::strrchr(name, '.'))
		keep = static_cast<std::size_t>(dot - name);
	else if (n.size() <= 8)
		keep = n.size();
	else
		keep = std::string_view::npos;
	std::size_t len = keep == std::string_view::npos ? n.size() : keep + 1 + std::strlen(ext);
	if (len >= dest_size) {
		dest[0] = 0;
		return 0;
	}
	if (keep == std::string_view::npos) {
		std::memcpy(dest, name, n.size() + 1);
	} else {
		std::memcpy(dest, name, keep);
		dest[keep] = '.';
		std::strcpy(dest + keep + 1, ext);
	}
	return 1;
}

void d_splitpath(const char *path, char *drive, char *dir, char *base, char *ext)
{
	std::string_view p = path;
	std::size_t colon = p.find(':');
	std::string_view drive_part = colon == p.npos ? std::string_view() : p.substr(0, colon);
	std::string_view rest = colon == p.npos ? p : p.substr(colon + 1);
	std::size_t sep = rest.find_last_of("\\/");
	std::string_view dir_part = sep == rest.npos ? std::string_view() : rest.substr(0, sep + 1);
	std::string_view name = sep == rest.npos ? rest : rest.substr(sep + 1);
	// The first dot of the name splits it, unlike in removeext: "a.tar.gz" gives the base "a" and
	// the extension "tar.gz".
	std::size_t dot = name.find('.');
	if (drive)
		copy_cut(drive, SPLITPATH_PART_SIZE, drive_part);
	if (dir)
		copy_cut(dir, SPLITPATH_PART_SIZE, dir_part);
	if (base)
		copy_cut(base, SPLITPATH_PART_SIZE, name.substr(0, dot));
	if (ext)
		copy_cut(ext, SPLITPATH_PART_SIZE, dot == name.npos ? std::string_view() : name.substr(dot + 1));
}

void removeext(const char *name, char *dest, std::size_t dest_size)
{
	if (!dest_size)
		return;
	std::string_view n = name;
	// Without a dot rfind gives npos, and substr then takes the whole name.
	copy_cut(dest, dest_size, n.substr(0, n.rfind('.')));
}

int string_array_sort_func(const void *a, const void *b)
{
	return d_stricmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

int string_array_new(string_array *a)
{
	*a = string_array{};
	a->list = static_cast<char **>(std::malloc(1024 * sizeof(char *)));
	a->text = static_cast<char *>(std::malloc(1024));
	if (!a->list || !a->text) {
		// free accepts null, so this releases whichever of the two blocks was obtained.
		string_array_free(a);
		return 0;
	}
	a->list_size = 1024;
	a->text_size = 1024;
	return 1;
}

// Moves the text buffer to a new size; the pointers into it move along.
static bool resize_text(string_array *a, int size)
{
	char *moved = static_cast<char *>(std::realloc(a->text, static_cast<std::size_t>(size)));
	if (!moved)
		return false;
	for (int i = 0; i < a->count; ++i)
		a->list[i] = moved + (a->list[i] - a->text);
	a->text = moved;
	a->text_size = size;
	return true;
}

static bool resize_list(string_array *a, int size)
{
	auto moved = static_cast<char **>(std::realloc(a->list, static_cast<std::size_t>(size) * sizeof(char *)));
	if (!moved)
		return false;
	a->list = moved;
	a->list_size = size;
	return true;
}

int string_array_add(string_array *a, const char *s)
{
	// Adds half the capacity, 1024 becoming 1536, and at least 1, because half of a capacity of 1
	// is 0.
	if (a->count >= a->list_size && !resize_list(a, a->list_size + std::max(a->list_size / 2, 1)))
		return 0;
	std::size_t len = std::strlen(s) + 1;
	if (len > static_cast<std::size_t>(a->text_size - a->text_used)) {
		// Grow by half at a time, as often as the text needs.
		std::size_t size = static_cast<std::size_t>(a->text_size);
		// With 1000 of 1024 bytes used and 600 needed, 1536 leaves only 536, so the size goes on
		// to 2304. The sum is made in size_t and checked before it is stored as an int.
		while (len > size - static_cast<std::size_t>(a->text_used))
			size += std::max<std::size_t>(size / 2, 1);
		if (size > 0x7fffffff || !resize_text(a, static_cast<int>(size)))
			return 0;
	}
	char *dest = a->text + a->text_used;
	std::memcpy(dest, s, len);
	a->text_used += static_cast<int>(len);
	a->list[a->count++] = dest;
	return 1;
}

void string_array_tidy(string_array *a, int first, int (*compare)(const char *, const char *))
{
	// Shrinking cannot fail for lack of memory in a way that matters: the old block stays valid.
	resize_list(a, std::max(a->count, 1));
	resize_text(a, std::max(a->text_used, 1));
	if (first < 0)
		first = 0;
	if (first >= a->count)
		return;
	// Duplicates are sought among neighbours only, so `compare` has to treat as equal just what
	// this sort puts side by side.
	std::qsort(a->list + first, static_cast<std::size_t>(a->count - first), sizeof(char *), string_array_sort_func);
	// The entry at `first` has none before it to match and stays. `compare` returns 0 for equal:
	// with a case-blind one, "A", "a", "B" shrinks to "A", "B". Dropped strings keep their bytes
	// in the text buffer.
	int kept = first + 1;
	for (int i = first + 1; i < a->count; ++i)
		if (compare(a->list[i], a->list[kept - 1]))
			a->list[kept++] = a->list[i];
	a->count = kept;
}

void string_array_free(string_array *a)
{
	std::free(a->list);
	std::free(a->text);
	*a = string_array{};
}

// Walks both strings together: "%-5d of %s" matches "is", while "%ld" fails at the 'l' and a lone
// '%' at the end fails as well.
bool format_conversions_are(const char *fmt, const char *expected)
{
	for (const char *p = fmt; *p; ++p) {
		if (*p != '%')
			continue;
		++p;
		if (*p == '%')
			continue;
		// strchr also finds the terminator, so without the test of *p the loop would run past the
		// end of the string.
		while (*p && std::strchr("-+ #0", *p))
			++p;
		while (*p >= '0' && *p <= '9')
			++p;
		if (*p == '.') {
			++p;
			while (*p >= '0' && *p <= '9')
				++p;
		}
		char kind;
		if (*p && std::strchr("diuxXoc", *p))
			kind = 'i';
		else if (*p == 's')
			kind = 's';
		else
			return false;
		// Once `expected` is used up its terminator equals no kind, so a surplus conversion fails
		// here; a lacking one fails at the final return.
		if (*expected != kind)
			return false;
		++expected;
	}
	return *expected == 0;
}
