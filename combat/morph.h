#pragma once
// Robots morphing in: the frame comes with the morphing work; until then it is logged.
struct object;

void do_morph_frame(object *obj);

// Stand-in until morphing robots are built.
void init_morphs();

// stand-in until the morphing robots are built: draws nothing.
void draw_morph_object(object *obj);
