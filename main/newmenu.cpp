#include "main/newmenu.h"

// Menus come with the menu toolkit; until then a message box is left unanswered.
int nm_messagebox(const char *, int, const char *, const char *, const char *)
{
	return -1;
}
void newmenu_free_background() {}
