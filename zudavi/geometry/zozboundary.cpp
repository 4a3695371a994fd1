#include "zudavi/geometry/zozboundary.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBoundary)

ZozBoundary::ZozBoundary(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozBoundary::~ZozBoundary() = default;

} // namespace zudavi
