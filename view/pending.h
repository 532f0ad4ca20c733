#pragma once
// Least forms of what the renderer reads from work that has not landed yet: each goes when its
// owner brings the real one.
#include <cstdint>

#include "graphics/3d.h"
#include "graphics/gr.h"
#include "math/fix.h"
#include "world/object.h"
#include "world/segment.h"

// Lighting.
inline g3_lrgb Dynamic_light[MAX_VERTICES];
inline void start_lighting_frame(object *) {}
inline void set_dynamic_light() {}
inline void compute_object_light(g3_lrgb *light, object *, const vms_vector *)
{
	*light = {F1_0, F1_0, F1_0};
}

// Texture merging.
inline grs_bitmap *texmerge_get_cached_bitmap(int, int)
{
	return nullptr;
}

// Game time, cheats, pilot settings.
inline fix FrameTime = F1_0 / 30;
struct pending_cheats {
	int32_t outlines;
	int32_t warped_vertices;
};
inline pending_cheats cheats;
struct pending_pilot {
	int32_t AlphaEffects;
	int32_t DynLightColor;
};
inline pending_pilot PendingCfg;

// The player record.
constexpr uint32_t PLAYER_FLAGS_CLOAKED = 0x800;
constexpr uint32_t PLAYER_FLAGS_HEADLIGHT = 0x2000;
constexpr uint32_t PLAYER_FLAGS_HEADLIGHT_ON = 0x4000;
constexpr uint32_t PLAYER_FLAGS_SPECTATING = 0x2;
struct pending_player {
	uint8_t sub_camera;
	uint32_t spectator_flags;
	uint32_t flags;
	int32_t ship_object;
	fix64 cloak_start_time;
};
inline pending_player PendingPlayers[12];

// Demos.
enum : int { ND_STATE_NORMAL = 0, ND_STATE_RECORDING = 1, ND_STATE_PLAYBACK = 2 };
inline int Newdemo_state = ND_STATE_NORMAL;
inline void newdemo_record_start_frame(fix) {}
inline void newdemo_record_viewer_object(object *) {}
inline void newdemo_record_render_object(object *) {}

// Combat.
inline fix Seismic_tremor_magnitude = 0;
inline int Player_fired_laser_this_frame = -1;
inline void draw_fireball(object *) {}
inline void Laser_render(object *) {}
inline void draw_hostage(object *) {}
inline void draw_powerup(object *) {}
inline void draw_morph_object(object *) {}
inline void draw_weapon_vclip(object *) {}

// Multiplayer.
inline bitmap_index multi_player_textures[8][100];
inline uint8_t Netgame_BrightPlayers = 0;

// Screen mode and rear view, the exit sequence, palette effects, the reactor, bosses, spectating.
inline int Rear_view = 0;
inline vms_angles Player_head_angles;
inline int Endlevel_sequence = 0;
inline void render_endlevel_frame(fix) {}
inline int PaletteBlueAdd = 0;
inline int Control_center_destroyed = 0;
inline fix64 Boss_cloak_start_time = 0, Boss_cloak_end_time = 0;
inline int in_free = 0, piggy_num = 0;

// Frame composition.
inline uint8_t RenderingType = 0;
inline uint8_t DemoDoingLeft = 0, DemoDoingRight = 0;
