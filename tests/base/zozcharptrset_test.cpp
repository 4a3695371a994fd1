/*
 * Checks a sorted table that maps text keys to 64-bit values and ignores case when ordering and
 * finding them. Add inserts at the sorted position, so indexes shift as keys come and go. Lookups
 * by key report absence through an index of -1, because 0 is also a legal value. The set copies
 * its keys and takes room in whole blocks, which Clear and the destructor give back through the
 * allocation hooks.
 */
#include "zudavi/base/zozcharptrset.h"

#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"

using zudavi::ZozCharPtrSet;

namespace {
std::string KeyAt(ZozCharPtrSet& set, int index)
{
    // GetFromIndex leaves the pointer alone when the index is out of range, so it stays null and
    // the helper avoids building a string from it.
    const char* key = nullptr;
    set.GetFromIndex(index, &key);
    return key ? key : "<null>";
}
} // namespace

TEST(ZozCharPtrSet, OrdersAndFindsKeysWithoutRegardToCase)
{
    ZozCharPtrSet set(20);
    set.Add("Beta", 2);
    set.Add("alpha", 1);
    set.Add("Gamma", 3);
    ASSERT_EQ(set.GetCount(), 3);
    EXPECT_EQ(KeyAt(set, 0), "alpha");
    EXPECT_EQ(KeyAt(set, 1), "Beta");
    EXPECT_EQ(KeyAt(set, 2), "Gamma");

    struct Case
    {
        const char* key;
        uint64_t value;
        int index;
    };
    const Case kCases[] = {
        {"ALPHA", 1, 0}, {"beta", 2, 1}, {"gAmMa", 3, 2}, {"delta", 0, -1}, {"", 0, -1}, {"alph", 0, -1},
    };
    for (const Case& c : kCases) {
        // Starts at a value no row expects, so a lookup that fails to write the index is noticed.
        int index = 99;
        EXPECT_EQ(set.Get(c.key, &index), c.value) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
        const ZozCharPtrSet::Entry* entry = set.FindEqual(c.key);
        EXPECT_EQ(entry ? entry->mValue : 0, c.value) << c.key;
    }
}

TEST(ZozCharPtrSet, IndexAccessIsCheckedExceptTheSubscript)
{
    ZozCharPtrSet set;
    set.Add("one", 1);
    set.Add("two", 2);
    const char* key = "untouched";
    EXPECT_EQ(set.GetFromIndex(-1, &key), 0u);
    EXPECT_EQ(set.GetFromIndex(2, &key), 0u);
    EXPECT_STREQ(key, "untouched");
    EXPECT_EQ(set.GetFromIndex(1), 2u);
    // The subscript gives write access to the stored value without a range check; the caller must
    // keep the index within 0 to GetCount() - 1.
    set[1] = 22;
    EXPECT_EQ(set.Get("TWO"), 22u);
}

TEST(ZozCharPtrSet, EqualKeysAreKeptAndTheNewOneGoesFirst)
{
    ZozCharPtrSet set;
    set.Add("key", 1);
    set.Add("KEY", 2);
    // Sorts in front of both equal keys and moves them to 1 and 2, where their relative order must
    // be unchanged.
    set.Add("a", 0);
    ASSERT_EQ(set.GetCount(), 3);
    EXPECT_EQ(KeyAt(set, 1), "KEY");
    EXPECT_EQ(set.GetFromIndex(1), 2u);
    EXPECT_EQ(KeyAt(set, 2), "key");
}

TEST(ZozCharPtrSet, GrowsByWholeBlocks)
{
    ZozCharPtrSet set(20);
    EXPECT_EQ(set.GetCapacity(), 0);
    for (int i = 0; i < 21; ++i) {
        // The two-digit padding makes text order match numeric order, so index i holds value i;
        // unpadded, "k10" would come before "k2".
        const char key[] = {'k', char('0' + i / 10), char('0' + i % 10), '\0'};
        set.Add(key, uint64_t(i));
        // Nothing is reserved until the first Add, and the 21st key is the one that brings in the
        // second block of 20.
        EXPECT_EQ(set.GetCapacity(), i < 20 ? 20 : 40) << i;
    }
    EXPECT_EQ(set.GetCount(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(set.GetFromIndex(i), uint64_t(i));
    // Removal does not give room back.
    set.RemoveFromIndex(0);
    EXPECT_EQ(set.GetCapacity(), 40);
    EXPECT_EQ(KeyAt(set, 0), "k01");
}

TEST(ZozCharPtrSet, NonPositiveBlockSizeStillMakesRoom)
{
    ZozCharPtrSet set(0);
    set.Add("b", 2);
    set.Add("a", 1);
    // With a block size of 0 each Add still has to gain one slot, giving 2 after two keys.
    EXPECT_EQ(set.GetCapacity(), 2);
    EXPECT_EQ(set.Get("A"), 1u);
}

TEST(ZozCharPtrSet, RemoveByKeyAndIndex)
{
    ZozCharPtrSet set;
    set.Add("zero", 0);
    set.Add("one", 1);
    set.Add("two", 2);
    EXPECT_TRUE(set.Remove("ZERO")); // a value of 0 does not mean absent
    EXPECT_FALSE(set.Remove("zero"));
    EXPECT_FALSE(set.Remove("three"));
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(KeyAt(set, 0), "one");
    // The later entries move down one place, so "two" is now at index 0.
    set.RemoveFromIndex(0);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(KeyAt(set, 0), "two");
    int index = 0;
    EXPECT_EQ(set.Get("one", &index), 0u);
    EXPECT_EQ(index, -1);
}

TEST(ZozCharPtrSet, NullKeyIsRefused)
{
    ZozCharPtrSet set;
    EXPECT_FALSE(set.Add(nullptr, 1));
    EXPECT_EQ(set.GetCount(), 0);
    set.Add("a", 1);
    int index = 0;
    EXPECT_EQ(set.Get(nullptr, &index), 0u);
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(set.Remove(nullptr));
    EXPECT_EQ(set.FindEqual(nullptr), nullptr);
}

TEST(ZozCharPtrSet, OwnsPrivateKeyCopies)
{
    zudavi_test::ScopedCountingAllocator hooks;
    {
        ZozCharPtrSet set;
        char key[] = "mesh";
        set.Add(key, 7);
        // Overwrites the caller's buffer with text of the same length; the set must still find the
        // old key.
        std::strcpy(key, "xxxx");
        EXPECT_EQ(set.Get("MESH"), 7u);
        EXPECT_EQ(set.Get("xxxx"), 0u);
        set.Add("light", 8);
        set.Sort(); // already in order: nothing moves
        EXPECT_EQ(KeyAt(set, 0), "light");
        set.Clear();
        EXPECT_EQ(set.GetCount(), 0);
        EXPECT_EQ(set.GetCapacity(), 0);
        // Clear must free both the key copies and the entry array while the set itself is still
        // alive.
        EXPECT_EQ(hooks.Live(), 0);
        set.Add("camera", 9); // usable again after Clear
        EXPECT_EQ(set.Get("Camera"), 9u);
    }
    EXPECT_EQ(hooks.Live(), 0);
}
