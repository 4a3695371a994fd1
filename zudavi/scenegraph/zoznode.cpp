#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNode)

ZozNode::ZozNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozNode::~ZozNode() = default;

} // namespace zudavi
