/*
 * Sorts a set's members into selection nodes and other objects, and copies out the component
 * indices a selection node holds. Both jobs rest on one exact class-name test. The three index
 * queries differ only in the position they hand to CopySelection, and none of them reads the set's
 * own members.
 */
#include "zudavi/scenegraph/zozselectionset.h"

#include <cstring>

#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozselectionnode.h"

namespace zudavi {

namespace {

const char kSelectionNodeClassName[] = "ZozSelectionNode";

// Compares the class name itself, so an object of a derived class fails, as does a class without a
// name. The static_casts below rely on a true result.
bool IsExactlySelectionNode(const ZozObject* object)
{
    const char* name = object->GetClassId().GetName();
    return name && std::strcmp(name, kSelectionNodeClassName) == 0;
}

} // namespace

ZOZOBJECT_IMPLEMENT(ZozSelectionSet)

ZozSelectionSet::ZozSelectionSet(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozSelectionSet::~ZozSelectionSet() = default;

void ZozSelectionSet::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    SelectionSetAnnotation.StaticInit(this, "SelectionSetAnnotation", ZozStringDT, ZozString(), forceSet);
}

void ZozSelectionSet::GetSelectionNodesAndDirectObjects(ZozArray<ZozSelectionNode*>& nodes,
                                                        ZozArray<ZozObject*>& objects) const
{
    const int count = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* member = mRootProperty.GetSrcObject(i);
        if (!member)
            continue;
        if (IsExactlySelectionNode(member))
            nodes.Add(static_cast<ZozSelectionNode*>(member));
        else
            objects.Add(member);
    }
}

void ZozSelectionSet::CopySelection(ZozObject* object, int which, ZozArray<int>& indices)
{
    if (!object)
        return;
    ZozSelectionNode* node = nullptr;
    // A node passed in answers for itself; anything else is looked up through its destination
    // links.
    if (IsExactlySelectionNode(object))
        node = static_cast<ZozSelectionNode*>(object);
    else
        node = object->mRootProperty.GetDstObject<ZozSelectionNode>();
    if (!node)
        return;
    // The order must match the positions the three callers pass: GetFaceSelection passes 2 and
    // gets mPolygonIndexArray. The position is not range-checked.
    const ZozArray<int>* arrays[] = {&node->mVertexIndexArray, &node->mEdgeIndexArray, &node->mPolygonIndexArray};
    const ZozArray<int>& source = *arrays[which];
    // A caller may pass the node's own array, which then needs no copy.
    if (&source != &indices)
        indices = source;
}

void ZozSelectionSet::GetVertexSelection(ZozObject* object, ZozArray<int>& indices) const
{
    CopySelection(object, 0, indices);
}

void ZozSelectionSet::GetEdgeSelection(ZozObject* object, ZozArray<int>& indices) const
{
    CopySelection(object, 1, indices);
}

void ZozSelectionSet::GetFaceSelection(ZozObject* object, ZozArray<int>& indices) const
{
    CopySelection(object, 2, indices);
}

} // namespace zudavi
