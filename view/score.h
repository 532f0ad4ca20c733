#pragma once
// The score's rules are combat's; this name stays for the callers not yet pointed there.
#include "combat/score.h"
