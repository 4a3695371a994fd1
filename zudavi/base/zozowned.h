#pragma once
// Owning pointers over the allocation hooks: memory from ZozMalloc or ZozNew held by one of these goes back
// through the hooks when a throw (or an early return) leaves the scope, so no code releases by hand in a catch.

#include "zudavi/base/zozalloc.h"

#include <memory>
#include <utility>

namespace zudavi {

// Destroys with ZozDelete: the object was made by ZozNew.
template <typename T> struct ZozDeleter
{
    void operator()(T* object) const noexcept { ZozDelete(object); }
};

template <typename T> using ZozOwned = std::unique_ptr<T, ZozDeleter<T>>;

template <typename T, typename... Args> ZozOwned<T> ZozMakeOwned(Args&&... args)
{
    return ZozOwned<T>(ZozNew<T>(std::forward<Args>(args)...));
}

// Frees with ZozFree only: a raw block, or one whose contents need no destructor.
struct ZozFreeDeleter
{
    void operator()(void* block) const noexcept { ZozFree(block); }
};

template <typename T = void> using ZozOwnedBlock = std::unique_ptr<T, ZozFreeDeleter>;

// Holds a ZozMalloc block until the object placed in it is fully constructed: construct, then Release().
// Should the constructor throw, the block is freed and nothing else is touched.
class ZozBlockGuard
{
public:
    explicit ZozBlockGuard(size_t size) : mBlock(ZozMalloc(size)) {}
    ZozBlockGuard(const ZozBlockGuard&) = delete;
    ZozBlockGuard& operator=(const ZozBlockGuard&) = delete;
    ~ZozBlockGuard() { ZozFree(mBlock); }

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
