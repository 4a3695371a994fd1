/*
 * Pins down how ZozBlob copies share a buffer, by comparing addresses and counting allocations.
 * Copies point at one buffer until one of them is modified or reassigned. Where a test counts, the
 * counter is declared before the blobs, so they are released while it still counts.
 */
#include "zudavi/objects/zozblob.h"

#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

TEST(ZozBlob, CopiesShareOneBufferUntilModified)
{
    ScopedCountingAllocator counter;
    {
        // The inner scope ends before the last check, so a live count of 0 covers the destructors
        // too.
        ZozBlob first("abc", 3);
        EXPECT_EQ(counter.Mallocs(), 2); // buffer and count
        ZozBlob second(first);
        ZozBlob third;
        third = second;
        EXPECT_EQ(counter.Mallocs(), 2);
        EXPECT_EQ(second.Access(), first.Access());
        EXPECT_EQ(third.Access(), first.Access());

        char* bytes = static_cast<char*>(second.Modify());
        EXPECT_EQ(counter.Mallocs(), 4); // the detached copy
        ASSERT_NE(bytes, first.Access());
        bytes[0] = 'X';
        EXPECT_EQ(std::memcmp(first.Access(), "abc", 3), 0);
        EXPECT_EQ(std::memcmp(third.Access(), "abc", 3), 0);
        EXPECT_NE(first, second);

        // first and third still share; once third goes, first owns its buffer alone and Modify copies nothing.
        third.Clear();
        // Clear gave up a share without freeing: first and second keep a buffer and a count each,
        // 2 + 2 = 4.
        EXPECT_EQ(counter.Live(), 4);
        const void* own = first.Access();
        EXPECT_EQ(first.Modify(), own);
        EXPECT_EQ(second.Modify(), bytes);
        EXPECT_EQ(counter.Mallocs(), 4);
    }
    EXPECT_EQ(counter.Live(), 0);
}

TEST(ZozBlob, ReleaseFreesWithTheLastHolder)
{
    ScopedCountingAllocator counter;
    ZozBlob* first = new ZozBlob("abcd", 4);
    ZozBlob second(*first);
    delete first;
    EXPECT_EQ(counter.Frees(), 0);
    EXPECT_EQ(std::memcmp(second.Access(), "abcd", 4), 0);
    second = second; // self-assignment keeps the buffer
    EXPECT_EQ(second.Size(), 4);
    second.Assign("xy", 2);
    EXPECT_EQ(counter.Live(), 2);
    EXPECT_EQ(std::memcmp(second.Access(), "xy", 2), 0);
    second.Clear();
    EXPECT_EQ(counter.Live(), 0);
    EXPECT_EQ(second.Access(), nullptr);
    EXPECT_EQ(second.Size(), 0);
    EXPECT_EQ(second.Modify(), nullptr);
}

TEST(ZozBlob, AssignFromItsOwnBytes)
{
    ZozBlob blob("abcdef", 6);
    // The source lies inside the buffer being replaced: three bytes from offset 2 of "abcdef" are
    // "cde". Freeing the old buffer before copying would read dead memory.
    blob.Assign(static_cast<const char*>(blob.Access()) + 2, 3);
    ASSERT_EQ(blob.Size(), 3);
    EXPECT_EQ(std::memcmp(blob.Access(), "cde", 3), 0);
}

TEST(ZozBlob, EmptyAndEquality)
{
    ScopedCountingAllocator counter;
    // A size of zero or less gives an empty blob without an allocation, even when a data pointer
    // is passed.
    EXPECT_EQ(ZozBlob(0).Size(), 0);
    EXPECT_EQ(ZozBlob(-3).Access(), nullptr);
    EXPECT_EQ(ZozBlob("abc", 0).Size(), 0);
    EXPECT_EQ(counter.Mallocs(), 0);
    EXPECT_EQ(ZozBlob(), ZozBlob("x", 0));
    EXPECT_NE(ZozBlob("ab", 2), ZozBlob("abc", 3));
    EXPECT_EQ(ZozBlob("abc", 3), ZozBlob("abc", 3));
    EXPECT_NE(ZozBlob("abc", 3), ZozBlob("abd", 3));
    ZozBlob sized(5);
    EXPECT_EQ(sized.Size(), 5);
    EXPECT_NE(sized.Access(), nullptr);
}

TEST(ZozBlob, FailedAllocationLeavesTheBlobAsItWas)
{
    ScopedCountingAllocator counter;
    ZozBlob first("abc", 3);
    ZozBlob second(first);
    counter.FailAll(true);
    // Both calls have to allocate before they let go of the shared buffer, so that a throw leaves
    // second still sharing with first.
    EXPECT_THROW(second.Modify(), std::bad_alloc);
    EXPECT_THROW(second.Assign("xyz", 3), std::bad_alloc);
    counter.FailAll(false);
    EXPECT_EQ(second.Access(), first.Access());
    // Had a failed call lowered the share count, this would free the bytes second still holds.
    first.Clear();
    EXPECT_EQ(std::memcmp(second.Access(), "abc", 3), 0);
}
