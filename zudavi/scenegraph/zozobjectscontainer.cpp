/*
 * Walks a node tree below a start node and gathers the nodes that pass a depth rule and a type
 * filter, together with the curve nodes of their local translation, rotation and scaling. The
 * start node is remembered first, because the scale rule compares parents with it during the walk.
 * Results are appended to the container's lists and nothing here empties them, so a second
 * extraction adds to the first.
 */
#include "zudavi/scenegraph/zozobjectscontainer.h"

#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

bool ObjectsContainerExcludes(ZozNode* node, const ZozArray<ZozNodeAttribute::EType>& excluded)
{
    const ZozNodeAttribute* attribute = node->GetNodeAttribute();
    return attribute && excluded.Find(attribute->GetAttributeType()) >= 0;
}

// The first stack of the scene that bears the name, as a look-up by name finds it.
ZozObject* ObjectsContainerStackNamed(ZozScene* scene, const ZozClassId& stackClass, const char* name)
{
    ZozIteratorSrcBase stacks(scene, stackClass);
    for (ZozObject* stack = stacks.GetFirst(); stack; stack = stacks.GetNext())
        if (ZozString(stack->GetName()) == ZozString(name))
            return stack;
    return nullptr;
}

} // namespace

ZozObjectsContainer::~ZozObjectsContainer() = default;

void ZozObjectsContainer::ExtractSceneObjects(ZozScene* scene, EDepth depth,
                                              const ZozArray<ZozNodeAttribute::EType>& excluded)
{
    // A null scene becomes a null start node, which still replaces the remembered one but gathers
    // nothing.
    ExtractSceneObjects(scene ? scene->GetRootNode() : nullptr, depth, excluded);
}

void ZozObjectsContainer::ExtractSceneObjects(ZozNode* start, EDepth depth,
                                              const ZozArray<ZozNodeAttribute::EType>& excluded)
{
    mStartNode = start;
    if (!start || start->GetChildCount() == 0)
        return;
    const int count = start->GetChildCount();
    for (int i = 0; i < count; ++i) {
        ZozNode* child = start->GetChild(i);
        if (depth != eScaleCompensatedOnly) {
            ExtractNodesAnimCurveNodes(child, depth, excluded);
            continue;
        }
        // In this mode the walk starts at the grandchildren, as direct children of the start node
        // would be passed over anyway.
        const int grandchildren = child->GetChildCount();
        for (int g = 0; g < grandchildren; ++g)
            ExtractNodesAnimCurveNodes(child->GetChild(g), depth, excluded);
    }
}

void ZozObjectsContainer::ExtractNodesAnimCurveNodes(ZozNode* node, EDepth depth,
                                                     const ZozArray<ZozNodeAttribute::EType>& excluded)
{
    if (!node)
        return;
    // Pending nodes, pushed in reverse so that each node comes before its children and children keep their order.
    ZozArray<ZozNode*> pending;
    pending.Add(node);
    while (pending.GetCount() > 0) {
        ZozNode* current = pending.RemoveLast();
        // An excluded node is dropped before its children are pushed, so its whole subtree goes
        // with it.
        if (!current || ObjectsContainerExcludes(current, excluded))
            continue;
        // A node passed over is not gathered, but its children are still visited: a compensated
        // node below a scale-inheriting one is found.
        const bool passedOver =
            depth == eScaleCompensatedOnly && (InheritsScale(current) || current->GetParent() == mStartNode);
        if (!passedOver) {
            mNodes.Add(current);
            ExtractAnimCurveNodes(current);
            if (depth == eChildrenOnly)
                continue;
        }
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            pending.Add(current->GetChild(i));
    }
}

void ZozObjectsContainer::ExtractAnimCurveNodes(ZozNode* node)
{
    ZozScene* scene = node ? node->GetScene() : nullptr;
    if (!scene)
        return;
    // The stack class lives in a higher layer; the manager knows it.
    const ZozClassId sStackClass = ZozManager::GetKnownClassId(ZozManager::eAnimStackClass);
    // Without a known stack class the node stays in the node list, just with no curve nodes.
    if (!sStackClass.IsValid())
        return;

    ZozArray<ZozObject*> stacks;
    ZozIteratorSrcBase all(scene, sStackClass);
    for (ZozObject* stack = all.GetFirst(); stack; stack = all.GetNext())
        stacks.Add(ObjectsContainerStackNamed(scene, sStackClass, stack->GetName()));
    for (int i = 0; i < stacks.GetCount(); ++i) {
        ZozAnimStack* stack = ZozObjectAs<ZozAnimStack>(stacks[i]);
        if (!stack)
            continue;
        // Each channel is added only when it has a curve node, so the three lists can differ in
        // length and an index in one does not match the others or the node list.
        if (ZozAnimCurveNode* t = node->LclTranslation.GetCurveNode(stack, false))
            mTranslationCurveNodes.Add(t);
        if (ZozAnimCurveNode* r = node->LclRotation.GetCurveNode(stack, false))
            mRotationCurveNodes.Add(r);
        if (ZozAnimCurveNode* s = node->LclScaling.GetCurveNode(stack, false))
            mScalingCurveNodes.Add(s);
    }
}

// Every inherit type but eInheritRrs counts as inheriting scale. A null node or one outside a
// scene gives false, so this test alone does not pass it over.
bool ZozObjectsContainer::InheritsScale(ZozNode* node) const
{
    if (!node || !node->GetScene())
        return false;
    ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
    node->GetTransformationInheritType(type);
    return type != ZozTransform::eInheritRrs;
}

} // namespace zudavi
