#pragma once
// The console window: Shift+Esc slides the newest log lines down over the screen.

void con_showup();
