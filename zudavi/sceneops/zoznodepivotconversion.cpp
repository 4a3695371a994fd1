// Pivot animation conversion: the animation and static transform of a tree moved from one pivot set to the
// other through the matrix converter, so that the global motion stays; and the bake of every pivot into the
// animation. The tree walks keep their own list, parents first and children in connection order.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefiltermatrixconverter.h"
#include "zudavi/animation/zozanimcurvefilterunroll.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

#include <cmath>
#include <set>

namespace zudavi {

// Remembers by unique ID which shared geometries have already had their pivot adjusted, so that
// one walk over the tree does not adjust them again.
class ZozPivotGeometrySet
{
public:
    bool Contains(uint64_t id) const { return mIds.count(id) != 0; }
    void Add(uint64_t id) { mIds.insert(id); }

private:
    std::set<uint64_t> mIds;
};

namespace {

constexpr double kPivotConversionTolerance = 1e-6;

// Only x, y and z are tested, each against the tolerance; w is ignored.
bool PivotConversionIsZero(const ZozVector4& v)
{
    return std::fabs(v[0]) <= kPivotConversionTolerance && std::fabs(v[1]) <= kPivotConversionTolerance &&
           std::fabs(v[2]) <= kPivotConversionTolerance;
}

bool PivotConversionActive(const ZozNode& node, ZozNode::EPivotSet set)
{
    // Starts as inactive, so a set counts only when GetPivotState reports it active.
    ZozNode::EPivotState state = ZozNode::ePivotStateInactive;
    node.GetPivotState(set, state);
    return state == ZozNode::ePivotStateActive;
}

// The set's value when the set counts (state 0), else the default.
ZozVector4 PivotConversionContribution(const ZozNode& node, ZozNode::EPivotSet set, const ZozVector4& value,
                                       const ZozVector4& fallback)
{
    return PivotConversionActive(node, set) ? value : fallback;
}

// An inactive set gives no rotation, and neither does a set whose rotation space serves the limits
// only, because such a rotation takes no part in the node's motion.
ZozVector4 PivotConversionRotationContribution(const ZozNode& node, ZozNode::EPivotSet set, const ZozVector4& value)
{
    if (!PivotConversionActive(node, set) || node.GetUseRotationSpaceForLimitOnly(set))
        return ZozVector4();
    return value;
}

ZozVector4 PivotConversionDifference(const ZozVector4& a, const ZozVector4& b)
{
    return ZozVector4(a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]);
}

ZozAMatrix PivotConversionTranslation(const ZozVector4& t)
{
    ZozAMatrix m;
    m.SetT(t);
    return m;
}

ZozAMatrix PivotConversionRotation(const ZozVector4& r)
{
    ZozAMatrix m;
    m.SetR(r);
    return m;
}

// A rotation space used for limits only does not decide the order, so the order is XYZ there.
ZozEuler::EOrder PivotConversionOrder(const ZozNode& node, ZozNode::EPivotSet set)
{
    if (node.GetUseRotationSpaceForLimitOnly(set))
        return ZozEuler::eOrderXYZ;
    ZozEuler::EOrder order = ZozEuler::eOrderXYZ;
    node.GetRotationOrder(set, order);
    return order;
}

bool PivotConversionDiffers(const ZozVector4& a, const ZozVector4& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > kPivotConversionTolerance)
            return true;
    return false;
}

} // namespace

// Each call starts with an empty geometry set: a shared geometry is adjusted once per call, and a
// second call adjusts it anew.
void ZozNode::ConvertPivotAnimationRecursive(ZozAnimStack* stack, EPivotSet target, double frameRate, bool keyReduce)
{
    ZozPivotGeometrySet geometries;
    ConvertPivotAnimationRecurseLoop(stack, target, frameRate, keyReduce, geometries);
}

void ZozNode::ConvertPivotAnimationRecurseLoop(ZozAnimStack* stack, EPivotSet target, double frameRate, bool keyReduce,
                                               ZozPivotGeometrySet& geometries)
{
    // The frame rate gives the sampling period: without a usable one nothing is converted.
    if (!IsValidPivotSet(target) || !std::isfinite(frameRate) || frameRate <= 0.0)
        return;
    ZozArray<ZozNode*> pending;
    pending.Add(this);
    while (pending.GetCount() > 0) {
        ZozNode* node = pending.RemoveLast();
        node->ConvertPivotAnimation(stack, target, frameRate, keyReduce, geometries);
        // The list is taken from its end, so children are added in reverse. For children B and C,
        // C is added first, and B comes off with its whole subtree before C.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (ZozNode* child = node->GetChild(i))
                pending.Add(child);
    }
}

// Loads the converter with the differences between the two sets and returns whether it has
// anything to do. Resampling, orders and limits are set in either case. It also changes the
// geometry's pivot on the way, so it must run only once per node and conversion.
bool ZozNode::ConvertPivotAnimation_SetupMatrixConverter(ZozAnimCurveFilterMatrixConverter& converter, EPivotSet origin,
                                                         EPivotSet target, double frameRate, bool keyReduce,
                                                         ZozPivotGeometrySet& geometries)
{
    using Converter = ZozAnimCurveFilterMatrixConverter;
    const ZozVector4 zero;
    bool work = false;
    // A set that is not active counts as zero. An origin pivot of (3,0,0) against an inactive
    // target gives (3,0,0); against an active target of (1,0,0) it gives (2,0,0).
    auto difference = [&](const ZozVector4& a, const ZozVector4& b) {
        return PivotConversionDifference(PivotConversionContribution(*this, origin, a, zero),
                                         PivotConversionContribution(*this, target, b, zero));
    };

    const ZozVector4 rotationPivot = difference(GetRotationPivot(origin), GetRotationPivot(target));
    if (!PivotConversionIsZero(rotationPivot)) {
        ZozAMatrix m = PivotConversionTranslation(rotationPivot);
        converter.SetSourceMatrix(Converter::eRotationPivot, m);
        work = true;
    }

    // Acts on the geometry and not on curves, so it does not raise the work flag and runs even
    // when the converter stays idle.
    ConvertPivotAnimation_ApplyGeometryPivot(origin, target, geometries);

    const ZozVector4 scalingPivot = difference(GetScalingPivot(origin), GetScalingPivot(target));
    if (!PivotConversionIsZero(scalingPivot)) {
        ZozAMatrix m = PivotConversionTranslation(scalingPivot);
        converter.SetSourceMatrix(Converter::eScalingPivot, m);
        work = true;
    }

    const ZozVector4 scalingOffset = difference(GetScalingOffset(origin), GetScalingOffset(target));
    if (!PivotConversionIsZero(scalingOffset)) {
        ZozAMatrix m = PivotConversionTranslation(scalingOffset);
        converter.SetSourceMatrix(Converter::eRotatedOffset, m);
        work = true;
    }

    if (GetRotationActive()) {
        const ZozVector4 preOrigin = PivotConversionRotationContribution(*this, origin, GetPreRotation(origin));
        const ZozVector4 preTarget = PivotConversionRotationContribution(*this, target, GetPreRotation(target));
        if (!PivotConversionIsZero(preOrigin) || !PivotConversionIsZero(preTarget)) {
            const ZozAMatrix a = PivotConversionRotation(preOrigin);
            const ZozAMatrix b = PivotConversionRotation(preTarget);
            // The part of the origin's pre-rotation that the target's does not cover: b * r equals
            // a. With 90 degrees about X in the origin and 30 in the target, r is 60 degrees about
            // X and has to go into the animated rotation.
            ZozAMatrix r = b.Inverse() * a;
            // Equal rotations leave nothing to move into the curves. The converter still learns of
            // the common rotation as an offset, but this alone is no reason to run it.
            if (PivotConversionIsZero(r.GetR())) {
                ZozAMatrix m = a;
                converter.SetSourceMatrix(Converter::eOffsetBeforeRotation, m);
            } else {
                converter.SetSourceMatrix(Converter::eBeforeRotation, r);
                work = true;
            }
        }
        const ZozVector4 postOrigin = PivotConversionRotationContribution(*this, origin, GetPostRotation(origin));
        const ZozVector4 postTarget = PivotConversionRotationContribution(*this, target, GetPostRotation(target));
        if (!PivotConversionIsZero(postOrigin) || !PivotConversionIsZero(postTarget)) {
            const ZozAMatrix a = PivotConversionRotation(postOrigin);
            const ZozAMatrix b = PivotConversionRotation(postTarget);
            // The mirror image of the pre-rotation, because a post-rotation acts inverted and on
            // the other side: r * b.Inverse() equals a.Inverse(), so the factors stand the other
            // way round.
            ZozAMatrix r = a.Inverse() * b;
            if (PivotConversionIsZero(r.GetR())) {
                ZozAMatrix m = b.Inverse();
                converter.SetSourceMatrix(Converter::eOffsetAfterRotation, m);
            } else {
                converter.SetSourceMatrix(Converter::eAfterRotation, r);
                work = true;
            }
        }
    }

    const ZozEuler::EOrder originOrder = PivotConversionOrder(*this, origin);
    const ZozEuler::EOrder targetOrder = PivotConversionOrder(*this, target);
    converter.SetSrcRotateOrder(originOrder);
    converter.SetDestRotateOrder(targetOrder);
    // The same three angles in another order mean another orientation. No matrix above shows that
    // difference, so the converter is forced to run.
    if (originOrder != targetOrder) {
        work = true;
        converter.SetForceApply(true);
    }
    if (GetQuaternionInterpolation(origin) != GetQuaternionInterpolation(target)) {
        work = true;
        converter.SetForceApply(true);
    }

    // The period is the length of one frame in seconds: 25 frames per second give 0.04. The
    // callers have already refused a frame rate that is zero, negative or not finite.
    ZozTime period;
    period.SetSecondDouble(1.0 / frameRate);
    converter.SetResamplingPeriod(period);
    converter.SetGenerateLastKeyExactlyAtEndTime(true);
    converter.SetApplyUnroll(true);
    converter.SetApplyConstantKeyReducer(keyReduce);
    converter.SetResampleTranslation(false);
    converter.SetTranslationLimits(GetTranslationLimits());
    converter.SetRotationLimits(GetRotationLimits());
    converter.SetScalingLimits(GetScalingLimits());
    return work;
}

// Folds the difference between the two sets' geometric transforms into the geometry's pivot and
// applies it. If both transforms are equal the product is the identity and the pivot is set to its
// old value.
void ZozNode::ConvertPivotAnimation_ApplyGeometryPivot(EPivotSet origin, EPivotSet target,
                                                       ZozPivotGeometrySet& geometries)
{
    ZozGeometry* geometry = GetGeometry();
    if (!geometry)
        return;
    // Only a geometry held by several nodes can be met again in the walk. The first of its nodes
    // to arrive adjusts it with its own transforms, and the others return here.
    if (geometry->mRootProperty.GetDstObjectCount<ZozNode>() > 1) {
        if (geometries.Contains(geometry->GetUniqueID()))
            return;
        geometries.Add(geometry->GetUniqueID());
    }
    // An inactive set yields the identity, in line with the pivots and offsets, which then count
    // as zero.
    auto transform = [this](EPivotSet set) {
        ZozAMatrix m;
        if (!PivotConversionActive(*this, set))
            return m;
        ZozAMatrix t, r, s;
        t.SetT(GetGeometricTranslation(set));
        r.SetR(GetGeometricRotation(set));
        s.SetS(GetGeometricScaling(set));
        return t * r * s;
    };
    ZozAMatrix pivot;
    geometry->GetPivot(pivot);
    ZozAMatrix moved = pivot * (transform(origin) * transform(target).Inverse());
    geometry->SetPivot(moved);
    geometry->ApplyPivot();
}

// Converts a single node: the converter is set up, each stack's curves are rewritten, and the
// static values follow. The origin is whichever of the two sets is not the target.
void ZozNode::ConvertPivotAnimation(ZozAnimStack* stack, EPivotSet target, double frameRate, bool keyReduce,
                                    ZozPivotGeometrySet& geometries)
{
    if (!IsValidPivotSet(target) || !std::isfinite(frameRate) || frameRate <= 0.0)
        return;
    const EPivotSet origin = target == eDestinationPivotSet ? eSourcePivotSet : eDestinationPivotSet;
    UpdatePropertiesFromPivotsAndLimits();

    ZozAnimCurveFilterMatrixConverter converter;
    const bool work =
        ConvertPivotAnimation_SetupMatrixConverter(converter, origin, target, frameRate, keyReduce, geometries);

    // The rotation-offset difference, moved into the translation.
    ZozVector4 offset;
    // An active origin offset of (5,0,0) and an active target offset of (2,0,0) leave (3,0,0),
    // which is added to the translation so that the node stays in place.
    if (PivotConversionActive(*this, origin))
        offset += GetRotationOffset(origin);
    if (PivotConversionActive(*this, target))
        offset -= GetRotationOffset(target);

    // The given stack alone; else every stack of the scene; else one pass without a stack.
    ZozScene* scene = GetScene();
    const unsigned short mode = static_cast<unsigned short>(GetQuaternionInterpolation(origin));
    ZozArray<ZozAnimStack*> stacks;
    if (stack)
        stacks.Add(stack);
    else if (scene)
        for (int si = 0; si < scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>(); ++si)
            if (ZozAnimStack* each = scene->mRootProperty.GetSrcObject<ZozAnimStack>(si))
                stacks.Add(each);
    // The null entry makes the loop below run once for a node without any stack, so that its
    // static transform is converted too.
    if (stacks.GetCount() == 0)
        stacks.Add(nullptr);
    for (int si = 0; si < stacks.GetCount(); ++si) {
        ZozAnimStack* current = stacks[si];
        // Comes before the converter so that it reads rotation curves that already carry the
        // origin's interpolation mode and are unrolled. A stack without a rotation curve node is
        // passed over.
        if (mode != 0 && current) {
            if (ZozAnimCurveNode* rotation = LclRotation.GetCurveNode(current, false)) {
                rotation->SetQuaternionInterpolation(mode);
                ZozAnimCurveFilterUnroll unroll;
                unroll.Apply(*rotation);
            }
        }

        if (work) {
            ZozAnimCurveNode* nodes[3] = {};
            ZozOwnedDestroyable<ZozAnimCurveNode> temporaries[3];
            ZozProperty* properties[3] = {&LclTranslation, &LclRotation, &LclScaling};
            for (int i = 0; i < 3; ++i) {
                // With a stack the converter works on the stack's own curve nodes. Without one it
                // gets temporary nodes, which are released at the end of this pass, so their
                // results must be copied out before that.
                if (current) {
                    nodes[i] = properties[i]->GetCurveNode(current, true);
                } else {
                    temporaries[i].reset(ZozAnimCurveNode::CreateTypedCurveNode(*properties[i], scene));
                    nodes[i] = temporaries[i].get();
                }
            }
            if (nodes[0] && nodes[1] && nodes[2]) {
                nodes[1]->SetQuaternionInterpolation(mode);
                converter.Apply(nodes);
                if (!current) {
                    ZozPropertyT<ZozDouble3>* typed[3] = {&LclTranslation, &LclRotation, &LclScaling};
                    static const char* const kAxes[3] = {"X", "Y", "Z"};
                    for (int i = 0; i < 3; ++i) {
                        // Starts from the present value, so an axis whose channel is not valid
                        // keeps what it had.
                        ZozDouble3 value = typed[i]->Get();
                        for (int a = 0; a < 3; ++a) {
                            const ZozProperty channel = nodes[i]->GetChannel(kAxes[a]);
                            if (channel.IsValid())
                                value[a] = channel.Get<double>();
                        }
                        typed[i]->Set(value);
                    }
                }
            }
        }

        // Runs even when the converter had no work, because a rotation offset alone still has to
        // move the translation. An animated axis has each key shifted, keys 1 and 4 becoming 4 and
        // 7 for an offset of 3; an axis without a curve has its channel value shifted.
        if (current) {
            if (ZozAnimCurveNode* translation = LclTranslation.GetCurveNode(current, true)) {
                for (unsigned c = 0; c < 3; ++c) {
                    if (ZozAnimCurve* curve = translation->GetCurve(c, 0)) {
                        for (int k = 0; k < curve->KeyGetCount(); ++k)
                            curve->KeyIncValue(k, float(offset[int(c)]));
                    } else {
                        ZozProperty channel = translation->GetChannel(c);
                        if (channel.IsValid())
                            channel.Set(float(channel.Get<float>() + float(offset[int(c)])));
                    }
                }
            }
        }
    }

    // After the converter has run, the rotation and scaling limits' active flags go off. The
    // rotation limits themselves are switched off only if the pre- or post-rotations of the two
    // sets differ.
    if (work) {
        if (converter.GetResampleTranslation())
            TranslationActive.Set(false);
        const ZozVector4 postA = GetPostRotation(origin), postB = GetPostRotation(target);
        const ZozVector4 preA = GetPreRotation(origin), preB = GetPreRotation(target);
        if (PivotConversionDiffers(postA, postB) || PivotConversionDiffers(preA, preB))
            GetRotationLimits().SetActive(false);
        RotationActive.Set(false);
        ScalingActive.Set(false);
    }

    // Stands outside the loop so that the static translation gets the offset exactly once, however
    // many stacks there were. It also serves the pass without a stack, which the key shift above
    // leaves out.
    ZozDouble3 translation = LclTranslation.Get();
    for (int a = 0; a < 3; ++a)
        translation[a] += offset[a];
    LclTranslation.Set(translation);
}

// Bakes all pivots into the animation: the destination set is cleared, and the source set is then
// converted onto it for every stack of the scene.
void ZozNode::ResetPivotSetAndConvertAnimation(double frameRate, bool keyReduce, bool keepPivots, bool resetLimits)
{
    if (!keepPivots)
        SetRotationPivotAsCenterRecursive(ZozVector4(0.0, 0.0, 0.0, 0.0));
    ResetPivotSet(eDestinationPivotSet);
    // The source set must be active before the conversion, since an inactive set counts as zero
    // and its pivots would be lost instead of baked.
    SetPivotStateRecursive(this, eSourcePivotSet, ePivotStateActive);
    ConvertPivotAnimationRecursive(nullptr, eDestinationPivotSet, frameRate, keyReduce);
    // Only now can the source set be cleared, because the conversion reads it as its origin.
    ResetPivotSet(eSourcePivotSet);
    if (resetLimits)
        ResetLimitsRecursive(this);
}

} // namespace zudavi
