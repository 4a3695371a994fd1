#include "zudavi/scenegraph/zozselectionnode.h"

#include "zudavi/scenegraph/zozselectionset.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSelectionNode)

ZozSelectionNode::ZozSelectionNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSelectionNode::~ZozSelectionNode() = default;

void ZozSelectionNode::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mIsTheNodeInSet = false;
    mIndexArrays.Clear();
    mIndexArrays.Add(&mVertexIndexArray);
    mIndexArrays.Add(&mEdgeIndexArray);
    mIndexArrays.Add(&mPolygonIndexArray);
}

bool ZozSelectionNode::SetSelectionObject(ZozObject* object)
{
    if (mRootProperty.GetSrcObjectCount() > 0)
        mRootProperty.DisconnectAllSrcObject();
    return mRootProperty.ConnectSrcObject(object);
}

bool ZozSelectionNode::ConnectNotify(const ZozConnectEvent& event)
{
    const ZozPropertyHandle& src = event.GetSrc().GetPropertyHandle();
    const bool fromObjectRoot = src.GetPage() && src.GetId() == 0;
    if (!mLeavingSets && event.GetType() == ZozConnectEvent::eDisconnected &&
        event.GetDirection() == ZozConnectEvent::eOnSource && fromObjectRoot) {
        // All sets in one pass, last first: leaving them one per event would nest an event per set.
        mLeavingSets = true;
        for (int i = mRootProperty.GetDstObjectCount() - 1; i >= 0; --i) {
            ZozObject* owner = mRootProperty.GetDstObject(i);
            if (owner && owner->GetClassId().Is(ZozSelectionSet::ClassId))
                mRootProperty.DisconnectDstObject(owner);
            // A refused or repeated link keeps its place; the index still moves on, so the walk ends.
            if (i > mRootProperty.GetDstObjectCount())
                i = mRootProperty.GetDstObjectCount();
        }
        mLeavingSets = false;
    }
    return ParentClass::ConnectNotify(event);
}

ZozObject* ZozSelectionNode::GetSelectionObject() const
{
    return mRootProperty.GetSrcObject(0);
}

} // namespace zudavi
