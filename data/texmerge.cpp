#include "data/texmerge.h"

// Texture merging comes with the texture-merge work.
int texmerge_init(int)
{
	return 1;
}
void texmerge_close() {}
void texmerge_flush() {}
