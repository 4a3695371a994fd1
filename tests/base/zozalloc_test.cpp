/*
 * Checks the allocation functions, whose work goes through replaceable handlers. Most tests
 * install a counting allocator for their scope; it can refuse requests, and its counts show which
 * calls reached the handlers and whether blocks are still live. On refusal the plain forms raise
 * std::bad_alloc and the OrNull forms answer null. Handlers are shared state, so the test that
 * sets one by hand puts the previous one back.
 */
#include "zudavi/base/zozalloc.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

TEST(ZozAlloc, NullHandlerMeansLibraryFunction)
{
    // Setting null is stored as null, not replaced by the default, yet ZozMalloc must still
    // deliver a block.
    ZozMallocProc saved = ZozGetMallocHandler();
    ZozSetMallocHandler(nullptr);
    EXPECT_EQ(ZozGetMallocHandler(), nullptr);
    EXPECT_EQ(ZozGetDefaultMallocHandler(), &std::malloc);
    void* block = ZozMalloc(32);
    EXPECT_NE(block, nullptr);
    ZozFree(block);
    ZozSetMallocHandler(saved);
}

TEST(ZozAlloc, FailingHandlerRaisesBadAlloc)
{
    ScopedCountingAllocator hooks;
    hooks.FailAll(true);
    EXPECT_THROW(ZozMalloc(16), std::bad_alloc);
    EXPECT_THROW(ZozCalloc(2, 8), std::bad_alloc);
    EXPECT_THROW(ZozStrDup("a"), std::bad_alloc);
    EXPECT_THROW(ZozStrDupWC(L"a"), std::bad_alloc);
    // A failed realloc leaves the caller's block untouched and owned.
    hooks.FailAll(false);
    char* block = static_cast<char*>(ZozMalloc(4));
    std::memcpy(block, "abc", 4);
    hooks.FailAll(true);
    EXPECT_THROW(ZozRealloc(block, 64), std::bad_alloc);
    EXPECT_STREQ(block, "abc");
    // The debug variants ignore the handlers.
    void* debug = ZozMallocDebug(16);
    EXPECT_NE(debug, nullptr);
    ZozFreeDebug(debug);
    hooks.FailAll(false);
    ZozFree(block);
}

TEST(ZozAlloc, OrNullFormsAnswerNullInsteadOfRaising)
{
    struct Probe
    {
        int mValue;
        explicit Probe(int value) noexcept : mValue(value) {}
    };
    ScopedCountingAllocator hooks;
    char* block = static_cast<char*>(ZozMallocOrNull(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    hooks.FailAll(true);
    EXPECT_EQ(ZozMallocOrNull(16), nullptr);
    EXPECT_EQ(ZozCallocOrNull(2, 8), nullptr);
    EXPECT_EQ(ZozNewOrNull<Probe>(3), nullptr);
    // A failed realloc keeps the block, as the raising form does.
    EXPECT_EQ(ZozReallocOrNull(block, 64), nullptr);
    EXPECT_STREQ(block, "abc");
    hooks.FailAll(false);
    // Once requests succeed again, the block that survived the refusal can still grow and keeps
    // its text.
    block = static_cast<char*>(ZozReallocOrNull(block, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    Probe* probe = ZozNewOrNull<Probe>(3);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->mValue, 3);
    ZozDelete(probe);
    ZozFree(block);
}

TEST(ZozAlloc, AllocSizeChecksOverflow)
{
    EXPECT_EQ(ZozAllocSize(0, 12345), 0u);
    EXPECT_EQ(ZozAllocSize(3, 8), 24u);
    // 2^32 times 2^32 is 2^64, one more than 64 bits can hold, so it raises. Half of that, 2^63,
    // still fits.
    EXPECT_THROW(ZozAllocSize(uint64_t(1) << 32, uint64_t(1) << 32), std::bad_alloc);
    EXPECT_EQ(ZozAllocSize(uint64_t(1) << 31, uint64_t(1) << 32), uint64_t(1) << 63);
}

TEST(ZozAlloc, StringDuplicates)
{
    ScopedCountingAllocator hooks;
    EXPECT_EQ(ZozStrDup(nullptr), nullptr);
    EXPECT_EQ(ZozStrDupWC(nullptr), nullptr);
    EXPECT_EQ(hooks.Mallocs(), 0);
    char* empty = ZozStrDup("");
    EXPECT_EQ(empty[0], '\0');
    char* text = ZozStrDup("scene");
    EXPECT_STREQ(text, "scene");
    wchar_t* wide = ZozStrDupWC(L"wide");
    EXPECT_STREQ(wide, L"wide");
    // Three allocations for three real strings: the empty one needs a block for its terminator,
    // while the null inputs took none.
    EXPECT_EQ(hooks.Mallocs(), 3);
    ZozFree(empty);
    ZozFree(text);
    ZozFree(wide);
    EXPECT_EQ(hooks.Live(), 0);
}

namespace {
// The value 7 and the name show that a constructor ran; the static counter records destructors.
struct Tracked
{
    int mValue = 7;
    const char* mName;
    static inline int sDestroyed = 0;
    explicit Tracked(const char* name = "default") : mName(name) {}
    ~Tracked() { ++sDestroyed; }
};
} // namespace

TEST(ZozAlloc, NewAndDeleteGoThroughHandlers)
{
    ScopedCountingAllocator hooks;
    Tracked* plain = ZozNew<Tracked>();
    EXPECT_EQ(plain->mValue, 7);
    EXPECT_STREQ(plain->mName, "default");
    Tracked* named = ZozNew<Tracked>("node");
    EXPECT_STREQ(named->mName, "node");
    EXPECT_EQ(hooks.Mallocs(), 2);
    // The counter is static and outlives single tests, so it is cleared right before the deletes.
    // Deleting null must not add to it.
    Tracked::sDestroyed = 0;
    ZozDelete(plain);
    ZozDelete(named);
    ZozDelete<Tracked>(nullptr);
    ZozFree(nullptr);
    EXPECT_EQ(Tracked::sDestroyed, 2);
    EXPECT_EQ(hooks.Live(), 0);
}
