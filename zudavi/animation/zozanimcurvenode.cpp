#include "zudavi/animation/zozanimcurvenode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimCurveNode)

ZozAnimCurveNode::ZozAnimCurveNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozAnimCurveNode::~ZozAnimCurveNode() = default;

} // namespace zudavi
