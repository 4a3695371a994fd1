/*
 * Appends, copies and searches an ordered list of binding entries. Lookups walk the list from the
 * front, so among entries with the same name the one added first wins.
 */
#include "zudavi/geometry/zozbindingtablebase.h"

#include <cstring>

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozBindingTableBase)

ZozBindingTableBase::ZozBindingTableBase(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozBindingTableBase::~ZozBindingTableBase() = default;

ZozObject& ZozBindingTableBase::Copy(const ZozObject& other)
{
    // The static_cast below relies on this check, so it has to stay first.
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    // Built aside and swapped in: a copy that fails leaves the entries as they were.
    ZozDynamicArray<ZozBindingTableEntry> entries(static_cast<const ZozBindingTableBase&>(other).mEntries);
    // Copying an entry carries its user pointer along, so it is cleared here, before the swap puts
    // the copies into this table.
    for (uint64_t i = 0; i < entries.Size(); ++i)
        entries[i].SetUserDataPtr(nullptr);
    mEntries.Swap(entries);
    return *this;
}

ZozBindingTableEntry* ZozBindingTableBase::AddNewEntry()
{
    return mEntries.PushBack(ZozBindingTableEntry());
}

const ZozBindingTableEntry* ZozBindingTableBase::GetEntryForSource(const char* name) const
{
    // strcmp must not be given null, so a null name finds nothing.
    if (!name)
        return nullptr;
    for (uint64_t i = 0; i < mEntries.Size(); ++i)
        if (std::strcmp(mEntries[i].GetSource(), name) == 0)
            return &mEntries[i];
    return nullptr;
}

const ZozBindingTableEntry* ZozBindingTableBase::GetEntryForDestination(const char* name) const
{
    if (!name)
        return nullptr;
    for (uint64_t i = 0; i < mEntries.Size(); ++i)
        if (std::strcmp(mEntries[i].GetDestination(), name) == 0)
            return &mEntries[i];
    return nullptr;
}

} // namespace zudavi
