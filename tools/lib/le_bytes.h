#pragma once
// Little-endian numbers appended to a file's bytes, for the writers.
#include <cstdint>
#include <string>

namespace qtools {

inline void put_le16(std::string &out, uint32_t v)
{
	for (int k = 0; k < 2; ++k)
		out += static_cast<char>((v >> (8 * k)) & 0xff);
}

inline void put_le32(std::string &out, uint32_t v)
{
	for (int k = 0; k < 4; ++k)
		out += static_cast<char>((v >> (8 * k)) & 0xff);
}

} // namespace qtools
