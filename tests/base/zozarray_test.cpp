/*
 * Checks the contents, capacity and allocations of ZozArray, a growable array that is a single
 * pointer to its first item, with count and capacity in a header in front of the items. Make fills
 * an array through Add and Items copies it to a vector, so most tests compare plain lists;
 * HeaderOf reaches the header directly. Capacity is checked closely because the ways of growing
 * differ: Add doubles, AddCompact adds one slot, and Resize, Reserve and assignment fit exactly.
 * Tests that count or fail allocations install a ScopedCountingAllocator before they create their
 * arrays.
 */
#include "zudavi/base/zozarray.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

namespace {

// Mirrors the two leading fields of the array's header; order and width must match it, because the
// tests read and write the real header through this type.
struct BlockHeader
{
    int32_t mCount;
    int32_t mCapacity;
};

// The block header sits 16 bytes before the first item.
template <typename T> BlockHeader* HeaderOf(ZozArray<T>& array)
{
    // The array must own a block: an empty one has a null pointer and no header in front of it.
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(array.GetArray()) - 16);
}

// Items go in one by one through Add, so capacity ends at a power of two: 3 items give 4 slots, 5
// give 8. Several tests count on that spare room, or on its absence with 1, 2 or 4 items.
ZozArray<int> Make(std::initializer_list<int> items)
{
    ZozArray<int> array;
    for (int item : items)
        array.Add(item);
    return array;
}

std::vector<int> Items(const ZozArray<int>& array)
{
    // An empty array gives a null range of length 0, hence an empty vector.
    return std::vector<int>(array.GetArray(), array.GetArray() + array.GetCount());
}

} // namespace

TEST(ZozArray, EmptyArrayIsOneNullPointer)
{
    ScopedCountingAllocator hooks;
    ZozArray<int> array;
    static_assert(sizeof(ZozArray<int>) == sizeof(void*));
    EXPECT_EQ(array.GetArray(), nullptr);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    // A negative capacity counts as none, so no block is allocated.
    ZozArray<int> negative(-3);
    EXPECT_EQ(negative.GetArray(), nullptr);
    EXPECT_EQ(hooks.Mallocs(), 0);
}

TEST(ZozArray, GrowthDoublesOrAddsOneWithHeaderInFront)
{
    ZozArray<int> doubling;
    ZozArray<int> compact;
    // Capacity after each of nine additions. Add goes 1, 2, 4, 8, 16 and so moves the block only
    // when it is full; AddCompact has to grow every time.
    const int kDoubling[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    const int kCompact[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(doubling.Add(i * 10), i);
        EXPECT_EQ(compact.AddCompact(i * 10), i);
        EXPECT_EQ(doubling.GetCapacity(), kDoubling[i]) << i;
        EXPECT_EQ(compact.GetCapacity(), kCompact[i]) << i;
    }
    EXPECT_EQ(HeaderOf(doubling)->mCount, 9);
    EXPECT_EQ(HeaderOf(doubling)->mCapacity, 16);
    EXPECT_EQ(HeaderOf(compact)->mCapacity, 9);
    // The items are 16-byte aligned, which a 16-byte header preserves when the block itself is
    // aligned so.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(doubling.GetArray()) % 16, 0u);
    EXPECT_EQ(doubling[8], 80);
    EXPECT_EQ(doubling.GetLast(), 80);
    EXPECT_EQ(compact.GetFirst(), 0);
}

TEST(ZozArray, GrowthPastSigned32BitRangeIsRefused)
{
    // A real block whose header claims a huge full array: refusal must come before any
    // allocation or write, so the small block is never touched past its header.
    ScopedCountingAllocator hooks;
    ZozArray<char> array;
    array.Add('a');
    ZozArray<char> one;
    one.Add('b');
    struct Case
    {
        int32_t count;
        bool everyGrowthRefused;
    };
    // Twice 2^30 is 2^31, one more than a signed 32-bit count can hold. At INT32_MAX even a single
    // extra slot is too many, so the exact-growth calls must refuse as well.
    const Case kCases[] = {
        {int32_t(1) << 30, false}, // doubling 2^30 slots leaves the range; one more slot would not
        {INT32_MAX, true},
    };
    for (const Case& c : kCases) {
        BlockHeader* header = HeaderOf(array);
        header->mCount = header->mCapacity = c.count;
        // Taken after both arrays have their blocks, so any later difference comes from a call
        // that should have been refused.
        int mallocs = hooks.Mallocs();
        EXPECT_EQ(array.Add('x'), -1) << c.count;
        EXPECT_EQ(array.InsertAt(0, 'x'), -1) << c.count;
        if (c.everyGrowthRefused) {
            EXPECT_EQ(array.AddCompact('x'), -1);
            EXPECT_FALSE(array.Grow(1));
            EXPECT_FALSE(array.AddArray(one));
        }
        EXPECT_EQ(header->mCount, c.count);
        EXPECT_EQ(header->mCapacity, c.count);
        EXPECT_EQ(hooks.Mallocs(), mallocs);
    }
    BlockHeader* header = HeaderOf(array);
    // The true sizes go back before an item is read and before the array is destroyed, so nothing
    // works from the forged count.
    header->mCount = header->mCapacity = 1;
    EXPECT_EQ(array[0], 'a');
}

TEST(ZozArray, SizeOverflowRaisesBeforeAllocating)
{
    // One item takes 2^40 bytes, so 2^24 of them need 2^64, which wraps to 0 in a 64-bit size.
    // Unchecked, the request would look tiny and succeed. No Huge is ever created.
    struct Huge
    {
        char mBytes[uint64_t(1) << 40];
    };
    ScopedCountingAllocator hooks;
    EXPECT_THROW(ZozArray<Huge> array(1 << 24), std::bad_alloc);
    ZozArray<Huge> array;
    EXPECT_THROW(array.Reserve(1 << 24), std::bad_alloc);
    EXPECT_THROW(array.Resize(INT32_MAX), std::bad_alloc);
    EXPECT_EQ(array.GetArray(), nullptr);
    EXPECT_EQ(hooks.Mallocs(), 0);
}

TEST(ZozArray, FailedGrowthKeepsTheBlock)
{
    ScopedCountingAllocator hooks;
    ZozArray<int> array = Make({1, 2});
    // Two items fill the block exactly, so the Add below has to allocate and meets the failure.
    // The old pointer, items and capacity must all survive, which means nothing is released before
    // the new block exists.
    int* block = array.GetArray();
    hooks.FailAll(true);
    EXPECT_THROW(array.Add(3), std::bad_alloc);
    EXPECT_THROW(array.Reserve(100), std::bad_alloc);
    hooks.FailAll(false);
    EXPECT_EQ(array.GetArray(), block);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2}));
    EXPECT_EQ(array.GetCapacity(), 2);
}

TEST(ZozArray, InsertAt)
{
    struct Case
    {
        int index;
        int expected;
        std::vector<int> after;
    };
    // An index past the count is clamped to it, and the position actually used is returned, so 10
    // gives 3. Three items leave one spare slot, so these cases shift within the block.
    const Case kCases[] = {
        {10, 3, {1, 2, 3, 9}}, // beyond the end appends
        {3, 3, {1, 2, 3, 9}},  {0, 0, {9, 1, 2, 3}}, {1, 1, {1, 9, 2, 3}}, {-1, -1, {1, 2, 3}}, // refused, unchanged
    };
    for (const Case& c : kCases) {
        ZozArray<int> array = Make({1, 2, 3});
        EXPECT_EQ(array.InsertAt(c.index, 9), c.expected) << c.index;
        EXPECT_EQ(Items(array), c.after) << c.index;
    }
}

TEST(ZozArray, InsertingAnItemOfTheArrayItselfUsesItsValueBeforeTheShift)
{
    ZozArray<int> full = Make({1, 2, 3, 4}); // full: the block moves
    // full[1] may refer into the block being replaced, so its value, 2, must be taken before the
    // old block goes.
    EXPECT_EQ(full.InsertAt(0, full[1]), 0);
    EXPECT_EQ(Items(full), (std::vector<int>{2, 1, 2, 3, 4}));
    ZozArray<int> room = Make({1, 2, 3}); // spare slot: the items shift in place
    // Without the spare slot this would only repeat the case above, where the block moves.
    ASSERT_EQ(room.GetCapacity(), 4);
    EXPECT_EQ(room.InsertAt(0, room[1]), 0);
    EXPECT_EQ(Items(room), (std::vector<int>{2, 1, 2, 3}));
    room.SetAt(1, room[1]);
    EXPECT_EQ(room[1], 1);
}

TEST(ZozArray, CapacityConstructorAndReserveZeroFill)
{
    ZozArray<int> array(4);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(array.GetArray()[i], 0);
    // Asking for less than the present capacity succeeds and changes nothing; zero and negative
    // requests are refused.
    EXPECT_TRUE(array.Reserve(2));
    EXPECT_EQ(array.GetCapacity(), 4);
    EXPECT_FALSE(array.Reserve(0));
    EXPECT_FALSE(array.Reserve(-1));

    ZozArray<int> grown = Make({7, 8, 9});
    grown.RemoveLast(); // slot 2 keeps 9 until Reserve clears from the count on
    EXPECT_TRUE(grown.Reserve(6));
    EXPECT_EQ(grown.GetCapacity(), 6);
    EXPECT_EQ(grown.GetCount(), 2);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(grown.GetArray()[i], 0) << i;
}

TEST(ZozArray, SetAtSetFirstSetLast)
{
    ZozArray<int> array(4);
    array.Add(1);
    // Writing past the count but within the capacity raises the count to 4. The skipped slots 1
    // and 2 read as 0 because the constructor cleared them.
    array.SetAt(3, 5);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 0, 0, 5}));
    // Slot 4 is beyond the capacity: SetAt ignores it and doesn't grow the array, as it ignores
    // -1.
    array.SetAt(4, 6);
    array.SetAt(-1, 6);
    EXPECT_EQ(array.GetCount(), 4);
    array.SetLast(8);
    EXPECT_EQ(array[3], 8);

    ZozArray<int> none;
    none.SetFirst(1);
    none.SetLast(1);
    none.SetAt(0, 1);
    EXPECT_EQ(none.GetArray(), nullptr);
    ZozArray<int> reserved(2);
    reserved.SetLast(3); // count 0: ignored
    EXPECT_EQ(reserved.GetCount(), 0);
    // SetFirst can create the first item when a slot is reserved, while SetLast needs an existing
    // one.
    reserved.SetFirst(3);
    EXPECT_EQ(Items(reserved), (std::vector<int>{3}));
}

TEST(ZozArray, Removal)
{
    ZozArray<int> array = Make({1, 2, 3, 4, 5});
    EXPECT_EQ(array.RemoveAt(1), 2);
    EXPECT_EQ(array.RemoveFirst(), 1);
    EXPECT_EQ(array.RemoveLast(), 5);
    EXPECT_EQ(Items(array), (std::vector<int>{3, 4}));
    // Removing items never gives memory back here: five additions made 8 slots and 8 remain.
    EXPECT_EQ(array.GetCapacity(), 8);
    EXPECT_TRUE(array.RemoveIt(4));
    EXPECT_FALSE(array.RemoveIt(4));

    struct Case
    {
        int start;
        int count;
        std::vector<int> after;
    };
    // A range must lie wholly inside the items or nothing is removed: 3 + 2 = 5 exceeds 4. In the
    // last row start + count would overflow an int, so the bounds check can't rely on that sum.
    const Case kRanges[] = {
        {1, 2, {1, 4}},        {3, 2, {1, 2, 3, 4}}, // past the end: nothing
        {-1, 2, {1, 2, 3, 4}}, {0, 0, {1, 2, 3, 4}}, {0, 4, {}}, {1, INT32_MAX, {1, 2, 3, 4}},
    };
    for (const Case& c : kRanges) {
        ZozArray<int> items = Make({1, 2, 3, 4});
        items.RemoveRange(c.start, c.count);
        EXPECT_EQ(Items(items), c.after) << c.start << "+" << c.count;
    }

    ZozArray<int> many = Make({1, 2, 1, 3, 2});
    // Each listed item removes its first occurrence only: taking out 2 leaves 1, 1, 3, 2, then
    // taking out 1 leaves 1, 3, 2. The 9 isn't found and is skipped.
    many.RemoveArray(Make({2, 1, 9}));
    EXPECT_EQ(Items(many), (std::vector<int>{1, 3, 2}));
}

TEST(ZozArray, ResizeGrowShrinkCompact)
{
    ZozArray<int> array = Make({1, 2});
    EXPECT_TRUE(array.Resize(5));
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(array.GetCapacity(), 5);
    EXPECT_FALSE(array.Resize(-1));
    // Resizing to zero releases the block, so the array is a null pointer again.
    EXPECT_TRUE(array.Resize(0));
    EXPECT_EQ(array.GetArray(), nullptr);

    // Vacated slots keep their bytes and come back.
    ZozArray<int> three = Make({1, 2, 3});
    // With capacity cut to 3, the Resize below matches it and keeps the same block, where the 3
    // still lies in the vacated slot.
    three.Compact();
    ASSERT_EQ(three.GetCapacity(), 3);
    three.RemoveLast();
    EXPECT_TRUE(three.Resize(3));
    EXPECT_EQ(Items(three), (std::vector<int>{1, 2, 3}));

    ZozArray<int> two = Make({1, 2});
    // Shrink takes the number of items to drop, not the new size, and refuses more than there are.
    EXPECT_FALSE(two.Shrink(3));
    EXPECT_FALSE(two.Shrink(-1));
    EXPECT_TRUE(two.Grow(2));
    EXPECT_EQ(Items(two), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_TRUE(two.Shrink(3));
    EXPECT_EQ(Items(two), (std::vector<int>{1}));
    EXPECT_EQ(two.GetCapacity(), 1);
    EXPECT_TRUE(two.Shrink(1));
    EXPECT_EQ(two.GetArray(), nullptr);

    ZozArray<int> spare = Make({1, 2, 3});
    spare.Compact();
    EXPECT_EQ(spare.GetCapacity(), 3);
    ZozArray<int> emptied = Make({1});
    // The array is empty but still has its slot; Compact must free the block rather than keep one
    // of size 0.
    emptied.RemoveLast();
    emptied.Compact();
    EXPECT_EQ(emptied.GetArray(), nullptr);
}

TEST(ZozArray, GrowForOverwriteKeepsTheItemsAndSizesExactly)
{
    ZozArray<int> array = Make({1, 2});
    ASSERT_TRUE(array.GrowForOverwrite(3));
    ASSERT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.GetCapacity(), 5);
    int* items = array.GetArray();
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 2);
    // The new slots have no promised content, so they are written before anything reads them.
    for (int i = 2; i < 5; ++i)
        items[i] = 10 + i;
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 12, 13, 14}));
    // Spare room goes as with Resize; nothing and too much are refused, the array as it was.
    ZozArray<int> roomy = Make({7});
    ASSERT_TRUE(roomy.Reserve(16));
    // One item plus one new slot gives a capacity of 2, though 16 slots were reserved.
    ASSERT_TRUE(roomy.GrowForOverwrite(1));
    EXPECT_EQ(roomy.GetCapacity(), 2);
    EXPECT_EQ(roomy[0], 7);
    EXPECT_FALSE(array.GrowForOverwrite(0));
    EXPECT_FALSE(array.GrowForOverwrite(-1));
    EXPECT_FALSE(array.GrowForOverwrite(INT32_MAX));
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 12, 13, 14}));
    ZozArray<int> empty;
    ASSERT_TRUE(empty.GrowForOverwrite(2));
    EXPECT_EQ(empty.GetCount(), 2);
}

TEST(ZozArray, FindAndFindReverse)
{
    const ZozArray<int> array = Make({5, 7, 5, 9});
    struct Case
    {
        int item;
        int start;
        int find;
        int reverse;
    };
    // Both searches include the start index. For 5 from index 1, Find goes up to 2 and FindReverse
    // down to 0. A start past the end finds nothing going forward, but is clamped to the last item
    // in reverse; -1 finds nothing either way.
    const Case kCases[] = {
        {5, 0, 0, 0},    {5, 1, 2, 0},  {5, 100, -1, 2}, // reverse search starts at the last item
        {5, -1, -1, -1}, {5, 4, -1, 2}, {9, 3, 3, 3},    {8, 0, -1, -1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(array.Find(c.item, c.start), c.find) << c.item << " @" << c.start;
        EXPECT_EQ(array.FindReverse(c.item, c.start), c.reverse) << c.item << " @" << c.start;
    }
    EXPECT_EQ(ZozArray<int>().FindReverse(5), -1);
}

TEST(ZozArray, AssignmentLeavesExactCapacity)
{
    ZozArray<int> source = Make({1, 2, 3});
    ZozArray<int> target = Make({4, 5, 6});
    target.Reserve(8);
    target = source;
    EXPECT_EQ(target.GetCapacity(), 3);
    EXPECT_TRUE(target == source);
    // Changing the copy must not show in the source: the two own separate blocks.
    target[0] = 9;
    EXPECT_EQ(source[0], 1);
    EXPECT_FALSE(target == source);

    // Self-assignment must not free the block before it is copied, or the items would be lost.
    target = target;
    EXPECT_EQ(Items(target), (std::vector<int>{9, 2, 3}));
    target = ZozArray<int>();
    EXPECT_EQ(target.GetArray(), nullptr);
    ZozArray<int> copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.GetArray(), source.GetArray());
}

TEST(ZozArray, AddUniqueAndAddArray)
{
    ZozArray<int> array = Make({1, 2});
    EXPECT_EQ(array.AddUnique(2), 1);
    EXPECT_EQ(array.AddUnique(3), 2);
    EXPECT_TRUE(array.AddArray(Make({4, 5})));
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3, 4, 5}));
    // Appending an array sizes the block to the sum, 3 + 2 = 5, without doubling.
    EXPECT_EQ(array.GetCapacity(), 5);
    EXPECT_TRUE(array.AddArray(array)); // appending itself reads the items from before the growth
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));

    ZozArray<int> unique = Make({1, 2});
    // Duplicates inside the argument are dropped too: the first 3 is appended, so the second is
    // already present.
    unique.AddArrayNoDuplicate(Make({2, 3, 3, 1, 4}));
    EXPECT_EQ(Items(unique), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ZozArray, SortWithComparison)
{
    ZozArray<int> array = Make({4, 1, 3, 2});
    // The comparison follows the qsort convention of negative, zero or positive. Subtracting is
    // fine for these small values, where it can't overflow.
    array.Sort([](const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); });
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3, 4}));
    ZozArray<int> empty;
    // With no items the comparison must not be called, so null is accepted here.
    empty.Sort(nullptr);
}

namespace {
// Counts destructor calls in a static shared by all instances; a test has to reset it before use.
struct Owned
{
    static inline int sDestroyed = 0;
    int mValue;
    explicit Owned(int value) : mValue(value) {}
    ~Owned() { ++sDestroyed; }
};
} // namespace

TEST(ZozArray, ArrayDeleteDestroysEveryItem)
{
    ScopedCountingAllocator hooks;
    Owned::sDestroyed = 0;
    ZozArray<Owned*> array;
    for (int i = 0; i < 3; ++i)
        array.Add(ZozNew<Owned>(i));
    // Destroys the pointed-to objects and then leaves the array without a block, so no dangling
    // pointers remain in it. Live() below can reach 0 only if the array's own block is released
    // too.
    ZozArrayDelete(array);
    EXPECT_EQ(Owned::sDestroyed, 3);
    EXPECT_EQ(array.GetArray(), nullptr);
    EXPECT_EQ(hooks.Live(), 0);
}

#ifndef NDEBUG
// Indexes are a contract checked in debug builds, the sanitizer tree among them.
TEST(ZozArrayDeathTest, IndexOutsideTheItemsAsserts)
{
    ZozArray<int> array;
    EXPECT_DEATH(array[0], "index");
    // Slots 1 to 3 now exist but hold no items: the index check goes by the count, not the
    // capacity. EXPECT_DEATH runs its statement in a child process, so the array here stays
    // unchanged.
    array.Reserve(4);
    array.Add(1);
    EXPECT_DEATH(array[1], "index");
    EXPECT_DEATH(array[-1], "index");
    EXPECT_DEATH(array.RemoveAt(1), "index");
    array.RemoveLast();
    EXPECT_DEATH(array.RemoveLast(), "GetCount");
}
#endif
