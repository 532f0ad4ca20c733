// The byte-swapping reader of the saved exploding walls, fed from outside. The first byte chooses
// the byte order (bit 0) and how many of the ten records are asked for (the rest, up to ten); the
// others are the file. The table is watched past its end, and every slot read must be free or
// name a side of the mine.
#include <cstdint>
#include <cstring>

#include "combat/fireball.h"
#include "fuzz_vfs.h"
#include "util/physfsx.h"
#include "world/segment.h"

namespace {

struct guarded {
	expl_wall records[MAX_EXPLODING_WALLS];
	unsigned char after[64];
} table;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = fuzz_fatal_init();
	(void)ready;
	if (size < 1)
		return 0;
	Highest_segment_index = 99;
	fuzz_vfs_put("walls.sav", data + 1, size - 1);
	PHYSFSX_file f(PHYSFSX_openReadBuffered("walls.sav"));
	if (!f)
		return 0;
	const int swap = data[0] & 1;
	int wanted = data[0] >> 1;
	if (wanted > MAX_EXPLODING_WALLS)
		wanted = MAX_EXPLODING_WALLS;
	std::memset(&table, 0xa5, sizeof table);
	const int got = expl_wall_read_n_swap(table.records, wanted, swap, f.get());
	if (got < 0 || got > wanted || static_cast<size_t>(got) * sizeof(expl_wall) > size - 1)
		__builtin_trap();
	for (int i = 0; i < got; ++i) {
		const expl_wall &w = table.records[i];
		if (w.segnum != -1 && (w.segnum < 0 || w.segnum > Highest_segment_index || w.sidenum < 0 || w.sidenum >= 6))
			__builtin_trap();
	}
	const unsigned char *p = reinterpret_cast<const unsigned char *>(&table.records[got]);
	for (std::size_t i = 0; i < sizeof table - static_cast<std::size_t>(got) * sizeof(expl_wall); ++i)
		if (p[i] != 0xa5)
			__builtin_trap();
	return 0;
}
