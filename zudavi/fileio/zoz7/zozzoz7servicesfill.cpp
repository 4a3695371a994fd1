/*
 * Points the reader and writer slots of the table at the ZOZ 7 creators, testing each slot
 * separately, so one may keep an earlier entry.
 */
#include "zudavi/fileio/zoz7/zozzoz7servicesfill.h"

#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zoziopluginregistry.h"

namespace zudavi {

void ZozFillZoz7Factories(ZozIOPluginRegistryServices& table)
{
    if (!table.mCreateReaderZoz7)
        table.mCreateReaderZoz7 = &CreateReaderZoz7;
    if (!table.mCreateWriterZoz7)
        table.mCreateWriterZoz7 = &ZozCreateWriterZoz7;
}

} // namespace zudavi
