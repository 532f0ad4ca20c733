/*
 * Keeps keys and values in two parallel arrays whose length is a power of two, so masking a hash
 * gives a slot. Insert and search must probe alike: upwards from the hashed slot, wrapping at the
 * end, until the key or an empty slot turns up. Entries are not removed singly, which is why an
 * empty slot proves a key absent.
 */
#include "util/hash.h"

#include <cstdlib>
#include <cstring>

#include "util/error.h"
#include "util/strutil.h"

int hashtable_init(hashtable *ht, int size)
{
	*ht = hashtable{};
	int bits = 1;
	// A size of 100 gives 7 bits and 128 slots; 4097 runs on to 13 bits and is refused.
	while (bits <= 12 && (1 << bits) < size)
		++bits;
	if (bits > 12)
		Error("Hashtable has size of 0");
	ht->bitsize = bits;
	ht->size = 1 << bits;
	ht->and_mask = ht->size - 1;
	ht->key = static_cast<const char **>(std::calloc(static_cast<std::size_t>(ht->size), sizeof(const char *)));
	if (!ht->key)
		Error("Not enough memory to create a hash table of size %d", ht->size);
	ht->value = static_cast<int *>(std::calloc(static_cast<std::size_t>(ht->size), sizeof(int)));
	if (!ht->value) {
		std::free(ht->key);
		ht->key = nullptr;
		Error("Not enough memory to create a hash table of size %d\n", ht->size);
	}
	return 0;
}

// The size of 0 makes a later search return -1 without touching the null arrays.
void hashtable_free(hashtable *ht)
{
	std::free(ht->key);
	std::free(ht->value);
	ht->key = nullptr;
	ht->value = nullptr;
	ht->size = 0;
	ht->nitems = 0;
}

static unsigned hashtable_getkey(const char *key)
{
	unsigned k = 0;
	// "ab" gives 97 ^ (98 << 1) = 165, which in 128 slots starts the probe at 37.
	for (unsigned i = 0; key[i]; ++i)
		k ^= static_cast<unsigned>(static_cast<unsigned char>(key[i])) << (i % 32);
	return k;
}

// Both keys of every comparison are lower-cased: the probes compare them as they are.
void hashtable_insert(hashtable *ht, char *key, int value)
{
	d_strlwr(key);
	unsigned k = hashtable_getkey(key);
	for (int i = 0; i < ht->size; ++i) {
		unsigned j = (k + static_cast<unsigned>(i)) & static_cast<unsigned>(ht->and_mask);
		if (!ht->key[j]) {
			ht->key[j] = key;
			ht->value[j] = value;
			++ht->nitems;
			return;
		}
		if (!std::strcmp(key, ht->key[j]))
			return;
	}
	Error("Out of hash slots\n");
}

int hashtable_search(hashtable *ht, char *key)
{
	d_strlwr(key);
	unsigned k = hashtable_getkey(key);
	for (int i = 0; i < ht->size; ++i) {
		unsigned j = (k + static_cast<unsigned>(i)) & static_cast<unsigned>(ht->and_mask);
		if (!ht->key[j])
			return -1;
		if (!std::strcmp(key, ht->key[j]))
			return ht->value[j];
	}
	return -1;
}
