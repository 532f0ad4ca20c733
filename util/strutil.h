#pragma once
// Small string helpers used throughout: case-insensitive comparison, case changes, copies,
// file-name parts, and a growable list of strings for directory listings.
#include <cstddef>

int d_stricmp(const char *a, const char *b);
int d_strnicmp(const char *a, const char *b, std::size_t n);
void d_strlwr(char *text);
void d_strupr(char *text);
void d_strrev(char *text);
// A copy in new memory (malloc), released with free().
char *d_strdup(const char *text);

// Copies `name` into `dest` (dest_size bytes) with the text after its last "." replaced by `ext`
// (a leading "." of ext is skipped). A name without "." gets "." and ext when it has at most 8
// characters and is copied unchanged otherwise. Returns 0, leaving dest empty, when the result
// does not fit.
int change_filename_extension(char *dest, std::size_t dest_size, const char *name, const char *ext);

// Each output part of d_splitpath holds at most this many bytes with its terminator.
constexpr std::size_t SPLITPATH_PART_SIZE = 260;

// Splits "drive:dir\base.ext" into its parts; any output may be null, a present one needs
// SPLITPATH_PART_SIZE bytes (longer parts are cut). The drive excludes its ":", the directory
// keeps its final separator, the extension excludes its ".". Both "\" and "/" separate
// directories.
void d_splitpath(const char *path, char *drive, char *dir, char *base, char *ext);

// `name` without its last extension, into dest (dest_size bytes, cut to fit).
void removeext(const char *name, char *dest, std::size_t dest_size);

// qsort comparison of two `char *` entries, ignoring case.
int string_array_sort_func(const void *a, const void *b);

// A growable list of strings: `list` points into the one text buffer `text`, where the strings
// lie one after the other with their terminators. The caller owns the record.
struct string_array {
	char **list;
	int list_size;   // capacity of list
	int count;       // strings in use
	char *text;
	int text_size;   // capacity of text
	int text_used;   // bytes of text in use
};

// 1024 pointers and 1024 bytes of text. Returns 1, or 0 without memory (nothing stays allocated).
int string_array_new(string_array *a);
// Appends a copy of the text; returns 1, or 0 without memory (the list is unchanged).
int string_array_add(string_array *a, const char *s);
// Shrinks both parts to what is used, sorts the entries from `first` on with
// string_array_sort_func and drops each of them that `compare` finds equal to the one before it.
void string_array_tidy(string_array *a, int first, int (*compare)(const char *, const char *));
void string_array_free(string_array *a);

// Whether a format string taken from data holds exactly the conversions a caller will pass:
// `expected` lists them in order, 'i' for an int (d, i, u, x, X, o, c) and 's' for a string.
// Flags, width and precision are allowed; '*', positional arguments, length modifiers and %n are
// not. Data text is used as a format only when this holds.
bool format_conversions_are(const char *fmt, const char *expected);
