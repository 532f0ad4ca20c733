#include "util/strutil.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

static int upper(char c)
{
	return std::toupper(static_cast<unsigned char>(c));
}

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

bool format_conversions_are(const char *fmt, const char *expected)
{
	for (const char *p = fmt; *p; ++p) {
		if (*p != '%')
			continue;
		++p;
		if (*p == '%')
			continue;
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
		if (*expected != kind)
			return false;
		++expected;
	}
	return *expected == 0;
}
