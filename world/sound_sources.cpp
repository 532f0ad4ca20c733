/*
 * Walks the mine's sides, looks up the effect of each side's texture and links the effect's sound
 * to the side's centre as a loop at half volume.
 */
#include "world/sound_sources.h"

#include "data/eclip.h"
#include "data/gamedata.h"
#include "world/gameseg.h"
#include "world/object_sounds.h"
#include "world/segment.h"
#include "world/wall.h"

void set_sound_sources()
{
	digi_init_sounds();
	// The loops below leave a side only by continue, so the flag gets back to 0. A return in
	// between would leave it set.
	Dont_start_sound_objects = 1;
	for (int segnum = 0; segnum <= Highest_segment_index && segnum < MAX_SEGMENTS; ++segnum) {
		const segment &seg = Segments[segnum];
		for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
			const int child = seg.children[sidenum];
			if (child == segment_exit)
				continue;
			const int wid = wall_is_doorway(segnum, sidenum);
			if (child >= 0 && !(wid & WID_RENDER_FLAG))
				continue;
			const side &sd = seg.sides[sidenum];
			// The mask drops the rotation bits: 0x4005 is texture 5.
			const int overlay = sd.tmap_num2 & 0x3fff;
			int ec = -1;
			if (overlay && overlay < MAX_TEXTURES)
				ec = TmapInfo[overlay].eclip_num;
			// The base texture counts only when the overlay is absent or has no effect.
			if (ec == -1 && sd.tmap_num >= 0 && sd.tmap_num < MAX_TEXTURES)
				ec = TmapInfo[sd.tmap_num].eclip_num;
			if (ec < 0 || ec >= MAX_EFFECTS)
				continue;
			const int sound = Effects[ec].sound_num;
			if (sound < 0)
				continue;
			// The lower-numbered side of a see-through or open wall with the same overlay has it.
			if (child >= 0 && child < segnum && (wid & (WID_FLY_FLAG | WID_RENDPAST_FLAG))) {
				// Between segments 4 and 9, segment 4 links the sound and 9 skips its side here.
				const int cside = find_connect_side(&seg, &Segments[child]);
				if (cside >= 0 && Segments[child].sides[cside].tmap_num2 == sd.tmap_num2)
					continue;
			}
			vms_vector centre;
			compute_center_point_on_side(centre, &seg, sidenum);
			digi_link_sound_to_pos(sound, segnum, sidenum, centre, 1, F1_0 / 2);
		}
	}
	Dont_start_sound_objects = 0;
}
