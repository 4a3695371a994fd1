// The whole-scene unit conversion: lengths become the old lengths times F = safe(source) / target. Translations
// and scalings of the top nodes and their curves absorb the factor; pivots are recomputed so each top node's
// local matrix scales exactly; poses, limits, clusters, lights and cameras below follow.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozsystemunit.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozobjectscontainer.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozrootnodename.h"
#include "zudavi/scenegraph/zozscene.h"

#include <cmath>
#include <cstring>

namespace zudavi {

namespace {

// A factor that is infinite, not a number, zero or negative (a zero target, or a zero or negative unit read from
// a file) would blow up or mirror and collapse the scene, so such a conversion is refused whole.
bool SystemUnitFactorUsable(double factor)
{
    return std::isfinite(factor) && factor > 0.0;
}

ZozAMatrix SystemUnitTranslation(const ZozVector4& t)
{
    ZozAMatrix m;
    // The fourth component is forced to 0 because pivots arrive as points with w = 1, while a
    // translation is set from a vector.
    m.SetT(ZozVector4(t[0], t[1], t[2], 0.0));
    return m;
}

ZozAMatrix SystemUnitRotation(const ZozVector4& r)
{
    ZozAMatrix m;
    m.SetR(ZozVector4(r[0], r[1], r[2], 0.0));
    return m;
}

ZozAMatrix SystemUnitScaling(const ZozVector4& s)
{
    ZozAMatrix m;
    m.SetS(ZozVector4(s[0], s[1], s[2], 0.0));
    return m;
}

ZozAMatrix SystemUnitUniformScaling(double factor)
{
    // The same factor on all three axes commutes with any rotation, which the pivot solution in
    // AdjustPivots depends on.
    return SystemUnitScaling(ZozVector4(factor, factor, factor, 0.0));
}

// A point with w = 1, as the pivot setters receive them from properties.
ZozVector4 SystemUnitPoint(const ZozVector4& v)
{
    return ZozVector4(v[0], v[1], v[2], 1.0);
}

void SystemUnitScaleDouble3(ZozPropertyT<ZozDouble3>& property, double factor)
{
    const ZozDouble3 value = property.Get();
    property.Set(ZozDouble3(value[0] * factor, value[1] * factor, value[2] * factor));
}

ZozDouble3 SystemUnitScaled(const ZozDouble3& value, double factor)
{
    return ZozDouble3(value[0] * factor, value[1] * factor, value[2] * factor);
}

void SystemUnitScaleLimits(ZozLimits& limits, double factor)
{
    // With a positive factor the minimum stays below the maximum, so the two need no swapping.
    limits.SetMin(SystemUnitScaled(limits.GetMin(), factor));
    limits.SetMax(SystemUnitScaled(limits.GetMax(), factor));
}

// The channel's default value times factor, when the channel exists.
void SystemUnitScaleChannel(ZozAnimCurveNode& curveNode, unsigned int channel, double factor)
{
    // This value is separate from the curve's keys, so ConvertAnimCurveNode scales both.
    ZozProperty property = curveNode.GetChannel(channel);
    if (property.IsValid())
        property.Set(property.Get<double>() * factor);
}

// Every key's value and tangents times factor, between KeyModifyBegin and KeyModifyEnd when bracketed; a curve
// without keys is not touched.
void SystemUnitScaleKeys(ZozAnimCurve& curve, float factor, bool bracketed)
{
    const int count = curve.KeyGetCount();
    // Leaving before KeyModifyBegin means that no begin is left without its end.
    if (count <= 0)
        return;
    if (bracketed)
        curve.KeyModifyBegin();
    for (int i = 0; i < count; ++i) {
        // Values and tangents take the same factor: a curve scaled in height has its slopes scaled
        // by the same amount, so its shape is kept.
        curve.KeyMultValue(i, factor);
        curve.KeyMultTangent(i, factor);
    }
    if (bracketed)
        curve.KeyModifyEnd();
}

} // namespace

void ZozSystemUnit::ConvertScene(ZozScene* scene, const ConversionOptions& options) const
{
    ZozGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    if (!settings)
        return;
    // A copy, so it still holds the old unit when the settings are overwritten at the end.
    const ZozSystemUnit source = settings->GetSystemUnit();
    // Nothing needs scaling, but the original unit is still recorded, unlike in the overload for a
    // helper root.
    if (*this == source) {
        settings->SetOriginalSystemUnit(source);
        settings->SetSystemUnit(*this);
        return;
    }
    // Going from scale factor 1 to 100 gives 0.01, so a length of 250 becomes 2.5. The factor is
    // checked before the first change, so a refused conversion leaves scene and settings as they
    // were.
    const double factor = GetConversionFactor(mScaleFactor, source.mScaleFactor);
    if (!SystemUnitFactorUsable(factor))
        return;
    // Must come before ConvertChildren, which records the local matrices the pivots are solved
    // against; those must already contain the multiplier.
    ApplyMultiplier(scene->GetRootNode(), true);
    ConvertChildren(scene->GetRootNode(), source, false, options);
    AdjustPoses(scene, factor);
    // The settings change last, once nodes and poses have been converted from the source unit.
    settings->SetOriginalSystemUnit(source);
    settings->SetSystemUnit(*this);
}

void ZozSystemUnit::ConvertScene(ZozScene* scene, ZozNode* zozRoot, const ConversionOptions& options) const
{
    ZozGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    // Works only on a node that passes the helper root check, because its scaling is about to be
    // overwritten.
    if (!settings || !ZozIsHelperRootNodeName(zozRoot))
        return;
    const ZozSystemUnit source = settings->GetSystemUnit();
    if (*this == source)
        return;
    const double factor = GetConversionFactor(mScaleFactor, source.mScaleFactor);
    if (!SystemUnitFactorUsable(factor))
        return;
    // The whole change of unit goes into this one node's scaling, so the nodes below keep their
    // translations and scalings. A factor of 0.01 with a multiplier of 2 gives 0.02 on each axis.
    ZozDouble3 scaling(factor, factor, factor);
    if (mMultiplier != 1.0)
        scaling = SystemUnitScaled(scaling, mMultiplier);
    // Set replaces the helper's earlier scaling instead of multiplying it.
    zozRoot->LclScaling.Set(scaling);
    // Passing true skips the step for the root's direct children, which would otherwise apply the
    // factor a second time below the scaled helper.
    ConvertChildren(zozRoot, source, true, options);
    AdjustPoses(scene, factor);
    settings->SetSystemUnit(*this);
}

void ZozSystemUnit::ConvertChildren(ZozNode* root, const ZozSystemUnit& sourceUnit,
                                    const ConversionOptions& options) const
{
    // Without the flag the root's direct children absorb the factor themselves.
    ConvertChildren(root, sourceUnit, false, options);
}

void ZozSystemUnit::ConvertChildren(ZozNode* root, const ZozSystemUnit& sourceUnit, bool subChildrenOnly,
                                    const ConversionOptions& options) const
{
    // Equal units return before the options are looked at, so limits, clusters, lights and cameras
    // are not touched either.
    if (!root || *this == sourceUnit)
        return;
    const double factor = GetConversionFactor(mScaleFactor, sourceUnit.mScaleFactor);
    if (!SystemUnitFactorUsable(factor))
        return;
    const ZozArray<ZozNodeAttribute::EType> noExclusions;

    // Only the root's direct children take the factor into their own transforms; deeper nodes get
    // it through their parents.
    if (!subChildrenOnly) {
        ZozObjectsContainer top;
        top.ExtractSceneObjects(root, ZozObjectsContainer::eChildrenOnly, noExclusions);
        // Every local matrix before anything changes: the pivots below are solved against them.
        ZozArray<ZozAMatrix> originals;
        // One entry per node, in the order of top.mNodes, so originals[i] belongs to node i in the
        // pivot loop below.
        for (int i = 0; i < top.mNodes.GetCount(); ++i)
            originals.Add(top.mNodes[i]->EvaluateLocalTransform(ZozTime(ZozTime::sInfinite), ZozNode::eSourcePivotSet,
                                                                false, true));
        ConvertAnimCurveNode(top.mScalingCurveNodes, factor);
        ConvertAnimCurveNode(top.mTranslationCurveNodes, factor);
        // Must run before AdjustPivots, which reads the scaled translation and scaling and divides
        // the translation back to get the old one.
        ConvertSTProperties(top.mNodes, factor);
        for (int i = 0; i < top.mNodes.GetCount(); ++i)
            AdjustPivots(top.mNodes[i], factor, originals[i]);

        // These nodes are picked for not taking over their parent's scaling, so the factor has to
        // go into their own.
        if (options.mScaleNonInheritingNodes) {
            ZozObjectsContainer deep;
            deep.ExtractSceneObjects(root, ZozObjectsContainer::eScaleCompensatedOnly, noExclusions);
            // Only the scaling curves are converted here; the translation curves of these deeper
            // nodes are left alone.
            ConvertAnimCurveNode(deep.mScalingCurveNodes, factor);
            for (int i = 0; i < deep.mNodes.GetCount(); ++i)
                if (ZozNode* node = deep.mNodes[i])
                    SystemUnitScaleDouble3(node->LclScaling, mMultiplier * factor);
        }
    }

    // This part runs for both values of subChildrenOnly: the values below are stored on the node
    // or its attributes, and each option switches one kind.
    ZozObjectsContainer all;
    all.ExtractSceneObjects(root, ZozObjectsContainer::eAllDescendants, noExclusions);
    for (int i = 0; i < all.mNodes.GetCount(); ++i) {
        ZozNode* node = all.mNodes[i];
        if (!node)
            continue;
        if (options.mScaleLimits)
            AdjustLimits(node, factor);
        if (options.mScaleClusters)
            AdjustCluster(node, factor);
        if (options.mScaleLightIntensity)
            AdjustLightIntensity(node, factor);
        if (options.mScalePhotometricProperties)
            AdjustPhotometricLightProperties(node, factor);
        if (options.mScaleCameraClipPlanes)
            AdjustCameraClipPlanes(node, factor);
    }
}

void ZozSystemUnit::ApplyMultiplier(ZozNode* root, bool /*subChildren*/) const
{
    // Touches only the root's direct children, since deeper nodes take the scaling over from them.
    // A multiplier of 1 changes nothing.
    if (!root || mMultiplier == 1.0)
        return;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (ZozNode* child = root->GetChild(i))
            SystemUnitScaleDouble3(child->LclScaling, mMultiplier);
}

void ZozSystemUnit::ConvertSTProperties(const ZozArray<ZozNode*>& nodes, double factor) const
{
    // Plain property values only; the matching curves go through ConvertAnimCurveNode, so both
    // have to be called for an animated node.
    for (int i = 0; i < nodes.GetCount(); ++i) {
        if (ZozNode* node = nodes[i]) {
            SystemUnitScaleDouble3(node->LclTranslation, factor);
            SystemUnitScaleDouble3(node->LclScaling, factor);
        }
    }
}

void ZozSystemUnit::ConvertSProperty(const ZozArray<ZozNode*>& nodes, double factor) const
{
    // Scales the scaling alone and leaves the translation, unlike ConvertSTProperties.
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (ZozNode* node = nodes[i])
            SystemUnitScaleDouble3(node->LclScaling, factor);
}

void ZozSystemUnit::ConvertAnimCurveNode(const ZozArray<ZozAnimCurveNode*>& curveNodes, double factor) const
{
    for (int n = 0; n < curveNodes.GetCount(); ++n) {
        ZozAnimCurveNode* curveNode = curveNodes[n];
        if (!curveNode)
            continue;
        // Channels 0 to 2 are the three components of a translation or scaling. The channel's own
        // value is scaled even when it has no curve.
        for (unsigned int channel = 0; channel < 3; ++channel) {
            SystemUnitScaleChannel(*curveNode, channel, factor);
            // Only the first curve of each channel is scaled, in single precision, which is what
            // the key functions are given.
            if (ZozAnimCurve* curve = curveNode->GetCurve(channel, 0u))
                SystemUnitScaleKeys(*curve, static_cast<float>(factor), true);
        }
    }
}

void ZozSystemUnit::AdjustPivots(ZozNode* node, double factor, const ZozAMatrix& originalLocal) const
{
    if (!node)
        return;
    const ZozNode::EPivotSet set = ZozNode::eSourcePivotSet;
    // Translation and scaling were already multiplied by the factor, while the offsets and pivots
    // read below are still the old ones.
    const ZozVector4 tc(node->LclTranslation.Get());
    const ZozVector4 rl(node->LclRotation.Get());
    const ZozVector4 sc(node->LclScaling.Get());
    const ZozVector4 roff = node->GetRotationOffset(set);
    const ZozVector4 rp = node->GetRotationPivot(set);
    const ZozVector4 sp = node->GetScalingPivot(set);
    const ZozAMatrix rot = SystemUnitRotation(node->GetPreRotation(set)) * SystemUnitRotation(rl) *
                           SystemUnitRotation(node->GetPostRotation(set));
    const ZozAMatrix sf = SystemUnitUniformScaling(factor);
    // Undoes the scaling done by ConvertSTProperties: at factor 0.01 a translation of 1 gives back
    // 100. The factor must not be zero; ConvertChildren has checked that.
    const double inverse = 1.0 / factor;
    const ZozVector4 tcOld(tc[0] * inverse, tc[1] * inverse, tc[2] * inverse, 0.0);

    // Rotation about the old pivot: move the pivot to the origin, rotate, move back. The pivot
    // itself does not move under this matrix.
    const ZozAMatrix aroundOld = SystemUnitTranslation(rp) * rot * SystemUnitTranslation(rp).Inverse();
    // Where the old rotation pivot landed before the conversion, scaled by the factor: the place
    // the new pivot has to reach.
    const ZozVector4 p = (sf * SystemUnitTranslation(tcOld) * SystemUnitTranslation(roff) * aroundOld).MultT(rp);
    const ZozAMatrix a = SystemUnitTranslation(tc) * SystemUnitTranslation(roff) * aroundOld;
    // Finds the point that the chain with the new translation and old pivot carries to p. With no
    // rotation, zero offset, pivot (10, 0, 0) and factor 0.01, p is the translation plus 0.1, so
    // the new pivot is (0.1, 0, 0).
    const ZozVector4 rpNew = SystemUnitPoint(a.Inverse().MultT(p));
    node->SetRotationPivot(set, rpNew);

    const ZozAMatrix aroundNew = SystemUnitTranslation(rpNew) * rot * SystemUnitTranslation(rpNew).Inverse();
    // Chosen so that the new offset and pivot together move points just as the old pair did. Both
    // rotations are the same, so they cancel and only a translation is left to store.
    const ZozVector4 roffNew = SystemUnitPoint((SystemUnitTranslation(roff) * aroundOld * aroundNew.Inverse()).GetT());
    node->SetRotationOffset(set, roffNew);

    const ZozAMatrix e = SystemUnitTranslation(tc) * SystemUnitTranslation(roffNew) * aroundNew;
    // The scaling pivot is kept, but the scaling is already the new one, so the scaling offset has
    // to make up the difference.
    const ZozAMatrix g = SystemUnitTranslation(sp) * SystemUnitScaling(sc) * SystemUnitTranslation(sp).Inverse();
    // Solves e * offset * g = sf * originalLocal for the offset. Without rotation, with rotation
    // offset and pivot zero, translation 100, scaling 1, scaling pivot 5 on x and factor 0.01, e
    // moves by 1 and g maps x to 0.01x + 4.95. The offset becomes -4.95, and the new local matrix
    // maps x to 0.01x + 1, the old x + 100 times 0.01.
    node->SetScalingOffset(set, SystemUnitPoint((e.Inverse() * sf * originalLocal * g.Inverse()).GetT()));
}

void ZozSystemUnit::AdjustPoses(ZozScene* scene, double factor) const
{
    if (!scene)
        return;
    // Multiplied from the left, the scaling acts on the finished matrix, so its translation and
    // axes both take the factor.
    const ZozMatrix sf(SystemUnitUniformScaling(factor));
    ZozNode* rootNode = scene->GetRootNode();
    for (int p = 0; p < scene->GetPoseCount(); ++p) {
        ZozPose* pose = scene->GetPose(p);
        if (!pose)
            continue;
        // Downwards, so every original entry is seen once; converted ones are appended behind.
        for (int i = pose->GetCount() - 1; i >= 0; --i) {
            ZozNode* entryNode = pose->GetNode(i);
            // A local matrix changes only for a direct child of the scene root. Deeper nodes are
            // relative to a parent that already carries the factor, and a local entry without a
            // node is skipped as well.
            if (pose->IsLocalMatrix(i) && !(entryNode && entryNode->GetParent() == rootNode))
                continue;
            const ZozMatrix converted = sf * pose->GetMatrix(i);
            // The entry is taken out before its converted form is added. If A, B, C are all
            // converted, the steps give A, B, C', then A, C', B', then C', B', A', so the order is
            // reversed at the end.
            pose->Remove(i);
            pose->Add(entryNode, converted, false, true);
        }
    }
}

void ZozSystemUnit::AdjustLimits(ZozNode* node, double factor) const
{
    if (!node)
        return;
    // Scaling and translation limits both take the factor; rotation limits are angles and do not
    // depend on the unit.
    SystemUnitScaleLimits(node->GetScalingLimits(), factor);
    SystemUnitScaleLimits(node->GetTranslationLimits(), factor);
}

void ZozSystemUnit::AdjustCluster(ZozNode* node, double factor) const
{
    // Only nodes with a geometry have skins to convert; the others return here.
    ZozGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry)
        return;
    const ZozAMatrix m = SystemUnitUniformScaling(factor);
    const int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
            ZozCluster* cluster = skin->GetCluster(c);
            if (!cluster)
                continue;
            // Scratch space for the three getters, which write into it and return the value used
            // in the product.
            ZozAMatrix matrix;
            // All three matrices take the same scaling on the left, so the inverse of the link
            // matrix times the transform matrix stays as it was, and with it the binding between
            // mesh and link.
            cluster->SetTransformMatrix(m * cluster->GetTransformMatrix(matrix));
            cluster->SetTransformLinkMatrix(m * cluster->GetTransformLinkMatrix(matrix));
            cluster->SetTransformAssociateModelMatrix(m * cluster->GetTransformAssociateModelMatrix(matrix));
        }
    }
}

void ZozSystemUnit::AdjustLightIntensity(ZozNode* node, double factor) const
{
    ZozLight* light = node ? node->GetLight() : nullptr;
    ZozScene* scene = node ? node->GetScene() : nullptr;
    if (!light || !scene)
        return;
    // Intensity has to change by the same power of the factor as the falloff with distance. At
    // factor 0.01 a quadratic light gets k = 0.0001, so a point moved from distance 100 to 1
    // receives as much light as before.
    double k = 1.0;
    switch (light->DecayType.Get()) {
    case ZozLight::eLinear:
        k = factor;
        break;
    case ZozLight::eQuadratic:
        k = factor * factor;
        break;
    case ZozLight::eCubic:
        k = factor * factor * factor;
        break;
    default:
        // Other decay types have no falloff handled here, so their intensity is kept.
        return;
    }
    if (k == 1.0)
        return;
    // The intensity is reached through its curve nodes, on each layer of each animation stack; a
    // layer without one is passed over.
    ZozIteratorSrcBase stacks(scene, ZozAnimStack::ClassId);
    for (ZozObject* object = stacks.GetFirst(); object; object = stacks.GetNext()) {
        ZozAnimStack* stack = ZozObjectAs<ZozAnimStack>(object);
        const int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
        for (int l = 0; l < layerCount; ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            if (!layer)
                break;
            // One curve node per layer, so each layer's value and keys are scaled by the same k.
            ZozAnimCurveNode* curveNode = light->Intensity.GetCurveNode(layer, false);
            if (!curveNode)
                continue;
            // The intensity is scaled in single precision, as its keys are.
            ZozProperty channel = curveNode->GetChannel(0u);
            if (channel.IsValid())
                channel.Set(double(static_cast<float>(channel.Get<double>()) * static_cast<float>(k)));
            if (ZozAnimCurve* curve = curveNode->GetCurve(0u, 0u))
                SystemUnitScaleKeys(*curve, static_cast<float>(k), false);
        }
    }
}

void ZozSystemUnit::AdjustPhotometricLightProperties(ZozNode* node, double factor) const
{
    ZozLight* light = node ? node->GetLight() : nullptr;
    if (!light)
        return;
    // Single lengths stored as doubles and found by name; a light that lacks one of them is left
    // as it is for that name.
    static const char* const kLengths[] = {"illuminanceAt", "disc_radius",     "cylinder_radius",
                                           "sphere_radius", "rectangle_width", "rectangle_length"};
    for (const char* name : kLengths) {
        ZozProperty property(light->mRootProperty.GetPropertyHandle().Find(name, true));
        if (property.IsValid())
            property.Set(property.Get<double>() * factor);
    }
    // Handled apart from the list because its value is a ZozDouble3, and all three components take
    // the factor.
    ZozProperty axis(light->mRootProperty.GetPropertyHandle().Find("cylinder_axis", true));
    if (axis.IsValid())
        axis.Set(SystemUnitScaled(axis.Get<ZozDouble3>(), factor));
}

void ZozSystemUnit::AdjustCameraClipPlanes(ZozNode* node, double factor) const
{
    // Both planes take the same positive factor, so their order is kept: near 10 and far 4000
    // become 0.1 and 40 at factor 0.01, before the properties' own limits.
    ZozCamera* camera = node ? node->GetCamera() : nullptr;
    if (!camera)
        return;
    // Plain property writes: the properties' own limits apply, the setters' coupling of the two planes does not.
    camera->NearPlane.Set(camera->NearPlane.Get() * factor);
    camera->FarPlane.Set(camera->FarPlane.Get() * factor);
}

} // namespace zudavi
