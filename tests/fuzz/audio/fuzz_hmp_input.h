#pragma once
// The HMP file a fuzz input stands for: with the first byte even the rest is the whole file;
// odd, the rest is split into (first byte / 2) % 8 + 1 tracks behind a sound header, so the
// fuzzer reaches the events without having to find the layout first.
#include <cstdint>
#include <string>

inline void fuzz_put_le32(std::string &out, uint32_t v)
{
	for (int k = 0; k < 4; ++k)
		out += static_cast<char>(v >> (8 * k));
}

inline std::string fuzz_hmp_file(const uint8_t *data, size_t size)
{
	if (!size)
		return {};
	if (!(data[0] & 1))
		return std::string(reinterpret_cast<const char *>(data + 1), size - 1);
	const uint32_t tracks = (data[0] / 2) % 8 + 1;
	std::string out = "HMIMIDIP";
	out.resize(48, '\0');
	fuzz_put_le32(out, tracks);
	out.resize(776, '\0');
	const std::size_t body = size - 1, each = body / tracks;
	for (uint32_t i = 0; i < tracks; ++i) {
		const std::size_t len = i + 1 == tracks ? body - each * i : each;
		fuzz_put_le32(out, i);
		fuzz_put_le32(out, static_cast<uint32_t>(len + 12));
		fuzz_put_le32(out, 0);
		out.append(reinterpret_cast<const char *>(data + 1 + each * i), len);
	}
	return out;
}
