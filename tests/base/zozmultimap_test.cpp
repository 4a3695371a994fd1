/*
 * Checks a map from 64-bit keys to 64-bit values that allows repeated keys and keeps its entries
 * sorted by unsigned key. Most tests add a few pairs and then read everything back by index, so
 * order and content are compared together. Lookups report a missing key as value 0 and index -1,
 * and storage grows in steps of the block size given at construction. The last test also counts
 * allocations to show that copies share no storage.
 */
#include "zudavi/base/zozmultimap.h"

#include <gtest/gtest.h>
#include <vector>

#include "tests/support/alloc_hooks.h"

using zudavi::ZozMultiMap;

namespace {
typedef std::vector<std::pair<uint64_t, uint64_t>> Pairs;

Pairs Contents(ZozMultiMap& map)
{
    Pairs pairs;
    for (int i = 0; i < map.GetCount(); ++i) {
        uint64_t key = 0;
        uint64_t value = map.GetFromIndex(i, &key);
        pairs.emplace_back(key, value);
    }
    return pairs;
}
} // namespace

TEST(ZozMultiMap, KeepsKeysInOrder)
{
    ZozMultiMap map(4);
    EXPECT_TRUE(map.Add(5, 100));
    EXPECT_TRUE(map.Add(3, 200));
    EXPECT_TRUE(map.Add(9, 300)); // appended past every key: marked for a re-sort
    // Starts at a value that is neither a valid index nor -1, so the checks prove that Get writes
    // it.
    int index = -5;
    EXPECT_EQ(map.Get(9, &index), 300u);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Contents(map), (Pairs{{3, 200}, {5, 100}, {9, 300}}));
    EXPECT_EQ(map.Get(4, &index), 0u);
    EXPECT_EQ(index, -1);
    // Keys compare as unsigned numbers.
    map.Add(~uint64_t(0), 1);
    map.Add(0, 2);
    EXPECT_EQ(Contents(map).front().first, 0u);
    EXPECT_EQ(Contents(map).back().first, ~uint64_t(0));
}

TEST(ZozMultiMap, EmptyMapAnswersAbsent)
{
    ZozMultiMap map(8);
    int index = 3;
    EXPECT_EQ(map.Get(1, &index), 0u);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(map.FindEqual(1), nullptr);
    EXPECT_FALSE(map.Remove(1));
    EXPECT_FALSE(map.RemoveItem(1));
    EXPECT_FALSE(map.SetItem(1, 2));
    EXPECT_FALSE(map.RemoveFromIndex(0));
    map.Swap();
    map.Sort();
    EXPECT_EQ(map.GetCount(), 0);
}

TEST(ZozMultiMap, BlockSizeBelowOneActsAsOne)
{
    for (int blockSize : {0, -3}) {
        ZozMultiMap map(blockSize);
        for (int i = 1; i <= 3; ++i) {
            // With a step of one, the capacity follows the count exactly. A step of 0 or less
            // would never make room.
            map.Add(uint64_t(i), 0);
            EXPECT_EQ(map.GetCapacity(), i) << blockSize;
        }
    }
    ZozMultiMap map(10);
    for (int i = 0; i < 11; ++i)
        map.Add(uint64_t(i), 0);
    // The eleventh entry exceeds the first block of 10, so a second block is added.
    EXPECT_EQ(map.GetCapacity(), 20);
}

TEST(ZozMultiMap, RepeatedKeysAndValues)
{
    ZozMultiMap map(2);
    map.Add(1, 7);
    map.Add(2, 8);
    map.Add(2, 8);
    map.Add(2, 9);
    map.Add(3, 7);
    map.Add(4, 7);
    EXPECT_TRUE(map.Remove(2)); // one of the three
    EXPECT_EQ(map.GetCount(), 5);
    // Remove goes by key and takes one entry, while RemoveItem goes by value and takes every
    // match, here under keys 1, 3 and 4. Two entries with key 2 remain.
    EXPECT_TRUE(map.RemoveItem(7)); // all three
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_FALSE(map.RemoveItem(7));
    for (const auto& pair : Contents(map))
        EXPECT_EQ(pair.first, 2u);
}

TEST(ZozMultiMap, IndexOperationsAreChecked)
{
    ZozMultiMap map(4);
    map.Add(10, 1);
    map.Add(20, 2);
    uint64_t key = 123;
    EXPECT_EQ(map.GetFromIndex(-1, &key), 0u);
    EXPECT_EQ(map.GetFromIndex(2, &key), 0u);
    // A failed lookup leaves the caller's key variable as it was.
    EXPECT_EQ(key, 123u);
    EXPECT_FALSE(map.RemoveFromIndex(-1));
    EXPECT_FALSE(map.RemoveFromIndex(2));
    EXPECT_TRUE(map.RemoveFromIndex(0));
    EXPECT_EQ(Contents(map), (Pairs{{20, 2}}));
    EXPECT_TRUE(map.SetItem(20, 5));
    EXPECT_FALSE(map.SetItem(10, 5));
    EXPECT_EQ(map.FindEqual(20)->mValue, 5u);
}

TEST(ZozMultiMap, SwapKeysByFormerValues)
{
    ZozMultiMap map(4);
    map.Add(1, 20);
    map.Add(2, 10);
    map.Swap();
    // The pairs become (20, 1) and (10, 2), which are out of order, so they must be sorted again
    // before a lookup by the new keys works.
    EXPECT_EQ(Contents(map), (Pairs{{10, 2}, {20, 1}}));
    EXPECT_EQ(map.Get(20), 1u);
}

TEST(ZozMultiMap, CopiesAreIndependent)
{
    zudavi_test::ScopedCountingAllocator hooks;
    {
        ZozMultiMap source(3);
        for (uint64_t i = 0; i < 4; ++i)
            source.Add(i, i * 10);
        ZozMultiMap copy(source);
        // Four entries with a step of 3 need two blocks, and the copy takes over that capacity.
        EXPECT_EQ(copy.GetCapacity(), 6);
        EXPECT_EQ(Contents(copy), Contents(source));
        copy.SetItem(1, 99);
        EXPECT_EQ(source.Get(1), 10u);

        ZozMultiMap assigned(50);
        assigned.Add(77, 7);
        assigned = source;
        // Assignment replaces the old step of 50 and its capacity with those of the source.
        EXPECT_EQ(assigned.GetCapacity(), 6);
        EXPECT_EQ(Contents(assigned), Contents(source));
        ZozMultiMap& alias = assigned;
        // Self-assignment must keep the entries; freeing the old storage before copying would lose
        // them.
        assigned = alias;
        EXPECT_EQ(Contents(assigned), Contents(source));

        ZozMultiMap empty(5);
        assigned = empty;
        EXPECT_EQ(assigned.GetCount(), 0);
        assigned.Add(1, 1); // usable after taking an empty map's state
        // The step of 5 came along with the empty map, so the first Add allocates five places.
        EXPECT_EQ(assigned.GetCapacity(), 5);
        source.Clear();
        EXPECT_EQ(source.GetCount(), 0);
        // Clear gives up the storage as well as the entries.
        EXPECT_EQ(source.GetCapacity(), 0);
    }
    EXPECT_EQ(hooks.Live(), 0);
}
