#pragma once
// A sorted array of (64-bit key, 64-bit value) pairs in which a key may occur
// more than once; pairs with equal keys have no defined order. The array grows
// by whole blocks of pairs.

#include <cstdint>

namespace zudavi {

class ZozMultiMap
{
public:
    struct Pair
    {
        uint64_t mKey;
        uint64_t mValue;
    };

    // A block size below 1 is taken as 1.
    explicit ZozMultiMap(int blockSize);
    ZozMultiMap(const ZozMultiMap& other);
    ZozMultiMap& operator=(const ZozMultiMap& other);
    ~ZozMultiMap();

    void Clear();
    bool Add(uint64_t key, uint64_t value);
    // The value of a pair with the key and its position; 0 and -1 when absent.
    uint64_t Get(uint64_t key, int* index = nullptr);
    // Removes one pair with the key.
    bool Remove(uint64_t key);
    bool RemoveFromIndex(int index);
    // Removes every pair holding the value.
    bool RemoveItem(uint64_t value);
    // 0 (and key untouched) when index is out of range.
    uint64_t GetFromIndex(int index, uint64_t* key = nullptr);
    // Replaces the value of one pair with the key; false when absent.
    bool SetItem(uint64_t key, uint64_t value);
    void Sort();
    // Binary search without sorting first.
    const Pair* FindEqual(uint64_t key) const;
    // Exchanges key and value in every pair, then orders by the new keys.
    void Swap();

    int GetCount() const { return mCount; }
    // Room in pairs: block count x block size.
    int GetCapacity() const { return mBlockCount * mBlockSize; }

private:
    void SortIfMarked();
    void RemovePair(int index);

    Pair* mEntries;
    int mCount;
    int mBlockCount;
    int mBlockSize;
    bool mUnsorted;
};

// Orders two pairs by key as unsigned numbers: -1, 0 or 1.
int MultiMapPairCompare(const void* a, const void* b);

} // namespace zudavi
