#pragma once
// Records of saved games in the other byte order: a value's bytes reversed, and whole packed
// records read in one block and converted by their own swap.
#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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

// Values of a block held in memory, in the order it was stored (swap: the other one); a read
// past the end gives zeros and marks the block bad.
struct byte_reader {
	const uint8_t *data;
	std::size_t size;
	int swap = 0;
	std::size_t at = 0;
	bool ok = true;

	bool bytes(void *p, std::size_t n)
	{
		if (!ok || size - at < n) {
			ok = false;
			std::memset(p, 0, n);
			return false;
		}
		std::memcpy(p, data + at, n);
		at += n;
		return true;
	}
	int32_t i32()
	{
		int32_t v;
		bytes(&v, 4);
		swap_in_place(v, swap);
		return v;
	}
	int16_t i16()
	{
		int16_t v;
		bytes(&v, 2);
		swap_in_place(v, swap);
		return v;
	}
	uint8_t u8()
	{
		uint8_t v;
		bytes(&v, 1);
		return v;
	}
};

// A block built in memory in this machine's byte order, the one its reader above takes unswapped.
struct byte_writer {
	std::vector<uint8_t> out;

	void bytes(const void *p, std::size_t n)
	{
		const auto *b = static_cast<const uint8_t *>(p);
		out.insert(out.end(), b, b + n);
	}
	void i32(int32_t v) { bytes(&v, 4); }
	void i16(int16_t v) { bytes(&v, 2); }
	void u8(uint8_t v) { out.push_back(v); }
};
