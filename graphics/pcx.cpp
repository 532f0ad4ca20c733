#include "graphics/pcx.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "util/physfsx.h"

static const char *const pcx_error_messages[] = {
	"No error.",
	"Error opening file.",
	"Couldn't read PCX header.",
	"Unsupported PCX version.",
	"Error reading data.",
	"Couldn't find palette information.",
	"Error writing data.",
};
constexpr int PCX_ERROR_COUNT = sizeof pcx_error_messages / sizeof pcx_error_messages[0];

const char *pcx_errormsg(int error_number)
{
	if (error_number < 0)
		error_number = 0;
	if (error_number >= PCX_ERROR_COUNT)
		error_number = PCX_ERROR_COUNT - 1;
	return pcx_error_messages[error_number];
}

namespace {

struct pcx_header {
	uint8_t manufacturer, version, encoding, bits_per_pixel;
	int16_t xmin, ymin, xmax, ymax;
	uint8_t nplanes;
};

constexpr uint8_t PCX_PALETTE_TAG = 12;
constexpr int PCX_RUN_FLAG = 0xC0;
constexpr int PCX_RUN_MAX = 0x3F;

// Everything after the first byte; a short read is fatal with the file layer's message.
void read_header_rest(PHYSFS_File *f, pcx_header &h)
{
	h.version = static_cast<uint8_t>(PHYSFSX_readByte(f));
	h.encoding = static_cast<uint8_t>(PHYSFSX_readByte(f));
	h.bits_per_pixel = static_cast<uint8_t>(PHYSFSX_readByte(f));
	h.xmin = PHYSFSX_readShort(f);
	h.ymin = PHYSFSX_readShort(f);
	h.xmax = PHYSFSX_readShort(f);
	h.ymax = PHYSFSX_readShort(f);
	PHYSFSX_readShort(f); // resolution
	PHYSFSX_readShort(f);
	for (int i = 0; i < 48; ++i)
		PHYSFSX_readByte(f); // 16-colour palette
	PHYSFSX_readByte(f);     // reserved
	h.nplanes = static_cast<uint8_t>(PHYSFSX_readByte(f));
	PHYSFSX_readShort(f);    // bytes per line: every row is taken as the picture's width
	for (int i = 0; i < 60; ++i)
		PHYSFSX_readByte(f);
}

// Where decoded pixels go: a plain bitmap's rows, or any other bitmap through gr_bm_pixel.
void put_pixel(grs_bitmap *bm, int x, int y, uint8_t color)
{
	if (bm->bm_type == BM_LINEAR) {
		if (bm->bm_data && x < bm->bm_w && y < bm->bm_h)
			bm->bm_data[static_cast<std::ptrdiff_t>(y) * bm->bm_rowsize + x] = color;
		return;
	}
	gr_bm_pixel(bm, x, y, color);
}

} // namespace

int pcx_read_bitmap(const char *filename, grs_bitmap *bm, int bitmap_type, uint8_t *palette)
{
	PHYSFSX_file f(PHYSFSX_openReadBuffered(filename));
	if (!f)
		return PCX_ERROR_OPENING;

	pcx_header h{};
	if (PHYSFS_readBytes(f.get(), &h.manufacturer, 1) != 1)
		return PCX_ERROR_NO_HEADER;
	read_header_rest(f.get(), h);
	if (h.manufacturer != 10 || h.encoding != 1 || h.nplanes != 1 || h.bits_per_pixel != 8 || h.version != 5)
		return PCX_ERROR_WRONG_VERSION;

	// A bitmap record holds sizes of 1 to 32767.
	const int w = h.xmax - h.xmin + 1;
	const int height = h.ymax - h.ymin + 1;
	if (w <= 0 || height <= 0 || w > std::numeric_limits<int16_t>::max() || height > std::numeric_limits<int16_t>::max())
		return PCX_ERROR_WRONG_VERSION;

	const std::vector<uint8_t> rest = PHYSFSX_readUpTo(f.get(), std::numeric_limits<std::size_t>::max());
	// Two bytes give at most 63 pixels: a picture the file cannot fill is not allocated.
	if (static_cast<int64_t>(w) * height > static_cast<int64_t>(PCX_RUN_MAX) * static_cast<int64_t>(rest.size()))
		return PCX_ERROR_READING;

	if (bitmap_type == BM_LINEAR && !bm->bm_data)
		gr_init_bitmap_alloc(bm, BM_LINEAR, 0, 0, w, height, w);

	std::size_t pos = 0;
	int run = 0;
	uint8_t value = 0;
	// The next pixel of the code; a run that crosses the end of a row goes on in the next row.
	auto next_pixel = [&](uint8_t &out) {
		while (run == 0) {
			if (pos >= rest.size())
				return false;
			uint8_t b = rest[pos++];
			if (b < PCX_RUN_FLAG) {
				out = b;
				return true;
			}
			if (pos >= rest.size())
				return false;
			run = b & PCX_RUN_MAX;
			value = rest[pos++];
		}
		--run;
		out = value;
		return true;
	};
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < w; ++x) {
			uint8_t c;
			if (!next_pixel(c))
				return PCX_ERROR_READING;
			put_pixel(bm, x, y, c);
		}

	if (palette) {
		if (pos >= rest.size())
			return PCX_ERROR_NO_PALETTE;
		if (rest[pos++] == PCX_PALETTE_TAG) {
			if (rest.size() - pos < 768)
				return PCX_ERROR_READING;
			for (int i = 0; i < 768; ++i)
				palette[i] = static_cast<uint8_t>(rest[pos + i] >> 2);
		}
	}
	return PCX_ERROR_NONE;
}
