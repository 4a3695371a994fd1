#pragma once
// The ZOZ 7 reader's map from file ids to objects. Most writers number a file's objects 1, 2, 3 ..., and the
// connection section then names them in about the order they were made: while the ids stay within a few times
// their count, they index one array directly, so a lookup is one read of a slot beside the slots of the objects
// read just before it. The first id outside that range moves every id into a hashed map, which holds ids of any
// value (files of other writers use arbitrary 64-bit ids); the map stays hashed until it is cleared. Which
// object an id finds is the same either way.

#include <cstdint>

#include "zudavi/base/zozflatmap.h"

namespace zudavi {

class ZozObject;

class ZozFileIdTable
{
public:
    // An id's object (never null for an id held) and the caller's number for the entry.
    struct Slot
    {
        ZozObject* mObject;
        int mEntry;
    };

    ZozFileIdTable() = default;
    ~ZozFileIdTable();
    ZozFileIdTable(const ZozFileIdTable&) = delete;
    ZozFileIdTable& operator=(const ZozFileIdTable&) = delete;

    int GetCount() const { return mCount; }

    const Slot* Find(long long id) const
    {
        if (!mHashed) {
            if (uint64_t(id) >= uint64_t(mDenseCapacity))
                return nullptr;
            const Slot* slot = mDense + id;
            return slot->mObject ? slot : nullptr;
        }
        return mHash.Find(id);
    }

    // Stores the slot for an id not held yet (object must not be null); inserted tells whether it was new. An
    // id held keeps its slot.
    void Insert(long long id, const Slot& slot, bool* inserted);
    bool Remove(long long id);
    // Room for count more ids without growing.
    void Reserve(int count);
    void Clear();

    // Whether the ids go through the hashed map (for tests).
    bool IsHashed() const { return mHashed; }

private:
    // The direct array spans ids below this bound, which grows with the count so that it stays a few slots per
    // id held.
    static int64_t DenseLimit(int64_t count) { return 1024 + 4 * count; }
    void GrowDense(int64_t capacity);
    void MoveToHash();

    Slot* mDense = nullptr;
    int64_t mDenseCapacity = 0;
    bool mHashed = false;
    ZozFlatMap<long long, Slot> mHash;
    int mCount = 0;
    // What Reserve asked for, for the hashed map should the ids move there.
    int mReserved = 0;
};

} // namespace zudavi
