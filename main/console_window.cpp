#include "main/console_window.h"

// The console is drawn with the game fonts; it opens once they exist.
void con_showup() {}
