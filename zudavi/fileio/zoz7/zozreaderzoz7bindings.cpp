// Cache, binding-table and binding-operator bodies of a ZOZ 7 read. A cache whose file is not where its
// absolute name says is looked for beside the file being read.

#include "zudavi/fileio/zoz7/zozreaderzoz7bindings.h"

#include <sys/stat.h>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/geometry/zozcache.h"

namespace zudavi {

namespace {

// One entry per "Entry" record present: source, source type, destination, destination type.
bool BindingsReadEntries(ZozReaderZoz7_Impl& reader, ZozBindingTableBase& table)
{
    ZozIO& io = *reader.mIO;
    const int count = io.FieldGetInstanceCount("Entry");
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBegin("Entry", i))
            continue;
        if (ZozBindingTableEntry* entry = table.AddNewEntry()) {
            // Each text stays valid while the record is open.
            entry->SetSource(io.FieldReadC());
            entry->SetEntryType(io.FieldReadC(), true);
            entry->SetDestination(io.FieldReadC());
            entry->SetEntryType(io.FieldReadC(), false);
        }
        io.FieldReadEnd();
    }
    return true;
}

} // namespace

bool ReadCache(ZozReaderZoz7_Impl& reader, ZozCache& cache)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("Version", 100);
    reader.ReadPropertiesAndFlags(cache);
    ZozRepairCacheFileName(io, cache);
    return true;
}

bool ReadBindingTable(ZozReaderZoz7_Impl& reader, ZozBindingTable& table)
{
    reader.mIO->FieldReadI("Version", 100);
    reader.ReadPropertiesAndFlags(table);
    return BindingsReadEntries(reader, table);
}

bool ReadBindingOperator(ZozReaderZoz7_Impl& reader, ZozBindingOperator& op)
{
    reader.mIO->FieldReadI("Version", 100);
    reader.ReadPropertiesAndFlags(op);
    return BindingsReadEntries(reader, op);
}

} // namespace zudavi
