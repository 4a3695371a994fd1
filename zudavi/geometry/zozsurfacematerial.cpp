#include "zudavi/geometry/zozsurfacematerial.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSurfaceMaterial)

ZozSurfaceMaterial::ZozSurfaceMaterial(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSurfaceMaterial::~ZozSurfaceMaterial() = default;

} // namespace zudavi
