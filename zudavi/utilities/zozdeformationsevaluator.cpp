/*
 * Moves a mesh's control points to where its blend shapes and skins put them at a given time. Init
 * binds one node and mesh, takes the first layer of the scene's current animation stack and sizes
 * the scratch arrays; the compute methods need that binding and write into the caller's point
 * array. Shape deformation adds weighted offsets towards target shapes. Skin deformation runs a
 * linear pass, a dual quaternion pass or a mix of both, each asking for one matrix per linked
 * cluster, built from link positions that come from a pose or from the evaluated scene.
 */
#include "zudavi/utilities/zozdeformationsevaluator.h"

#include <algorithm>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"

namespace zudavi {

namespace {

// The node's geometric offset as one matrix, taken from the source pivot set; identity for a null
// node, so callers can multiply by it without a check.
ZozAMatrix DeformGeometricTransform(const ZozNode* node)
{
    if (!node)
        return ZozAMatrix();
    const ZozNode::EPivotSet set = ZozNode::eSourcePivotSet;
    return ZozAMatrix(node->GetGeometricTranslation(set), node->GetGeometricRotation(set),
                      node->GetGeometricScaling(set));
}

// The static cast holds because the deformer is asked for by skin type; the index counts skins
// only, not all deformers.
ZozSkin* DeformSkin(const ZozMesh* mesh, int index)
{
    return static_cast<ZozSkin*>(mesh->GetDeformer(index, ZozDeformer::eSkin));
}

// Every one of the sixteen elements scaled: the matrix type's own scalar product keeps only the 3x3 part.
ZozAMatrix DeformScaled(const ZozAMatrix& matrix, double factor)
{
    ZozAMatrix result;
    double* target = result;
    const double* source = matrix;
    for (int e = 0; e < 16; ++e)
        target[e] = source[e] * factor;
    return result;
}

ZozMesh* DeformMutable(const ZozMesh* mesh)
{
    return const_cast<ZozMesh*>(mesh);
}

} // namespace

ZozDeformationsEvaluator::~ZozDeformationsEvaluator()
{
    Cleanup();
}

// Returns the object to its state before Init: the compute methods test mInitialized first and
// then refuse to run, so the null node and mesh are not reached.
void ZozDeformationsEvaluator::Cleanup()
{
    mShapePoints.Clear();
    mLinearPoints.Clear();
    mDualQuaternionPoints.Clear();
    mClusterMatrices.Clear();
    mWeightSums.Clear();
    mPointDualQuaternions.Clear();
    mInitialized = false;
    mNode = nullptr;
    mMesh = nullptr;
    mLayer = nullptr;
    mPointCount = 0;
}

// Binds the evaluator, or returns false and leaves it unbound. The mesh must be connected directly
// to the node, and the node's scene needs a current animation stack with at least one layer.
bool ZozDeformationsEvaluator::Init(const ZozNode* node, const ZozMesh* mesh)
{
    // A second Init releases the first binding's arrays before anything else.
    Cleanup();
    if (!node || !mesh || !node->mRootProperty.IsConnectedSrcObject(mesh))
        return false;
    ZozScene* scene = node->GetScene();
    ZozAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    ZozAnimLayer* layer = stack ? stack->mRootProperty.GetSrcObject<ZozAnimLayer>(0) : nullptr;
    if (!layer)
        return false;
    const int count = mesh->GetControlPointsCount();
    // Scratch arrays are sized only for the deformers present now. The compute methods compare
    // array sizes with the point count, which covers a mesh that gains shapes or skins after Init.
    const bool shapes = mesh->GetShapeCount() > 0;
    const bool skins = mesh->GetDeformerCount(ZozDeformer::eSkin) > 0;
    if (shapes && !mShapePoints.Resize(count))
        return false;
    if (skins &&
        !(mLinearPoints.Resize(count) && mDualQuaternionPoints.Resize(count) && mClusterMatrices.Resize(count) &&
          mWeightSums.Resize(count) && mPointDualQuaternions.Resize(count))) {
        // Some of the five arrays may have been sized before one failed; this frees them again.
        Cleanup();
        return false;
    }
    // The binding is stored only after every allocation has succeeded, so mInitialized being true
    // implies a valid node, mesh and layer.
    mNode = node;
    mMesh = mesh;
    mLayer = layer;
    mPointCount = count;
    mInitialized = true;
    return true;
}

// Adds the offsets of the active target shapes to the points, in place. False means bad arguments
// or no binding; a mesh without shapes counts as success and leaves the points as they are.
bool ZozDeformationsEvaluator::ComputeShapeDeformation(ZozVector4* points, const ZozTime& time)
{
    if (!points || !mInitialized)
        return false;
    if (mMesh->GetShapeCount() <= 0 || mShapePoints.GetCount() < mPointCount)
        return true;
    ZozVector4* work = mShapePoints.GetArray();
    // Results gather in a copy while points keeps the undeformed positions. Each offset is
    // measured from those, so the channels add up without one affecting another's offset.
    std::copy(points, points + mPointCount, work);
    ZozMesh* mesh = DeformMutable(mMesh);
    const int blendShapes = mesh->GetDeformerCount(ZozDeformer::eBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        ZozBlendShape* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(b, ZozDeformer::eBlendShape));
        if (!blendShape)
            continue;
        const int channels = blendShape->GetBlendShapeChannelCount();
        for (int c = 0; c < channels; ++c) {
            ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            ZozAnimCurve* curve = mesh->GetShapeChannel(b, c, mLayer, false);
            // A channel without a curve on the bound layer contributes nothing.
            if (!channel || !curve)
                continue;
            // A target needs both a shape and a full weight, so the shorter of the two lists sets
            // the limit.
            const int targets = std::min(channel->GetTargetShapeCount(), channel->GetFullWeightsCount());
            if (targets <= 0)
                continue;
            const double d = double(curve->Evaluate(time));
            const double* full = channel->GetTargetShapeFullWeights();
            // One target at most: the first whose full weight reaches d, above the previous one (in-between
            // shapes split the range at their full weights); d at or below 0 or above the last selects none.
            int chosen = -1;
            if (d > 0.0) {
                for (int t = 0; t < targets; ++t) {
                    // With full weights 50 and 100, a d of 75 fails the first test (75 > 50) and
                    // selects index 1; a d of 120 selects none.
                    if (d <= full[t] && (t == 0 || d > full[t - 1])) {
                        chosen = t;
                        break;
                    }
                }
            }
            const ZozShape* shape = chosen >= 0 ? channel->GetTargetShape(chosen) : nullptr;
            if (!shape)
                continue;
            const ZozVector4* target = shape->GetControlPoints();
            // A shape with fewer points than the mesh moves only the points it has.
            const int n = std::min(mPointCount, shape->GetControlPointsCount());
            // The curve's value is a percentage. At d = 50, a point at x = 10 with its target at x
            // = 14 moves by (14 - 10) * 0.5 = 2, to 12.
            const double factor = d * 0.01;
            for (int k = 0; k < n; ++k) {
                for (int e = 0; e < 4; ++e)
                    work[k][e] += (target[k][e] - points[k][e]) * factor;
            }
        }
    }
    std::copy(work, work + mPointCount, points);
    return true;
}

// The link mode of the first skin's first cluster, used for the whole mesh when the weighted
// results are combined; -1 when there is no such cluster, and both skinning passes then leave the
// points untouched.
int ZozDeformationsEvaluator::LinkMode() const
{
    ZozSkin* skin = DeformSkin(mMesh, 0);
    ZozCluster* cluster = skin && skin->GetClusterCount() > 0 ? skin->GetCluster(0) : nullptr;
    return cluster ? int(cluster->GetLinkMode()) : -1;
}

// Applies the skins to the points in place, using the first skin's type for the whole mesh. A null
// global position stands for identity. True means the mesh has a skin and the evaluator was ready,
// even if the type matched no case and nothing moved.
bool ZozDeformationsEvaluator::ComputeSkinDeformation(ZozVector4* points, const ZozTime& time, ZozAMatrix* global,
                                                      const ZozPose* pose)
{
    if (!points || !mInitialized || mMesh->GetDeformerCount(ZozDeformer::eSkin) <= 0 ||
        mWeightSums.GetCount() < mPointCount)
        return false;
    const ZozAMatrix identity;
    const ZozAMatrix& position = global ? *global : identity;
    ZozSkin* skin = DeformSkin(mMesh, 0);
    switch (skin ? skin->GetSkinningType() : -1) {
    case ZozSkin::eRigid:
    case ZozSkin::eLinear:
        ComputeLinearDeformation(points, time, position, pose);
        break;
    case ZozSkin::eDualQuaternion:
        ComputeDualQuaternionDeformation(points, time, position, pose);
        break;
    case ZozSkin::eBlend: {
        // The blend starts from the mesh's own points, read up to its current count, whatever was handed in.
        ZozVector4* linear = mLinearPoints.GetArray();
        ZozVector4* dual = mDualQuaternionPoints.GetArray();
        const ZozVector4* own = mMesh->GetControlPoints();
        const int available = std::min(mPointCount, mMesh->GetControlPointsCount());
        for (int i = 0; i < mPointCount; ++i)
            linear[i] = dual[i] = i < available ? own[i] : ZozVector4();
        // Both passes use mWeightSums and reset it at their start, so they must run one after the
        // other. Their point arrays are separate, which keeps the first result intact during the
        // second.
        ComputeLinearDeformation(linear, time, position, pose);
        ComputeDualQuaternionDeformation(dual, time, position, pose);
        const double* weights = skin->GetControlPointBlendWeights();
        // The skin adds and sizes its indices and blend weights together.
        const int n = std::min(skin->GetControlPointIndicesCount(), mPointCount);
        for (int i = 0; i < n; ++i) {
            // The weight is the dual quaternion share: with w = 0.25, dual 8 and linear 4 the
            // result is 8 * 0.25 + 4 * 0.75 = 5. Points from n on keep the values handed in.
            const double w = weights[i];
            for (int e = 0; e < 4; ++e)
                points[i][e] = dual[i][e] * w + linear[i][e] * (1.0 - w);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Builds one matrix per point from the clusters that influence it, then moves each point once. The
// points are not changed until every cluster has been gathered.
void ZozDeformationsEvaluator::ComputeLinearDeformation(ZozVector4* points, const ZozTime& time,
                                                        const ZozAMatrix& global, const ZozPose* pose)
{
    if (!points || !mInitialized || mWeightSums.GetCount() < mPointCount)
        return;
    const int mode = LinkMode();
    if (mode < 0)
        return;
    ZozAMatrix* matrices = mClusterMatrices.GetArray();
    double* sums = mWeightSums.GetArray();
    const ZozAMatrix zero = DeformScaled(ZozAMatrix(), 0.0);
    for (int i = 0; i < mPointCount; ++i) {
        // Additive matrices are multiplied together and so start at identity; in the other modes
        // they are summed and so start at zero.
        matrices[i] = mode == ZozCluster::eAdditive ? ZozAMatrix() : zero;
        sums[i] = 0.0;
    }
    const int skins = mMesh->GetDeformerCount(ZozDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        ZozSkin* skin = DeformSkin(mMesh, s);
        const int clusters = skin ? skin->GetClusterCount() : 0;
        for (int c = 0; c < clusters; ++c) {
            ZozCluster* cluster = skin->GetCluster(c);
            // A cluster without a link node has no position to follow and is skipped.
            if (!cluster || !cluster->GetLink())
                continue;
            ZozAMatrix m;
            ComputeClusterDeformation(points, time, global, cluster, m, pose);
            const int* indices = cluster->GetControlPointIndices();
            const double* weights = cluster->GetControlPointWeights();
            const int count = cluster->GetControlPointIndicesCount();
            for (int k = 0; k < count; ++k) {
                const int p = indices[k];
                const double w = weights[k];
                // Indices outside the bound range would write past the scratch arrays; they can
                // occur because the cluster's index list is independent of the mesh's point count.
                if (p < 0 || p >= mPointCount || w == 0.0)
                    continue;
                ZozAMatrix weighted = DeformScaled(m, w);
                if (mode == ZozCluster::eAdditive) {
                    double* data = weighted;
                    // Blends the matrix with identity by raising the diagonal elements 0, 5, 10
                    // and 15. For a move of 8 along x and w = 0.25, the diagonal becomes 0.25 +
                    // 0.75 = 1 and the move becomes 2.
                    for (int d = 0; d < 4; ++d)
                        data[5 * d] += 1.0 - w;
                    // Order matters here: a later cluster's matrix goes on the left of those
                    // gathered before it.
                    matrices[p] = weighted * matrices[p];
                    sums[p] = 1.0;
                } else {
                    double* target = matrices[p];
                    const double* source = weighted;
                    for (int e = 0; e < 16; ++e)
                        target[e] += source[e];
                    sums[p] += w;
                }
            }
        }
    }
    for (int i = 0; i < mPointCount; ++i) {
        const double s = sums[i];
        // A point with no weight keeps its position, and the division below is not reached with
        // zero.
        if (s == 0.0)
            continue;
        // Kept as a copy because the loops below overwrite the point while the total-one case
        // still reads its old value.
        const ZozVector4 v = points[i];
        const ZozVector4 moved = matrices[i].MultT(v);
        if (mode == ZozCluster::eNormalize) {
            // Makes up for weights that do not sum to 1: with weights 0.5 and 0.3, s is 0.8, and a
            // moved value of 4 becomes 4 / 0.8 = 5.
            for (int e = 0; e < 4; ++e)
                points[i][e] = moved[e] / s;
        } else if (mode == ZozCluster::eTotalOne) {
            // The weight missing from 1 is filled with the original position: with s = 0.8, moved
            // 4 and v = 5, the result is 4 + 5 * 0.2 = 5.
            for (int e = 0; e < 4; ++e)
                points[i][e] = moved[e] + v[e] * (1.0 - s);
        } else {
            points[i] = moved;
        }
    }
}

void ZozDeformationsEvaluator::ComputeDualQuaternionDeformation(ZozVector4* points, const ZozTime& time,
                                                                const ZozAMatrix& global, const ZozPose* pose)
{
    if (!points || !mInitialized || mWeightSums.GetCount() < mPointCount)
        return;
    const int mode = LinkMode();
    if (mode < 0)
        return;
    ZozDualQuaternion* quaternions = mPointDualQuaternions.GetArray();
    double* sums = mWeightSums.GetArray();
    for (int i = 0; i < mPointCount; ++i) {
        // Starts from zero rather than identity, so that a point begins with no influence at all.
        quaternions[i] = ZozDualQuaternion(0, 0, 0, 0, 0, 0, 0, 0);
        sums[i] = 0.0;
    }
    const int skins = mMesh->GetDeformerCount(ZozDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        ZozSkin* skin = DeformSkin(mMesh, s);
        const int clusters = skin ? skin->GetClusterCount() : 0;
        for (int c = 0; c < clusters; ++c) {
            ZozCluster* cluster = skin->GetCluster(c);
            if (!cluster || !cluster->GetLink())
                continue;
            ZozAMatrix m;
            ComputeClusterDeformation(points, time, global, cluster, m, pose);
            // Only the matrix's rotation and translation enter the dual quaternion, so scaling in
            // a link does not reach the points on this path.
            const ZozDualQuaternion q(m.GetQ(), m.GetT());
            const int* indices = cluster->GetControlPointIndices();
            const double* weights = cluster->GetControlPointWeights();
            const int count = cluster->GetControlPointIndicesCount();
            for (int k = 0; k < count; ++k) {
                const int p = indices[k];
                const double w = weights[k];
                if (p < 0 || p >= mPointCount || w == 0.0)
                    continue;
                const ZozDualQuaternion d = q * w;
                if (mode == ZozCluster::eAdditive) {
                    quaternions[p] = d;
                    sums[p] = 1.0;
                    continue;
                }
                if (c == 0) {
                    quaternions[p] = d;
                } else if (quaternions[p].GetFirstQuaternion().DotProduct(q.GetFirstQuaternion()) >= 0.0) {
                    quaternions[p] += d;
                } else {
                    // A quaternion and its negative describe the same rotation. Subtracting when
                    // the two point opposite ways keeps the influences from cancelling and blends
                    // them along the shorter turn.
                    quaternions[p] -= d;
                }
                sums[p] += w;
            }
        }
    }
    for (int i = 0; i < mPointCount; ++i) {
        const double s = sums[i];
        if (s == 0.0)
            continue;
        const ZozVector4 v = points[i];
        // A weighted sum of unit quaternions is in general not of unit length, which Deform needs
        // in order to give a rigid motion.
        quaternions[i].Normalize();
        const ZozVector4 u = quaternions[i].Deform(v);
        if (mode == ZozCluster::eNormalize) {
            for (int e = 0; e < 4; ++e)
                points[i][e] = u[e] / s;
        } else if (mode == ZozCluster::eTotalOne) {
            for (int e = 0; e < 4; ++e)
                points[i][e] = u[e] + v[e] * (1.0 - s);
        } else {
            points[i] = u;
        }
    }
}

// Writes the matrix that carries a mesh point from its bind position to where the cluster's link
// puts it now. On the early return the output is untouched, so callers pass in an identity matrix.
// The point array is not used.
void ZozDeformationsEvaluator::ComputeClusterDeformation(ZozVector4*, const ZozTime& time, const ZozAMatrix& global,
                                                         ZozCluster* cluster, ZozAMatrix& vertexTransform,
                                                         const ZozPose* pose)
{
    if (!cluster || !mInitialized)
        return;
    // The node the mesh reports first is preferred; the node given to Init is the fallback.
    const ZozNode* meshNode = mMesh->GetNode(0) ? mMesh->GetNode(0) : mNode;
    ZozNode* link = cluster->GetLink();
    ZozAMatrix transform;
    cluster->GetTransformMatrix(transform);
    // The mesh's bind transform with its geometric offset, which takes control points into the
    // space where the link references were recorded.
    const ZozAMatrix r = transform * DeformGeometricTransform(meshNode);
    ZozAMatrix linkReference;
    cluster->GetTransformLinkMatrix(linkReference);
    const ZozAMatrix linkCurrent = GetGlobalPosition(link, time, pose);
    ZozNode* associate = cluster->GetAssociateModel();
    if (cluster->GetLinkMode() == ZozCluster::eAdditive && associate) {
        ZozAMatrix associateReference;
        cluster->GetTransformAssociateModelMatrix(associateReference);
        associateReference = associateReference * DeformGeometricTransform(associate);
        const ZozAMatrix associateCurrent = GetGlobalPosition(associate, time, pose);
        linkReference = linkReference * DeformGeometricTransform(link);
        // Measures the link's motion relative to the associate model, and global plays no part.
        // With both at their references and no geometric offsets, the factors cancel in pairs and
        // the result is identity.
        vertexTransform =
            r.Inverse() * associateReference * associateCurrent.Inverse() * linkCurrent * linkReference.Inverse() * r;
        return;
    }
    // Read from right to left: mesh to bind space, into the link's bind frame, out through its
    // current position, back to the mesh. With r and global at identity, a link bound at x = 2 and
    // now at x = 5 takes a point from 3 to 1 and then to 6.
    vertexTransform = global.Inverse() * linkCurrent * linkReference.Inverse() * r;
}

// Only a null pose is handled here, giving identity; the index must be one that the pose holds.
ZozAMatrix GetPoseMatrix(const ZozPose* pose, int index)
{
    return pose ? ZozAMatrix(pose->GetMatrix(index)) : ZozAMatrix();
}

// A node's global position, from the pose where it has an entry and otherwise from the scene
// evaluated at the given time. The last parameter is ignored.
ZozAMatrix GetGlobalPosition(ZozNode* node, const ZozTime& time, const ZozPose* pose, ZozAMatrix*)
{
    // Local pose entries stack onto their parents' positions: walked upward, each parent's matrix on the left.
    ZozAMatrix result;
    while (node) {
        const int index = pose ? pose->Find(node) : -1;
        if (index < 0) {
            // An evaluated transform is already global, so it ends the walk. If a node has a local
            // pose entry of x = 1 and its parent, absent from the pose, evaluates to x = 10, the
            // result is 11 when neither is rotated or scaled.
            result = node->EvaluateGlobalTransform(time, ZozNode::eSourcePivotSet, false, false) * result;
            break;
        }
        result = GetPoseMatrix(pose, index) * result;
        // Entries of a bind pose and non-local entries are global as well, so going on to the
        // parent would apply its position twice.
        if (pose->IsBindPose() || !pose->IsLocalMatrix(index))
            break;
        node = node->GetParent();
    }
    return result;
}

namespace {

// Binds a fresh evaluator on each call, so no state carries over between calls. False means that
// the points were not touched.
bool DeformMeshSeam(ZozNode& node, ZozNodeAttribute& attribute, ZozVector4* points, int count, const ZozTime& time,
                    bool shapes)
{
    if (!points || !attribute.GetClassId().Is(ZozMesh::ClassId))
        return false;
    ZozDeformationsEvaluator evaluator;
    if (!evaluator.Init(&node, static_cast<ZozMesh*>(&attribute)))
        return false;
    // The evaluator writes as many points as the mesh had at Init; a shorter array is refused.
    if (count < evaluator.GetPointCount())
        return false;
    // Shapes go first so that the skin acts on points that have already been reshaped.
    if (shapes)
        evaluator.ComputeShapeDeformation(points, time);
    // The result is ignored on purpose of the return value's meaning: a mesh without a skin yields
    // false here, yet the call as a whole has still succeeded.
    evaluator.ComputeSkinDeformation(points, time, nullptr, nullptr);
    return true;
}

} // namespace

// Until this has filled the table, the scene code cannot reach the evaluator through mDeformMesh.
void ZozFillDeformationsEvaluatorServices(ZozSceneServices& table)
{
    table.mDeformMesh = &DeformMeshSeam;
}

} // namespace zudavi
