#include "zudavi/geometry/zoznurbs.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNurbs)

ZozNurbs::ZozNurbs(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozNurbs::~ZozNurbs() = default;

} // namespace zudavi
