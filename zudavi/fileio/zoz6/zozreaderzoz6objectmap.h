#pragma once
// The objects a ZOZ 6 read has made, by their full names. The ordered map stays the record (its order decides
// which entry a search by value meets first); beside it an open-addressing hash of the same names answers the
// searches by name, which a file makes several of per object (each connection names two): a search of the
// ordered map compares a text at every level of a tree of scattered records.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozObject;

class Zoz6ObjectMap
{
public:
    using Map = ZozMap<ZozString, ZozObject*>;

    // As the map's Insert: a name already there keeps its object.
    void Insert(const ZozString& name, ZozObject* object);
    // The object under name, or null.
    ZozObject* Find(const char* name) const;
    void Remove(const char* name);
    void Clear();

    // The ordered map, for walks; changes go through the calls above.
    const Map& Ordered() const { return mMap; }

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
    // Grows the table so one more name keeps it at most half full (free and gone slots counted as used); false
    // when the memory runs out, and the hash is then given up until the next Clear.
    bool Room();
    void Place(uint32_t hash, int32_t text, ZozObject* object);

    // The text part: names one after another, each with its end; mTextUsed of its count is written.
    bool AddText(const char* name, size_t length, int32_t& at);

    Map mMap;
    ZozArray<Slot> mSlots;
    ZozArray<char> mText;
    size_t mTextUsed = 0;
    // Slots that hold a name or a gone mark.
    int mUsed = 0;
    // Set when the hash could not follow the map: searches go to the map.
    bool mMapOnly = false;
};

} // namespace zudavi
