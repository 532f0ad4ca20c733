#pragma once
// Title pictures and movies at start-up, and the closing picture. Each picture is a full-screen
// window that closes after a second, or earlier on a key or a left click when skipping is
// allowed.

// Set when the intro movie has played.
extern int intro_played;

void show_titles();
// Shows one picture and returns when its window has closed. With archive_only the picture is
// read from the data archives only.
void show_title_screen(const char *filename, int allow_keys, int archive_only);
void show_order_form();
