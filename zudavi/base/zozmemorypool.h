#pragma once
// A free list of equal-sized memory blocks. Blocks on the free list belong to
// the pool; blocks handed out belong to the caller until released to the pool
// (or freed with ZozFree).

#include <cstddef>
#include <cstdint>

namespace zudavi {

class ZozMemoryPool
{
public:
    // Preallocates blockCount blocks when blockSize is not 0 and blockCount is
    // positive. A concurrent pool may be used from several threads.
    ZozMemoryPool(size_t blockSize, int64_t blockCount, bool resizable, bool concurrent);
    ~ZozMemoryPool();

    ZozMemoryPool(const ZozMemoryPool&) = delete;
    ZozMemoryPool& operator=(const ZozMemoryPool&) = delete;

    // A block from the free list, else a fresh one when the pool is resizable
    // or its free count is below its maximum, else null.
    void* Allocate();
    // Puts the block on the free list; a null block is ignored. Raises
    // std::bad_alloc, leaving the block to the caller, when the list cannot grow.
    void Release(void* block);
    // Frees every block on the free list; blocks handed out are not affected.
    void Reset();
    // Takes one block from the free list without counting it, or null.
    void* Pop();

    int64_t GetFreeCount() const;

private:
    void Push(void* block);
    void DestroyFreeList();
    void AddToFreeCount(int64_t delta);
    size_t AllocationSize() const;

    int64_t mMaximum;
    volatile int64_t mFreeCount;
    void* mFreeList; // a ZozSyncStack when concurrent, otherwise chunks of block pointers used as a stack
    size_t mBlockSize;
    bool mResizable;
    bool mConcurrent;
};

} // namespace zudavi
