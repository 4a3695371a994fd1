/*
 * Checks an array that holds copies of its items and keeps them intact when growth fails. Growth
 * allocates a larger block and copies the items over, so it can fail through a refused allocation,
 * reported as a null result, or through a throwing copy, passed on as an exception. An allocation
 * hook and an element type that throws on demand produce the two failures. After either one, size,
 * capacity and items must be as before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozdynamicarray.h"
#include "zudavi/base/zozstring.h"

using namespace zudavi;

namespace {

// The one request size the hook below turns down; a global because the hook is a plain function
// that receives only the size.
size_t gsRefused = 0;

void* RefuseOneSize(size_t size)
{
    return size == gsRefused ? nullptr : std::malloc(size);
}

// Throws on the copy that makes the count of copies reach the limit.
struct Fragile
{
    static int sCopies;
    static int sLimit;
    static int sLive;
    int mValue;
    explicit Fragile(int value) : mValue(value) { ++sLive; }
    Fragile(const Fragile& other) : mValue(other.mValue)
    {
        // Counting starts at 1, so a limit of 0 never throws. The throw comes before sLive is
        // raised because no destructor runs for an object whose constructor threw.
        if (++sCopies == sLimit)
            throw std::bad_alloc();
        ++sLive;
    }
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --sLive; }
};
int Fragile::sCopies = 0;
int Fragile::sLimit = 0;
int Fragile::sLive = 0;

} // namespace

TEST(ZozDynamicArray, GrowsByHalfItsCapacity)
{
    ZozDynamicArray<ZozString> array;
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_EQ(array.ElementSize(), sizeof(ZozString));
    // Each step adds half the capacity rounded down, but at least 1: 4 becomes 6, 9 becomes 13, 13
    // becomes 19.
    const uint64_t expected[] = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13, 13, 13, 13, 19};
    for (uint64_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        ASSERT_NE(array.PushBack(ZozString(int(i))), nullptr);
        EXPECT_EQ(array.Capacity(), expected[i]) << i;
    }
    for (uint64_t i = 0; i < array.Size(); ++i)
        EXPECT_EQ(array[i], ZozString(int(i)));
    EXPECT_EQ(array.At(array.Size()), nullptr);
}

TEST(ZozDynamicArray, RefusedGrowthKeepsTheItems)
{
    ZozDynamicArray<double> array;
    for (int i = 0; i < 4; ++i)
        array.PushBack(i);
    // The array is full at 4, so the next item asks for 4 + 2 = 6 elements, exactly the refused
    // size.
    gsRefused = 6 * sizeof(double);
    ZozMallocProc previous = ZozGetMallocHandler();
    ZozSetMallocHandler(&RefuseOneSize);
    double* added = array.PushBack(4.0);
    ZozSetMallocHandler(previous);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(array.Size(), 4u);
    EXPECT_EQ(array.Capacity(), 4u);
    EXPECT_EQ(array[3], 3.0);
}

TEST(ZozDynamicArray, ThrowingCopyDuringGrowthLeavesTheArrayWhole)
{
    {
        ZozDynamicArray<Fragile> array;
        for (int i = 0; i < 4; ++i)
            array.PushBack(Fragile(i));
        // Growth to six copies the four old items, then the new one: fail on the third copy of that step.
        Fragile::sCopies = 0;
        Fragile::sLimit = 3;
        EXPECT_THROW(array.PushBack(Fragile(4)), std::bad_alloc);
        Fragile::sLimit = 0;
        EXPECT_EQ(array.Size(), 4u);
        EXPECT_EQ(array.Capacity(), 4u);
        EXPECT_EQ(array[2].mValue, 2);
        // The two copies already made in the new block must have been destroyed, leaving just the
        // four originals.
        EXPECT_EQ(Fragile::sLive, 4);
    }
    EXPECT_EQ(Fragile::sLive, 0);
}

TEST(ZozDynamicArray, RemoveAtAndCopy)
{
    ZozDynamicArray<ZozString> array;
    for (const char* text : {"a", "b", "c"})
        array.PushBack(ZozString(text));
    EXPECT_FALSE(array.RemoveAt(3));
    EXPECT_TRUE(array.RemoveAt(0));
    ASSERT_EQ(array.Size(), 2u);
    EXPECT_EQ(array[0], "b");
    ZozDynamicArray<ZozString> copy(array);
    // Growing the copy must not touch the source, so each array owns its items.
    copy.PushBack(ZozString("d"));
    EXPECT_EQ(array.Size(), 2u);
    array = copy;
    ASSERT_EQ(array.Size(), 3u);
    EXPECT_EQ(array[2], "d");
    array.Clear();
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_TRUE(array.Empty());
}
