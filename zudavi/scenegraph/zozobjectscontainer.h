#pragma once
// Gathers, from a subtree of the node hierarchy, the nodes a whole-scene conversion touches and the curve nodes
// that drive their local translation, rotation and scaling in every animation stack of their scene. It lists
// objects only: it never creates, changes or destroys them.

#include "zudavi/base/zozarray.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozAnimCurveNode;
class ZozNode;
class ZozScene;

class ZozObjectsContainer
{
public:
    // How far below the start node the walk goes.
    enum EDepth : int {
        eChildrenOnly = 0,        // the start node's children
        eAllDescendants = 1,      // its children and all their descendants
        eScaleCompensatedOnly = 2 // its grandchildren and below, collecting only nodes that do not inherit scale
    };

    ZozObjectsContainer() = default;
    ZozObjectsContainer(const ZozObjectsContainer&) = delete;
    ZozObjectsContainer& operator=(const ZozObjectsContainer&) = delete;
    virtual ~ZozObjectsContainer();

    // From the scene's root node. Both forms append; a caller that reuses a container empties the arrays.
    void ExtractSceneObjects(ZozScene* scene, EDepth depth, const ZozArray<ZozNodeAttribute::EType>& excluded);
    void ExtractSceneObjects(ZozNode* start, EDepth depth, const ZozArray<ZozNodeAttribute::EType>& excluded);

    // The node's own translation, rotation and scaling curve nodes, one per animation stack that animates them.
    void ExtractAnimCurveNodes(ZozNode* node);
    // False for a node outside any scene and for one whose parent's scale does not reach it.
    bool InheritsScale(ZozNode* node) const;

    ZozArray<ZozAnimCurveNode*> mTranslationCurveNodes;
    ZozArray<ZozAnimCurveNode*> mRotationCurveNodes;
    ZozArray<ZozAnimCurveNode*> mScalingCurveNodes;
    ZozArray<ZozNode*> mNodes;
    ZozNode* mStartNode = nullptr;

private:
    // Visits the node and, by depth, the nodes below it; an excluded attribute type skips the whole subtree.
    // The walk keeps its own stack, so a deep hierarchy cannot exhaust the call stack.
    void ExtractNodesAnimCurveNodes(ZozNode* node, EDepth depth, const ZozArray<ZozNodeAttribute::EType>& excluded);
};

} // namespace zudavi
