#pragma once
// Level paging: what a level can show is paged in at its start, with game time stopped, right
// after the bitmap cache was emptied, so that play never stops to read the disk. Touching a
// bitmap pages it in; touching a clip touches each of its frames. Numbers outside their tables
// (the level's and the game data's) touch nothing.

struct object;
struct vclip;

// The robot types a gate boss brings in.
constexpr int N_SUPER_BOSS_GATE_TYPES = 13;
extern const int super_boss_gate_type_list[N_SUPER_BOSS_GATE_TYPES];

// Everything below, in order, then the cockpit is drawn afresh on the next frame.
void paging_touch_all();
void paging_touch_segment(int segnum);
void paging_touch_side(int segnum, int sidenum);
void paging_touch_walls();
void paging_touch_object(const object &obj);
void paging_touch_robot(int robot_index);
void paging_touch_robot_maker(int segnum);
void paging_touch_weapon(int weapon_type);
void paging_touch_model(int modelnum);
void paging_touch_wall_effects(int tmap_num);
void paging_touch_object_effects(int obj_bitmap);
void paging_touch_vclip(const vclip &vc);
