#pragma once
// Growable array of plain values. The whole array is one pointer to a heap block
// {count, capacity, padding, items}; a null pointer is the empty array. Items are
// raw bytes to the array: moved with memmove, copied with memcpy, never
// constructed or destroyed, so they must stay valid when their bytes move.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

template <typename T> inline const T& ZozMin(const T& a, const T& b)
{
    return b < a ? b : a;
}

template <typename T> inline const T& ZozMax(const T& a, const T& b)
{
    return a < b ? b : a;
}

template <typename T, int Alignment = 16> class ZozArray
{
    // The item area starts Alignment bytes into a block that the hooks align to 16.
    static_assert(Alignment >= 8 && Alignment <= 16 && (Alignment & (Alignment - 1)) == 0,
                  "the item area must follow the header at a malloc-aligned offset");
    static_assert(alignof(T) <= Alignment, "items need a larger alignment than the item area has");
    // Items move and copy as bytes and are never constructed or destroyed.
    static_assert(std::is_trivially_copyable_v<T>, "ZozArray holds only items that may be copied as bytes");

public:
    typedef int (*CompareFunc)(const void*, const void*);

    ZozArray() = default;

    explicit ZozArray(int capacity)
    {
        if (capacity <= 0)
            return;
        Allocate(capacity);
        std::memset(static_cast<void*>(Items()), 0, size_t(capacity) * sizeof(T));
        mBlock->mCapacity = capacity;
    }

    ZozArray(const ZozArray& other) { *this = other; }

    ~ZozArray() { Clear(); }

    ZozArray& operator=(const ZozArray& other)
    {
        if (this == &other)
            return *this;
        int count = other.GetCount();
        Resize(count);
        if (count > 0)
            std::memcpy(static_cast<void*>(Items()), other.Items(), size_t(count) * sizeof(T));
        return *this;
    }

    bool operator==(const ZozArray& other) const
    {
        if (this == &other)
            return true;
        int count = GetCount();
        if (count != other.GetCount())
            return false;
        return count == 0 || std::memcmp(Items(), other.Items(), size_t(count) * sizeof(T)) == 0;
    }

    bool operator!=(const ZozArray& other) const { return !(*this == other); }

    // Exchanges the blocks: nothing is copied or allocated.
    void Swap(ZozArray& other)
    {
        Header* block = mBlock;
        mBlock = other.mBlock;
        other.mBlock = block;
    }

    // Gives the memory back rather than keeping it for later.
    void Clear()
    {
        if (!mBlock)
            return;
        ZozFree(mBlock);
        mBlock = nullptr;
    }

    void Sort(CompareFunc compare)
    {
        if (GetCount() > 1)
            std::qsort(Items(), size_t(GetCount()), sizeof(T), compare);
    }

    int GetCount() const { return mBlock ? mBlock->mCount : 0; }
    int GetSize() const { return GetCount(); }
    int Size() const { return GetCount(); }
    int GetCapacity() const { return mBlock ? mBlock->mCapacity : 0; }
    int Capacity() const { return GetCapacity(); }

    T* GetArray() { return mBlock ? Items() : nullptr; }
    const T* GetArray() const { return mBlock ? Items() : nullptr; }
    operator T*() { return GetArray(); }
    operator const T*() const { return GetArray(); }

    // The index must be in [0, count): checked in debug builds only.
    T& operator[](int index)
    {
        assert(index >= 0 && index < GetCount());
        return Items()[index];
    }
    const T& operator[](int index) const
    {
        assert(index >= 0 && index < GetCount());
        return Items()[index];
    }
    T GetAt(int index) const { return (*this)[index]; }
    T GetFirst() const { return (*this)[0]; }
    T GetLast() const { return (*this)[GetCount() - 1]; }

    int Find(const T& item, int start = 0) const
    {
        int count = GetCount();
        if (start < 0 || start >= count)
            return -1;
        const T* items = Items();
        for (int i = start; i < count; ++i)
            if (items[i] == item)
                return i;
        return -1;
    }

    int FindReverse(const T& item, int start = INT32_MAX) const
    {
        int count = GetCount();
        if (count == 0 || start < 0)
            return -1;
        const T* items = Items();
        for (int i = ZozMin(start, count - 1); i >= 0; --i)
            if (items[i] == item)
                return i;
        return -1;
    }

    // Returns the position used, or -1 for a negative index or when the array cannot grow.
    int InsertAt(int index, const T& item, bool compact = false)
    {
        if (index < 0)
            return -1;
        int count = GetCount();
        if (count < GetCapacity()) {
            int pos = ZozMin(index, count);
            if (pos < count && LiesWithin(&item, pos, count)) {
                Slot local;
                std::memcpy(&local, &item, sizeof(T));
                return InsertIntoRoom(pos, &local);
            }
            return InsertIntoRoom(pos, &item);
        }
        // The item may lie in the block that is about to move.
        Slot local;
        std::memcpy(&local, &item, sizeof(T));
        if (!MakeRoomForOne(compact))
            return -1;
        return InsertIntoRoom(ZozMin(index, count), &local);
    }

    // Room for one more item, grown the way an insert grows it (doubling, or by one in compact mode), so a
    // following insert cannot fail; false when the array cannot grow.
    bool MakeRoomForOne(bool compact = false)
    {
        int capacity = GetCapacity();
        if (GetCount() < capacity)
            return true;
        int grown = 0;
        if (compact) {
            if (capacity == INT32_MAX)
                return false;
            grown = capacity + 1;
        } else {
            // Doubling past 2^30 slots would leave the signed 32-bit range.
            if (capacity > INT32_MAX / 2)
                return false;
            grown = ZozMax(capacity * 2, 1);
        }
        Allocate(grown);
        mBlock->mCapacity = grown;
        return true;
    }

    int Add(const T& item) { return InsertAt(GetCount(), item, false); }
    int AddCompact(const T& item) { return InsertAt(GetCount(), item, true); }

    int AddUnique(const T& item)
    {
        int index = Find(item);
        return index >= 0 ? index : Add(item);
    }

    bool AddArray(const ZozArray& other)
    {
        // Read before growing: other may be this array.
        int count = GetCount();
        int added = other.GetCount();
        if (!Grow(added))
            return false;
        if (added > 0)
            std::memcpy(static_cast<void*>(Items() + count), other.Items(), size_t(added) * sizeof(T));
        return true;
    }

    void AddArrayNoDuplicate(const ZozArray& other)
    {
        for (int i = 0; i < other.GetCount(); ++i)
            AddUnique(other[i]);
    }

    void SetAt(int index, const T& item)
    {
        if (index < 0 || index >= GetCapacity())
            return;
        if (index >= mBlock->mCount)
            mBlock->mCount = index + 1;
        Store(index, &item);
    }

    void SetFirst(const T& item)
    {
        if (GetCapacity() == 0)
            return;
        if (mBlock->mCount < 1)
            mBlock->mCount = 1;
        Store(0, &item);
    }

    void SetLast(const T& item)
    {
        if (GetCount() > 0)
            Store(mBlock->mCount - 1, &item);
    }

    // The index must be in [0, count): checked in debug builds only. The vacated slot is not cleared.
    T RemoveAt(int index)
    {
        assert(index >= 0 && index < GetCount());
        T* items = Items();
        T removed = items[index];
        int count = mBlock->mCount;
        if (index + 1 < count)
            std::memmove(static_cast<void*>(items + index), items + index + 1, size_t(count - index - 1) * sizeof(T));
        mBlock->mCount = count - 1;
        return removed;
    }

    T RemoveFirst() { return RemoveAt(0); }

    T RemoveLast()
    {
        assert(GetCount() > 0);
        T removed = Items()[mBlock->mCount - 1];
        --mBlock->mCount;
        return removed;
    }

    bool RemoveIt(const T& item)
    {
        int index = Find(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    void RemoveRange(int start, int count)
    {
        int total = GetCount();
        if (start < 0 || count <= 0 || int64_t(start) + count > total)
            return;
        T* items = Items();
        std::memmove(static_cast<void*>(items + start), items + start + count,
                     size_t(total - start - count) * sizeof(T));
        mBlock->mCount = total - count;
    }

    // No items, the memory kept for the next ones.
    void RemoveAll()
    {
        if (mBlock)
            mBlock->mCount = 0;
    }

    void RemoveArray(const ZozArray& other)
    {
        for (int i = 0; i < other.GetCount(); ++i)
            RemoveIt(other[i]);
    }

    bool Reserve(int capacity)
    {
        if (capacity <= 0)
            return false;
        if (GetCapacity() >= capacity)
            return true;
        int count = GetCount();
        Allocate(capacity);
        ZeroFill(count, capacity);
        mBlock->mCapacity = capacity;
        return true;
    }

    // Count and capacity both become exactly count.
    bool Resize(int count)
    {
        int oldCount = GetCount();
        int oldCapacity = GetCapacity();
        if (count == oldCount && oldCount == oldCapacity)
            return true;
        if (count == 0) {
            Clear();
            return true;
        }
        if (count < 0)
            return false;
        if (oldCapacity != count)
            Allocate(count);
        // Slots that existed keep their bytes, which may be earlier items.
        if (oldCapacity < count)
            ZeroFill(oldCount, count);
        mBlock->mCount = count;
        mBlock->mCapacity = count;
        return true;
    }

    bool Grow(int count)
    {
        int64_t target = int64_t(GetCount()) + count;
        if (target > INT32_MAX)
            return false;
        return Resize(int(target));
    }

    // As Grow by count > 0, but the new slots are left unwritten: for a caller that writes every one of them
    // before anything reads them.
    bool GrowForOverwrite(int count)
    {
        int64_t target = int64_t(GetCount()) + count;
        if (count <= 0 || target > INT32_MAX)
            return false;
        if (GetCapacity() != target)
            Allocate(int(target));
        mBlock->mCount = int(target);
        mBlock->mCapacity = int(target);
        return true;
    }

    bool Shrink(int count)
    {
        if (count < 0 || count > GetCount())
            return false;
        return Resize(GetCount() - count);
    }

    void Compact() { Resize(GetCount()); }

private:
    struct Header
    {
        int32_t mCount;
        int32_t mCapacity;
    };
    struct alignas(T) Slot
    {
        unsigned char mBytes[sizeof(T)];
    };

    T* Items() { return reinterpret_cast<T*>(reinterpret_cast<char*>(mBlock) + Alignment); }
    const T* Items() const { return reinterpret_cast<const T*>(reinterpret_cast<const char*>(mBlock) + Alignment); }

    bool LiesWithin(const T* item, int begin, int end) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(item);
        return address >= reinterpret_cast<uintptr_t>(Items() + begin) &&
               address < reinterpret_cast<uintptr_t>(Items() + end);
    }

    // The caller has made room: count < capacity.
    int InsertIntoRoom(int pos, const void* item)
    {
        T* items = Items();
        int count = mBlock->mCount;
        if (pos < count)
            std::memmove(static_cast<void*>(items + pos + 1), items + pos, size_t(count - pos) * sizeof(T));
        std::memcpy(static_cast<void*>(items + pos), item, sizeof(T));
        mBlock->mCount = count + 1;
        return pos;
    }

    // memmove: the item may be the very slot it is stored into.
    void Store(int index, const T* item) { std::memmove(static_cast<void*>(Items() + index), item, sizeof(T)); }

    void ZeroFill(int begin, int end)
    {
        if (begin < end)
            std::memset(static_cast<void*>(Items() + begin), 0, size_t(end - begin) * sizeof(T));
    }

    // Reallocates to the given number of slots (> 0); a fresh block starts with count 0 and
    // capacity 0, which the caller then sets. Does not zero-fill. On failure the old block stays.
    void Allocate(int capacity)
    {
        uint64_t itemBytes = ZozAllocSize(uint64_t(capacity), sizeof(T));
        if (itemBytes > SIZE_MAX - Alignment)
            throw std::bad_alloc();
        Header* block = static_cast<Header*>(ZozRealloc(mBlock, size_t(itemBytes + Alignment)));
        if (!mBlock) {
            block->mCount = 0;
            block->mCapacity = 0;
        }
        mBlock = block;
    }

    Header* mBlock = nullptr;
};

// Destroys every ZozNew-made item in index order, then releases the block.
template <typename T, int Alignment> void ZozArrayDelete(ZozArray<T*, Alignment>& array)
{
    for (int i = 0; i < array.GetCount(); ++i)
        ZozDelete(array[i]);
    array.Clear();
}

} // namespace zudavi
