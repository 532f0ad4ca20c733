#pragma once
// Message boxes for fatal errors and warnings: the caption and the text go to standard error.

void msgbox_error(const char *text);
void msgbox_warning(const char *text);
void display_win32_alert(const char *text, int fatal);
