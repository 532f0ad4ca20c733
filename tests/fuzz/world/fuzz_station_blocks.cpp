// The saved-game blocks of stations, robot makers and the reactor's sides, fed from outside. The
// first byte chooses the block (bits 0 and 1) and the byte order (bit 2), the second, signed, how
// many records are asked for; the others are the file. An accepted block must leave the tables within
// their capacities and naming only what the mine holds; a refused one must leave them as they
// were.
#include <cstdint>
#include <cstring>

#include "combat/cntrlcen.h"
#include "fuzz_vfs.h"
#include "util/physfsx.h"
#include "world/fuelcen.h"
#include "world/segment.h"

namespace {

// A mine of 20 segments; the block checks look at numbers only.
constexpr int SEGMENTS = 20;

void check_stations()
{
	if (Num_fuelcenters < 0 || Num_fuelcenters > MAX_NUM_FUELCENS)
		__builtin_trap();
	for (int i = 0; i < Num_fuelcenters; ++i)
		if (Station[i].type < SEGMENT_IS_FUELCEN || Station[i].type > SEGMENT_IS_ROBOTMAKER || Station[i].segnum < 0 ||
		    Station[i].segnum >= SEGMENTS)
			__builtin_trap();
}

void check_makers()
{
	if (Num_robot_centers < 0 || Num_robot_centers > MAX_ROBOT_CENTERS)
		__builtin_trap();
	for (int i = 0; i < Num_robot_centers; ++i)
		if (RobotCenters[i].segnum < 0 || RobotCenters[i].segnum >= SEGMENTS || RobotCenters[i].fuelcen_num < 0 ||
		    RobotCenters[i].fuelcen_num >= Num_fuelcenters)
			__builtin_trap();
}

void check_sides()
{
	const control_center_triggers &c = ControlCenterTriggers;
	if (c.num_links < 0 || c.num_links > MAX_CONTROLCEN_LINKS)
		__builtin_trap();
	for (int i = 0; i < c.num_links; ++i)
		if (c.seg[i] < 0 || c.seg[i] >= SEGMENTS || c.side[i] < 0 || c.side[i] >= MAX_SIDES_PER_SEGMENT)
			__builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = fuzz_fatal_init();
	(void)ready;
	if (size < 2)
		return 0;
	Highest_segment_index = SEGMENTS - 1;
	Num_fuelcenters = 3;
	for (int i = 0; i < 3; ++i)
		Station[i] = {SEGMENT_IS_ROBOTMAKER, i, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}};
	Num_robot_centers = 0;
	ControlCenterTriggers = {};
	fuzz_vfs_put("block.sav", data + 2, size - 2);
	PHYSFSX_file f(PHYSFSX_openReadBuffered("block.sav"));
	if (!f)
		return 0;
	const int swap = (data[0] >> 2) & 1;
	const int wanted = static_cast<int8_t>(data[1]);
	try {
		switch (data[0] & 3) {
		case 0: {
			const fuelcen before = Station[0];
			if (!fuelcen_read_block(f.get(), wanted, swap) &&
			    (Num_fuelcenters != 3 || std::memcmp(&before, &Station[0], sizeof before)))
				__builtin_trap();
			check_stations();
			break;
		}
		case 1:
			if (!matcen_info_read_block(f.get(), wanted, swap) && Num_robot_centers != 0)
				__builtin_trap();
			check_makers();
			break;
		default:
			if (!control_center_triggers_read_block(f.get(), swap) && ControlCenterTriggers.num_links != 0)
				__builtin_trap();
			check_sides();
			break;
		}
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
