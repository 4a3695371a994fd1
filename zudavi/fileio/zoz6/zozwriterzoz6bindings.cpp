// Binding, implementation, collection, document and constraint records of a ZOZ 6 write: the bodies inside each
// object's block. Until a kind's own layout is written here, its body is the object's property block alone, so every
// object keeps its record.

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"

namespace zudavi {

bool ZozWriterZoz6::WriteImplementationBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteBindingTableBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteBindingOperatorBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteCollectionBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteDocumentBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteConstraintBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

} // namespace zudavi
