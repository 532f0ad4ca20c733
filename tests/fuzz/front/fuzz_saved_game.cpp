// The saved-game reader on any file. The first byte gives the cooperative flag (bit 0) and the
// level's highest segment (the rest: 0 to 63 as such, 64 and up from 899 on). Besides the
// sanitizers: a file that reads holds only counts and indices within their tables and
// terminated texts, and what the writer makes of one in the current form reads back and writes
// the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "front/state_file.h"
#include "fuzz_vfs.h"
#include "world/segment.h"

namespace {

bool terminated(const char *text, std::size_t size)
{
	return std::memchr(text, 0, size) != nullptr;
}

void check(const saved_game &g, int highest_segment)
{
	const std::size_t block = static_cast<std::size_t>(highest_segment < STATE_SEGMENT_BLOCK ? STATE_SEGMENT_BLOCK : highest_segment + 1);
	if (g.objects.empty() || g.objects.size() > MAX_OBJECTS || g.walls.size() > MAX_WALLS || g.doors.size() > MAX_DOORS ||
	    g.triggers.size() > MAX_TRIGGERS || g.stations.size() > MAX_NUM_FUELCENS || g.robot_makers.size() > MAX_ROBOT_CENTERS ||
	    g.sides.size() != static_cast<std::size_t>(highest_segment + 1) * 6 || g.automap.size() != block || g.light.size() != block)
		abort();
	const long n_objects = static_cast<long>(g.objects.size());
	if (g.player.objnum < 0 || g.player.objnum >= n_objects || g.dead_reactor_object >= n_objects)
		abort();
	for (const object_rw &o : g.objects)
		if (o.type != 255 && (o.segnum < 0 || o.segnum > highest_segment))
			abort();
	for (const state_side &s : g.sides)
		if (s.wall_num >= static_cast<long>(g.walls.size()))
			abort();
	for (int32_t m : g.marker_objects)
		if (m >= n_objects)
			abort();
	if (!terminated(g.header.description, sizeof g.header.description) || !terminated(g.mission, sizeof g.mission) ||
	    !terminated(g.player.callsign, sizeof g.player.callsign) || !terminated(g.netgame.mission_title, sizeof g.netgame.mission_title))
		abort();
	for (const char *m : g.marker_messages)
		if (!terminated(m, MARKER_MESSAGE_LEN))
			abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = fuzz_fatal_init();
	(void)ready;
	if (size < 1)
		return 0;
	const bool coop = data[0] & 1;
	const int pick = data[0] >> 1;
	const int highest_segment = pick < 64 ? pick : 899 + pick - 64;
	static saved_game g;
	try {
		if (!state_read_saved_game(data + 1, size - 1, coop, highest_segment, &g))
			return 0;
		check(g, highest_segment);
		const std::vector<uint8_t> again = state_write_saved_game(g);
		if (again.empty())
			return 0;
		static saved_game second;
		if (!state_read_saved_game(again.data(), again.size(), coop, highest_segment, &second) ||
		    state_write_saved_game(second) != again)
			abort();
	} catch (const fuzz_fatal &) {
	}
	return 0;
}
