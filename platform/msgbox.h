#pragma once
// Message boxes for fatal errors and warnings. The caption and the text always go to standard
// error; where an X display is there, a box shows them too and waits for the user. Warnings are
// also logged at the urgent level.

void msgbox_error(const char *text);
void msgbox_warning(const char *text);
void display_win32_alert(const char *text, int fatal);

// What shows the box and waits for it to be closed. The default runs "xmessage" on the X display
// named by DISPLAY, unless the environment variable QUELVOR_NO_DIALOG is set to a non-empty value
// (the tests and CI set it). Null puts the default back.
using msgbox_dialog_func = void (*)(const char *caption, const char *text, int fatal);
void msgbox_set_dialog(msgbox_dialog_func dialog);
