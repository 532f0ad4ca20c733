// The AI block of saved games, fed from outside. The first byte gives the saved game's version
// (its low five bits) and the byte order (bit 7); the others are the block. Whatever is read,
// what the AI later indexes by it must stay inside its tables.
#include <cstdint>

#include "combat/ai.h"
#include "combat/aipath.h"
#include "combat/aisave.h"
#include "fuzz_vfs.h"
#include "util/physfsx.h"
#include "world/segment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = fuzz_fatal_init();
	(void)ready;
	if (size < 1)
		return 0;
	Highest_segment_index = 99;
	Num_segments = 100;
	fuzz_vfs_put("ai.sav", data + 1, size - 1);
	PHYSFSX_file f(PHYSFSX_openReadBuffered("ai.sav"));
	if (!f)
		return 0;
	try {
		ai_restore_state(f.get(), data[0] & 31, data[0] >> 7);
	} catch (const fuzz_fatal &) {
		return 0;
	}
	if (point_segs_free_index() < 0 || point_segs_free_index() > MAX_POINT_SEGS)
		__builtin_trap();
	if (Num_boss_teleport_segs < 0 || Num_boss_teleport_segs > MAX_BOSS_TELEPORT_SEGS || Num_boss_gate_segs < 0 ||
	    Num_boss_gate_segs > MAX_BOSS_TELEPORT_SEGS)
		__builtin_trap();
	for (const ai_local &ail : Ai_local_info)
		if (ail.mode < 0 || ail.mode > AIM_MAX || ail.player_awareness_type < 0 || ail.player_awareness_type > 4 ||
		    ail.previous_visibility < 0 || ail.previous_visibility > 2 || ail.goal_segment < -1 ||
		    ail.goal_segment > Highest_segment_index)
			__builtin_trap();
	for (const point_seg &p : Point_segs)
		if (p.segnum < -1 || p.segnum > Highest_segment_index)
			__builtin_trap();
	return 0;
}
