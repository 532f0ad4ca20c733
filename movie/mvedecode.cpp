#include "movie/mvedecode.h"

#include <cstring>

#include "util/console.h"

namespace {

// Reads never pass the end of the data; each encoding checks that its whole payload is there
// before it paints.
struct reader {
	const uint8_t *p;
	const uint8_t *end;

	bool has(long n) const { return end - p >= n; }
	uint8_t byte() { return *p++; }
	uint8_t peek(int at) const { return p[at]; }
	uint16_t word() {
		const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
		p += 2;
		return v;
	}
	uint16_t peek_word(int at) const { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
};

// What sets the two decoders apart: the size of a colour, and how two colours choose a layout.
template <class P> struct pixels;

template <> struct pixels<uint8_t> {
	static constexpr int size = 1;
	static uint8_t read(reader &r) { return r.byte(); }
	static uint8_t peek(const reader &r, int at) { return r.peek(at); }
	static bool first_layout(uint8_t a, uint8_t b) { return a <= b; }
};

template <> struct pixels<uint16_t> {
	static constexpr int size = 2;
	static uint16_t read(reader &r) { return r.word(); }
	static uint16_t peek(const reader &r, int at) { return r.peek_word(at); }
	static bool first_layout(uint16_t a, uint16_t) { return !(a & 0x8000); }
};

// Encoding 2's offsets; encoding 3 negates them.
void far_offset(uint8_t b, int &dx, int &dy)
{
	if (b < 56) {
		dx = 8 + b % 7;
		dy = b / 7;
	} else {
		dx = -14 + (b - 56) % 29;
		dy = 8 + (b - 56) / 29;
	}
}

template <class P> class frame_decoder {
public:
	frame_decoder(const mve_frame_buffers &f, const uint8_t *data, int len, int main_start, int motion_start)
		: target_(static_cast<P *>(f.target)), other_(static_cast<const P *>(f.other)), w_(f.width), h_(f.height),
		  main_{data + main_start, data + len}, motion_{data + motion_start, data + len}
	{
	}

	// The frame walk. False when the data ran out before its end.
	bool walk(const uint8_t *map, int map_len)
	{
		const int pairs_per_row = w_ / 16, block_rows = h_ / 8;
		int map_pos = 0;
		for (j_ = 0; j_ < block_rows; ++j_) {
			for (i_ = 0; i_ < pairs_per_row; ++i_) {
				// Skips change the counters, so the map itself bounds the walk.
				if (map_pos >= map_len)
					return true;
				const uint8_t m = map[map_pos++];
				if (!dispatch(m & 0x0F, 1) || !dispatch(m >> 4, 2))
					return false;
			}
			cursor_ += 7L * w_;
		}
		return true;
	}

	long main_consumed(const uint8_t *data) const { return main_.p - data; }

private:
	using px = pixels<P>;

	P *target_;
	const P *other_;
	const int w_, h_;
	reader main_;
	reader motion_;  // the 8-bit decoder reads its motion bytes from the main stream
	long cursor_ = 0;
	int i_ = 0, j_ = 0;

	reader &motion() { return sizeof(P) == 1 ? main_ : motion_; }

	bool dispatch(int code, int side)
	{
		const long x = cursor_ % w_, y = cursor_ / w_;
		P *dst = x + 8 <= w_ && y + 8 <= h_ ? target_ + y * w_ + x : nullptr;
		if (!decode_block(code, dst, static_cast<int>(x), static_cast<int>(y)))
			return false;
		cursor_ += 8;
		if constexpr (sizeof(P) == 1)
			if (cursor_ >= static_cast<long>(w_) * h_)
				con_printf(CON_CRITICAL, "danger!  pointing out of bounds above after dispatch decoder: %d, %d (%d) [%x]\n",
				           i_, j_, side, code);
		return true;
	}

	// Copies the block at (sx, sy) of a buffer unless it lies outside the frame.
	void copy_from(const P *src, P *dst, int sx, int sy)
	{
		if (!dst || sx < 0 || sy < 0 || sx + 8 > w_ || sy + 8 > h_)
			return;
		const P *s = src + static_cast<long>(sy) * w_ + sx;
		for (int r = 0; r < 8; ++r, s += w_, dst += w_)
			std::memmove(dst, s, 8 * sizeof(P));
	}

	// Rows of 8 pixels, bit x of each row byte choosing c1 over c0.
	void rows_1bit(P *dst, int first_row, int rows, reader &r, P c0, P c1)
	{
		for (int row = first_row; row < first_row + rows; ++row) {
			const uint8_t b = r.byte();
			P *d = dst + static_cast<long>(row) * w_;
			for (int x = 0; x < 8; ++x)
				d[x] = (b >> x) & 1 ? c1 : c0;
		}
	}

	// A 4 x 4 quadrant from 16 pattern bits, low byte first, bit k for pixel k in row order.
	void quadrant_1bit(P *dst, int qx, int qy, reader &r, P c0, P c1)
	{
		const unsigned bits = r.byte() | (r.byte() << 8);
		P *d = dst + static_cast<long>(qy * 4) * w_ + qx * 4;
		for (int k = 0; k < 16; ++k)
			d[(k / 4) * w_ + k % 4] = (bits >> k) & 1 ? c1 : c0;
	}

	// A 4 x 4 quadrant from 32 pattern bits, two per pixel.
	void quadrant_2bit(P *dst, int qx, int qy, reader &r, const P c[4])
	{
		uint32_t bits = r.byte();
		bits |= static_cast<uint32_t>(r.byte()) << 8;
		bits |= static_cast<uint32_t>(r.byte()) << 16;
		bits |= static_cast<uint32_t>(r.byte()) << 24;
		P *d = dst + static_cast<long>(qy * 4) * w_ + qx * 4;
		for (int k = 0; k < 16; ++k)
			d[(k / 4) * w_ + k % 4] = c[(bits >> (2 * k)) & 3];
	}

	// Rows of 8 pixels from 16 bits each, low byte first, two bits per pixel.
	void rows_2bit(P *dst, int first_row, int rows, reader &r, const P c[4])
	{
		for (int row = first_row; row < first_row + rows; ++row) {
			const unsigned bits = r.byte() | (r.byte() << 8);
			P *d = dst + static_cast<long>(row) * w_;
			for (int x = 0; x < 8; ++x)
				d[x] = c[(bits >> (2 * x)) & 3];
		}
	}

	void fill(P *dst, int x0, int y0, int cw, int ch, P c)
	{
		for (int y = y0; y < y0 + ch; ++y)
			for (int x = x0; x < x0 + cw; ++x)
				dst[static_cast<long>(y) * w_ + x] = c;
	}

	// The payload's size from the bytes that choose its layout; -1 when those are missing.
	long payload_size(int code, const reader &r)
	{
		constexpr int C = px::size;
		switch (code) {
		case 7:
			if (!r.has(2 * C))
				return -1;
			return 2 * C + (px::first_layout(px::peek(r, 0), px::peek(r, C)) ? 8 : 2);
		case 8:
			if (!r.has(2 * C))
				return -1;
			return px::first_layout(px::peek(r, 0), px::peek(r, C)) ? 4 * (2 * C + 2) : 2 * (2 * C + 4);
		case 9: {
			if (!r.has(4 * C))
				return -1;
			const bool a = px::first_layout(px::peek(r, 0), px::peek(r, C));
			const bool b = px::first_layout(px::peek(r, 2 * C), px::peek(r, 3 * C));
			return 4 * C + (a ? (b ? 16 : 4) : 8);
		}
		case 10:
			if (!r.has(2 * C))
				return -1;
			return px::first_layout(px::peek(r, 0), px::peek(r, C)) ? 4 * (4 * C + 4) : 2 * (4 * C + 8);
		case 11:
			return 64 * C;
		case 12:
			return 16 * C;
		case 13:
			return 4 * C;
		case 14:
			return C;
		case 15:
			return 2 * C;
		default:
			return 0;
		}
	}

	bool decode_block(int code, P *dst, int x, int y)
	{
		switch (code) {
		case 0:
			copy_from(other_, dst, x, y);
			return true;
		case 1:
			return true;
		case 2:
		case 3: {
			reader &r = motion();
			if (!r.has(1))
				return false;
			int dx, dy;
			far_offset(r.byte(), dx, dy);
			if (code == 3) {
				dx = -dx;
				dy = -dy;
			}
			copy_from(target_, dst, x + dx, y + dy);
			return true;
		}
		case 4: {
			reader &r = motion();
			if (!r.has(1))
				return false;
			const uint8_t b = r.byte();
			copy_from(other_, dst, x + (b & 0x0F) - 8, y + (b >> 4) - 8);
			return true;
		}
		case 5: {
			if (!main_.has(2))
				return false;
			const int dx = static_cast<int8_t>(main_.byte());
			const int dy = static_cast<int8_t>(main_.byte());
			copy_from(other_, dst, x + dx, y + dy);
			return true;
		}
		case 6:
			if constexpr (sizeof(P) == 2)
				con_printf(CON_CRITICAL, "STUB: encoding 6 not tested\n");
			skip();
			return true;
		default:
			break;
		}

		const long size = payload_size(code, main_);
		if (size < 0 || !main_.has(size))
			return false;
		if (!dst) {
			main_.p += size;
			return true;
		}
		paint(code, dst);
		return true;
	}

	// Encoding 6: twice, 16 pixels on and one map byte counted, wrapping to the next block row
	// at width / 8 and ending at the last block row.
	void skip()
	{
		for (int k = 0; k < 2; ++k) {
			cursor_ += 16;
			if (++i_ == w_ / 8) {
				cursor_ += 7L * w_;
				i_ = 0;
				if (++j_ == h_ / 8)
					return;
			}
		}
	}

	// Encodings 7 to 15, whose whole payload is known to be there.
	void paint(int code, P *dst)
	{
		reader &r = main_;
		switch (code) {
		case 7: {
			const P c0 = px::read(r), c1 = px::read(r);
			if (px::first_layout(c0, c1)) {
				rows_1bit(dst, 0, 8, r, c0, c1);
				return;
			}
			// 2 x 2 cells: each byte two cell rows, low nibble the upper.
			for (int half = 0; half < 2; ++half) {
				const uint8_t b = r.byte();
				for (int cell_row = 0; cell_row < 2; ++cell_row) {
					const int bits = (b >> (4 * cell_row)) & 0x0F;
					for (int cell = 0; cell < 4; ++cell)
						fill(dst, cell * 2, half * 4 + cell_row * 2, 2, 2, (bits >> cell) & 1 ? c1 : c0);
				}
			}
			return;
		}
		case 8: {
			P c0 = px::read(r), c1 = px::read(r);
			if (px::first_layout(c0, c1)) {
				// Quadrants top-left, bottom-left, top-right, bottom-right.
				for (int q = 0; q < 4; ++q) {
					if (q > 0) {
						c0 = px::read(r);
						c1 = px::read(r);
					}
					quadrant_1bit(dst, q / 2, q % 2, r, c0, c1);
				}
				return;
			}
			constexpr int C = px::size;
			const P c2 = px::peek(r, 4), c3 = px::peek(r, 4 + C);
			if (px::first_layout(c2, c3)) {
				// Left and right halves.
				quadrant_1bit(dst, 0, 0, r, c0, c1);
				quadrant_1bit(dst, 0, 1, r, c0, c1);
				r.p += 2 * C;
				quadrant_1bit(dst, 1, 0, r, c2, c3);
				quadrant_1bit(dst, 1, 1, r, c2, c3);
			} else {
				// Top and bottom halves.
				rows_1bit(dst, 0, 4, r, c0, c1);
				r.p += 2 * C;
				rows_1bit(dst, 4, 4, r, c2, c3);
			}
			return;
		}
		case 9: {
			P c[4];
			for (P &v : c)
				v = px::read(r);
			const bool a = px::first_layout(c[0], c[1]), b = px::first_layout(c[2], c[3]);
			if (a && b) {
				rows_2bit(dst, 0, 8, r, c);
			} else if (a) {
				// Rows of four 2 x 2 cells.
				for (int row = 0; row < 4; ++row) {
					const uint8_t bits = r.byte();
					for (int cell = 0; cell < 4; ++cell)
						fill(dst, cell * 2, row * 2, 2, 2, c[(bits >> (2 * cell)) & 3]);
				}
			} else if (b) {
				// Rows of four cells 2 wide and 1 high.
				for (int row = 0; row < 8; ++row) {
					const uint8_t bits = r.byte();
					for (int cell = 0; cell < 4; ++cell)
						fill(dst, cell * 2, row, 2, 1, c[(bits >> (2 * cell)) & 3]);
				}
			} else {
				// Pairs of rows: eight cells 1 wide and 2 high from 16 bits.
				for (int pair = 0; pair < 4; ++pair) {
					const unsigned bits = r.byte() | (r.byte() << 8);
					for (int cell = 0; cell < 8; ++cell)
						fill(dst, cell, pair * 2, 1, 2, c[(bits >> (2 * cell)) & 3]);
				}
			}
			return;
		}
		case 10: {
			P c[4];
			for (P &v : c)
				v = px::read(r);
			if (px::first_layout(c[0], c[1])) {
				for (int q = 0; q < 4; ++q) {
					if (q > 0)
						for (P &v : c)
							v = px::read(r);
					quadrant_2bit(dst, q / 2, q % 2, r, c);
				}
				return;
			}
			constexpr int C = px::size;
			P d[4];
			for (int k = 0; k < 4; ++k)
				d[k] = px::peek(r, 8 + k * C);
			if (px::first_layout(d[0], d[1])) {
				quadrant_2bit(dst, 0, 0, r, c);
				quadrant_2bit(dst, 0, 1, r, c);
				r.p += 4 * C;
				quadrant_2bit(dst, 1, 0, r, d);
				quadrant_2bit(dst, 1, 1, r, d);
			} else {
				rows_2bit(dst, 0, 4, r, c);
				r.p += 4 * C;
				rows_2bit(dst, 4, 4, r, d);
			}
			return;
		}
		case 11:
			for (int row = 0; row < 8; ++row)
				for (int x = 0; x < 8; ++x)
					dst[static_cast<long>(row) * w_ + x] = px::read(r);
			return;
		case 12:
			for (int row = 0; row < 4; ++row)
				for (int cell = 0; cell < 4; ++cell)
					fill(dst, cell * 2, row * 2, 2, 2, px::read(r));
			return;
		case 13: {
			P c[4];
			for (P &v : c)
				v = px::read(r);
			fill(dst, 0, 0, 4, 4, c[0]);
			fill(dst, 4, 0, 4, 4, c[1]);
			fill(dst, 0, 4, 4, 4, c[2]);
			fill(dst, 4, 4, 4, 4, c[3]);
			return;
		}
		case 14:
			fill(dst, 0, 0, 8, 8, px::read(r));
			return;
		case 15: {
			const P c0 = px::read(r), c1 = px::read(r);
			for (int row = 0; row < 8; ++row)
				for (int x = 0; x < 8; ++x)
					dst[static_cast<long>(row) * w_ + x] = (x + row) % 2 ? c1 : c0;
			return;
		}
		default:
			return;
		}
	}
};

bool frame_is_sound(const mve_frame_buffers &f, int map_len)
{
	return f.target && f.other && f.width > 0 && f.height > 0 && f.width % 8 == 0 && f.height % 8 == 0 &&
	       map_len >= mve_map_bytes_needed(f.width, f.height);
}

} // namespace

int mve_map_bytes_needed(int width, int height)
{
	return (width / 16) * (height / 8);
}

void decodeFrame8(const mve_frame_buffers &frame, const uint8_t *map, int map_len, const uint8_t *data, int len)
{
	if (!frame_is_sound(frame, map_len) || !data || len < 0)
		return;
	frame_decoder<uint8_t> d(frame, data, len, 0, 0);
	d.walk(map, map_len);
}

void decodeFrame16(const mve_frame_buffers &frame, const uint8_t *map, int map_len, const uint8_t *data, int len)
{
	if (!frame_is_sound(frame, map_len) || !data || len < 2)
		return;
	const int motion_offset = data[0] | (data[1] << 8);
	if (motion_offset < 2 || motion_offset > len)
		return;
	frame_decoder<uint16_t> d(frame, data, len, 2, motion_offset);
	if (!d.walk(map, map_len))
		return;
	const long consumed = d.main_consumed(data) - 2;
	if (consumed != motion_offset - 2)
		con_printf(CON_CRITICAL, "DEBUG: junk left over: %ld,%d,%ld\n", consumed, motion_offset - 2,
		           consumed - (motion_offset - 2));
}
