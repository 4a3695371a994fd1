#include "zudavi/geometry/zozcachedeffect.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCachedEffect)

ZozCachedEffect::ZozCachedEffect(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozCachedEffect::~ZozCachedEffect() = default;

} // namespace zudavi
