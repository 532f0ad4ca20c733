/*
 * Keeps static light, which changes when a side is switched, and dynamic light, which is gathered
 * anew for each view. subtract_light and add_light guard a bit per side, then change_light alters
 * the stored corner lights and change_segment_light spreads the change through nearby segments.
 * For a view, start_lighting_frame comes first, then set_dynamic_light clears half of the visible
 * vertices and lets muzzle flashes and objects add to that half through apply_light.
 * compute_object_light joins both kinds for one object, reading the Dynamic_light and Headlights
 * that set_dynamic_light filled.
 */
#include "world/lighting.h"

#include <cmath>
#include <cstdlib>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "data/polyobj.h"
#include "data/powerup_info.h"
#include "data/robot.h"
#include "data/vclip.h"
#include "data/weapon_info.h"
#include "graphics/gr.h"
#include "graphics/interp.h"
#include "graphics/palette.h"
#include "platform/game_clock.h"
#include "util/hudmsg.h"
#include "world/fvi.h"
#include "world/game_mode.h"
#include "world/gameseg.h"
#include "world/multi_hooks.h"
#include "world/netgame.h"
#include "world/object.h"
#include "world/wall.h"

uint8_t Light_subtracted[MAX_SEGMENTS];
int16_t changed_segs[MAX_CHANGED_SEGS];
int n_changed_segs = 0;
g3_lrgb Dynamic_light[MAX_VERTICES];
int light_frame_count = 0;
object *Headlights[MAX_HEADLIGHTS];
int Num_headlights = 0;
g3_lrgb object_light[MAX_OBJECTS];
int object_sig[MAX_OBJECTS];
object *old_viewer = nullptr;
int reset_lighting_hack = 0;
const int Obj_light_xlate[16] = {4660, 13089, 9320, 5941, 291, 6575, 16131, 9002,
                                 8483, 14767, 3843, 4906, 12579, 10671, 7939, 810};
int Do_dynamic_light = 1;
muzzle_info Muzzle_data[MUZZLE_QUEUE_MAX];
int Muzzle_queue_index = 0;

namespace {

// The vertices of this frame's rendered segments, each once, with the segment it came with.
int render_vertices[MAX_VERTICES];
int render_vertex_segs[MAX_VERTICES];
int n_render_vertices = 0;
// The frame stamp each vertex was last collected in.
uint32_t vertex_stamp[MAX_VERTICES];
// Raised before its first use, so the zeroed stamps count as not collected.
uint32_t vertex_frame = 0;

bool valid_segment(int segnum)
{
	return segnum >= 0 && segnum <= Highest_segment_index && segnum < MAX_SEGMENTS;
}

bool valid_vertex(int v)
{
	return v >= 0 && v <= Highest_vertex_index && v < MAX_VERTICES;
}

// A vertex is lit in frames whose counter differs from its number in parity.
bool in_parity(int v)
{
	// The lowest bit of the XOR is set when one number is odd and the other even: vertex 6 is lit
	// in frame 3 but not in frame 4.
	return ((v ^ light_frame_count) & 1) != 0;
}

fix texture_lighting(int tmap)
{
	return tmap >= 0 && tmap < MAX_TEXTURES ? TmapInfo[tmap].lighting : 0;
}

// The distance at which another player's headlight ends: the first wall along its beam, a little
// beyond so that the wall itself is lit; the full range when the beam meets nothing.
fix headlight_range_of(const object *obj)
{
	vms_vector end;
	vm_vec_scale_add(end, obj->pos, obj->orient.fvec, MAX_HEADLIGHT_DIST);
	const fvi_query fq{&obj->pos, &end, obj->segnum, 0, static_cast<int16_t>(objnum_of(obj)), nullptr, FQ_TRANSWALL};
	fvi_info hit{};
	if (find_vector_intersection(&fq, &hit) != HIT_WALL)
		return MAX_HEADLIGHT_DIST;
	// A wall 50 units away gives a range of 54.
	return vm_vec_dist_quick(hit.hit_pnt, obj->pos) + F1_0 * 4;
}

// The average colour of a run of bitmaps, summed.
struct colour_sum {
	double r = 0, g = 0, b = 0;

	void add_bitmap(int index)
	{
		if (index <= 0 || index >= MAX_BITMAP_FILES)
			return;
		piggy_bitmap_page_in(bitmap_index{static_cast<uint16_t>(index)});
		const grs_bitmap &bm = GameBitmaps[index];
		r += bm.avg_color_rgb[0];
		g += bm.avg_color_rgb[1];
		b += bm.avg_color_rgb[2];
	}

	// Walks the bitmap numbers from the first frame's to the last frame's, so it takes the frames
	// to be consecutive: 40 to 44 adds five bitmaps.
	void add_clip(int clip)
	{
		if (clip < 0 || clip >= VCLIP_MAXNUM)
			return;
		const vclip &vc = Vclip[clip];
		if (vc.num_frames <= 0 || vc.num_frames > VCLIP_MAX_FRAMES)
			return;
		for (int i = vc.frames[0].index; i <= vc.frames[vc.num_frames - 1].index; ++i)
			add_bitmap(i);
	}

	void white() { r = g = b = 255; }
};

// The caller divides by the total of the three channels, so only their proportions matter and sums
// need no averaging.
colour_sum object_colour(const object &obj)
{
	colour_sum c;
	switch (obj.render_type) {
	case RT_NONE:
		break;
	case RT_POLYOBJ: {
		const int m = obj.rtype.pobj_info.model_num;
		if (m < 0 || m >= MAX_POLYGON_MODELS)
			break;
		const polymodel &pm = Polygon_models[m];
		if (pm.n_textures == 0) {
			const int colour = pm.model_data ? g3_poly_get_color(pm.model_data) : 0;
			// Colour 0 is left as black here and so ends up white below.
			if (colour > 0 && colour < 256) {
				c.r = gr_palette[colour * 3];
				c.g = gr_palette[colour * 3 + 1];
				c.b = gr_palette[colour * 3 + 2];
			}
			break;
		}
		for (int t = 0; t < pm.n_textures; ++t) {
			const int slot = pm.first_texture + t;
			// A texture passes through two tables, ObjBitmapPtrs and then ObjBitmaps; one that
			// would run past the end of either is skipped.
			if (slot >= MAX_OBJ_BITMAPS || ObjBitmapPtrs[slot] >= MAX_OBJ_BITMAPS)
				continue;
			c.add_bitmap(ObjBitmaps[ObjBitmapPtrs[slot]].index);
		}
		break;
	}
	case RT_LASER:
		if (obj.id < MAX_WEAPON_TYPES)
			c.add_bitmap(Weapon_info[obj.id].blob_bitmap.index);
		break;
	case RT_POWERUP:
		c.add_clip(obj.rtype.vclip_info.vclip_num);
		break;
	case RT_WEAPON_VCLIP:
		if (obj.id < MAX_WEAPON_TYPES)
			c.add_clip(Weapon_info[obj.id].flight_vclip);
		break;
	default:
		c.add_clip(obj.id);
		break;
	}
	// No colour found counts as white. This also keeps the total above zero for the division in
	// compute_light_emission.
	if (c.r <= 0 && c.g <= 0 && c.b <= 0)
		c.white();
	return c;
}

bool coloured_powerup(int id)
{
	switch (id) {
	case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 23: case 25:
		return true;
	default:
		return false;
	}
}

fix fix_abs(fix v)
{
	return v < 0 ? -v : v;
}

} // namespace

int subtract_light(int segnum, int sidenum)
{
	if (!valid_segment(segnum) || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT)
		return 0;
	// Already off. Taking the same delta lights twice would darken the corners by more than one
	// add_light puts back.
	if (Light_subtracted[segnum] & (1 << sidenum))
		return 0;
	Light_subtracted[segnum] |= static_cast<uint8_t>(1 << sidenum);
	change_light(segnum, sidenum, -1);
	return 1;
}

int add_light(int segnum, int sidenum)
{
	if (!valid_segment(segnum) || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT)
		return 0;
	// Only a light that was taken off is put back; otherwise each call would brighten the corners
	// further.
	if (!(Light_subtracted[segnum] & (1 << sidenum)))
		return 0;
	Light_subtracted[segnum] &= static_cast<uint8_t>(~(1 << sidenum));
	change_light(segnum, sidenum, 1);
	return 1;
}

// Each matching index entry names a run of delta lights, from index up to index + count. Each of
// these shifts the four corners of one side: a corner value of 3 with dir -1 takes off 3 * 2048 =
// 6144, about 0.094 in fixed point.
void change_light(int segnum, int sidenum, int dir)
{
	const int n_indices = Num_static_lights < MAX_DL_INDICES ? Num_static_lights : MAX_DL_INDICES;
	for (int i = 0; i < n_indices; ++i) {
		const dl_index &di = Dl_indices[i];
		if (di.segnum != segnum || di.sidenum != sidenum)
			continue;
		for (int j = di.index; j < di.index + di.count; ++j) {
			if (j < 0 || j >= Num_delta_lights || j >= MAX_DELTA_LIGHTS)
				break;
			const delta_light &dl = Delta_lights[j];
			if (!valid_segment(dl.segnum) || dl.sidenum >= MAX_SIDES_PER_SEGMENT)
				continue;
			side &s = Segments[dl.segnum].sides[dl.sidenum];
			for (int k = 0; k < 4; ++k) {
				const fix l = s.uvls[k].l + dl.vert_light[k] * dir * DL_SCALE;
				s.uvls[k].l = l < 0 ? 0 : l;
			}
		}
	}
	change_segment_light(segnum, sidenum, dir);
}

// The strength of the change is what the side's textures give, base plus overlay, signed by dir.
// The segment and side numbers must already be valid, as they index the arrays here unchecked.
void change_segment_light(int segnum, int sidenum, int dir)
{
	if (side_doorway_flags(segnum, sidenum) & WID_RENDER_FLAG) {
		const side &s = Segments[segnum].sides[sidenum];
		fix light_intensity = texture_lighting(s.tmap_num);
		// The low 14 bits are the overlay's texture number; 0 means no overlay.
		if (const int overlay = s.tmap_num2 & 0x3fff)
			light_intensity += texture_lighting(overlay);
		light_intensity *= dir;
		// Starts an empty list for this change, or segments reached by the previous one would be
		// passed over.
		n_changed_segs = 0;
		if (light_intensity) {
			vms_vector centre;
			compute_segment_center(centre, &Segments[segnum]);
			apply_light_to_segment(segnum, centre, light_intensity, 0);
		}
	}
	// The next start_lighting_frame then sees a new viewer, and objects take the changed static
	// light at once instead of drifting towards it.
	old_viewer = nullptr;
}

// Walks outwards from the switched segment to depth 2. The changed list makes sure that a segment
// is altered once, yet the walk goes on through segments already listed: one first reached at
// depth 2 may be reached again at depth 1, and only then are its neighbours visited.
void apply_light_to_segment(int segnum, const vms_vector &segment_center, fix light_intensity, int recursion_depth)
{
	if (!valid_segment(segnum))
		return;
	bool changed = false;
	for (int i = 0; i < n_changed_segs; ++i)
		if (changed_segs[i] == segnum) {
			changed = true;
			break;
		}
	if (!changed && n_changed_segs < MAX_CHANGED_SEGS) {
		vms_vector r_segment_center;
		compute_segment_center(r_segment_center, &Segments[segnum]);
		const fix dist = vm_vec_dist_quick(r_segment_center, segment_center);
		if (dist <= LIGHT_DISTANCE_THRESHOLD) {
			// Falls off with distance: at 32 units the factor is 16 / 32 = 0.5. Within one unit it
			// stays at 16, which also avoids dividing by zero.
			const fix color_intensity = dist <= F1_0 ? LIGHT_CONSTANT : fixdiv(LIGHT_CONSTANT, dist);
			if (color_intensity >= 0) {
				segment2 &s2 = Segment2s[segnum];
				s2.static_light += fixmul(color_intensity, light_intensity);
				if (s2.static_light < 0)
					s2.static_light = 0;
			}
		}
		// Listed even when too far away to be changed, so the distance is not measured again.
		changed_segs[n_changed_segs++] = static_cast<int16_t>(segnum);
	}
	if (recursion_depth < 2)
		for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; ++sidenum) {
			const int child = Segments[segnum].children[sidenum];
			// Light passes only through sides that can be seen past; negative child numbers lead
			// to no segment.
			if (child >= 0 && (side_doorway_flags(segnum, sidenum) & WID_RENDPAST_FLAG))
				apply_light_to_segment(child, segment_center, light_intensity, recursion_depth + 1);
		}
}

// Calls change_light directly because subtract_light would refuse bits already set. The level must
// hold its fully lit values beforehand, as a second call would take the light off twice.
void apply_all_changed_light()
{
	for (int i = 0; i <= Highest_segment_index && i < MAX_SEGMENTS; ++i)
		for (int j = 0; j < MAX_SIDES_PER_SEGMENT; ++j)
			if (Light_subtracted[i] & (1 << j))
				change_light(i, j, -1);
}

// Resets the bits only; corner and segment light are left as they are.
void clear_light_subtracted()
{
	for (int i = 0; i <= Highest_segment_index && i < MAX_SEGMENTS; ++i)
		Light_subtracted[i] = 0;
}

void start_lighting_frame(object *viewer)
{
	// Stays in force for compute_object_light until the next call.
	reset_lighting_hack = viewer != old_viewer;
	old_viewer = viewer;
}

// Adds the emission divided by distance, out to a reach of 64 times its average. An average of
// 0.25 reaches 16 units, and a vertex 10 units away gains 0.025. Only vertices of this frame's
// parity are touched, the same ones set_dynamic_light cleared.
void apply_light(g3_lrgb obj_light_emission, int obj_seg, const vms_vector &obj_pos, int n_render_vertices_,
                 const int *render_vertices_, const int *vert_segnum_list, int objnum)
{
	// Summed in 64 bits, as three bright channels could overflow a fix. A sum of 2 or less
	// averages to zero and would reach nothing.
	const int64_t sum = static_cast<int64_t>(obj_light_emission.r) + obj_light_emission.g + obj_light_emission.b;
	if (sum <= 2)
		return;
	const int64_t obji_64 = sum / 3 * 64;
	const object *obj = objnum >= 0 && objnum < MAX_OBJECTS ? &Objects[objnum] : nullptr;
	auto add = [&](int v, fix divisor) {
		Dynamic_light[v].r += fixdiv(obj_light_emission.r, divisor);
		Dynamic_light[v].g += fixdiv(obj_light_emission.g, divisor);
		Dynamic_light[v].b += fixdiv(obj_light_emission.b, divisor);
	};

	// Dim lights and markers light their own segment only.
	if ((obji_64 <= F1_0 * 8 && obji_64 >= -F1_0 * 8) || (obj && obj->type == OBJ_MARKER)) {
		if (!valid_segment(obj_seg))
			return;
		for (int k = 0; k < MAX_VERTICES_PER_SEGMENT; ++k) {
			const int v = Segments[obj_seg].verts[k];
			if (!valid_vertex(v) || !in_parity(v))
				continue;
			// The divisor here is the square of a quarter of the distance: 10 units give 2.5 * 2.5
			// = 6.25. It is also what is compared with the reach, and is never less than 4.
			const fix d4 = vm_vec_dist_quick(obj_pos, Vertices[v]) / 4;
			const int64_t dist = static_cast<int64_t>(d4) * d4 >> 16;
			if (dist < obji_64)
				add(v, dist < MIN_LIGHT_DIST ? MIN_LIGHT_DIST : static_cast<fix>(dist));
		}
		return;
	}

	int headlight_shift = 0;
	fix max_headlight_dist = MAX_HEADLIGHT_DIST;
	if (obj && obj->type == OBJ_PLAYER && obj->id < MAX_PLAYERS && (Players[obj->id].flags & PLAYER_FLAGS_HEADLIGHT_ON)) {
		// The shift divides the distance by 8 in the reach test, so a headlight carries eight
		// times as far as another source of its strength.
		headlight_shift = 3;
		// Only other players' beams are traced to a wall; the local ship's keeps the full range.
		if (obj->id != Player_num)
			max_headlight_dist = headlight_range_of(obj);
	}
	for (int vv = 0; vv < n_render_vertices_; ++vv) {
		const int v = render_vertices_[vv];
		(void)vert_segnum_list;
		if (!valid_vertex(v) || !in_parity(v))
			continue;
		fix dist = vm_vec_dist_quick(obj_pos, Vertices[v]);
		if ((dist >> headlight_shift) >= obji_64)
			continue;
		// Nearer vertices get no brighter than those 4 units away, and the division cannot meet
		// zero.
		if (dist < MIN_LIGHT_DIST)
			dist = MIN_LIGHT_DIST;
		if (!headlight_shift) {
			add(v, dist);
			continue;
		}
		vms_vector vec_to_point;
		vm_vec_normalized_dir_quick(vec_to_point, Vertices[v], obj_pos);
		const fix dot = vm_vec_dotprod(vec_to_point, obj->orient.fvec);
		// A cosine of one half is 60 degrees off the beam. Outside that cone a vertex gets the
		// emission over ten times the distance; inside it gets cosine squared times an eighth,
		// whatever the distance. Straight ahead, an emission of 10 gives 1.25; behind the ship at
		// 50 units it gives 0.02.
		if (dot < F1_0 / 2)
			add(v, fixmul(HEADLIGHT_SCALE, dist));
		else if (!(Game_mode & GAME_MODE_MULTI_MASK) || dist < max_headlight_dist) {
			const fix dot2 = fixmul(dot, dot);
			Dynamic_light[v].r += fixmul(dot2, obj_light_emission.r) / 8;
			Dynamic_light[v].g += fixmul(dot2, obj_light_emission.g) / 8;
			Dynamic_light[v].b += fixmul(dot2, obj_light_emission.b) / 8;
		}
	}
}

void cast_muzzle_flash_light(int n_render_vertices_, const int *render_vertices_, const int *vert_segnum_list)
{
	const fix64 current_time = game_clock_now();
	for (muzzle_info &m : Muzzle_data) {
		if (!m.create_time)
			continue;
		const fix64 time_since_flash = current_time - m.create_time;
		// A flash from later than now, as when the clock has been set back, is dropped like one
		// that has burnt out.
		if (time_since_flash < 0 || time_since_flash >= FLASH_LEN_FIXED_SECONDS) {
			m.create_time = 0;
			continue;
		}
		// Fades evenly from about 3 to 0 over a third of a second.
		const fix l = static_cast<fix>((FLASH_LEN_FIXED_SECONDS - time_since_flash) * FLASH_SCALE);
		// No object stands behind a flash, so -1 rules out the marker and headlight cases.
		apply_light({l, l, l}, m.segnum, m.pos, n_render_vertices_, render_vertices_, vert_segnum_list, -1);
	}
}

// Does more than report: it lists lit headlights and lengthens the life of markers. Calling it
// twice for one ship in a frame would list that headlight twice.
g3_lrgb compute_light_emission(int objnum)
{
	if (objnum < 0 || objnum >= MAX_OBJECTS)
		return {0, 0, 0};
	object &obj = Objects[objnum];
	fix light_intensity = 0;
	bool compute_color = false;
	switch (obj.type) {
	case OBJ_PLAYER:
		if (obj.id >= MAX_PLAYERS)
			break;
		if (Players[obj.id].flags & PLAYER_FLAGS_HEADLIGHT_ON) {
			// Once the list is full, a further ship still lights vertices but not objects.
			if (Num_headlights < MAX_HEADLIGHTS)
				Headlights[Num_headlights++] = &obj;
			light_intensity = HEADLIGHT_SCALE;
		} else if ((Game_mode & GAME_MODE_HOARD) && Players[obj.id].secondary_ammo[PROXIMITY_INDEX]) {
			fix s, c;
			fix_sincos(static_cast<fixang>(static_cast<fix>(GameTime64) / 2), &s, &c);
			light_intensity = fixmul((s + F1_0) / 2, Players[obj.id].secondary_ammo[PROXIMITY_INDEX] / 2 + 1);
		} else {
			const physics_info &pi = obj.mtype.phys_info;
			// Light follows the thrust that would hold the present speed against drag. Below 8 it
			// is a steady 2.5, and s / 4 + 0.5 gives the same 2.5 at 8, so there is no jump; 20
			// gives 5.5.
			fix s = fixmul(vm_vec_mag_quick(pi.velocity), pi.mass);
			s = fixdiv(fixmul(s, pi.drag), F1_0 - pi.drag);
			light_intensity = s < 8 * F1_0 ? 5 * F1_0 / 2 : s / 4 + F1_0 / 2;
		}
		break;
	case OBJ_FIREBALL:
		if (obj.id != 0xff && obj.id < VCLIP_MAXNUM) {
			const vclip &vc = Vclip[obj.id];
			// In its last four seconds a fireball dims with the share of its play time still left.
			if (obj.lifeleft < F1_0 * 4 && vc.play_time > 0)
				light_intensity = fixmul(fixdiv(obj.lifeleft, vc.play_time), vc.light_value);
			else
				light_intensity = vc.light_value;
		}
		compute_color = true;
		break;
	case OBJ_ROBOT:
		if (obj.id < MAX_ROBOT_TYPES)
			light_intensity = Robot_info[obj.id].lightcast * F1_0;
		break;
	case OBJ_WEAPON:
		if (obj.id < MAX_WEAPON_TYPES) {
			const fix tval = Weapon_info[obj.id].light;
			// Dims as the flare's life runs out and flickers by up to almost half a unit. The
			// offset by slot keeps neighbouring flares out of step.
			if (obj.id == FLARE_ID)
				light_intensity = 2 * ((tval < obj.lifeleft ? tval : obj.lifeleft) +
				                       static_cast<fix>((GameTime64 ^ Obj_light_xlate[objnum % 16]) & 0x3fff));
			else
				light_intensity = tval;
		}
		compute_color = true;
		break;
	case OBJ_MARKER: {
		// The fraction of lifeleft drives the pulse: 0 gives 4, a quarter gives 2, a half gives 0.
		// Whole seconds added below leave the fraction, and so the pulse, undisturbed.
		fix lightval = obj.lifeleft & 0xffff;
		lightval = 8 * fix_abs(F1_0 / 2 - lightval);
		if (obj.lifeleft < F1_0 * 1000)
			obj.lifeleft += F1_0;  // so that it never runs out
		light_intensity = lightval;
		compute_color = true;
		break;
	}
	case OBJ_POWERUP:
		if (obj.id < MAX_POWERUP_TYPES)
			light_intensity = Powerup_info[obj.id].light;
		compute_color = coloured_powerup(obj.id);
		break;
	case OBJ_DEBRIS:
		light_intensity = F1_0 / 4;
		break;
	case OBJ_LIGHT:
		light_intensity = obj.ctype.light_info.intensity;
		break;
	default:
		break;
	}

	if (!PlayerCfg.DynLightColor || !compute_color)
		return {light_intensity, light_intensity, light_intensity};

	// Tripled because it is shared among three channels: white at intensity 2 becomes 2, 2, 2 and
	// pure red 6, 0, 0. Anything below 1, zero included, counts as 1.
	light_intensity = light_intensity < F1_0 ? 3 * F1_0 : light_intensity * 3;
	const colour_sum c = object_colour(obj);
	const double total = c.r + c.g + c.b;
	auto channel = [&](double v) { return static_cast<fix>(std::lround(v * light_intensity / total)); };
	return {channel(c.r), channel(c.g), channel(c.b)};
}

void set_dynamic_light(const int16_t *render_list, int n_segs)
{
	// Emptied before the test below, so with dynamic light off no old headlight lights an object.
	Num_headlights = 0;
	if (!Do_dynamic_light)
		return;
	if (++light_frame_count > F1_0)
		light_frame_count = 0;

	// A new stamp marks all vertices as uncollected without clearing the array. When the counter
	// wraps to 0, old stamps could match again, so they are wiped and counting restarts at 1.
	++vertex_frame;
	if (vertex_frame == 0) {
		for (uint32_t &s : vertex_stamp)
			s = 0;
		vertex_frame = 1;
	}
	n_render_vertices = 0;
	for (int i = 0; i < n_segs; ++i) {
		const int segnum = render_list[i];
		if (!valid_segment(segnum))
			continue;
		for (int k = 0; k < MAX_VERTICES_PER_SEGMENT; ++k) {
			const int v = Segments[segnum].verts[k];
			// Neighbouring segments share vertices; collecting one twice would add each light to
			// it twice.
			if (!valid_vertex(v) || vertex_stamp[v] == vertex_frame)
				continue;
			vertex_stamp[v] = vertex_frame;
			render_vertices[n_render_vertices] = v;
			render_vertex_segs[n_render_vertices] = segnum;
			++n_render_vertices;
		}
	}
	// Only the half about to be relit is cleared; the other half keeps the light of the frame
	// before. This must come before any light is added.
	for (int i = 0; i < n_render_vertices; ++i) {
		const int v = render_vertices[i];
		if (in_parity(v))
			Dynamic_light[v] = {0, 0, 0};
	}

	cast_muzzle_flash_light(n_render_vertices, render_vertices, render_vertex_segs);

	for (int objnum = 0; objnum <= Highest_object_index; ++objnum) {
		const object &obj = Objects[objnum];
		if (obj.type == OBJ_NONE)
			continue;
		const g3_lrgb e = compute_light_emission(objnum);
		if (static_cast<int64_t>(e.r) + e.g + e.b > 2)
			apply_light(e, obj.segnum, obj.pos, n_render_vertices, render_vertices, render_vertex_segs, objnum);
	}
}

fix compute_headlight_light_on_object(const object *objp)
{
	fix light = 0;
	if (objp->type != OBJ_ROBOT && objp->type != OBJ_PLAYER)
		return 0;
	for (int i = 0; i < Num_headlights; ++i) {
		const object *light_objp = Headlights[i];
		vms_vector vec_to_obj;
		vm_vec_sub(vec_to_obj, objp->pos, light_objp->pos);
		const fix dist = vm_vec_normalize_quick(vec_to_obj);
		// No direction exists at zero distance, as for the ship that carries the headlight.
		if (dist <= 0)
			continue;
		const fix dot = vm_vec_dotprod(light_objp->orient.fvec, vec_to_obj);
		// The same 60 degree cone as in apply_light: outside it the light is 1 / distance, inside
		// up to 1.25 with no falloff.
		if (dot < F1_0 / 2)
			light += fixdiv(HEADLIGHT_SCALE, fixmul(HEADLIGHT_SCALE, dist));
		else
			light += fixmul(fixmul(dot, dot), HEADLIGHT_SCALE) / 8;
	}
	return light;
}

g3_lrgb compute_seg_dynamic_light(int segnum)
{
	if (!valid_segment(segnum))
		return {0, 0, 0};
	int64_t r = 0, g = 0, b = 0;
	for (int k = 0; k < MAX_VERTICES_PER_SEGMENT; ++k) {
		const int v = Segments[segnum].verts[k];
		if (!valid_vertex(v))
			continue;
		r += Dynamic_light[v].r;
		g += Dynamic_light[v].g;
		b += Dynamic_light[v].b;
	}
	// The shift averages over eight corners; a vertex skipped as invalid counts as dark.
	return {static_cast<fix>(r >> 3), static_cast<fix>(g >> 3), static_cast<fix>(b >> 3)};
}

void compute_object_light(g3_lrgb *light, object *obj, const vms_vector *)
{
	const int objnum = objnum_of(obj);
	if (objnum < 0 || objnum >= MAX_OBJECTS || !valid_segment(obj->segnum)) {
		*light = {0, 0, 0};
		return;
	}
	const fix seg_light = Segment2s[obj->segnum].static_light;
	g3_lrgb &ol = object_light[objnum];
	// The signature tells whether the slot still holds the same object; a newcomer starts at its
	// segment's light instead of inheriting the old one.
	if (!reset_lighting_hack && object_sig[objnum] == obj->signature) {
		// At most 4 units a second: with a frame of 0.05 seconds the step is 0.2, so going from 1
		// to 3 takes ten frames.
		const fix frame_delta = fixmul(LIGHT_RATE, FrameTime);
		const int64_t delta3 = 3 * static_cast<int64_t>(seg_light) - ol.r - ol.g - ol.b;
		const int64_t delta_light = delta3 / 3;
		if ((delta_light < 0 ? -delta_light : delta_light) > frame_delta) {
			const fix step = delta3 < -2 ? -frame_delta : frame_delta;
			ol.r += step;
			ol.g += step;
			ol.b += step;
		} else
			ol = {seg_light, seg_light, seg_light};
	} else {
		object_sig[objnum] = obj->signature;
		ol = {seg_light, seg_light, seg_light};
	}
	// Only the static part is smoothed and stored; headlights and dynamic light are added on top
	// and show at once.
	const fix headlight = compute_headlight_light_on_object(obj);
	const g3_lrgb dynamic = compute_seg_dynamic_light(obj->segnum);
	light->r = ol.r + headlight + dynamic.r;
	light->g = ol.g + headlight + dynamic.g;
	light->b = ol.b + headlight + dynamic.b;
}

void toggle_headlight_active()
{
	player &plr = Players[Player_num];
	if (!(plr.flags & PLAYER_FLAGS_HEADLIGHT))
		return;
	plr.flags ^= PLAYER_FLAGS_HEADLIGHT_ON;
	// The other players' machines need the new flags to light this ship's beam.
	if (Game_mode & GAME_MODE_MULTI_MASK)
		multi_send_flags(static_cast<char>(Player_num));
	if (plr.flags & PLAYER_FLAGS_HEADLIGHT_ON)
		HUD_init_message(HUD_MSG_MULTI, "Multishield now shielding energy!");
	else
		HUD_init_message(HUD_MSG_MULTI, "Multishield now shielding physical!");
}
