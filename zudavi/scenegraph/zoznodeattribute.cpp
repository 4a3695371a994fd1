#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNodeAttribute)

ZozNodeAttribute::ZozNodeAttribute(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozNodeAttribute::~ZozNodeAttribute() = default;

} // namespace zudavi
