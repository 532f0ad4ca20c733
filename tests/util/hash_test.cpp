/*
 * Checks the table that maps names to numbers: its size limits, case-insensitive lookup,
 * collisions and behaviour when full. The table changes the caller's strings to lower case and
 * keeps pointers to them, so the tests use writable buffers that live as long as the table.
 */
#include "util/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fatal.h"

namespace {

TEST(HashTable, SizeIsTheNextPowerOfTwoFromTwoTo4096)
{
	// Sizes are rounded up to a power of two so that and_mask can be size - 1: a wish for 3 gives
	// size 4, mask 3 and bitsize 2.
	const std::pair<int, int> rows[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}, {4096, 4096}};
	for (auto [wanted, size] : rows) {
		hashtable ht;
		EXPECT_EQ(hashtable_init(&ht, wanted), 0);
		EXPECT_EQ(ht.size, size) << wanted;
		EXPECT_EQ(ht.and_mask, size - 1);
		EXPECT_EQ(1 << ht.bitsize, size);
		EXPECT_EQ(ht.nitems, 0);
		hashtable_free(&ht);
		EXPECT_EQ(ht.size, 0);
	}
	hashtable ht;
	// 4097 would need 8192 slots, above the largest size of 4096, so the size stays 0 and that is
	// fatal.
	EXPECT_EQ(fatal_message_of([&] { hashtable_init(&ht, 4097); }), "Error: Hashtable has size of 0");
}

TEST(HashTable, FirstValueForAKeyStaysAndLookupsIgnoreCase)
{
	hashtable ht;
	hashtable_init(&ht, 16);
	char first[] = "Door01.BBM", again[] = "DOOR01.bbm", probe[] = "dOoR01.BbM", other[] = "door02.bbm";
	hashtable_insert(&ht, first, 7);
	EXPECT_STREQ(first, "door01.bbm");  // lower-cased in the caller's buffer
	hashtable_insert(&ht, again, 9);
	// The second insert differs in case alone and counts as the same key; its 9 is dropped and 7
	// remains.
	EXPECT_EQ(ht.nitems, 1);
	EXPECT_EQ(hashtable_search(&ht, probe), 7);
	EXPECT_STREQ(probe, "door01.bbm");
	EXPECT_EQ(hashtable_search(&ht, other), -1);
	hashtable_free(&ht);
}

TEST(HashTable, KeysAreBorrowedNotCopied)
{
	hashtable ht;
	hashtable_init(&ht, 4);
	char key[] = "robot.pof";
	hashtable_insert(&ht, key, 3);
	// Compares pointers, not text: the table must hold the address of `key` itself.
	EXPECT_NE(std::find(ht.key, ht.key + ht.size, static_cast<const char *>(key)), ht.key + ht.size);
	hashtable_free(&ht);
}

TEST(HashTable, ManyKeysAreAllFoundAfterCollisions)
{
	hashtable ht;
	// 600 is rounded up to 1024 slots, so 1000 keys leave 24 free and collisions are certain to be
	// common.
	hashtable_init(&ht, 600);
	std::vector<std::string> keys;
	for (int i = 0; i < 1000; ++i)
		keys.push_back("bitmap" + std::to_string(i) + "#" + std::to_string(i % 13));
	// Inserting starts once the vector is complete. Growing it later would move the strings and
	// leave the table with dead pointers.
	for (std::size_t i = 0; i < keys.size(); ++i)
		hashtable_insert(&ht, keys[i].data(), static_cast<int>(i));
	EXPECT_EQ(ht.nitems, 1000);
	for (std::size_t i = 0; i < keys.size(); ++i) {
		std::string probe = keys[i];
		probe[0] = 'B';
		EXPECT_EQ(hashtable_search(&ht, probe.data()), static_cast<int>(i)) << keys[i];
	}
	hashtable_free(&ht);
}

TEST(HashTable, FullTableRefusesANewKeyButStillAnswers)
{
	hashtable ht;
	hashtable_init(&ht, 2);
	char a[] = "a", b[] = "b", c[] = "c", b2[] = "B";
	hashtable_insert(&ht, a, 1);
	hashtable_insert(&ht, b, 2);
	hashtable_insert(&ht, b2, 3);  // already there: no slot needed
	// With no empty slot left to stop at, the search must still end and report -1.
	EXPECT_EQ(hashtable_search(&ht, c), -1);
	EXPECT_EQ(hashtable_search(&ht, b2), 2);
	EXPECT_EQ(fatal_message_of([&] { hashtable_insert(&ht, c, 3); }), "Error: Out of hash slots\n");
	hashtable_free(&ht);
}

} // namespace
