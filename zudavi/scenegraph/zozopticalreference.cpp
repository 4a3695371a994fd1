#include "zudavi/scenegraph/zozopticalreference.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozOpticalReference)

ZozOpticalReference::ZozOpticalReference(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozOpticalReference::~ZozOpticalReference() = default;

} // namespace zudavi
