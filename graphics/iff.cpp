#include "graphics/iff.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "util/physfsx.h"

int iff_transparent_color = 0;
int iff_has_transparency = 0;

static const char *const error_messages[] = {
	"No error.",
	"Not enough mem for loading or processing bitmap.",
	"IFF file has unknown FORM type.",
	"Not an IFF file.",
	"Cannot open file.",
	"Tried to save invalid type, like BM_RGB15.",
	"Bad data in file.",
	"ANIM file cannot be loaded with normal bitmap loader.",
	"Normal bitmap file cannot be loaded with anim loader.",
	"Array not big enough on anim brush read.",
	"Unknown mask type in bitmap header.",
	"Error reading file.",
};
constexpr int N_ERROR_MESSAGES = sizeof error_messages / sizeof error_messages[0];

const char *iff_errormsg(int error_number)
{
	if (error_number < 0 || error_number >= N_ERROR_MESSAGES)
		return "";
	return error_messages[error_number];
}

namespace {

// A picture file is read whole; nothing it may hold comes near this.
constexpr std::size_t MAX_FILE_BYTES = 64u << 20;
constexpr int BMHD_BYTES = 20;
constexpr int MAX_PLANES = 8;

enum form_kind { FORM_PBM, FORM_ILBM };

enum masking_kind { MSK_NONE = 0, MSK_HAS_MASK = 1, MSK_HAS_TRANSPARENT_COLOR = 2 };

struct bmhd {
	int w = 0, h = 0;
	int nplanes = 0;
	int masking = 0;
	int compression = 0;
};

struct free_deleter {
	void operator()(uint8_t *p) const { std::free(p); }
};
using pixel_buffer = std::unique_ptr<uint8_t, free_deleter>;

bool has_id(const uint8_t *p, const char *id)
{
	return std::memcmp(p, id, 4) == 0;
}

uint32_t be32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

struct picture {
	const std::vector<uint8_t> &file;
	PHYSFS_File *fp;  // the same file, for the fatal short read inside a BMHD
	form_kind kind;
	bmhd header;
	pixel_buffer pixels;  // w x h bytes once a BMHD was read
	uint8_t *palette;     // null when the caller wants none

	int read_bmhd(std::size_t at, uint32_t len);
	int read_body(std::size_t at, uint32_t len);
	void read_cmap(std::size_t at, uint32_t len);
	int read_delta(std::size_t at, uint32_t len);
};

// Field by field from the file itself, so that a file ending inside the header stops with the
// file layer's message.
int picture::read_bmhd(std::size_t at, uint32_t len)
{
	if (len < BMHD_BYTES)
		return IFF_CORRUPT;
	if (PHYSFSX_fseek(fp, static_cast<long>(at), SEEK_SET))
		return IFF_READ_ERROR;
	uint8_t b[BMHD_BYTES];
	for (uint8_t &v : b)
		v = static_cast<uint8_t>(PHYSFSX_readByte(fp));
	bmhd h;
	h.w = b[0] << 8 | b[1];
	h.h = b[2] << 8 | b[3];
	h.nplanes = b[8];
	h.masking = b[9];
	h.compression = b[10];
	iff_transparent_color = b[13];
	iff_has_transparency = h.masking == MSK_HAS_TRANSPARENT_COLOR;
	if (h.masking > MSK_HAS_TRANSPARENT_COLOR)
		return IFF_UNKNOWN_MASK;
	if (pixels) {
		if (h.w != header.w || h.h != header.h)
			return IFF_BM_MISMATCH;
		header = h;
		return IFF_NO_ERROR;
	}
	if (h.w == 0 || h.h == 0)
		return IFF_CORRUPT;
	// A bitmap record holds sizes up to 32767.
	if (h.w > 32767 || h.h > 32767 || static_cast<long>(h.w) * h.h > IFF_MAX_PIXELS)
		return IFF_NO_MEM;
	pixels.reset(static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(h.w) * h.h, 1)));
	if (!pixels)
		return IFF_NO_MEM;
	header = h;
	return IFF_NO_ERROR;
}

// ByteRun1: n = 0..127 copies the next n + 1 bytes, -1..-127 repeats the next byte 1 - n times,
// -128 is nothing. Fills exactly `size` bytes of row; a run past the row or the data fails.
bool unpack_row(const uint8_t *&src, const uint8_t *end, uint8_t *row, std::size_t size)
{
	std::size_t x = 0;
	while (x < size) {
		if (src >= end)
			return false;
		const auto n = static_cast<int8_t>(*src++);
		if (n >= 0) {
			const std::size_t count = static_cast<std::size_t>(n) + 1;
			if (count > size - x || count > static_cast<std::size_t>(end - src))
				return false;
			std::memcpy(row + x, src, count);
			src += count;
			x += count;
		} else if (n != -128) {
			const std::size_t count = static_cast<std::size_t>(1 - n);
			if (count > size - x || src >= end)
				return false;
			std::memset(row + x, *src++, count);
			x += count;
		}
	}
	return true;
}

int picture::read_body(std::size_t at, uint32_t len)
{
	if (!pixels)
		return IFF_CORRUPT;
	const int w = header.w, h = header.h;
	std::size_t row_bytes, plane_bytes = 0;
	if (kind == FORM_PBM) {
		row_bytes = static_cast<std::size_t>(w + (w & 1));
	} else {
		if (header.nplanes < 1 || header.nplanes > MAX_PLANES)
			return IFF_CORRUPT;
		plane_bytes = static_cast<std::size_t>((w + 15) >> 4) * 2;
		row_bytes = plane_bytes * static_cast<std::size_t>(header.nplanes + (header.masking == MSK_HAS_MASK));
	}
	if (header.compression > 1)
		return IFF_CORRUPT;

	const uint8_t *src = file.data() + at, *end = src + len;
	std::vector<uint8_t> row(row_bytes);
	for (int y = 0; y < h; ++y) {
		if (header.compression == 1) {
			if (!unpack_row(src, end, row.data(), row_bytes))
				return IFF_CORRUPT;
		} else {
			if (static_cast<std::size_t>(end - src) < row_bytes)
				return IFF_CORRUPT;
			std::memcpy(row.data(), src, row_bytes);
			src += row_bytes;
		}
		uint8_t *out = pixels.get() + static_cast<std::size_t>(y) * w;
		if (kind == FORM_PBM) {
			std::memcpy(out, row.data(), static_cast<std::size_t>(w));
			continue;
		}
		// Bit k of a pixel's index comes from plane k; a mask plane after them is skipped.
		for (int x = 0; x < w; ++x) {
			const std::size_t byte = static_cast<std::size_t>(x >> 3);
			const int bit = 7 - (x & 7);
			int index = 0;
			for (int k = 0; k < header.nplanes; ++k)
				index |= (row[k * plane_bytes + byte] >> bit & 1) << k;
			out[x] = static_cast<uint8_t>(index);
		}
	}
	return IFF_NO_ERROR;
}

// Each colour is stored 8-bit and kept 6-bit; a component the chunk does not hold reads as 63,
// as a failed byte read (all ones) shifted down would. More than 256 colours are not read.
void picture::read_cmap(std::size_t at, uint32_t len)
{
	if (!palette)
		return;
	const std::size_t n = std::min<std::size_t>(256, (static_cast<std::size_t>(len) + 2) / 3);
	for (std::size_t k = 0; k < 3 * n; ++k)
		palette[k] = k < len ? static_cast<uint8_t>(file[at + k] >> 2) : 63;
}

// Per row an operation count, then operations: 0, count, value writes count copies; above 128
// skips (byte - 128) pixels; 1 to 128 copies that many bytes. Every row must end at its width
// (or its pad byte), the chunk at its length (or one pad byte before it).
int picture::read_delta(std::size_t at, uint32_t len)
{
	if (!pixels || len < 4)
		return IFF_CORRUPT;
	const int w = header.w;
	const int padded = w + (w & 1);
	const uint8_t *src = file.data() + at + 4, *end = file.data() + at + len;
	auto next = [&](int &v) {
		if (src >= end)
			return false;
		v = *src++;
		return true;
	};
	for (int y = 0; y < header.h; ++y) {
		uint8_t *out = pixels.get() + static_cast<std::size_t>(y) * w;
		int ops, x = 0;
		if (!next(ops))
			return IFF_CORRUPT;
		for (int i = 0; i < ops; ++i) {
			int op;
			if (!next(op))
				return IFF_CORRUPT;
			if (op == 0) {
				int count, value;
				if (!next(count) || !next(value) || count > padded - x)
					return IFF_CORRUPT;
				for (int k = 0; k < count; ++k, ++x)
					if (x < w)
						out[x] = static_cast<uint8_t>(value);
			} else if (op > 128) {
				if (op - 128 > padded - x)
					return IFF_CORRUPT;
				x += op - 128;
			} else {
				if (op > padded - x || op > end - src)
					return IFF_CORRUPT;
				for (int k = 0; k < op; ++k, ++x, ++src)
					if (x < w)
						out[x] = *src;
			}
		}
		if (x != w && x != padded)
			return IFF_CORRUPT;
	}
	const std::size_t left = static_cast<std::size_t>(end - src);
	return left <= 1 ? IFF_NO_ERROR : IFF_CORRUPT;
}

} // namespace

int iff_read_bitmap(const char *ifilename, grs_bitmap *bm, int, uint8_t *palette)
{
	bm->bm_data = nullptr;
	PHYSFSX_file f(PHYSFSX_openReadBuffered(ifilename));
	if (!f)
		return IFF_NO_FILE;
	const std::vector<uint8_t> file = PHYSFSX_readUpTo(f.get(), MAX_FILE_BYTES);
	const std::size_t size = file.size();
	if (size < 4 || !has_id(file.data(), "FORM"))
		return IFF_NOT_IFF;
	if (size < 12)
		return IFF_CORRUPT;
	const uint8_t *type = file.data() + 8;
	if (has_id(type, "ANIM"))
		return IFF_FORM_ANIM;
	if (!has_id(type, "ILBM") && !has_id(type, "PBM "))
		return IFF_UNKNOWN_FORM;

	uint8_t pal[768];
	if (palette)
		std::memcpy(pal, palette, sizeof pal);
	picture pic{file, f.get(), has_id(type, "ILBM") ? FORM_ILBM : FORM_PBM, {}, nullptr, palette ? pal : nullptr};
	// The form's length counts its type.
	const uint64_t form_end = 8 + static_cast<uint64_t>(be32(file.data() + 4));
	uint64_t pos = 12;
	while (pos < form_end) {
		if (pos + 8 > size)
			break;
		const uint8_t *id = file.data() + pos;
		const uint32_t len = be32(id + 4);
		const std::size_t at = static_cast<std::size_t>(pos + 8);
		pos = at + static_cast<uint64_t>(len) + (len & 1);
		int code = IFF_NO_ERROR;
		if (has_id(id, "BMHD")) {
			code = pic.read_bmhd(at, len);
			if (code == IFF_NO_ERROR && at + static_cast<uint64_t>(len) > size)
				code = IFF_CORRUPT;
		} else if (at + static_cast<uint64_t>(len) > size) {
			code = IFF_CORRUPT;
		} else if (has_id(id, "BODY")) {
			code = pic.read_body(at, len);
		} else if (has_id(id, "CMAP")) {
			pic.read_cmap(at, len);
		} else if (has_id(id, "DLTA")) {
			code = pic.read_delta(at, len);
		} else if (has_id(id, "ANHD")) {
			// A frame header needs a previous frame, which a single picture never has.
			code = IFF_CORRUPT;
		}
		if (code != IFF_NO_ERROR)
			return code;
	}
	if (pos != form_end || !pic.pixels)
		return IFF_CORRUPT;

	gr_init_bitmap(bm, BM_LINEAR, 0, 0, pic.header.w, pic.header.h, pic.header.w, pic.pixels.release());
	bm->bm_handle = 0;
	if (palette)
		std::memcpy(palette, pal, sizeof pal);
	return IFF_NO_ERROR;
}
