#include "zudavi/scenegraph/zozcamera.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCamera)

ZozCamera::ZozCamera(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozCamera::~ZozCamera() = default;

} // namespace zudavi
