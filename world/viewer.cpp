/*
 * Defines storage for the current viewer, null at start, and the per-window records.
 */
#include "world/viewer.h"

object *Viewer = nullptr;
window_rendered_data Window_rendered_data[MAX_RENDERED_WINDOWS];
