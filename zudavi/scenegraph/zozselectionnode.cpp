#include "zudavi/scenegraph/zozselectionnode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSelectionNode)

ZozSelectionNode::ZozSelectionNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSelectionNode::~ZozSelectionNode() = default;

} // namespace zudavi
