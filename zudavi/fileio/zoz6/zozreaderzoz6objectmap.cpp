/*
 * Keeps names mapped to objects in a power-of-two table probed slot by slot, with the name bytes
 * in one growing array that slots refer to by offset, so that array may move. Insert, Find and
 * Remove hash a name and let SlotOf walk its run. Insert then goes through Room, AddText and Place
 * in that order, so the steps that can throw come before the name enters the table or the counts.
 * Removed names leave marks, which the next rebuild drops.
 */
#include "zudavi/fileio/zoz6/zozreaderzoz6objectmap.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "zudavi/base/zozhash.h"

namespace zudavi {

Zoz6ObjectMap::Zoz6ObjectMap()
{
    // Widening to 64 bits first keeps the shift by 32 defined where a pointer has only 32 bits.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    mSeed = uint32_t(address ^ (address >> 32));
}

uint32_t Zoz6ObjectMap::HashOf(const char* name, size_t length) const
{
    return ZozHashText(name, length, mSeed);
}

int Zoz6ObjectMap::SlotOf(const char* name, size_t length, uint32_t hash) const
{
    const int count = mSlots.GetCount();
    if (count == 0)
        return -1;
    const Slot* slots = mSlots.GetArray();
    const char* text = mText.GetArray();
    const uint32_t mask = uint32_t(count) - 1;
    // The walk ends because Room leaves at least half the slots free. With 64 slots the mask is
    // 63, so a probe past slot 63 goes on at slot 0.
    for (uint32_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.mText == kFree)
            return -1;
        if (slot.mText >= 0 && slot.mHash == hash && std::memcmp(text + slot.mText, name, length + 1) == 0)
            return int(at);
    }
}

void Zoz6ObjectMap::Place(ZozArray<Slot>& slots, const Slot& slot)
{
    Slot* at = slots.GetArray();
    const uint32_t mask = uint32_t(slots.GetCount()) - 1;
    uint32_t index = slot.mHash & mask;
    while (at[index].mText != kFree)
        index = (index + 1) & mask;
    at[index] = slot;
}

void Zoz6ObjectMap::Room()
{
    const int count = mSlots.GetCount();
    if (count != 0 && 2 * (mUsed + 1) <= count)
        return;
    // Gone marks are dropped by the new table, so only the names held count towards its size.
    int size = 64;
    // With 32 names held, 2 * 33 is above 64 and the table takes 128 slots; with 10 names and 22
    // gone marks it is rebuilt at 64.
    while (2 * (mCount + 1) > size) {
        if (size > (1 << 29))
            throw std::bad_alloc();
        size *= 2;
    }
    ZozArray<Slot> grown;
    grown.Resize(size);
    Slot* slots = grown.GetArray();
    for (int i = 0; i < size; ++i)
        slots[i].mText = kFree;
    for (int i = 0; i < count; ++i)
        if (mSlots[i].mText >= 0)
            Place(grown, mSlots[i]);
    mSlots.Swap(grown);
    mUsed = mCount;
}

int32_t Zoz6ObjectMap::AddText(const char* name, size_t length)
{
    const size_t need = mTextUsed + length + 1;
    if (need > size_t(INT32_MAX))
        throw std::bad_alloc();
    if (need > size_t(mText.GetCount())) {
        size_t room = mText.GetCount() < 1024 ? 1024 : size_t(mText.GetCount());
        while (room < need)
            room *= 2;
        // A resize keeps the bytes written so far.
        mText.Resize(int(room < size_t(INT32_MAX) ? room : size_t(INT32_MAX)));
    }
    std::memcpy(mText.GetArray() + mTextUsed, name, length + 1);
    const int32_t at = int32_t(mTextUsed);
    mTextUsed = need;
    return at;
}

void Zoz6ObjectMap::Insert(const ZozString& name, ZozObject* object)
{
    const char* text = name.Buffer();
    const size_t length = std::strlen(text);
    const uint32_t hash = HashOf(text, length);
    if (SlotOf(text, length, hash) >= 0)
        return;
    Room();
    const int32_t at = AddText(text, length);
    Place(mSlots, Slot{hash, at, object});
    ++mUsed;
    ++mCount;
}

ZozObject* Zoz6ObjectMap::Find(const char* name) const
{
    const size_t length = std::strlen(name);
    const int slot = SlotOf(name, length, HashOf(name, length));
    return slot >= 0 ? mSlots[slot].mObject : nullptr;
}

void Zoz6ObjectMap::Remove(const char* name)
{
    const size_t length = std::strlen(name);
    const int slot = SlotOf(name, length, HashOf(name, length));
    if (slot < 0)
        return;
    // The mark keeps later names of the same run reachable, where a free slot would end their
    // search. mUsed still counts it, and the name's bytes stay in mText until Clear.
    mSlots[slot].mText = kGone;
    --mCount;
}

// Names lie in the table in hash order, so all slots are looked at. The result points into mText,
// which a later Insert may move.
const char* Zoz6ObjectMap::FirstNameOf(const ZozObject* object) const
{
    const char* first = nullptr;
    const char* text = mText.GetArray();
    for (int i = 0; i < mSlots.GetCount(); ++i) {
        const Slot& slot = mSlots[i];
        if (slot.mText >= 0 && slot.mObject == object && (!first || std::strcmp(text + slot.mText, first) < 0))
            first = text + slot.mText;
    }
    return first;
}

void Zoz6ObjectMap::Clear()
{
    mSlots.Clear();
    mText.Clear();
    mTextUsed = 0;
    mUsed = 0;
    mCount = 0;
}

} // namespace zudavi
