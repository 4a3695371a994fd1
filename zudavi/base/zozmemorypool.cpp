#include "zudavi/base/zozmemorypool.h"

#include "zudavi/base/zozatomop.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozsyncstack.h"

namespace zudavi {

namespace {

// The free list of a pool made for one thread: block pointers used as a stack, held in linked chunks. A list
// grown by reallocating one array copied it whole at every doubling, and a teardown that releases many records
// makes it large. Chunks stay with the list until it is destroyed, so a stack that empties and fills again
// allocates nothing.
class BlockStack
{
public:
    BlockStack() = default;
    BlockStack(const BlockStack&) = delete;
    BlockStack& operator=(const BlockStack&) = delete;
    ~BlockStack()
    {
        Chunk* chunk = mTop;
        while (chunk && chunk->mNext)
            chunk = chunk->mNext;
        while (chunk) {
            Chunk* previous = chunk->mPrevious;
            ZozFree(chunk);
            chunk = previous;
        }
    }

    // Raises std::bad_alloc, leaving the stack as it was, when a chunk is needed and cannot be had.
    void Push(void* block)
    {
        if (!mTop || mTop->mCount == kChunkItems) {
            if (mTop && mTop->mNext) {
                mTop = mTop->mNext;
            } else {
                Chunk* chunk = static_cast<Chunk*>(ZozMalloc(sizeof(Chunk)));
                chunk->mPrevious = mTop;
                chunk->mNext = nullptr;
                chunk->mCount = 0;
                if (mTop)
                    mTop->mNext = chunk;
                mTop = chunk;
            }
        }
        mTop->mItems[mTop->mCount++] = block;
    }

    // The block pushed last, or null.
    void* Pop()
    {
        if (mTop && mTop->mCount == 0 && mTop->mPrevious)
            mTop = mTop->mPrevious;
        if (!mTop || mTop->mCount == 0)
            return nullptr;
        return mTop->mItems[--mTop->mCount];
    }

private:
    static const int kChunkItems = 509;
    struct Chunk
    {
        Chunk* mPrevious;
        Chunk* mNext;
        int mCount;
        void* mItems[kChunkItems];
    };
    // The chunk the next push goes to; those before it are full, those after it empty.
    Chunk* mTop = nullptr;
};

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
    else
        static_cast<BlockStack*>(mFreeList)->Push(block);
}

void* ZozMemoryPool::Pop()
{
    if (mConcurrent)
        return static_cast<ZozSyncStack*>(mFreeList)->Pop();
    return static_cast<BlockStack*>(mFreeList)->Pop();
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
