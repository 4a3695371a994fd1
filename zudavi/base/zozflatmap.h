#pragma once
// An unordered map of plain keys (integers, pointers) to plain values, all in one block of slots probed
// linearly and kept at most half full: for the lookups of one pass, where a tree's record per key and its
// pointer chasing would cost more than the work looked up for. No key occurs twice: inserting an existing key
// keeps its entry. Keys hash with a seed taken from the map's address, so keys read from a file cannot be
// chosen to collide; the order of the slots is never visible.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

template <typename KEY, typename VALUE> class ZozFlatMap
{
    static_assert(std::is_trivially_copyable_v<KEY> && sizeof(KEY) <= sizeof(uint64_t), "keys are plain words");
    static_assert(std::is_trivially_copyable_v<VALUE>, "values are copied as bytes");

public:
    ZozFlatMap() : mSeed(uint64_t(reinterpret_cast<uintptr_t>(this))) {}
    ~ZozFlatMap() { ZozFree(mBlock); }
    ZozFlatMap(const ZozFlatMap&) = delete;
    ZozFlatMap& operator=(const ZozFlatMap&) = delete;

    int GetCount() const { return int(mCount); }

    VALUE* Find(const KEY& key)
    {
        int64_t slot = FindSlot(key);
        return slot >= 0 ? &mSlots[slot].mValue : nullptr;
    }
    const VALUE* Find(const KEY& key) const
    {
        int64_t slot = FindSlot(key);
        return slot >= 0 ? &mSlots[slot].mValue : nullptr;
    }

    // The value stored for the key; value is stored first when the key is new, and inserted tells which. The
    // reference lasts until the next insert.
    VALUE& Insert(const KEY& key, const VALUE& value, bool* inserted = nullptr)
    {
        if ((mCount + 1) * 2 > mSlotCount)
            Rehash(mSlotCount == 0 ? kFirstSlots : mSlotCount * 2);
        uint64_t i = Home(key);
        for (; IsUsed(i); i = (i + 1) & Mask()) {
            if (SameKey(mSlots[i].mKey, key)) {
                if (inserted)
                    *inserted = false;
                return mSlots[i].mValue;
            }
        }
        Place(i, key, value);
        if (inserted)
            *inserted = true;
        return mSlots[i].mValue;
    }

    bool Remove(const KEY& key)
    {
        int64_t found = FindSlot(key);
        if (found < 0)
            return false;
        // Later keys of the run move back into the hole unless their home lies after it, so that every key
        // stays reachable from its home without markers for removed keys.
        uint64_t hole = uint64_t(found);
        for (uint64_t i = (hole + 1) & Mask(); IsUsed(i); i = (i + 1) & Mask()) {
            if (((i - Home(mSlots[i].mKey)) & Mask()) >= ((i - hole) & Mask())) {
                mSlots[hole] = mSlots[i];
                hole = i;
            }
        }
        mUsed[hole >> 6] &= ~(uint64_t(1) << (hole & 63));
        --mCount;
        return true;
    }

    // Room for count keys without growing.
    void Reserve(int count)
    {
        int64_t wanted = kFirstSlots;
        while (wanted < int64_t(count) * 2)
            wanted *= 2;
        if (wanted > mSlotCount)
            Rehash(wanted);
    }

    void Clear()
    {
        ZozFree(mBlock);
        mBlock = nullptr;
        mUsed = nullptr;
        mSlots = nullptr;
        mSlotCount = 0;
        mCount = 0;
    }

private:
    // A power of two, and a whole number of words of the used bits.
    static constexpr int64_t kFirstSlots = 64;

    struct Slot
    {
        KEY mKey;
        VALUE mValue;
    };

    static bool SameKey(const KEY& a, const KEY& b) { return std::memcmp(&a, &b, sizeof(KEY)) == 0; }

    uint64_t Mask() const { return uint64_t(mSlotCount) - 1; }
    bool IsUsed(uint64_t slot) const { return (mUsed[slot >> 6] >> (slot & 63)) & 1; }

    uint64_t Home(const KEY& key) const
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &key, sizeof(KEY));
        // The finaliser of splitmix64: every bit of the key reaches the low bits that pick the slot.
        uint64_t z = bits + mSeed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return (z ^ (z >> 31)) & Mask();
    }

    int64_t FindSlot(const KEY& key) const
    {
        if (mCount == 0)
            return -1;
        for (uint64_t i = Home(key);; i = (i + 1) & Mask()) {
            if (!IsUsed(i))
                return -1;
            if (SameKey(mSlots[i].mKey, key))
                return int64_t(i);
        }
    }

    void Place(uint64_t slot, const KEY& key, const VALUE& value)
    {
        mSlots[slot].mKey = key;
        mSlots[slot].mValue = value;
        mUsed[slot >> 6] |= uint64_t(1) << (slot & 63);
        ++mCount;
    }

    void Rehash(int64_t slotCount)
    {
        void* oldBlock = mBlock;
        const uint64_t* oldUsed = mUsed;
        const Slot* oldSlots = mSlots;
        int64_t oldCount = mSlotCount;
        // One block: the used bits, then the slots, whose bytes matter only where a bit is set.
        size_t usedBytes = size_t(slotCount / 64) * sizeof(uint64_t);
        size_t slotOffset = (usedBytes + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
        mBlock = ZozMalloc(slotOffset + size_t(ZozAllocSize(uint64_t(slotCount), sizeof(Slot))));
        mUsed = static_cast<uint64_t*>(mBlock);
        std::memset(mUsed, 0, usedBytes);
        mSlots = reinterpret_cast<Slot*>(static_cast<char*>(mBlock) + slotOffset);
        mSlotCount = slotCount;
        mCount = 0;
        // Keys are distinct: each goes to the first free slot from its home.
        for (int64_t i = 0; i < oldCount; ++i) {
            if (!((oldUsed[i >> 6] >> (i & 63)) & 1))
                continue;
            uint64_t slot = Home(oldSlots[i].mKey);
            while (IsUsed(slot))
                slot = (slot + 1) & Mask();
            Place(slot, oldSlots[i].mKey, oldSlots[i].mValue);
        }
        ZozFree(oldBlock);
    }

    void* mBlock = nullptr;
    uint64_t* mUsed = nullptr;
    Slot* mSlots = nullptr;
    int64_t mSlotCount = 0;
    int64_t mCount = 0;
    uint64_t mSeed;
};

} // namespace zudavi
