#pragma once
// Test fixture helpers that route engine allocation through counting, failing and
// recycling handlers, restoring the previous handlers afterwards.

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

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
    // Whether the allocation set to fail was reached (asked before Disarm): code that absorbs a failed allocation
    // can still succeed.
    static bool Fired() { return sLeft == 0; }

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

// Hands a block freed through the handlers back to the next request of the same size, last freed first, as a
// plain heap does at once and the sanitizers' quarantine never does: what keys by address can be tested
// against an object made where a destroyed one lay. Blocks it keeps are freed when it goes.
class ScopedRecyclingAllocator
{
public:
    ScopedRecyclingAllocator()
        : mMalloc(zudavi::ZozGetMallocHandler()), mCalloc(zudavi::ZozGetCallocHandler()),
          mRealloc(zudavi::ZozGetReallocHandler()), mFree(zudavi::ZozGetFreeHandler())
    {
        zudavi::ZozSetMallocHandler(&Malloc);
        zudavi::ZozSetCallocHandler(&Calloc);
        zudavi::ZozSetReallocHandler(&Realloc);
        zudavi::ZozSetFreeHandler(&Free);
    }
    ~ScopedRecyclingAllocator()
    {
        zudavi::ZozSetMallocHandler(mMalloc);
        zudavi::ZozSetCallocHandler(mCalloc);
        zudavi::ZozSetReallocHandler(mRealloc);
        zudavi::ZozSetFreeHandler(mFree);
        for (auto& sized : Kept())
            for (void* block : sized.second) {
                Sizes().erase(block);
                std::free(block);
            }
        Kept().clear();
        // Blocks still in use are plain heap blocks, freed later by whichever handler is installed then.
        Sizes().clear();
    }
    ScopedRecyclingAllocator(const ScopedRecyclingAllocator&) = delete;
    ScopedRecyclingAllocator& operator=(const ScopedRecyclingAllocator&) = delete;

private:
    static std::unordered_map<void*, size_t>& Sizes()
    {
        static std::unordered_map<void*, size_t> sSizes;
        return sSizes;
    }
    static std::map<size_t, std::vector<void*>>& Kept()
    {
        static std::map<size_t, std::vector<void*>> sKept;
        return sKept;
    }
    static void* Malloc(size_t size)
    {
        auto sized = Kept().find(size);
        if (sized != Kept().end() && !sized->second.empty()) {
            void* block = sized->second.back();
            sized->second.pop_back();
            return block;
        }
        void* block = std::malloc(size);
        if (block)
            Sizes()[block] = size;
        return block;
    }
    static void* Calloc(size_t count, size_t size)
    {
        if (size != 0 && count > size_t(-1) / size)
            return nullptr;
        void* block = Malloc(count * size);
        if (block)
            std::memset(block, 0, count * size);
        return block;
    }
    static void* Realloc(void* block, size_t size)
    {
        if (!block)
            return Malloc(size);
        auto known = Sizes().find(block);
        if (known == Sizes().end())
            return std::realloc(block, size);
        void* moved = Malloc(size);
        if (!moved)
            return nullptr;
        std::memcpy(moved, block, known->second < size ? known->second : size);
        Free(block);
        return moved;
    }
    static void Free(void* block)
    {
        if (!block)
            return;
        auto known = Sizes().find(block);
        if (known == Sizes().end()) {
            std::free(block);
            return;
        }
        Kept()[known->second].push_back(block);
    }

    zudavi::ZozMallocProc mMalloc;
    zudavi::ZozCallocProc mCalloc;
    zudavi::ZozReallocProc mRealloc;
    zudavi::ZozFreeProc mFree;
};

} // namespace zudavi_test
