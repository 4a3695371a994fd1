#include "zudavi/geometry/zozimplementation.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozImplementation)

ZozImplementation::ZozImplementation(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozImplementation::~ZozImplementation() = default;

} // namespace zudavi
