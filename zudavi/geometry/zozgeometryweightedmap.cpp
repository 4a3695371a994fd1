#include "zudavi/geometry/zozgeometryweightedmap.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGeometryWeightedMap)

ZozGeometryWeightedMap::ZozGeometryWeightedMap(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozGeometryWeightedMap::~ZozGeometryWeightedMap() = default;

} // namespace zudavi
