// The builder's keys: appended in time order (with the optional stretching of flat runs), overwritten by index,
// bracketed per node so that the curves recompute once; and the rotation-curve filter pass.

#include <cmath>

#include "host_api/cloneanimator.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefiltergimblekiller.h"
#include "zudavi/animation/zozanimcurvefilterkeyreducer.h"
#include "zudavi/animation/zozanimcurvefilterresample.h"
#include "zudavi/animation/zozanimcurvefilterunroll.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

// Two values this close count as equal when flat runs are reduced.
constexpr double kReduceTolerance = 0.0001;

// The host counts in milliseconds and the engine takes seconds, so 1500 becomes 1.5. Fractions of
// a millisecond survive, since the whole conversion runs in double.
ZozTime KeyTimeFromMilliseconds(double milliseconds)
{
    ZozTime time;
    time.SetSecondDouble(milliseconds * 0.001);
    return time;
}

// Only the codes 1 and 3 are told apart. Every other number, unknown ones included, falls to
// cubic, so a bad code never fails.
ZozAnimCurveDef::EInterpolationType KeyInterpolation(int hostCode)
{
    switch (hostCode) {
    case 1:
        return ZozAnimCurveDef::eInterpolationConstant;
    case 3:
        return ZozAnimCurveDef::eInterpolationLinear;
    default:
        return ZozAnimCurveDef::eInterpolationCubic;
    }
}

// Writes a whole key over an existing slot, so the index must already be valid: it comes either
// from KeyAdd or from a HasKey check. The value narrows from double to float here.
void SetBuilderKey(ZozAnimCurve* curve, int index, ZozTime time, double value, int interpolation)
{
    curve->KeySet(index, time, float(value), KeyInterpolation(interpolation), ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f,
                  ZozAnimCurveDef::eWeightedNone, ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                  ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY);
}

bool HasKey(const ZozAnimCurve* curve, int index)
{
    return curve && index >= 0 && index < curve->KeyGetCount();
}

} // namespace

// Gives null without an animation layer, and the callers skip such curves. The last argument asks
// for the curve to be made when it is missing. The channel indexes CHANNEL_NAMES unchecked, so
// callers keep it within 0 to 2.
ZozAnimCurve* CloneAnimator::ChannelCurve(ZozProperty& property, int channel)
{
    if (!_animLayer)
        return nullptr;
    return property.GetCurve(_animLayer, property.GetNameAsCStr(), CHANNEL_NAMES[channel], true);
}

// Opens the edit bracket on the nine transform curves of a node. AddKeyEnd must follow for the
// same node once its keys are in. An unknown node id does nothing.
void CloneAnimator::AddKeyBegin(unsigned long long nodeId, int translationCount, int rotationCount, int scalingCount)
{
    ZozNode* node = FindNode(nodeId);
    if (!node)
        return;
    // Rotation first: the curve nodes are made in this order.
    struct Begin
    {
        ZozProperty* mProperty;
        int mCount;
    };
    const Begin begins[3] = {{&node->LclRotation, rotationCount},
                             {&node->LclTranslation, translationCount},
                             {&node->LclScaling, scalingCount}};
    for (int channel = 0; channel < 3; ++channel) {
        for (const Begin& begin : begins) {
            ZozAnimCurve* curve = ChannelCurve(*begin.mProperty, channel);
            if (!curve)
                continue;
            // A count of zero or less leaves the buffer alone, yet the curve is still bracketed,
            // because AddKeyEnd closes all nine whatever the counts were.
            if (begin.mCount > 0)
                curve->ResizeKeyBuffer(begin.mCount);
            curve->KeyModifyBegin();
        }
    }
}

// A group is keyed only when its flag is set and its array is given. Translation and scaling
// supply three values each; the quaternion is turned into three Euler angles first. Keys must come
// in ascending time, as AddAnimCurveKey compares with the last keys of the curve.
void CloneAnimator::AddKey(unsigned long long nodeId, double timeMs, const double* t, const double* q, const double* s,
                           int interpolation, bool keyTranslation, bool keyRotation, bool keyScaling, bool reduce)
{
    ZozNode* node = FindNode(nodeId);
    if (!node)
        return;
    ZozTime time = KeyTimeFromMilliseconds(timeMs);
    for (int channel = 0; channel < 3; ++channel) {
        if (keyScaling && s)
            AddAnimCurveKey(ChannelCurve(node->LclScaling, channel), time, s[channel], interpolation, reduce);
        if (keyTranslation && t)
            AddAnimCurveKey(ChannelCurve(node->LclTranslation, channel), time, t[channel], interpolation, reduce);
    }
    if (keyRotation && q) {
        ZozVector4 euler;
        QuaternionToEuler(euler, q);
        for (int channel = 0; channel < 3; ++channel)
            AddAnimCurveKey(ChannelCurve(node->LclRotation, channel), time, euler[channel], interpolation, reduce);
    }
}

void CloneAnimator::AddAnimCurveKey(ZozAnimCurve* curve, ZozTime time, double value, int interpolation, bool reduce)
{
    if (!curve)
        return;
    int count = curve->KeyGetCount();
    // Two stored keys are needed to know that a run is flat. With value 5 at 0 and 10 ms, another
    // 5 at 20 ms moves the second key to 20 ms, leaving keys at 0 and 20. The stored value stays
    // put, so slow drift cannot pile up: after 5 and 5, 5.00006 is absorbed, but 5.00012 is too
    // far from 5 and gets its own key.
    if (reduce && count >= 2) {
        double last = curve->KeyGetValue(count - 1);
        double previous = curve->KeyGetValue(count - 2);
        // A flat run keeps its first and last key: the last one moves on instead of a new one coming.
        if (std::fabs(value - last) < kReduceTolerance && std::fabs(last - previous) < kReduceTolerance) {
            // Only the time changes: the key keeps its old value and interpolation, and those
            // passed in are dropped.
            curve->KeySetTime(count - 1, time);
            return;
        }
    }
    SetBuilderKey(curve, curve->KeyAdd(time), time, value, interpolation);
}

void CloneAnimator::SetAnimCurveKey(ZozAnimCurve* curve, int keyIndex, ZozTime time, double value, int interpolation)
{
    // An index the curve does not have would make the engine write outside its keys.
    if (!HasKey(curve, keyIndex))
        return;
    SetBuilderKey(curve, keyIndex, time, value, interpolation);
}

// Overwrites keys that already exist and adds none; a curve without that index is left alone. A
// null array skips its group.
void CloneAnimator::SetKey(unsigned long long nodeId, int keyIndex, double timeMs, const double* t, const double* q,
                           const double* s, int interpolation)
{
    ZozNode* node = FindNode(nodeId);
    if (!node)
        return;
    ZozTime time = KeyTimeFromMilliseconds(timeMs);
    for (int channel = 0; channel < 3; ++channel) {
        if (s)
            SetAnimCurveKey(ChannelCurve(node->LclScaling, channel), keyIndex, time, s[channel], interpolation);
        if (t)
            SetAnimCurveKey(ChannelCurve(node->LclTranslation, channel), keyIndex, time, t[channel], interpolation);
    }
    if (!q)
        return;
    ZozVector4 euler;
    QuaternionToEuler(euler, q);
    // The curves are fetched once because they serve twice, first for the reference angles and
    // then for the writing.
    ZozAnimCurve* curves[3];
    for (int channel = 0; channel < 3; ++channel)
        curves[channel] = ChannelCurve(node->LclRotation, channel);
    // From the third key on, the angles nearest the key before that describe the same orientation.
    if (keyIndex >= 2) {
        // A channel lacking the earlier key keeps 0 as its reference. The reference is read back
        // from the curve, so keys should be set in ascending index order. With 170 degrees stored
        // before and -175 converted now on one axis, the nearest equal angle is 185, which avoids
        // a swing of 345 degrees.
        ZozVector4 reference(0.0, 0.0, 0.0, 1.0);
        for (int channel = 0; channel < 3; ++channel) {
            if (HasKey(curves[channel], keyIndex - 1))
                reference[channel] = curves[channel]->KeyGetValue(keyIndex - 1);
        }
        ZozVector4 continuous = euler;
        ZozGetContinuousRotation(continuous, euler, reference);
        euler = continuous;
    }
    for (int channel = 0; channel < 3; ++channel)
        SetAnimCurveKey(curves[channel], keyIndex, time, euler[channel], interpolation);
}

// Closes what AddKeyBegin opened. The curves are looked up again through the current layer, so the
// layer must not change between the two calls.
void CloneAnimator::AddKeyEnd(unsigned long long nodeId)
{
    ZozNode* node = FindNode(nodeId);
    if (!node)
        return;
    ZozProperty* properties[3] = {&node->LclScaling, &node->LclRotation, &node->LclTranslation};
    for (int channel = 0; channel < 3; ++channel) {
        for (ZozProperty* property : properties) {
            if (ZozAnimCurve* curve = ChannelCurve(*property, channel))
                curve->KeyModifyEnd();
        }
    }
}

// Filters the node's rotation curves, then recurses into its children; a null node ends that
// branch. The unnamed last parameter has no effect.
void CloneAnimator::ApplyCurveFilters(ZozNode* node, bool gimbal, bool unroll, bool reduce, bool resample, int)
{
    if (!node)
        return;
    // Nothing is created here: a node without rotation curves skips the filters, but its children
    // are still visited.
    ZozAnimCurveNode* rotation = _animLayer ? node->LclRotation.GetCurveNode(_animLayer, false) : nullptr;
    if (rotation) {
        if (gimbal) {
            ZozAnimCurveFilterGimbleKiller filter;
            filter.SetApplyKeySyncFilter(true);
            ZozStatus status;
            filter.Apply(*rotation, &status);
            // A node the gimbal filter refuses ends the pass for its branch: its children are not visited.
            if (status.Error())
                return;
        }
        // From here on the filter statuses are not read, so a failure neither stops the later
        // filters nor the walk to the children.
        if (unroll) {
            ZozAnimCurveFilterUnroll filter;
            filter.SetRotationOrder(ZozEuler::eOrderZXY);
            filter.SetForceAutoTangents(true);
            ZozStatus status;
            filter.Apply(*rotation, &status);
        }
        if (resample) {
            ZozAnimCurveFilterResample filter;
            filter.SetKeysOnFrame(true);
            ZozStatus status;
            filter.Apply(*rotation, &status);
        }
        // Reduction comes last, since resampling after it would put keys back that it had just
        // removed.
        if (reduce) {
            ZozAnimCurveFilterKeyReducer filter;
            ZozStatus status;
            filter.Apply(*rotation, &status);
        }
    }
    for (int i = 0; i < node->GetChildCount(false); ++i)
        ApplyCurveFilters(node->GetChild(i), gimbal, unroll, reduce, resample, 0);
}
