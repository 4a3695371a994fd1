// The attribute pool, the key block queue and the byte counter shared by every keyed curve of the process.

#include "zudavi/animation/kfcurve.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozmemorypool.h"
#include "zudavi/base/zozowned.h"

#include <cstring>

namespace zudavi {

KFCurveKeyAttrManager* KFCurve::smGlobalKeyAttrMemoryPool = nullptr;
KMemoryBlockQueue* KFCurve::smGlobalKeyBufferQueue = nullptr;
int KFCurve::smGlobalRecordingMemory = 0;

namespace {

constexpr int kKeyBlockSize = 1024;
constexpr int kQueueThreshold = 1;

// The counter wraps rather than overflows: it is a statistic, never a size.
void Count(int64_t delta)
{
    KFCurve::smGlobalRecordingMemory =
        static_cast<int>(static_cast<uint32_t>(KFCurve::smGlobalRecordingMemory) + static_cast<uint32_t>(delta));
}

} // namespace

// ---- attribute pool

KFCurveKeyAttrManager::KFCurveKeyAttrManager()
{
    ZozOwned<ZozMemoryPool> pool = ZozMakeOwned<ZozMemoryPool>(sizeof(KPriFCurveKeyAttr), 0, true, false);
    auto* attr = static_cast<KPriFCurveKeyAttr*>(pool->Allocate());
    std::memset(attr, 0, sizeof(KPriFCurveKeyAttr));
    attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT;
    attr->SetWeight(0, kKFCurveDefaultWeight);
    attr->SetWeight(1, kKFCurveDefaultWeight);
    attr->mRefCount = 1;
    mDefaultKeyAttr = attr;
    mPool = std::move(pool);
}

KFCurveKeyAttrManager::~KFCurveKeyAttrManager()
{
    // Keys of a curve that outlives the pool may still point at the default attribute: the last of them frees it,
    // instead of touching freed memory.
    if (--mDefaultKeyAttr->mRefCount <= 0)
        ZozFree(mDefaultKeyAttr);
}

KPriFCurveKeyAttr* KFCurveKeyAttrManager::Allocate()
{
    auto* attr = static_cast<KPriFCurveKeyAttr*>(mPool->Allocate());
    if (!attr)
        throw std::bad_alloc();
    std::memset(attr, 0, sizeof(KPriFCurveKeyAttr));
    ++mAllocationCount;
    return attr;
}

void KFCurveKeyAttrManager::Free(KPriFCurveKeyAttr* attr)
{
    if (!attr)
        return;
    --mAllocationCount;
    try {
        mPool->Release(attr);
    } catch (const std::bad_alloc&) {
        // The free list could not grow: the block goes back to the allocator instead.
        ZozFree(attr);
    }
}

// ---- block queue

KMemoryBlockQueue::Queue::~Queue()
{
    while (KMyBuffer* holder = Get(this)) {
        if (mOwnsBlocks)
            ZozFree(holder->mBlock);
        ZozFree(holder);
    }
}

KMemoryBlockQueue::KMemoryBlockQueue(int blockSize, int listThreshold)
    : mListThreshold(listThreshold), mBlockSize(blockSize)
{
    mFree.mOwnsBlocks = true;
    ValidateListThreshold();
}

KMemoryBlockQueue::~KMemoryBlockQueue()
{
    // Free blocks belong to the queue alone, so they go whatever is still out; in-use holders track no block.
    FreeAllMemoryList();
}

KMemoryBlockQueue::KMyBuffer* KMemoryBlockQueue::Get(Queue* queue)
{
    KMyBuffer* holder = queue->mHead;
    if (!holder)
        return nullptr;
    queue->mHead = holder->mNext;
    if (!queue->mHead)
        queue->mTail = nullptr;
    holder->mNext = nullptr;
    return holder;
}

void KMemoryBlockQueue::Put(Queue* queue, KMyBuffer* holder)
{
    holder->mNext = nullptr;
    if (queue->mTail)
        queue->mTail->mNext = holder;
    else
        queue->mHead = holder;
    queue->mTail = holder;
}

KMemoryBlockQueue::KMyBuffer* KMemoryBlockQueue::NewHolderWithBlock()
{
    ZozOwnedBlock<> block(ZozCalloc(1, size_t(mBlockSize)));
    auto* holder = static_cast<KMyBuffer*>(ZozMalloc(sizeof(KMyBuffer)));
    holder->mBlock = block.release();
    holder->mNext = nullptr;
    Count(mBlockSize);
    return holder;
}

void KMemoryBlockQueue::FreeBlock(void* block)
{
    ZozFree(block);
    Count(-mBlockSize);
}

void* KMemoryBlockQueue::GetRecycleMemoryBlock()
{
    KMyBuffer* holder = nullptr;
    if (mFreeCount > 0 && !mFree.IsEmpty()) {
        holder = Get(&mFree);
        --mFreeCount;
    } else {
        holder = NewHolderWithBlock();
    }
    Put(&mInUse, holder);
    return holder->mBlock;
}

void KMemoryBlockQueue::RecycleMemoryBlock(void* block)
{
    if (!block)
        return;
    std::memset(block, 0, size_t(mBlockSize));
    if (mFreeCount >= mListThreshold) {
        if (KMyBuffer* holder = Get(&mInUse))
            ZozFree(holder);
        FreeBlock(block);
        return;
    }
    KMyBuffer* holder = Get(&mInUse);
    if (!holder) {
        holder = static_cast<KMyBuffer*>(ZozMallocOrNull(sizeof(KMyBuffer)));
        if (!holder) {
            // Without a holder the block is simply not kept.
            FreeBlock(block);
            return;
        }
    }
    holder->mBlock = block;
    Put(&mFree, holder);
    ++mFreeCount;
}

void KMemoryBlockQueue::ValidateListThreshold()
{
    while (mFreeCount < mListThreshold) {
        Put(&mFree, NewHolderWithBlock());
        ++mFreeCount;
    }
}

void KMemoryBlockQueue::SetListThreshold(int threshold)
{
    mListThreshold = threshold;
    if (mFreeCount < threshold) {
        ValidateListThreshold();
        return;
    }
    while (mFreeCount > threshold) {
        KMyBuffer* holder = Get(&mFree);
        if (!holder)
            break;
        FreeBlock(holder->mBlock);
        ZozFree(holder);
        --mFreeCount;
    }
}

void KMemoryBlockQueue::FreeAllMemoryList()
{
    while (KMyBuffer* holder = Get(&mFree)) {
        FreeBlock(holder->mBlock);
        ZozFree(holder);
        --mFreeCount;
    }
}

// ---- entry points

void* WatchMalloc(unsigned size)
{
    KMemoryBlockQueue* queue = KFCurve::smGlobalKeyBufferQueue;
    if (queue && size == unsigned(queue->GetBlockSize()))
        return queue->GetRecycleMemoryBlock();
    void* block = ZozCalloc(1, size);
    Count(int64_t(size));
    return block;
}

void WatchFree(void* block, unsigned size)
{
    // Without a queue (a curve that outlived the last manager) a block goes straight back to the allocator.
    KMemoryBlockQueue* queue = KFCurve::smGlobalKeyBufferQueue;
    if (queue && size == unsigned(queue->GetBlockSize())) {
        queue->RecycleMemoryBlock(block);
        return;
    }
    if (!block)
        return;
    Count(-int64_t(size));
    ZozFree(block);
}

int GetRecordingMemory()
{
    return KFCurve::smGlobalRecordingMemory;
}

int KFCURVE_GetFCurveMemoryBlockSize()
{
    return KFCurve::smGlobalKeyBufferQueue ? KFCurve::smGlobalKeyBufferQueue->GetBlockSize() : kKeyBlockSize;
}

void KFCURVE_SetFCurveRecordMemoryBlockCount(int count)
{
    if (KFCurve::smGlobalKeyBufferQueue)
        KFCurve::smGlobalKeyBufferQueue->SetListThreshold(count);
}

void KFCURVE_ClearMemoryBlockQueue()
{
    if (KFCurve::smGlobalKeyBufferQueue)
        KFCurve::smGlobalKeyBufferQueue->FreeAllMemoryList();
}

void KFCurve::AllocateGlobals()
{
    if (!smGlobalKeyAttrMemoryPool)
        smGlobalKeyAttrMemoryPool = ZozNew<KFCurveKeyAttrManager>();
    smGlobalRecordingMemory = 0;
    if (!smGlobalKeyBufferQueue)
        smGlobalKeyBufferQueue = ZozNew<KMemoryBlockQueue>(kKeyBlockSize, kQueueThreshold);
}

void KFCurve::FreeGlobals()
{
    ZozDelete(smGlobalKeyAttrMemoryPool);
    smGlobalKeyAttrMemoryPool = nullptr;
    smGlobalRecordingMemory = 0;
    ZozDelete(smGlobalKeyBufferQueue);
    smGlobalKeyBufferQueue = nullptr;
    // Freeing the queue's free blocks counted down past the reset.
    smGlobalRecordingMemory = 0;
}

} // namespace zudavi
