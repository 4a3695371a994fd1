#include "zudavi/base/zozslabpool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozpoollock.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZOZ_SLAB_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define ZOZ_SLAB_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define ZOZ_SLAB_POISON(at, size) ((void)(at), (void)(size))
#define ZOZ_SLAB_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace zudavi {

namespace {

struct Slab;

// Before every block: its slab, or null for a single heap block; while the slot is free, the next free slot.
struct SlabSlotHead
{
    Slab* mSlab;
    SlabSlotHead* mNextFree;
};

constexpr size_t kSlabGrain = alignof(std::max_align_t);
constexpr size_t kSlabSlotHead = (sizeof(SlabSlotHead) + kSlabGrain - 1) / kSlabGrain * kSlabGrain;
constexpr int kSlabClasses = int(kZozSlabLargest / kSlabGrain);
// About 16 KB a slab, and never fewer than 16 slots: a load fills a slab in a few objects, and a slab kept by a
// few blocks left alive holds little.
constexpr size_t kSlabBytes = 16 * 1024;
constexpr uint32_t kSlabFewestSlots = 16;

struct Slab
{
    // The slabs of the class that have a free slot, as a list (full slabs are in no list).
    Slab* mPrev;
    Slab* mNext;
    // Slots given back, each head naming the next.
    SlabSlotHead* mFree;
    // Slots in use, and slots ever handed out from the front (the rest are untouched).
    uint32_t mLive;
    uint32_t mUsedFront;
    uint32_t mSlots;
    uint16_t mClass;
    bool mListed;
};

constexpr size_t kSlabHead = (sizeof(Slab) + kSlabGrain - 1) / kSlabGrain * kSlabGrain;

constexpr size_t SlabSlotSize(int sizeClass)
{
    return kSlabSlotHead + size_t(sizeClass + 1) * kSlabGrain;
}

constexpr uint32_t SlabSlotsOf(int sizeClass)
{
    const size_t fit = (kSlabBytes - kSlabHead) / SlabSlotSize(sizeClass);
    return fit > kSlabFewestSlots ? uint32_t(fit) : kSlabFewestSlots;
}

unsigned char* SlabSlotAt(Slab* slab, uint32_t index)
{
    return reinterpret_cast<unsigned char*>(slab) + kSlabHead + size_t(index) * SlabSlotSize(slab->mClass);
}

// A lock per class: the sections are a few loads and stores, and two managers in two threads mostly take blocks
// of different sizes at any moment.
struct SlabSizeClass
{
    ZozPoolLock mLock;
    Slab* mOpen = nullptr;

    void List(Slab* slab)
    {
        slab->mPrev = nullptr;
        slab->mNext = mOpen;
        if (mOpen)
            mOpen->mPrev = slab;
        mOpen = slab;
        slab->mListed = true;
    }

    void Unlist(Slab* slab)
    {
        if (slab->mPrev)
            slab->mPrev->mNext = slab->mNext;
        else
            mOpen = slab->mNext;
        if (slab->mNext)
            slab->mNext->mPrev = slab->mPrev;
        slab->mPrev = slab->mNext = nullptr;
        slab->mListed = false;
    }
};

// Constant-initialized and trivially destroyed, so blocks taken or given back during static construction or
// destruction find the classes in place.
SlabSizeClass gsClasses[kSlabClasses];
std::atomic<int> gsSlabs{0};
std::atomic<bool> gsSlabsEnabled{true};

void* SlabSingleBlock(size_t size) noexcept
{
    if (size > SIZE_MAX - kSlabSlotHead)
        return nullptr;
    unsigned char* bytes = static_cast<unsigned char*>(ZozMallocOrNull(kSlabSlotHead + size));
    if (!bytes)
        return nullptr;
    reinterpret_cast<SlabSlotHead*>(bytes)->mSlab = nullptr;
    return bytes + kSlabSlotHead;
}

// A block of size from a listed slab of its class, under the class's lock: a slot given back first, else the next
// one from the front; a slab that fills leaves the list. It calls nothing, so the fast take stays a leaf.
[[gnu::always_inline]] inline void* SlabTakeSlot(SlabSizeClass& sizes, Slab* slab, int sizeClass, size_t size)
{
    unsigned char* slot = nullptr;
    if (slab->mFree) {
        SlabSlotHead* head = slab->mFree;
        ZOZ_SLAB_UNPOISON(head, kSlabSlotHead);
        slab->mFree = head->mNextFree;
        slot = reinterpret_cast<unsigned char*>(head);
    } else {
        // The slab's class is the one asked for: its slot size is a constant of the size, not a load.
        slot =
            reinterpret_cast<unsigned char*>(slab) + kSlabHead + size_t(slab->mUsedFront++) * SlabSlotSize(sizeClass);
        ZOZ_SLAB_UNPOISON(slot, kSlabSlotHead);
    }
    reinterpret_cast<SlabSlotHead*>(slot)->mSlab = slab;
    if (++slab->mLive == slab->mSlots) [[unlikely]]
        sizes.Unlist(slab);
    ZOZ_SLAB_UNPOISON(slot + kSlabSlotHead, size);
    return slot + kSlabSlotHead;
}

// Every take, the long way: under the class's lock, a fresh slab when none of the class has a free slot.
[[gnu::noinline]] void* SlabTakeSlow(size_t size) noexcept
{
    if (size > kZozSlabLargest || !gsSlabsEnabled.load(std::memory_order_relaxed))
        return SlabSingleBlock(size);
    const int sizeClass = int((size ? size - 1 : 0) / kSlabGrain);
    SlabSizeClass& sizes = gsClasses[sizeClass];
    std::lock_guard<ZozPoolLock> hold(sizes.mLock);
    Slab* slab = sizes.mOpen;
    if (!slab) {
        const uint32_t slots = SlabSlotsOf(sizeClass);
        slab = static_cast<Slab*>(ZozMallocOrNull(kSlabHead + slots * SlabSlotSize(sizeClass)));
        if (!slab)
            return nullptr;
        *slab = Slab{nullptr, nullptr, nullptr, 0, 0, slots, uint16_t(sizeClass), false};
        ZOZ_SLAB_POISON(SlabSlotAt(slab, 0), slots * SlabSlotSize(sizeClass));
        gsSlabs.fetch_add(1, std::memory_order_relaxed);
        sizes.List(slab);
    }
    return SlabTakeSlot(sizes, slab, sizeClass, size);
}

[[gnu::noinline]] void* SlabTakeSlowOrThrow(size_t size)
{
    void* block = SlabTakeSlow(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The take of nearly every block, the same as SlabTakeSlow's when a listed slab of the class has a free slot and
// its lock is free; null otherwise, and the caller takes the long way. It calls nothing, so it saves no registers
// and sets up no frame for the calls of the rare cases (a new slab, a single heap block, a wait for the lock).
[[gnu::always_inline]] inline void* SlabTakeListed(size_t size) noexcept
{
    if (size > kZozSlabLargest || !gsSlabsEnabled.load(std::memory_order_relaxed)) [[unlikely]]
        return nullptr;
    const int sizeClass = int((size ? size - 1 : 0) / kSlabGrain);
    SlabSizeClass& sizes = gsClasses[sizeClass];
    if (!sizes.mLock.try_lock()) [[unlikely]]
        return nullptr;
    Slab* slab = sizes.mOpen;
    if (!slab) [[unlikely]] {
        sizes.mLock.unlock();
        return nullptr;
    }
    void* block = SlabTakeSlot(sizes, slab, sizeClass, size);
    sizes.mLock.unlock();
    return block;
}

// Every give, the long way: under the class's lock, the slab freed with its last block.
[[gnu::noinline]] void SlabGiveSlow(SlabSlotHead* head) noexcept
{
    unsigned char* slot = reinterpret_cast<unsigned char*>(head);
    Slab* slab = head->mSlab;
    if (!slab) {
        ZozFree(slot);
        return;
    }
    SlabSizeClass& sizes = gsClasses[slab->mClass];
    std::lock_guard<ZozPoolLock> hold(sizes.mLock);
    if (--slab->mLive == 0) {
        if (slab->mListed)
            sizes.Unlist(slab);
        gsSlabs.fetch_sub(1, std::memory_order_relaxed);
        ZOZ_SLAB_UNPOISON(SlabSlotAt(slab, 0), slab->mSlots * SlabSlotSize(slab->mClass));
        ZozFree(slab);
        return;
    }
    head->mNextFree = slab->mFree;
    slab->mFree = head;
    ZOZ_SLAB_POISON(slot, SlabSlotSize(slab->mClass));
    if (!slab->mListed)
        sizes.List(slab);
}

} // namespace

void* ZozSlabTakeOrNull(size_t size) noexcept
{
    if (void* block = SlabTakeListed(size)) [[likely]]
        return block;
    return SlabTakeSlow(size);
}

void* ZozSlabTake(size_t size)
{
    if (void* block = SlabTakeListed(size)) [[likely]]
        return block;
    return SlabTakeSlowOrThrow(size);
}

// The give of nearly every block is SlabGiveSlow's when the slab keeps other blocks and its lock is free: taken
// here without a call, so it saves no registers and sets up no frame for the rare cases (a single heap block, the
// slab's last block, a wait for the lock).
void ZozSlabGive(void* block) noexcept
{
    if (!block)
        return;
    SlabSlotHead* head = reinterpret_cast<SlabSlotHead*>(static_cast<unsigned char*>(block) - kSlabSlotHead);
    Slab* slab = head->mSlab;
    if (!slab) [[unlikely]]
        return SlabGiveSlow(head);
    SlabSizeClass& sizes = gsClasses[slab->mClass];
    if (!sizes.mLock.try_lock()) [[unlikely]]
        return SlabGiveSlow(head);
    if (slab->mLive == 1) [[unlikely]] {
        sizes.mLock.unlock();
        return SlabGiveSlow(head);
    }
    --slab->mLive;
    head->mNextFree = slab->mFree;
    slab->mFree = head;
    ZOZ_SLAB_POISON(head, SlabSlotSize(slab->mClass));
    if (!slab->mListed)
        sizes.List(slab);
    sizes.mLock.unlock();
}

void ZozSlabPoolSetEnabled(bool enabled)
{
    gsSlabsEnabled.store(enabled, std::memory_order_relaxed);
}

bool ZozSlabPoolEnabled()
{
    return gsSlabsEnabled.load(std::memory_order_relaxed);
}

int ZozSlabPoolSlabCount()
{
    return gsSlabs.load(std::memory_order_relaxed);
}

} // namespace zudavi
