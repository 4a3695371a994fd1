/*
 * Writes a class's default properties as one nested record: the class name, then an inner block
 * that the caller's callback fills, one call per property.
 */
#include "zudavi/fileio/zozpropertytemplatewriter.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

bool ZozWritePropertyTemplateRecord(ZozIO& io, const ZozClassId& classId, const char* propertiesRecord,
                                    const std::function<void(ZozProperty&)>& writeProperty)
{
    const ZozPropertyHandle* root = classId.GetRootClassDefaultPropertyHandle();
    if (!root || !root->Valid())
        return false;
    // Only the first descendent's flag decides; a later one that is not savable still reaches
    // writeProperty.
    const ZozPropertyHandle first = root->GetFirstDescendent();
    if (!first.Valid() || ZozProperty(first).GetFlag(ZozPropertyFlags::eNotSavable))
        return false;
    io.FieldWriteBegin("PropertyTemplate");
    io.FieldWriteS(classId.GetName());
    io.FieldWriteBlockBegin();
    io.FieldWriteBegin(propertiesRecord);
    io.FieldWriteBlockBegin();
    for (ZozPropertyHandle handle = first; handle.Valid(); handle = root->GetNextDescendent(handle)) {
        ZozProperty property(handle);
        writeProperty(property);
    }
    // Blocks and records close in the reverse of the order they were opened, inner pair first.
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

} // namespace zudavi
