#include "view/precache.h"

#include <algorithm>

#include "combat/effects.h"
#include "combat/laser.h"
#include "combat/weapon.h"
#include "data/eclip.h"
#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/texmerge.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "graphics/gr.h"
#include "graphics/ogl_texture.h"
#include "graphics/ogl_video.h"
#include "platform/game_clock.h"
#include "util/args.h"
#include "world/object.h"
#include "world/segment.h"

namespace {

// The flare, shown by every ship.
constexpr int FLARE_WEAPON = 9;
// The powerup flash and the player's appearance.
constexpr int COMMON_CLIPS[] = {61, 62};

grs_bitmap *paged_in(bitmap_index bi)
{
	if (bi.index >= MAX_BITMAP_FILES)
		return nullptr;
	piggy_bitmap_page_in(bi);
	return &GameBitmaps[bi.index];
}

void upload(bitmap_index bi)
{
	if (grs_bitmap *bm = paged_in(bi))
		ogl_loadbmtexture(bm);
}

void upload_texture(int tmap)
{
	if (tmap >= 0 && tmap < NumTextures)
		upload(Textures[tmap]);
}

// A side as the renderer draws it: the merged picture where the renderer merges, else the
// overlay and the base on their own.
void cache_side(const side &sd)
{
	const int tmap1 = sd.tmap_num;
	if (tmap1 < 0 || tmap1 >= NumTextures)
		return;
	grs_bitmap *base = paged_in(Textures[tmap1]);
	const int overlay = sd.tmap_num2 & 0x3fff;
	if (sd.tmap_num2 == 0 || overlay >= NumTextures) {
		if (base)
			ogl_loadbmtexture(base);
		return;
	}
	grs_bitmap *top = paged_in(Textures[overlay]);
	if (top && (!GameArg.DbgNewTexMerge || (top->bm_flags & BM_FLAG_SUPER_TRANSPARENT))) {
		if (grs_bitmap *merged = texmerge_get_cached_bitmap(tmap1, sd.tmap_num2)) {
			ogl_loadbmtexture(merged);
			return;
		}
	}
	if (top)
		ogl_loadbmtexture(top);
	if (base)
		ogl_loadbmtexture(base);
}

bool animates_a_texture(const eclip &ec)
{
	return ec.wall_texture >= 0 || ec.object_texture >= 0;
}

// The weapon a powerup of this id gives, as a primary slot; -1 for those that give none.
int primary_of_powerup(int id)
{
	switch (id) {
	case 14:
		return 2;
	case 15:
		return 3;
	case 16:
		return 4;
	case 17:
		return 12;
	case 20:
		return 13;
	case 21:
		return 14;
	default:
		return id >= 13 && id <= 21 ? 1 : -1;
	}
}

// Primary slots past the table name no weapon.
void cache_primary(int slot)
{
	if (slot >= 0 && slot < MAX_PRIMARY_WEAPONS)
		ogl_cache_weapon_textures(Primary_weapon_to_weapon_info[slot]);
}

void cache_object(const object &obj)
{
	if (obj.type == OBJ_POWERUP) {
		ogl_cache_vclipn_textures(obj.rtype.vclip_info.vclip_num);
		cache_primary(primary_of_powerup(obj.id));
	}
	if (obj.render_type != RT_POLYOBJ)
		return;
	if (obj.type == OBJ_ROBOT && obj.id < N_robot_types && obj.id < MAX_ROBOT_TYPES) {
		const robot_info &ri = Robot_info[obj.id];
		ogl_cache_vclipn_textures(ri.exp1_vclip_num);
		ogl_cache_vclipn_textures(ri.exp2_vclip_num);
		ogl_cache_weapon_textures(ri.weapon_type);
	}
	if (obj.rtype.pobj_info.tmap_override != -1)
		upload_texture(obj.rtype.pobj_info.tmap_override);
	else
		ogl_cache_polymodel_textures(obj.rtype.pobj_info.model_num);
}

} // namespace

void ogl_cache_vclip_textures(const vclip &vc)
{
	const int frames = std::clamp(vc.num_frames, 0, VCLIP_MAX_FRAMES);
	for (int i = 0; i < frames; ++i)
		upload(vc.frames[i]);
}

void ogl_cache_vclipn_textures(int vclip_num)
{
	if (vclip_num >= 0 && vclip_num < VCLIP_MAXNUM)
		ogl_cache_vclip_textures(Vclip[vclip_num]);
}

void ogl_cache_polymodel_textures(int model_num)
{
	if (model_num < 0 || model_num >= N_polygon_models || model_num >= MAX_POLYGON_MODELS)
		return;
	const polymodel &pm = Polygon_models[model_num];
	for (int i = 0; i < pm.n_textures; ++i) {
		const int slot = pm.first_texture + i;
		if (slot >= MAX_OBJ_BITMAPS || ObjBitmapPtrs[slot] >= MAX_OBJ_BITMAPS)
			break;
		upload(ObjBitmaps[ObjBitmapPtrs[slot]]);
	}
}

void ogl_cache_weapon_textures(int weapon_type)
{
	if (weapon_type < 0 || weapon_type >= N_weapon_types || weapon_type >= MAX_WEAPON_TYPES)
		return;
	const weapon_info &wi = Weapon_info[weapon_type];
	ogl_cache_vclipn_textures(wi.muzzle_vclip);
	ogl_cache_vclipn_textures(wi.robot_hit_vclip);
	ogl_cache_vclipn_textures(wi.wall_hit_vclip);
	if (wi.render_type == WEAPON_RENDER_VCLIP)
		ogl_cache_vclipn_textures(wi.flight_vclip);
	else if (wi.render_type == WEAPON_RENDER_POLYMODEL) {
		ogl_cache_polymodel_textures(wi.model_num);
		ogl_cache_polymodel_textures(wi.inner_model_num);
	}
}

void ogl_cache_level_textures()
{
	// A run without a window has nothing to upload, and its effects must not move on.
	if (!gl_initialized)
		return;
	for (ogl_texture &t : ogl_texture_list)
		if (t.handle) {
			t.prio = 0.3f;
			t.numrend = 0;
		}

	const int effects = std::clamp(Num_effects, 0, MAX_EFFECTS);
	int max_frames = 0;
	for (int i = 0; i < effects; ++i) {
		ogl_cache_vclipn_textures(Effects[i].destroyed_vclip);
		if (animates_a_texture(Effects[i]))
			max_frames = std::max(max_frames, Effects[i].vc.num_frames);
	}
	// One pass at least: a level without animated textures still has walls to upload.
	max_frames = std::clamp(max_frames, 1, VCLIP_MAX_FRAMES);

	// Each step shows the next frame of every animated texture, so every frame gets uploaded; with
	// no frame time a step is exactly one frame.
	const fix frame_time = FrameTime;
	FrameTime = 0;
	for (int step = 0; step < max_frames; ++step) {
		for (int i = 0; i < effects; ++i)
			if (animates_a_texture(Effects[i]))
				Effects[i].time_left = -1;
		do_special_effects();
		for (int s = 0; s <= Highest_segment_index && s < MAX_SEGMENTS; ++s)
			for (const side &sd : Segments[s].sides)
				cache_side(sd);
	}
	FrameTime = frame_time;
	reset_special_effects();
	init_special_effects();

	cache_primary(0);
	cache_primary(10);
	ogl_cache_weapon_textures(FLARE_WEAPON);
	for (int v : COMMON_CLIPS)
		ogl_cache_vclipn_textures(v);
	if (Player_ship) {
		ogl_cache_polymodel_textures(Player_ship->model_num);
		ogl_cache_vclipn_textures(Player_ship->expl_vclip_num);
	}

	for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; ++i)
		if (Objects[i].type != OBJ_NONE)
			cache_object(Objects[i]);

	r_cachedtexcount = r_texcount;
}
