#pragma once
// Menus and message boxes.

// A message box with the given buttons; returns the chosen button, or -1 when it was left.
int nm_messagebox(const char *title, int nchoices, const char *b1, const char *b2, const char *text);
void newmenu_free_background();
