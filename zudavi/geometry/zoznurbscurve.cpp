#include "zudavi/geometry/zoznurbscurve.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNurbsCurve)

ZozNurbsCurve::ZozNurbsCurve(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozNurbsCurve::~ZozNurbsCurve() = default;

} // namespace zudavi
