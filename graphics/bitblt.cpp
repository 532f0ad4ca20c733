/*
 * Copies, stretches and measures 8-bit bitmaps in software, and passes on to OpenGL those meant
 * for the screen. The software routines read their source through source_rows, which hides whether
 * the pixels are plain or run-length coded. show_fullscr chooses between the two ways by the types
 * of source and canvas, and may combine them by scaling into a temporary bitmap first.
 */
#include "graphics/bitblt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/ogl_draw.h"
#include "graphics/rle.h"

namespace {

// A plain copy of a coded bitmap's pixels (rows of w); empty for a plain bitmap.
std::vector<uint8_t> expanded(const grs_bitmap *bm)
{
	std::vector<uint8_t> pixels;
	if (bm->bm_flags & BM_FLAG_RLE) {
		pixels.assign(static_cast<std::size_t>(bm->bm_w) * static_cast<std::size_t>(bm->bm_h), 0);
		gr_rle_expand(bm, pixels.data(), bm->bm_w);
	}
	return pixels;
}

// The rows of a bitmap as plain pixels: its own, or those of its expanded copy.
struct source_rows {
	const uint8_t *data;
	int rowsize;
	std::vector<uint8_t> copy;

	explicit source_rows(const grs_bitmap *bm) : data(bm->bm_data), rowsize(bm->bm_rowsize), copy(expanded(bm))
	{
		if (bm->bm_flags & BM_FLAG_RLE) {
			// data now points into copy, so the rows last only as long as this object, and a
			// copied source_rows would still point at the pixels of the first.
			data = copy.data();
			rowsize = bm->bm_w;
		}
	}
	const uint8_t *row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * rowsize; }
};

fix muldiv(int64_t a, int64_t b, int64_t c)
{
	// The product of two 16.16 values needs the 64-bit operands; only the quotient is narrowed.
	return static_cast<fix>(a * b / c);
}

// S + 1 source pixels as runs over D + 1 destination pixels: the end runs q / 2 + 1 long (the
// first one shorter when r = 0 and q is even), the middle ones q, or q + 1 when the error term
// turns positive. The last run is left out when its pixel is transparent.
void stretch_row(const uint8_t *src, int S, uint8_t *dst, int D)
{
	// S must be at least 1. With S = 2 and D = 5, q is 2 and r is 1: the runs are 2, 2 and 2,
	// filling all 6 pixels. With D = 4, r is 0 and q is even, so they are 1, 2 and 2.
	const int q = D / S, r = D % S;
	int first = q / 2 + 1;
	const int last = q / 2 + 1;
	if (r == 0 && q % 2 == 0)
		--first;
	int err = r - 2 * S + (q % 2 ? S : 0);
	int x = 0;
	auto run = [&](uint8_t c, int n) {
		// Cuts a run at the end of the row, so nothing is written past D + 1 pixels.
		n = std::min(n, D + 1 - x);
		std::memset(dst + x, c, static_cast<std::size_t>(std::max(n, 0)));
		x += std::max(n, 0);
	};
	run(src[0], first);
	for (int i = 1; i < S; ++i) {
		int n = q;
		err += 2 * r;
		if (err > 0) {
			++n;
			err -= 2 * S;
		}
		run(src[i], n);
	}
	if (src[S] != 255)
		run(src[S], last);
}

} // namespace

void gr_bitmap_scale_to(const grs_bitmap *src, grs_bitmap *dst)
{
	const int w = src->bm_w, h = src->bm_h, W = dst->bm_w, H = dst->bm_h;
	if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || !src->bm_data || !dst->bm_data)
		return;
	const source_rows rows(src);
	int dy = 0, yacc = 0;
	for (int sy = 0; sy < h; ++sy) {
		// Enlarging 2 rows to 5 writes them 2 and 3 times. Shrinking 3 rows to 2 gives times 0, 1
		// and 1, so the first row is dropped. Index 255 is copied like other pixels.
		int times = H / h;
		yacc += H % h;
		if (yacc >= h) {
			yacc -= h;
			++times;
		}
		const uint8_t *s = rows.row(sy);
		for (; times > 0 && dy < H; --times, ++dy) {
			uint8_t *d = dst->bm_data + static_cast<std::ptrdiff_t>(dy) * dst->bm_rowsize;
			int dx = 0, xacc = W % w;
			for (int sx = 0; sx < w; ++sx) {
				int copies = W / w;
				if (xacc >= w) {
					++copies;
					xacc -= w;
				}
				for (; copies > 0 && dx < W; --copies)
					d[dx++] = s[sx];
				xacc += W % w;
			}
		}
	}
}

void gr_bitblt_find_transparent_area(const grs_bitmap *bm, int *minx, int *miny, int *maxx, int *maxy)
{
	if (!(bm->bm_flags & BM_FLAG_TRANSPARENT) || !bm->bm_data)
		return;
	// The box starts inside out, so the first match sets all four sides: a single hit at (3, 2)
	// gives 3, 2, 3, 2.
	const source_rows rows(bm);
	*minx = bm->bm_w - 1;
	*miny = bm->bm_h - 1;
	*maxx = 0;
	*maxy = 0;
	for (int y = 0; y < bm->bm_h; ++y) {
		const uint8_t *r = rows.row(y);
		for (int x = 0; x < bm->bm_w; ++x)
			if (r[x] == 255) {
				*minx = std::min(*minx, x);
				*miny = std::min(*miny, y);
				*maxx = std::max(*maxx, x);
				*maxy = std::max(*maxy, y);
			}
	}
}

void scale_bitmap(const grs_bitmap *bm, const grs_point corners[3], int)
{
	grs_bitmap &cv = grd_curcanv->cv_bitmap;
	if (cv.bm_type != BM_LINEAR || !bm->bm_data || bm->bm_w <= 0 || bm->bm_h <= 0)
		return;
	int64_t x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
	// Half a pixel short of the canvas size, so that a cut edge shifts down to the last pixel: 64
	// wide gives 63.5, hence column 63.
	const int64_t xmax = (int64_t{cv.bm_w} << 16) - 0x8000, ymax = (int64_t{cv.bm_h} << 16) - 0x8000;
	if (x0 >= x1 || y0 >= y1 || x1 < 0 || y1 < 0 || x0 >= xmax || y0 >= ymax)
		return;

	// Source edges are 16.16 positions of the first and last pixel. For a source 33 wide drawn
	// from x = -16 to 48, ub is 32 and ua becomes 16 * 32 / 64 = 8.
	fix ua = 0, ub = i2f(bm->bm_w) - F1_0, va = 0, vb = i2f(bm->bm_h) - F1_0;
	int dx0 = 0, dy0 = 0;
	// Each cut moves the far source edge by the share of the rectangle that lies outside.
	if (x0 < 0)
		ua = muldiv(-x0, ub, x1 - x0);
	else
		dx0 = static_cast<int>(x0 >> 16);
	if (x1 > xmax) {
		// ub is worked out from the uncut x1, so x1 may be cut only afterwards.
		ub = muldiv(xmax - x0, ub, x1 - x0);
		x1 = xmax;
	}
	if (y0 < 0)
		va = muldiv(-y0, vb, y1 - y0);
	else
		dy0 = static_cast<int>(y0 >> 16);
	if (y1 > ymax) {
		vb = muldiv(ymax - y0, vb, y1 - y0);
		y1 = ymax;
	}
	const int dx1 = static_cast<int>(x1 >> 16), dy1 = static_cast<int>(y1 >> 16);
	// Both differences are divisors below; a rectangle covering a single column or row draws
	// nothing.
	if (dx1 - dx0 <= 0 || dy0 >= dy1)
		return;

	const source_rows rows(bm);
	// Rounded down, so the last row's v cannot pass vb and leave the bitmap.
	const fix dv = (vb - va) / (dy1 - dy0);
	const int span = (ub >> 16) - (ua >> 16);
	const int D = dx1 - dx0;
	fix v = va;
	for (int y = dy0; y <= dy1; ++y, v += dv) {
		const uint8_t *src = rows.row(v >> 16);
		uint8_t *dst = cv.bm_data + static_cast<std::ptrdiff_t>(y) * cv.bm_rowsize + dx0;
		// A span of 0, a single source column, must go to the sampling loop because stretch_row
		// divides by the span.
		if (span > 0 && span < D) {
			stretch_row(src + (ua >> 16), span, dst, D);
			continue;
		}
		const fix du = (ub - ua) / D;
		fix u = ua;
		for (int x = 0; x <= D; ++x, u += du)
			if (src[u >> 16] != 255)
				dst[x] = src[u >> 16];
	}
}

void gr_bitmap(int x, int y, grs_bitmap *bm)
{
	const grs_bitmap &cv = grd_curcanv->cv_bitmap;
	// Only bitmaps wholly outside are dropped; one that is partly outside is passed on whole.
	if (x >= cv.bm_w || x + bm->bm_w <= 0 || y >= cv.bm_h || y + bm->bm_h <= 0)
		return;
	if (cv.bm_type == BM_OGL)
		ogl_ubitmapm_cs(x, y, 0, 0, bm, -1, F1_0);
}

void show_fullscr(grs_bitmap *bm)
{
	grs_bitmap &target = grd_curcanv->cv_bitmap;
	if (bm->bm_type == BM_LINEAR && target.bm_type == BM_OGL && bm->bm_w <= SWIDTH && bm->bm_h <= SHEIGHT) {
		ogl_ubitmapm_cs(0, 0, -1, -1, bm, -1, F1_0);
		return;
	}
	if (target.bm_type == BM_LINEAR) {
		gr_bitmap_scale_to(bm, &target);
		return;
	}
	// Coded or oversized pictures come this way: gr_bitmap_scale_to expands and fits them, and the
	// copy is freed only after it is drawn.
	grs_bitmap *scaled = gr_create_bitmap(target.bm_w, target.bm_h);
	gr_bitmap_scale_to(bm, scaled);
	gr_bitmap(0, 0, scaled);
	gr_free_bitmap(scaled);
}
