#pragma once
// The mine renderer. A view starts at the eye's segment and searches breadth first through the
// sides that can be seen through (portals), giving each segment it lists the screen window
// through which it is seen; after a pass over the whole mine it draws the listed segments and
// their objects far to near in three passes: sides (see-through walls under a strict alpha
// test), objects, and the see-through walls again. Faces take static light, the flashing of a
// destroyed reactor or a tremor, and dynamic light.
// The records of what each view drew, which the world reads, are in world/viewer.h.
#include <cstdint>

#include "graphics/3d.h"
#include "math/fix.h"
#include "world/segment.h"
#include "world/viewer.h"

struct object;


constexpr int MAX_RENDER_SEGS = 500;
// Object lists: one per listed position and 50 more that full lists continue in.
constexpr int N_EXTRA_OBJ_LISTS = 50;
constexpr int OBJS_PER_SEG = 5;
constexpr int MAX_OBJ_LISTS = MAX_RENDER_SEGS + N_EXTRA_OBJ_LISTS;
// Objects sorted per listed position.
constexpr int SORT_LIST_SIZE = 100;

// A screen rectangle, inclusive pixel bounds.
struct render_rect {
	int16_t left, top, right, bot;
};

// The segments the current view renders in the order found (-1 for a dropped entry), the
// search level each was found at, the window it is seen through, and how many entries are used;
// the dynamic lighting lights their vertices.
extern int16_t Render_list[MAX_RENDER_SEGS];
extern int16_t Seg_depth[MAX_RENDER_SEGS];
extern render_rect render_windows[MAX_RENDER_SEGS];
extern int N_render_segs;
// Per segment its position in Render_list, -1 when not listed.
extern int16_t render_pos[MAX_SEGMENTS];
// Per segment: listed by the search, then 0xff once drawn by a pass.
extern uint8_t visited[MAX_SEGMENTS];
// Per position: already expanded by the search.
extern uint8_t processed[MAX_RENDER_SEGS];
// The first position the search never expanded.
extern int first_terminal_seg;
// Most search levels (500); the exit sequence lowers it for its outside view.
extern int Render_depth;
// Zoom of the view matrix.
extern fix Render_zoom;
// 1: the view is cleared to black first; 2: only the windows of never-expanded positions are.
extern int Clear_window;
// Palette index of black, -1 until looked up.
extern int Clear_window_color;
// The eye of the view being drawn.
extern vms_vector Viewer_eye;
// Every mine vertex rotated (and on demand projected) into the current view, and the frame stamp
// under which each was rotated.
extern g3_point Segment_points[MAX_VERTICES];
extern uint32_t Rotated_last[MAX_VERTICES];
// The current frame stamp; it starts at its highest value so that the first view clears the
// stamps.
extern uint32_t framecount;
// The two corners (0 to 7) sides a and b share, the smaller first; -1, -1 for the same or the
// opposite side.
extern int16_t Two_sides_to_edge[6][6][2];
// The two sides on which corners u and v are joined by an edge, the smaller first; -1, -1 where
// they are not.
extern int32_t Edge_to_sides[8][8][2];

// The object lists of the listed positions: object numbers, -1 ends a list, -n continues in
// list n.
extern int16_t render_obj_list[MAX_OBJ_LISTS][OBJS_PER_SEG];
struct sort_item {
	int32_t objnum;
	fix dist;
};
extern sort_item sort_list[SORT_LIST_SIZE];
extern int n_sort_items;
// Light factor of the flashing mine, 0 to 1.0; it keeps its value when the flash stops.
extern fix flash_scale;
extern fix Flash_rate;
// The run-time clock after which dynamic light may be worked out again.
extern fix64 dynlight_time;

// Nonzero while the main view looks backwards from the ship.
extern int Rear_view;

// Renders one view of the mine into the current canvas; the window number selects the
// Window_rendered_data entry. Callers pass eye offset 0.
void render_frame(fix eye_offset, int window_num);
// The exit sequence's view, drawn instead of the mine's while the sequence runs.
void render_endlevel_frame(fix eye_offset);
// Stores the clock and what the window shows; called right before render_frame.
void update_rendered_data(int window_num, object *viewer, int rear_view_flag, int user);
// Advances the frame stamp.
void render_start_frame();
// Rotates the listed vertices, each once per frame stamp; returns the AND of their clip codes in
// the high byte and the OR in the low byte.
int rotate_list(int nv, const int *pointnumlist);
// Projects each listed vertex not yet projected.
void project_list(int nv, const int *pointnumlist);
int code_window_point(fix x, fix y, const render_rect &w);
// The portal search from the start segment, then the whole-mine pass.
void build_segment_list(int start_seg_num, int window_num);
void sort_seg_children(int segnum, int n_children, int *child_list);
// 1 when side b's child should be expanded first, -1 side a's, 0 either.
int compare_children(int segnum, int s0, int s1);
// For the children behind sides a and b: the normals of the side holding the edge a and b share,
// and a point on it. 0 when either has no such side.
int find_joining_side_norms(vms_vector *norm0_0, vms_vector *norm0_1, vms_vector *norm1_0, vms_vector *norm1_1,
                            vms_vector **pnt0, vms_vector **pnt1, int segnum, int s0, int s1);
// The side of the segment holding the edge of two vertex numbers, other than the side to avoid;
// -1 when the segment lacks either vertex.
int find_seg_side(int segnum, const int *edge_verts, int notside);

// Lists the segments and their objects and draws the view.
void render_mine(int start_seg_num, fix eye_offset, int window_num);
void build_object_lists(int n_segs);
void add_obj_to_seglist(int objnum, int listnum);
int sort_func(const void *a, const void *b);
void render_segment(int segnum, int window_num);
void render_side(int segnum, int sidenum);
void render_face(int segnum, int sidenum, int nv, const int *vp, int tmap1, int tmap2, const uvl *uvlp, int wid_flags);
void draw_outline(int nverts, g3_point **pointlist);
// Draws the object and what is attached to it, and records drawn robots and players.
void do_render_object(int objnum, int window_num);
// Advances the mine's flash once per game frame.
void flash_frame();

// Stand-ins until the automap is built: what the game window reads of it.
// 1 while the automap window is open: the game window draws nothing of its own.
extern int Automap_active;
// Forgets which segments the automap showed, at a level start.
void automap_clear_visited();
