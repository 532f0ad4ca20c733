#pragma once
// Records of saved games in the other byte order: a value's bytes reversed, and whole packed
// records read in one block and converted by their own swap.
#include <physfs.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

template <class T> T byte_swapped(T v)
{
	auto u = static_cast<std::make_unsigned_t<T>>(v);
	std::make_unsigned_t<T> r = 0;
	for (std::size_t b = 0; b < sizeof u; ++b)
		r = static_cast<std::make_unsigned_t<T>>((r << 8) | ((u >> (8 * b)) & 0xff));
	return static_cast<T>(r);
}

template <class T> void swap_in_place(T &v, int swap)
{
	if (swap)
		v = byte_swapped(v);
}

// n whole records as stored, each converted by swap_one; a record cut short by the end of the
// file is left as it was. Returns how many whole records were read.
template <class T> int read_records_swap(T *records, int n, int swap, PHYSFS_File *fp, void (*swap_one)(T *, int))
{
	int i = 0;
	for (; i < n; ++i) {
		unsigned char raw[sizeof(T)];
		if (PHYSFS_readBytes(fp, raw, sizeof raw) != static_cast<PHYSFS_sint64>(sizeof raw))
			break;
		std::memcpy(&records[i], raw, sizeof raw);
		swap_one(&records[i], swap);
	}
	return i;
}
