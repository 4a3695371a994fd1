#include "zudavi/fileio/zoz6/zozreaderzoz6objectmap.h"

#include <cstring>
#include <new>

#include "zudavi/base/zozhash.h"

namespace zudavi {

int Zoz6ObjectMap::SlotOf(const char* name, size_t length, uint32_t hash) const
{
    const int count = mSlots.GetCount();
    if (count == 0)
        return -1;
    const Slot* slots = mSlots.GetArray();
    const char* text = mText.GetArray();
    const uint32_t mask = uint32_t(count) - 1;
    for (uint32_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.mText == kFree)
            return -1;
        if (slot.mText >= 0 && slot.mHash == hash && std::memcmp(text + slot.mText, name, length + 1) == 0)
            return int(at);
    }
}

void Zoz6ObjectMap::Place(uint32_t hash, int32_t text, ZozObject* object)
{
    Slot* slots = mSlots.GetArray();
    const uint32_t mask = uint32_t(mSlots.GetCount()) - 1;
    uint32_t at = hash & mask;
    while (slots[at].mText != kFree)
        at = (at + 1) & mask;
    slots[at] = Slot{hash, text, object};
    ++mUsed;
}

bool Zoz6ObjectMap::Room()
{
    const int count = mSlots.GetCount();
    if (count != 0 && 2 * (mUsed + 1) <= count)
        return true;
    int size = count == 0 ? 64 : count;
    // Gone marks are dropped by the rebuild, so only the names alive count towards the new size.
    int alive = 0;
    for (int i = 0; i < count; ++i)
        alive += mSlots[i].mText >= 0 ? 1 : 0;
    while (2 * (alive + 1) > size)
        size *= 2;
    if (size > (1 << 28))
        return false;
    ZozArray<Slot> old;
    old.Swap(mSlots);
    try {
        mSlots.Resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (mSlots.GetCount() != size)
        return false;
    Slot* slots = mSlots.GetArray();
    for (int i = 0; i < size; ++i)
        slots[i].mText = kFree;
    mUsed = 0;
    for (int i = 0; i < old.GetCount(); ++i)
        if (old[i].mText >= 0)
            Place(old[i].mHash, old[i].mText, old[i].mObject);
    return true;
}

bool Zoz6ObjectMap::AddText(const char* name, size_t length, int32_t& at)
{
    const size_t need = mTextUsed + length + 1;
    if (need > size_t(INT32_MAX))
        return false;
    // The array's count is its room: a resize keeps the bytes written so far.
    if (need > size_t(mText.GetCount())) {
        size_t capacity = mText.GetCount() < 1024 ? 1024 : size_t(mText.GetCount());
        while (capacity < need)
            capacity *= 2;
        if (capacity > size_t(INT32_MAX))
            capacity = size_t(INT32_MAX);
        try {
            if (!mText.Resize(int(capacity)) || size_t(mText.GetCount()) < need)
                return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::memcpy(mText.GetArray() + mTextUsed, name, length + 1);
    at = int32_t(mTextUsed);
    mTextUsed = need;
    return true;
}

void Zoz6ObjectMap::Insert(const ZozString& name, ZozObject* object)
{
    if (!mMap.Insert(name, object).mSecond || mMapOnly)
        return;
    const char* text = name.Buffer();
    const size_t length = std::strlen(text);
    int32_t at = 0;
    if (!Room() || !AddText(text, length, at)) {
        mMapOnly = true;
        return;
    }
    Place(ZozHashText(text, length), at, object);
}

ZozObject* Zoz6ObjectMap::Find(const char* name) const
{
    if (mMapOnly) {
        const auto* found = mMap.Find(ZozString(name));
        return found ? found->GetValue() : nullptr;
    }
    const size_t length = std::strlen(name);
    const int slot = SlotOf(name, length, ZozHashText(name, length));
    return slot >= 0 ? mSlots[slot].mObject : nullptr;
}

void Zoz6ObjectMap::Remove(const char* name)
{
    if (!mMapOnly) {
        const size_t length = std::strlen(name);
        const int slot = SlotOf(name, length, ZozHashText(name, length));
        if (slot >= 0)
            mSlots[slot].mText = kGone;
    }
    mMap.Remove(ZozString(name));
}

void Zoz6ObjectMap::Clear()
{
    mMap.Clear();
    mSlots.Clear();
    mText.Clear();
    mTextUsed = 0;
    mUsed = 0;
    mMapOnly = false;
}

} // namespace zudavi
