#pragma once
// Growable array of constructed items on the allocation hooks: {storage, capacity, count, element size}. Unlike
// ZozArray it copy-constructs and destroys its items, so it holds strings and records of strings. Growth takes
// the larger of count + 1 and one and a half times the capacity; sizes are 64-bit and checked, and growth that
// cannot get its memory fails with a null answer and leaves the array as it was.

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"

namespace zudavi {

template <typename T> class ZozDynamicArray
{
public:
    ZozDynamicArray() = default;
    ZozDynamicArray(const ZozDynamicArray& other) { CopyFrom(other); }
    ~ZozDynamicArray() { Clear(); }

    // On a failure the array keeps its items.
    ZozDynamicArray& operator=(const ZozDynamicArray& other)
    {
        if (this != &other) {
            ZozDynamicArray copy(other);
            Swap(copy);
        }
        return *this;
    }

    uint64_t Size() const { return mCount; }
    uint64_t Capacity() const { return mCapacity; }
    size_t ElementSize() const { return mElementSize; }
    bool Empty() const { return mCount == 0; }

    T& operator[](uint64_t index)
    {
        assert(index < mCount);
        return mStorage[index];
    }
    const T& operator[](uint64_t index) const
    {
        assert(index < mCount);
        return mStorage[index];
    }
    // Null outside the array.
    T* At(uint64_t index) { return index < mCount ? mStorage + index : nullptr; }
    const T* At(uint64_t index) const { return index < mCount ? mStorage + index : nullptr; }

    // Appends a copy of item; null when the storage cannot grow (the array is then unchanged). A copy that
    // throws leaves the array unchanged too.
    T* PushBack(const T& item)
    {
        if (mCount + 1 > mCapacity) {
            if (mCount == UINT64_MAX)
                return nullptr;
            uint64_t grown = mCapacity + mCapacity / 2;
            if (grown < mCapacity)
                grown = UINT64_MAX;
            return GrowAndAppend(grown > mCount + 1 ? grown : mCount + 1, item);
        }
        T* slot = new (static_cast<void*>(mStorage + mCount)) T(item);
        ++mCount;
        return slot;
    }

    // Moves later items down by one; false outside the array.
    bool RemoveAt(uint64_t index)
    {
        if (index >= mCount)
            return false;
        for (uint64_t i = index; i + 1 < mCount; ++i)
            mStorage[i] = mStorage[i + 1];
        mStorage[--mCount].~T();
        return true;
    }

    // Destroys the items and gives the storage back.
    void Clear()
    {
        for (uint64_t i = mCount; i > 0; --i)
            mStorage[i - 1].~T();
        ZozFree(mStorage);
        mStorage = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    void Swap(ZozDynamicArray& other)
    {
        T* storage = mStorage;
        uint64_t capacity = mCapacity;
        uint64_t count = mCount;
        mStorage = other.mStorage;
        mCapacity = other.mCapacity;
        mCount = other.mCount;
        other.mStorage = storage;
        other.mCapacity = capacity;
        other.mCount = count;
    }

private:
    // A block of count items, or null when its size does not fit or the hooks have no memory for it.
    static T* AllocateItems(uint64_t count)
    {
        uint64_t bytes = 0;
        if (__builtin_mul_overflow(count, uint64_t(sizeof(T)), &bytes) || bytes > SIZE_MAX)
            return nullptr;
        ZozMallocProc handler = ZozGetMallocHandler();
        return static_cast<T*>(handler ? handler(size_t(bytes)) : std::malloc(size_t(bytes)));
    }

    T* GrowAndAppend(uint64_t capacity, const T& item)
    {
        ZozOwnedBlock<T> block(AllocateItems(capacity));
        if (!block)
            return nullptr;
        // The old items are copied, not moved, and released only once the new item stands: should any copy
        // throw, the copies made so far are destroyed, the block is freed and this array still holds what it held.
        T* storage = block.get();
        uint64_t made = 0;
        ZozRollback undo([storage, &made] {
            for (uint64_t i = made; i > 0; --i)
                storage[i - 1].~T();
        });
        for (; made < mCount; ++made)
            new (static_cast<void*>(storage + made)) T(mStorage[made]);
        new (static_cast<void*>(storage + mCount)) T(item);
        undo.Dismiss();
        const uint64_t count = mCount + 1;
        Clear();
        mStorage = block.release();
        mCapacity = capacity;
        mCount = count;
        return mStorage + count - 1;
    }

    void CopyFrom(const ZozDynamicArray& other)
    {
        if (other.mCount == 0)
            return;
        ZozOwnedBlock<T> block(AllocateItems(other.mCount));
        if (!block)
            throw std::bad_alloc();
        T* storage = block.get();
        uint64_t made = 0;
        ZozRollback undo([storage, &made] {
            for (uint64_t i = made; i > 0; --i)
                storage[i - 1].~T();
        });
        for (; made < other.mCount; ++made)
            new (static_cast<void*>(storage + made)) T(other.mStorage[made]);
        undo.Dismiss();
        mStorage = block.release();
        mCapacity = other.mCount;
        mCount = other.mCount;
    }

    T* mStorage = nullptr;
    uint64_t mCapacity = 0;
    uint64_t mCount = 0;
    size_t mElementSize = sizeof(T);
};

} // namespace zudavi
