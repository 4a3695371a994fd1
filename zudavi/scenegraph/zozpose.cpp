#include "zudavi/scenegraph/zozpose.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozPose)

ZozPose::ZozPose(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozPose::~ZozPose() = default;

} // namespace zudavi
