// Whole-scene fix-ups and measurements over the scene's nodes and node attributes.

#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"

#include <algorithm>
#include <cfloat>

namespace zudavi {

namespace {

// A marked joint (read from an old node record) stored as not inheriting scale under a parent that is no joint.
bool SceneFixupNeedsInheritFix(ZozNode& node)
{
    if (!node.mInheritTypeNeedsFix || !node.GetSkeleton())
        return false;
    ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
    node.GetTransformationInheritType(type);
    ZozNode* parent = node.GetParent();
    return type == ZozTransform::eInheritRrs && parent && !parent->GetSkeleton();
}

int SceneFixupAttributeType(ZozNode& node)
{
    const ZozNodeAttribute* attribute = node.GetNodeAttribute();
    return attribute ? attribute->GetAttributeType() : -1;
}

} // namespace

void ZozScene::FixInheritType(ZozNode* node)
{
    if (!node)
        return;
    // Depth first without the call stack: a node's children wait on the stack in reverse, so each child is fixed
    // before its own children and they before its next sibling, as a recursive walk would. Fixing a node changes
    // no links, so the children can be read when their parent is reached.
    ZozArray<ZozNode*> pending;
    ZozAppendChildNodes(*node, pending);
    std::reverse(pending.GetArray(), pending.GetArray() + pending.GetCount());
    while (pending.GetCount() > 0) {
        ZozNode* child = pending.RemoveLast();
        if (SceneFixupNeedsInheritFix(*child))
            child->SetTransformationInheritType(ZozTransform::eInheritRSrs);
        const int first = pending.GetCount();
        ZozAppendChildNodes(*child, pending);
        std::reverse(pending.GetArray() + first, pending.GetArray() + pending.GetCount());
    }
}

void ZozScene::ConvertNurbsSurfaceToNurbs()
{
    auto convert = ZozServices<ZozSceneServices>::Get().mConvertNurbsSurfaceToNurbsInPlace;
    if (!convert)
        return;
    for (int i = 0; i < GetNodeCount(); ++i)
        if (ZozNode* node = GetNode(i); node && SceneFixupAttributeType(*node) == ZozNodeAttribute::eNurbsSurface)
            convert(*node);
}

void ZozScene::ConvertMeshNormals()
{
    for (int i = 0; i < GetNodeCount(); ++i) {
        ZozNode* node = GetNode(i);
        if (!node || SceneFixupAttributeType(*node) != ZozNodeAttribute::eMesh)
            continue;
        ZozMesh* mesh = node->GetMesh();
        if (!mesh)
            continue;
        // Normals mapped by polygon vertex on layer 0 are made again, by control point.
        const ZozLayer* layer = mesh->GetLayerCount() > 0 ? mesh->GetLayer(0) : nullptr;
        const ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (normals && normals->GetMappingMode() == ZozLayerElement::eByPolygonVertex)
            mesh->GenerateNormals(true, true, false);
    }
}

void ZozScene::ConvertNurbsCurvesToNulls()
{
    for (int i = 0; i < GetNodeCount(); ++i)
        if (ZozNode* node = GetNode(i); node && SceneFixupAttributeType(*node) == ZozNodeAttribute::eNurbsCurve)
            node->SetNodeAttribute(nullptr);
}

void ZozScene::SyncShowPropertyForInstance()
{
    ZozIteratorSrcBase attributes(this, ZozNodeAttribute::ClassId);
    for (ZozObject* object = attributes.GetFirst(); object; object = attributes.GetNext()) {
        const ZozNodeAttribute* attribute = static_cast<const ZozNodeAttribute*>(object);
        const int count = attribute->GetNodeCount();
        if (count <= 1)
            continue;
        bool shown = true;
        for (int n = 0; n < count; ++n)
            if (ZozNode* node = attribute->GetNode(n))
                shown = shown && node->Show.Get();
        for (int n = 0; n < count; ++n)
            if (ZozNode* node = attribute->GetNode(n))
                node->Show.Set(shown);
    }
}

bool ZozScene::ComputeBoundingBoxMinMaxCenter(ZozVector4& minimum, ZozVector4& maximum, ZozVector4& centre,
                                              bool selectedOnly, const ZozTime& time)
{
    ZozArray<ZozNode*> nodes;
    for (int i = 0; i < GetNodeCount(); ++i) {
        ZozNode* node = GetNode(i);
        if (node && node->Show.Get() && (!selectedOnly || node->GetSelected()))
            nodes.Add(node);
    }
    if (nodes.GetCount() == 0)
        return false;
    centre = ZozZeroVector4;
    minimum = ZozVector4(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    maximum = ZozVector4(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    bool any = false;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZozVector4 low, high, middle;
        if (!nodes[i]->EvaluateGlobalBoundingBoxMinMaxCenter(low, high, middle, time))
            continue;
        for (int c = 0; c < 3; ++c) {
            const double smaller = low[c] < high[c] ? low[c] : high[c];
            const double larger = low[c] > high[c] ? low[c] : high[c];
            if (smaller < minimum[c])
                minimum[c] = smaller;
            if (larger > maximum[c])
                maximum[c] = larger;
        }
        any = true;
    }
    if (!any)
        return false;
    for (int c = 0; c < 4; ++c)
        centre[c] = (minimum[c] + maximum[c]) / 2.0;
    return true;
}

} // namespace zudavi
