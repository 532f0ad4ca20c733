#include "view/render.h"

int Simple_model_threshhold_scale = 50;
object *Viewer = nullptr;
window_rendered_data Window_rendered_data[MAX_RENDERED_WINDOWS];
int16_t Render_list[MAX_RENDER_SEGS];
int N_render_segs = 0;

// Least forms until the frame composition is built.
int last_drawn_cockpit = -1;
int Automap_active = 0;
int netplayerinfo_on = 0;
int Clear_window = 0;
void game_render_frame() {}
void automap_clear_visited() {}
void flash_frame() {}
void show_boxed_message(const char *, int) {}
