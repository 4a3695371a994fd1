#include "zudavi/scenegraph/zoznodelinks.h"

#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

typedef ZozArray<ZozConnectionPoint::ConnectionList::Connection> LinkList;

// The node's root property point, as the property's own connection reads find it; null without one.
const ZozConnectionPoint* RootPoint(const ZozNode& node)
{
    const ZozPropertyHandle& root = node.mRootProperty.GetPropertyHandle();
    return root.GetPage() ? root.GetPage()->GetOwnPoint(root.GetId(), nullptr) : nullptr;
}

// The node an end of a connection stands for: an object's root property, owned by a node (what the node filter
// of GetChild admits).
ZozNode* LinkedNode(const ZozConnectionPoint* end)
{
    // What ZozPropertyConnect::FromConnectionPoint reads, without a call per link.
    const ZozPropertyConnect* record = end ? static_cast<const ZozPropertyConnect*>(end->GetData()) : nullptr;
    if (!record || record->mId != 0 || !record->mPage)
        return nullptr;
    ZozObject* owner = static_cast<ZozObject*>(record->mPage->GetDataPtr());
    if (!owner || !owner->GetRuntimeClassId().Is(ZozNode::ClassId))
        return nullptr;
    return static_cast<ZozNode*>(owner);
}

void AppendLinkedNodes(const LinkList& links, ZozArray<ZozNode*>& out)
{
    for (int i = 0, count = links.GetCount(); i < count; ++i)
        if (ZozNode* linked = LinkedNode(links[i].mPoint))
            out.Add(linked);
}

} // namespace

void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    if (const ZozConnectionPoint* point = RootPoint(node))
        AppendLinkedNodes(point->GetConnectionList().mSources, out);
}

void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    if (const ZozConnectionPoint* point = RootPoint(node))
        AppendLinkedNodes(point->GetConnectionList().mDestinations, out);
}

} // namespace zudavi
