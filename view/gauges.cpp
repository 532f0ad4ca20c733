#include "view/gauges.h"

int Color_0_31_0 = -1;
