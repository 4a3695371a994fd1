#include "zudavi/scenegraph/zozcontainertemplate.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozContainerTemplate)

ZozContainerTemplate::ZozContainerTemplate(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozContainerTemplate::~ZozContainerTemplate() = default;

} // namespace zudavi
