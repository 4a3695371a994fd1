#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGeometry)

ZozGeometry::ZozGeometry(ZozManager& manager, const char* name) : ZozGeometryBase(manager, name) {}

ZozGeometry::~ZozGeometry() = default;

} // namespace zudavi
