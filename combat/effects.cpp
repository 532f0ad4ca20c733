/*
 * Steps the effect clips by the frame time and writes each one's current bitmap into the shared
 * Textures and ObjBitmaps tables, so whatever uses those entries changes together.
 * init_special_effects loads the timers, and do_special_effects then runs them once a frame. A
 * one-shot run ends by rewriting the overlay of the one side stored in its clip. Frame numbers are
 * checked against the clip's length first, so a clip without frames leaves the tables alone.
 */
#include "combat/effects.h"

#include <algorithm>

#include "combat/cntrlcen.h"
#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/vclip.h"
#include "platform/game_clock.h"
#include "world/object.h"
#include "world/segment.h"

namespace {

constexpr int OVERLAY_ROTATION = 0xc000;

int frames_of(const vclip &vc)
{
	return std::clamp(vc.num_frames, 0, VCLIP_MAX_FRAMES);
}

bool effect_in_use(const eclip &ec)
{
	return ec.wall_texture != -1 || ec.object_texture != -1;
}

// The textures that show the effect get the bitmap.
void set_effect_textures(const eclip &ec, bitmap_index bmi)
{
	if (ec.wall_texture >= 0 && ec.wall_texture < MAX_TEXTURES)
		Textures[ec.wall_texture] = bmi;
	if (ec.object_texture >= 0 && ec.object_texture < MAX_OBJ_BITMAPS)
		ObjBitmaps[ec.object_texture] = bmi;
}

void show_frame(const eclip &ec, int frame)
{
	if (frame >= 0 && frame < frames_of(ec.vc))
		set_effect_textures(ec, ec.vc.frames[frame]);
}

int effect_count()
{
	return std::clamp(Num_effects, 0, MAX_EFFECTS);
}

// A one-shot run ended: its side shows the destroyed texture, rotation kept.
void end_one_shot(eclip &ec)
{
	if (ec.segnum >= 0 && ec.segnum <= Highest_segment_index && ec.sidenum >= 0 && ec.sidenum < MAX_SIDES_PER_SEGMENT &&
	    ec.destroyed_bitmap >= 0 && ec.destroyed_bitmap < MAX_TEXTURES) {
		side &s = Segments[ec.segnum].sides[ec.sidenum];
		// The top two bits of tmap_num2 hold the overlay's rotation and survive the swap: 0x4012
		// with destroyed bitmap 0x30 becomes 0x4030.
		s.tmap_num2 = static_cast<int16_t>(ec.destroyed_bitmap | (s.tmap_num2 & OVERLAY_ROTATION));
	}
	ec.flags &= ~EF_ONE_SHOT;
	ec.segnum = -1;
}

} // namespace

void init_special_effects()
{
	for (int i = 0; i < effect_count(); ++i)
		Effects[i].time_left = Effects[i].vc.frame_time;
}

void reset_special_effects()
{
	for (int i = 0; i < effect_count(); ++i) {
		eclip &ec = Effects[i];
		// A one-shot run still under way is dropped here without putting up its destroyed texture.
		ec.segnum = -1;
		ec.flags &= ~(EF_STOPPED | EF_ONE_SHOT);
		if (ec.frame_count < 0 || ec.frame_count >= frames_of(ec.vc))
			ec.frame_count = 0;
		show_frame(ec, ec.frame_count);
	}
}

void do_special_effects()
{
	for (int i = 0; i < effect_count(); ++i) {
		eclip &ec = Effects[i];
		if (!effect_in_use(ec) || ec.flags & EF_STOPPED)
			continue;
		const int n = frames_of(ec.vc);
		if (n <= 0 || ec.vc.frame_time <= 0)
			continue;
		if (ec.frame_count < 0 || ec.frame_count >= n)
			ec.frame_count = 0;
		ec.time_left -= FrameTime;
		// A long frame can take several steps: with a frame_time of 100, 30 left and 250 elapsed,
		// -220 climbs to 80 in three. The check for a positive frame_time above keeps this loop
		// from running forever.
		while (ec.time_left < 0) {
			ec.time_left += ec.vc.frame_time;
			if (++ec.frame_count >= n) {
				if (ec.flags & EF_ONE_SHOT)
					end_one_shot(ec);
				ec.frame_count = 0;
			}
		}
		// Critical clips still step on above, because the effects that borrow them read their
		// frame_count; they just write no texture themselves.
		if (ec.flags & EF_CRITICAL)
			continue;
		if (ec.critical_clip != -1 && Control_center_destroyed) {
			if (ec.critical_clip >= 0 && ec.critical_clip < effect_count()) {
				const eclip &crit = Effects[ec.critical_clip];
				const int frame = crit.frame_count >= 0 && crit.frame_count < frames_of(crit.vc) ? crit.frame_count : 0;
				if (frames_of(crit.vc) > 0)
					set_effect_textures(ec, crit.vc.frames[frame]);
			}
		} else
			show_frame(ec, ec.frame_count);
	}
}

void restore_effect_bitmap_icons()
{
	for (int i = 0; i < effect_count(); ++i)
		if (!(Effects[i].flags & EF_CRITICAL))
			show_frame(Effects[i], 0);
}

void stop_effect(int effect_num)
{
	if (effect_num < 0 || effect_num >= effect_count())
		return;
	eclip &ec = Effects[effect_num];
	ec.flags |= EF_STOPPED;
	ec.frame_count = 0;
	show_frame(ec, 0);
}

void restart_effect(int effect_num)
{
	if (effect_num >= 0 && effect_num < effect_count())
		Effects[effect_num].flags &= ~EF_STOPPED;
}
