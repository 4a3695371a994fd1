/*
 * Keeps the pairs in one heap array that is searched by halving, so each lookup relies on the keys
 * being in ascending order. Add puts a new pair in its place and sets a mark when it appends; Get,
 * SetItem, RemoveItem and GetFromIndex settle that mark through SortIfMarked before they read the
 * array. Positions are plain array indexes, so an insertion, a removal or a re-sort can change
 * which pair an index refers to.
 */
#include "zudavi/base/zozmultimap.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

// Compares instead of subtracting, because a 64-bit difference cut down to int could have the
// wrong sign.
int MultiMapPairCompare(const void* a, const void* b)
{
    uint64_t left = static_cast<const ZozMultiMap::Pair*>(a)->mKey;
    uint64_t right = static_cast<const ZozMultiMap::Pair*>(b)->mKey;
    return left < right ? -1 : (left > right ? 1 : 0);
}

ZozMultiMap::ZozMultiMap(int blockSize)
    : mEntries(nullptr), mCount(0), mBlockCount(0), mBlockSize(blockSize < 1 ? 1 : blockSize), mUnsorted(false)
{
}

ZozMultiMap::ZozMultiMap(const ZozMultiMap& other)
    : mEntries(nullptr), mCount(0), mBlockCount(0), mBlockSize(other.mBlockSize), mUnsorted(false)
{
    *this = other;
}

ZozMultiMap& ZozMultiMap::operator=(const ZozMultiMap& other)
{
    if (this == &other)
        return *this;
    Pair* copy = nullptr;
    if (other.mEntries) {
        // Sized from the block fields, not from the pair count, so that the capacity Add works out
        // from the copied fields matches the memory really held.
        uint64_t capacity = uint64_t(other.mBlockCount) * uint64_t(other.mBlockSize);
        copy = static_cast<Pair*>(ZozMalloc(ZozAllocSize(capacity, sizeof(Pair))));
        // Slots past the count were never written: only the pairs in use are copied.
        std::memcpy(copy, other.mEntries, size_t(other.mCount) * sizeof(Pair));
    }
    ZozFree(mEntries);
    mEntries = copy;
    mCount = other.mCount;
    mBlockCount = other.mBlockCount;
    mBlockSize = other.mBlockSize;
    mUnsorted = other.mUnsorted;
    return *this;
}

ZozMultiMap::~ZozMultiMap()
{
    ZozFree(mEntries);
}

void ZozMultiMap::Clear()
{
    ZozFree(mEntries);
    mEntries = nullptr;
    mCount = 0;
    mBlockCount = 0;
    mUnsorted = false;
}

bool ZozMultiMap::Add(uint64_t key, uint64_t value)
{
    // Also true for a new map, which has 0 pairs in 0 blocks. With blocks of 16 and 16 pairs
    // stored, the room grows to 32. The 64-bit product lets the INT_MAX test run before an int
    // could overflow.
    if (mCount == mBlockCount * mBlockSize) {
        int64_t capacity = int64_t(mBlockCount + 1) * mBlockSize;
        if (capacity > INT_MAX)
            throw std::bad_alloc();
        mEntries = static_cast<Pair*>(ZozRealloc(mEntries, ZozAllocSize(uint64_t(capacity), sizeof(Pair))));
        ++mBlockCount;
    }
    // Finds the place to insert. With keys 10, 20, 30, adding 25 ends with lo at 2, in front of
    // 30; adding 20 stops at the match at 1 and the older 20 moves up.
    int lo = 0;
    int hi = mCount - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (mEntries[mid].mKey < key) {
            lo = mid + 1;
        } else if (mEntries[mid].mKey > key) {
            hi = mid - 1;
        } else {
            lo = mid;
            break;
        }
    }
    // Appending past every stored key marks the map for a re-sort, which
    // keeps the keys in order but may reorder pairs with equal keys.
    if (lo == mCount && mCount > 0)
        mUnsorted = true;
    std::memmove(&mEntries[lo + 1], &mEntries[lo], size_t(mCount - lo) * sizeof(Pair));
    mEntries[lo].mKey = key;
    mEntries[lo].mValue = value;
    ++mCount;
    return true;
}

// A stored value of 0 looks the same as a missing key in the answer; only the index tells them
// apart.
uint64_t ZozMultiMap::Get(uint64_t key, int* index)
{
    SortIfMarked();
    const Pair* pair = FindEqual(key);
    if (index)
        *index = pair ? int(pair - mEntries) : -1;
    return pair ? pair->mValue : 0;
}

bool ZozMultiMap::Remove(uint64_t key)
{
    int index = -1;
    Get(key, &index);
    if (index < 0)
        return false;
    RemovePair(index);
    return true;
}

bool ZozMultiMap::RemoveFromIndex(int index)
{
    if (index < 0 || index >= mCount)
        return false;
    RemovePair(index);
    return true;
}

bool ZozMultiMap::RemoveItem(uint64_t value)
{
    SortIfMarked();
    // Closes the gaps in one pass, keeping the order: values 5, 7, 5, 9 without 5 become 7, 9 and
    // the count drops to 2.
    int kept = 0;
    for (int i = 0; i < mCount; ++i) {
        if (mEntries[i].mValue != value)
            mEntries[kept++] = mEntries[i];
    }
    bool removed = kept < mCount;
    mCount = kept;
    return removed;
}

uint64_t ZozMultiMap::GetFromIndex(int index, uint64_t* key)
{
    if (index < 0 || index >= mCount)
        return 0;
    SortIfMarked();
    if (key)
        *key = mEntries[index].mKey;
    return mEntries[index].mValue;
}

bool ZozMultiMap::SetItem(uint64_t key, uint64_t value)
{
    SortIfMarked();
    Pair* pair = const_cast<Pair*>(FindEqual(key));
    if (!pair)
        return false;
    pair->mValue = value;
    return true;
}

void ZozMultiMap::Sort()
{
    SortIfMarked();
}

const ZozMultiMap::Pair* ZozMultiMap::FindEqual(uint64_t key) const
{
    // An empty map may have a null array, which bsearch must not be given.
    if (mCount == 0)
        return nullptr;
    Pair probe = {key, 0};
    return static_cast<const Pair*>(std::bsearch(&probe, mEntries, size_t(mCount), sizeof(Pair), &MultiMapPairCompare));
}

void ZozMultiMap::Swap()
{
    for (int i = 0; i < mCount; ++i) {
        uint64_t key = mEntries[i].mKey;
        mEntries[i].mKey = mEntries[i].mValue;
        mEntries[i].mValue = key;
    }
    mUnsorted = true;
    SortIfMarked();
}

void ZozMultiMap::SortIfMarked()
{
    if (!mUnsorted)
        return;
    if (mCount > 1)
        std::qsort(mEntries, size_t(mCount), sizeof(Pair), &MultiMapPairCompare);
    mUnsorted = false;
}

void ZozMultiMap::RemovePair(int index)
{
    // The index must be in range; for the last pair nothing moves. The capacity stays as it was.
    std::memmove(&mEntries[index], &mEntries[index + 1], size_t(mCount - index - 1) * sizeof(Pair));
    --mCount;
}

} // namespace zudavi
