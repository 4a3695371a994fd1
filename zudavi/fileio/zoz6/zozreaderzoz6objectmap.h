#pragma once
// The objects a ZOZ 6 read has made, by their full names: an open-addressing hash over the names, which a file
// searches several times per object (each connection names two). An ordered map of the names compared a text
// at every level of a tree of scattered records, for each search and each insert.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozObject;

class Zoz6ObjectMap
{
public:
    // The names come from the file: they hash with a seed taken from the map's address, so a file cannot choose
    // names that all fall on one run of slots.
    Zoz6ObjectMap();

    // A name already held keeps its object. Running out of memory throws and leaves the map as it was.
    void Insert(const ZozString& name, ZozObject* object);
    // The object under name, or null.
    ZozObject* Find(const char* name) const;
    void Remove(const char* name);
    // The least name (in the order of strcmp) that holds object, or null: the first a walk of the names in order
    // would meet.
    const char* FirstNameOf(const ZozObject* object) const;
    int GetCount() const { return mCount; }
    void Clear();

private:
    struct Slot
    {
        uint32_t mHash;
        // Offset of the name in mText; kFree or kGone when the slot holds none.
        int32_t mText;
        ZozObject* mObject;
    };
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kGone = -2;

    // The slot of name, or -1.
    int SlotOf(const char* name, size_t length, uint32_t hash) const;
    uint32_t HashOf(const char* name, size_t length) const;
    // Room for one more name with the table at most half full, gone marks counted as used.
    void Room();
    static void Place(ZozArray<Slot>& slots, const Slot& slot);
    // The name's offset in mText, where the names stand one after another with their ends.
    int32_t AddText(const char* name, size_t length);

    ZozArray<Slot> mSlots;
    // Its count is its room: mTextUsed of it is written.
    ZozArray<char> mText;
    size_t mTextUsed = 0;
    // Slots that hold a name or a gone mark.
    int mUsed = 0;
    int mCount = 0;
    uint32_t mSeed;
};

} // namespace zudavi
