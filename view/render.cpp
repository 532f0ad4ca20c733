#include "view/render.h"

int Simple_model_threshhold_scale = 50;
object *Viewer = nullptr;
window_rendered_data Window_rendered_data[MAX_RENDERED_WINDOWS];
int16_t Render_list[MAX_RENDER_SEGS];
int N_render_segs = 0;
