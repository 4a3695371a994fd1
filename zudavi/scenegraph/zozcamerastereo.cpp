#include "zudavi/scenegraph/zozcamerastereo.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCameraStereo)

ZozCameraStereo::ZozCameraStereo(ZozManager& manager, const char* name) : ZozCamera(manager, name) {}

ZozCameraStereo::~ZozCameraStereo() = default;

} // namespace zudavi
