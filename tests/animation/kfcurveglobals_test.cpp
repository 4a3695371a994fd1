// Each test runs in its own process, so the counter starts from a fresh state.

#include "kfcurve_fixture.h"

#include <cstring>

using namespace zudavi;
using zudavi_test::KFCurveTest;
using zudavi_test::Sec;

namespace {

// Dereferences the static pointer with no check, so it needs a live manager: the pointer is null
// again once the last one is destroyed.
KMemoryBlockQueue& Queue()
{
    return *KFCurve::smGlobalKeyBufferQueue;
}

} // namespace

TEST_F(KFCurveTest, FirstManagerMakesPoolAndQueue)
{
    // ASSERT stops the test here on null, since the lines below dereference both pointers.
    ASSERT_NE(KFCurve::smGlobalKeyAttrMemoryPool, nullptr);
    ASSERT_NE(KFCurve::smGlobalKeyBufferQueue, nullptr);
    EXPECT_EQ(GetRecordingMemory(), 1024);
    EXPECT_EQ(Queue().GetFreeCount(), 1);
    EXPECT_EQ(KFCURVE_GetFCurveMemoryBlockSize(), 1024);
    EXPECT_EQ(KFCurve::smGlobalKeyAttrMemoryPool->GetAllocationCount(), 0);

    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    EXPECT_EQ(fallback->mFlags, 0x2108);
    EXPECT_EQ(fallback->mData[0], 0.0f);
    EXPECT_EQ(fallback->mData[1], 0.0f);
    EXPECT_EQ(fallback->GetWeight(0), 3333);
    EXPECT_EQ(fallback->GetWeight(1), 3333);
    EXPECT_EQ(fallback->GetVelocity(0), 0);
    EXPECT_EQ(fallback->GetVelocity(1), 0);
    // The one reference belongs to the pool itself, and the default attribute is not in the
    // allocation count. A key that shares it adds a reference.
    EXPECT_EQ(fallback->mRefCount, 1);
}

TEST_F(KFCurveTest, FortyThreeKeysTakeTableAndTwoBlocks)
{
    KFCurve* curve = NewCurve();
    // A block holds 42 keys, so the 43rd needs a second block. Capacity counts table slots rather
    // than blocks: 32 slots * 42 keys = 1344, though only two blocks exist.
    curve->InitBuffers(43, false);
    // Table of 32 slots (256 bytes, past the queue), block 0 from the free list, block 1 new.
    EXPECT_EQ(GetRecordingMemory(), 1024 + 256 + 1024);
    EXPECT_EQ(curve->KeyGetCapacity(), 1344);
    EXPECT_EQ(curve->GetLastBlockIndex(), 1);
    EXPECT_EQ(Queue().GetFreeCount(), 0);

    // The queue keeps one free block by default, so just one of the two blocks stays counted after
    // the clear.
    curve->KeyClear();
    EXPECT_EQ(curve->KeyGetCapacity(), 0);
    EXPECT_EQ(curve->GetLastBlockIndex(), -1);
    // One block goes back to the free list, the other is freed, the table too.
    EXPECT_EQ(GetRecordingMemory(), 1024);
    EXPECT_EQ(Queue().GetFreeCount(), 1);
}

TEST_F(KFCurveTest, TableGrowsInStepsOf1344Keys)
{
    struct Case
    {
        int mCount;
        int mCapacity;
        int mLastBlock;
    };
    // 1344 keys fill 32 blocks, last index 31. Key 1345 opens block 32 and a second table step, 2
    // * 1344 = 2688. At 5376 keys the table has 128 slots of 8 bytes, 1024 bytes, the same size as
    // a key block.
    const Case cases[] = {{1, 1344, 0}, {42, 1344, 0}, {1344, 1344, 31}, {1345, 2688, 32}, {5376, 5376, 127}};
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        curve->InitBuffers(c.mCount, false);
        EXPECT_EQ(curve->KeyGetCapacity(), c.mCapacity) << c.mCount;
        EXPECT_EQ(curve->GetLastBlockIndex(), c.mLastBlock) << c.mCount;
        curve->KeyClear();
    }
    // Checked once after the loop, so a table or block left behind by any of the five cases shows
    // up here.
    EXPECT_EQ(GetRecordingMemory(), 1024);
}

TEST_F(KFCurveTest, BlockCountSettingFillsAndEmptiesTheFreeList)
{
    // Raising the count allocates the missing blocks at once, and lowering it to 0 frees them at
    // once. Neither waits for the next allocation or release.
    KFCURVE_SetFCurveRecordMemoryBlockCount(4);
    EXPECT_EQ(GetRecordingMemory(), 4096);
    EXPECT_EQ(Queue().GetFreeCount(), 4);
    KFCURVE_SetFCurveRecordMemoryBlockCount(0);
    EXPECT_EQ(GetRecordingMemory(), 0);
    EXPECT_EQ(Queue().GetFreeCount(), 0);
    KFCURVE_SetFCurveRecordMemoryBlockCount(2);
    // Clearing empties the free list even though the count is still set to 2. The queue object
    // itself stays, as Queue() is still used below.
    KFCURVE_ClearMemoryBlockQueue();
    EXPECT_EQ(GetRecordingMemory(), 0);
    EXPECT_EQ(Queue().GetFreeCount(), 0);
}

TEST_F(KFCurveTest, QueueKeepsUpToItsThreshold)
{
    void* a = WatchMalloc(1024);
    void* b = WatchMalloc(1024);
    // The first request took the kept block, which was already counted, and the second added 1024.
    EXPECT_EQ(GetRecordingMemory(), 2048);
    WatchFree(a, 1024);
    // The counter does not drop, because a kept block still counts as recorded memory.
    EXPECT_EQ(GetRecordingMemory(), 2048);
    WatchFree(b, 1024);
    // The free list already holds its one block, so the second release goes to the allocator and
    // leaves the counter.
    EXPECT_EQ(GetRecordingMemory(), 1024);
    EXPECT_EQ(Queue().GetFreeCount(), 1);
}

TEST_F(KFCurveTest, OtherSizesBypassTheQueue)
{
    void* block = WatchMalloc(256);
    EXPECT_EQ(GetRecordingMemory(), 1024 + 256);
    EXPECT_EQ(Queue().GetFreeCount(), 1);
    WatchFree(block, 256);
    EXPECT_EQ(GetRecordingMemory(), 1024);
    // A null pointer must not take the given 256 bytes off the counter.
    WatchFree(nullptr, 256);
    EXPECT_EQ(GetRecordingMemory(), 1024);
}

TEST_F(KFCurveTest, RecycledBlockComesBackZeroFilled)
{
    auto* block = static_cast<unsigned char*>(WatchMalloc(1024));
    // Dirties the whole block, so that zeros read back later prove it was cleared on its way
    // through the queue.
    std::memset(block, 0xAB, 1024);
    WatchFree(block, 1024);
    auto* again = static_cast<unsigned char*>(WatchMalloc(1024));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(again[i], 0) << i;
    WatchFree(again, 1024);
}

// Several kept blocks go out oldest first, each wholly zero again, and the counter tracks every one.
TEST_F(KFCurveTest, SeveralKeptBlocksComeBackOldestFirstAndZeroFilled)
{
    // Three blocks are kept and four are taken, so the fourth is newly allocated: 3072 + 1024 =
    // 4096.
    KFCURVE_SetFCurveRecordMemoryBlockCount(3);
    void* blocks[4];
    for (void*& block : blocks) {
        block = WatchMalloc(1024);
        std::memset(block, 0xCD, 1024);
    }
    EXPECT_EQ(GetRecordingMemory(), 4096);
    EXPECT_EQ(Queue().GetFreeCount(), 0);
    EXPECT_FALSE(Queue().IsInUseEmpty());
    // Released in order, blocks 0 to 2 fill the free list and block 3 goes over the limit. Its
    // pointer must not be used after this loop.
    for (void* block : blocks)
        WatchFree(block, 1024);
    EXPECT_TRUE(Queue().IsInUseEmpty());
    EXPECT_EQ(Queue().GetFreeCount(), 3);
    EXPECT_EQ(GetRecordingMemory(), 3072);
    for (int b = 0; b < 3; ++b) {
        auto* again = static_cast<unsigned char*>(WatchMalloc(1024));
        EXPECT_EQ(again, blocks[b]) << b;
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(again[i], 0) << b << " " << i;
    }
    EXPECT_EQ(Queue().GetFreeCount(), 0);
    EXPECT_EQ(GetRecordingMemory(), 3072);
    for (int b = 0; b < 3; ++b)
        WatchFree(blocks[b], 1024);
}

TEST_F(KFCurveTest, PoolCountsOnlyAttributesHeldByKeys)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 10; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    // Appended keys share the default attribute.
    EXPECT_EQ(KFCurve::smGlobalKeyAttrMemoryPool->GetAllocationCount(), 0);
    // User tangents with slopes 2 and 3 differ from the default attribute, so this key needs one
    // of its own.
    KFCurveKey key(Sec(20), 1.0f, zudavi_test::kCubicUser, 2.0f, 3.0f);
    curve->KeyAdd(key.mTime, key);
    EXPECT_EQ(KFCurve::smGlobalKeyAttrMemoryPool->GetAllocationCount(), 1);
    curve->KeyClear();
    EXPECT_EQ(KFCurve::smGlobalKeyAttrMemoryPool->GetAllocationCount(), 0);
    // Back to the pool's own reference: the ten appended keys each gave theirs up in KeyClear.
    EXPECT_EQ(KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr()->mRefCount, 1);
}

// Without the fixture: managers made and destroyed by hand.
TEST(KFCurveGlobals, EveryManagerGenerationStartsAfresh)
{
    for (int generation = 0; generation < 3; ++generation) {
        ZozManager* first = ZozManager::Create();
        // The second manager shares the pools of the first, so the counter stays at one block
        // instead of reaching 2048.
        ZozManager* second = ZozManager::Create();
        EXPECT_EQ(GetRecordingMemory(), 1024) << generation;
        KFCurve* curve = KFCurveCreate();
        for (int i = 0; i < 100; ++i) {
            KFCurveKey key(Sec(i), float(i), zudavi_test::kCubicUser, float(i), 0.0f);
            curve->KeyAdd(key.mTime, key);
        }
        EXPECT_EQ(curve->KeyGetCount(), 100);
        curve->Destroy();
        first->Destroy();
        // The pools live as long as any manager.
        EXPECT_NE(KFCurve::smGlobalKeyAttrMemoryPool, nullptr);
        // Only the last Destroy tears the pools down, and the kept block leaves the counter with
        // them. The next generation depends on this to start from 1024 again.
        second->Destroy();
        EXPECT_EQ(KFCurve::smGlobalKeyAttrMemoryPool, nullptr);
        EXPECT_EQ(KFCurve::smGlobalKeyBufferQueue, nullptr);
        EXPECT_EQ(GetRecordingMemory(), 0);
    }
}

TEST(KFCurveGlobals, CurveOutlivingTheLastManagerReleasesSafely)
{
    ZozManager* manager = ZozManager::Create();
    KFCurve* curve = KFCurveCreate();
    // Fifty keys take two blocks, 42 and 8, and share the default attribute. The key added below
    // brings an attribute of its own, so both kinds outlive the manager.
    for (int i = 0; i < 50; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    KFCurveKey key(Sec(60), 1.0f, zudavi_test::kCubicUser, 2.0f, 3.0f);
    curve->KeyAdd(key.mTime, key);
    manager->Destroy();
    // Its blocks and attributes, the default one included, go back to the allocator without the pools.
    EXPECT_EQ(curve->KeyGetCount(), 51);
    // Nothing is asserted afterwards: the test passes if the release runs through with both pool
    // pointers null.
    curve->Destroy();
}

// Attributes made by one manager generation, with none, and by the next, all released by whichever holds the
// pools when the curve lets them go: every attribute block goes back the way it came, under any of them.
TEST(KFCurveGlobals, AttributesCrossManagerGenerations)
{
    ZozManager* manager = ZozManager::Create();
    KFCurve* curve = KFCurveCreate();
    for (int i = 0; i < 20; ++i) {
        // Slopes i and -i differ for each key in the three loops, so no two keys can share an
        // attribute.
        KFCurveKey key(Sec(i), float(i), zudavi_test::kCubicUser, float(i), float(-i));
        curve->KeyAdd(key.mTime, key);
    }
    manager->Destroy();
    // No manager exists here, so these ten attributes have to be made without a pool.
    for (int i = 20; i < 30; ++i) {
        KFCurveKey key(Sec(i), float(i), zudavi_test::kCubicUser, float(i), float(-i));
        curve->KeyAdd(key.mTime, key);
    }
    EXPECT_EQ(curve->KeyGetCount(), 30);
    ZozManager* next = ZozManager::Create();
    for (int i = 30; i < 40; ++i) {
        KFCurveKey key(Sec(i), float(i), zudavi_test::kCubicUser, float(i), float(-i));
        curve->KeyAdd(key.mTime, key);
    }
    EXPECT_EQ(curve->KeyGetCount(), 40);
    for (int i = 0; i < 40; i += 2)
        EXPECT_FLOAT_EQ(curve->KeyGetValue(i), float(i)) << i;
    // Releases attributes of all three origins while the pools of the second manager are in place.
    curve->KeyClear();
    EXPECT_EQ(curve->KeyGetCount(), 0);
    curve->Destroy();
    next->Destroy();
}
