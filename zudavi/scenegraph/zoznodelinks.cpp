#include "zudavi/scenegraph/zoznodelinks.h"

#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// The node an end of a connection stands for: an object's root property, owned by a node (what the node filter
// of GetChild admits).
ZozNode* LinkedNode(const ZozProperty& end)
{
    if (end.GetPropertyHandle().GetId() != 0)
        return nullptr;
    ZozObject* owner = end.GetZozObject();
    if (!owner || !owner->GetRuntimeClassId().Is(ZozNode::ClassId))
        return nullptr;
    return static_cast<ZozNode*>(owner);
}

} // namespace

void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    const ZozProperty& root = node.mRootProperty;
    for (int i = 0, count = root.GetSrcCount(); i < count; ++i)
        if (ZozNode* child = LinkedNode(root.GetSrc(i)))
            out.Add(child);
}

void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    const ZozProperty& root = node.mRootProperty;
    for (int i = 0, count = root.GetDstCount(); i < count; ++i)
        if (ZozNode* parent = LinkedNode(root.GetDst(i)))
            out.Add(parent);
}

} // namespace zudavi
