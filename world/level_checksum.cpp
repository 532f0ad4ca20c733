/*
 * Folds the segments into sixteen bits. Each field is fed in low byte first whatever the machine's
 * byte order, so equal segments give equal results everywhere.
 */
#include "world/level_checksum.h"

#include "world/segment.h"

uint16_t my_segments_checksum = 0;

uint16_t netmisc_calc_checksum()
{
	unsigned sum1 = 0;
	uint32_t sum2 = 0;
	auto add = [&](uint32_t v, int bytes) {
		for (int i = 0; i < bytes; ++i) {
			sum1 += (v >> (8 * i)) & 0xff;
			// Keeps the first sum within 0 to 254: 250 plus 10 becomes 5.
			if (sum1 > 254)
				sum1 -= 255;
			sum2 += sum1;
		}
	};
	for (int s = 0; s <= Highest_segment_index && s < MAX_SEGMENTS; ++s) {
		const segment &seg = Segments[s];
		for (const side &sd : seg.sides) {
			add(static_cast<uint8_t>(sd.type), 1);
			add(0, 1);
			add(static_cast<uint16_t>(sd.wall_num), 2);
			add(static_cast<uint16_t>(sd.tmap_num), 2);
			add(static_cast<uint16_t>(sd.tmap_num2), 2);
			for (const uvl &c : sd.uvls) {
				add(static_cast<uint32_t>(c.u), 4);
				add(static_cast<uint32_t>(c.v), 4);
				add(static_cast<uint32_t>(c.l), 4);
			}
			for (const vms_vector &n : sd.normals) {
				add(static_cast<uint32_t>(n.x), 4);
				add(static_cast<uint32_t>(n.y), 4);
				add(static_cast<uint32_t>(n.z), 4);
			}
		}
		for (const int16_t c : seg.children)
			add(static_cast<uint16_t>(c), 2);
		for (const int32_t v : seg.verts)
			add(static_cast<uint16_t>(v), 2);
		// The head of the object list counts too, so the result depends on when this is called.
		add(static_cast<uint32_t>(seg.objects), 4);
	}
	// High byte from the first sum, low byte from the second.
	return static_cast<uint16_t>(sum1 * 256 + sum2 % 255);
}
