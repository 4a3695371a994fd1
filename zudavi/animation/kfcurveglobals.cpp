// The attribute pool, the key block queue and the byte counter shared by every keyed curve of the process.

#include "zudavi/animation/kfcurve.h"

#include "zudavi/base/zozalloc.h"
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

// Attributes come from the slab pool, the default one included: a load makes several per curve and a teardown
// frees them all, and a slab slot is taken and given back without the heap's search and merge. An attribute may
// outlive the manager that made it, or be made while there is none (KFCurve::NewAttr, KFCurve::ReleaseAttr):
// every attribute block is a slab block whoever takes or gives it.
KFCurveKeyAttrManager::KFCurveKeyAttrManager()
{
    auto* attr = static_cast<KPriFCurveKeyAttr*>(ZozSlabTake(sizeof(KPriFCurveKeyAttr)));
    std::memset(attr, 0, sizeof(KPriFCurveKeyAttr));
    attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT;
    attr->SetWeight(0, kKFCurveDefaultWeight);
    attr->SetWeight(1, kKFCurveDefaultWeight);
    attr->mRefCount = 1;
    mDefaultKeyAttr = attr;
}

KFCurveKeyAttrManager::~KFCurveKeyAttrManager()
{
    // Keys of a curve that outlives the manager may still point at the default attribute: the last of them frees
    // it, instead of touching freed memory.
    if (--mDefaultKeyAttr->mRefCount <= 0)
        ZozSlabGive(mDefaultKeyAttr);
}

KPriFCurveKeyAttr* KFCurveKeyAttrManager::Allocate()
{
    auto* attr = static_cast<KPriFCurveKeyAttr*>(ZozSlabTake(sizeof(KPriFCurveKeyAttr)));
    std::memset(attr, 0, sizeof(KPriFCurveKeyAttr));
    ++mAllocationCount;
    return attr;
}

void KFCurveKeyAttrManager::Free(KPriFCurveKeyAttr* attr)
{
    if (!attr)
        return;
    --mAllocationCount;
    ZozSlabGive(attr);
}

// ---- block queue

// A free block must hold its link, so no block is smaller than one.
KMemoryBlockQueue::KMemoryBlockQueue(int blockSize, int listThreshold)
    : mListThreshold(listThreshold), mBlockSize(blockSize < int(sizeof(FreeLink)) ? int(sizeof(FreeLink)) : blockSize)
{
    ValidateListThreshold();
}

KMemoryBlockQueue::~KMemoryBlockQueue()
{
    // Free blocks belong to the queue alone, so they go whatever is still out.
    FreeAllMemoryList();
}

void* KMemoryBlockQueue::TakeFree()
{
    FreeLink* link = mFreeHead;
    if (!link)
        return nullptr;
    mFreeHead = link->mNext;
    if (!mFreeHead)
        mFreeTail = nullptr;
    link->mNext = nullptr;
    return link;
}

void KMemoryBlockQueue::PutFree(void* block)
{
    auto* link = static_cast<FreeLink*>(block);
    link->mNext = nullptr;
    if (mFreeTail)
        mFreeTail->mNext = link;
    else
        mFreeHead = link;
    mFreeTail = link;
}

void KMemoryBlockQueue::FreeBlock(void* block)
{
    ZozFree(block);
    Count(-mBlockSize);
}

void* KMemoryBlockQueue::GetRecycleMemoryBlock()
{
    void* block = nullptr;
    if (mFreeCount > 0)
        block = TakeFree();
    if (block) {
        --mFreeCount;
    } else {
        block = ZozCalloc(1, size_t(mBlockSize));
        Count(mBlockSize);
    }
    ++mInUseCount;
    return block;
}

void KMemoryBlockQueue::RecycleMemoryBlock(void* block)
{
    if (!block)
        return;
    if (mInUseCount > 0)
        --mInUseCount;
    if (mFreeCount >= mListThreshold) {
        FreeBlock(block);
        return;
    }
    std::memset(block, 0, size_t(mBlockSize));
    PutFree(block);
    ++mFreeCount;
}

bool KMemoryBlockQueue::TakeSmallBlock()
{
    if (mFreeCount > 0 && mFreeHead)
        return false;
    Count(mBlockSize);
    ++mInUseCount;
    return true;
}

void KMemoryBlockQueue::ReturnSmallBlock()
{
    if (mInUseCount > 0)
        --mInUseCount;
    if (mFreeCount < mListThreshold) {
        // The block it stood for would have stayed, counted, as a free one: one of the queue's size takes its
        // place. Without memory for it only the free list is a block short.
        if (void* standIn = ZozCallocOrNull(1, size_t(mBlockSize))) {
            PutFree(standIn);
            ++mFreeCount;
            return;
        }
    }
    Count(-mBlockSize);
}

void KMemoryBlockQueue::ValidateListThreshold()
{
    while (mFreeCount < mListThreshold) {
        void* block = ZozCalloc(1, size_t(mBlockSize));
        Count(mBlockSize);
        PutFree(block);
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
        void* block = TakeFree();
        if (!block)
            break;
        FreeBlock(block);
        --mFreeCount;
    }
}

void KMemoryBlockQueue::FreeAllMemoryList()
{
    while (void* block = TakeFree()) {
        FreeBlock(block);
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

bool WatchTakeSmall()
{
    KMemoryBlockQueue* queue = KFCurve::smGlobalKeyBufferQueue;
    if (queue)
        return queue->TakeSmallBlock();
    Count(kKeyBlockSize);
    return true;
}

void WatchReturnSmall()
{
    KMemoryBlockQueue* queue = KFCurve::smGlobalKeyBufferQueue;
    if (queue) {
        queue->ReturnSmallBlock();
        return;
    }
    Count(-kKeyBlockSize);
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
