/*
 * Serialises a description of the AI state into one byte string, field after field, with no
 * padding beyond what is written explicitly. The writer appends through a small helper that fixes
 * the byte order once, so the order of the calls is the format itself. Later parts are added only
 * for newer versions. A second function fills a description with varied sample values for the
 * writer to encode.
 */
#include "ai_block_writer.h"

namespace qtools {

namespace {

struct out {
	std::string bytes;
	bool big;
	// Appends the low n bytes of v. For 0x1234 and n = 2, little-endian takes shifts 0 and 8 and
	// gives 34 12; big-endian takes 8 and 0 and gives 12 34.
	void put(uint32_t v, int n)
	{
		for (int k = 0; k < n; ++k) {
			const int shift = big ? 8 * (n - 1 - k) : 8 * k;
			bytes += static_cast<char>((v >> shift) & 0xff);
		}
	}
	void i32(int32_t v) { put(static_cast<uint32_t>(v), 4); }
	void i16(int16_t v) { put(static_cast<uint16_t>(v), 2); }
	void u8(uint8_t v) { bytes += static_cast<char>(v); }
};

} // namespace

std::string write_ai_block(const ai_block_values &v, int version, bool big_endian)
{
	out o{{}, big_endian};
	o.i32(v.initialized);
	o.i32(v.agitation);
	for (const ai_local_values &l : v.locals) {
		for (int32_t x : l.ints)
			o.i32(x);
		for (int16_t a : l.angles)
			o.i16(a);
		for (int8_t s : l.states)
			o.u8(static_cast<uint8_t>(s));
	}
	for (const ai_point_values &p : v.points) {
		o.i32(p.segnum);
		for (int32_t c : p.point)
			o.i32(c);
	}
	for (const ai_cloak_values &c : v.cloak) {
		o.i32(c.time);
		o.i32(c.segment);
		for (int32_t x : c.position)
			o.i32(x);
	}
	for (int32_t b : v.boss)
		o.i32(b);
	// The two flags take four bytes each, the flag in the first.
	for (uint8_t flag : {v.boss_dying, v.boss_dying_sound}) {
		o.u8(flag);
		o.u8(0);
		o.u8(0);
		o.u8(0);
	}
	o.i32(v.boss_hit_time);
	if (version > 7) {
		for (int32_t e : v.escort)
			o.i32(e);
		for (uint8_t s : v.stolen)
			o.u8(s);
	}
	if (version > 14)
		o.i32(v.free_index);
	if (version > 20) {
		// A count of -1 means the list's own length; any count from 0 up is written as given,
		// while the entries still follow the real list. The teleport count comes first, yet the
		// gate segments precede the teleport segments.
		o.i32(v.teleport_count >= 0 ? v.teleport_count : static_cast<int32_t>(v.teleport_segs.size()));
		o.i32(v.gate_count >= 0 ? v.gate_count : static_cast<int32_t>(v.gate_segs.size()));
		for (int16_t s : v.gate_segs)
			o.i16(s);
		for (int16_t s : v.teleport_segs)
			o.i16(s);
	}
	return o.bytes;
}

ai_block_values sample_ai_block()
{
	ai_block_values v;
	v.agitation = 37;
	for (std::size_t n = 0; n < v.locals.size(); ++n) {
		ai_local_values &l = v.locals[n];
		const int32_t k = static_cast<int32_t>(n);
		// The small remainders keep the leading fields in short ranges: slot 8 starts 3, 2, 0, 8,
		// 2, 0, 1.
		l.ints = {k % 5, k % 3, k % 4, k % 18, k % 3, k % 4, k % 7,
		          0x10000 + k, 0x8000 - k, 0x20000, 0x30000, -3 * 0x10000 - k, -0x10000, 0x20000 + k, k};
		for (std::size_t a = 0; a < l.angles.size(); ++a)
			l.angles[a] = static_cast<int16_t>(k * 7 + static_cast<int32_t>(a) * 131);
		for (std::size_t s = 0; s < l.states.size(); ++s)
			l.states[s] = static_cast<int8_t>((k + static_cast<int32_t>(s)) % 7);
	}
	// Only the first 40 points are filled, which is why the free index below is 40.
	for (std::size_t i = 0; i < 40; ++i)
		v.points[i] = {static_cast<int32_t>(i % 7), {static_cast<int32_t>(i) << 16, 0x50000, -0x30000}};
	v.free_index = 40;
	for (std::size_t c = 0; c < v.cloak.size(); ++c)
		v.cloak[c] = {-static_cast<int32_t>(c) * 0x10000, static_cast<int32_t>(c % 5),
		              {static_cast<int32_t>(c) * 0x20000, 0x10000, 0x30000}};
	v.boss = {-0x50000, 0x20000, -0x40000, 0x70000, 0xa0000, 0x70000, -0x10000, 0x40000, 0};
	v.boss_hit_time = -0x20000;
	v.escort = {-1, -0x60000, 4, 13, 2};
	v.stolen = {3, 255, 255, 255, 255, 255, 255, 255, 255, 7};
	v.teleport_segs = {1, 2, 3};
	v.gate_segs = {4, 5};
	return v;
}

} // namespace qtools
