#pragma once
// The game fonts, chosen by screen size.

void gamefont_init();
void gamefont_close();
