/*
 * Puts the ZOZ 5 reader and writer functions into the table the caller passes, testing each slot
 * for null on its own, so a partly filled table is completed and a second call changes nothing.
 */
#include "zudavi/fileio/zoz5/zozzoz5servicesfill.h"

#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zoziopluginregistry.h"

namespace zudavi {

void ZozFillZoz5Factories(ZozIOPluginRegistryServices& table)
{
    if (!table.mCreateReaderZoz5)
        table.mCreateReaderZoz5 = &CreateReaderZoz5;
    if (!table.mZoz5GetReadOptions)
        table.mZoz5GetReadOptions = &Zoz5GetReadOptions;
    if (!table.mZoz5Read)
        table.mZoz5Read = &Zoz5Read;
    if (!table.mCreateWriterZoz5)
        table.mCreateWriterZoz5 = &CreateWriterZoz5;
    if (!table.mZoz5Write)
        table.mZoz5Write = &Zoz5Write;
}

} // namespace zudavi
