// The shallow conversion of a scene to another axis system: only the top of the hierarchy is re-expressed, and
// deeper nodes follow through their ancestors' changed pre-rotations.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozobjectscontainer.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozrootnodename.h"
#include "zudavi/scenegraph/zozscene.h"

#include <cstring>

namespace zudavi {

namespace {

// v as a row vector times the conversion; the conversion has no translation.
ZozVector4 AxisConversionVector(const ZozMatrix& conversion, const ZozVector4& v)
{
    // The vector goes through the matrix with a fourth component of 0, and the caller's own fourth
    // component is put back on the result, so weights or padding stored there survive the
    // conversion.
    const ZozVector4 moved = ZozAMatrix(conversion).MultT(ZozVector4(v[0], v[1], v[2], 0.0));
    return ZozVector4(moved[0], moved[1], moved[2], v[3]);
}

ZozDouble3 AxisConversionVector(const ZozMatrix& conversion, const ZozDouble3& v)
{
    const ZozVector4 moved = AxisConversionVector(conversion, ZozVector4(v[0], v[1], v[2], 0.0));
    return ZozDouble3(moved[0], moved[1], moved[2]);
}

void AxisConversionProperty(ZozPropertyT<ZozDouble3>& property, const ZozMatrix& conversion)
{
    property.Set(AxisConversionVector(conversion, property.Get()));
}

} // namespace

// Re-expresses the scene by changing only the root's direct children, then the cameras, clusters
// and pose matrices that a changed pre-rotation does not reach. A null scene, missing settings or
// a scene already in this system is left untouched.
void ZozAxisSystem::ConvertScene(ZozScene* scene) const
{
    if (!scene || !scene->GetGlobalSettings())
        return;
    // Taken as a copy, because the steps below need the old system until the new one is recorded.
    const ZozAxisSystem source = scene->GetGlobalSettings()->GetAxisSystem();
    if (source == *this)
        return;
    ConvertChildren(scene->GetRootNode(), source, false);
    ZozMatrix conversion;
    GetConversionMatrix(source, conversion);
    AdjustPoses(scene, conversion);
    // Recorded last. From here on the equality test above makes a second call return early, so the
    // turn is not applied twice.
    scene->GetGlobalSettings()->SetAxisSystem(*this);
}

// Variant for a scene with a helper root node: the whole turn goes into that one node's local
// rotation, and its children keep their own translations, pre-rotations and limits.
void ZozAxisSystem::ConvertScene(ZozScene* scene, ZozNode* rootNode) const
{
    if (!scene || !ZozIsHelperRootNodeName(rootNode) || !scene->GetGlobalSettings())
        return;
    const ZozAxisSystem source = scene->GetGlobalSettings()->GetAxisSystem();
    if (source == *this)
        return;
    ZozMatrix conversion;
    GetConversionMatrix(source, conversion);
    // The conversion is a pure axis change, so its Euler angles describe it completely. They
    // replace whatever local rotation the helper root had; they are not combined with it.
    const ZozVector4 turn = ZozAMatrix(conversion).GetR();
    rootNode->LclRotation.Set(ZozDouble3(turn[0], turn[1], turn[2]));
    // Root mode skips the direct children, which already follow the turned helper root. Converting
    // them too would turn them twice.
    ConvertChildren(rootNode, source, true);
    AdjustPoses(scene, conversion);
    scene->GetGlobalSettings()->SetAxisSystem(*this);
}

void ZozAxisSystem::ConvertChildren(ZozNode* node, const ZozAxisSystem& source) const
{
    ConvertChildren(node, source, false);
}

// Works in two passes: outside root mode the direct children are re-expressed, and in both modes
// the cameras and clusters of the descendants are adjusted afterwards. It does not touch poses or
// the recorded axis system; the ConvertScene overloads do that.
void ZozAxisSystem::ConvertChildren(ZozNode* node, const ZozAxisSystem& source, bool rootMode) const
{
    if (source == *this || !node)
        return;
    ZozMatrix conversion;
    GetConversionMatrix(source, conversion);
    const ZozArray<ZozNodeAttribute::EType> noExclusions;
    ZozObjectsContainer gathered;

    if (!rootMode) {
        gathered.ExtractSceneObjects(node, ZozObjectsContainer::eChildrenOnly, noExclusions);
        // Rotation and scaling curve nodes are gathered too but keep their keys: only translations move.
        ConvertCurveNodes(gathered, source);
        // Static translations are converted apart from the curve nodes, so a child without
        // translation curves still moves to its new position.
        ConvertTProperty(gathered, source);
        for (int i = 0; i < gathered.mNodes.GetCount(); ++i) {
            ZozNode* child = gathered.mNodes[i];
            if (!child)
                continue;
            if (!child->RotationActive.Get()) {
                // The pre-rotation about to be written only counts with rotation active; start it from rest.
                child->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0));
                child->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0));
                child->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderXYZ);
                child->SetRotationActiveProperty(true);
            }
            // Has to follow the reset above, because it reads the stored pre-rotation back and
            // multiplies the conversion onto it.
            AdjustPreRotation(child, conversion);
            AdjustPivots(child, conversion);
            AdjustLimits(child, conversion);
        }
    }

    // The container is used for both passes, so the lists of the first are emptied before the
    // descendants are gathered into it.
    gathered.mTranslationCurveNodes.Clear();
    gathered.mRotationCurveNodes.Clear();
    gathered.mScalingCurveNodes.Clear();
    gathered.mNodes.Clear();
    // Goes to full depth, unlike the pass above: a camera's vectors and a cluster's matrices are
    // stored values that an ancestor's new pre-rotation does not alter.
    gathered.ExtractSceneObjects(node, ZozObjectsContainer::eAllDescendants, noExclusions);
    for (int i = 0; i < gathered.mNodes.GetCount(); ++i) {
        AdjustCamera(gathered.mNodes[i], conversion);
        AdjustCluster(gathered.mNodes[i], conversion);
    }
}

// Moves the static local translation of the gathered nodes. With Y going to Z and Z going to -Y, a
// translation of (1, 2, 3) becomes (1, -3, 2).
void ZozAxisSystem::ConvertTProperty(const ZozObjectsContainer& gathered, const ZozAxisSystem& source) const
{
    const ZozConversionMatrix matrix(source, *this);
    for (int i = 0; i < gathered.mNodes.GetCount(); ++i)
        if (ZozNode* node = gathered.mNodes[i])
            node->LclTranslation.Set(matrix.ConvertVector(node->LclTranslation.Get()));
}

namespace {

// Every key's value and both tangents times -1, inside one modify bracket.
void AxisConversionNegateKeys(ZozAnimCurve& curve)
{
    curve.KeyModifyBegin();
    const int count = curve.KeyGetCount();
    // Tangents are mirrored together with the values: a key of 5 with slope 2 becomes -5 with
    // slope -2. Negating the values alone would leave the curve bending the wrong way between
    // keys.
    for (int i = 0; i < count; ++i) {
        curve.KeyMultValue(i, -1.0f);
        curve.KeyMultTangent(i, -1.0f);
    }
    curve.KeyModifyEnd();
}

} // namespace

// An axis change only permutes and negates axes, so curves can be moved between channels whole
// instead of being resampled. For each node the default values are converted first, then the
// curves are detached, negated where needed and attached to their new channels.
void ZozAxisSystem::ConvertCurveNodes(const ZozObjectsContainer& gathered, const ZozAxisSystem& source) const
{
    const ZozConversionMatrix matrix(source, *this);
    // Source axis of each role, coordinate, up, front, and the role order in which curves are attached.
    const int roleAxes[3] = {source.GetCoordAxis(), source.GetUpAxis(), source.GetFrontAxis()};
    // Reads as up, front, coordinate when used as indices into the role table above.
    const int attachOrder[3] = {1, 2, 0};

    for (int n = 0; n < gathered.mTranslationCurveNodes.GetCount(); ++n) {
        ZozAnimCurveNode* node = gathered.mTranslationCurveNodes[n];
        if (!node)
            continue;

        // Default values: a missing channel reads 0 and is not written.
        ZozConversionMatrix::Vector defaults(0.0, 0.0, 0.0);
        bool exists[3] = {false, false, false};
        ZozProperty channelProperties[3];
        for (unsigned j = 0; j < 3; ++j) {
            channelProperties[j] = node->GetChannel(j);
            if ((exists[j] = channelProperties[j].IsValid()))
                defaults[int(j)] = channelProperties[j].Get<double>();
        }
        // The three defaults are converted as one vector, since a channel's new value may come
        // from another channel. Existence is then tested on the target channel, so a component
        // landing on a missing channel is dropped.
        const ZozConversionMatrix::Vector converted = matrix.ConvertVector(defaults);
        for (unsigned j = 0; j < 3; ++j)
            if (exists[j])
                channelProperties[j].Set(converted[int(j)]);

        const unsigned channels = node->GetChannelsCount();
        // All the curves are detached before the first one is attached again. Moving them one at a
        // time could put a curve on a channel that still holds the one waiting to leave it.
        ZozAnimCurve* taken[3] = {nullptr, nullptr, nullptr};
        for (unsigned j = 0; j < 3 && j < channels; ++j)
            if ((taken[j] = node->GetCurve(j, 0u)) != nullptr)
                node->DisconnectFromChannel(taken[j], j);

        // The curve of source axis j is destined for channel c(j), negated when s(j) is -1.
        ZozAnimCurve* destined[3] = {nullptr, nullptr, nullptr};
        // Indexed by target channel, like the destined curves. With Y going to Z and Z going to
        // -Y, the Y curve lands in slot 2 unchanged, and the Z curve lands in slot 1 marked for
        // negation.
        bool negate[3] = {false, false, false};
        for (int j = 0; j < 3; ++j) {
            destined[matrix.TargetAxis(j)] = taken[j];
            negate[matrix.TargetAxis(j)] = matrix.Sign(j) < 0;
        }
        for (int k = 0; k < 3; ++k)
            if (destined[k] && negate[k] && destined[k]->KeyGetCount() > 0)
                AxisConversionNegateKeys(*destined[k]);
        // Walks the roles instead of channels 0 to 2, so the order of attachment depends on the
        // source system's up, front and coordinate axes.
        for (int role : attachOrder) {
            const int k = matrix.TargetAxis(roleAxes[role]);
            if (destined[k])
                node->ConnectToChannel(destined[k], unsigned(k));
        }
    }
}

void ZozAxisSystem::AdjustPreRotation(ZozNode* node, const ZozMatrix& conversion) const
{
    const ZozVector4& pre = node->GetPreRotation(ZozNode::eSourcePivotSet);
    ZozAMatrix rotation;
    rotation.SetR(ZozVector4(pre[0], pre[1], pre[2], 0.0));
    // C x R: the pre-rotation first, then the turn into the new axes.
    const ZozVector4 turned = (ZozAMatrix(conversion) * rotation).GetR();
    node->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(turned[0], turned[1], turned[2]));
}

// The pivot keeps its value and the offset absorbs the difference: new offset = C x offset + C x
// pivot - pivot. With Y going to Z, a pivot of (0, 2, 0) and no offset give an offset of (0, -2,
// 2), so offset plus pivot is (0, 0, 2), the turned pivot point.
void ZozAxisSystem::AdjustPivots(ZozNode* node, const ZozMatrix& conversion) const
{
    const ZozVector4 pivot = node->GetRotationPivot(ZozNode::eSourcePivotSet);
    const ZozVector4 offset = node->GetRotationOffset(ZozNode::eSourcePivotSet);
    const ZozVector4 o = AxisConversionVector(conversion, offset);
    const ZozVector4 p = AxisConversionVector(conversion, pivot);
    node->SetRotationOffset(ZozNode::eSourcePivotSet, ZozVector4(o[0] + p[0] - pivot[0], o[1] + p[1] - pivot[1],
                                                                 o[2] + p[2] - pivot[2], offset[3]));
}

// Only translation limits move here. The node's local rotation and scaling keep their values in
// this conversion, so their limits still fit.
void ZozAxisSystem::AdjustLimits(ZozNode* node, const ZozMatrix& conversion) const
{
    // The index vector read off C: source axis j lands on the column k holding its non-zero entry.
    ZozConversionMatrix::Vector q(0.0, 0.0, 0.0);
    // Entries are one-based so that the first axis can carry a sign too. With Y going to Z and Z
    // going to -Y, q becomes (1, -3, 2): channel 1 takes source axis 2 negated, channel 2 takes
    // source axis 1.
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            if (conversion.Get(j, k) != 0.0)
                q[k] = conversion.Get(j, k) < 0.0 ? -(j + 1) : (j + 1);
    ZozConversionMatrix::ConvertLimits(node->GetTranslationLimits(), q);
}

void ZozAxisSystem::AdjustCamera(ZozNode* node, const ZozMatrix& conversion) const
{
    ZozCamera* camera = node ? node->GetCamera() : nullptr;
    if (!camera)
        return;
    AxisConversionProperty(camera->Position, conversion);
    AxisConversionProperty(camera->UpVector, conversion);
    AxisConversionProperty(camera->InterestPosition, conversion);
}

void ZozAxisSystem::AdjustCluster(ZozNode* node, const ZozMatrix& conversion) const
{
    // For each skin and each of its clusters, in order: the transform, transform-link and transform-associate-model
    // matrices M become conversion x M. The transform-parent matrix stays.
    ZozGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry)
        return;
    const int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
            ZozCluster* cluster = skin->GetCluster(c);
            if (!cluster)
                continue;
            // Scratch matrix that the getters fill. Each product is built from it before the next
            // getter overwrites it.
            ZozAMatrix m;
            // Transform and transform-link both get C on the left, so it cancels in the relation
            // between them: inverse(C x L) x (C x M) equals inverse(L) x M. The geometry therefore
            // stays bound to its link as before, provided both are converted together.
            cluster->SetTransformMatrix(ZozAMatrix(conversion * ZozMatrix(cluster->GetTransformMatrix(m))));
            cluster->SetTransformLinkMatrix(ZozAMatrix(conversion * ZozMatrix(cluster->GetTransformLinkMatrix(m))));
            cluster->SetTransformAssociateModelMatrix(
                ZozAMatrix(conversion * ZozMatrix(cluster->GetTransformAssociateModelMatrix(m))));
        }
    }
}

void ZozAxisSystem::AdjustPoses(ZozScene* scene, const ZozMatrix& conversion) const
{
    const int poses = scene->GetPoseCount();
    for (int p = 0; p < poses; ++p) {
        ZozPose* pose = scene->GetPose(p);
        if (!pose)
            continue;
        // Counts down because entries are removed and added again during the walk. Removing entry
        // n leaves the lower entries in place, so the next step still finds one that has not been
        // converted.
        for (int n = pose->GetCount() - 1; n >= 0; --n) {
            // A local matrix is relative to its parent and needs no turn of its own.
            if (pose->IsLocalMatrix(n))
                continue;
            // The converted matrix and the node are fetched before the removal, after which index
            // n no longer stands for this entry.
            const ZozMatrix converted = conversion * pose->GetMatrix(n);
            ZozNode* entryNode = pose->GetNode(n);
            pose->Remove(n);
            pose->Add(entryNode, converted, false, true);
        }
    }
}

} // namespace zudavi
