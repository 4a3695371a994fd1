/*
 * Exercises the block pool by counting what reaches the allocation handlers: how many mallocs a
 * call makes, how many frees follow and whether anything is still live at the end. Each counting
 * allocator is created before the pool and read after an inner scope has destroyed it, so the
 * pool's own storage is included. A second set of handlers refuses a chosen allocation to show
 * what survives a failure. Released blocks come back last in, first out, and blocks the caller
 * keeps or pops must be freed with ZozFree.
 */
#include "zudavi/base/zozmemorypool.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozalloc.h"

using zudavi::ZozMemoryPool;
using zudavi_test::ScopedCountingAllocator;

namespace {
// Hook mallocs made by one call.
template <typename F> int MallocsDuring(const ScopedCountingAllocator& hooks, F&& call)
{
    // The counter runs for the whole life of the hooks, so only the difference belongs to this
    // call.
    int before = hooks.Mallocs();
    call();
    return hooks.Mallocs() - before;
}
} // namespace

TEST(ZozMemoryPool, ResizablePoolReusesReleasedBlocks)
{
    for (bool concurrent : {false, true}) {
        ScopedCountingAllocator hooks;
        {
            ZozMemoryPool pool(24, 0, true, concurrent);
            void* first = nullptr;
            void* second = nullptr;
            // With nothing on the free list, a resizable pool makes exactly one allocation per
            // block. The next malloc-free Allocate therefore proves that the released block was
            // reused.
            EXPECT_EQ(MallocsDuring(hooks, [&] { first = pool.Allocate(); }), 1) << concurrent;
            EXPECT_EQ(MallocsDuring(hooks, [&] { second = pool.Allocate(); }), 1) << concurrent;
            ASSERT_NE(first, nullptr);
            ASSERT_NE(first, second);
            std::memset(first, 0xAB, 24); // a full block of the asked size
            EXPECT_EQ(pool.GetFreeCount(), 0) << concurrent;
            pool.Release(first);
            EXPECT_EQ(pool.GetFreeCount(), 1) << concurrent;
            void* again = nullptr;
            EXPECT_EQ(MallocsDuring(hooks, [&] { again = pool.Allocate(); }), 0) << concurrent;
            EXPECT_EQ(again, first);
            EXPECT_EQ(pool.GetFreeCount(), 0) << concurrent;

            // Reset frees what is on the free list and nothing handed out.
            pool.Release(again);
            int frees = hooks.Frees();
            pool.Reset();
            EXPECT_EQ(hooks.Frees() - frees, 1) << concurrent;
            EXPECT_EQ(pool.GetFreeCount(), 0) << concurrent;
            EXPECT_EQ(pool.Pop(), nullptr) << concurrent;
            std::memset(second, 0xCD, 24); // still the caller's
            // This block was never released to the pool, so neither Reset nor the destructor frees
            // it. Without this call the live count below would be 1.
            zudavi::ZozFree(second);
        }
        EXPECT_EQ(hooks.Live(), 0) << concurrent;
    }
}

TEST(ZozMemoryPool, FixedPoolHandsOutPreallocatedBlocksFirst)
{
    ScopedCountingAllocator hooks;
    {
        ZozMemoryPool empty(16, 0, false, false);
        // No free block exists and 0 is not below the maximum of 0, so the answer is null. The
        // second call checks that a failed Allocate leaves the count alone: a count of -1 would be
        // below the maximum and produce a fresh block.
        EXPECT_EQ(empty.Allocate(), nullptr);
        EXPECT_EQ(empty.Allocate(), nullptr);

        ZozMemoryPool pool(16, 2, false, false);
        EXPECT_EQ(pool.GetFreeCount(), 2);
        std::set<void*> blocks;
        EXPECT_EQ(MallocsDuring(hooks, [&] { blocks.insert(pool.Allocate()); }), 0);
        EXPECT_EQ(MallocsDuring(hooks, [&] { blocks.insert(pool.Allocate()); }), 0);
        EXPECT_EQ(pool.GetFreeCount(), 0);
        // The free count (0) is below the maximum (2): a fresh block.
        EXPECT_EQ(MallocsDuring(hooks, [&] { blocks.insert(pool.Allocate()); }), 1);
        EXPECT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks.count(nullptr), 0u);
        // The free list has no upper bound.
        for (void* block : blocks)
            pool.Release(block);
        // All three blocks are kept although the pool was created for two; the maximum limits
        // fresh allocations, not releases.
        EXPECT_EQ(pool.GetFreeCount(), 3);
    }
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozMemoryPool, PopDoesNotCount)
{
    ZozMemoryPool pool(8, 1, false, false);
    void* block = pool.Pop();
    ASSERT_NE(block, nullptr);
    // The list is empty now, but the count still says 1, because only Allocate and Release adjust
    // it. Code that pops blocks cannot rely on GetFreeCount afterwards.
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(pool.Pop(), nullptr);
    zudavi::ZozFree(block);
    pool.Release(nullptr); // ignored
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(pool.Pop(), nullptr);
}

TEST(ZozMemoryPool, ConcurrentPoolLinksEvenTinyBlocksSafely)
{
    ScopedCountingAllocator hooks;
    {
        // A one-byte block is smaller than a pointer, so a link stored inside a free block would
        // need more room than was asked for. Releasing three such blocks and getting the last one
        // back exercises those links.
        ZozMemoryPool pool(1, 2, false, true);
        void* a = pool.Allocate();
        void* b = pool.Allocate();
        void* c = pool.Allocate(); // fresh: 0 free is below the maximum of 2
        ASSERT_NE(c, nullptr);
        pool.Release(a);
        pool.Release(b);
        pool.Release(c);
        EXPECT_EQ(pool.Allocate(), c);
        pool.Release(c);
        EXPECT_EQ(pool.GetFreeCount(), 3);
    }
    EXPECT_EQ(hooks.Live(), 0);
}

// Passes allocations on to the counting handlers, refusing the n-th one (0: none).
struct FailNthAllocation
{
    // The handlers are plain function pointers without a context argument, so their state has to
    // be static. Run resets it, and only one Run may be active at a time.
    static inline int sCalls = 0;
    static inline int sFailAt = 0;
    static inline zudavi::ZozMallocProc sMalloc = nullptr;
    static inline zudavi::ZozReallocProc sRealloc = nullptr;
    // Counts before comparing, so the first allocation is number 1 and a sFailAt of 0 never
    // matches. Malloc and Realloc share the count.
    static bool Refuse() { return ++sCalls == sFailAt; }
    static void* Malloc(size_t size) { return Refuse() ? nullptr : sMalloc(size); }
    static void* Realloc(void* block, size_t size) { return Refuse() ? nullptr : sRealloc(block, size); }

    // Runs the call with the refusing handlers installed; the number of allocations it made.
    template <typename F> static int Run(int failAt, F&& call)
    {
        // A destructor restores the handlers because the call is expected to throw in most uses.
        // Otherwise the refusing handlers would stay installed for later code.
        struct Installed
        {
            Installed()
            {
                // Saves whatever is installed at this moment, normally the counting handlers, so
                // allocations that are let through still appear in the hooks.
                sMalloc = zudavi::ZozGetMallocHandler();
                sRealloc = zudavi::ZozGetReallocHandler();
                zudavi::ZozSetMallocHandler(&Malloc);
                zudavi::ZozSetReallocHandler(&Realloc);
            }
            ~Installed()
            {
                zudavi::ZozSetMallocHandler(sMalloc);
                zudavi::ZozSetReallocHandler(sRealloc);
            }
        } installed;
        // Starts from zero for each run, so failAt counts only the allocations of this call.
        sCalls = 0;
        sFailAt = failAt;
        call();
        return sCalls;
    }
};

TEST(ZozMemoryPool, ConstructionFailureLeaksNothing)
{
    for (bool concurrent : {false, true}) {
        ScopedCountingAllocator hooks;
        // A first run without failures finds the number of allocations. The loop then builds the
        // pool once per allocation and refuses a different one each time, which covers every point
        // where construction can stop halfway.
        int needed = FailNthAllocation::Run(0, [&] { ZozMemoryPool pool(32, 5, false, concurrent); });
        ASSERT_GE(needed, 6) << concurrent; // the free list and five blocks at least
        for (int n = 1; n <= needed; ++n) {
            EXPECT_THROW(FailNthAllocation::Run(n, [&] { ZozMemoryPool pool(32, 5, false, concurrent); }),
                         std::bad_alloc)
                << n;
            // A constructor that throws gets no destructor call, so it has to free the blocks and
            // list storage it already obtained.
            EXPECT_EQ(hooks.Live(), 0) << concurrent << " failing at " << n;
        }
    }
}

TEST(ZozMemoryPool, FailedReleaseLeavesTheBlockToTheCaller)
{
    ScopedCountingAllocator hooks;
    {
        ZozMemoryPool pool(16, 0, true, false);
        void* block = pool.Allocate();
        // The first release makes room in the free list: refuse that.
        EXPECT_THROW(FailNthAllocation::Run(1, [&] { pool.Release(block); }), std::bad_alloc);
        // The failed release changed neither the count nor the list, so the caller still owns the
        // block and may release it again, as below.
        EXPECT_EQ(pool.GetFreeCount(), 0);
        EXPECT_EQ(pool.Pop(), nullptr);
        pool.Release(block);
        EXPECT_EQ(pool.GetFreeCount(), 1);
    }
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozMemoryPool, LongFreeListKeepsItsOrderAndRefillsWithoutAllocating)
{
    ScopedCountingAllocator hooks;
    {
        const int kBlocks = 2000; // several chunks of the free list
        ZozMemoryPool pool(16, 0, true, false);
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(pool.Allocate());
        for (int round = 0; round < 2; ++round) {
            const int listMallocs = MallocsDuring(hooks, [&] {
                for (void* block : blocks)
                    pool.Release(block);
            });
            // The list's storage is made on the first round only and kept through the pops.
            if (round == 0)
                EXPECT_GT(listMallocs, 1);
            else
                EXPECT_EQ(listMallocs, 0);
            // The loop below empties the list again, so the second round starts with the same
            // blocks outside the pool and with list storage already in place.
            EXPECT_EQ(pool.GetFreeCount(), kBlocks);
            // Last in, first out across every chunk boundary.
            for (int i = kBlocks - 1; i >= 0; --i)
                ASSERT_EQ(pool.Allocate(), blocks[size_t(i)]) << round << " at " << i;
            EXPECT_EQ(pool.Pop(), nullptr);
        }
        // A release that needs storage and cannot have it leaves the block to the caller and the list whole.
        void* last = nullptr;
        void* refused = nullptr;
        // The list has spare storage from the rounds, so many releases succeed before one needs
        // more. The bound of 4 * kBlocks ends the loop if that never happens.
        for (int i = 0; i < 4 * kBlocks && !refused; ++i) {
            // Allocated outside Run, so that the refusal can only hit the list's own storage.
            void* block = zudavi::ZozMalloc(16);
            try {
                FailNthAllocation::Run(1, [&] { pool.Release(block); });
                last = block;
            } catch (const std::bad_alloc&) {
                refused = block;
            }
        }
        ASSERT_NE(refused, nullptr);
        // The last successful release is still on top, so the failed one left no half-made entry
        // behind.
        EXPECT_EQ(pool.Pop(), last);
        // Puts back the popped block first; the refused one then goes in with normal handlers and
        // must come out on top.
        pool.Release(last);
        pool.Release(refused);
        EXPECT_EQ(pool.Pop(), refused);
        zudavi::ZozFree(refused);
        // These are still held from the second round. Releasing them lets the pool's destructor
        // free them before the live count is read.
        for (void* block : blocks)
            pool.Release(block);
    }
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozMemoryPool, ConcurrentUseKeepsBlocksAndCountExact)
{
    const int kThreads = 4;
    const int kRounds = 2000;
    const int kBlocks = 8; // more than the threads ever hold at once: no fresh blocks
    ScopedCountingAllocator hooks;
    {
        ZozMemoryPool pool(64, kBlocks, false, true);
        // Taken after construction, so the preallocated blocks are not counted.
        int mallocs = hooks.Mallocs();
        // Each thread writes only its own element, which needs no lock, and the values are read
        // after the joins.
        std::vector<int> faults(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRounds; ++i) {
                    unsigned char* block = static_cast<unsigned char*>(pool.Allocate());
                    if (!block) {
                        ++faults[t];
                        continue;
                    }
                    // Nobody else may write the block while this thread holds it.
                    std::memset(block, t + 1, 64);
                    for (int j = 0; j < 64; ++j)
                        if (block[j] != t + 1)
                            ++faults[t];
                    pool.Release(block);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(faults[t], 0) << t;
        EXPECT_EQ(hooks.Mallocs(), mallocs);
        EXPECT_EQ(pool.GetFreeCount(), kBlocks);
        // Draining the pool into a set reveals a block that was listed twice: the duplicate would
        // collapse and leave fewer than 8 entries.
        std::set<void*> distinct;
        for (int i = 0; i < kBlocks; ++i)
            distinct.insert(pool.Allocate());
        EXPECT_EQ(distinct.size(), size_t(kBlocks));
        for (void* block : distinct)
            pool.Release(block);
    }
    EXPECT_EQ(hooks.Live(), 0);
}
