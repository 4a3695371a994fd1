#include "zudavi/geometry/zozpatch.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozPatch)

ZozPatch::ZozPatch(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozPatch::~ZozPatch() = default;

} // namespace zudavi
