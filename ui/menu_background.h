#pragma once
// The background of menus, message boxes and list boxes: a box cut out of the scores picture
// (the high-resolution one on a large screen) scaled to the screen, with shaded right and
// bottom edges, or a black box without the picture; and a menu's full-screen picture. Both are
// read once, in the palette of the time.
#include "graphics/gr.h"

// A box background in screen coordinates (corners included), with its shaded edges.
void nm_draw_background(int x1, int y1, int x2, int y2);
// The full-screen picture of that file, read on the first call since the pictures were freed;
// null for no file or when it could not be read (asked for again only once they are freed).
grs_bitmap *nm_menu_picture(const char *filename);
// Frees both pictures (a palette change, a new menu, shut-down); the next draw reads them again.
void newmenu_free_background();
