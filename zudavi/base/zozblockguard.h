#pragma once
// Holds a block until the object placed in it is fully constructed: construct, then Release(). Should the
// constructor throw, the block goes back and nothing else is touched. Take and Give are the pair the block comes
// from and goes back to (the allocation hooks' ZozMalloc and ZozFree, or the slab pool's take and give).

#include <cstddef>

namespace zudavi {

template <void* (*Take)(size_t), void (*Give)(void*)> class ZozBasicBlockGuard
{
public:
    explicit ZozBasicBlockGuard(size_t size) : mBlock(Take(size)) {}
    ZozBasicBlockGuard(const ZozBasicBlockGuard&) = delete;
    ZozBasicBlockGuard& operator=(const ZozBasicBlockGuard&) = delete;
    ~ZozBasicBlockGuard() { Give(mBlock); }

    void* Get() const { return mBlock; }
    // Hands the block over to the object now living in it.
    void* Release()
    {
        void* block = mBlock;
        mBlock = nullptr;
        return block;
    }

private:
    void* mBlock;
};

} // namespace zudavi
