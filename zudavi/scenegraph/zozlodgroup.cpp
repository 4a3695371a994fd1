#include "zudavi/scenegraph/zozlodgroup.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLODGroup)

ZozLODGroup::ZozLODGroup(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLODGroup::~ZozLODGroup() = default;

} // namespace zudavi
