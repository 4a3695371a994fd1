#include "zudavi/geometry/zozshape.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozShape)

ZozShape::ZozShape(ZozManager& manager, const char* name) : ZozGeometryBase(manager, name) {}

ZozShape::~ZozShape() = default;

} // namespace zudavi
