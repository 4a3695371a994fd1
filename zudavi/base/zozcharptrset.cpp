/*
 * Keeps an array of entries in key order, so that lookups can use bsearch while insertions and
 * removals shift the tail of the array. Add finds its place with the same comparison that
 * FindEqual and the sort use; were they to differ, a search could miss keys that are present. Get
 * and the index-based calls run SortIfMarked first, so positions refer to the sorted order. The
 * set owns its key copies and frees them in RemoveEntry and Clear.
 */
#include "zudavi/base/zozcharptrset.h"

#include <utility>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

int CompareSCharPtrSet(const void* a, const void* b)
{
    return strcasecmp(static_cast<const ZozCharPtrSet::Entry*>(a)->mKey,
                      static_cast<const ZozCharPtrSet::Entry*>(b)->mKey);
}

int CompareSCharPtrSetSensitive(const void* a, const void* b)
{
    return std::strcmp(static_cast<const ZozCharPtrSet::Entry*>(a)->mKey,
                       static_cast<const ZozCharPtrSet::Entry*>(b)->mKey);
}

ZozCharPtrSet::ZozCharPtrSet(int blockSize)
    : mEntries(nullptr), mCount(0), mBlockCount(0), mBlockSize(blockSize < 1 ? 1 : blockSize), mUnsorted(false),
      mCaseSensitive(false)
{
}

ZozCharPtrSet::~ZozCharPtrSet()
{
    Clear();
}

void ZozCharPtrSet::Swap(ZozCharPtrSet& other)
{
    // The case setting must travel with the entries it ordered, and the block size with the block
    // count, since their product is the capacity.
    std::swap(mEntries, other.mEntries);
    std::swap(mCount, other.mCount);
    std::swap(mBlockCount, other.mBlockCount);
    std::swap(mBlockSize, other.mBlockSize);
    std::swap(mUnsorted, other.mUnsorted);
    std::swap(mCaseSensitive, other.mCaseSensitive);
}

void ZozCharPtrSet::Clear()
{
    for (int i = 0; i < mCount; ++i)
        ZozFree(mEntries[i].mKey);
    ZozFree(mEntries);
    mEntries = nullptr;
    mCount = 0;
    mBlockCount = 0;
    mUnsorted = false;
}

int (*ZozCharPtrSet::Comparison() const)(const void*, const void*)
{
    return mCaseSensitive ? &CompareSCharPtrSetSensitive : &CompareSCharPtrSet;
}

bool ZozCharPtrSet::Add(const char* key, uint64_t value)
{
    if (!key)
        return false;
    // True for an empty set as well (0 == 0), so the first Add allocates the first block. With
    // blocks of 20, the 21st entry raises the room to 40.
    if (mCount == mBlockCount * mBlockSize) {
        int64_t capacity = int64_t(mBlockCount + 1) * mBlockSize;
        if (capacity > INT_MAX)
            throw std::bad_alloc();
        mEntries = static_cast<Entry*>(ZozRealloc(mEntries, ZozAllocSize(uint64_t(capacity), sizeof(Entry))));
        ++mBlockCount;
    }
    // The copy is made before anything moves, so a failed copy changes nothing.
    char* copy = ZozStrDup(key);
    int (*compare)(const void*, const void*) = Comparison();
    Entry probe = {copy, value};
    int lo = 0;
    int hi = mCount - 1;
    // Adding d to a, c, e: c is lower, so lo becomes 2; e is higher, so hi becomes 1; the loop
    // ends and d goes in at lo = 2.
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int order = compare(&mEntries[mid], &probe);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid - 1;
        } else {
            // The new entry goes before the equal key met here, which need not be the first of
            // several equal ones.
            lo = mid;
            break;
        }
    }
    std::memmove(&mEntries[lo + 1], &mEntries[lo], size_t(mCount - lo) * sizeof(Entry));
    mEntries[lo] = probe;
    ++mCount;
    return true;
}

uint64_t ZozCharPtrSet::Get(const char* key, int* index)
{
    SortIfMarked();
    const Entry* entry = FindEqual(key);
    if (index)
        *index = entry ? int(entry - mEntries) : -1;
    // A stored value of 0 looks the same as a missing key; only the index tells them apart.
    return entry ? entry->mValue : 0;
}

bool ZozCharPtrSet::Remove(const char* key)
{
    int index = -1;
    Get(key, &index);
    if (index < 0)
        return false;
    RemoveEntry(index);
    return true;
}

void ZozCharPtrSet::RemoveFromIndex(int index)
{
    SortIfMarked();
    RemoveEntry(index);
}

uint64_t ZozCharPtrSet::GetFromIndex(int index, const char** key)
{
    if (index < 0 || index >= mCount)
        return 0;
    SortIfMarked();
    // The caller gets the set's own copy, which lives only until its entry is removed or the set
    // is cleared.
    if (key)
        *key = mEntries[index].mKey;
    return mEntries[index].mValue;
}

uint64_t& ZozCharPtrSet::operator[](int index)
{
    SortIfMarked();
    // The reference points into the array, so a later Add, removal or sort can leave it dangling
    // or on another entry.
    return mEntries[index].mValue;
}

void ZozCharPtrSet::Sort()
{
    SortIfMarked();
}

const ZozCharPtrSet::Entry* ZozCharPtrSet::FindEqual(const char* key) const
{
    if (!key || mCount == 0)
        return nullptr;
    Entry probe = {const_cast<char*>(key), 0};
    // Among equal keys bsearch may return any one, so Get and Remove act on an unspecified one of
    // them.
    return static_cast<const Entry*>(std::bsearch(&probe, mEntries, size_t(mCount), sizeof(Entry), Comparison()));
}

void ZozCharPtrSet::SortIfMarked()
{
    if (!mUnsorted)
        return;
    if (mCount > 1)
        std::qsort(mEntries, size_t(mCount), sizeof(Entry), Comparison());
    mUnsorted = false;
}

void ZozCharPtrSet::RemoveEntry(int index)
{
    // The key goes first, because the move overwrites the only pointer to it.
    ZozFree(mEntries[index].mKey);
    std::memmove(&mEntries[index], &mEntries[index + 1], size_t(mCount - index - 1) * sizeof(Entry));
    --mCount;
}

} // namespace zudavi
