#pragma once
// The program entry: start-up in its fixed order, the main loop of event passes, shut-down.
#include "platform/event.h"
#include "util/version.h"

// 1 while the program closes its windows one by one.
extern int Quitting;

int SDL_main(int argc, char **argv);
int standard_handler(const event_record *event);
void arch_init();
// The sound part of it: the back end the options choose, opened unless "-nosound".
void arch_init_sound();
// Repeats the event pass while a visible window exists; LeaveEvents lands here.
void main_loop();
void arch_close();

// The game window's way back to the main loop: abandons every nested event loop that is running
// and resumes the main loop (the safe form of a jump over C++ frames).
struct leave_events {};
[[noreturn]] void LeaveEvents();
