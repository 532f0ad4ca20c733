#pragma once
// Small string helpers used throughout: case-insensitive comparison, case changes and copies.
#include <cstddef>

int d_stricmp(const char *a, const char *b);
int d_strnicmp(const char *a, const char *b, std::size_t n);
void d_strlwr(char *text);
void d_strupr(char *text);
void d_strrev(char *text);
// A copy in new memory (malloc), released with free().
char *d_strdup(const char *text);

// Whether a format string taken from data holds exactly the conversions a caller will pass:
// `expected` lists them in order, 'i' for an int (d, i, u, x, X, o, c) and 's' for a string.
// Flags, width and precision are allowed; '*', positional arguments, length modifiers and %n are
// not. Data text is used as a format only when this holds.
bool format_conversions_are(const char *fmt, const char *expected);
