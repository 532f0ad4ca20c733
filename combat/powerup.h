#pragma once
// Powerups: the frame (the clip's animation, the flare's life) comes with the powerup work; until then it is logged.
struct object;

void do_powerup_frame(object *obj);

// stand-in until the powerup drawing is built: draws nothing.
void draw_powerup(object *obj);

// stand-in until the powerups and hostages are built: each call is logged.
// The local ship picks up the powerup: 1 when it was used.
int do_powerup(object *obj);
// The hostage of that id is rescued.
void hostage_rescue(int hostage_number);

// stand-in until the powerups are built: logged. A network game gets back the powerup a player
// used up (a cloak, an invulnerability ...), somewhere in the mine.
void maybe_drop_net_powerup(int powerup_type);
