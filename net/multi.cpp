#include "net/multi.h"

netgame_info Netgame{};
