#include "zudavi/objects/zozpagepool.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozpoollock.h"
#include "zudavi/objects/zozpropertypage.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZOZ_POOL_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define ZOZ_POOL_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define ZOZ_POOL_POISON(at, size) ((void)(at), (void)(size))
#define ZOZ_POOL_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace zudavi {

namespace {

struct Block;

// Each slot starts with the address of its block, so a page given back finds its block without a search.
struct SlotHead
{
    Block* mBlock;
    void* mNextFree;
};

constexpr size_t kAlign = alignof(ZozPropertyPage) > 16 ? alignof(ZozPropertyPage) : 16;
constexpr size_t kHeadSize = (sizeof(SlotHead) + kAlign - 1) / kAlign * kAlign;
constexpr size_t kPageSize = (sizeof(ZozPropertyPage) + kAlign - 1) / kAlign * kAlign;
constexpr size_t kSlotSize = kHeadSize + kPageSize;
// About 32 KB a block: large enough that a load takes a block for 32 objects, small enough that a few pages
// left alive hold little.
constexpr int kSlots = 32;

struct Block
{
    // The blocks that have a free slot, as a list (full blocks are in no list).
    Block* mPrev;
    Block* mNext;
    // Slots given back, each head naming the next.
    SlotHead* mFree;
    // Slots in use, and slots ever handed out from the front (the rest are untouched).
    int mLive;
    int mUsedFront;
    bool mListed;
};

constexpr size_t kBlockHead = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;

unsigned char* SlotAt(Block* block, int index)
{
    return reinterpret_cast<unsigned char*>(block) + kBlockHead + size_t(index) * kSlotSize;
}

struct Pool
{
    // Taken once per page made or freed, for a few loads and stores.
    ZozPoolLock mLock;
    Block* mOpen = nullptr;
    int mBlocks = 0;

    void List(Block* block)
    {
        block->mPrev = nullptr;
        block->mNext = mOpen;
        if (mOpen)
            mOpen->mPrev = block;
        mOpen = block;
        block->mListed = true;
    }

    void Unlist(Block* block)
    {
        if (block->mPrev)
            block->mPrev->mNext = block->mNext;
        else
            mOpen = block->mNext;
        if (block->mNext)
            block->mNext->mPrev = block->mPrev;
        block->mPrev = block->mNext = nullptr;
        block->mListed = false;
    }
};

// Constant-initialized and trivially destroyed, so pages made or given back during static construction or
// destruction find it in place.
Pool gsPool;

Pool& ThePool()
{
    return gsPool;
}

std::atomic<bool> gsEnabled{true};

} // namespace

void* ZozPagePoolTake()
{
    if (!gsEnabled.load(std::memory_order_relaxed))
        return nullptr;
    Pool& pool = ThePool();
    std::lock_guard<ZozPoolLock> hold(pool.mLock);
    Block* block = pool.mOpen;
    if (!block) {
        block = static_cast<Block*>(ZozMallocOrNull(kBlockHead + kSlots * kSlotSize));
        if (!block)
            return nullptr;
        *block = Block{nullptr, nullptr, nullptr, 0, 0, false};
        ZOZ_POOL_POISON(SlotAt(block, 0), kSlots * kSlotSize);
        ++pool.mBlocks;
        pool.List(block);
    }
    unsigned char* slot = nullptr;
    if (block->mFree) {
        SlotHead* head = block->mFree;
        ZOZ_POOL_UNPOISON(head, kHeadSize);
        block->mFree = static_cast<SlotHead*>(head->mNextFree);
        slot = reinterpret_cast<unsigned char*>(head);
    } else {
        slot = SlotAt(block, block->mUsedFront++);
        ZOZ_POOL_UNPOISON(slot, kHeadSize);
    }
    reinterpret_cast<SlotHead*>(slot)->mBlock = block;
    reinterpret_cast<SlotHead*>(slot)->mNextFree = nullptr;
    if (++block->mLive == kSlots)
        pool.Unlist(block);
    ZOZ_POOL_UNPOISON(slot + kHeadSize, kPageSize);
    return slot + kHeadSize;
}

void ZozPagePoolGive(void* storage)
{
    if (!storage)
        return;
    unsigned char* slot = static_cast<unsigned char*>(storage) - kHeadSize;
    SlotHead* head = reinterpret_cast<SlotHead*>(slot);
    Pool& pool = ThePool();
    std::lock_guard<ZozPoolLock> hold(pool.mLock);
    Block* block = head->mBlock;
    if (--block->mLive == 0) {
        if (block->mListed)
            pool.Unlist(block);
        --pool.mBlocks;
        ZOZ_POOL_UNPOISON(SlotAt(block, 0), kSlots * kSlotSize);
        ZozFree(block);
        return;
    }
    head->mNextFree = block->mFree;
    block->mFree = head;
    ZOZ_POOL_POISON(slot + kHeadSize, kPageSize);
    ZOZ_POOL_POISON(slot, kHeadSize);
    if (!block->mListed)
        pool.List(block);
}

void ZozPagePoolSetEnabled(bool enabled)
{
    gsEnabled.store(enabled, std::memory_order_relaxed);
}

bool ZozPagePoolEnabled()
{
    return gsEnabled.load(std::memory_order_relaxed);
}

int ZozPagePoolBlockCount()
{
    Pool& pool = ThePool();
    std::lock_guard<ZozPoolLock> hold(pool.mLock);
    return pool.mBlocks;
}

} // namespace zudavi
