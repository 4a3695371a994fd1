#include "zudavi/scenegraph/zozselectionnode.h"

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

ZozObject* ZozSelectionNode::GetSelectionObject() const
{
    return mRootProperty.GetSrcObject(0);
}

} // namespace zudavi
