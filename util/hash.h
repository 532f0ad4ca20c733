#pragma once
// String-keyed hash table with open addressing, through which the bitmap and sound archives find
// their entries by name. Keys are lower-cased in place and borrowed, not copied: a key must live
// as long as the table, lower-cased. The first value stored for a key stays.

struct hashtable {
	int bitsize;     // size is 1 << bitsize
	int and_mask;    // size - 1
	int size;        // 2 to 4096
	int nitems;      // entries stored
	const char **key;  // size borrowed keys, null for an empty slot
	int *value;        // size values
};

// Size becomes the smallest power of two from 2 to 4096 not below `size`; more is fatal, as is
// running out of memory. Returns 0.
int hashtable_init(hashtable *ht, int size);
void hashtable_free(hashtable *ht);
// Lower-cases `key` in place and stores it with its value unless the key is already there.
// A full table is fatal.
void hashtable_insert(hashtable *ht, char *key, int value);
// Lower-cases `key` in place; the value stored for it, or -1.
int hashtable_search(hashtable *ht, char *key);
