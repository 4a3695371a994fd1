#pragma once
// The common base of binding tables and binding operators: an ordered list of entries, each binding a source
// name to a destination name.

#include <cstdint>
#include <utility>

#include "zudavi/base/zozdynamicarray.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozBindingTableBase : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozBindingTableBase, ZozObject)

public:
    // Copies the object part, then the other table's entries, each without its user data.
    ZozObject& Copy(const ZozObject& other) override;

    // A new blank entry at the end; it stays valid until the next append. Null when the list cannot grow, the
    // table then being as it was.
    ZozBindingTableEntry* AddNewEntry();
    uint64_t GetEntryCount() const { return mEntries.Size(); }
    // Null outside the list.
    ZozBindingTableEntry* GetEntry(uint64_t index) { return mEntries.At(index); }
    const ZozBindingTableEntry* GetEntry(uint64_t index) const { return mEntries.At(index); }
    // The first entry whose source (destination) equals name byte for byte, or null.
    const ZozBindingTableEntry* GetEntryForSource(const char* name) const;
    const ZozBindingTableEntry* GetEntryForDestination(const char* name) const;
    ZozBindingTableEntry* GetEntryForSource(const char* name)
    {
        return const_cast<ZozBindingTableEntry*>(std::as_const(*this).GetEntryForSource(name));
    }
    ZozBindingTableEntry* GetEntryForDestination(const char* name)
    {
        return const_cast<ZozBindingTableEntry*>(std::as_const(*this).GetEntryForDestination(name));
    }
    // The capacity of the entry list, for its growth.
    uint64_t GetEntryCapacity() const { return mEntries.Capacity(); }

protected:
    ZozBindingTableBase(ZozManager& manager, const char* name);
    ~ZozBindingTableBase() override;

    ZozDynamicArray<ZozBindingTableEntry> mEntries;
};

} // namespace zudavi
