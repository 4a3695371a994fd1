#pragma once
// Test fixture helpers that route engine allocation through counting and
// failing handlers, restoring the previous handlers afterwards.

#include <cstdlib>

#include "zudavi/base/zozalloc.h"

namespace zudavi_test {

struct AllocCounters
{
    static inline int sMallocs = 0;
    static inline int sFrees = 0;
    static inline bool sFailNext = false;

    static void* CountingMalloc(size_t size)
    {
        if (sFailNext)
            return nullptr;
        ++sMallocs;
        return std::malloc(size);
    }
    static void* CountingCalloc(size_t count, size_t size)
    {
        if (sFailNext)
            return nullptr;
        ++sMallocs;
        return std::calloc(count, size);
    }
    static void* CountingRealloc(void* block, size_t size)
    {
        if (sFailNext)
            return nullptr;
        if (!block)
            ++sMallocs;
        return std::realloc(block, size);
    }
    static void CountingFree(void* block)
    {
        if (block)
            ++sFrees;
        std::free(block);
    }
};

// Installs the counting handlers for the lifetime of the object.
class ScopedCountingAllocator
{
public:
    ScopedCountingAllocator()
        : mMalloc(zudavi::ZozGetMallocHandler()), mCalloc(zudavi::ZozGetCallocHandler()),
          mRealloc(zudavi::ZozGetReallocHandler()), mFree(zudavi::ZozGetFreeHandler())
    {
        AllocCounters::sMallocs = AllocCounters::sFrees = 0;
        AllocCounters::sFailNext = false;
        zudavi::ZozSetMallocHandler(&AllocCounters::CountingMalloc);
        zudavi::ZozSetCallocHandler(&AllocCounters::CountingCalloc);
        zudavi::ZozSetReallocHandler(&AllocCounters::CountingRealloc);
        zudavi::ZozSetFreeHandler(&AllocCounters::CountingFree);
    }
    ~ScopedCountingAllocator()
    {
        zudavi::ZozSetMallocHandler(mMalloc);
        zudavi::ZozSetCallocHandler(mCalloc);
        zudavi::ZozSetReallocHandler(mRealloc);
        zudavi::ZozSetFreeHandler(mFree);
        AllocCounters::sFailNext = false;
    }
    int Mallocs() const { return AllocCounters::sMallocs; }
    int Frees() const { return AllocCounters::sFrees; }
    int Live() const { return AllocCounters::sMallocs - AllocCounters::sFrees; }
    // Every following allocation through the handlers fails.
    void FailAll(bool fail) { AllocCounters::sFailNext = fail; }

private:
    zudavi::ZozMallocProc mMalloc;
    zudavi::ZozCallocProc mCalloc;
    zudavi::ZozReallocProc mRealloc;
    zudavi::ZozFreeProc mFree;
};

// Fails the n-th allocation through the handlers from now on (counting from 1), once, for walking a failure
// through each allocation of an operation in turn; 0 fails none.
class ScopedFailingAllocator
{
public:
    explicit ScopedFailingAllocator(int n)
        : mMalloc(zudavi::ZozGetMallocHandler()), mCalloc(zudavi::ZozGetCallocHandler()),
          mRealloc(zudavi::ZozGetReallocHandler())
    {
        sLeft = n;
        zudavi::ZozSetMallocHandler(&Malloc);
        zudavi::ZozSetCallocHandler(&Calloc);
        zudavi::ZozSetReallocHandler(&Realloc);
    }
    ~ScopedFailingAllocator()
    {
        zudavi::ZozSetMallocHandler(mMalloc);
        zudavi::ZozSetCallocHandler(mCalloc);
        zudavi::ZozSetReallocHandler(mRealloc);
    }
    // No later allocation fails.
    static void Disarm() { sLeft = 0; }

private:
    static bool Fails() { return sLeft > 0 && --sLeft == 0; }
    static void* Malloc(size_t size) { return Fails() ? nullptr : std::malloc(size); }
    static void* Calloc(size_t count, size_t size) { return Fails() ? nullptr : std::calloc(count, size); }
    static void* Realloc(void* block, size_t size) { return Fails() ? nullptr : std::realloc(block, size); }

    static inline int sLeft = 0;
    zudavi::ZozMallocProc mMalloc;
    zudavi::ZozCallocProc mCalloc;
    zudavi::ZozReallocProc mRealloc;
};

} // namespace zudavi_test
