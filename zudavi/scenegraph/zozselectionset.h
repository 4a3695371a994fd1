#pragma once
// A named set of selected objects and components. Its members are whole objects or selection nodes, each node
// naming one object and the vertices, edges and polygons of it that are selected.

#include "zudavi/base/zozarray.h"
#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozSelectionNode;

class ZozSelectionSet : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozSelectionSet, ZozCollection)

public:
    ZozPropertyT<ZozString> SelectionSetAnnotation;

    // Appends (never clears) the members in connection order: those of exactly the class "ZozSelectionNode" to
    // nodes, every other one, a subclass of the node included, to objects.
    void GetSelectionNodesAndDirectObjects(ZozArray<ZozSelectionNode*>& nodes, ZozArray<ZozObject*>& objects) const;

    // The indices of the selection node given, or of the first selection node naming the object, whatever set
    // holds that node: this set is not asked. Without such a node the array stays as it was; otherwise it
    // becomes a copy of the node's array.
    void GetVertexSelection(ZozObject* object, ZozArray<int>& indices) const;
    void GetEdgeSelection(ZozObject* object, ZozArray<int>& indices) const;
    void GetFaceSelection(ZozObject* object, ZozArray<int>& indices) const;

    void ConstructProperties(bool forceSet) override;

protected:
    ZozSelectionSet(ZozManager& manager, const char* name);
    ~ZozSelectionSet() override;

private:
    // 0 vertices, 1 edges, 2 polygons.
    static void CopySelection(ZozObject* object, int which, ZozArray<int>& indices);
};

} // namespace zudavi
