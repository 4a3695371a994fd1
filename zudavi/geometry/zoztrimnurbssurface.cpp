#include "zudavi/geometry/zoztrimnurbssurface.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozTrimNurbsSurface)

ZozTrimNurbsSurface::ZozTrimNurbsSurface(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozTrimNurbsSurface::~ZozTrimNurbsSurface() = default;

} // namespace zudavi
