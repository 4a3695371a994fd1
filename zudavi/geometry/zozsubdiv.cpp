#include "zudavi/geometry/zozsubdiv.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSubDiv)

ZozSubDiv::ZozSubDiv(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozSubDiv::~ZozSubDiv() = default;

} // namespace zudavi
