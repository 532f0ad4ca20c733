#pragma once
// Level paging: what a level can show is paged in at its start.

// Pages in every bitmap the current level needs.
void paging_touch_all();
