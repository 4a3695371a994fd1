#include "zudavi/scenegraph/zoznodelinks.h"

#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

typedef ZozConnectionArray LinkList;

// The property's point, as the property's own connection reads find it; null without one.
const ZozConnectionPoint* PropertyPoint(const ZozProperty& property)
{
    const ZozPropertyHandle& handle = property.GetPropertyHandle();
    return handle.GetPage() ? handle.GetPage()->GetOwnPoint(handle.GetId(), nullptr) : nullptr;
}

// The object an end of a connection stands for when it is an object's root property; null otherwise.
ZozObject* LinkedOwner(const ZozConnectionPoint* end)
{
    // What ZozPropertyConnect::FromConnectionPoint reads, without a call per link.
    const ZozPropertyConnect* record = end ? static_cast<const ZozPropertyConnect*>(end->GetData()) : nullptr;
    if (!record || record->mId != 0 || !record->mPage)
        return nullptr;
    return static_cast<ZozObject*>(record->mPage->GetDataPtr());
}

// The nodes at the far ends of links (what the node filter of GetChild admits).
void AppendLinkedNodes(const LinkList& links, ZozArray<ZozNode*>& out)
{
    for (int i = 0, count = links.GetCount(); i < count; ++i) {
        ZozObject* owner = LinkedOwner(links[i].mPoint);
        if (owner && owner->GetRuntimeClassId().Is(ZozNode::ClassId))
            out.Add(static_cast<ZozNode*>(owner));
    }
}

// The objects at the far ends of links that are of classes[k] or of a class derived from it (what the filter of
// ZozCriteria::ObjectType admits) go to outs[k].
void AppendLinkedObjects(const ZozConnectionPoint* point, bool sources, const ZozClassId* classes,
                         ZozArray<ZozObject*>* outs, int count)
{
    if (!point || !classes || !outs)
        return;
    const LinkList& links = sources ? point->GetConnectionList().mSources : point->GetConnectionList().mDestinations;
    for (int i = 0, linkCount = links.GetCount(); i < linkCount; ++i) {
        ZozObject* owner = LinkedOwner(links[i].mPoint);
        if (!owner)
            continue;
        // The owner's class read once for all the classes.
        const ZozClassId ownerClass = owner->GetRuntimeClassId();
        for (int k = 0; k < count; ++k)
            if (classes[k].IsValid() && ownerClass.Is(classes[k]))
                outs[k].Add(owner);
    }
}

} // namespace

void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    if (const ZozConnectionPoint* point = PropertyPoint(node.mRootProperty))
        AppendLinkedNodes(point->GetConnectionList().mSources, out);
}

void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    if (const ZozConnectionPoint* point = PropertyPoint(node.mRootProperty))
        AppendLinkedNodes(point->GetConnectionList().mDestinations, out);
}

void ZozAppendSourceObjects(const ZozProperty& property, const ZozClassId& classId, ZozArray<ZozObject*>& out)
{
    AppendLinkedObjects(PropertyPoint(property), true, &classId, &out, 1);
}

void ZozAppendSourceObjects(const ZozProperty& property, const ZozClassId* classes, ZozArray<ZozObject*>* outs,
                            int count)
{
    AppendLinkedObjects(PropertyPoint(property), true, classes, outs, count);
}

void ZozAppendDestinationObjects(const ZozProperty& property, const ZozClassId& classId, ZozArray<ZozObject*>& out)
{
    AppendLinkedObjects(PropertyPoint(property), false, &classId, &out, 1);
}

} // namespace zudavi
