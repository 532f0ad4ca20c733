#include "view/render.h"

int Simple_model_threshhold_scale = 50;
