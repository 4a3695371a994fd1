#include "zudavi/scenegraph/zozcharacterpose.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCharacterPose)

ZozCharacterPose::ZozCharacterPose(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCharacterPose::~ZozCharacterPose() = default;

} // namespace zudavi
