#include "main/titles.h"

// The title screens come with the front end; until then start-up shows none.
void show_titles() {}
void show_order_form() {}
