/*
 * Checks a bit set whose storage is counted in bytes and grows on demand. Writing a bit, set or
 * cleared, enlarges the storage to hold it, while reading and searching leave the size alone.
 * Growth for a bit index and an explicit Grow round by different formulas, each with a minimum of
 * 4 bytes, so the exact sizes are pinned in tables. The searches see the whole storage, including
 * bits beyond the highest one written.
 */
#include "zudavi/base/zozbitset.h"

#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"

using zudavi::ZozBitSet;

namespace {
// The answer of a search that finds nothing; it is also accepted as a search argument.
const unsigned int kNone = 0xFFFFFFFFu;
}

TEST(ZozBitSet, GrowthSizeForAByteIndex)
{
    struct Case
    {
        unsigned int byteIndex;
        unsigned int size; // b + ((b + 1) % 4) + 1, at least 4
    };
    const Case kCases[] = {{0, 4}, {1, 4}, {2, 6}, {3, 4}, {4, 6}, {5, 8}, {6, 10}, {7, 8}, {12, 14}, {100, 102}};
    // Both routes must agree on the size. For byte 5, SetBit(47) and a constructor argument of 41
    // both give 5 + 6 % 4 + 1 = 8 bytes.
    for (const Case& c : kCases) {
        ZozBitSet set(0);
        set.SetBit(c.byteIndex * 8 + 7);
        EXPECT_EQ(set.GetSize(), c.size) << c.byteIndex;
        ZozBitSet constructed(c.byteIndex * 8 + 1);
        EXPECT_EQ(constructed.GetSize(), c.size) << c.byteIndex;
    }
}

TEST(ZozBitSet, SetAndUnsetGrowGetDoesNot)
{
    ZozBitSet empty(0);
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_FALSE(empty.GetBit(1000));
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetFirstSetBitIndex(), kNone);
    EXPECT_EQ(empty.GetLastSetBitIndex(), kNone);
    empty.SetAllBits(true); // no storage: nothing to fill
    EXPECT_EQ(empty.GetSize(), 0u);
    empty.SetBit(33);
    EXPECT_EQ(empty.GetSize(), 6u);
    EXPECT_TRUE(empty.GetBit(33));
    EXPECT_FALSE(empty.GetBit(32));

    ZozBitSet one(1);
    EXPECT_EQ(one.GetSize(), 4u);
    one.SetBit(5);
    // Bit 100 lies in byte 12, so the storage grows to 12 + 13 % 4 + 1 = 14 bytes even though the
    // bit is only cleared.
    one.UnsetBit(100);
    EXPECT_EQ(one.GetSize(), 14u);
    EXPECT_TRUE(one.GetBit(5)); // kept across growth
    EXPECT_FALSE(one.GetBit(100));
    for (unsigned int i = 32; i < 14 * 8; ++i)
        ASSERT_FALSE(one.GetBit(i)) << i; // new bytes are zero-filled
    one.UnsetBit(5);
    EXPECT_FALSE(one.GetBit(5));
}

TEST(ZozBitSet, GrowRoundsBytes)
{
    struct Case
    {
        unsigned int bytes;
        unsigned int size; // bytes + bytes % 4, at least 4
    };
    // Sizes are not always multiples of 4: 7 gives 7 + 3 = 10.
    const Case kCases[] = {{0, 4}, {1, 4}, {3, 6}, {4, 4}, {5, 6}, {7, 10}, {8, 8}, {13, 14}};
    for (const Case& c : kCases) {
        ZozBitSet set(0);
        set.Grow(c.bytes);
        EXPECT_EQ(set.GetSize(), c.size) << c.bytes;
    }
    ZozBitSet set(1);
    set.SetAllBits(true);
    set.Grow(16);
    // Only the 4 old bytes were filled, so bit 31 stays the last set one and the 12 added bytes
    // must be zero.
    EXPECT_EQ(set.GetLastSetBitIndex(), 31u);
    set.Grow(1); // shrinks to 4
    EXPECT_EQ(set.GetSize(), 4u);
    EXPECT_EQ(set.GetLastSetBitIndex(), 31u);
}

TEST(ZozBitSet, SearchesForSetBits)
{
    ZozBitSet set(0);
    set.SetBit(3);
    set.SetBit(40);
    struct Case
    {
        const char* what;
        unsigned int result;
        unsigned int expected;
    };
    // Both searches exclude the starting index. Next must not wrap from kNone to 0, and Previous
    // treats kNone as no position although any other index past the end, such as 1000, searches
    // from the end. The results are taken here, before SetAllBits changes the set.
    const Case kCases[] = {
        {"first", set.GetFirstSetBitIndex(), 3},
        {"last", set.GetLastSetBitIndex(), 40},
        {"next after 3", set.GetNextSetBitIndex(3), 40},
        {"next after 0", set.GetNextSetBitIndex(0), 3},
        {"next after 40", set.GetNextSetBitIndex(40), kNone},
        {"next after none", set.GetNextSetBitIndex(kNone), kNone},
        {"next far beyond", set.GetNextSetBitIndex(5000), kNone},
        {"previous before 40", set.GetPreviousSetBitIndex(40), 3},
        {"previous before 41", set.GetPreviousSetBitIndex(41), 40},
        {"previous before 3", set.GetPreviousSetBitIndex(3), kNone},
        {"previous before 0", set.GetPreviousSetBitIndex(0), kNone},
        {"previous before none", set.GetPreviousSetBitIndex(kNone), kNone},
        {"previous before far beyond", set.GetPreviousSetBitIndex(1000), 40},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    set.SetAllBits(true);
    EXPECT_EQ(set.GetFirstSetBitIndex(), 0u);
    // Bit 40 is in byte 5, which made the storage 8 bytes, so the fill reaches bit 63.
    EXPECT_EQ(set.GetLastSetBitIndex(), set.GetSize() * 8 - 1);
    set.SetAllBits(false);
    EXPECT_EQ(set.GetFirstSetBitIndex(), kNone);
    EXPECT_EQ(set.GetLastSetBitIndex(), kNone);
}

TEST(ZozBitSet, StorageComesFromTheHooks)
{
    zudavi_test::ScopedCountingAllocator hooks;
    {
        ZozBitSet set(8);
        // Bit 200 needs byte 25 and forces a reallocation, so the replaced block must be released
        // as well as the final one. The inner scope destroys the set before the count is read.
        set.SetBit(200);
    }
    EXPECT_EQ(hooks.Live(), 0);
}
