/*
 * Rebuilds rotation curves so that neighbouring keys lie close together as angles. The node entry
 * point runs CheckNode, which stores the layer type and the rotation order, then gathers the
 * node's curves and passes them to the array entry point. That one synchronises the keys, writes
 * the new keys into temporary engine curves from the start key on, and puts them back over the
 * span in a way chosen by the stored layer type. The layer type also sets how many curves are
 * expected, so the array entry point depends on the node checked before it.
 */
#include "zudavi/animation/zozanimcurvefiltergimblekiller.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterkeysync.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

#include <cmath>

namespace zudavi {

namespace {

constexpr const char* kGimbleNotEnough = "Not enough animation curves";
// A step is small below this squared Euler distance (degrees squared) or this time gap (seconds).
constexpr double kGimbleStepDistance = 75.0;
constexpr double kGimbleStepTime = 0.0008333333333333334;
// The number of inserted keys is not known in advance, so a full buffer grows by this many keys at
// a time instead of by one.
constexpr int kGimbleBufferGrowth = 250;

bool GimbleFinite(const ZozVector4& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// Appended keys share the engine's default attribute: cubic, automatic time-independent tangents with zero
// slopes, weights one third, no velocity.
void GimbleAppend(KFCurve& curve, ZozTime time, double value)
{
    if (curve.KeyGetCount() >= curve.KeyGetCapacity())
        curve.ResizeKeyBuffer(curve.KeyGetCapacity() + kGimbleBufferGrowth, false);
    curve.KeyAppendFast(time, float(value));
}

} // namespace

ZozAnimCurveFilterGimbleKiller::ZozAnimCurveFilterGimbleKiller()
    : mRotationOrder(ZozMakeOwned<ZozRotationOrder>(ZozEuler::eOrderXYZ))
{
    Reset();
}

ZozAnimCurveFilterGimbleKiller::~ZozAnimCurveFilterGimbleKiller() = default;

const char* ZozAnimCurveFilterGimbleKiller::GetName() const
{
    return "Gimble Killer";
}

// Clearing the layer type brings the expected curve count back to three and selects the plain
// per-curve replacement until a node is checked again.
void ZozAnimCurveFilterGimbleKiller::Reset()
{
    ZozAnimCurveFilter::Reset();
    mNodeLayerType = 0;
    mApplyKeySyncFilter = true;
}

bool ZozAnimCurveFilterGimbleKiller::NeedApply(ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::NeedApply(ZozObject*, ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::NeedApply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::Apply(ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::Apply(ZozObject*, ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::Apply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::NeedApply(ZozAnimCurve**, int count, ZozStatus*)
{
    return count == 3;
}

// Stores the layer type in the member even when the node turns out not to be a rotation, because
// ExpectedCurves and the write-back in Apply read it later. NeedApply passes takeOrder as false,
// so asking about a node leaves the filter's rotation order as it was.
bool ZozAnimCurveFilterGimbleKiller::CheckNode(ZozAnimCurveNode& node, ZozStatus* status, bool takeOrder)
{
    if (status)
        status->Clear();
    if (!node.IsAnimated(false)) {
        ZozAnimCurveFilterFail(status, "Not all channels are animated");
        return false;
    }
    KFCurveNode* legacy = node.GetKFCurveNode(false);
    if (!legacy)
        return false;
    mNodeLayerType = legacy->GetLayerType();
    const bool rotation = mNodeLayerType == KFCL_EULER_XYZ || mNodeLayerType == KFCL_QUAT;
    if (rotation && takeOrder)
        mRotationOrder->SetOrder(legacy->GetRotationOrder());
    node.ReleaseKFCurveNode();
    if (!rotation) {
        ZozAnimCurveFilterFail(status, "Not a Rotation node");
        return false;
    }
    return true;
}

bool ZozAnimCurveFilterGimbleKiller::NeedApply(ZozAnimCurveNode& node, ZozStatus* status)
{
    if (!CheckNode(node, status, false))
        return false;
    int curves = 0;
    const unsigned int channels = node.GetChannelsCount();
    for (unsigned int c = 0; c < channels; ++c)
        if (node.GetCurve(c, 0u))
            ++curves;
    if (curves == ExpectedCurves())
        return true;
    ZozAnimCurveFilterFail(status, kGimbleNotEnough);
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::Apply(ZozAnimCurveNode& node, ZozStatus* status)
{
    if (!CheckNode(node, status, true))
        return false;
    ZozAnimCurve* curves[4] = {};
    int found = 0;
    const unsigned int channels = node.GetChannelsCount();
    for (unsigned int c = 0; c < channels; ++c)
        if (ZozAnimCurve* curve = node.GetCurve(c, 0u)) {
            // The array holds four curves but the count goes on, so a node with five curves fails
            // the comparison below instead of passing with its first four.
            if (found < 4)
                curves[found] = curve;
            ++found;
        }
    if (found == ExpectedCurves())
        return Apply(curves, found, nullptr);
    ZozAnimCurveFilterFail(status, kGimbleNotEnough);
    return false;
}

bool ZozAnimCurveFilterGimbleKiller::Apply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    if (status)
        status->Clear();
    // The loop condition stops at the first failure, so a null array is not indexed and a wrong
    // count is not walked.
    bool complete = curves && count == ExpectedCurves();
    for (int c = 0; complete && c < count; ++c)
        complete = curves[c] != nullptr;
    if (!complete) {
        ZozAnimCurveFilterFail(status, kGimbleNotEnough);
        return false;
    }
    if (curves[0]->KeyGetCount() <= 0) {
        ZozAnimCurveFilterFail(status, "No keys");
        return false;
    }
    if (mApplyKeySyncFilter) {
        ZozAnimCurveFilterKeySync sync;
        sync.SetStartTime(mStart);
        sync.SetStopTime(mStop);
        if (sync.NeedApply(curves, count, nullptr))
            sync.Apply(curves, count, nullptr);
    }
    // Counted after the synchronisation, which may add keys: the walk reaches every key of the first curve.
    ZozAnimCurve& lead = *curves[0];
    const int n = lead.KeyGetCount();
    const int s = GetStartKey(lead);

    KFCurve* inputs[4] = {};
    ZozOwnedDestroyable<KFCurve> working[4];
    for (int c = 0; c < count; ++c) {
        inputs[c] = ZozAnimCurveFilterEngineOf(curves[c]);
        if (!inputs[c])
            return false;
        working[c].reset(KFCurveCreate());
        working[c]->CopyFrom(*inputs[c], false);
        // Room for one key per key of the first curve; GimbleAppend enlarges the buffer when the
        // walk inserts more.
        working[c]->ResizeKeyBuffer(n, false);
        working[c]->KeyModifyBegin();
    }
    // A curve's value at key j of the first curve: its own key there, or its value at that time when it has
    // fewer keys (the curves were not synchronised).
    const auto valuesAt = [&](int j) {
        const ZozTime time = lead.KeyGetTime(j);
        ZozVector4 v;
        for (int c = 0; c < count; ++c) {
            KFCurve& input = *inputs[c];
            v[c] = j < input.KeyGetCount() && input.KeyGetTime(j) == time ? input.KeyGetValue(j) : input.Evaluate(time);
        }
        return v;
    };

    ZozVector4 previous = valuesAt(s);
    const ZozTime startKeyTime = lead.KeyGetTime(s);
    // The start key is copied with its tangents and interpolation where the curve has a key at
    // that time. Otherwise it is appended with the default attribute and the value evaluated
    // there.
    for (int c = 0; c < count; ++c) {
        if (s < inputs[c]->KeyGetCount() && inputs[c]->KeyGetTime(s) == startKeyTime)
            working[c]->KeySet(0, inputs[c], s);
        else
            GimbleAppend(*working[c], startKeyTime, previous[c]);
    }
    double tPrevious = startKeyTime.GetSecondDouble();
    ZozRotationOrder& order = *mRotationOrder;

    for (int j = s + 1; j < n; ++j) {
        ZozVector4 current = valuesAt(j);
        const ZozTime keyTime = lead.KeyGetTime(j);
        const double t = keyTime.GetSecondDouble();
        ZozAMatrix m1;
        // The target matrix is built once per key, before current is rewritten below. The
        // rewriting changes the angles but not the rotation, so the matrix stays valid for every
        // pass of the walk.
        order.V2M(m1, current);
        for (;;) {
            // In place: the fourth value (a quaternion's w) is not an angle and stays.
            ZozVector4 nearest = current;
            order.V2VRef(nearest, current, previous);
            current = nearest;
            // The key is near enough when the squared distance is below 75, which is a step of
            // about 8.66 degrees. A step of (4, 5, 5) gives 66 and passes; (5, 5, 6) gives 86 and
            // needs a key in between.
            if (t - tPrevious < kGimbleStepTime || (current - previous).SquareLength() < kGimbleStepDistance)
                break;
            // Values that are not numbers have no path to follow.
            if (!GimbleFinite(current) || !GimbleFinite(previous))
                break;
            ZozAMatrix m0;
            order.V2M(m0, previous);
            // The rotation still to be made, seen from the previous key: m0 multiplied by it gives
            // m1.
            const ZozQuaternion q = (m0.Inverse() * m1).GetQ();
            double f = 0.5;
            ZozVector4 v;
            double tf;
            for (;;) {
                // A linear blend from the identity quaternion at f = 0 to the whole remaining
                // rotation at f = 1.
                const ZozQuaternion qf(q[0] * f, q[1] * f, q[2] * f, q[3] * f + (1.0 - f));
                ZozAMatrix rotation;
                rotation.SetQ(qf);
                const ZozAMatrix mf = m0 * rotation;
                ZozVector4 angles;
                order.M2V(angles, mf);
                order.V2VRef(v, angles, previous);
                tf = t * f + tPrevious * (1.0 - f);
                // Halving f shrinks the time gap as well as the angle, so the search ends even
                // where the angles stay far apart. With keys 1/30 s apart the gaps tried are 1/60,
                // 1/120, 1/240, 1/480, 1/960 and 1/1920 s, and the last is below the limit of
                // 1/1200 s.
                if (tf - tPrevious < kGimbleStepTime || (v - previous).SquareLength() < kGimbleStepDistance)
                    break;
                f *= 0.5;
            }
            ZozTime at;
            at.SetSecondDouble(tf);
            for (int c = 0; c < count; ++c)
                GimbleAppend(*working[c], at, v[c]);
            // The inserted key becomes the new reference, and the outer loop measures again from
            // there to the same target key.
            previous = v;
            tPrevious = tf;
        }
        // The source key keeps its time but takes the angles nearest the last key written, so a
        // full turn between two keys disappears from the values.
        for (int c = 0; c < count; ++c)
            GimbleAppend(*working[c], keyTime, current[c]);
        previous = current;
        tPrevious = t;
    }
    for (int c = 0; c < count; ++c)
        working[c]->KeyModifyEnd();

    // The four components are replaced together with the lengths the quaternion had at both ends
    // of the span, for example 2 for (0, 0, 0, 2). Both lengths are taken before the first
    // replacement, since that changes the curves they are read from.
    if (mNodeLayerType == KFCL_QUAT) {
        double l0 = 0.0, l1 = 0.0;
        for (int c = 0; c < 4; ++c) {
            const double a = inputs[c]->Evaluate(mStart);
            const double b = inputs[c]->Evaluate(mStop);
            l0 += a * a;
            l1 += b * b;
        }
        l0 = std::sqrt(l0);
        l1 = std::sqrt(l1);
        for (int c = 0; c < 4; ++c)
            inputs[c]->ReplaceForQuaternion(working[c].get(), mStart, mStop, float(l0), float(l1), false, true,
                                            ZozTime(0));
    } else if (mNodeLayerType == KFCL_EULER_XYZ) {
        KFCurve* rebuilt[3] = {working[0].get(), working[1].get(), working[2].get()};
        ZozAnimCurveFilterReplaceEuler(order, inputs, rebuilt, mStart, mStop);
    } else {
        // Reached when the curves were passed in directly and no rotation node has set the layer
        // type: each curve is replaced on its own.
        for (int c = 0; c < count; ++c)
            inputs[c]->Replace(working[c].get(), mStart, mStop, false, true, ZozTime(0));
    }
    return true;
}

} // namespace zudavi
