#include "zudavi/scenegraph/zoznull.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNull)

ZozNull::ZozNull(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozNull::~ZozNull() = default;

} // namespace zudavi
