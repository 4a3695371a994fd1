#pragma once
// A sorted array of (text key, 64-bit value) entries found by binary search.
// Keys are private copies and compare without regard to case; equal keys may
// occur. The array grows by whole blocks of entries.

#include <cstdint>

namespace zudavi {

class ZozCharPtrSet
{
public:
    struct Entry
    {
        char* mKey;
        uint64_t mValue;
    };

    // A block size below 1 is taken as 1.
    explicit ZozCharPtrSet(int blockSize = 20);
    ~ZozCharPtrSet();

    ZozCharPtrSet(const ZozCharPtrSet&) = delete;
    ZozCharPtrSet& operator=(const ZozCharPtrSet&) = delete;

    // Releases every key copy and the entries; the block size stays.
    void Clear();
    // Exchanges the whole contents, settings included.
    void Swap(ZozCharPtrSet& other);
    // Inserts in key order, before an equal key; false for a null key.
    bool Add(const char* key, uint64_t value);
    // The value, and the position in index; 0 and -1 when absent.
    uint64_t Get(const char* key, int* index = nullptr);
    bool Remove(const char* key);
    // The index must lie in [0, GetCount()).
    void RemoveFromIndex(int index);
    // 0 (and key untouched) when index is out of range.
    uint64_t GetFromIndex(int index, const char** key = nullptr);
    // Not checked.
    uint64_t& operator[](int index);
    void Sort();
    // Binary search without sorting first.
    const Entry* FindEqual(const char* key) const;

    int GetCount() const { return mCount; }
    // Room in entries: block count x block size.
    int GetCapacity() const { return mBlockCount * mBlockSize; }

private:
    void SortIfMarked();
    void RemoveEntry(int index);
    int (*Comparison() const)(const void*, const void*);

    Entry* mEntries;
    int mCount;
    int mBlockCount;
    int mBlockSize;
    bool mUnsorted;
    bool mCaseSensitive;
};

// Orderings of two entries' keys for qsort and bsearch.
int CompareSCharPtrSet(const void* a, const void* b);
int CompareSCharPtrSetSensitive(const void* a, const void* b);

} // namespace zudavi
