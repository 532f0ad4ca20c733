#include "main/text.h"

char *Text_string[N_TEXT_STRINGS];

static char empty_text[] = "";

// The text table is read with the text-table work; until then every entry is empty.
void load_text()
{
	for (char *&t : Text_string)
		t = empty_text;
}

void free_text()
{
	for (char *&t : Text_string)
		t = nullptr;
}
