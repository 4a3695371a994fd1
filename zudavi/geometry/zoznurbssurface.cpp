#include "zudavi/geometry/zoznurbssurface.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNurbsSurface)

ZozNurbsSurface::ZozNurbsSurface(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozNurbsSurface::~ZozNurbsSurface() = default;

} // namespace zudavi
