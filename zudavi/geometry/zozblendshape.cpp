#include "zudavi/geometry/zozblendshape.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBlendShape)

ZozBlendShape::ZozBlendShape(ZozManager& manager, const char* name) : ZozDeformer(manager, name) {}

ZozBlendShape::~ZozBlendShape() = default;

} // namespace zudavi
