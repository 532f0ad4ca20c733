#include "view/game_frame.h"

uint8_t RenderingType = 0;
uint8_t DemoDoingLeft = 0, DemoDoingRight = 0;
