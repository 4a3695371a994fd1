#include "zudavi/scenegraph/zozcontrolset.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozControlSetPlug)

ZozControlSetPlug::ZozControlSetPlug(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozControlSetPlug::~ZozControlSetPlug() = default;

} // namespace zudavi
