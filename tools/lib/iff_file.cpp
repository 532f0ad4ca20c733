/*
 * Serialises a picture into an IFF FORM held in a string. write_iff checks the picture, builds the
 * header, palette and pixel data, and hands them as chunks to write_iff_form, which adds
 * identifiers, lengths and padding. The piece builders do no checking of their own: iff_body reads
 * pixels by width and height, so whoever calls it directly must supply buffers of matching size.
 */
#include "iff_file.h"

#include <stdexcept>

namespace qtools {

namespace {

void put_be16(std::string &out, uint32_t v)
{
	out += static_cast<char>((v >> 8) & 0xff);
	out += static_cast<char>(v & 0xff);
}

void put_be32(std::string &out, uint32_t v)
{
	for (int k = 3; k >= 0; --k)
		out += static_cast<char>((v >> (8 * k)) & 0xff);
}

void check(const iff_picture &p)
{
	// BMHD stores both sizes in 16 bits.
	if (p.width < 1 || p.width > 65535 || p.height < 1 || p.height > 65535)
		throw std::invalid_argument("iff: picture size out of range");
	if (p.pixels.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
		throw std::invalid_argument("iff: pixel count does not match the size");
	if (p.kind == iff_kind::ilbm) {
		if (p.planes < 1 || p.planes > 8)
			throw std::invalid_argument("iff: ILBM pictures have 1 to 8 planes");
		// Any bit left above the planes would be lost in the body: with 4 planes 15 passes, while
		// 16 >> 4 is 1 and is refused.
		for (uint8_t v : p.pixels)
			if (v >> p.planes)
				throw std::invalid_argument("iff: an index does not fit the planes");
	}
	if (p.masking < 0 || p.masking > 2 || (p.masking == 1 && p.kind != iff_kind::ilbm))
		throw std::invalid_argument("iff: masking must be 0, 2, or 1 for ILBM");
	if (!p.mask.empty() && p.mask.size() != p.pixels.size())
		throw std::invalid_argument("iff: mask size does not match the picture");
	if (p.colors.size() > 256)
		throw std::invalid_argument("iff: at most 256 colours");
}

} // namespace

std::string write_iff_form(const std::string &type, const std::vector<iff_chunk> &chunks, std::optional<uint32_t> form_length)
{
	if (type.size() != 4)
		throw std::invalid_argument("iff: form type must have 4 characters");
	std::string body = type;
	for (const iff_chunk &c : chunks) {
		if (c.id.size() != 4)
			throw std::invalid_argument("iff: chunk identifiers have 4 characters");
		body += c.id;
		put_be32(body, static_cast<uint32_t>(c.data.size()));
		body += c.data;
		// The pad byte is not counted in the chunk's length: 3 bytes of data are written with
		// length 3 but take 4.
		if (c.data.size() & 1)
			body += '\0';
	}
	std::string out = "FORM";
	// The length covers the form type and the padded chunks, but not the 8 bytes of "FORM" and the
	// length itself.
	put_be32(out, form_length ? *form_length : static_cast<uint32_t>(body.size()));
	return out + body;
}

// Alternates between runs and literal groups until the row is used up: AAAB becomes FE A 00 B, as
// 1 - 3 is -2 (FE) and a literal of one byte has the count 0. An empty row gives no output.
std::string byterun1_encode(const std::string &row)
{
	std::string out;
	std::size_t i = 0;
	const std::size_t n = row.size();
	while (i < n) {
		// The cap of 128 keeps the run code at -127 or above, so -128, which ByteRun1 decoders
		// treat as no operation, is not produced.
		std::size_t run = 1;
		while (i + run < n && run < 128 && row[i + run] == row[i])
			++run;
		if (run >= 3) {
			out += static_cast<char>(static_cast<int8_t>(1 - static_cast<int>(run)));
			out += row[i];
			i += run;
			continue;
		}
		// A literal group ends where a run of three begins.
		std::size_t start = i, len = 0;
		while (i < n && len < 128) {
			// This cannot stop the first pass, because the run measured above was shorter than
			// three; len is therefore at least 1 and len - 1 does not go negative.
			if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])
				break;
			++i;
			++len;
		}
		out += static_cast<char>(len - 1);
		out.append(row, start, len);
	}
	return out;
}

std::string iff_bmhd(const iff_picture &p)
{
	std::string b;
	put_be16(b, static_cast<uint32_t>(p.width));
	put_be16(b, static_cast<uint32_t>(p.height));
	put_be16(b, 0);  // x
	put_be16(b, 0);  // y
	// A PBM row holds whole bytes, so its depth is written as 8 whatever planes says.
	b += static_cast<char>(p.kind == iff_kind::ilbm ? p.planes : 8);
	b += static_cast<char>(p.masking);
	b += static_cast<char>(p.compressed ? 1 : 0);
	b += '\0';  // pad
	put_be16(b, static_cast<uint32_t>(p.transparent_color));
	b += static_cast<char>(10);  // aspect
	b += static_cast<char>(11);
	put_be16(b, static_cast<uint32_t>(p.width));   // page size
	put_be16(b, static_cast<uint32_t>(p.height));
	return b;
}

std::string iff_cmap(const iff_picture &p)
{
	std::string c;
	for (const auto &rgb : p.colors)
		for (uint8_t v : rgb)
			c += static_cast<char>(v);
	return c;
}

std::string iff_body(const iff_picture &p)
{
	const int w = p.width;
	std::string body;
	auto put_row = [&](const std::string &row) { body += p.compressed ? byterun1_encode(row) : row; };
	for (int y = 0; y < p.height; ++y) {
		const uint8_t *line = p.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
		if (p.kind == iff_kind::pbm) {
			// The pad byte is added before coding, so it is part of the compressed row.
			std::string row(line, line + w);
			if (w & 1)
				row += '\0';
			put_row(row);
			continue;
		}
		// Rows are rounded up to 16-bit words: a width of 17 takes (32 / 16) * 2 = 4 bytes, and
		// the spare bits stay zero.
		const std::size_t plane_bytes = static_cast<std::size_t>((w + 15) / 16) * 2;
		// Packs one bit per pixel, leftmost in the top bit: pixel 9 sets 0x40 in byte 1. The test
		// is passed in so that colour planes and the mask share the packing.
		auto plane_row = [&](auto bit_of) {
			std::string row(plane_bytes, '\0');
			for (int x = 0; x < w; ++x)
				if (bit_of(x))
					row[static_cast<std::size_t>(x / 8)] = static_cast<char>(row[static_cast<std::size_t>(x / 8)] | 0x80 >> (x % 8));
			put_row(row);
		};
		// Plane 0 carries the lowest bit of each index.
		for (int k = 0; k < p.planes; ++k)
			plane_row([&](int x) { return line[x] >> k & 1; });
		if (p.masking == 1)
			plane_row([&](int x) {
				return p.mask.empty() || p.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
			});
	}
	return body;
}

std::string write_iff(const iff_picture &p)
{
	check(p);
	std::vector<iff_chunk> chunks{{"BMHD", iff_bmhd(p)}};
	if (!p.colors.empty())
		chunks.push_back({"CMAP", iff_cmap(p)});
	chunks.push_back({"BODY", iff_body(p)});
	return write_iff_form(p.kind == iff_kind::ilbm ? "ILBM" : "PBM ", chunks);
}

} // namespace qtools
