/*
 * Holds the one shared control record, all zero at program start.
 */
#include "world/controls.h"

control_info Controls;
