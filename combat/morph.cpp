#include "combat/morph.h"

#include "util/console.h"
#include "world/object.h"

void do_morph_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_morph_frame %d\n", objnum_of(obj));
}

// Stand-in until morphing robots are built.
void init_morphs() {}

// stand-in until the morphing robots are built
void draw_morph_object(object *) {}
