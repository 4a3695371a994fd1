/*
 * Opens and closes the record that surrounds a layer element's data, and turns an element's
 * address into the key it is numbered under.
 */
#include "zudavi/fileio/zozlayerelementframe.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"

namespace zudavi {

uint64_t ZozLayerElementKey(const ZozLayerElement* element)
{
    return uint64_t(reinterpret_cast<uintptr_t>(element));
}

// Leaves the block open: the caller adds the element's own records and then calls
// ZozEndLayerElementRecord, which closes the block before the record.
void ZozBeginLayerElementRecord(ZozIO& io, const char* record, int number, int version, const ZozLayerElement& element)
{
    io.FieldWriteBegin(record);
    io.FieldWriteI(number);
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", version);
    io.FieldWriteC("Name", element.GetName());
    io.FieldWriteC("MappingInformationType", GetMappingModeToken(element.GetMappingMode()));
    io.FieldWriteC("ReferenceInformationType", GetReferenceModeToken(element.GetReferenceMode()));
}

void ZozEndLayerElementRecord(ZozIO& io)
{
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

} // namespace zudavi
