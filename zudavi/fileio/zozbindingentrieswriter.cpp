/*
 * Writes a binding table's entries in index order, one field each, with every name followed by its
 * type: GetEntryType(true) answers for the source, GetEntryType(false) for the destination.
 */
#include "zudavi/fileio/zozbindingentrieswriter.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/geometry/zozbindingtableentry.h"

namespace zudavi {

void ZozWriteBindingEntries(ZozIO& io, const ZozBindingTableBase& table)
{
    for (uint64_t i = 0, count = table.GetEntryCount(); i < count; ++i) {
        // Null entries can make the fields fewer than GetEntryCount.
        const ZozBindingTableEntry* entry = table.GetEntry(i);
        if (!entry)
            continue;
        io.FieldWriteBegin("Entry");
        io.FieldWriteS(entry->GetSource());
        io.FieldWriteS(entry->GetEntryType(true));
        io.FieldWriteS(entry->GetDestination());
        io.FieldWriteS(entry->GetEntryType(false));
        io.FieldWriteEnd();
    }
}

} // namespace zudavi
