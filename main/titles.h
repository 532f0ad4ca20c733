#pragma once
// Title pictures and movies at start-up, and the closing picture.

void show_titles();
void show_order_form();
