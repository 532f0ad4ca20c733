// The byte-swapping readers of the saved-game records of walls, active doors, cloaking walls and
// triggers, fed from outside. The first byte chooses the reader (bits 0 and 1), the byte order
// (bit 2) and how many records are asked for (the rest, up to the table); the others are the file.
// Each table is read whole and its neighbours watched, so that a reader writing past its table or
// beyond the records it reports shows.
#include <cstdint>
#include <cstring>

#include "fuzz_vfs.h"
#include "util/physfsx.h"
#include "world/switch.h"
#include "world/wall.h"

namespace {

template <class T, int N> struct guarded {
	T records[N];
	unsigned char after[64];
};

guarded<wall, MAX_WALLS> walls;
guarded<active_door, MAX_DOORS> doors;
guarded<cloaking_wall, MAX_CLOAKING_WALLS> cloaks;
guarded<trigger, MAX_TRIGGERS> triggers;

template <class T, int N> void read_into(guarded<T, N> &g, int n, int swap, PHYSFS_File *fp, int (*reader)(T *, int, int, PHYSFS_File *),
                                         PHYSFS_sint64 length)
{
	std::memset(&g, 0xa5, sizeof g);
	const int got = reader(g.records, n, swap, fp);
	if (got < 0 || got > n || static_cast<PHYSFS_sint64>(got) * static_cast<PHYSFS_sint64>(sizeof(T)) > length)
		__builtin_trap();
	// Records beyond the count read and bytes after the table are untouched.
	const unsigned char *p = reinterpret_cast<const unsigned char *>(&g.records[got]);
	for (std::size_t i = 0; i < sizeof g - static_cast<std::size_t>(got) * sizeof(T); ++i)
		if (p[i] != 0xa5)
			__builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = fuzz_fatal_init();
	(void)ready;
	if (size < 1)
		return 0;
	fuzz_vfs_put("records.sav", data + 1, size - 1);
	PHYSFSX_file f(PHYSFSX_openReadBuffered("records.sav"));
	if (!f)
		return 0;
	const int swap = (data[0] >> 2) & 1;
	const int wanted = data[0] >> 3;
	const PHYSFS_sint64 length = static_cast<PHYSFS_sint64>(size - 1);
	try {
		switch (data[0] & 3) {
		case 0:
			read_into(walls, wanted * 8 < MAX_WALLS ? wanted * 8 : MAX_WALLS, swap, f.get(), wall_read_n_swap, length);
			break;
		case 1:
			read_into(doors, wanted * 3 < MAX_DOORS ? wanted * 3 : MAX_DOORS, swap, f.get(), active_door_read_n_swap, length);
			break;
		case 2:
			read_into(cloaks, wanted < MAX_CLOAKING_WALLS ? wanted : MAX_CLOAKING_WALLS, swap, f.get(),
			          cloaking_wall_read_n_swap, length);
			break;
		default:
			read_into(triggers, wanted * 4 < MAX_TRIGGERS ? wanted * 4 : MAX_TRIGGERS, swap, f.get(), trigger_read_n_swap,
			          length);
			break;
		}
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
