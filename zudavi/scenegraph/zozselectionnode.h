#pragma once
// The selected components of one node or geometry: vertices, edges and polygons. The selected object is not a
// member: it is the node's source, connected to its root property.

#include "zudavi/base/zozarray.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSelectionNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSelectionNode, ZozObject)

public:
    // Disconnects every source first, so the node names one object at most.
    bool SetSelectionObject(ZozObject* object);
    // The first source, of any class; null when there is none.
    ZozObject* GetSelectionObject() const;
    bool IsValid() const { return GetSelectionObject() != nullptr; }

    void Construct(const ZozObject* from) override;
    // When a link from an object's root is cut from the source side (the object let go of the node, or the node
    // left a set), the node leaves every selection set it is in: a node without its object selects nothing.
    bool ConnectNotify(const ZozConnectEvent& event) override;

    // Filled and read by the readers and writers directly.
    // The selected object itself belongs to the set ("IsTheNodeInSet").
    bool mIsTheNodeInSet = false;
    // "VertexIndexArray", "EdgeIndexArray" and "PolygonIndexArray".
    ZozArray<int> mVertexIndexArray;
    ZozArray<int> mEdgeIndexArray;
    ZozArray<int> mPolygonIndexArray;
    // The three arrays above by position 0, 1, 2.
    ZozArray<ZozArray<int>*> mIndexArrays;

protected:
    ZozSelectionNode(ZozManager& manager, const char* name);
    ~ZozSelectionNode() override;

private:
    // Set while the node leaves its sets: each of those disconnections comes back here.
    bool mLeavingSets = false;
};

} // namespace zudavi
