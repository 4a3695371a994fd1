/*
 * Sends memory requests through four process-wide function slots, which start out as the C library
 * functions. The throwing calls are thin layers over the null-returning ones, so the choice
 * between slot and library sits in one place per operation, and the string copies build on the
 * throwing calls. The debug calls go straight to the C library instead, so their blocks form a
 * separate family.
 */
#include "zudavi/base/zozalloc.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace zudavi {

namespace {
// Plain slots read on every call; they are set before the engine allocates.
ZozMallocProc gsMallocHandler = &std::malloc;
ZozCallocProc gsCallocHandler = &std::calloc;
ZozReallocProc gsReallocHandler = &std::realloc;
ZozFreeProc gsFreeHandler = &std::free;
} // namespace

// The four slots are independent, and a block carries no record of its allocator. Replace them as
// a matching set, or a block from one allocator reaches another one's free.
void ZozSetMallocHandler(ZozMallocProc handler)
{
    gsMallocHandler = handler;
}
void ZozSetCallocHandler(ZozCallocProc handler)
{
    gsCallocHandler = handler;
}
void ZozSetReallocHandler(ZozReallocProc handler)
{
    gsReallocHandler = handler;
}
void ZozSetFreeHandler(ZozFreeProc handler)
{
    gsFreeHandler = handler;
}

ZozMallocProc ZozGetMallocHandler()
{
    return gsMallocHandler;
}
ZozCallocProc ZozGetCallocHandler()
{
    return gsCallocHandler;
}
ZozReallocProc ZozGetReallocHandler()
{
    return gsReallocHandler;
}
ZozFreeProc ZozGetFreeHandler()
{
    return gsFreeHandler;
}

ZozMallocProc ZozGetDefaultMallocHandler()
{
    return &std::malloc;
}
ZozCallocProc ZozGetDefaultCallocHandler()
{
    return &std::calloc;
}
ZozReallocProc ZozGetDefaultReallocHandler()
{
    return &std::realloc;
}
ZozFreeProc ZozGetDefaultFreeHandler()
{
    return &std::free;
}

void* ZozMalloc(size_t size)
{
    void* block = ZozMallocOrNull(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* ZozCalloc(size_t count, size_t size)
{
    void* block = ZozCallocOrNull(count, size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* ZozRealloc(void* block, size_t size)
{
    // The result goes to a separate variable, so on failure the caller's pointer still names the
    // old, intact block.
    void* moved = ZozReallocOrNull(block, size);
    if (!moved)
        throw std::bad_alloc();
    return moved;
}

void ZozFree(void* block)
{
    if (gsFreeHandler)
        gsFreeHandler(block);
    else
        std::free(block);
}

// A handler has to report failure by returning null: an exception leaving it would hit noexcept
// and end the process.
void* ZozMallocOrNull(size_t size) noexcept
{
    return gsMallocHandler ? gsMallocHandler(size) : std::malloc(size);
}

void* ZozCallocOrNull(size_t count, size_t size) noexcept
{
    return gsCallocHandler ? gsCallocHandler(count, size) : std::calloc(count, size);
}

void* ZozReallocOrNull(void* block, size_t size) noexcept
{
    return gsReallocHandler ? gsReallocHandler(block, size) : std::realloc(block, size);
}

uint64_t ZozAllocSize(uint64_t count, uint64_t size)
{
    uint64_t product = 0;
    // With size 4, a count of 3 gives 12, while a count of 2^62 would wrap to 0 and throws
    // instead.
    if (__builtin_mul_overflow(count, size, &product))
        throw std::bad_alloc();
    return product;
}

char* ZozStrDup(const char* text)
{
    if (!text)
        return nullptr;
    // The extra byte is the terminator, which the copy below carries along: "abc" takes 4 bytes.
    size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(ZozMalloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

wchar_t* ZozStrDupWC(const wchar_t* text)
{
    if (!text)
        return nullptr;
    uint64_t bytes = ZozAllocSize(std::wcslen(text) + 1, sizeof(wchar_t));
    wchar_t* copy = static_cast<wchar_t*>(ZozMalloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

void* ZozMallocDebug(size_t size, int, const char*, int)
{
    void* block = std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* ZozCallocDebug(size_t count, size_t size, int, const char*, int)
{
    void* block = std::calloc(count, size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* ZozReallocDebug(void* block, size_t size, int, const char*, int)
{
    // Like ZozRealloc: a failure raises and the block stays valid, never a null the caller would store.
    void* moved = std::realloc(block, size);
    if (!moved)
        throw std::bad_alloc();
    return moved;
}

// Pairs with the debug allocators; a block from ZozMalloc belongs to ZozFree, since a custom
// handler may have supplied it.
void ZozFreeDebug(void* block, int)
{
    std::free(block);
}

} // namespace zudavi
