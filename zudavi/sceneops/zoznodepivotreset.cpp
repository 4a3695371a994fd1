// Pivot-set resets: a set back to its defaults over a tree, rotation pivots folded into the node origins, and
// limits reset. Every walk keeps its own stack, parents first and children in connection order, so a deep
// hierarchy cannot exhaust the call stack.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozskeleton.h"

#include <cmath>

namespace zudavi {

namespace {

// Rewrites pivot and limit data on a node and its descendants, with an explicit pending array in
// place of recursion. One walk puts a single pivot set back to its defaults; another moves each
// node's origin onto its rotation pivot and hands the opposite shift to the children so that they
// stay in place, multiplying skin and bind pose matrices by the same shift where they apply; the
// last clears translation, rotation and scaling limits. All three take the last pending item and
// push its children through one shared helper. The tolerance decides when a pivot or offset
// component counts as zero.
constexpr double kPivotResetTolerance = 1e-6;

// Only x, y and z are tested, so a point with a fourth component of 1, as used below, still counts
// as zero.
bool PivotResetIsZero(const ZozVector4& v)
{
    return std::fabs(v[0]) <= kPivotResetTolerance && std::fabs(v[1]) <= kPivotResetTolerance &&
           std::fabs(v[2]) <= kPivotResetTolerance;
}

// The node's children pushed so that the first child is taken next.
template <typename Item, typename Make> void PivotResetPushChildren(ZozArray<Item>& pending, ZozNode& node, Make make)
{
    // Children A, B, C go in as C, B, A; RemoveLast then yields A, and A's whole subtree is
    // handled before B comes up.
    for (int i = node.GetChildCount() - 1; i >= 0; --i)
        if (ZozNode* child = node.GetChild(i))
            pending.Add(make(child));
}

struct PivotResetPending
{
    ZozNode* mNode;
    // Shift to add to the node's rotation offset; for a child it undoes the move of its parent's
    // origin.
    ZozVector4 mOffset;
};

} // namespace

void ZozNode::ResetPivotSet(EPivotSet set)
{
    // The set indexes mIsDefault below, so an invalid one has to be turned away before the walk
    // starts.
    if (!IsValidPivotSet(set))
        return;
    const ZozVector4 zero(0.0, 0.0, 0.0, 0.0);
    const ZozVector4 one(1.0, 1.0, 1.0, 1.0);
    ZozArray<ZozNode*> pending;
    pending.Add(this);
    while (pending.GetCount() > 0) {
        ZozNode* node = pending.RemoveLast();
        // A set still marked default is not opened for writing just to store the rotation order.
        if (!node->mPivots.mIsDefault[set])
            node->WritePivot(set).mRotationOrder = ZozEuler::eOrderXYZ;
        // The node's transform holds a rotation order of its own, which is reset with the source
        // set and left alone for another set.
        if (set == eSourcePivotSet)
            node->mTransform.GetRotationOrder().SetOrder(ZozEuler::eOrderXYZ);
        node->SetRotationPivot(set, zero);
        node->SetScalingPivot(set, zero);
        node->SetRotationOffset(set, zero);
        node->SetScalingOffset(set, zero);
        node->SetGeometricTranslation(set, zero);
        node->SetGeometricRotation(set, zero);
        node->SetGeometricScaling(set, one);
        node->SetQuaternionInterpolation(set, eQuatInterpOff);
        // Where the rotation space serves limits only, pre- and post-rotation keep their values
        // while the rest of the set is reset.
        if (!node->GetUseRotationSpaceForLimitOnly(set)) {
            node->SetPreRotation(set, zero);
            node->SetPostRotation(set, zero);
        }
        // GetGeometry applies the geometry test to the default attribute: its type and class.
        if (ZozGeometry* geometry = node->GetGeometry()) {
            ZozAMatrix identity;
            geometry->SetPivot(identity);
        }
        PivotResetPushChildren(pending, *node, [](ZozNode* child) { return child; });
    }
}

namespace {

// Every cluster among the node's destinations (those linking to it): transform link matrix becomes matrix * m.
void PivotResetPostmultiplyLinkingClusters(ZozNode& node, const ZozAMatrix& m)
{
    const int count = node.mRootProperty.GetDstObjectCount<ZozCluster>();
    for (int c = 0; c < count; ++c) {
        ZozCluster* cluster = node.mRootProperty.GetDstObject<ZozCluster>(c);
        ZozAMatrix matrix;
        if (cluster)
            cluster->SetTransformLinkMatrix(cluster->GetTransformLinkMatrix(matrix) * m);
    }
}

// Every cluster of every skin of the geometry: transform matrix becomes matrix * m.
void PivotResetPostmultiplySkinTransforms(ZozGeometry& geometry, const ZozAMatrix& m)
{
    const int skins = geometry.GetDeformerCount(ZozDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        ZozSkin* skin = static_cast<ZozSkin*>(geometry.GetDeformer(s, ZozDeformer::eSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
            ZozAMatrix matrix;
            if (ZozCluster* cluster = skin->GetCluster(c))
                cluster->SetTransformMatrix(cluster->GetTransformMatrix(matrix) * m);
        }
    }
}

} // namespace

void ZozNode::SetRotationPivotAsCenterRecursive(ZozVector4 offset)
{
    const ZozVector4 rest(0.0, 0.0, 0.0, 1.0);
    const EPivotSet set = eSourcePivotSet;
    ZozArray<PivotResetPending> pending;
    pending.Add({this, offset});
    while (pending.GetCount() > 0) {
        const PivotResetPending item = pending.RemoveLast();
        ZozNode* node = item.mNode;
        const ZozVector4 rp = node->GetRotationPivot(set);
        const ZozVector4 so = node->GetScalingOffset(set);
        // The root stays, and so does a node with nothing to fold in.
        if (!node->GetParent() || (PivotResetIsZero(item.mOffset) && PivotResetIsZero(rp) && PivotResetIsZero(so))) {
            // The children are still visited, but with a zero shift, because this node's origin
            // has not moved. An offset given for a parentless node is dropped here.
            PivotResetPushChildren(pending, *node, [&rest](ZozNode* child) { return PivotResetPending{child, rest}; });
            continue;
        }
        // Net move of the node's origin in its own space. With rotation pivot (3, 0, 0) and
        // scaling offset (1, 0, 0), d is (2, 0, 0): the rotation offset gains 3, the scaling pivot
        // and geometric translation lose 2, and the children receive -2.
        const ZozVector4 d = rp - so;
        node->SetRotationOffset(set, node->GetRotationOffset(set) + rp + item.mOffset);
        node->SetRotationPivot(set, rest);
        // Between rotation and scaling the node used to shift by -rp + so + scaling pivot, which
        // equals the scaling pivot minus d. Storing that sum here is what lets the scaling offset
        // go to zero.
        node->SetScalingPivot(set, node->GetScalingPivot(set) - d);
        node->SetScalingOffset(set, rest);
        node->SetGeometricTranslation(set, node->GetGeometricTranslation(set) - d);
        ZozAMatrix m;
        m.SetT(ZozVector4(d[0], d[1], d[2], 0.0));

        const ZozNodeAttribute* attribute = node->GetNodeAttribute();
        const bool isSkeleton = attribute && attribute->GetAttributeType() == ZozNodeAttribute::eSkeleton &&
                                attribute->GetClassId().Is(ZozSkeleton::ClassId);
        // A node whose attribute is a skeleton by both type and class leaves the clusters linked
        // to it unchanged.
        if (!isSkeleton)
            PivotResetPostmultiplyLinkingClusters(*node, m);
        ZozGeometry* geometry = node->GetGeometry();
        if (geometry && geometry->GetDeformerCount(ZozDeformer::eSkin) > 0) {
            ZozArray<ZozPose*> poses;
            ZozArray<int> indices;
            if (ZozScene* scene = node->GetScene())
                ZozPose::GetBindPoseContaining(scene, node, poses, indices);
            // Last entry first: an entry added back goes to the end of its pose and moves no index still to come.
            for (int p = poses.GetCount() - 1; p >= 0; --p) {
                ZozPose* pose = poses[p];
                const int index = indices[p];
                // Remove works by index, so an index that no longer points at this node would take
                // out another node's entry.
                if (!pose || index < 0 || index >= pose->GetCount() || pose->GetNode(index) != node)
                    continue;
                // Read before Remove drops the entry. The shift is in the node's own space, hence
                // the multiplication on the right.
                const ZozMatrix moved = pose->GetMatrix(index) * ZozMatrix(m);
                pose->Remove(index);
                pose->Add(node, moved, false, true);
            }
            PivotResetPostmultiplySkinTransforms(*geometry, m);
        }
        const ZozVector4 handed = rest - d;
        PivotResetPushChildren(pending, *node, [&handed](ZozNode* child) { return PivotResetPending{child, handed}; });
    }
}

// Works on the node passed in and its descendants, not on this object; null does nothing.
void ZozNode::ResetLimitsRecursive(ZozNode* node)
{
    if (!node)
        return;
    const ZozDouble3 zero(0.0, 0.0, 0.0);
    const ZozDouble3 one(1.0, 1.0, 1.0);
    ZozArray<ZozNode*> pending;
    pending.Add(node);
    while (pending.GetCount() > 0) {
        ZozNode* current = pending.RemoveLast();
        // The per-axis flags are cleared along with the overall one, so no single limit stays set
        // behind it.
        ZozPropertyT<bool>* const flags[] = {&current->TranslationActive, &current->TranslationMaxX,
                                             &current->TranslationMaxY,   &current->TranslationMaxZ,
                                             &current->TranslationMinX,   &current->TranslationMinY,
                                             &current->TranslationMinZ};
        for (ZozPropertyT<bool>* flag : flags)
            flag->Set(false);
        current->TranslationMax.Set(zero);
        current->TranslationMin.Set(zero);
        ZozPropertyT<bool>* const rotationFlags[] = {
            &current->RotationActive, &current->RotationMaxX, &current->RotationMaxY, &current->RotationMaxZ,
            &current->RotationMinX,   &current->RotationMinY, &current->RotationMinZ};
        for (ZozPropertyT<bool>* flag : rotationFlags)
            flag->Set(false);
        current->RotationMax.Set(zero);
        current->RotationMin.Set(zero);
        ZozPropertyT<bool>* const scalingFlags[] = {
            &current->ScalingActive, &current->ScalingMaxX, &current->ScalingMaxY, &current->ScalingMaxZ,
            &current->ScalingMinX,   &current->ScalingMinY, &current->ScalingMinZ};
        for (ZozPropertyT<bool>* flag : scalingFlags)
            flag->Set(false);
        // Scaling rests at one, the neutral factor, where translation and rotation rest at zero.
        current->ScalingMax.Set(one);
        current->ScalingMin.Set(one);
        // Has to follow the last property write, or it would work from the old limit values.
        current->UpdatePivotsAndLimitsFromProperties();
        PivotResetPushChildren(pending, *current, [](ZozNode* child) { return child; });
    }
}

} // namespace zudavi
