#pragma once
// Message boxes for fatal errors and warnings. The text always goes to standard error; a visible
// box is shown only where a display exists and QUELVOR_NO_DIALOG is not set (tests, CI).

void msgbox_error(const char *text);
void msgbox_warning(const char *text);
void display_win32_alert(const char *text, int fatal);
