// Geometry records of a ZOZ 6 write: the bodies inside each object's block. Until a kind's own
// layout is written here, its body is the object's property block alone, so every object keeps its record.

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"

namespace zudavi {

bool ZozWriterZoz6::WriteGeometryWeightedMapBody(ZozObject& object)
{
    return WriteObjectPropertiesAndFlags(&object);
}

} // namespace zudavi
