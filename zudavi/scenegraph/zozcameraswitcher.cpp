#include "zudavi/scenegraph/zozcameraswitcher.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCameraSwitcher)

ZozCameraSwitcher::ZozCameraSwitcher(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozCameraSwitcher::~ZozCameraSwitcher() = default;

} // namespace zudavi
