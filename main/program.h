#pragma once
// The program entry: start-up in its fixed order, the main loop of event passes, shut-down.
#include "platform/event.h"
#include "util/version.h"

// Fills every hook table through which a layer asks a higher one (the network's answers, the
// demo events, the HUD message queue, the object sounds under the sound back ends, the game's
// screen under movies and menus, the way back to the main loop, what a palette change and a
// level's paging ask of the layers above, the pilot files); start-up does it first, and so does
// any run of the world outside the program.
void install_layer_hooks();

int SDL_main(int argc, char **argv);
int standard_handler(const event_record *event);
void arch_init();
// The sound part of it: the back end the options choose, opened unless "-nosound".
void arch_init_sound();
// Repeats the event pass while a visible window exists; LeaveEvents lands here.
void main_loop();
// Shut-down's first steps: shows the windows a game hid and closes the front window until none
// is left (or one refuses).
void close_windows_at_shut_down();
void arch_close();
// The pilot named with "-pilot" is read when its file exists; otherwise (and when it cannot be
// read) the pilot's settings take a new pilot's defaults.
void select_pilot_from_args();

// The game window's way back to the main loop: abandons every nested event loop that is running
// and resumes the main loop (the safe form of a jump over C++ frames). Outside the main loop
// (start-up, shut-down) it abandons the loops of the step that is running, and the program goes
// on with the next step.
struct leave_events {};
[[noreturn]] void LeaveEvents();
