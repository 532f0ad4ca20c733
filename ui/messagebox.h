#pragma once
// Message boxes: a menu whose subtitle is the message and whose items are its buttons, waited
// for, or left open without waiting.
#include "ui/newmenu.h"

// A message box's buttons, and the characters of its text.
constexpr int NM_MAX_CHOICES = 5;
constexpr int NM_MESSAGEBOX_TEXT = 2175;

// nchoices button texts, then a printf format and its arguments (the format is the caller's own
// text, never data). The chosen button, or -1.
int nm_messagebox(const char *title, int nchoices, ...);
int nm_messagebox1(const char *title, newmenu_subfunction subfunction, void *userdata, int nchoices, ...);
// The same without waiting: the box keeps copies of its texts.
newmenu *nm_messagebox_fixedfont(const char *title, int nchoices, ...);
