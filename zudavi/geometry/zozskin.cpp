#include "zudavi/geometry/zozskin.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSkin)

ZozSkin::ZozSkin(ZozManager& manager, const char* name) : ZozDeformer(manager, name) {}

ZozSkin::~ZozSkin() = default;

} // namespace zudavi
