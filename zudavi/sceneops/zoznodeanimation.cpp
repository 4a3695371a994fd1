// A node tree's animation interval on one layer: the union of the intervals of the layer's curve nodes on the
// properties of the nodes and their attributes.

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Every property under root, depth first in declaration order: the layer's curve nodes among its sources widen
// the span.
// When source is a curve node that the layer owns: its interval widens the span.
bool NodeIntervalWiden(ZozObject& source, ZozAnimLayer& layer, ZozTimeSpan& span)
{
    if (!source.GetClassId().Is(ZozAnimCurveNode::ClassId) || !layer.mRootProperty.IsConnectedSrcObject(&source))
        return false;
    return static_cast<ZozAnimCurveNode&>(source).GetAnimationInterval(span);
}

bool NodeIntervalOfProperties(const ZozProperty& root, ZozAnimLayer& layer, ZozTimeSpan& span)
{
    bool found = false;
    const ZozPropertyHandle top = root.GetPropertyHandle();
    for (ZozPropertyHandle handle = top.GetFirstDescendent(); handle.Valid(); handle = top.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        const int count = property.GetSrcObjectCount();
        for (int i = 0; i < count; ++i)
            if (ZozObject* source = property.GetSrcObject(i))
                found = NodeIntervalWiden(*source, layer, span) || found;
    }
    return found;
}

} // namespace

bool ZozNode::GetAnimationInterval(ZozTimeSpan& span, ZozAnimStack* stack, int layerIndex)
{
    // The empty span: any union replaces it.
    span.Set(ZozTime(static_cast<int64_t>(0x7FFFFFFFFFFFFFFFll)), ZozTime(static_cast<int64_t>(0x8000000000000001ull)));
    if (!stack) {
        ZozScene* scene = GetScene();
        stack = scene ? scene->mRootProperty.GetSrcObject<ZozAnimStack>(0) : nullptr;
    }
    if (!stack)
        return false;
    ZozAnimLayer* layer = layerIndex >= 0 && layerIndex < stack->GetMemberCount<ZozAnimLayer>()
                              ? stack->GetMember<ZozAnimLayer>(layerIndex)
                              : nullptr;
    return layer && GetAnimationIntervalRecursive(span, layer);
}

bool ZozNode::GetAnimationIntervalRecursive(ZozTimeSpan& span, ZozAnimLayer* layer)
{
    if (!layer)
        return false;
    // An explicit stack, so a deep chain of children cannot exhaust the call stack.
    ZozArray<ZozNode*> pending;
    pending.Add(this);
    bool found = false;
    while (pending.GetCount() > 0) {
        ZozNode* node = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        found = NodeIntervalOfProperties(node->mRootProperty, *layer, span) || found;
        if (ZozNodeAttribute* attribute = node->GetNodeAttribute())
            found = NodeIntervalOfProperties(attribute->mRootProperty, *layer, span) || found;
        // Children go on in reverse so they come off in connection order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (ZozNode* child = node->GetChild(i))
                pending.Add(child);
    }
    return found;
}

} // namespace zudavi
