#include "zudavi/scenegraph/zozcontainer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozContainer)

ZozContainer::ZozContainer(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozContainer::~ZozContainer() = default;

} // namespace zudavi
