#pragma once
// Owning pointers over the allocation hooks: memory from ZozMalloc or ZozNew held by one of these goes back
// through the hooks when a throw (or an early return) leaves the scope, so no code releases by hand in a catch.
// ZozBlockGuard (ZozMalloc + placement new) lives in zozalloc.h beside ZozNew, which uses it; ZozRollback undoes
// a step that is not a single allocation.

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozrollback.h"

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

// For classes that free themselves through Destroy() (messages, connection points, objects).
template <typename T> struct ZozDestroyDeleter
{
    void operator()(T* object) const noexcept { object->Destroy(); }
};

template <typename T> using ZozOwnedDestroyable = std::unique_ptr<T, ZozDestroyDeleter<T>>;

} // namespace zudavi
