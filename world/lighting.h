#pragma once
// Lighting. Static light lives in the level (corner lights of sides, a light per segment);
// switchable lights carry delta lights that are taken off and put back, and switching one also
// spreads the change through the static light of the segments near it. Dynamic light is
// recomputed for the vertices of the rendered segments from every object that gives light, from
// robots' muzzle flashes and from headlights. Objects are drawn with their segment's light,
// smoothed over time, plus the dynamic light there and the headlights pointing at them.
#include <cstdint>

#include "graphics/3d.h"
#include "math/fix.h"
#include "world/segment.h"

struct object;

// Reach of a static change, the light constant and the scale of delta lights.
constexpr fix LIGHT_DISTANCE_THRESHOLD = 80 * F1_0;
constexpr fix LIGHT_CONSTANT = 16 * F1_0;
constexpr int DL_SCALE = 2048;
constexpr fix MIN_LIGHT_DIST = 4 * F1_0;
constexpr fix HEADLIGHT_SCALE = 10 * F1_0;
constexpr fix MAX_HEADLIGHT_DIST = 200 * F1_0;
constexpr int MAX_HEADLIGHTS = 8;
constexpr fix FLASH_LEN_FIXED_SECONDS = F1_0 / 3;
constexpr int FLASH_SCALE = 3 * F1_0 / FLASH_LEN_FIXED_SECONDS;  // 9
constexpr fix LIGHT_RATE = 4 * F1_0;  // how fast an object's light follows its segment's
// One change reaches the segment, its six neighbours and at most six beyond each of those.
constexpr int MAX_CHANGED_SEGS = 1 + 6 + 36;

// Per segment, bit k set while side k's switchable light is off.
extern uint8_t Light_subtracted[MAX_SEGMENTS];
// The segments the current static change has reached, each once.
extern int16_t changed_segs[MAX_CHANGED_SEGS];
extern int n_changed_segs;
// The dynamic light of each vertex, read by the renderer.
extern g3_lrgb Dynamic_light[MAX_VERTICES];
// Counts rendered frames, 0 to 65536; a vertex is relit when its parity differs from it.
extern int light_frame_count;
// The ships whose headlight is on, gathered anew each frame.
extern object *Headlights[MAX_HEADLIGHTS];
extern int Num_headlights;
// The smoothed light of each object slot, and the signature of the object it belongs to.
extern g3_lrgb object_light[];
extern int object_sig[];
// The viewer of the last lighting frame; cleared to make object lights jump to their targets.
extern object *old_viewer;
extern int reset_lighting_hack;
// Flicker offsets of flares by object slot.
extern const int Obj_light_xlate[16];
// Dynamic light on (1) or off.
extern int Do_dynamic_light;

constexpr int MUZZLE_QUEUE_MAX = 8;

// A muzzle flash: when it flashed on the run-time clock (0 none), where.
struct muzzle_info {
	fix64 create_time;
	int16_t segnum;
	vms_vector pos;
};

// The latest flashes of robots' guns, which the weapons record and the dynamic light reads, and
// the next record to overwrite.
extern muzzle_info Muzzle_data[MUZZLE_QUEUE_MAX];
extern int Muzzle_queue_index;

// Switch a side's light off or on: 1 when that changed the light, 0 when it already was so.
int subtract_light(int segnum, int sidenum);
int add_light(int segnum, int sidenum);
// The steps of a switch: the side's delta lights (dir -1 or 1), then the segments around.
void change_light(int segnum, int sidenum, int dir);
void change_segment_light(int segnum, int sidenum, int dir);
void apply_light_to_segment(int segnum, const vms_vector &segment_center, fix light_intensity, int recursion_depth);
// After a saved game is restored: every light whose bit is set is taken off again.
void apply_all_changed_light();
// Every light of segments 0 to Highest_segment_index on (a level load).
void clear_light_subtracted();

// Once per rendered view: notes a change of viewer, then lights the vertices of the n segments
// the renderer listed (-1 entries are skipped).
void start_lighting_frame(object *viewer);
void set_dynamic_light(const int16_t *render_list, int n_segs);
// The light an object gives.
g3_lrgb compute_light_emission(int objnum);
// Adds a source's light to the vertices: dim ones and markers only to their own segment's.
void apply_light(g3_lrgb obj_light_emission, int obj_seg, const vms_vector &obj_pos, int n_render_vertices,
                 const int *render_vertices, const int *vert_segnum_list, int objnum);
void cast_muzzle_flash_light(int n_render_vertices, const int *render_vertices, const int *vert_segnum_list);
// The light to draw the object with; the rotated point is not used.
void compute_object_light(g3_lrgb *light, object *obj, const vms_vector *rotated_pnt);
fix compute_headlight_light_on_object(const object *objp);
g3_lrgb compute_seg_dynamic_light(int segnum);
// The headlight key: switches the local ship's headlight when it has one.
void toggle_headlight_active();
