/*
 * Draws one object with the drawer its render type calls for: render_object picks it, sets a blend
 * for some kinds and puts the normal blend back afterwards. Polygon models take the mine's light,
 * change it by object type, work out engine glow and then leave by one of three ways: a single
 * override texture, the cloak, or plain drawing. Sprite kinds turn remaining life or a stored
 * frame number into a bitmap, shown as a blob or a rod. The cloak's shimmer runs on globals shared
 * by the cloaked objects, so its pace depends on how many are drawn.
 */
#include "view/objrender.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "combat/ai.h"
#include "combat/boss.h"
#include "combat/effects.h"
#include "combat/fireball.h"
#include "combat/hostage.h"
#include "combat/laser.h"
#include "combat/morph.h"
#include "combat/powerup.h"
#include "combat/weapon.h"
#include "data/gamedata.h"
#include "data/polyobj.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "graphics/g3_draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/error.h"
#include "view/render.h"
#include "world/demo_hooks.h"
#include "world/game_mode.h"
#include "world/lighting.h"
#include "world/netgame.h"
#include "world/object.h"

// The offset walks 0, 1, 2, 3, 4, 3, 2, 1, 0 and turns when it is exactly 0 or 4, so a new start
// value must lie in that range with a direction that fits.
int cloak_delta = 0, cloak_dir = 1;
fix cloak_timer = 0;

// Speed at which a shot's engine glows fully.
constexpr fix MAX_VELOCITY = 50 * F1_0;
// Ships are never darker than this, whatever the mine's light.
constexpr fix MIN_SHIP_LIGHT = 20000;

// Set numbers count from 1, with 0 for none: set 3 reads multi_player_textures[2]. Null leaves the
// model its own textures.
static const bitmap_index *alt_textures_of(const object &obj)
{
	const int set = obj.rtype.pobj_info.alt_textures;
	if (set > 0 && set <= MAX_PLAYERS)
		return multi_player_textures[set - 1];
	return nullptr;
}

// The model number is passed apart from the object so that a weapon's inner model can be drawn in
// the same pose as its outer one.
static void draw_model_of(const object &obj, int model_num, const g3_lrgb &light, const fix *glow,
                          const bitmap_index *alt_textures)
{
	const polyobj_info &pi = obj.rtype.pobj_info;
	draw_polygon_model(obj.pos, &obj.orient, pi.anim_angles, model_num, pi.subobj_flags, light, glow, alt_textures);
}

// Runs through five phases. For a player, whose fades last 2 seconds, the textured model darkens
// during the first second, a black silhouette goes from level 0 to 28 in the next, shimmers until
// 2 seconds before the end, falls back to 0 in one second, and the model brightens in the last.
// Other objects fade in half that time.
void draw_cloaked_object(object *obj, const g3_lrgb &light, fix *glow, fix64 cloak_start_time, fix64 cloak_end_time)
{
	fix fade_in = F1_0, fade_out = F1_0;
	if (obj->type == OBJ_PLAYER)
		fade_in = fade_out = 2 * F1_0;

	// Game times are 64-bit, but a 16.16 fix holds just under 32768 seconds, so the subtraction
	// comes before the narrowing.
	const fix total_cloaked_time = static_cast<fix>(cloak_end_time - cloak_start_time);
	const fix cloak_delta_time = static_cast<fix>(GameTime64 - cloak_start_time);
	fix light_scale = F1_0;
	int cloak_value = 0;
	bool fading = false;
	if (cloak_delta_time < fade_in / 2) {
		light_scale = fixdiv(fade_in / 2 - cloak_delta_time, fade_in / 2);
		fading = true;
	} else if (cloak_delta_time < fade_in) {
		// Multiplied by the level before the fraction is cut off: 1.5 seconds into a player's
		// cloak gives 0.5 * 28 = 14.
		cloak_value = f2i(fixdiv(cloak_delta_time - fade_in / 2, fade_in / 2) * CLOAKED_FADE_LEVEL);
	} else if (GameTime64 < cloak_end_time - fade_out) {
		cloak_timer -= FrameTime;
		// A long frame may owe several steps, so the loop pays them all. A step lasts 1/6 second
		// for a player and 1/12 for others, and the level stays within 24 to 28.
		while (cloak_timer < 0) {
			cloak_timer += fade_out / 12;
			cloak_delta += cloak_dir;
			if (cloak_delta == 0 || cloak_delta == 4)
				cloak_dir = -cloak_dir;
		}
		cloak_value = CLOAKED_FADE_LEVEL - cloak_delta;
	} else if (GameTime64 < cloak_end_time - fade_out / 2) {
		cloak_value = f2i(fixdiv(total_cloaked_time - cloak_delta_time - fade_out / 2, fade_out / 2) * CLOAKED_FADE_LEVEL);
	} else {
		light_scale = fixdiv(fade_out / 2 - (total_cloaked_time - cloak_delta_time), fade_out / 2);
		fading = true;
	}

	const int model_num = obj->rtype.pobj_info.model_num;
	if (fading) {
		const g3_lrgb scaled{fixmul(light.r, light_scale), fixmul(light.g, light_scale), fixmul(light.b, light_scale)};
		// The glow array belongs to the caller, so its first value is scaled for this draw and
		// then restored. The second holds a negative code, not a brightness, and is left alone.
		const fix saved_glow = glow[0];
		glow[0] = fixmul(glow[0], light_scale);
		draw_model_of(*obj, model_num, scaled, glow, alt_textures_of(*obj));
		glow[0] = saved_glow;
	} else {
		gr_settransblend(cloak_value, GR_BLEND_NORMAL);
		gr_setcolor(gr_find_closest_color(0, 0, 0));
		// Textured faces go through the flat drawer in the colour just set, which is why no
		// alternative textures are passed. Without the reset after the draw, later models would
		// come out flat too.
		g3_set_special_render(draw_tmap_flat, nullptr, nullptr);
		draw_model_of(*obj, model_num, light, glow, nullptr);
		g3_set_special_render(nullptr, nullptr, nullptr);
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
	}
}

// Light and glow are settled first because the three exits below all use them. An override texture
// wins over the cloak, and the cloak over plain drawing.
void draw_polygon_object(object *obj)
{
	g3_lrgb light;
	compute_object_light(&light, obj, nullptr);
	if ((Game_mode & GAME_MODE_MULTI_MASK) && Netgame.BrightPlayers)
		light = {2 * F1_0, 2 * F1_0, 2 * F1_0};

	// The light from the mine, doubled by type; a level's light too bright for a fix saturates.
	const g3_lrgb base = light;
	// Works from base, not from the current light, so a second call replaces the first instead of
	// adding to it. The 64-bit sums leave room for the doubling before the clamp.
	auto each = [&](auto f) {
		auto sat = [](int64_t v) { return static_cast<fix>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
		light = {sat(f(int64_t{base.r})), sat(f(int64_t{base.g})), sat(f(int64_t{base.b}))};
	};
	switch (obj->type) {
	case OBJ_ROBOT: {
		// Shifting by 12 makes a table glow of 16 equal to 1.0, so a robot in light 0.5 gets 2 *
		// (0.5 + 1.0) = 3.0.
		const fix glow = fix{Robot_info[obj->id].glow} << 12;
		each([&](int64_t l) { return 2 * (l + glow); });
		break;
	}
	case OBJ_WEAPON:
		if (obj->id == FLARE_ID)
			each([](int64_t l) { return 2 * (l + 2 * F1_0); });
		else
			each([](int64_t l) { return 2 * l; });
		break;
	case OBJ_MARKER:
		each([](int64_t l) { return 2 * l + 2 * F1_0; });
		break;
	default:
		each([](int64_t l) { return 2 * l; });
		break;
	}

	// The first value is the engine's brightness, starting at about 0.2; the second is a code that
	// the ship branch below may change.
	fix engine_glow_value[2] = {0x3333, -1};
	if (obj->movement_type == MT_PHYSICS) {
		const physics_info &pi = obj->mtype.phys_info;
		if ((pi.flags & PF_USES_THRUST) && obj->type == OBJ_PLAYER && obj->id == Player_num) {
			const fix thrust_mag = vm_vec_mag_quick(pi.thrust);
			// The local ship glows by its thrust, not its speed: full thrust adds 0.8 and brings
			// the glow to about 1.0.
			engine_glow_value[0] += fixdiv(thrust_mag, Player_ship->max_thrust) * 4 / 5;
		} else {
			const fix speed = vm_vec_mag_quick(pi.velocity);
			// Other moving objects glow by speed: 50 units a second adds 0.6, about 0.8 in all,
			// and faster ones go higher.
			engine_glow_value[0] += fixdiv(speed, MAX_VELOCITY) * 3 / 5;
		}
	}

	const player *ship_player = obj->type == OBJ_PLAYER && obj->id < MAX_PLAYER_SLOTS ? &Players[obj->id] : nullptr;
	if (ship_player) {
		// A ship with a headlight gets -2 while it is on and -1 while it is off; one without, or
		// any ship during the exit sequence, gets -3.
		if ((ship_player->flags & PLAYER_FLAGS_HEADLIGHT) && !Endlevel_sequence)
			engine_glow_value[1] = ship_player->flags & PLAYER_FLAGS_HEADLIGHT_ON ? -2 : -1;
		else
			engine_glow_value[1] = -3;
		light.r = std::max(light.r, MIN_SHIP_LIGHT);
		light.g = std::max(light.g, MIN_SHIP_LIGHT);
		light.b = std::max(light.b, MIN_SHIP_LIGHT);
	}

	polyobj_info &pobj = obj->rtype.pobj_info;
	if (pobj.tmap_override != -1) {
		// Every texture of the model, however many it has, is the override.
		bitmap_index bm_ptrs[MAX_POLYOBJ_TEXTURES];
		// Just -1 means no override; other numbers outside the texture table fall back to texture
		// 0.
		const int tmap = pobj.tmap_override >= 0 && pobj.tmap_override < NumTextures ? pobj.tmap_override : 0;
		for (bitmap_index &b : bm_ptrs)
			b = Textures[tmap];
		draw_model_of(*obj, pobj.model_num, light, engine_glow_value, bm_ptrs);
		return;
	}

	if (ship_player && (ship_player->flags & PLAYER_FLAGS_CLOAKED)) {
		draw_cloaked_object(obj, light, engine_glow_value, ship_player->cloak_start_time,
		                    ship_player->cloak_start_time + CLOAK_TIME_MAX);
		return;
	}
	if (obj->type == OBJ_ROBOT && obj->ctype.ai_info.cloaked) {
		// An ordinary robot is given a made-up cloak from 10 seconds ago to 10 seconds ahead. That
		// is well clear of both fades, so it shimmers for as long as the flag is set.
		if (Robot_info[obj->id].boss_flag)
			draw_cloaked_object(obj, light, engine_glow_value, Boss_cloak_start_time, Boss_cloak_end_time);
		else
			draw_cloaked_object(obj, light, engine_glow_value, GameTime64 - F1_0 * 10, GameTime64 + F1_0 * 10);
		return;
	}

	const bitmap_index *alt_textures = alt_textures_of(*obj);
	// A sniper about to fire glows.
	if (obj->control_type == CT_AI && obj->ctype.ai_info.behavior == 132 &&
	    Ai_local_info[objnum_of(obj)].next_fire <= 0x1fff)
		each([](int64_t l) { return 2 * l + F1_0; });

	const int inner = obj->type == OBJ_WEAPON ? Weapon_info[obj->id].inner_model_num : -1;
	if (inner >= 0) {
		// The blend stays additive for the outer model as well, even when distance leaves the
		// inner one out.
		gr_settransblend(GR_FADE_OFF, GR_BLEND_ADDITIVE_A);
		if (vm_vec_dist_quick(Viewer->pos, obj->pos) < Simple_model_threshhold_scale * F1_0 * 2)
			draw_model_of(*obj, inner, light, engine_glow_value, alt_textures);
	}
	draw_model_of(*obj, pobj.model_num, light, engine_glow_value, alt_textures);
	if (inner >= 0)
		gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
}

void draw_object_blob(object *obj, bitmap_index bmi)
{
	if (bmi.index >= MAX_BITMAP_FILES)
		bmi.index = 0;
	piggy_bitmap_page_in(bmi);
	grs_bitmap *bm = &GameBitmaps[bmi.index];
	const fix w = bm->bm_w, h = bm->bm_h;
	// Also keeps the scaling below from dividing by zero.
	if (w <= 0 || h <= 0)
		return;

	// A copy, so that the shift below moves the picture and not the object.
	vms_vector pos = obj->pos;
	// This explosion is drawn a unit nearer, over what it is on.
	if (obj->type == OBJ_FIREBALL && obj->id == 5) {
		vms_vector to_viewer;
		vm_vec_normalized_dir(to_viewer, Viewer->pos, obj->pos);
		vm_vec_add2(pos, to_viewer);
	}
	// The longer side gets the object's size and the other keeps the bitmap's shape: a 64 by 32
	// bitmap at size 4 is drawn with 4 and 2.
	if (w > h)
		g3_draw.draw_bitmap(pos, obj->size, fixmuldiv(obj->size, h, w), bm);
	else
		g3_draw.draw_bitmap(pos, fixmuldiv(obj->size, w, h), obj->size, bm);
}

void draw_object_tmap_rod(object *obj, bitmap_index bitmapi, int lighted)
{
	if (bitmapi.index >= MAX_BITMAP_FILES)
		bitmapi.index = 0;
	grs_bitmap *bm = &GameBitmaps[bitmapi.index];
	piggy_bitmap_page_in(bitmapi);
	bm->bm_handle = bitmapi.index;

	vms_vector delta, top_v, bot_v;
	// The rod reaches one size above and one below the centre, so an object of size 3 gives a rod
	// 6 units long.
	vm_vec_copy_scale(delta, obj->orient.uvec, obj->size);
	vm_vec_add(top_v, obj->pos, delta);
	vm_vec_sub(bot_v, obj->pos, delta);
	g3_point top_p, bot_p;
	g3_rotate_point(top_p, top_v);
	g3_rotate_point(bot_p, bot_v);

	g3_lrgb light{F1_0, F1_0, F1_0};
	if (lighted)
		compute_object_light(&light, obj, &top_p.pos);
	g3_draw_rod_tmap(bm, bot_p, obj->size, top_p, obj->size, light.r, light.g, light.b);
}

void draw_vclip_object(object *obj, fix timeleft, int lighted, int vclip_num)
{
	if (vclip_num < 0 || vclip_num >= VCLIP_MAXNUM)
		return;
	const vclip &vc = Vclip[vclip_num];
	const int n = std::clamp(vc.num_frames, 0, VCLIP_MAX_FRAMES);
	if (n <= 0 || vc.play_time <= 0 || timeleft < 0)
		return;
	// Holds the frames still to come, despite its name. With 10 frames, a play time of 1.0 and 0.5
	// left it is 4, so frame 9 - 4 = 5 is shown. More time left than the play time makes the frame
	// negative, and nothing is drawn.
	const int64_t elapsed = static_cast<int64_t>(timeleft) * (n - 1) / vc.play_time;
	const int64_t frame = std::min<int64_t>(n - 1 - elapsed, n - 1);
	if (frame < 0)
		return;
	if (vc.flags & VF_ROD)
		draw_object_tmap_rod(obj, vc.frames[frame], lighted);
	else
		draw_object_blob(obj, vc.frames[frame]);
}

void draw_weapon_vclip(object *obj)
{
	if (obj->id >= N_weapon_types || obj->id >= MAX_WEAPON_TYPES)
		return;
	const int vclip_num = Weapon_info[obj->id].flight_vclip;
	if (vclip_num < 0 || vclip_num >= VCLIP_MAXNUM)
		return;
	const fix play_time = Vclip[vclip_num].play_time;
	if (play_time <= 0)
		return;
	// The clip loops by taking the remaining life modulo the play time. An immortal weapon stands
	// at the full play time, which is frame 0 unless the bomb offset below shifts it.
	fix modtime = obj->lifeleft == IMMORTAL_TIME ? play_time : obj->lifeleft;
	const int objnum = objnum_of(obj);
	// Bombs side by side are out of step.
	if (obj->id == PROXIMITY_ID)
		modtime += static_cast<fix>(static_cast<int64_t>(modtime) * (objnum & 7) / 16);
	if (modtime > play_time)
		modtime %= play_time;
	if (modtime < 0)
		modtime = 0;
	// Object numbers that leave 1 or 2 when divided by 4 run the clip backwards; those that leave
	// 0 or 3 run it forwards.
	if (obj->id == PROXIMITY_ID && ((objnum & 1) ^ ((objnum >> 1) & 1)))
		draw_vclip_object(obj, play_time - modtime, 0, vclip_num);
	else
		draw_vclip_object(obj, modtime, 0, vclip_num);
}

void draw_fireball(object *obj)
{
	// A fireball's id is its clip number. One that lives longer than its clip stays unseen until
	// the time left comes down to the play time.
	if (obj->lifeleft > 0)
		draw_vclip_object(obj, obj->lifeleft, 0, obj->id);
}

void draw_hostage(object *obj)
{
	const vclip_info &vi = obj->rtype.vclip_info;
	if (vi.vclip_num < 0 || vi.vclip_num >= VCLIP_MAXNUM)
		return;
	const vclip &vc = Vclip[vi.vclip_num];
	if (vi.framenum >= vc.num_frames)
		return;
	draw_object_tmap_rod(obj, vc.frames[vi.framenum], 1);
}

void draw_powerup(object *obj)
{
	const int v = obj->rtype.vclip_info.vclip_num;
	if (v < 0 || v >= VCLIP_MAXNUM)
		return;
	const vclip &vc = Vclip[v];
	const int frame = obj->rtype.vclip_info.framenum;
	if (frame < std::clamp(vc.num_frames, 0, VCLIP_MAX_FRAMES))
		draw_object_blob(obj, vc.frames[frame]);
}

void Laser_render(object *obj)
{
	const weapon_info &wi = Weapon_info[obj->id < MAX_WEAPON_TYPES ? obj->id : 0];
	switch (wi.render_type) {
	case WEAPON_RENDER_BLOB:
		draw_object_blob(obj, wi.blob_bitmap);
		break;
	case WEAPON_RENDER_LASER:
	case WEAPON_RENDER_POLYMODEL:
		break;
	default:
		Error("Invalid weapon render type in Laser_render");
	}
}

void set_robot_location_info(object *objp)
{
	if (Player_fired_laser_this_frame == -1)
		return;
	g3_point temp;
	g3_rotate_point(temp, objp->pos);
	if (temp.codes & CC_BEHIND)
		return;
	// These are view coordinates not divided by depth, so the band is equally wide at any distance
	// ahead.
	if (std::abs(temp.pos.x) < F1_0 * 4 && std::abs(temp.pos.y) < F1_0 * 4) {
		objp->ctype.ai_info.threat_weapon_num = static_cast<int16_t>(Player_fired_laser_this_frame);
		// Stored beside the number because an object slot can be used again; the signature tells
		// the shot from a later object there.
		objp->ctype.ai_info.threat_weapon_signature = Objects[Player_fired_laser_this_frame].signature;
	}
}

void render_object(object *obj)
{
	if (obj->type == OBJ_NONE)
		return;
	const bool alpha = PlayerCfg.AlphaEffects;
	switch (obj->render_type) {
	case RT_NONE:
		break;
	case RT_POLYOBJ:
		if (alpha && obj->type == OBJ_MARKER)
			gr_settransblend(10, GR_BLEND_ADDITIVE_A);
		draw_polygon_object(obj);
		if (obj->type == OBJ_ROBOT)
			set_robot_location_info(obj);
		break;
	case RT_FIREBALL:
		if (alpha)
			gr_settransblend(GR_FADE_OFF, GR_BLEND_ADDITIVE_C);
		draw_fireball(obj);
		break;
	case RT_LASER:
		if (alpha)
			gr_settransblend(7, GR_BLEND_ADDITIVE_A);
		Laser_render(obj);
		break;
	case RT_HOSTAGE:
		draw_hostage(obj);
		break;
	case RT_POWERUP:
		if (alpha) {
			switch (obj->id) {
			case 0: case 1: case 2: case 7: case 23: case 25:
				gr_settransblend(7, GR_BLEND_ADDITIVE_A);
				break;
			default:
				break;
			}
		}
		draw_powerup(obj);
		break;
	case RT_MORPH:
		draw_morph_object(obj);
		break;
	case RT_WEAPON_VCLIP:
		if (alpha && obj->id != PROXIMITY_ID && obj->id != SUPERPROX_ID)
			gr_settransblend(7, GR_BLEND_ADDITIVE_A);
		draw_weapon_vclip(obj);
		break;
	default:
		Error("Unknown render_type <%d>", obj->render_type);
	}
	// Some drawers, and the blends set above, leave the canvas changed; this keeps that from
	// reaching the next object.
	gr_settransblend(GR_FADE_OFF, GR_BLEND_NORMAL);
	if (obj->render_type != RT_NONE && Newdemo_state == ND_STATE_RECORDING)
		newdemo_record_render_object(obj);
}
