/*
 * Turns polygon meshes, NURBS and patches into triangle meshes and puts the results into the scene
 * graph, taking blend shape animation along. The scene-wide Triangulate runs the single-attribute
 * one on each attribute; that one builds the mesh, copies the shape curves, rewires the nodes and,
 * when replacing, tears the old attribute down. Curves are read from the old geometry, so the copy
 * has to come before the teardown. CopyAnimationCurves offers the same copy and swap for a
 * geometry the caller already has.
 */
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

#include <vector>

namespace zudavi {

namespace {

// Returns a snapshot, so callers can connect, disconnect or destroy objects in their loop without
// shifting the indices that GetSrcObject counts by.
template <class T> std::vector<T*> ConvSourcesOf(ZozObject* object)
{
    std::vector<T*> result;
    const ZozCriteria criteria = ZozCriteria::ObjectType(T::ClassId);
    const int count = object->mRootProperty.GetSrcObjectCount(criteria);
    for (int i = 0; i < count; ++i)
        result.push_back(static_cast<T*>(object->mRootProperty.GetSrcObject(criteria, i)));
    return result;
}

// The opposite direction to ConvSourcesOf: nodes are destinations of the attribute. The attribute
// swaps below change these very connections while looping over the list.
std::vector<ZozNode*> ConvNodesUsing(ZozObject* attribute)
{
    std::vector<ZozNode*> result;
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozNode::ClassId);
    const int count = attribute->mRootProperty.GetDstObjectCount(criteria);
    for (int i = 0; i < count; ++i)
        result.push_back(static_cast<ZozNode*>(attribute->mRootProperty.GetDstObject(criteria, i)));
    return result;
}

} // namespace

// Pairs deformers and channels by position, not by name, so both geometries must list their shapes
// in the same order. Each channel is handled once per animation layer: a curve there is copied,
// otherwise the static percent is passed on.
void CopyShapeCurves(ZozScene* scene, ZozGeometry* source, ZozGeometry* destination)
{
    if (!scene || !source || !destination)
        return;
    // Stand-ins made for a layout the destination lacks belong to nothing: they go when the copy is done.
    ZozArray<ZozObject*> standIns;
    for (ZozAnimStack* stack : ConvSourcesOf<ZozAnimStack>(scene)) {
        for (ZozAnimLayer* layer : ConvSourcesOf<ZozAnimLayer>(stack)) {
            const int deformers = source->GetDeformerCount(ZozDeformer::eBlendShape);
            for (int d = 0; d < deformers; ++d) {
                auto* sourceShape = static_cast<ZozBlendShape*>(source->GetDeformer(d, ZozDeformer::eBlendShape));
                if (!sourceShape)
                    continue;
                auto* shape = static_cast<ZozBlendShape*>(destination->GetDeformer(d, ZozDeformer::eBlendShape));
                if (!shape) {
                    shape = ZozBlendShape::Create(destination->GetZozManager(), sourceShape->GetName());
                    standIns.Add(shape);
                }
                for (int c = 0; c < sourceShape->GetBlendShapeChannelCount(); ++c) {
                    ZozBlendShapeChannel* sourceChannel = sourceShape->GetBlendShapeChannel(c);
                    if (!sourceChannel)
                        continue;
                    ZozBlendShapeChannel* channel = shape ? shape->GetBlendShapeChannel(c) : nullptr;
                    if (!channel) {
                        channel = ZozBlendShapeChannel::Create(destination->GetZozManager(), sourceChannel->GetName());
                        standIns.Add(channel);
                    }
                    if (ZozAnimCurve* curve = source->GetShapeChannel(d, c, layer, false)) {
                        if (ZozAnimCurve* target = destination->GetShapeChannel(d, c, layer, true))
                            target->CopyFrom(*curve, true);
                    } else if (channel) {
                        channel->DeformPercent.Set(sourceChannel->DeformPercent.Get());
                    }
                }
            }
        }
    }
    for (int i = standIns.GetCount() - 1; i >= 0; --i)
        standIns[i]->Destroy();
}

// Works from the inside out: curves, curve node, channel, shape. The while loops keep taking entry
// 0 and end only because each pass removes that entry. Target shapes of the channels are not
// destroyed here.
void DestroyShapes(ZozGeometry* geometry, bool pDestroyCurves)
{
    if (!geometry)
        return;
    const ZozCriteria curveNodes = ZozCriteria::ObjectType(ZozAnimCurveNode::ClassId);
    while (auto* shape = static_cast<ZozBlendShape*>(geometry->GetDeformer(0, ZozDeformer::eBlendShape))) {
        while (ZozBlendShapeChannel* channel = shape->GetBlendShapeChannel(0)) {
            while (auto* node = static_cast<ZozAnimCurveNode*>(channel->DeformPercent.GetSrcObject(curveNodes, 0))) {
                for (unsigned int k = 0; k < node->GetChannelsCount(); ++k) {
                    while (node->GetCurveCount(k) > 0) {
                        ZozAnimCurve* curve = node->GetCurve(k, 0);
                        // A failed disconnect leaves the count as it was, so stopping here avoids
                        // asking for the same curve forever.
                        if (!curve || !node->DisconnectFromChannel(curve, k))
                            break;
                        // A curve may have other users. It goes only when nothing feeds it and at
                        // most one destination is left after the disconnect.
                        if (pDestroyCurves && curve->mRootProperty.GetSrcObjectCount() == 0 &&
                            curve->mRootProperty.GetDstObjectCount() <= 1)
                            curve->Destroy();
                    }
                }
                node->Destroy();
            }
            channel->Destroy();
        }
        shape->Destroy();
    }
}

// Swaps the attribute on all nodes sharing the old one, not just on the node passed in, then
// destroys the old one, so callers must not keep a pointer to it.
void ZozGeometryConverter::ReplaceNodeAttribute(ZozNode* node, ZozNodeAttribute* attribute)
{
    if (!node)
        return;
    ZozNodeAttribute* old = node->GetNodeAttribute();
    // Replacing an attribute by itself would destroy what the nodes are left holding.
    if (!old || !attribute || old == attribute)
        return;
    std::vector<ZozNode*> users = ConvNodesUsing(old);
    if (int(users.size()) < 2) {
        node->SetNodeAttribute(attribute);
    } else {
        for (ZozNode* user : users)
            user->SetNodeAttribute(attribute);
    }
    old->Destroy();
}

// The copy runs while the node still holds its old geometry, which ReplaceNodeAttribute then
// destroys.
bool ZozGeometryConverter::CopyAnimationCurves(ZozNode* node, ZozGeometry* geometry)
{
    if (!node || !node->GetGeometry())
        return false;
    CopyShapeCurves(node->GetScene(), node->GetGeometry(), geometry);
    ReplaceNodeAttribute(node, geometry);
    return true;
}

// Returns null on failure, the attribute itself when there is nothing to convert, or a new mesh
// already wired to the nodes; callers tell the last two apart by comparing pointers. With pReplace
// the old attribute is gone once a new mesh comes back, while on failure no node is rewired.
ZozNodeAttribute* ZozGeometryConverter::Triangulate(ZozNodeAttribute* attribute, bool pReplace, bool pLegacy)
{
    if (!attribute)
        return nullptr;
    ZozNodeAttribute* result = nullptr;
    switch (attribute->GetAttributeType()) {
    case ZozNodeAttribute::eMesh: {
        auto* mesh = static_cast<ZozMesh*>(attribute);
        if (mesh->IsTriangleMesh())
            return attribute;
        if (mesh->CheckSamePointTwice() || mesh->GetControlPointsCount() <= 0)
            return nullptr;
        ZozMesh* triangles = pLegacy ? TriangulateMeshInternalLegacy(mesh) : TriangulateMeshInternal(mesh);
        // A mesh whose triangle count does not fit the int range comes back unsplit: a failure, not a result.
        if (triangles && !triangles->IsTriangleMesh()) {
            triangles->Destroy();
            return nullptr;
        }
        if (triangles)
            triangles->SetPreTriangulationRecord(*mesh);
        result = triangles;
        break;
    }
    case ZozNodeAttribute::eNurbs:
        result = TriangulateNurbsInternal(static_cast<ZozNurbs*>(attribute));
        break;
    case ZozNodeAttribute::ePatch:
        result = TriangulatePatchInternal(static_cast<ZozPatch*>(attribute));
        break;
    case ZozNodeAttribute::eNurbsSurface: {
        // The intermediate NURBS belongs to no node: it goes once the mesh is made.
        ZozNurbs* nurbs = ConvertNurbsSurfaceToNurbs(static_cast<ZozNurbsSurface*>(attribute));
        result = nurbs ? TriangulateNurbsInternal(nurbs) : nullptr;
        if (nurbs)
            nurbs->Destroy();
        break;
    }
    default:
        return attribute;
    }
    if (!result)
        return nullptr;
    // Has to precede the replace step, which destroys the source's shapes and curves. The casts
    // hold because only mesh, NURBS, patch and NURBS surface attributes get this far.
    if (ZozScene* scene = attribute->GetScene())
        CopyShapeCurves(scene, static_cast<ZozGeometry*>(attribute), static_cast<ZozGeometry*>(result));
    for (ZozNode* node : ConvNodesUsing(attribute)) {
        if (pReplace)
            node->RemoveNodeAttribute(attribute);
        node->AddNodeAttribute(result);
        // The new attribute was appended, so its index is the count less one: 0 where a node's
        // only attribute was replaced, 1 where it was kept.
        node->DefaultAttributeIndex.Set(node->GetNodeAttributeCount() - 1);
    }
    if (pReplace) {
        DestroyShapes(static_cast<ZozGeometry*>(attribute), true);
        attribute->Destroy();
    }
    return result;
}

// A failed attribute is noted and the loop goes on, so false does not mean an unchanged scene.
// Listing the attributes up front keeps newly made meshes from being visited too.
bool ZozGeometryConverter::Triangulate(ZozScene* scene, bool pReplace, bool pLegacy)
{
    if (!scene)
        return false;
    std::vector<ZozNodeAttribute*> attributes = ConvSourcesOf<ZozNodeAttribute>(scene);
    bool ok = true;
    if (!pReplace) {
        for (ZozNodeAttribute* attribute : attributes)
            if (!Triangulate(attribute, false, pLegacy))
                ok = false;
        return ok;
    }
    std::vector<int> destinations;
    for (ZozNodeAttribute* attribute : attributes)
        destinations.push_back(attribute->mRootProperty.GetDstObjectCount());
    for (int i = 0; i < int(attributes.size()); ++i) {
        ZozNodeAttribute* attribute = attributes[size_t(i)];
        ZozNodeAttribute* result = Triangulate(attribute, true, pLegacy);
        if (!result) {
            ok = false;
            continue;
        }
        // A target shape whose channel went with its mesh is left over: it goes too.
        if (result == attribute) {
            const int now = attribute->mRootProperty.GetDstObjectCount();
            // Say an attribute had two destinations and a replaced mesh took one away: now is 1,
            // below 2, so without sources it is destroyed. One that had a single destination from
            // the start fails the last test and stays.
            if (now <= 1 && attribute->mRootProperty.GetSrcObjectCount() == 0 && now < destinations[size_t(i)])
                attribute->Destroy();
        }
    }
    return ok;
}

} // namespace zudavi
