#include "zudavi/geometry/zozgeometrybase.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGeometryBase)

ZozGeometryBase::ZozGeometryBase(ZozManager& manager, const char* name) : ZozLayerContainer(manager, name) {}

ZozGeometryBase::~ZozGeometryBase() = default;

} // namespace zudavi
