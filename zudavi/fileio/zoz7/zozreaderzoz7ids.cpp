/*
 * Stores the slots of file ids in an array indexed by id until an id falls outside its limit, then
 * in a hash map. Insert makes that move, and the other operations follow mHashed. A null object
 * marks a free array slot, which is why new array space is zeroed. Only Clear goes back to the
 * array form.
 */
#include "zudavi/fileio/zoz7/zozreaderzoz7ids.h"

#include <cstring>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

ZozFileIdTable::~ZozFileIdTable()
{
    ZozFree(mDense);
}

void ZozFileIdTable::GrowDense(int64_t capacity)
{
    if (capacity <= mDenseCapacity)
        return;
    // A failed growth throws and leaves the array as it was.
    Slot* grown = static_cast<Slot*>(ZozRealloc(mDense, size_t(ZozAllocSize(uint64_t(capacity), sizeof(Slot)))));
    std::memset(static_cast<void*>(grown + mDenseCapacity), 0, size_t(capacity - mDenseCapacity) * sizeof(Slot));
    mDense = grown;
    mDenseCapacity = capacity;
}

void ZozFileIdTable::MoveToHash()
{
    // Should an insert below throw, the array still holds every id and the map is refilled on the next move.
    mHash.Clear();
    // The extra one is room for the id whose insertion caused the move.
    mHash.Reserve(mReserved > mCount + 1 ? mReserved : mCount + 1);
    for (int64_t id = 0; id < mDenseCapacity; ++id) {
        if (mDense[id].mObject)
            mHash.Insert(id, mDense[id]);
    }
    ZozFree(mDense);
    mDense = nullptr;
    mDenseCapacity = 0;
    mHashed = true;
}

void ZozFileIdTable::Insert(long long id, const Slot& slot, bool* inserted)
{
    if (!mHashed) {
        // The limit counts the new id too: an empty table allows 1024 + 4 * 1 = 1028 slots, so id
        // 1027 still fits and id 1028 moves the table to the map.
        const int64_t limit = DenseLimit(int64_t(mCount) + 1);
        if (id >= 0 && id < limit) {
            if (id >= mDenseCapacity) {
                // Doubling keeps growth rare. At 64 slots, id 70 grows the array to 128, while id
                // 500 needs 501. Capping at the limit still leaves room, as id is below it.
                int64_t capacity = mDenseCapacity < 32 ? 64 : mDenseCapacity * 2;
                capacity = capacity < id + 1 ? id + 1 : capacity;
                GrowDense(capacity < limit ? capacity : limit);
            }
            Slot& held = mDense[id];
            *inserted = held.mObject == nullptr;
            if (*inserted) {
                held = slot;
                ++mCount;
            }
            return;
        }
        MoveToHash();
    }
    bool added = false;
    mHash.Insert(id, slot, &added);
    *inserted = added;
    if (added)
        ++mCount;
}

bool ZozFileIdTable::Remove(long long id)
{
    if (!mHashed) {
        // As an unsigned value a negative id is huge, so this one comparison rejects it too.
        if (uint64_t(id) >= uint64_t(mDenseCapacity) || !mDense[id].mObject)
            return false;
        mDense[id].mObject = nullptr;
        --mCount;
        return true;
    }
    if (!mHash.Remove(id))
        return false;
    --mCount;
    return true;
}

void ZozFileIdTable::Reserve(int count)
{
    if (count <= 0)
        return;
    if (mHashed) {
        mHash.Reserve(count);
        return;
    }
    mReserved = mReserved > count ? mReserved : count;
    // Ids numbered from 1 up need one slot more than their count.
    const int64_t wanted = int64_t(count) + 1;
    const int64_t limit = DenseLimit(count);
    GrowDense(wanted < limit ? wanted : limit);
}

void ZozFileIdTable::Clear()
{
    ZozFree(mDense);
    mDense = nullptr;
    mDenseCapacity = 0;
    mHash.Clear();
    mHashed = false;
    mCount = 0;
    mReserved = 0;
}

} // namespace zudavi
