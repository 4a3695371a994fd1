#include "zudavi/base/zozmemorypool.h"

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozatomop.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozsyncstack.h"

namespace zudavi {

namespace {

// The free list of a pool made for one thread: block pointers used as a stack.
typedef ZozArray<void*> BlockStack;

const int64_t kUnbounded = INT64_MAX;

} // namespace

ZozMemoryPool::ZozMemoryPool(size_t blockSize, int64_t blockCount, bool resizable, bool concurrent)
    : mMaximum(resizable ? kUnbounded : blockCount), mFreeCount(0), mFreeList(nullptr), mBlockSize(blockSize),
      mResizable(resizable), mConcurrent(concurrent)
{
    if (mConcurrent)
        mFreeList = ZozNew<ZozSyncStack>();
    else
        mFreeList = ZozNew<BlockStack>();
    if (blockSize == 0 || blockCount <= 0)
        return;
    // A constructor that throws runs no destructor: the blocks pushed so far and the list go here.
    ZozRollback unmake([this] { DestroyFreeList(); });
    for (int64_t i = 0; i < blockCount; ++i) {
        ZozOwnedBlock<> block(ZozMalloc(AllocationSize()));
        Push(block.get());
        block.release();
        AddToFreeCount(1);
    }
    unmake.Dismiss();
}

ZozMemoryPool::~ZozMemoryPool()
{
    DestroyFreeList();
}

void ZozMemoryPool::DestroyFreeList()
{
    Reset();
    if (mConcurrent)
        ZozDelete(static_cast<ZozSyncStack*>(mFreeList));
    else
        ZozDelete(static_cast<BlockStack*>(mFreeList));
    mFreeList = nullptr;
}

// A concurrent pool links its free blocks through their first bytes, so each
// block holds at least one link.
size_t ZozMemoryPool::AllocationSize() const
{
    if (mConcurrent && mBlockSize < sizeof(ZozSyncStack::Item))
        return sizeof(ZozSyncStack::Item);
    return mBlockSize;
}

void ZozMemoryPool::AddToFreeCount(int64_t delta)
{
    if (mConcurrent)
        ZozAtomOp::Add(&mFreeCount, delta);
    else
        mFreeCount = mFreeCount + delta;
}

int64_t ZozMemoryPool::GetFreeCount() const
{
    return mConcurrent ? __atomic_load_n(&mFreeCount, __ATOMIC_SEQ_CST) : mFreeCount;
}

void ZozMemoryPool::Push(void* block)
{
    if (mConcurrent)
        static_cast<ZozSyncStack*>(mFreeList)->Push(static_cast<ZozSyncStack::Item*>(block));
    else if (static_cast<BlockStack*>(mFreeList)->Add(block) < 0)
        throw std::bad_alloc();
}

void* ZozMemoryPool::Pop()
{
    if (mConcurrent)
        return static_cast<ZozSyncStack*>(mFreeList)->Pop();
    BlockStack* stack = static_cast<BlockStack*>(mFreeList);
    if (stack->GetCount() == 0)
        return nullptr;
    return stack->RemoveLast();
}

void* ZozMemoryPool::Allocate()
{
    if (void* block = Pop()) {
        AddToFreeCount(-1);
        return block;
    }
    // Fresh blocks are not counted.
    if (mResizable || GetFreeCount() < mMaximum)
        return ZozMalloc(AllocationSize());
    return nullptr;
}

void ZozMemoryPool::Release(void* block)
{
    if (!block)
        return;
    Push(block);
    AddToFreeCount(1);
}

void ZozMemoryPool::Reset()
{
    while (void* block = Pop()) {
        ZozFree(block);
        AddToFreeCount(-1);
    }
}

} // namespace zudavi
