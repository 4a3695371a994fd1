#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSkeleton)

ZozSkeleton::ZozSkeleton(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozSkeleton::~ZozSkeleton() = default;

} // namespace zudavi
