#include "zudavi/scenegraph/zozmarker.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozMarker)

ZozMarker::ZozMarker(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozMarker::~ZozMarker() = default;

} // namespace zudavi
