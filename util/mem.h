#pragma once
// Memory tracking: blocks allocated through mem_malloc are counted, and at exit the report
// names what was not freed. The program's own allocations do not go through it.
#include <cstddef>

void mem_init();
void *mem_malloc(std::size_t size, const char *var, const char *file, int line, int fill_zero);
void mem_free(void *block);
void mem_display_blocks();
void mem_validate_heap();
void mem_print_all();
// Bytes currently allocated through the tracker.
int mem_bytes_allocated();

#define MALLOC(size, var) mem_malloc((size), #var, __FILE__, __LINE__, 0)
#define CALLOC(size, var) mem_malloc((size), #var, __FILE__, __LINE__, 1)
