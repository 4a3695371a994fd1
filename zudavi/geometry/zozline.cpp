#include "zudavi/geometry/zozline.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLine)

ZozLine::ZozLine(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozLine::~ZozLine() = default;

} // namespace zudavi
