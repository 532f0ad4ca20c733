#pragma once
// The main menu, and hiding the menus under a running game.

int DoMenu();
int hide_menus();
void show_menus();
