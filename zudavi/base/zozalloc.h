#pragma once
// The engine's allocation entry points. Every engine allocation goes through a
// replaceable process-wide handler set so a host can route all engine memory
// through its own allocator. Failure raises std::bad_alloc; nothing else does, but for the OrNull forms, which
// answer null for a caller that has a failure result of its own.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "zudavi/base/zozblockguard.h"
#include "zudavi/base/zozslabpool.h"

namespace zudavi {

typedef void* (*ZozMallocProc)(size_t size);
typedef void* (*ZozCallocProc)(size_t count, size_t size);
typedef void* (*ZozReallocProc)(void* block, size_t size);
typedef void (*ZozFreeProc)(void* block);

// A null handler stands for the C library function.
void ZozSetMallocHandler(ZozMallocProc handler);
void ZozSetCallocHandler(ZozCallocProc handler);
void ZozSetReallocHandler(ZozReallocProc handler);
void ZozSetFreeHandler(ZozFreeProc handler);

ZozMallocProc ZozGetMallocHandler();
ZozCallocProc ZozGetCallocHandler();
ZozReallocProc ZozGetReallocHandler();
ZozFreeProc ZozGetFreeHandler();

ZozMallocProc ZozGetDefaultMallocHandler();
ZozCallocProc ZozGetDefaultCallocHandler();
ZozReallocProc ZozGetDefaultReallocHandler();
ZozFreeProc ZozGetDefaultFreeHandler();

void* ZozMalloc(size_t size);
void* ZozCalloc(size_t count, size_t size);
void* ZozRealloc(void* block, size_t size);
void ZozFree(void* block);

// Through the same handlers, but null on failure instead of a throw. A failed realloc leaves the block as it was.
void* ZozMallocOrNull(size_t size) noexcept;
void* ZozCallocOrNull(size_t count, size_t size) noexcept;
void* ZozReallocOrNull(void* block, size_t size) noexcept;

// count * size, or std::bad_alloc when the product does not fit in 64 bits.
uint64_t ZozAllocSize(uint64_t count, uint64_t size);

char* ZozStrDup(const char* text);
wchar_t* ZozStrDupWC(const wchar_t* text);

// Debug variants bypass the handler slots; the trailing arguments are ignored.
void* ZozMallocDebug(size_t size, int blockType = 0, const char* file = nullptr, int line = 0);
void* ZozCallocDebug(size_t count, size_t size, int blockType = 0, const char* file = nullptr, int line = 0);
void* ZozReallocDebug(void* block, size_t size, int blockType = 0, const char* file = nullptr, int line = 0);
void ZozFreeDebug(void* block, int blockType = 0);

// A ZozMalloc block held until the object placed in it is fully constructed. Declared here because ZozNew needs
// it; zudavi/base/zozowned.h is where owners include it from.
using ZozBlockGuard = ZozBasicBlockGuard<&ZozMalloc, &ZozFree>;

// True for a type made and freed by the thousand whose blocks come from the slab pool (zozslabpool.h):
// specialized right after the type's definition, so every ZozNew and ZozDelete of it sees it. Every block of such
// a type is taken by ZozNew, ZozNewOrNull or from the pool, and given back by ZozDelete or to the pool.
template <typename T> struct ZozFromSlabs : std::false_type
{
};

template <typename T, typename... Args> T* ZozNew(Args&&... args)
{
    if constexpr (ZozFromSlabs<T>::value) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "slab blocks are aligned as ZozMalloc aligns");
        ZozSlabGuard block(sizeof(T));
        T* object = new (block.Get()) T(std::forward<Args>(args)...);
        block.Release();
        return object;
    } else {
        ZozBlockGuard block(sizeof(T));
        T* object = new (block.Get()) T(std::forward<Args>(args)...);
        block.Release();
        return object;
    }
}

// ZozNew for a constructor that cannot throw: null when the block cannot be had.
template <typename T, typename... Args> T* ZozNewOrNull(Args&&... args) noexcept
{
    static_assert(std::is_nothrow_constructible_v<T, Args&&...>, "the block would leak should the constructor throw");
    void* block = ZozFromSlabs<T>::value ? ZozSlabTakeOrNull(sizeof(T)) : ZozMallocOrNull(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T> void ZozDelete(T* object)
{
    if (!object)
        return;
    object->~T();
    void* block = const_cast<void*>(static_cast<const void*>(object));
    if constexpr (ZozFromSlabs<std::remove_cv_t<T>>::value)
        ZozSlabGive(block);
    else
        ZozFree(block);
}

} // namespace zudavi
